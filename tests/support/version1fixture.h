#pragma once

#include "accountsets/tablecopy.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "schema/tables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace cropdesk::testing {

// The project's version-1 account set: fixtures/version1.db, made by the program as it was before
// account sets recorded a version (see tests/fixtures/fill-version1.py), with rows in every table.
inline QString version1File()
{
    return QStringLiteral(FIXTURE_DIR "/version1.db");
}

// Puts that account set at `location` under `name`: the file itself on SQLite; on PostgreSQL a
// database with the tables as that program created them (tests/fixtures/version1-postgresql.sql),
// filled with the file's rows and keys.
inline void installVersion1(const db::ServerLocation& location, const QString& name)
{
    const db::Dialect& dialect = db::Dialect::of(location.backend);
    if (location.backend == db::Backend::Sqlite) {
        const QString target = QDir(location.dataFolder).filePath(name + QStringLiteral(".db"));
        if (!QFile::copy(version1File(), target) ||
            !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther))
            qFatal("cannot copy the version-1 fixture");
        return;
    }
    QFile ddl(QStringLiteral(FIXTURE_DIR "/version1-postgresql.sql"));
    if (!ddl.open(QIODevice::ReadOnly))
        qFatal("cannot read the version-1 PostgreSQL fixture");
    dialect.createDatabase(location, name);
    const db::Connection book = db::Connection::open(location, name);
    for (const QString& statement : QString::fromUtf8(ddl.readAll()).split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        db::execute(book, statement);

    QTemporaryDir folder;
    QFile::copy(version1File(), folder.filePath(QStringLiteral("version1.db")));
    db::ServerLocation fileLocation;
    fileLocation.dataFolder = folder.path();
    const db::Connection file = db::Connection::open(fileLocation, QStringLiteral("version1"));
    for (const schema::Table& table : schema::tables()) {
        accountsets::copyTable(file, book, table);
        accountsets::advanceKeys(book, table);
    }
}

} // namespace cropdesk::testing
