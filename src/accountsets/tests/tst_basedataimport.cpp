/*
 * Tests the import that copies chosen base tables from one scratch account set into another.
 * Before each test, `init` builds a fresh source and a fresh target, and seeds them through
 * `addSourceBook` and `addTargetBook`. The importer is built from the source's location, and `run`
 * takes the source name, the target name and the panel captions of the items to copy. Each test
 * takes a whole-set row snapshot of the target with `testing::accountSetRows` before and after the
 * run. Comparing the two shows that only the chosen tables changed, or that a refusal or a failed
 * write left everything as it was.
 */
#include "accountsetrows.h"
#include "accountsets/accountsetadmin.h"
#include "accountsets/basedataimport.h"
#include "db/dberror.h"
#include "testbackend.h"

#include <QtTest>

using namespace cropdesk;
using accountsets::BaseDataImport;

namespace {

// Staff with the keys 1 and 5 (a gap where staff were deleted), land with a NULL, customers.
void addSourceBook(const db::Connection& c)
{
    // Empties the staff table first so that the explicit key 1 below cannot collide with any row
    // the scratch set already holds, leaving 1 and 5 as the only keys.
    db::execute(c, "DELETE FROM zgxx");
    db::execute(c, "INSERT INTO zgxx (\"ID\", 姓名, 性别, 所属部门, 密码) VALUES (1, '系统管理员', '男', "
                   "'办公室', 'h1')");
    // Key 5 must stay the highest staff key: `newRowsGetKeysAfterTheImportedOnes` expects the next
    // new staff row to get 6.
    db::execute(c, "INSERT INTO zgxx (\"ID\", 姓名, 性别, 所属部门, 出生年月) VALUES (5, '李四', '女', "
                   "'生产部', '1980-01')");
    db::execute(c,
                "INSERT INTO td (土地编号, 面积, 土地类型, 每生产周期租金) VALUES ('A1', 10, '租入地', 500)");
    // Plot A2 gives no rent, so its rent column is the NULL the function comment mentions.
    db::execute(c, "INSERT INTO td (土地编号, 面积, 土地类型) VALUES ('A2', 2.5, '自营地')");
    db::execute(c, "INSERT INTO lg (姓名, 年龄) VALUES ('王五', 40)");
    db::execute(c, "INSERT INTO kh (姓名, 单位) VALUES ('赵六', '花店')");
}

// What the target held before, so that a refusal or a failure can be seen to change nothing.
void addTargetBook(const db::Connection& c)
{
    // Nothing is deleted here, so the target keeps whatever rows it already had; the refusal test
    // later expects its staff names as 系统管理员 followed by 老员工.
    db::execute(c, "INSERT INTO zgxx (姓名, 所属部门) VALUES ('老员工', '办公室')");
    db::execute(c, "INSERT INTO td (土地编号, 面积) VALUES ('T9', 99)");
    db::execute(c, "INSERT INTO kh (姓名) VALUES ('老客户')");
}

} // namespace

class TestBaseDataImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_source;
    std::unique_ptr<testing::ScratchAccountSet> m_target;

    // A new importer is made on every call, built from the source's location only; both account
    // sets are then named in `run`.
    BaseDataImport importer() const { return BaseDataImport(m_source->location()); }
    db::Connection& source() { return m_source->connection(); }
    db::Connection& target() { return m_target->connection(); }

