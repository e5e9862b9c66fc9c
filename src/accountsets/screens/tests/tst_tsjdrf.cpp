/*
 * Drives the base-data import window as a user logged into a scratch target account set, with a
 * second scratch set as the source holding one staff member, 李四. Each test gets fresh account sets
 * and a freshly opened window from init, and cleanup tears them down again. The tests cover the
 * window's layout, the refusals shown before any question, the cancel path, an import done from
 * the keyboard, and a source that lacks a table. Each test ends by reading the target's staff
 * names, which shows whether anything was written.
 */
#include "accountsets/screens/tsjdrf.h"
#include "db/query.h"
#include "ui/fields.h"
#include "ui/testing/screenrun.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

// The import window on a user logged into the target account set: its staff are replaced.
class TestTsjdrf : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_target;
    // Holds 李四 with ID 5 in 生产部, the row an import of 职工信息 should bring over.
    std::unique_ptr<testing::ScratchAccountSet> m_source;
    std::unique_ptr<ScreenRun> m_run;
    // Built on m_run's context, so it must go before m_run does.
    std::unique_ptr<accountsets::Tsjdrf> m_window;

    ui::PickList* list(const QString& caption) { return findControl<ui::PickList>(m_window.get(), caption); }
    QCheckBox* item(const QString& caption) { return findControl<QCheckBox>(m_window.get(), caption); }
    QPushButton* button(const QString& text) { return findControl<QPushButton>(m_window.get(), text); }
    // Names are ordered by ID, so the 系统管理员 row a scratch set starts with comes before the rows a
    // test adds.
    QStringList staff(db::Connection& c)
    {
        return db::distinctTexts(c, "SELECT 姓名 FROM zgxx ORDER BY \"ID\"");
    }
    void choose(const QString& source, const QString& target)
    {
        list("选择源帐套")->setCurrentIndex(list("选择源帐套")->findText(source));
        list("选择目的帐套")->setCurrentIndex(list("选择目的帐套")->findText(target));
        // Comparing the texts catches a name that findText missed, which would have left the index
        // at -1.
        QCOMPARE(list("选择源帐套")->text(), source);
        QCOMPARE(list("选择目的帐套")->text(), target);
    }

