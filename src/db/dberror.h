#pragma once

#include <QString>
#include <exception>

class QSqlError;

namespace cropdesk::db {

// Base of the errors an action can end with; the action runner shows message().
class Error : public std::exception
{
public:
    explicit Error(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A statement or connection failed; carries the driver's own text.
class DbError : public Error
{
public:
    DbError(const QSqlError& error, QString statement = {});
    explicit DbError(QString message, QString statement = {});
    const QString& statement() const { return m_statement; }

private:
    QString m_statement;
};

// Input that cannot be stored as typed (too long for its column, not a number, ...).
class InputError : public Error
{
public:
    using Error::Error;
};

} // namespace cropdesk::db
