/*
 * Runs Qt Test cases against Personnel and StaffTypes on a scratch account set, then reads the
 * tables back with raw SQL. The tables are the staff register (zgxx), the wage records (gzxx), the
 * staff types (rylx) and the funds ledger (zj). initTestCase builds the set once and reads the
 * unit of 生产部门 from bm. cleanup runs after every test function. It deletes every staff and wage
 * row except the administrator's, empties zj, cuts rylx back to the six built-in types and pins
 * the clock to 2026-06-15 09:30. So each later test starts with exactly one row in zgxx and one in
 * gzxx. Data-driven cases pair a *_data function that adds rows with a body that reads them
 * through QFETCH.
 */
#include "core/clock.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/values.h"
#include "finance/fundsledger.h"
#include "personnel/personnel.h"
#include "personnel/stafftypes.h"
#include "schema/passwordhash.h"
#include "testbackend.h"

#include <QtTest>

using namespace cropdesk;
using personnel::Personnel;
using personnel::StaffTypes;

namespace {

// Reads the first column of the first row as a 64-bit integer. It serves both for count(*) checks
// and for fetching a rowid, as in staffTypeRemoveKeepsRecordsAndLists.
qint64 count(db::Connection& connection, const QString& sql, const QVariantList& params = {})
{
    return db::scalar(connection, sql, params).toLongLong();
}

// Only the name and the birth date vary between tests; every other detail is a fixed text, so a
// refusal can be traced to the one field a test changes.
personnel::StaffDetails details(const QString& name, const QString& birth = QStringLiteral("1990-01-01"))
{
    return {name,
            QStringLiteral("男"),
            birth,
            QStringLiteral("技术员"),
            QStringLiteral("助工"),
            QStringLiteral("大专"),
            QStringLiteral("1234")};
}

// The type and department are compared against stored rows; the unit here is only a default, and
// placement() swaps in the unit actually read from bm.
const personnel::StaffFilter kGreenhouse{QStringLiteral("在职临时职工"), QStringLiteral("生产部门"),
                                         QStringLiteral("Tillora种植有限公司")};

} // namespace

class TestPersonnel : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // The 单位名称 of the bm row whose 部门名称 is 生产部门, read once in initTestCase. Staff added through
    // placement() are stored under it.
    QString m_unit;

    db::Connection& connection() { return m_set->connection(); }
    // Builds a fresh Personnel on every call. The assertions therefore depend only on what the
    // previous call stored in the database.
    Personnel personnel() { return Personnel(connection(), QStringLiteral("1")); }

    // Staff and wage rows of one person are both found by 姓名, so these lookups assume the names in
    // a test are distinct.
    qint64 staffKey(const QString& name)
    {
        return db::scalar(connection(), "SELECT rowid FROM zgxx WHERE 姓名 = ?", {name}).toLongLong();
    }
    qint64 wageKey(const QString& name)
    {
        return db::scalar(connection(), "SELECT rowid FROM gzxx WHERE 姓名 = ?", {name}).toLongLong();
    }
    // kGreenhouse with its unit replaced by m_unit, so that filters and stored rows match the
    // scratch set's real unit.
    personnel::StaffFilter placement() const { return {kGreenhouse.type, kGreenhouse.department, m_unit}; }

