#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/textwidth.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"
#include "testbackend.h"

#include <QThread>
#include <QtTest>

using namespace cropdesk;

class TestDb : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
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
            QVERIFY_THROWS_EXCEPTION(db::DbError, outer.commit());
        }
        QCOMPARE(ledgerRows(), 0);
        {
            db::Transaction outer(c());
            {
                db::Transaction inner(c());
                db::execute(c(), "INSERT INTO zj (类型) VALUES (?)", {"inner"});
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
        QVERIFY(moments.contains(QDateTime()));
    }

    void nullAndEmptyTextStayApart()
    {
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
        QCOMPARE(db::distinctTexts(c(), select), QStringList({"化肥", "种子", "农药"}));
        // Parameters are bound.
        db::execute(c(), "UPDATE zj SET 金额 = ? WHERE 类型 = ?", {2.0, "种子"});
        QCOMPARE(db::distinctTexts(
                     c(), "SELECT 类型 FROM zj WHERE 金额 = ? ORDER BY " + db::Dialect::rowKey(), {2.0}),
                 QStringList({"种子"}));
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
        QTest::newRow("8 outside the BMP") << QString::fromUcs4(U"𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇") << true;
    }
    void tooLongTextIsRefusedNotCut()
    {
        QFETCH(QString, value);
        QFETCH(bool, fits);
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

    void concurrentWritersLoseNothing()
    {
        // Two connections each add 1 to the same amount forty times, as two workstations would.
        db::execute(c(), "INSERT INTO zj (类型, 金额) VALUES (?, ?)", {"counter", 0.0});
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
        QCOMPARE(db::scalar(c(), "SELECT 金额 FROM zj WHERE 类型 = ?", {"counter"}).toDouble(), 80.0);
    }
};

QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
