#pragma once

#include "report/reportdefinition.h"

#include <QList>
#include <QString>

namespace cropdesk::report {

// A column of a ruled table: its heading, the field its detail cells print and its width.
struct TableColumn
{
    QString heading;
    QString field; // empty for a column whose cells stay empty
    double width = 60;
    FieldKind kind = FieldKind::Auto;
    bool summed = false;
    int headingPixelSize = 13;
    int pixelSize = 13;
    // Horizontal alignment of the detail and total cells; every cell of a row is centred
    // vertically, however many lines it wraps over.
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Makes the framed cells of a table's heading, detail and total rows, so that all three share
// the same column edges.
class TableBuilder
{
public:
    explicit TableBuilder(QList<TableColumn> columns, double left = 0);

    double width() const;
    const QList<TableColumn>& columns() const { return m_columns; }

    void addHeadings(BandDefinition& band, double top, double height) const;
    void addDetail(BandDefinition& band, double top, double height) const;
    // The totals row: `label` in one cell spanning the columns before the first summed one,
    // the sums under their columns, the other cells empty.
    void addTotals(BandDefinition& band, double top, double height, const QString& label) const;

private:
    double leftOf(qsizetype column) const;

    QList<TableColumn> m_columns;
    double m_left;
};

// A report font of the sans family (printed where the layouts say Arial).
ReportFont sansFont(int pixelSize, bool bold = false);

} // namespace cropdesk::report
