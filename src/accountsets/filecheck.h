#pragma once

#include "db/connection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace cropdesk::accountsets {

// What a backup file records of each of its tables when it is written: the row count and a hash
// of every row in key order, so a restore can tell a file whose content changed since.
struct TableDigest
{
    QString table;
    qint64 rows = 0;
    QByteArray hash; // BLAKE2b-256, hexadecimal
};

// The digest of one table made value by value, in the form that tells types apart: each row's
// values in column order with the row key first, as SQLite gives them back from the file.
class TableHash
{
public:
    TableHash();
    void addNull();
    void addInteger(qint64 value);
    void addReal(double value);
    void addText(const char* text, qint64 size);
    void addBlob(const void* bytes, qint64 size);
    void endRow() { ++m_rows; }
    TableDigest digest(const QString& table);

private:
    void add(const void* bytes, size_t size);
    void flush();

    alignas(64) unsigned char m_state[384];
    QByteArray m_buffer;
    qint64 m_rows = 0;
};

// Reads every row of the account set's tables on `file` (a SQLite backup) once.
struct Digests
{
    QList<TableDigest> tables;
};
Digests digestTables(const db::Connection& file);

// Stores the digests in the backup file as its manifest (a table of its own, not restored).
void writeManifest(const db::Connection& file, const QList<TableDigest>& digests);

// Why the backup file on `file` is not a file this program could have written, naming the table
// and the reason: a damaged file, a trigger or view, a table missing or not a table, a column
// missing, a value this program never writes (a number not finite or beyond its bound, text in a
// number column, a text longer than its column, bytes in a text column, a date not in the stored
// form), text that is not valid UTF-8, or rows that differ from the file's manifest. Nothing when
// it may be restored. `digests` gives the row counts checked, for comparing with the rows copied.
std::optional<QString> problemWithBackup(const db::Connection& file, Digests* digests = nullptr);

// The second half of problemWithBackup, for a file whose shape was checked already.
std::optional<QString> problemWithContent(const db::Connection& file, Digests* digests = nullptr);

// Why the SQLite database on `file` is no account set at all (damaged, or a table or column
// missing), without looking at the values: the check of a file just written.
std::optional<QString> problemWithShape(const db::Connection& file);

} // namespace cropdesk::accountsets