private slots:
    void initTestCase() { testing::pinEnvironment(); }
    void init()
    {
        // The target starts with its own 老员工, so a test can tell a replaced staff list from an
        // untouched one.
        m_target = std::make_unique<testing::ScratchAccountSet>();
        m_source = std::make_unique<testing::ScratchAccountSet>();
        db::execute(m_source->connection(),
                    "INSERT INTO zgxx (\"ID\", 姓名, 所属部门) VALUES (5, '李四', '生产部')");
        db::execute(m_target->connection(), "INSERT INTO zgxx (姓名, 所属部门) VALUES ('老员工', '办公室')");
        // The run logs into the target, which makes it the current account set of the window.
        m_run = std::make_unique<ScreenRun>(*m_target);
        m_window = std::make_unique<accountsets::Tsjdrf>(m_run->context);
        QVERIFY(ScreenRun::open(m_window.get()));
    }
    void cleanup()
    {
        // Torn down in reverse order: the window refers to the run's context, and the run was
        // built from the target set.
        m_window.reset();
        m_run.reset();
        m_source.reset();
        m_target.reset();
    }

    void showsTheAccountSetsAndTheNineItems()
    {
        QCOMPARE(m_window->windowTitle(), QString("帐套基础数据导入"));
        QVERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        for (const QString& caption : {QString("选择源帐套"), QString("选择目的帐套")}) {
            ui::PickList* names = list(caption);
            // Each list starts on its first entry.
            QCOMPARE(names->currentIndex(), 0);
            QStringList listed;
            for (int i = 0; i < names->count(); ++i)
                listed << names->itemText(i);
            QVERIFY(listed.contains(m_source->name()));
            QVERIFY(listed.contains(m_target->name()));
        }
        const auto boxes = findControl<QGroupBox>(m_window.get(), "导入项目")->findChildren<QCheckBox*>();
        QStringList captions;
        for (const QCheckBox* box : boxes) {
            captions << box->accessibleName();
            QVERIFY(!box->isChecked());
        }
        // Nine items in the panel's order, none of them checked to begin with.
        QCOMPARE(captions, (QStringList{"部门及权限设置", "职工类型", "职工信息", "职工工资信息", "零工信息",
                                        "土地信息", "供应商信息", "客户信息", "工作种类"}));
        QVERIFY(button("导入数据")->isDefault());
        // An account set made after the login (in 帐套管理) is offered the next time the window opens.
        {
            // Made while the window is open, and dropped again at the end of this block.
            testing::ScratchAccountSet created;
            QCOMPARE(list("选择目的帐套")->findText(created.name()), -1);
            // Hiding and reopening makes the window list the account sets again.
            m_window->hide();
            QVERIFY(ScreenRun::open(m_window.get()));
            QVERIFY(list("选择目的帐套")->findText(created.name()) >= 0);
        }
        QVERIFY(button("退  出"));
        // A pick list takes no typing.
        ScreenRun::focus(list("选择源帐套"));
        QTest::keyClicks(list("选择源帐套"), "x");
        QCOMPARE(list("选择源帐套")->currentIndex(), 0);
    }

    void refusesBeforeAsking_data()
    {
        QTest::addColumn<bool>("same");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("message");
        // Each row trips a different check: the same set on both sides with an item checked, or
        // two different sets with nothing checked.
        QTest::newRow("same account set") << true << true << "请选择不同的帐套！";
        QTest::newRow("nothing checked") << false << false << "请选择要导入的项目！";
    }
    void refusesBeforeAsking()
    {
        QFETCH(bool, same);
        QFETCH(bool, checked);
        QFETCH(QString, message);
        choose(same ? m_target->name() : m_source->name(), m_target->name());
        item("职工信息")->setChecked(checked);
        ScreenRun::click(button("导入数据"));
        // Only the refusal is recorded, so no OK/Cancel question came before it.
        QCOMPARE(m_run->messages.texts(), QStringList{message});
        QCOMPARE(staff(m_target->connection()), (QStringList{"系统管理员", "老员工"}));
    }

    void cancelLeavesTheTargetAlone()
    {
        choose(m_source->name(), m_target->name());
        item("职工信息")->setChecked(true);
        // Sets the reply the recorded OK/Cancel question will get, here Cancel.
        m_run->messages.answer(false);
        ScreenRun::click(button("导入数据"));
        QCOMPARE(m_run->messages.texts(), QStringList{"导入数据，目标帐套原数据将丢失！"});
        QCOMPARE(m_run->messages.lastTitle(), QString("你确定？"));
        QCOMPARE(m_run->messages.shown().constLast().kind, ui::testing::RecordingMessages::Kind::OkCancel);
        QCOMPARE(staff(m_target->connection()), (QStringList{"系统管理员", "老员工"}));
    }

    // Chosen and confirmed from the keyboard: the staff of the current account set are replaced,
    // and the land, not checked, stays.
    void importsTheCheckedItemsFromTheKeyboard()
    {
        // A land row in the target; land is left unchecked, so this row must survive the import.
        db::execute(m_target->connection(), "INSERT INTO td (土地编号) VALUES ('T1')");
        choose(m_source->name(), m_target->name());
        item("职工信息")->setFocus();
        // Space toggles the focused checkbox, as it would for a user.
        QTest::keyClick(item("职工信息"), Qt::Key_Space);
        QVERIFY(item("职工信息")->isChecked());
        m_run->messages.answer(true);
        QTest::keyClick(button("导入数据"), Qt::Key_Space);
        QCOMPARE(m_run->messages.texts(), (QStringList{"导入数据，目标帐套原数据将丢失！", "导入完成！"}));
        QCOMPARE(staff(m_target->connection()), (QStringList{"系统管理员", "李四"}));
        // The source's ID 5 is kept, not renumbered.
        QCOMPARE(db::scalar(m_target->connection(), "SELECT max(\"ID\") FROM zgxx").toInt(), 5);
        QCOMPARE(db::distinctTexts(m_target->connection(), "SELECT 土地编号 FROM td"), QStringList{"T1"});
        // The session's own connection sees the new staff at once.
        QCOMPARE(staff(m_run->session.MainConnection), (QStringList{"系统管理员", "李四"}));
    }

    // Named before the question, so nobody confirms an import that cannot run.
    void aSourceWithoutTheTableIsNamed()
    {
        // kh holds the customers (客户信息), one of the two items checked below.
        db::execute(m_source->connection(), "DROP TABLE kh");
        choose(m_source->name(), m_target->name());
        item("职工信息")->setChecked(true);
        item("客户信息")->setChecked(true);
        ScreenRun::click(button("导入数据"));
        QCOMPARE(m_run->messages.texts(),
                 QStringList{"源帐套" + m_source->name() + "中没有数据表kh（客户信息），没有导入任何数据！"});
        // The staff were checked as well, yet they are not imported either.
        QCOMPARE(staff(m_target->connection()), (QStringList{"系统管理员", "老员工"}));
    }
};

QTEST_MAIN(TestTsjdrf)
#include "tst_tsjdrf.moc"