private slots:
    void initTestCase() { testing::pinEnvironment(); }
    void init()
    {
        // Every test gets new account sets because imports, dropped tables and added indexes all
        // change them.
        m_source = std::make_unique<testing::ScratchAccountSet>();
        m_target = std::make_unique<testing::ScratchAccountSet>();
        addSourceBook(source());
        addTargetBook(target());
    }
    void cleanup()
    {
        // The sets are released in the reverse order of their creation.
        m_target.reset();
        m_source.reset();
    }

    void itemsAreTheNineBaseTablesInTheirOrder()
    {
        QStringList tables;
        QStringList captions;
        for (const accountsets::ImportItem& item : BaseDataImport::items()) {
            tables << item.table;
            captions << item.caption;
        }
        // `items()` is in table order; the captions of the same items follow the panel order,
        // which puts 工作种类 last.
        QCOMPARE(tables, (QStringList{"bm", "rylx", "zgxx", "gzxx", "lg", "lggz", "td", "gys", "kh"}));
        QCOMPARE(BaseDataImport::panelOrder(),
                 (QStringList{"部门及权限设置", "职工类型", "职工信息", "职工工资信息", "零工信息",
                              "土地信息", "供应商信息", "客户信息", "工作种类"}));
        auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        // Sorting both lists shows they hold the same captions, whatever the order in which they
        // appear.
        QCOMPARE(sorted(captions), sorted(BaseDataImport::panelOrder()));
    }

    // The chosen tables become copies of the source's, keys included; the others stay.
    void copiesTheCheckedItemsWithTheirKeys()
    {
        // Snapshot of every target table, taken before the import replaces some of them.
        const auto before = testing::accountSetRows(target());
        const db::Outcome outcome =
            importer().run(m_source->name(), m_target->name(), {"土地信息", "职工信息"});
        QCOMPARE(outcome.refusal, QString());
        QCOMPARE(outcome.done, QString("导入完成！"));

        const auto from = testing::accountSetRows(source());
        const auto after = testing::accountSetRows(target());
        // Each target table is checked: zgxx and td (the two chosen items) must equal the source's
        // rows, and every other table must equal its snapshot.
        for (const QString& table : after.keys()) {
            const auto& expected = (table == "zgxx" || table == "td") ? from : before;
            QCOMPARE(after.value(table), expected.value(table));
        }
        // The staff keys are copied as they stand, the gap included, and the source keeps them
        // too.
        QCOMPARE(db::distinctTexts(target(), "SELECT \"ID\" FROM zgxx ORDER BY \"ID\""),
                 (QStringList{"1", "5"}));
        QCOMPARE(db::distinctTexts(source(), "SELECT \"ID\" FROM zgxx ORDER BY \"ID\""),
                 (QStringList{"1", "5"}));
    }

    // New rows continue after the imported keys: staff IDs and the hidden row keys alike.
    void newRowsGetKeysAfterTheImportedOnes()
    {
        QVERIFY(importer()
                    .run(m_source->name(), m_target->name(), {"职工信息", "土地信息", "零工信息"})
                    .accepted());
        db::execute(target(), "INSERT INTO zgxx (姓名) VALUES ('新员工')");
        // The highest imported staff key is 5, so the new row gets 6 and not 3: the key counter
        // continues after the imported keys rather than after the row count.
        QCOMPARE(db::scalar(target(), "SELECT \"ID\" FROM zgxx WHERE 姓名 = '新员工'").toInt(), 6);
        db::execute(target(), "INSERT INTO lg (姓名) VALUES ('新临工')");
        // One temporary worker was imported; two distinct 编号 values show the new row did not reuse
        // the imported one.
        QCOMPARE(db::scalar(target(), "SELECT count(DISTINCT 编号) FROM lg").toInt(), 2);
        // The hidden per-row key column is named by the dialect, so the queries below are built
        // from that name.
        const QString key = db::Dialect::rowKey();
        db::execute(target(), "INSERT INTO td (土地编号) VALUES ('N1')");
        // A1 and A2 were imported and N1 is new, so there are three distinct keys, and N1's key
        // must exceed both imported ones.
        QCOMPARE(db::scalar(target(), QString("SELECT count(DISTINCT %1) FROM td").arg(key)).toInt(), 3);
        QVERIFY(
            db::scalar(target(), QString("SELECT %1 FROM td WHERE 土地编号 = 'N1'").arg(key)).toLongLong() >
            db::scalar(target(), QString("SELECT max(%1) FROM td WHERE 土地编号 <> 'N1'").arg(key))
                .toLongLong());
    }

    void refusesBeforeTouchingAnything_data()
    {
        // Each row gives the source name, the target name, the checked captions and the refusal
        // text expected.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("into");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("message");
        // "@source"/"@target" stand for this run's account sets.
        QTest::newRow("same account set") << "@target"
                                          << "@target" << QStringList{"职工信息"} << "请选择不同的帐套！";
        // With nothing checked, the "same account set" message still wins, so that check runs
        // before the item check.
        QTest::newRow("same before none checked") << "@source"
                                                  << "@source" << QStringList() << "请选择不同的帐套！";
        // A caption must match exactly; 职工 is not an item, so it counts as nothing checked.
        QTest::newRow("no such item") << "@source"
                                      << "@target" << QStringList{"职工"} << "请选择要导入的项目！";
        QTest::newRow("none checked") << "@source"
                                      << "@target" << QStringList() << "请选择要导入的项目！";
        QTest::newRow("source not listed")
            << "种植业_没有这个"
            << "@target" << QStringList{"职工信息"} << "帐套种植业_没有这个不存在，请重新选择！";
    }
    void refusesBeforeTouchingAnything()
    {
        QFETCH(QString, from);
        QFETCH(QString, into);
        QFETCH(QStringList, items);
        QFETCH(QString, message);
        // Replaces the placeholders with this run's set names and passes any other name through
        // unchanged.
        auto name = [this](const QString& text) {
            return text == "@source" ? m_source->name() : text == "@target" ? m_target->name() : text;
        };
        const auto before = testing::accountSetRows(target());
        QCOMPARE(importer().run(name(from), name(into), items).refusal, message);
        // A refusal must leave every target table exactly as the snapshot.
        QCOMPARE(testing::accountSetRows(target()), before);
        // Naming a missing account set must not create it as a side effect.
        QVERIFY(!importer().accountSets().contains("种植业_没有这个"));
    }

    // A source (or target) that lacks what an item needs is named before anything is written,
    // even when earlier items could have been copied.
    void refusesAnAccountSetWithoutATableOrColumn_data()
    {
        // `inSource` picks the set that `statement` alters, the source or the target.
        QTest::addColumn<bool>("inSource");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        QTest::newRow("source without kh") << true << "DROP TABLE kh"
                                           << "源帐套@source中没有数据表kh（客户信息），没有导入任何数据！";
        QTest::newRow("source without a column") << true << "ALTER TABLE kh DROP COLUMN 爱好"
                                                 << "源帐套@source的数据表kh缺少列爱好，没有导入任何数据！";
        QTest::newRow("target without kh") << false << "DROP TABLE kh"
                                           << "目的帐套@target中没有数据表kh（客户信息），没有导入任何数据！";
    }
    void refusesAnAccountSetWithoutATableOrColumn()
    {
        QFETCH(bool, inSource);
        QFETCH(QString, statement);
        QFETCH(QString, message);
        const auto before = testing::accountSetRows(target());
        // The damage is done before the run, so the check on the tables and columns has to catch
        // it.
        db::execute(inSource ? source() : target(), statement);
        const db::Outcome outcome =
            importer().run(m_source->name(), m_target->name(), {"职工信息", "客户信息"});
        // The expected messages carry placeholders, which are filled with the real set names here.
        message.replace("@source", m_source->name()).replace("@target", m_target->name());
        QCOMPARE(outcome.refusal, message);
        // Staff come before customers in the chosen items, yet the target's staff are still its
        // own: the check finishes before anything is written.
        QCOMPARE(db::distinctTexts(target(), "SELECT 姓名 FROM zgxx ORDER BY \"ID\""),
                 (QStringList{"系统管理员", "老员工"}));
        // When the target's kh was dropped, the target can no longer equal its snapshot, so only
        // td is spot-checked for its old row.
        if (inSource)
            QCOMPARE(testing::accountSetRows(target()), before);
        else
            QCOMPARE(db::distinctTexts(target(), "SELECT 土地编号 FROM td"), QStringList{"T9"});
    }

    // A failure while writing a later item rolls back the items already replaced.
    void aFailedImportLeavesTheTargetAsItWas()
    {
        // A second 赵六 in the source meets a unique name index on the target's kh. Since kh is the
        // last item, copying it fails only after zgxx and td have been replaced.
        db::execute(source(), "INSERT INTO kh (姓名) VALUES ('赵六')");
        db::execute(target(), "CREATE UNIQUE INDEX kh_one_name ON kh (姓名)");
        const auto before = testing::accountSetRows(target());
        // A write failure is thrown as `db::DbError`, not returned as a refusal.
        QVERIFY_THROWS_EXCEPTION(db::DbError, importer().run(m_source->name(), m_target->name(),
                                                             {"职工信息", "土地信息", "客户信息"}));
        // An unchanged snapshot shows that the staff and land already replaced were rolled back.
        QCOMPARE(testing::accountSetRows(target()), before);
        // Nothing is left half-open: the next import runs.
        db::execute(target(), "DROP INDEX kh_one_name");
        // Once the index is dropped, a new import succeeds; the two 赵六 rows replace the target's
        // single customer, giving 2.
        QVERIFY(importer().run(m_source->name(), m_target->name(), {"客户信息"}).accepted());
        QCOMPARE(db::scalar(target(), "SELECT count(*) FROM kh").toInt(), 2);
    }
};

QTEST_MAIN(TestBaseDataImport)
#include "tst_basedataimport.moc"
