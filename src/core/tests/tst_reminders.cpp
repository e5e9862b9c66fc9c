#include "core/reminders.h"
#include "db/dberror.h"
#include "db/query.h"
#include "testbackend.h"

#include <QTextDocument>
#include <QtTest>

using namespace cropdesk;

class TestReminders : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;

    void add(const QString& plot, const QString& recurrence, const QString& year, const QString& month,
             const QString& day, const QString& type = "浇水", const QString& content = "浇透水")
    {
        db::execute(m_set->connection(),
                    "INSERT INTO txsz (土地编号, 维护类型, 年, 月, 日, 时, 分, 内容, 提醒类型, 提醒方式) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {plot, type, year, month, day, "8", "30", content, "按日期", recurrence});
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void cleanup() { db::execute(m_set->connection(), "DELETE FROM txsz"); }

    void dueOnTheRightDays_data()
    {
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<QStringList>("ymd");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("line"); // empty when not due

        const QString end = "土地'A1'需要浇水】详细内容:\n浇透水";
        QTest::newRow("once, that day") << "仅一次" << QStringList{"2026", "05", "07"} << QDate(2026, 5, 7)
                                        << "【2026年05月07日" + end;
        QTest::newRow("once, one-digit month never") << "仅一次" << QStringList{"2026", "5", "07"} << QDate(2026, 5, 7) << "";
        QTest::newRow("once, another year") << "仅一次" << QStringList{"2025", "05", "07"} << QDate(2026, 5, 7) << "";
        QTest::newRow("monthly") << "每月一次" << QStringList{"2026", "01", "15"} << QDate(2026, 6, 15) << "【15日" + end;
        QTest::newRow("monthly 31st in July") << "每月一次" << QStringList{"2026", "01", "31"} << QDate(2026, 7, 31)
                                             << "【31日" + end;
        QTest::newRow("monthly 31st not in June") << "每月一次" << QStringList{"2026", "01", "31"} << QDate(2026, 6, 30) << "";
        QTest::newRow("yearly") << "每年一次" << QStringList{"2020", "06", "15"} << QDate(2026, 6, 15) << "【06月15日" + end;
        QTest::newRow("yearly, other month") << "每年一次" << QStringList{"2020", "07", "15"} << QDate(2026, 6, 15) << "";
        QTest::newRow("daily") << "每天" << QStringList{"2020", "01", "01"} << QDate(2026, 6, 15) << "【8时30分" + end;
        QTest::newRow("every 3 days, not the 1st") << "3天提醒一次" << QStringList{"2026", "6", "1"} << QDate(2026, 6, 1) << "";
        QTest::newRow("every 3 days, not the 4th") << "3天提醒一次" << QStringList{"2026", "6", "1"} << QDate(2026, 6, 4) << "";
        QTest::newRow("every 3 days, the 5th") << "3天提醒一次" << QStringList{"2026", "6", "1"} << QDate(2026, 6, 5)
                                              << "【2026年6月1日设置每隔3天" + end;
        QTest::newRow("every 3 days, the 9th") << "3天提醒一次" << QStringList{"2026", "6", "1"} << QDate(2026, 6, 9)
                                              << "【2026年6月1日设置每隔3天" + end;
        QTest::newRow("every 3 days, before the start") << "3天提醒一次" << QStringList{"2026", "6", "9"} << QDate(2026, 6, 5) << "";
        QTest::newRow("every 0 days, the next day") << "0天提醒一次" << QStringList{"2026", "6", "1"} << QDate(2026, 6, 2)
                                                    << "【2026年6月1日设置每隔0天" + end;
    }
    void dueOnTheRightDays()
    {
        QFETCH(QString, recurrence);
        QFETCH(QStringList, ymd);
        QFETCH(QDate, today);
        QFETCH(QString, line);
        add(" A1 ", recurrence, ymd.at(0), ymd.at(1), ymd.at(2), "浇水 ", "浇透水 ");
        const QStringList lines = core::Reminders::dueLines(m_set->connection(), today);
        QCOMPARE(lines, line.isEmpty() ? QStringList() : QStringList{line});
    }

    void categoriesComeInOrderAndRowsInEntryOrder()
    {
        add("E", "2天提醒一次", "2026", "6", "12");
        add("D", "每天", "2026", "01", "01");
        add("C", "每年一次", "2000", "06", "15");
        add("B", "每月一次", "2026", "01", "15");
        add("A", "仅一次", "2026", "06", "15");
        add("B2", "每月一次", "2026", "02", "15");
        const QStringList lines = core::Reminders::dueLines(m_set->connection(), QDate(2026, 6, 15));
        QStringList plots;
        for (const QString& line : lines)
            plots << line.section('\'', 1, 1);
        QCOMPARE(plots, QStringList({"A", "B", "B2", "C", "D", "E"}));

        const QString html = core::Reminders::panelHtml(lines);
        QVERIFY(html.startsWith("<span style=\"color:#ff0000;font-weight:bold\">今日提醒:</span><br>【2026年06月15日"));
    }

    void nothingDueShowsNone()
    {
        QTextDocument document;
        document.setHtml(core::Reminders::panelHtml({}));
        QCOMPARE(document.toPlainText(), QString("今日提醒:\n\n   无"));
    }

    void badEveryNDaysRowStopsTheRefresh_data()
    {
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<QStringList>("ymd");
        QTest::newRow("not a number") << "三天提醒一次" << QStringList{"2026", "6", "1"};
        QTest::newRow("negative") << "-1天提醒一次" << QStringList{"2026", "6", "1"};
        QTest::newRow("no such date") << "3天提醒一次" << QStringList{"2026", "2", "30"};
    }
    void badEveryNDaysRowStopsTheRefresh()
    {
        QFETCH(QString, recurrence);
        QFETCH(QStringList, ymd);
        add("A", recurrence, ymd.at(0), ymd.at(1), ymd.at(2));
        QVERIFY_THROWS_EXCEPTION(db::Error, core::Reminders::dueLines(m_set->connection(), QDate(2026, 6, 15)));
    }
};

QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
