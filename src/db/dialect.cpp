#include "db/dialect.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/query.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QUrl>
#include <QtEndian>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cropdesk::db {

namespace {

const QString kSqliteSuffix = QStringLiteral(".db");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// How long a creator waits while another program creates the same account set.
constexpr int kCreationWaitMs = 60000;

// Tells this program's sessions on the server from those of other programs and workstations.
QString ownApplicationName()
{
    return QStringLiteral("cropdesk-%1").arg(QCoreApplication::applicationPid());
}

QString busyCreatingText(const QString& name)
{
    return QStringLiteral("帐套“%1”正在由另一个程序建立，请稍后再试！").arg(name);
}

// A SQLite database and the files SQLite keeps beside it.
void removeDatabaseFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

#ifndef Q_OS_WIN
// fsync: a file's data, or a folder's entries (best effort; some file systems refuse it).
bool syncPath(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}
#endif

// Gives the finished file `from` the name `to` in one step that never replaces an existing file
// and that a crash right after does not undo.
void moveIntoPlace(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    const QString nativeFrom = QDir::toNativeSeparators(from);
    const QString nativeTo = QDir::toNativeSeparators(to);
    if (!::MoveFileExW(reinterpret_cast<const wchar_t*>(nativeFrom.utf16()),
                       reinterpret_cast<const wchar_t*>(nativeTo.utf16()), MOVEFILE_WRITE_THROUGH))
        throw DbError(QStringLiteral("无法建立帐套文件：") + to + QLatin1Char('\n') + qt_error_string());
#else
    if (!syncPath(from, false))
        throw DbError(QStringLiteral("无法写入帐套文件：") + from + QLatin1Char('\n') + qt_error_string(errno));
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(QStringLiteral("无法建立帐套文件：") + to + QLatin1Char('\n') + qt_error_string(errno));
    const QString folder = QFileInfo(to).absolutePath();
    syncPath(folder, true);
    // Left behind by a crash here, the work name is only a second name of the finished file, and
    // the next creation of the account set removes it.
    ::unlink(QFile::encodeName(from).constData());
    syncPath(folder, true);
#endif
}

// Standard identifier quoting for PostgreSQL. The driver's own escapeIdentifier() splits a name
// at dots as if it named a schema, which would point DROP at another object.
QString quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

qint64 advisoryLockId(const QString& key)
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    return qFromBigEndian<qint64>(digest.constData());
}

class SqliteCreation final : public DatabaseCreation
{
public:
    SqliteCreation(const QString& workName, QString workPath, QString finalPath, std::unique_ptr<QLockFile> lock)
        : DatabaseCreation(workName),
          m_workPath(std::move(workPath)),
          m_finalPath(std::move(finalPath)),
          m_lock(std::move(lock))
    {
    }
    ~SqliteCreation() override
    {
        if (!m_published)
            removeDatabaseFiles(m_workPath);
    }

