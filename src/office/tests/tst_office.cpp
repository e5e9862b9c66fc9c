/*
 * Exercises office::Notices and office::Memos against one scratch account set, built when the test
 * case starts and dropped when it ends. The tz and bwl tables are emptied before each test, so row
 * keys and row orders start fresh every time. Helpers read back the keys a Selection returns and
 * the raw rows stored in bwl and tz. This lets tests compare what the classes actually stored, not
 * only what they report. The tests cover blank and duplicate refusals, listing by date range,
 * withdrawing one of two identical notices, too-long texts that throw db::InputError, and memos
 * that stay with their owner.
 */
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "office/memos.h"
#include "office/notices.h"
#include "testbackend.h"

#include <QtTest>

using namespace cropdesk;

class TestOffice : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    db::Connection& c() { return m_set->connection(); }

    // Runs the selection's SQL with its own ORDER BY and parameters and collects column 0 as
    // qint64. Tests compare which rows a query yields, and in what order, by these keys.
    QList<qint64> keys(const db::Selection& selection)
    {
        db::Query query(c(), selection.sql + " ORDER BY " + selection.orderBy);
        query.bindAll(selection.params).exec();
        QList<qint64> result;
        while (query.next())
            result << query.value(0).toLongLong();
        return result;
    }
    // 人员|标题|内容|日期 of every memo, in the order stored.
    QStringList memoRows()
    {
        // Rows come back in row-key order, which is insertion order, and the date is rendered as
        // ISO text, e.g. "甲|浇水|东棚浇水|2026-05-10".
        db::Query query(c(), "SELECT 人员, 标题, 内容, 日期 FROM bwl ORDER BY " + db::Dialect::rowKey());
        query.exec();
        QStringList rows;
        while (query.next())
            rows << QStringList{query.value(0).toString(), query.value(1).toString(),
                                query.value(2).toString(), db::readDate(query.value(3)).toString(Qt::ISODate)}
                        .join('|');
        return rows;
    }
    QStringList noticeTitles()
    {
        db::Query query(c(), "SELECT 标题 FROM tz ORDER BY " + db::Dialect::rowKey());
        query.exec();
        QStringList titles;
        while (query.next())
            titles << query.value(0).toString();
        return titles;
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    // Emptying both tables before each test keeps one test's rows out of another test's keys,
    // counts and row lists.
    void init()
    {
        db::execute(c(), "DELETE FROM tz");
        db::execute(c(), "DELETE FROM bwl");
    }

    void noticesArePublishedListedByDayAndWithdrawnOneByOne()
    {
        office::Notices notices(c());
        const QDate day(2026, 5, 10);
        // A title or content that is blank after trimming, here spaces or a newline and a space,
        // is refused with kMissing.
        QCOMPARE(notices.publish("  ", "正文", day).refusal, office::Notices::kMissing);
        QCOMPARE(notices.publish("停电", "\n ", day).refusal, office::Notices::kMissing);
        // The padded title is stored trimmed, so both of these notices are stored as "停电". The
        // identical second one is accepted too, unlike an identical memo.
        QVERIFY(notices.publish(" 停电 ", "周五停电\n请提前安排", day).accepted());
        QVERIFY(notices.publish("停电", "周五停电\n请提前安排", day).accepted());
        QVERIFY(notices.publish("开会", "周一开会", day.addDays(1)).accepted());
        QCOMPARE(noticeTitles(), (QStringList{"停电", "停电", "开会"}));

        const QList<qint64> all = keys(notices.all());
        // The first two keys belong to `day` and the third to the next day. A range whose start
        // lies after its end yields no keys.
        QCOMPARE(keys(notices.published(day, day)), all.mid(0, 2));
        QCOMPARE(keys(notices.published(day.addDays(1), day.addDays(7))), all.mid(2));
        QCOMPARE(keys(notices.published(day.addDays(1), day)), QList<qint64>{});
        QCOMPARE(notices.content(all[0]), QString("周五停电\n请提前安排"));

        // The second of two identical notices goes; the first stays.
        QVERIFY(notices.withdraw(all[1]).accepted());
        QCOMPARE(keys(notices.all()), (QList<qint64>{all[0], all[2]}));
        // A key already withdrawn and an empty choice are both refused with kNothingChosen.
        QCOMPARE(notices.withdraw(all[1]).refusal, office::Notices::kNothingChosen);
        QCOMPARE(notices.withdraw(std::nullopt).refusal, office::Notices::kNothingChosen);
    }

    void tooLongTextsAreRefusedNamingTheField_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        // Each row is one character over its limit: 21 characters against a 20-character title,
        // 256 against the 255-character notice text, and 201 against the 200-character memo text.
        // `field` is the name the error message must contain.
        QTest::newRow("notice title") << QString(21, u'通') << "x"
                                      << "标题" << 20;
        QTest::newRow("notice text") << "t" << QString(256, u'知') << "通知内容" << 255;
        QTest::newRow("memo title") << QString(21, u'备') << "x"
                                    << "标题" << 20;
        QTest::newRow("memo text") << "t" << QString(201, u'忘') << "内容" << 200;
    }
    void tooLongTextsAreRefusedNamingTheField()
    {
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(QString, field);
        QFETCH(int, limit);
        // The data tag's prefix decides whether Notices or Memos is exercised.
        const bool notice = QString(QTest::currentDataTag()).startsWith("notice");
        try {
            if (notice)
                office::Notices(c()).publish(title, content, QDate(2026, 5, 10));
            else
                office::Memos(c(), "张三").record(title, content, QDate(2026, 5, 10));
            // Reaching this line means the call returned normally instead of throwing.
            QFAIL("a too-long text was stored");
        } catch (const db::InputError& error) {
            const QString message = error.message();
            QVERIFY2(message.contains(field) && message.contains(QString::number(limit)),
                     qPrintable(message));
        }
        // After the throw, neither table holds a row.
        QCOMPARE(noticeTitles(), QStringList{});
        QCOMPARE(memoRows(), QStringList{});
        // Texts exactly as wide as the column are kept whole.
        const QString fits = QString(limit, u'满');
        // Only the over-long value is replaced, by one exactly `limit` characters long. For
        // example, the "memo text" row records "t" with 200 characters of content.
        if (notice)
            QVERIFY(office::Notices(c())
                        .publish(title.size() > limit ? fits : title, content.size() > limit ? fits : content,
                                 QDate(2026, 5, 10))
                        .accepted());
        else
            QVERIFY(office::Memos(c(), "张三")
                        .record(title.size() > limit ? fits : title, content.size() > limit ? fits : content,
                                QDate(2026, 5, 10))
                        .accepted());
    }

    void memosStayWithTheirOwner()
    {
        const QDate day(2026, 5, 10);
        office::Memos a(c(), "甲"), b(c(), "乙");
        // Empty content is refused.
        QCOMPARE(a.record("浇水", "", day).refusal, office::Memos::kMissing);
        QVERIFY(a.record("浇水", "东棚浇水", day).accepted());
        // The same owner, title, content and day is a duplicate. A different day or a different
        // owner is not.
        QCOMPARE(a.record("浇水", "东棚浇水", day).refusal, office::Memos::kDuplicate);
        QVERIFY(a.record("浇水", "东棚浇水", day.addDays(1)).accepted());
        QVERIFY(b.record("浇水", "东棚浇水", day).accepted());
        QVERIFY(a.record("施肥", "西棚", day).accepted());

        const QList<qint64> mine = keys(a.all());
        QCOMPARE(mine.size(), 3);
        // In key order, mine holds the 10th, the 11th and the 施肥 memo of the 10th, so onDay(day)
        // yields the first and third.
        QCOMPARE(keys(a.onDay(day)), (QList<qint64>{mine[0], mine[2]}));
        const QList<qint64> theirs = keys(b.all());
        QCOMPARE(theirs.size(), 1);
        // at() returns nothing for a key owned by another user.
        QVERIFY(!a.at(theirs[0]));
        QCOMPARE(a.at(mine[1])->day, day.addDays(1));

        // A changes the memo identical to B's: B's and A's other day stay as they were.
        QVERIFY(a.change(mine[0], "浇水", "东棚浇透水").accepted());
        QCOMPARE(memoRows(), (QStringList{"甲|浇水|东棚浇透水|2026-05-10", "甲|浇水|东棚浇水|2026-05-11",
                                          "乙|浇水|东棚浇水|2026-05-10", "甲|施肥|西棚|2026-05-10"}));
        // Another user's row is neither changed nor deleted through its key.
        QCOMPARE(a.change(theirs[0], "改", "改").refusal, office::Memos::kNone);
        QCOMPARE(a.remove(theirs[0]).refusal, office::Memos::kNone);
        QCOMPARE(a.change(std::nullopt, "改", "改").refusal, office::Memos::kNone);
        QCOMPARE(a.change(mine[0], "", "改").refusal, office::Memos::kMissing);

        QVERIFY(a.remove(mine[1]).accepted());
        QCOMPARE(a.remove(mine[1]).refusal, office::Memos::kNone);
        QCOMPARE(memoRows(), (QStringList{"甲|浇水|东棚浇透水|2026-05-10", "乙|浇水|东棚浇水|2026-05-10",
                                          "甲|施肥|西棚|2026-05-10"}));
    }
};

QTEST_GUILESS_MAIN(TestOffice)
#include "tst_office.moc"
