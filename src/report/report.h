#pragma once

#include "report/page.h"
#include "report/reportdefinition.h"
#include "report/rowsource.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::report {

// Told the number of rows laid out so far, now and then; returning false stops the layout.
using Progress = std::function<bool(int rows)>;

// A banded report: its layout, the free labels its calling screen fills, and the rows it is bound
// to. It never chooses its own query: the screen that opens it binds it before every layout.
class Report
{
public:
    explicit Report(ReportDefinition definition);
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const ReportDefinition& definition() const { return m_definition; }
    const QString& caption() const { return m_definition.caption; }

    void setLabel(const QString& name, const QString& text);
    QString label(const QString& name) const { return m_labels.value(name); }

    // Binds the report to a selection on a connection, replacing any earlier binding. The rows
    // are read, once and in order, each time the report is laid out; the connection (the
    // session's) must outlive the binding.
    void bind(const db::Connection& connection, const db::Selection& selection);
    void bind(RowSourceFactory rows);
    bool isBound() const { return bool(m_rows); }

    // Reads the rows and lays out the pages; nullopt when `progress` stopped it. An unbound
    // report lays out with no rows. Database failures throw db::DbError.
    std::optional<LaidOutReport> layOut(const Progress& progress = {});

protected:
    // Fills labels that belong to the moment of printing, just before each layout.
    virtual void prepare() {}

private:
    ReportDefinition m_definition;
    QHash<QString, QString> m_labels;
    RowSourceFactory m_rows;
};

// Lays out `definition` over `rows` with `labels`; the engine behind Report::layOut.
std::optional<LaidOutReport> layOutReport(const ReportDefinition& definition, RowSource* rows,
                                          const QHash<QString, QString>& labels,
                                          const Progress& progress = {});

} // namespace cropdesk::report