    void publish(Connection& building) override
    {
        // Folds the WAL into the file and removes it: the one file is then the whole account set
        // (its next opening turns WAL on again).
        const QString mode = scalar(building, QStringLiteral("PRAGMA journal_mode=DELETE")).toString();
        if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            throw DbError(QStringLiteral("无法完成帐套文件：") + m_workPath);
        building.close();
        moveIntoPlace(m_workPath, m_finalPath);
        m_published = true;
    }

private:
    QString m_workPath;
    QString m_finalPath;
    std::unique_ptr<QLockFile> m_lock;
    bool m_published = false;
};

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
    // A table without an identity column gets a rowid of its own, with AUTOINCREMENT: a plain
    // rowid hands a deleted highest row's key to the next row.
    QString hiddenRowKeyDefinition(bool besideIdentity) const override
    {
        return besideIdentity ? QString() : rowKey() + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    }

    bool tableExists(const Connection& connection, const QString& table) const override
    {
        return scalar(connection, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                      {table})
                   .toInt() > 0;
    }
    QStringList columnsOf(const Connection& connection, const QString& table) const override
    {
        return distinctTexts(connection, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    }
    QString lockRowsClause() const override { return {}; }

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
        // An empty file is an empty SQLite database; NewOnly makes two creators race safely. Only
        // its owner may read it, and SQLite gives its -wal and -shm files the same rights.
        QFile file(filePath(location, name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            throw DbError(QStringLiteral("无法建立帐套文件：") + file.fileName() + QLatin1Char('\n') + file.errorString());
    }

    void dropDatabase(const ServerLocation& location, const QString& name) const override
    {
        const QString path = filePath(location, name);
        removeDatabaseFiles(path);
        if (QFileInfo::exists(path))
            throw DbError(QStringLiteral("无法删除帐套文件：") + path);
    }

    std::unique_ptr<DatabaseCreation> beginCreation(const ServerLocation& location, const QString& name) const override
    {
        if (!QDir().mkpath(location.dataFolder))
            throw DbError(QStringLiteral("无法建立数据目录：") + location.dataFolder);
        const QString work = workDatabaseName(name);
        // A lock file whose program has died counts as free.
        auto lock = std::make_unique<QLockFile>(QDir(location.dataFolder).filePath(work + QStringLiteral(".lock")));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(kCreationWaitMs))
            throw DbError(busyCreatingText(name));
        dropDatabase(location, work);
        if (databaseExists(location, name))
            return nullptr;
        createDatabase(location, work);
        return std::make_unique<SqliteCreation>(work, filePath(location, work), filePath(location, name), std::move(lock));
    }
    // Another program's connection is only seen when it deletes or replaces the file.
    int otherSessions(const Connection&) const override { return 0; }

    bool dropDatabaseUnlessInUse(const ServerLocation& location, const QString& name) const override
    {
        {
            // A program that has the file open keeps its WAL, which only the last connection may
            // give up: leaving WAL succeeds only when no other connection is open. The exclusive
            // lock then keeps newcomers out until the files are gone.
            Connection only = Connection::open(location, name);
            QString mode;
            try {
                mode = scalar(only, QStringLiteral("PRAGMA journal_mode=DELETE")).toString();
            } catch (const DbError&) {
                return false; // "database is locked", at once
            }
            if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                return false;
            execute(only, QStringLiteral("BEGIN EXCLUSIVE"));
            removeDatabaseFiles(filePath(location, name));
            execute(only, QStringLiteral("ROLLBACK"));
        }
        const QString path = filePath(location, name);
        removeDatabaseFiles(path);
        if (QFileInfo::exists(path))
            throw DbError(QStringLiteral("无法删除帐套文件：") + path);
        return true;
    }

    void restrictToOwner(const ServerLocation& location, const QString& name) const override
    {
        const QString path = filePath(location, name);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile file(path + QLatin1String(suffix));
            if (file.exists() && file.permissions() != kOwnerOnly && !file.setPermissions(kOwnerOnly))
                throw DbError(QStringLiteral("无法设置帐套文件的权限：") + file.fileName());
        }
    }

    QString copyIntoFileStatement() const override { return QStringLiteral("VACUUM INTO ?"); }
    // A read transaction sees one state of the file from its first read.
    QString snapshotStatement() const override { return {}; }
    QString keepKeysClause() const override { return {}; }
    // AUTOINCREMENT keeps its counter above every key written.
    void advanceKeyCounters(const Connection&, const QString&, const QStringList&) const override {}
};

// Ends this login's own sessions on the database, then drops it. Not WITH (FORCE): that also
// tries to end the server's autovacuum workers, which a login without superuser rights may not,
// and fails; a plain DROP cancels them itself. Another login's session still makes it refuse.
void dropOwnDatabase(const Connection& server, const QString& name)
{
    execute(server,
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ? "
                           "AND usename = current_user AND pid <> pg_backend_pid()"),
            {name});
    execute(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(name)));
}

class PostgresCreation final : public DatabaseCreation
{
public:
    PostgresCreation(const QString& workName, QString name, Connection server)
        : DatabaseCreation(workName), m_name(std::move(name)), m_server(std::move(server))
    {
    }
    ~PostgresCreation() override
    {
        if (m_published)
            return;
        try {
            dropOwnDatabase(m_server, workName());
        } catch (const Error&) {
            // The next creation of the name removes it.
        }
    }

    void publish(Connection& building) override
    {
        building.close();
        // Only the build's own session could still be on the unlisted work database; the server
        // waits for it to end before renaming.
        execute(m_server, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted(workName()), quoted(m_name)));
        m_published = true;
    }

