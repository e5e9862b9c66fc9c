/*
 * Exercises the db layer against a scratch account set. The tests cover transactions that commit,
 * roll back when their scope ends and join when nested; dates and texts that compare the same on
 * both backends; distinctTexts and firstText; text widths; checks of a picked row; the row lock
 * held until an action ends; and counters updated from two threads at once. Each test starts with
 * an empty zj, because cleanup deletes its rows after every test; kh is emptied by the tests that
 * use it.
 */
#include "db/dberror.h"
#include "db/pickedrow.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/textwidth.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"
#include "rowkeys.h"
#include "testbackend.h"

#include <QThread>
#include <QtTest>

using namespace cropdesk;

class TestDb : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // The shared connection to the scratch set. Tests open further connections with openAnother to
    // act as other workstations.
    db::Connection& c() { return m_set->connection(); }
    int ledgerRows() { return db::scalar(c(), "SELECT count(*) FROM zj").toInt(); }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void cleanup() { db::execute(c(), "DELETE FROM zj"); }

    void commitKeepsAndDestructorRollsBack()
    {
        {
            db::Transaction tx(c());
            db::execute(c(), "INSERT INTO zj (类型, 金额) VALUES (?, ?)", {"种子", -10.5});
            tx.commit();
        }
        QCOMPARE(ledgerRows(), 1);
        {
            db::Transaction tx(c());
            db::execute(c(), "INSERT INTO zj (类型, 金额) VALUES (?, ?)", {"化肥", -3.0});
        }
        QCOMPARE(ledgerRows(), 1);
    }

    void failedStatementLeavesNothing()
    {
        try {
            db::Transaction tx(c());
            db::execute(c(), "INSERT INTO zj (类型, 金额) VALUES (?, ?)", {"种子", -1.0});
            // This statement throws before the commit, so the transaction's destructor also undoes
            // the insert before it.
            db::execute(c(), "INSERT INTO no_such_table VALUES (1)");
            tx.commit();
            QFAIL("the bad statement did not throw");
        } catch (const db::DbError& error) {
            QVERIFY(!error.message().isEmpty());
            QVERIFY(error.statement().contains("no_such_table"));
        }
        QCOMPARE(ledgerRows(), 0);
        // The connection is usable again afterwards.
        db::execute(c(), "INSERT INTO zj (类型) VALUES (?)", {"x"});
        QCOMPARE(ledgerRows(), 1);
    }

    void innerScopeJoinsAndItsFailureUndoesAll()
    {
        {
            db::Transaction outer(c());
            db::execute(c(), "INSERT INTO zj (类型) VALUES (?)", {"outer"});
            {
                db::Transaction inner(c());
                db::execute(c(), "INSERT INTO zj (类型) VALUES (?)", {"inner"});
                // no commit: the action failed half-way
            }
            // The inner scope ended without committing, which fails the shared transaction. The
            // outer commit then throws, and neither insert stays.
            QVERIFY_THROWS_EXCEPTION(db::DbError, outer.commit());
        }
        QCOMPARE(ledgerRows(), 0);
        {
            db::Transaction outer(c());
            {
                db::Transaction inner(c());
                db::execute(c(), "INSERT INTO zj (类型) VALUES (?)", {"inner"});
                // An inner commit leaves the decision to the outer transaction; only the outer
                // commit keeps the row.
                inner.commit();
            }
            outer.commit();
        }
        QCOMPARE(ledgerRows(), 1);
    }

    void datesCompareTheSameOnBothBackends()
    {
        const QDate end(2026, 3, 31);
        db::execute(c(), "INSERT INTO zj (类型, 时间) VALUES (?, ?)", {"a", db::dateValue(QDate(2026, 3, 1))});
        db::execute(c(), "INSERT INTO zj (类型, 时间) VALUES (?, ?)", {"b", db::dateValue(end)});
        db::execute(c(), "INSERT INTO zj (类型, 时间) VALUES (?, ?)",
                    {"c", db::dateTimeValue(QDateTime(end, QTime(23, 59, 59)))});
        db::execute(c(), "INSERT INTO zj (类型, 时间) VALUES (?, ?)", {"d", db::dateValue(end.addDays(1))});
        db::execute(c(), "INSERT INTO zj (类型, 时间) VALUES (?, ?)", {"e", db::dateValue(QDate())});

        // The half-open range from 1 March up to 1 April counts a, b and c. It counts c even at
        // 23:59:59 on the last day, and it leaves out d and the undated row e.
        const int inMarch = db::scalar(c(), "SELECT count(*) FROM zj WHERE 时间 >= ? AND 时间 < ?",
                                       {db::dateValue(QDate(2026, 3, 1)), db::dateValue(end.addDays(1))})
                                .toInt();
        QCOMPARE(inMarch, 3);

        db::Query q(c(), "SELECT 类型, 时间 FROM zj ORDER BY 时间");
        q.exec();
        QList<QDateTime> moments;
        QStringList order;
        while (q.next()) {
            order << q.value(0).toString();
            moments << db::readDateTime(q.value(1));
        }
        // NULL sorts first on SQLite and last on PostgreSQL; the dated rows agree.
        order.removeAll("e");
        QCOMPARE(order, QStringList({"a", "b", "c", "d"}));
        QVERIFY(moments.contains(QDateTime(end, QTime(23, 59, 59))));
        QVERIFY(moments.contains(QDate(2026, 3, 1).startOfDay()));
        // The row stored with an invalid QDate reads back as an invalid QDateTime.
        QVERIFY(moments.contains(QDateTime()));
    }

    void nullAndEmptyTextStayApart()
    {
        // A null QString is bound as an empty text and an empty QVariant as NULL. So 类型 gets ''
        // and 备注 gets NULL on either backend.
        db::execute(c(), "INSERT INTO zj (类型, 备注) VALUES (?, ?)", {QString(), QVariant()});
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM zj WHERE 类型 = ''").toInt(), 1);
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM zj WHERE 备注 IS NULL").toInt(), 1);
    }

    void distinctTextsKeepFirstSeenOrder()
    {
        // Blanks around a value, NULL and empty texts: trimmed, each value once, empties left out.
        const QVariantList types = {"  化肥", "种子", QVariant(), "化肥 ", "", "农药", "种子", "   "};
        for (const QVariant& type : types)
            db::execute(c(), "INSERT INTO zj (类型, 金额) VALUES (?, ?)", {type, 1.0});
        const QString select = "SELECT 类型 FROM zj ORDER BY " + db::Dialect::rowKey();
        // In key order, '  化肥' and '化肥 ' trim to the same value and count once. NULL, '' and '   '
        // are dropped, leaving 化肥, 种子, 农药.
        QCOMPARE(db::distinctTexts(c(), select), QStringList({"化肥", "种子", "农药"}));
        // Parameters are bound.
        db::execute(c(), "UPDATE zj SET 金额 = ? WHERE 类型 = ?", {2.0, "种子"});
        QCOMPARE(db::distinctTexts(
                     c(), "SELECT 类型 FROM zj WHERE 金额 = ? ORDER BY " + db::Dialect::rowKey(), {2.0}),
                 QStringList({"种子"}));
        // No row has 金额 above 5, so the result is an empty list, not a list holding an empty text.
        QCOMPARE(db::distinctTexts(c(), "SELECT 类型 FROM zj WHERE 金额 > ?", {5.0}), QStringList());
    }

    // The entry a window shows before its list is read is the list's own first entry.
    void firstTextIsTheFirstDistinctText()
    {
        QCOMPARE(db::firstText(c(), "zj", "类型"), QString());
        for (const QVariant& type : QVariantList{QVariant(), "", "   ", "\u3000\t", "  化肥 ", "种子"})
            db::execute(c(), "INSERT INTO zj (类型, 金额) VALUES (?, ?)", {type, 1.0});
        const QStringList all =
            db::distinctTexts(c(), "SELECT 类型 FROM zj ORDER BY " + db::Dialect::rowKey());
        QCOMPARE(all.value(0), QString("化肥"));
        QCOMPARE(db::firstText(c(), "zj", "类型"), all.value(0));
    }

    void tooLongTextIsRefusedNotCut_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fits");
        QTest::newRow("exactly 8") << "一二三四五六七八" << true;
        QTest::newRow("9") << "一二三四五六七八九" << false;
        // Eight characters outside the BMP take sixteen UTF-16 units, yet they still fit, because
        // the width counts characters.
        QTest::newRow("8 outside the BMP") << QString::fromUcs4(U"𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇") << true;
    }
    void tooLongTextIsRefusedNotCut()
    {
        QFETCH(QString, value);
        QFETCH(bool, fits);
        // zgxx.姓名 allows eight characters. A value that fits is stored and read back whole; a
        // longer one is refused before any insert is run.
        QCOMPARE(schema::width("zgxx", "姓名"), 8);
        try {
            schema::checkWidth("zgxx", "姓名", value, "姓名");
            QVERIFY(fits);
            db::execute(c(), "INSERT INTO zgxx (姓名) VALUES (?)", {value});
            QCOMPARE(db::scalar(c(), "SELECT 姓名 FROM zgxx WHERE 姓名 = ?", {value}).toString(), value);
            db::execute(c(), "DELETE FROM zgxx WHERE 姓名 = ?", {value});
        } catch (const db::InputError& error) {
            QVERIFY(!fits);
            QCOMPARE(error.message(), QString("“姓名”最多只能输入8个字符，现在输入了9个字符，请修改后再保存！"));
        }
    }

    // A row a window picked is acted on only while it reads as the window showed it.
    void aPickedRowIsCheckedAsShown_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("byKeyAlone");
        QTest::addColumn<int>("state");
        const int asPicked = int(db::PickedState::AsPicked);
        const int changed = int(db::PickedState::Changed);
        const int gone = int(db::PickedState::Gone);
        QTest::newRow("nothing changed") << "" << false << asPicked;
        QTest::newRow("a shown value changed") << "UPDATE kh SET 单位 = '别处' WHERE 姓名 = '甲'" << false << changed;
        QTest::newRow("changed to the same value") << "UPDATE kh SET 单位 = '一场' WHERE 姓名 = '甲'" << false << asPicked;
        QTest::newRow("a value the grid does not show") << "UPDATE kh SET 电话 = '123' WHERE 姓名 = '甲'" << false << asPicked;
        // A row that no longer meets the grid's filter is missing from the re-run query. It
        // therefore counts as changed, not gone.
        QTest::newRow("out of the grid's filter") << "UPDATE kh SET 客户类型 = '零售' WHERE 姓名 = '甲'" << false << changed;
        QTest::newRow("deleted") << "DELETE FROM kh WHERE 姓名 = '甲'" << false << gone;
        // The new row has the same values but a new key, because keys are never given again, so
        // the picked key finds nothing.
        QTest::newRow("deleted, and a new row came") << "DELETE FROM kh WHERE 姓名 = '甲';INSERT INTO kh (姓名, 单位, 客户类型) VALUES ('甲', '一场', '批发')"
                                                     << false << gone;
        // Without the grid's query only the key is checked, so a changed value still passes.
        QTest::newRow("by key alone, changed") << "UPDATE kh SET 单位 = '别处' WHERE 姓名 = '甲'" << true << asPicked;
        QTest::newRow("by key alone, deleted") << "DELETE FROM kh WHERE 姓名 = '甲'" << true << gone;
    }
    void aPickedRowIsCheckedAsShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, byKeyAlone);
        QFETCH(int, state);
        db::execute(c(), "DELETE FROM kh");
        db::execute(c(), "INSERT INTO kh (姓名, 单位, 客户类型) VALUES ('甲', '一场', '批发'), ('乙', '二场', '批发')");
        // The grid's query returns the key first, then 姓名 and 单位. The first row in key order is 甲.
        const db::Selection shown{"SELECT rowid AS rowkey, 姓名, 单位 FROM kh WHERE 客户类型 = ?", {"批发"}, "rowkey"};
        db::PickedRow picked;
        {
            db::Query read(c(), shown.sql + " ORDER BY rowkey LIMIT 1");
            read.bindAll(shown.params).exec();
            QVERIFY(read.next());
            picked.key = read.value(0).toLongLong();
            if (!byKeyAlone) {
                picked.shownBy = shown;
                // The values are kept in the same column order that the re-run query returns,
                // because pickedState compares by position.
                picked.shown = {read.value(0), read.value(1), read.value(2)};
            }
        }
        {
            // A separate connection commits these statements before the check, as another
            // workstation would. The ';' splitting lets one case run a delete and then an insert.
            db::Connection elsewhere = m_set->openAnother();
            for (const QString& statement : meanwhile.split(';', Qt::SkipEmptyParts))
                db::execute(elsewhere, statement);
        }
        // The check must run inside the action's transaction, which here stays open until the test
        // ends.
        db::Transaction transaction(c());
        QCOMPARE(int(db::pickedState(c(), "kh", picked)), state);
        // pickedRefusal gives nothing for AsPicked, the window's own text for Gone and
        // rowChangedText() for Changed.
        QCOMPARE(db::pickedRefusal(c(), "kh", picked, "已经没有记录了！").value_or(QString()),
                 state == int(db::PickedState::AsPicked) ? QString()
                 : state == int(db::PickedState::Gone)   ? QString("已经没有记录了！")
                                                         : db::rowChangedText());
    }

    // Between the check and the action's write no other workstation can change the row.
    void thePickedRowIsHeldUntilTheActionEnds()
    {
        db::execute(c(), "DELETE FROM kh");
        db::execute(c(), "INSERT INTO kh (姓名, 单位) VALUES ('甲', '一场')");
        const qint64 key = db::scalar(c(), "SELECT rowid FROM kh").toLongLong();
        db::Connection elsewhere = m_set->openAnother();
        // The other workstation gives up after a moment instead of waiting.
        db::execute(elsewhere, c().location().backend == db::Backend::Sqlite ? "PRAGMA busy_timeout = 300"
                                                                             : "SET lock_timeout = '300ms'");
        const auto writeElsewhere = [&] {
            db::Transaction other(elsewhere);
            db::execute(elsewhere, "UPDATE kh SET 单位 = '别处' WHERE rowid = ?", {key});
            other.commit();
        };
        {
            db::Transaction action(c());
            // The check locks the row by its key. While this transaction is open, the other
            // connection's update waits up to 300 ms and then throws.
            QCOMPARE(int(db::pickedState(c(), "kh", db::PickedRow(key))), int(db::PickedState::AsPicked));
            QVERIFY_THROWS_EXCEPTION(db::DbError, writeElsewhere());
            // The action's own write to the locked row still goes through.
            db::execute(c(), "UPDATE kh SET 单位 = '本机' WHERE rowid = ?", {key});
            action.commit();
        }
        // Once the action has committed, the lock is released and the other write succeeds, so its
        // value is the last one.
        writeElsewhere();
        QCOMPARE(db::scalar(c(), "SELECT 单位 FROM kh").toString(), QString("别处"));
    }

    // A new account set never gives a deleted row's key to another row.
    void keysAreNeverGivenAgain() { QCOMPARE(testing::tablesGivingKeysAgain(c()), QStringList()); }

    void concurrentWritersLoseNothing()
    {
        // Two connections each add 1 to the same amount forty times, as two workstations would.
        db::execute(c(), "INSERT INTO zj (类型, 金额) VALUES (?, ?)", {"counter", 0.0});
        // Each thread opens its own connection and runs 40 separate transactions, 80 in all.
        auto work = [this] {
            db::Connection own = m_set->openAnother();
            for (int i = 0; i < 40; ++i) {
                db::Transaction tx(own);
                db::execute(own, "UPDATE zj SET 金额 = 金额 + 1 WHERE 类型 = ?", {"counter"});
                tx.commit();
            }
        };
        QThread* first = QThread::create(work);
        QThread* second = QThread::create(work);
        first->start();
        second->start();
        QVERIFY(first->wait(60000));
        QVERIFY(second->wait(60000));
        delete first;
        delete second;
        // Each relative update must see the other thread's commits. Starting from 0, the total is
        // 80 only if no increment is lost.
        QCOMPARE(db::scalar(c(), "SELECT 金额 FROM zj WHERE 类型 = ?", {"counter"}).toDouble(), 80.0);
    }
};

QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
