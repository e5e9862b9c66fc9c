#include "report/report.h"

namespace cropdesk::report {

Report::Report(ReportDefinition definition) : m_definition(std::move(definition)) {}

Report::~Report() = default;

void Report::setLabel(const QString& name, const QString& text)
{
    m_labels.insert(name, text);
}

void Report::bind(const db::Connection& connection, const db::Selection& selection)
{
    // The connection outlives the reports: it is the session's, and reports are bound anew each time.
    const db::Connection* bound = &connection;
    m_rows = [bound, selection] { return queryRows(*bound, selection); };
}

void Report::bind(RowSourceFactory rows)
{
    m_rows = std::move(rows);
}

std::optional<LaidOutReport> Report::layOut(const Progress& progress)
{
    prepare();
    std::unique_ptr<RowSource> rows = m_rows ? m_rows() : nullptr;
    return layOutReport(m_definition, rows.get(), m_labels, progress);
}

} // namespace cropdesk::report