private:
    QString m_name;
    Connection m_server;
    bool m_published = false;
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
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=%2")
                                 .arg(qMax(1, location.connectTimeoutSeconds))
                                 .arg(ownApplicationName()));
    }

    void afterOpen(const Connection& connection) const override
    {
        execute(connection, QStringLiteral("SET client_min_messages TO WARNING"));
    }

    QString beginStatement() const override { return QStringLiteral("BEGIN"); }

    void lockKeyInTransaction(const Connection& connection, const QString& key) const override
    {
        execute(connection, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {advisoryLockId(key)});
    }

    QString floatType() const override { return QStringLiteral("double precision"); }
    QString dateTimeType() const override { return QStringLiteral("timestamp"); }
    QString binaryType() const override { return QStringLiteral("bytea"); }
    QString identityColumnType() const override
    {
        return QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY NOT NULL");
    }
    QString hiddenRowKeyDefinition(bool) const override
    {
        // Keyed, so that "the current row" is found by an index and grids page in entry order
        // without sorting the table.
        return rowKey() + QStringLiteral(" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    }

    bool tableExists(const Connection& connection, const QString& table) const override
    {
        return scalar(connection, QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {quoted(table)}).toBool();
    }
    QStringList columnsOf(const Connection& connection, const QString& table) const override
    {
        return distinctTexts(connection,
                             QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                            "current_schema() AND table_name = ? ORDER BY ordinal_position"),
                             {table});
    }
    QString lockRowsClause() const override { return QStringLiteral(" FOR UPDATE"); }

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
        dropOwnDatabase(server, name);
    }

    std::unique_ptr<DatabaseCreation> beginCreation(const ServerLocation& location, const QString& name) const override
    {
        Connection server = Connection::open(location, {});
        // A session lock: it lasts while this creation does, and the server frees it when the
        // program dies, so a creation that was cut off never blocks the next one.
        execute(server, QStringLiteral("SET lock_timeout = %1").arg(kCreationWaitMs));
        try {
            execute(server, QStringLiteral("SELECT pg_advisory_lock(?)"),
                    {advisoryLockId(QStringLiteral("create ") + name)});
        } catch (const DbError&) {
            throw DbError(busyCreatingText(name));
        }
        const QString work = workDatabaseName(name);
        dropOwnDatabase(server, work);
        if (scalar(server, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {name}).toInt() > 0)
            return nullptr;
        // CREATE DATABASE cannot run inside a transaction; the work name keeps it out of every
        // listing until it is complete.
        execute(server, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quoted(work)));
        return std::make_unique<PostgresCreation>(work, name, std::move(server));
    }
    int otherSessions(const Connection& connection) const override
    {
        return scalar(connection,
                      QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                     "AND backend_type = 'client backend' AND application_name IS DISTINCT FROM ?"),
                      {ownApplicationName()})
            .toInt();
    }

    bool dropDatabaseUnlessInUse(const ServerLocation& location, const QString& name) const override
    {
        const Connection server = Connection::open(location, {});
        // Users' sessions count; the server's own workers (autovacuum) do not.
        if (scalar(server,
                   QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = ? AND backend_type = 'client backend'"),
                   {name})
                .toInt() > 0)
            return false;
        // Without FORCE: a session that came in meanwhile makes the server refuse.
        execute(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(name)));
        return true;
    }

    // The server keeps its files to itself.
    void restrictToOwner(const ServerLocation&, const QString&) const override {}

    QString copyIntoFileStatement() const override { return {}; }
    QString snapshotStatement() const override
    {
        return QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    }
    // The hidden row key is GENERATED ALWAYS.
    QString keepKeysClause() const override { return QStringLiteral("OVERRIDING SYSTEM VALUE"); }
    void advanceKeyCounters(const Connection& connection, const QString& table, const QStringList& keyColumns) const override
    {
        // Sequences do not roll back with the transaction, so a counter is never set lower than
        // it was: after a rollback it must still lie above the keys that remain.
        for (const QString& column : keyColumns)
            execute(connection,
                    QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), GREATEST(COALESCE(max(%1), 0) + 1, "
                                   "nextval(pg_get_serial_sequence(?, ?))), false) FROM %2")
                        .arg(quoted(column), table),
                    {table, column, table, column});
    }
};

} // namespace

const Dialect& Dialect::of(Backend backend)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    return backend == Backend::Sqlite ? static_cast<const Dialect&>(sqlite) : postgres;
}

QString Dialect::workDatabaseName(const QString& name)
{
    // Neither "种植业" nor "tillora" can appear in it, so no listing offers it.
    return QStringLiteral("cropdesk_creating_") +
           QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex());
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

QString Dialect::whereRowKey()
{
    return QStringLiteral(" WHERE ") + rowKey() + QStringLiteral(" = ?");
}

QString Dialect::trimmed(const QString& column)
{
    return QStringLiteral("trim(COALESCE(") + column + QStringLiteral(", ''))");
}

} // namespace cropdesk::db
