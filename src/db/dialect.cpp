#include "db/dialect.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/query.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUrl>
#include <QtEndian>

namespace cropdesk::db {

namespace {

const QString kSqliteSuffix = QStringLiteral(".db");

class SqliteDialect final : public Dialect
{
public:
    Backend backend() const override { return Backend::Sqlite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    static QString filePath(const ServerLocation& location, const QString& name)
    {
        return QDir(location.dataFolder).filePath(name + kSqliteSuffix);
    }

    void configure(QSqlDatabase& db, const ServerLocation& location, const QString& database) const override
    {
        // A busy writer on another connection is waited for instead of failing at once.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000");
        if (database.isEmpty()) {
            db.setDatabaseName(QStringLiteral(":memory:"));
        } else {
            // mode=rw: an account set that is not there fails to open instead of being made empty.
            const QByteArray path = QUrl::toPercentEncoding(QDir::fromNativeSeparators(filePath(location, database)), "/:");
            db.setDatabaseName(QStringLiteral("file:") + QString::fromUtf8(path) + QStringLiteral("?mode=rw"));
            options += QStringLiteral(";QSQLITE_OPEN_URI");
        }
        db.setConnectOptions(options);
    }

    void afterOpen(const Connection& connection) const override
    {
        // WAL lets readers go on while one program writes; FULL keeps every commit of the ledger.
        execute(connection, QStringLiteral("PRAGMA journal_mode=WAL"));
        execute(connection, QStringLiteral("PRAGMA synchronous=FULL"));
    }

    // A deferred transaction that later writes fails at once with "database is locked", whatever
    // the busy time-out; taking the write lock up front makes writers queue instead.
    QString beginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    // BEGIN IMMEDIATE already holds the database's only write lock.
    void lockKeyInTransaction(const Connection&, const QString&) const override {}

    QString floatType() const override { return QStringLiteral("REAL"); }
    QString dateTimeType() const override { return QStringLiteral("TEXT"); }
    QString binaryType() const override { return QStringLiteral("BLOB"); }
    QString identityColumnType() const override { return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL"); }
    QString hiddenRowKeyDefinition() const override { return {}; }

    QStringList listDatabases(const ServerLocation& location) const override
    {
        const QDir dir(location.dataFolder);
        if (location.dataFolder.isEmpty() || !dir.exists())
            return {};
        QStringList names;
        const auto files = dir.entryInfoList({QLatin1Char('*') + kSqliteSuffix}, QDir::Files, QDir::Name);
        for (const QFileInfo& file : files)
            names << file.fileName().chopped(kSqliteSuffix.size());
        return names;
    }

    bool databaseExists(const ServerLocation& location, const QString& name) const override
    {
        return QFileInfo::exists(filePath(location, name));
    }

    void createDatabase(const ServerLocation& location, const QString& name) const override
    {
        if (!QDir().mkpath(location.dataFolder))
            throw DbError(QStringLiteral("无法建立数据目录：") + location.dataFolder);
        // An empty file is an empty SQLite database; NewOnly makes two creators race safely.
        QFile file(filePath(location, name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw DbError(QStringLiteral("无法建立帐套文件：") + file.fileName() + QLatin1Char('\n') + file.errorString());
    }

    void dropDatabase(const ServerLocation& location, const QString& name) const override
    {
        const QString path = filePath(location, name);
        if (!QFile::remove(path) && QFileInfo::exists(path))
            throw DbError(QStringLiteral("无法删除帐套文件：") + path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }
};

class PostgresDialect final : public Dialect
{
public:
    Backend backend() const override { return Backend::Postgresql; }
    QString driverName() const override { return QStringLiteral("QPSQL"); }

    void configure(QSqlDatabase& db, const ServerLocation& location, const QString& database) const override
    {
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setUserName(location.user);
        if (!location.password.isEmpty())
            db.setPassword(location.password);
        db.setDatabaseName(database.isEmpty() ? QStringLiteral("postgres") : database);
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=cropdesk")
                                 .arg(qMax(1, location.connectTimeoutSeconds)));
    }

    void afterOpen(const Connection& connection) const override
    {
        execute(connection, QStringLiteral("SET client_min_messages TO WARNING"));
    }

    QString beginStatement() const override { return QStringLiteral("BEGIN"); }

    void lockKeyInTransaction(const Connection& connection, const QString& key) const override
    {
        const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
        const qint64 lockId = qFromBigEndian<qint64>(digest.constData());
        execute(connection, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {lockId});
    }

    QString floatType() const override { return QStringLiteral("double precision"); }
    QString dateTimeType() const override { return QStringLiteral("timestamp"); }
    QString binaryType() const override { return QStringLiteral("bytea"); }
    QString identityColumnType() const override
    {
        return QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY NOT NULL");
    }
    QString hiddenRowKeyDefinition() const override
    {
        // Keyed, so that "the current row" is found by an index and grids page in entry order
        // without sorting the table.
        return rowKey() + QStringLiteral(" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    }

    QStringList listDatabases(const ServerLocation& location) const override
    {
        const Connection server = Connection::open(location, {});
        Query query(server, QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY datname"));
        query.exec();
        QStringList names;
        while (query.next())
            names << query.value(0).toString();
        return names;
    }

    bool databaseExists(const ServerLocation& location, const QString& name) const override
    {
        const Connection server = Connection::open(location, {});
        return scalar(server, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {name}).toInt() > 0;
    }

    void createDatabase(const ServerLocation& location, const QString& name) const override
    {
        const Connection server = Connection::open(location, {});
        execute(server, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quoted(name)));
    }

    void dropDatabase(const ServerLocation& location, const QString& name) const override
    {
        const Connection server = Connection::open(location, {});
        execute(server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted(name)));
    }

private:
    // Standard identifier quoting. The driver's own escapeIdentifier() splits a name at dots as if it
    // named a schema, which would point DROP at another object.
    static QString quoted(QString name)
    {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
};

} // namespace

const Dialect& Dialect::of(Backend backend)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    return backend == Backend::Sqlite ? static_cast<const Dialect&>(sqlite) : postgres;
}

QString Dialect::textType(int width) const
{
    return QStringLiteral("varchar(%1)").arg(width);
}

QString Dialect::integerType() const
{
    return QStringLiteral("integer");
}

QString Dialect::rowKey()
{
    return QStringLiteral("rowid");
}

QString Dialect::rowKeyAlias()
{
    return QStringLiteral("rowkey");
}

QString Dialect::rowKeyColumn()
{
    return rowKey() + QStringLiteral(" AS ") + rowKeyAlias();
}

} // namespace cropdesk::db
