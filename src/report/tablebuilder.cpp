/*
 * Builds the framed cells of a ruled table into bands. Column edges come from leftOf, which adds
 * the widths of the earlier columns to the table's left edge, so the heading, detail and totals
 * rows made by addHeadings, addDetail and addTotals line up cell for cell. Each of them appends
 * its cells to the band at the given top and height, after any items already there.
 */
#include "report/tablebuilder.h"

namespace cropdesk::report {

ReportFont sansFont(int pixelSize, bool bold)
{
    ReportFont font;
    font.pixelSize = pixelSize;
    font.bold = bold;
    return font;
}

namespace {
// Keeps the column's horizontal alignment and always centres vertically, dropping any vertical
// flag the column set.
Qt::Alignment rowAlignment(const TableColumn& column)
{
    return (column.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
}
} // namespace

TableBuilder::TableBuilder(QList<TableColumn> columns, double left)
    : m_columns(std::move(columns)), m_left(left)
{
}

// With left 10 and widths 60, 80 and 40, the edges are 10, 70 and 150; leftOf(3) is the right edge
// 190, so width() is 180.
double TableBuilder::leftOf(qsizetype column) const
{
    double x = m_left;
    for (qsizetype i = 0; i < column; ++i)
        x += m_columns.at(i).width;
    return x;
}

double TableBuilder::width() const
{
    return leftOf(m_columns.size()) - m_left;
}

void TableBuilder::addHeadings(BandDefinition& band, double top, double height) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const TableColumn& column = m_columns.at(i);
        Item item;
        item.rect = QRectF(leftOf(i), top, column.width, height);
        item.content = {Content::Kind::Fixed, column.heading, {}, {}};
        item.font = sansFont(column.headingPixelSize, true);
        // Headings are always bold and centred, at the column's heading size rather than its cell
        // size.
        item.alignment = Qt::AlignCenter;
        item.framed = true;
        band.items.append(item);
    }
}

void TableBuilder::addDetail(BandDefinition& band, double top, double height) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const TableColumn& column = m_columns.at(i);
        Item item;
        item.rect = QRectF(leftOf(i), top, column.width, height);
        // A column without a field still gets a framed cell, with empty fixed content.
        if (column.field.isEmpty())
            item.content = {Content::Kind::Fixed, QString(), {}, {}};
        else
            item.content = {Content::Kind::RowField, column.field, {}, {}};
        item.font = sansFont(column.pixelSize);
        item.alignment = rowAlignment(column);
        // Only detail cells carry the column's field kind, which decides how their values are
        // formatted and fitted.
        item.kind = column.kind;
        item.framed = true;
        band.items.append(item);
    }
}

void TableBuilder::addTotals(BandDefinition& band, double top, double height, const QString& label) const
{
    // firstSum is the index of the first summed column; with none summed it equals the column
    // count, so the label cell spans the whole table and no further cells follow.
    qsizetype firstSum = 0;
    while (firstSum < m_columns.size() && !m_columns.at(firstSum).summed)
        ++firstSum;

    qsizetype next = 0;
    // When the first column is summed there is no room for the label: it is not printed and the
    // cells start at column 0.
    if (firstSum > 0) {
        Item item;
        // With widths 60, 80 and 40, left 0 and only the third summed, the label cell runs from 0
        // to 140 and one sum cell follows at 140.
        item.rect = QRectF(m_left, top, leftOf(firstSum) - m_left, height);
        item.content = {Content::Kind::Fixed, label, {}, {}};
        item.font = sansFont(13, true);
        item.alignment = Qt::AlignRight | Qt::AlignVCenter;
        item.framed = true;
        band.items.append(item);
        next = firstSum;
    }
    for (qsizetype i = next; i < m_columns.size(); ++i) {
        const TableColumn& column = m_columns.at(i);
        Item item;
        item.rect = QRectF(leftOf(i), top, column.width, height);
        // Columns after the first summed one that are not summed get empty framed cells; a sum
        // adds up the column's field.
        if (column.summed)
            item.content = {Content::Kind::Sum, column.field, {}, {}};
        else
            item.content = {Content::Kind::Fixed, QString(), {}, {}};
        item.font = sansFont(13);
        item.alignment = rowAlignment(column);
        item.framed = true;
        band.items.append(item);
    }
}

} // namespace cropdesk::report
