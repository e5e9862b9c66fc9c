#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace cropdesk::db {
class Dialect;
}

namespace cropdesk::schema {

enum class ColumnType
{
    Text,
    Integer,
    Float,
    DateTime,
    Image,
    Identity
};

struct Column
{
    QString name;
    ColumnType type = ColumnType::Text;
    int width = 0; // characters, for text columns
    bool notNull = false;
};

struct Table
{
    QString name;
    QList<Column> columns;
    QList<QStringList> indexes; // columns searched together

    const Column& column(const QString& name) const;
    QStringList columnNames() const;
    // Whether an identity column (zj.ID, say) is the table's row key on SQLite.
    bool hasIdentity() const;
};

// The 33 tables of an account set, in the order they are created.
const QList<Table>& tables();
// The program's own tables beside them: the schema version and the last document numbers given.
const QList<Table>& bookkeepingTables();
// Both, in the order they are created: what an account set and its backup hold.
const QList<Table>& storedTables();

// Whether the document number `a` comes after `b` of the same prefix (SPRK202612109 before
// SPRK2026121010): by prefix and date, then by the sequence as a number.
bool documentNumberRanksAbove(const QString& a, const QString& b);
// The table of that name; an unknown name is a programming error.
const Table& table(const QString& name);

// Width of a text column, e.g. width("zgxx", "姓名") == 8.
int width(const QString& table, const QString& column);
// Refuses (InputError) a value longer than its column; `field` is the caption the user knows it by.
void checkWidth(const QString& table, const QString& column, const QString& value, const QString& field = {});
// "SELECT <row key>, <every column> FROM <table>": the rows of a grid that acts on them by key.
QString selectAll(const QString& table);

// "CREATE TABLE ..." followed by the table's indexes ("CREATE INDEX IF NOT EXISTS ...").
QStringList createStatements(const Table& table, const db::Dialect& dialect);
// The table alone, under `name` when one is given (a table being rebuilt).
QString createTableStatement(const Table& table, const db::Dialect& dialect, const QString& name = {});
QStringList createIndexStatements(const Table& table);

} // namespace cropdesk::schema
