/*
 * Serves the login window from the staff table zgxx and the department table bm. departments() and
 * people() fill its two pick lists. logIn() checks the typed password against the earliest staff
 * row for the chosen department and name, and only then writes the user, department, permissions
 * and server location into the session. changePassword() finds that row again through those
 * session fields and stores the new password's hash, all inside one transaction.
 */
#include "core/login.h"

#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/passwordhash.h"

namespace cropdesk::core {

QStringList Login::departments(const db::Connection& connection)
{
    // Grouping drops repeated departments, and min(row key) orders each by its earliest row: rows
    // keyed 1 A, 2 B, 3 A give A, B.
    return db::distinctTexts(connection,
                             QStringLiteral("SELECT 所属部门 FROM zgxx GROUP BY 所属部门 ORDER BY min(%1)")
                                 .arg(db::Dialect::rowKey()));
}

QStringList Login::people(const db::Connection& connection, const QString& department)
{
    // The same is done per name within one department, so two staff rows with one name show once.
    return db::distinctTexts(
        connection,
        QStringLiteral("SELECT 姓名 FROM zgxx WHERE 所属部门 = ? GROUP BY 姓名 ORDER BY min(%1)")
            .arg(db::Dialect::rowKey()),
        {department});
}

Permissions Login::permissionsOf(const db::Connection& connection, const QString& department)
{
    // When a department has several bm rows, only the earliest by row key counts.
    db::Query query(connection,
                    QStringLiteral("SELECT 人员管理权限, 资金管理权限, 生产数据权限, 生产管理权限, 进销存管理权限, "
                                   "客户关系管理权限 FROM bm WHERE 部门名称 = ? ORDER BY %1 LIMIT 1")
                        .arg(db::Dialect::rowKey()));
    query.bind(department).exec();
    Permissions flags;
    // With no bm row, the flags stay as they were default-constructed.
    if (!query.next())
        return flags;
    // Granted only by exactly "是": no trimming, no other spelling.
    auto granted = [&](int column) { return query.value(column).toString() == QStringLiteral("是"); };
    flags.personnel = granted(0);
    flags.funds = granted(1);
    flags.productionData = granted(2);
    flags.productionManagement = granted(3);
    flags.stockAndSales = granted(4);
    flags.customerRelations = granted(5);
    return flags;
}

Login::Outcome Login::logIn(Session& session, const QString& department, const QString& person,
                            const QString& typedPassword)
{
    if (department.isEmpty() || person.isEmpty())
        return Outcome::MissingChoice;

    const db::Connection& connection = session.MainConnection;
    db::Query query(connection, QStringLiteral("SELECT 密码 FROM zgxx WHERE 所属部门 = ? AND 姓名 = ? ORDER BY %1 LIMIT 1")
                                    .arg(db::Dialect::rowKey()));
    query.bind(department).bind(person).exec();
    // A person no longer on record cannot log in, whatever was typed.
    if (!query.next())
        return Outcome::WrongPassword;
    const QString stored = query.value(0).isNull() ? QString() : query.value(0).toString();
    if (!schema::PasswordHash::verify(stored, typedPassword))
        return Outcome::WrongPassword;

    // The session changes only after the password matched; every failing path returns before this
    // point.
    session.permissions = permissionsOf(connection, department);
    session.CurrentDepartment = department;
    session.CurrentUser = person;
    session.ServerConnectionString = connection.location();
    return Outcome::LoggedIn;
}

QString Login::passwordChangedText()
{
    return QStringLiteral("密码修改成功！请重新登陆！");
}

QString Login::changePassword(Session& session, const QString& oldPassword, const QString& newPassword,
                              const QString& repeated)
{
    // The emptiness checks run first, in this order. The old password is verified before the two
    // new entries are compared, so a wrong old password is reported even when the new ones also
    // differ.
    if (newPassword.isEmpty())
        return QStringLiteral("请输入新密码！");
    if (repeated.isEmpty())
        return QStringLiteral("请重复新密码！");
    if (oldPassword.isEmpty())
        return QStringLiteral("请输入原密码！");

    db::Connection& connection = session.MainConnection;
    db::Transaction transaction(connection);
    // The row key is read together with the password, so the update touches exactly the row that
    // was verified and no other row sharing that department and name.
    db::Query query(connection, QStringLiteral("SELECT %1, 密码 FROM zgxx WHERE 所属部门 = ? AND 姓名 = ? ORDER BY %1 LIMIT 1")
                                    .arg(db::Dialect::rowKey()));
    query.bind(session.CurrentDepartment).bind(session.CurrentUser).exec();
    // The user is identified by the department and name that logIn() stored in the session.
    if (!query.next() || !schema::PasswordHash::verify(query.value(1).toString(), oldPassword))
        return QStringLiteral("原密码不正确！");
    if (newPassword != repeated)
        return QStringLiteral("两次输入的密码不一致！");
    // repeated equals newPassword at this point. The commit comes only after the update.
    db::execute(connection, QStringLiteral("UPDATE zgxx SET 密码 = ? WHERE %1 = ?").arg(db::Dialect::rowKey()),
                {schema::PasswordHash::hash(repeated), query.value(0)});
    transaction.commit();
    return {};
}

} // namespace cropdesk::core
