/*
 * Creates a new account set. The full name is checked first. The backend dialect then begins a
 * work database, every stored table and the schema version are written, and seed rows are added
 * inside one transaction before the result is published. An optional callback is told each step in
 * turn: WorkDatabaseMade, TablesMade, then Built. A bad name or an existing set returns a status
 * and message before anything is created. An exception thrown while building propagates, and
 * publish is then never reached.
 */
#include "schema/accountsetcreator.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/accountsetnames.h"
#include "schema/passwordhash.h"
#include "schema/tables.h"
#include "schema/versions.h"

namespace cropdesk::schema {

namespace {

// Each column is wrapped in double quotes and one placeholder is made per value, so callers must
// pass as many values as columns. The table name goes in unquoted.
void insertRow(const db::Connection& connection, const QString& tableName, const QStringList& columns,
               const QVariantList& values)
{
    QStringList quotedColumns;
    for (const QString& column : columns)
        quotedColumns << QLatin1Char('"') + column + QLatin1Char('"');
    const QString placeholders = QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','));
    db::execute(connection,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(tableName, quotedColumns.join(QLatin1Char(',')), placeholders),
                values);
}

void insertSeedRows(const db::Connection& connection, const QString& initialPassword)
{
    for (const char* work : {"种植", "采收/出圃"})
        insertRow(connection, QStringLiteral("lggz"), {QStringLiteral("工作")}, {QString::fromUtf8(work)});

    const QString yes = QStringLiteral("是");
    const QString no = QStringLiteral("否");
    struct Department
    {
        const char* name;
        // The six yes/no flags are stored as 是 or 否, in the order given here.
        bool flags[6];
    };
    const Department departments[] = {
        {"办公室", {true, true, true, true, true, true}},
        {"财务部", {false, true, false, false, true, false}},
        {"运营部", {false, false, true, true, false, true}},
        {"生产部门", {false, false, false, true, true, false}},
    };
    // The bm insert uses the table's full column list. Each row must fill it in order: name, six
    // flags, unit name, unit address, nine values in all.
    const QStringList bmColumns = table(QStringLiteral("bm")).columnNames();
    for (const Department& department : departments) {
        QVariantList values{QString::fromUtf8(department.name)};
        for (bool flag : department.flags)
            values << (flag ? yes : no);
        values << seedUnitName() << seedUnitAddress();
        insertRow(connection, QStringLiteral("bm"), bmColumns, values);
    }

    insertRow(connection, QStringLiteral("zgxx"),
              {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("出生年月"), QStringLiteral("所属类型"),
               QStringLiteral("所属单位"), QStringLiteral("所属部门"), QStringLiteral("职务"), QStringLiteral("职称"),
               QStringLiteral("学历"), QStringLiteral("密码"), QStringLiteral("身份证")},
              {QStringLiteral("系统管理员"), QStringLiteral("男"), QStringLiteral("2015-1-1"), QStringLiteral("在职正式职工"),
               seedUnitName(), QStringLiteral("办公室"), QStringLiteral("主管"), QStringLiteral("工程师"),
               QStringLiteral("本科"), PasswordHash::hash(initialPassword), QStringLiteral("")});

    // Four texts, 13 zeros, a date and three zeros make 21 values, matched by position to every
    // column of gzxx.
    QVariantList wage{QStringLiteral("系统管理员"), QStringLiteral("在职正式职工"), seedUnitName(), QStringLiteral("办公室")};
    for (int i = 0; i < 13; ++i)
        wage << 0.0;
    wage << db::dateValue(QDate(2008, 8, 8)) << 0.0 << 0.0 << 0.0;
    insertRow(connection, QStringLiteral("gzxx"), table(QStringLiteral("gzxx")).columnNames(), wage);

    for (const char* type : {"退休职工", "返聘职工", "病休职工", "在职正式职工", "在职临时职工", "外聘职工"})
        insertRow(connection, QStringLiteral("rylx"), {QStringLiteral("人员类型")}, {QString::fromUtf8(type)});
}

void buildAccountSet(db::Connection& connection, const QString& initialPassword,
                     const std::function<void(CreationStep)>& reached)
{
    // All tables, the version and the seed rows share one transaction. commit runs only when every
    // step succeeded, and an exception skips it.
    db::Transaction transaction(connection);
    for (const Table& t : storedTables()) {
        for (const QString& statement : createStatements(t, connection.dialect()))
            db::execute(connection, statement);
    }
    writeVersion(connection, kSchemaVersion);
    // TablesMade is reported before the seed rows, while the transaction is still open.
    if (reached)
        reached(CreationStep::TablesMade);
    insertSeedRows(connection, initialPassword);
    transaction.commit();
}

} // namespace

QString seedUnitName()
{
    return QStringLiteral("Tillora科技");
}

QString seedUnitAddress()
{
    return QStringLiteral("云南省");
}

// The message shown after creation; it repeats the initial password for the administrator.
QString creationSuccessText(const QString& fullName, const QString& initialPassword)
{
    return QStringLiteral("成功创建新帐套：") + fullName + QStringLiteral("！初始用户'系统管理员'密码为'") +
           initialPassword + QStringLiteral("'");
}

CreationOutcome createAccountSet(const db::ServerLocation& location, const QString& fullName,
                                 const QString& initialPassword, const std::function<void(CreationStep)>& reached)
{
    using Status = CreationOutcome::Status;
    // problemWithFullName gives a message only when the name is unusable, and that message is
    // returned as is.
    if (const auto problem = AccountSetNames::problemWithFullName(fullName))
        return {Status::InvalidName, *problem};

    // beginCreation returns nothing when the set already exists, so no database is created for a
    // duplicate name.
    const auto creation = db::Dialect::of(location.backend).beginCreation(location, fullName);
    if (!creation)
        return {Status::AlreadyExists, QStringLiteral("要增加的帐套已经存在，请重新输入'帐套名称'！")};
    if (reached)
        reached(CreationStep::WorkDatabaseMade);
    // Tables are built in the work database named by the creation, and publish then comes last,
    // after Built is reported.
    db::Connection connection = db::Connection::open(location, creation->workName());
    buildAccountSet(connection, initialPassword, reached);
    if (reached)
        reached(CreationStep::Built);
    creation->publish(connection);
    return {Status::Created, creationSuccessText(fullName, initialPassword)};
}

} // namespace cropdesk::schema
