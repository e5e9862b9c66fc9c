/*
 * Builds the texts of the error objects: Error keeps its message plus a UTF-8 copy that what()
 * returns, and DbError merges a QSqlError's driver and database texts.
 */
#include "db/dberror.h"

#include <QSqlError>

namespace cropdesk::db {

// m_message is declared before m_utf8, so it is set first and the UTF-8 copy is made from the
// moved-in text.
Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

static QString describe(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        return driver;
    // The driver text is put on its own line ahead of the database text unless the database text
    // already contains it; with only driver text, that alone is returned.
    if (!driver.isEmpty() && !text.contains(driver))
        text = driver + QLatin1Char('\n') + text;
    return text;
}

DbError::DbError(const QSqlError& error, QString statement)
    : Error(describe(error)), m_statement(std::move(statement))
{
}

DbError::DbError(QString message, QString statement) : Error(std::move(message)), m_statement(std::move(statement)) {}

} // namespace cropdesk::db