private slots:
    // The refusals and confirmations users read, letter for letter.
    void messagesReadAsTheUsersKnowThem_data()
    {
        // Each row pairs a message constant with the exact text users read; a changed character
        // fails the row.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        using personnel::Personnel;
        using personnel::StaffTypes;
        QTest::newRow("missing details") << Personnel::kMissingDetails << "请输入职工信息！";
        QTest::newRow("birth date") << Personnel::kBadBirthDate << "出生年月格式错误，正确格式“2015-01-01”";
        QTest::newRow("last staff")
            << Personnel::kLastStaff << "现在是最后一个职工了，请先增加一个职工后再删除此职工，否则将无法登陆系统！";
        QTest::newRow("no staff chosen") << Personnel::kNoStaffSelected << "请选择一条职工信息！";
        QTest::newRow("missing wage") << Personnel::kMissingWage << "请输入修改信息！";
        QTest::newRow("already paid") << Personnel::kAlreadyPaid << "本月工资已发，不要重复发放！";
        QTest::newRow("over balance") << Personnel::kOverBalance << "超出结余资金，无法出账！";
        QTest::newRow("changed") << Personnel::kChanged << "已完成修改！";
        QTest::newRow("transferred") << Personnel::kTransferred << "已完成人事调动！";
        QTest::newRow("type exists") << StaffTypes::kExists << "要增加的类型已经存在，请重新输入'职工类型'！";
        QTest::newRow("type empty") << StaffTypes::kEmpty << "请输入职工类型！";
        QTest::newRow("no type chosen") << StaffTypes::kNotSelected << "请选择一条记录了！";
        QTest::newRow("net below zero") << Personnel::kNegativeNet << "扣款大于应发工资，实发工资不能为负数，请重新输入！";
        QTest::newRow("nothing to pay") << Personnel::kNothingToPay << "实发工资合计必须大于零，无法发放工资！";
    }
    void messagesReadAsTheUsersKnowThem()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(message, text);
    }

    // The environment is pinned before the scratch set is created. m_unit needs the set's
    // connection, so it is read after the set exists.
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
        m_unit =
            db::readText(db::scalar(connection(), "SELECT 单位名称 FROM bm WHERE 部门名称 = '生产部门'"));
    }
    void cleanupTestCase() { m_set.reset(); }
    // The six kept staff types match the size listsAndSelections expects from staffTypes().
    void cleanup()
    {
        db::execute(connection(), "DELETE FROM zgxx WHERE 姓名 <> '系统管理员'");
        db::execute(connection(), "DELETE FROM gzxx WHERE 姓名 <> '系统管理员'");
        db::execute(connection(), "DELETE FROM zj");
        db::execute(connection(),
                    "DELETE FROM rylx WHERE 人员类型 NOT IN ('退休职工', '返聘职工', '病休职工', "
                    "'在职正式职工', '在职临时职工', '外聘职工')");
        // add stamps 发放工资时间 with this date, and pay books at this date with the note "06月工资".
        // Tests that need another moment set the clock again themselves.
        core::Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(9, 30)));
    }

    void staffTypeAdd_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("added");
        // The type is compared after trimming, so "外聘职工   " is a duplicate and "   " counts as
        // empty. Only the new type adds a row.
        QTest::newRow("new type") << "季节工" << QString() << 1;
        QTest::newRow("duplicate") << "外聘职工" << StaffTypes::kExists << 0;
        QTest::newRow("duplicate with trailing blanks") << "外聘职工   " << StaffTypes::kExists << 0;
        QTest::newRow("empty") << "" << StaffTypes::kEmpty << 0;
        QTest::newRow("blanks only") << "   " << StaffTypes::kEmpty << 0;
    }
    void staffTypeAdd()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(int, added);
        StaffTypes types(connection());
        const QStringList before = types.names();
        QCOMPARE(types.add(typed).refusal, refusal);
        // A refused add leaves the list size unchanged; an accepted one grows it by exactly one.
        QCOMPARE(types.names().size(), before.size() + added);
        // The new type is listed last and stored trimmed.
        if (added)
            QCOMPARE(types.names().last(), typed.trimmed());
    }

    // Removing a type takes it out of the lists but leaves the zgxx rows filed under it. A second
    // removal by the same rowid finds nothing and is refused with kNotSelected.
    void staffTypeRemoveKeepsRecordsAndLists()
    {
        StaffTypes types(connection());
        QVERIFY(types.add("季节工").accepted());
        QVERIFY(personnel().add({"季节工", kGreenhouse.department, m_unit}, details("小周")).accepted());
        // count here returns the rowid of the new type rather than a count.
        const qint64 key = count(connection(), "SELECT rowid FROM rylx WHERE 人员类型 = '季节工'");
        QVERIFY(types.remove(key).accepted());
        QVERIFY(!personnel().staffTypes().contains("季节工"));
        QCOMPARE(count(connection(), "SELECT count(*) FROM zgxx WHERE 所属类型 = '季节工'"), 1);
        QCOMPARE(types.remove(key).refusal, StaffTypes::kNotSelected);
    }

    // One add writes one row to zgxx and one to gzxx. The wage row copies the placement and takes
    // the pinned date. The stored password is a hash that verifies against "1".
    void addCreatesExactlyOneRowInEachTable()
    {
        QVERIFY(personnel().add(placement(), details("王小明")).accepted());
        QCOMPARE(count(connection(), "SELECT count(*) FROM zgxx WHERE 姓名 = '王小明'"), 1);
        QCOMPARE(count(connection(), "SELECT count(*) FROM gzxx WHERE 姓名 = '王小明'"), 1);
        // The six wage figures are summed in SQL, so a single comparison with zero covers all of
        // them.
        db::Query wage(connection(),
                       "SELECT 所属类型, 所属部门, 所属单位, 发放工资时间, 基础工资 + 岗位工资 + 其他扣款 "
                       "+ 应发工资 + 应扣工资 + 实发工资 FROM gzxx WHERE 姓名 = '王小明'");
        wage.exec();
        QVERIFY(wage.next());
        QCOMPARE(db::readText(wage.value(0)), kGreenhouse.type);
        QCOMPARE(db::readText(wage.value(1)), kGreenhouse.department);
        QCOMPARE(db::readText(wage.value(2)), m_unit);
        QCOMPARE(db::readDate(wage.value(3)), QDate(2026, 6, 15));
        QCOMPARE(wage.value(4).toDouble(), 0.0);
        const QString stored =
            db::readText(db::scalar(connection(), "SELECT 密码 FROM zgxx WHERE 姓名 = '王小明'"));
        QVERIFY(schema::PasswordHash::isHash(stored));
        QVERIFY(schema::PasswordHash::verify(stored, "1"));
    }

    // A missing name, type or department is refused with kMissingDetails. A birth date shorter
    // than the "2015-01-01" form is refused with kBadBirthDate.
    void addRefusals_data()
    {
        QTest::addColumn<personnel::StaffFilter>("where");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no name") << placement() << ""
                                 << "1990-01-01" << Personnel::kMissingDetails;
        QTest::newRow("no type") << personnel::StaffFilter{"", "生产部门", m_unit} << "甲"
                                 << "1990-01-01" << Personnel::kMissingDetails;
        QTest::newRow("no department") << personnel::StaffFilter{"外聘职工", "", m_unit} << "甲"
                                       << "1990-01-01" << Personnel::kMissingDetails;
        QTest::newRow("short birth date") << placement() << "甲"
                                          << "1990-1-1" << Personnel::kBadBirthDate;
    }
    void addRefusals()
    {
        QFETCH(personnel::StaffFilter, where);
        QFETCH(QString, name);
        QFETCH(QString, birth);
        QFETCH(QString, refusal);
        QCOMPARE(personnel().add(where, details(name, birth)).refusal, refusal);
        // Only the administrator's row remains in each table, so nothing of the refused add was
        // stored.
        QCOMPARE(count(connection(), "SELECT count(*) FROM zgxx"), 1);
        QCOMPARE(count(connection(), "SELECT count(*) FROM gzxx"), 1);
    }

    // A nine-character name is thrown as db::InputError rather than returned as a refusal. Its
    // message names 姓名, and neither table gains a row.
    void tooLongNameStoresNothing()
    {
        bool refused = false;
        try {
            personnel().add(placement(), details("一二三四五六七八九"));
        } catch (const db::InputError& error) {
            refused = error.message().contains("姓名");
        }
        QVERIFY(refused);
        QCOMPARE(count(connection(), "SELECT count(*) FROM zgxx"), 1);
        QCOMPARE(count(connection(), "SELECT count(*) FROM gzxx"), 1);
    }

    void unstorableTextsStoreNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // U+0000 inside the name; both this and the lone surrogate below are texts that cannot be
        // stored.
        const QString nul = QString("李") + QChar(0) + QString("四");
        // 0xD840 is a high surrogate with no low surrogate after it. The type case below uses a
        // lone low surrogate, 0xDC01.
        const QString lone = QString("李四") + QChar(0xD840);
        QTest::newRow("add: NUL in the name") << "add" << nul << "“姓名”中含有无法保存的字符，请修改后再保存！";
        QTest::newRow("add: lone surrogate in the name")
            << "add" << lone << "“姓名”中含有无法保存的字符，请修改后再保存！";
        QTest::newRow("change: NUL in the name") << "change" << nul << "“姓名”中含有无法保存的字符，请修改后再保存！";
        QTest::newRow("transfer: lone surrogate in the unit")
            << "transfer" << lone << "“单位”中含有无法保存的字符，请修改后再保存！";
        QTest::newRow("staff type: NUL") << "type" << QString("季节") + QChar(0)
                                         << "“职工类型”中含有无法保存的字符，请修改后再保存！";
        QTest::newRow("staff type: lone surrogate")
            << "type" << QChar(0xDC01) + QString("季节工") << "“职工类型”中含有无法保存的字符，请修改后再保存！";
    }
    void unstorableTextsStoreNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QVERIFY(personnel().add(placement(), details("王五")).accepted());
        // Counts both tables in full, then 王五's rows at the original placement in each table, then
        // rylx. A failed change or transfer must therefore leave both of his rows where they were.
        const auto snapshot = [this] {
            const QString where = " WHERE 姓名 = '王五' AND 所属单位 = ? AND 所属部门 = ? AND 所属类型 = ?";
            const QVariantList placed{m_unit, kGreenhouse.department, kGreenhouse.type};
            return QList<qint64>{count(connection(), "SELECT count(*) FROM zgxx"),
                                 count(connection(), "SELECT count(*) FROM gzxx"),
                                 count(connection(), "SELECT count(*) FROM zgxx" + where, placed),
                                 count(connection(), "SELECT count(*) FROM gzxx" + where, placed),
                                 count(connection(), "SELECT count(*) FROM rylx")};
        };
        const QList<qint64> before = snapshot();
        // Two rows per table, the administrator and 王五, with 王五 once in each table at the original
        // placement.
        QCOMPARE(before.mid(0, 4), (QList<qint64>{2, 2, 1, 1}));
        try {
            if (action == "add")
                personnel().add(placement(), details(text));
            else if (action == "change")
                personnel().change(staffKey("王五"), details(text));
            else if (action == "transfer")
                personnel().transfer(staffKey("王五"), text, "财务部", "外聘职工");
            else
                StaffTypes(connection()).add(text);
            // Reached only when nothing was thrown; each row of data expects an InputError naming
            // the offending field.
            QFAIL("the text was stored");
        } catch (const db::InputError& error) {
            QCOMPARE(error.message(), message);
        }
        QCOMPARE(snapshot(), before);
    }

    void deleteRefusedAtTheLastWageRecord()
    {
        // One staff record left besides the administrator, but only the administrator's wage
        // record: the count is over the whole table, whatever a screen filters.
        QVERIFY(personnel().add(placement(), details("李四")).accepted());
        // After this delete gzxx holds only the administrator's row, while zgxx still holds two
        // rows.
        db::execute(connection(), "DELETE FROM gzxx WHERE 姓名 = '李四'");
        // The refusal comes from the wage table alone: both tables keep their rows, as the counts
        // below check.
        QCOMPARE(personnel().remove(staffKey("李四")).refusal, Personnel::kLastStaff);
        QCOMPARE(count(connection(), "SELECT count(*) FROM zgxx"), 2);
        QCOMPARE(count(connection(), "SELECT count(*) FROM gzxx"), 1);
    }

    void deleteRemovesBothRowsOfThatStaffMember()
    {
        QVERIFY(personnel().add(placement(), details("李四")).accepted());
        QVERIFY(personnel().add(placement(), details("赵六")).accepted());
        QVERIFY(personnel().remove(staffKey("李四")).accepted());
        QCOMPARE(count(connection(), "SELECT count(*) FROM zgxx WHERE 姓名 = '李四'"), 0);
        QCOMPARE(count(connection(), "SELECT count(*) FROM gzxx WHERE 姓名 = '李四'"), 0);
        // The administrator and 赵六 remain.
        QCOMPARE(count(connection(), "SELECT count(*) FROM gzxx"), 2);
    }

    // Renaming in zgxx also renames the matching gzxx row, and the birth date is replaced. A birth
    // date of "1980" is then refused with kBadBirthDate.
    void changeRenamesTheWageRecord()
    {
        QVERIFY(personnel().add(placement(), details("李四")).accepted());
        const auto outcome = personnel().change(staffKey("李四"), details("李四光", "1980-05-05"));
        QCOMPARE(outcome.done, Personnel::kChanged);
        QCOMPARE(count(connection(), "SELECT count(*) FROM gzxx WHERE 姓名 = '李四光'"), 1);
        QCOMPARE(db::readText(db::scalar(connection(), "SELECT 出生年月 FROM zgxx WHERE 姓名 = '李四光'")),
                 QString("1980-05-05"));
        QCOMPARE(personnel().change(staffKey("李四光"), details("李四光", "1980")).refusal,
                 Personnel::kBadBirthDate);
    }

    // Transfer rewrites unit, department and type in both tables. A rowid with no staff row behind
    // it is refused with kNoStaffSelected.
    void transferMovesBothRows()
    {
        QVERIFY(personnel().add(placement(), details("李四")).accepted());
        const auto outcome = personnel().transfer(staffKey("李四"), m_unit, "财务部", "外聘职工");
        QCOMPARE(outcome.done, Personnel::kTransferred);
        for (const char* table : {"zgxx", "gzxx"}) {
            db::Query row(connection(),
                          QString("SELECT 所属单位, 所属部门, 所属类型 FROM %1 WHERE 姓名 = '李四'")
                              .arg(QLatin1String(table)));
            row.exec();
            QVERIFY(row.next());
            // Columns 1 and 2 of the query are 所属部门 and 所属类型; the unit at column 0 is the same as
            // before and is not compared.
            QCOMPARE(db::readText(row.value(1)), QString("财务部"));
            QCOMPARE(db::readText(row.value(2)), QString("外聘职工"));
        }
        QCOMPARE(count(connection(), "SELECT count(*) FROM gzxx WHERE 所属部门 = '生产部门'"), 0);
        QCOMPARE(personnel().transfer(999999, m_unit, "财务部", "外聘职工").refusal,
                 Personnel::kNoStaffSelected);
    }

    // The first nine typed fields are allowances and the last four deductions. Here 1000 + 500 =
    // 1500 gross and 50 + 100 = 150 deducted, leaving 1350 net. The edit also restamps 发放工资时间 with
    // the clock set just before.
    void wageFormulas()
    {
        QVERIFY(personnel().add(placement(), details("李四")).accepted());
        QStringList typed(13, "0");
        typed[0] = "1000";
        typed[1] = "500";
        typed[9] = "50";
        typed[10] = "100";
        core::Clock::setFixed(QDateTime(QDate(2026, 7, 2), QTime(8, 0)));
        QVERIFY(personnel().changeWage(wageKey("李四"), "李四", typed).accepted());
        const auto record = personnel().wageAt(wageKey("李四"));
        QVERIFY(record);
        QCOMPARE(record->figures.gross, 1500.0);
        QCOMPARE(record->figures.deductions, 150.0);
        QCOMPARE(record->figures.net, 1350.0);
        QCOMPARE(db::readDate(db::scalar(connection(), "SELECT 发放工资时间 FROM gzxx WHERE 姓名 = '李四'")),
                 QDate(2026, 7, 2));
        // totalsLabel formats the group totals. A group with no rows, such as 退休职工 in 生产部门, prints
        // empty figures ("应发:元") rather than zeros.
        QCOMPARE(personnel::totalsLabel(personnel().totals(kGreenhouse.type, kGreenhouse.department)),
                 QString("(合计): 应发:1500元 应扣:150元 实发:1350元"));
        QCOMPARE(personnel::totalsLabel(personnel().totals("退休职工", "生产部门")),
                 QString("(合计): 应发:元 应扣:元 实发:元"));
    }

    // The field index picks the typed field that carries the bad text; the refusal names the
    // field, e.g. index 3 is 住房补贴. An empty deduction is an invalid number, while an empty basic
    // wage (index 0) or an empty name is kMissingWage.
    void wageRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("lone point") << "李四" << 3 << "."
                                    << "“住房补贴”中的“.”不是有效的数字，请重新输入！";
        QTest::newRow("two points") << "李四" << 12 << "1.2.3"
                                    << "“其他扣款”中的“1.2.3”不是有效的数字，请重新输入！";
        QTest::newRow("empty deduction") << "李四" << 9 << ""
                                         << "“医疗保险扣款”中的“”不是有效的数字，请重新输入！";
        QTest::newRow("empty basic wage") << "李四" << 0 << "" << Personnel::kMissingWage;
        QTest::newRow("no name") << "" << 1 << "5" << Personnel::kMissingWage;
    }
    void wageRefusals()
    {
        QFETCH(QString, name);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QVERIFY(personnel().add(placement(), details("李四")).accepted());
        QStringList typed(13, "7");
        typed[field] = text;
        QCOMPARE(personnel().changeWage(wageKey("李四"), name, typed).refusal, refusal);
        // Every other field holds "7", so any nonzero 基础工资 or 实发工资 would show that part of the
        // edit was stored.
        QCOMPARE(count(connection(), "SELECT count(*) FROM gzxx WHERE 基础工资 <> 0 OR 实发工资 <> 0"), 0);
    }

    void wageFiguresAndLimits_data()
    {
        QTest::addColumn<QStringList>("typed"); // nine allowances, four deductions
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<QList<double>>("figures"); // gross, deductions, net as stored
        // Pads the given allowances to nine fields and the deductions to thirteen in all, filling
        // the rest with "0".
        const auto typed = [](QList<const char*> allowances, QList<const char*> deductions) {
            QStringList fields;
            for (const char* text : allowances)
                fields << text;
            while (fields.size() < 9)
                fields << "0";
            for (const char* text : deductions)
                fields << text;
            while (fields.size() < 13)
                fields << "0";
            return fields;
        };
        QTest::newRow("0.1 + 0.2 stores 0.3") << typed({"0.1", "0.2"}, {}) << QString() << QString()
                                              << QList<double>{0.3, 0, 0.3};
        QTest::newRow("deductions 0.1 + 0.2") << typed({"1"}, {"0.1", "0.2"}) << QString() << QString()
                                              << QList<double>{1, 0.3, 0.7};
        QTest::newRow("net pay zero") << typed({"100"}, {"30", "30", "30", "10"}) << QString() << QString()
                                      << QList<double>{100, 100, 0};
        // The deductions total 100.01 against a gross of 100, a net of −0.01, which is refused; at
        // exactly 100 the net of 0 is accepted.
        QTest::newRow("net pay a cent below zero")
            << typed({"100"}, {"30", "30", "30", "10.01"}) << Personnel::kNegativeNet << QString()
            << QList<double>{};
        QTest::newRow("deductions without pay") << typed({"0"}, {"5"}) << Personnel::kNegativeNet << QString()
                                                << QList<double>{};
        // A single field of 10^12 comes back as a refusal string. A sum that reaches 10^12 is
        // thrown instead, e.g. 999999999999.99 + 0.01 = 1000000000000 for the gross, or 2 ×
        // 999999999999 = 1999999999998 for the deductions.
        QTest::newRow("component at the limit")
            << typed({"1000000000000"}, {}) << "“基础工资”中的“1000000000000”超出范围，只能输入小于1000000000000的数字，请重新输入！"
            << QString() << QList<double>{};
        QTest::newRow("largest component") << typed({"999999999999.99"}, {}) << QString() << QString()
                                           << QList<double>{999999999999.99, 0, 999999999999.99};
        QTest::newRow("gross summed to the limit")
            << typed({"999999999999.99", "0.01"}, {}) << QString()
            << "“应发工资”算得1000000000000，超出范围，必须小于1000000000000，请修改后再保存！" << QList<double>{};
        QTest::newRow("deductions summed beyond the limit")
            << typed({"1"}, {"999999999999", "999999999999"}) << QString()
            << "“应扣工资”算得1999999999998，超出范围，必须小于1000000000000，请修改后再保存！" << QList<double>{};
    }
    void wageFiguresAndLimits()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, thrown);
        QFETCH(QList<double>, figures);
        QVERIFY(personnel().add(placement(), details("李四")).accepted());
        try {
            // An expected refusal is compared on the returned outcome. An expected throw lands in
            // the catch, and QVERIFY2 fails if the throw never happened.
            QCOMPARE(personnel().changeWage(wageKey("李四"), "李四", typed).refusal, refusal);
            QVERIFY2(thrown.isEmpty(), "nothing thrown");
        } catch (const db::InputError& error) {
            QCOMPARE(error.message(), thrown);
        }
        db::Query stored(connection(), "SELECT 应发工资, 应扣工资, 实发工资, 基础工资 FROM gzxx WHERE 姓名 = '李四'");
        stored.exec();
        QVERIFY(stored.next());
        // An empty figures list means the edit was refused or thrown, so all four stored values
        // must still be the zeros add wrote.
        if (figures.isEmpty()) {
            // Nothing of the edit is stored.
            for (int i = 0; i < 4; ++i)
                QCOMPARE(stored.value(i).toDouble(), 0.0);
        } else {
            // Read back exactly as shown.
            for (int i = 0; i < 3; ++i)
                QVERIFY2(stored.value(i).toDouble() == figures.at(i),
                         qPrintable(QString::number(stored.value(i).toDouble(), 'g', 17)));
        }
    }

    // 李四's net of 1000 and the administrator's 350 total 1350. A balance of exactly 1350 pays; a
    // balance of 1349.99 is refused with kOverBalance and books nothing.
    void pay_data()
    {
        QTest::addColumn<double>("income");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("balance equals the total") << 1350.0 << QString();
        QTest::newRow("balance a cent short") << 1349.99 << Personnel::kOverBalance;
    }
    void pay()
    {
        QFETCH(double, income);
        QFETCH(QString, refusal);
        QVERIFY(personnel().add(placement(), details("李四")).accepted());
        db::execute(connection(), "UPDATE gzxx SET 实发工资 = 1000 WHERE 姓名 = '李四'");
        db::execute(connection(), "UPDATE gzxx SET 实发工资 = 350 WHERE 姓名 = '系统管理员'");
        finance::FundsLedger ledger(connection());
        ledger.post("销售", income, QDate(2026, 6, 1), {});
        const auto outcome = personnel().pay();
        QCOMPARE(outcome.refusal, refusal);
        const qint64 booked = count(connection(), "SELECT count(*) FROM zj WHERE 类型 = '职工工资'");
        if (refusal.isEmpty()) {
            QCOMPARE(outcome.done, QString("06月工资发放成功，并已入账！"));
            QCOMPARE(booked, 1);
            db::Query row(connection(), "SELECT 金额, 时间, 备注 FROM zj WHERE 类型 = '职工工资'");
            row.exec();
            QVERIFY(row.next());
            // The payment is booked as one negative amount for the whole total, dated by the
            // pinned clock, with a note built from the month "06".
            QCOMPARE(row.value(0).toDouble(), -1350.0);
            QCOMPARE(db::readDate(row.value(1)), QDate(2026, 6, 15));
            QCOMPARE(db::readText(row.value(2)), QString("06月工资"));
            QVERIFY(personnel().paidThisMonth());
        } else {
            QCOMPARE(booked, 0);
        }
    }

    // The balance is 0.3 throughout. Totals of 0, −5 and −5 + 4.99 = −0.01 are refused with
    // kNothingToPay; −5 + 5.01 = 0.01 books −0.01.
    void payOnlyWhatIsThere_data()
    {
        QTest::addColumn<double>("net");   // 李四's net pay
        QTest::addColumn<double>("other"); // the administrator's
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("booked");
        QTest::newRow("nothing to pay") << 0.0 << 0.0 << Personnel::kNothingToPay << 0.0;
        QTest::newRow("a negative total") << -5.0 << 0.0 << Personnel::kNothingToPay << 0.0;
        QTest::newRow("a cent below zero") << -5.0 << 4.99 << Personnel::kNothingToPay << 0.0;
        QTest::newRow("a cent") << -5.0 << 5.01 << QString() << -0.01;
        // 0.1 + 0.2 must come to exactly 0.3, both to match the balance and to book −0.3.
        QTest::newRow("0.1 + 0.2 against a balance of 0.3") << 0.1 << 0.2 << QString() << -0.3;
    }
    void payOnlyWhatIsThere()
    {
        QFETCH(double, net);
        QFETCH(double, other);
        QFETCH(QString, refusal);
        QFETCH(double, booked);
        QVERIFY(personnel().add(placement(), details("李四")).accepted());
        db::execute(connection(), "UPDATE gzxx SET 实发工资 = ? WHERE 姓名 = '李四'", {net});
        db::execute(connection(), "UPDATE gzxx SET 实发工资 = ? WHERE 姓名 = '系统管理员'", {other});
        finance::FundsLedger(connection()).post("销售", 0.3, QDate(2026, 6, 1), {});
        // Known before the question is asked.
        QCOMPARE(personnel().checkPay().refusal, refusal);
        QCOMPARE(personnel().pay().refusal, refusal);
        db::Query rows(connection(), "SELECT 金额 FROM zj WHERE 类型 = '职工工资'");
        rows.exec();
        if (refusal.isEmpty()) {
            QVERIFY(rows.next());
            QVERIFY2(rows.value(0).toDouble() == booked, qPrintable(rows.value(0).toString()));
        }
        QVERIFY(!rows.next());
        // No income was booked either.
        QCOMPARE(count(connection(), "SELECT count(*) FROM zj"), refusal.isEmpty() ? 2 : 1);
    }

    // An earlier 职工工资 booking blocks a payment only when it falls in the same month of the same
    // year. Last year's June and this May leave June 2026 open.
    void payOncePerMonthOfTheYear_data()
    {
        QTest::addColumn<QDate>("earlier");
        QTest::addColumn<bool>("blocks");
        QTest::newRow("this June") << QDate(2026, 6, 1) << true;
        QTest::newRow("last year's June") << QDate(2025, 6, 20) << false;
        QTest::newRow("this May") << QDate(2026, 5, 20) << false;
    }
    void payOncePerMonthOfTheYear()
    {
        QFETCH(QDate, earlier);
        QFETCH(bool, blocks);
        finance::FundsLedger ledger(connection());
        ledger.post("销售", 5000, QDate(2025, 1, 1), {});
        ledger.post(Personnel::kWageType, -10, earlier,
                    QString("%1月工资").arg(earlier.month(), 2, 10, QChar('0')));
        QCOMPARE(personnel().paidThisMonth(), blocks);
        QCOMPARE(personnel().pay().refusal, blocks ? Personnel::kAlreadyPaid : QString());
        // Whether or not the first pay went through, a June 2026 booking now exists, so a second
        // pay is always refused.
        QCOMPARE(personnel().pay().refusal, Personnel::kAlreadyPaid);
        QCOMPARE(count(connection(), "SELECT count(*) FROM zj WHERE 类型 = '职工工资'"), blocks ? 1 : 2);
    }

    // Checks the option lists, then runs the Selections as a screen would. The staff query must
    // not select the 密码 column. Its filter shows only 李四, since 赵六 is filed as 外聘职工.
    void listsAndSelections()
    {
        QVERIFY(personnel().add(placement(), details("李四")).accepted());
        QVERIFY(personnel().add({"外聘职工", "生产部门", m_unit}, details("赵六")).accepted());
        QCOMPARE(personnel().units(), QStringList{m_unit});
        QCOMPARE(personnel().departments(m_unit), QStringList({"办公室", "财务部", "运营部", "生产部门"}));
        QCOMPARE(personnel().staffTypes().size(), 6);
        const db::Selection shown = personnel().staff(placement());
        QVERIFY(!shown.sql.contains("密码"));
        // A Selection is run by appending ORDER BY with its orderBy and binding its params in
        // order.
        db::Query rows(connection(), shown.sql + " ORDER BY " + shown.orderBy);
        rows.bindAll(shown.params).exec();
        QStringList names;
        while (rows.next())
            names << db::readText(rows.value("姓名"));
        QCOMPARE(names, QStringList{"李四"});
        // numbered adds a 编号 column counting from 1 in the selection's order: the administrator,
        // then 李四, then 赵六.
        const db::Selection numbered = Personnel::numbered(personnel().wages());
        db::Query all(connection(), numbered.sql + " ORDER BY " + numbered.orderBy);
        all.bindAll(numbered.params).exec();
        QStringList listed;
        while (all.next())
            listed << all.value("编号").toString() + db::readText(all.value("姓名"));
        QCOMPARE(listed, QStringList({"1系统管理员", "2李四", "3赵六"}));
    }
};

// Generates main for the test class; the moc include supplies the meta-object code its slots need.
QTEST_MAIN(TestPersonnel)
#include "tst_personnel.moc"
