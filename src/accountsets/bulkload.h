#pragma once

#include "accountsets/tablecopy.h"
#include "db/connection.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace cropdesk::schema {
struct Table;
}

namespace cropdesk::accountsets {

class TableHash;

// Loads the tables of a checked backup file into an account set the fastest way its store has:
// on SQLite one INSERT … SELECT per table from the file attached to the account set's
// connection (a plain copy of the stored rows and index entries where the file's table has the
// account set's columns in their order), on PostgreSQL the COPY protocol fed with the file's
// rows into tables emptied by TRUNCATE whose indexes are built again once their rows are in. Keys
// and identity values are written as they are in the file. Made before the transaction that
// loads, which it then runs in; the file is detached again when this ends.
class BulkLoad
{
public:
    // `file` is the backup opened on its own connection, `path` the same file.
    BulkLoad(const db::Connection& file, const QString& path, const db::Connection& to);
    ~BulkLoad();
    BulkLoad(const BulkLoad&) = delete;
    BulkLoad& operator=(const BulkLoad&) = delete;

    // Empties `tables` of the account set, inside the caller's transaction. On PostgreSQL their
    // indexes and key constraints are dropped until each table is loaded; a lock another session
    // holds makes this fail after a few seconds rather than wait. Throws DbError.
    void empty(const QList<schema::Table>& tables);

    // Every row of `table` from the file into the emptied table of the account set, its indexes
    // in place again afterwards; gives the rows written. Throws DbError.
    qint64 load(const schema::Table& table, const RowsCopied& copied = {});

private:
    qint64 attachedInsert(const schema::Table& table, const RowsCopied& copied);
    qint64 copyIn(const schema::Table& table, const RowsCopied& copied);
    bool sameColumns(const schema::Table& table) const;

    const db::Connection& m_file;
    const db::Connection& m_to;
    bool m_attached = false;
    // Per table, the statements that put its dropped indexes and constraints back.
    QHash<QString, QStringList> m_rebuild;
};

// Every row of `table` of the PostgreSQL account set `from` into the same, empty table of the
// SQLite file `file`, keys included, read through the COPY protocol and written with one
// prepared insert; dates at midnight are written as dates. Each value goes into `hash` as the
// file gives it back. Runs inside whatever transactions the caller holds. Gives the rows written.
// Throws DbError.
qint64 copyOut(const db::Connection& from, const db::Connection& file, const schema::Table& table, TableHash& hash,
               const RowsCopied& copied = {});

} // namespace cropdesk::accountsets
