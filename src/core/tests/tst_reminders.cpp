/*
 * Tests core::Reminders against a scratch account set. Rows reach txsz either directly through
 * add() or through Reminders::add, and the tests then check due(), panelHtml(), remove(), plots()
 * and warnings() against them. stored() reads every txsz row back as a pipe-joined string, so a
 * test can compare exactly which columns were saved and how. cleanup() runs after each test
 * function, and after each data row of a data-driven one, so every case starts with empty txsz and
 * td tables. initTestCase() must run first, because every helper uses the connection of the set it
 * creates.
 */
#include "core/clock.h"
#include "core/reminders.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "testbackend.h"

#include <QSqlRecord>
#include <QTextDocument>
#include <QtTest>

using namespace cropdesk;
using Kind = core::ReminderEntry::Kind;

// Registers Kind as a metatype so addColumn<Kind> and QFETCH(Kind, …) can carry it through the
// data tables.
Q_DECLARE_METATYPE(core::ReminderEntry::Kind)

class TestReminders : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;

    // Builds a new Reminders on the shared connection for each use, so only the database carries
    // state from one call to the next.
    core::Reminders reminders() { return core::Reminders(m_set->connection()); }

    // Inserts straight into txsz and skips Reminders::add and its checks, so tests can store rows
    // the entry window would refuse, such as a one-digit month, a non-numeric N or an empty date.
    void add(const QString& plot, const QString& recurrence, const QString& year, const QString& month,
             const QString& day, const QString& type = "浇水", const QString& content = "浇透水")
    {
        // Hour and minute are always 8 and 30 and 提醒类型 is always 按日期; this is why a daily row's
        // due line reads "【8时30分".
        db::execute(m_set->connection(),
                    "INSERT INTO txsz (土地编号, 维护类型, 年, 月, 日, 时, 分, 内容, 提醒类型, 提醒方式) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {plot, type, year, month, day, "8", "30", content, "按日期", recurrence});
    }
    // Every stored reminder as 土地编号|维护类型|年|月|日|时|分|内容|提醒类型|提醒方式.
    QStringList stored()
    {
        // A fixed order by the dialect's row key keeps multi-row comparisons stable.
        db::Query query(m_set->connection(),
                        "SELECT 土地编号, 维护类型, 年, 月, 日, 时, 分, 内容, 提醒类型, 提醒方式 "
                        "FROM txsz ORDER BY " +
                            db::Dialect::rowKey());
        query.exec();
        QStringList all;
        while (query.next()) {
            QStringList values;
            // The count 10 matches the ten selected columns. A NULL column reads as an empty
            // string, so unset fields show as nothing between two pipes.
            for (int i = 0; i < 10; ++i)
                values << query.value(i).toString();
            all << values.join('|');
        }
        return all;
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    // Emptying both tables and pinning the environment again keeps one test's rows or settings
    // from reaching the next.
    void cleanup()
    {
        db::execute(m_set->connection(), "DELETE FROM txsz");
        db::execute(m_set->connection(), "DELETE FROM td");
        testing::pinEnvironment();
    }

    // Every-N-days rows pin the rule: the reminder is due when the days since the stored date are
    // a positive multiple of N+1. From 2026-6-1 with N=3 that is 4 and 8 days later, so the 5th
    // and 9th are due while the 1st (0 days) and 4th (3 days) are not. From 05-29, June 6 is 8
    // days on. With N=0 every later day counts. A start after today is never due.
    void dueOnTheRightDays_data()
    {
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<QStringList>("ymd");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("line"); // empty when not due

        // The expected tail has the plot, type and content trimmed, even though dueOnTheRightDays
        // passes them with spaces around them. Only the bracketed prefix differs by kind: the
        // stored date for once, the day for monthly, month and day for yearly, the time for daily,
        // and the stored start date plus N for every N days.
        const QString end = "土地'A1'需要浇水】详细内容:\n浇透水";
        QTest::newRow("once, that day")
            << "仅一次" << QStringList{"2026", "05", "07"} << QDate(2026, 5, 7) << "【2026年05月07日" + end;
        // Once and yearly rows match today only against a two-digit stored month, so "5" never
        // matches May.
        QTest::newRow("once, one-digit month never")
            << "仅一次" << QStringList{"2026", "5", "07"} << QDate(2026, 5, 7) << "";
        QTest::newRow("once, another year")
            << "仅一次" << QStringList{"2025", "05", "07"} << QDate(2026, 5, 7) << "";
        QTest::newRow("monthly") << "每月一次" << QStringList{"2026", "01", "15"} << QDate(2026, 6, 15)
                                 << "【15日" + end;
        QTest::newRow("monthly 31st in July")
            << "每月一次" << QStringList{"2026", "01", "31"} << QDate(2026, 7, 31) << "【31日" + end;
        // A monthly reminder on the 31st is not moved to the 30th in a shorter month.
        QTest::newRow("monthly 31st not in June")
            << "每月一次" << QStringList{"2026", "01", "31"} << QDate(2026, 6, 30) << "";
        QTest::newRow("yearly") << "每年一次" << QStringList{"2020", "06", "15"} << QDate(2026, 6, 15)
                                << "【06月15日" + end;
        QTest::newRow("yearly, one-digit month never")
            << "每年一次" << QStringList{"", "6", "15"} << QDate(2026, 6, 15) << "";
        QTest::newRow("yearly, other month")
            << "每年一次" << QStringList{"2020", "07", "15"} << QDate(2026, 6, 15) << "";
        QTest::newRow("daily") << "每天" << QStringList{"2020", "01", "01"} << QDate(2026, 6, 15)
                               << "【8时30分" + end;
        QTest::newRow("every 3 days, not the 1st")
            << "3天提醒一次" << QStringList{"2026", "6", "1"} << QDate(2026, 6, 1) << "";
        QTest::newRow("every 3 days, not the 4th")
            << "3天提醒一次" << QStringList{"2026", "6", "1"} << QDate(2026, 6, 4) << "";
        QTest::newRow("every 3 days, the 5th") << "3天提醒一次" << QStringList{"2026", "6", "1"}
                                               << QDate(2026, 6, 5) << "【2026年6月1日设置每隔3天" + end;
        QTest::newRow("every 3 days, the 9th") << "3天提醒一次" << QStringList{"2026", "6", "1"}
                                               << QDate(2026, 6, 9) << "【2026年6月1日设置每隔3天" + end;
        QTest::newRow("every 3 days, across a month")
            << "3天提醒一次" << QStringList{"2026", "05", "29"} << QDate(2026, 6, 6)
            << "【2026年05月29日设置每隔3天" + end;
        QTest::newRow("every 3 days, before the start")
            << "3天提醒一次" << QStringList{"2026", "6", "9"} << QDate(2026, 6, 5) << "";
        QTest::newRow("every 0 days, the next day") << "0天提醒一次" << QStringList{"2026", "6", "1"}
                                                    << QDate(2026, 6, 2) << "【2026年6月1日设置每隔0天" + end;
    }
    void dueOnTheRightDays()
    {
        QFETCH(QString, recurrence);
        QFETCH(QStringList, ymd);
        QFETCH(QDate, today);
        QFETCH(QString, line);
        // The padding around plot, type and content checks that due lines trim them.
        add(" A1 ", recurrence, ymd.at(0), ymd.at(1), ymd.at(2), "浇水 ", "浇透水 ");
        const core::DueToday due = reminders().due(today);
        // Each row expects at most one line, and nothing is skipped in any row, including N=0.
        QCOMPARE(due.lines, line.isEmpty() ? QStringList() : QStringList{line});
        QCOMPARE(due.skipped, QStringList());
    }

    // What the window saves is what the panel finds due, on the program's clock.
    void savedEveryThreeDaysIsDueOnTheFifthAndNinth()
    {
        // The entry's fields are plot, type, content, kind, year, month, day, N, hour and minute.
        // N is given as "003", and the stored row shows it as 3 with month and day padded.
        core::ReminderEntry entry{"A1", "浇灌", "浇透水", Kind::EveryNDays, "2016", "5", "1", "003", {}, {}};
        QVERIFY(reminders().add(entry).accepted());
        QCOMPARE(stored(), QStringList{"A1|浇灌|2016|05|01|||浇透水|按日期|3天提醒一次"});
        QStringList dueDays;
        // due() without a date reads the program's clock, so each day is fixed at 08:00. May 5 and
        // 9 are 4 and 8 days after May 1, as the rule in the data table requires.
        for (QDate day(2016, 5, 1); day <= QDate(2016, 5, 10); day = day.addDays(1)) {
            core::Clock::setFixed(QDateTime(day, QTime(8, 0)));
            if (!reminders().due().lines.isEmpty())
                dueDays << day.toString("MM-dd");
        }
        QCOMPARE(dueDays, (QStringList{"05-05", "05-09"}));
    }

    // Rows are entered in reverse category order, E down to A, then B2. The result A, B, B2, C, D,
    // E shows that due lines go once, monthly, yearly, daily, every N days, and that rows within a
    // category keep their entry order. E is due because June 15 is 3 days after June 12, with N+1
    // = 3.
    void categoriesComeInOrderAndRowsInEntryOrder()
    {
        add("E", "2天提醒一次", "2026", "6", "12");
        add("D", "每天", "2026", "01", "01");
        add("C", "每年一次", "2000", "06", "15");
        add("B", "每月一次", "2026", "01", "15");
        add("A", "仅一次", "2026", "06", "15");
        add("B2", "每月一次", "2026", "02", "15");
        const core::DueToday due = reminders().due(QDate(2026, 6, 15));
        QStringList plots;
        for (const QString& line : due.lines)
            plots << line.section('\'', 1, 1);
        QCOMPARE(plots, QStringList({"A", "B", "B2", "C", "D", "E"}));

        const QString html = core::Reminders::panelHtml(due.lines);
        QVERIFY(html.startsWith(
            "<span style=\"color:#ff0000;font-weight:bold\">今日提醒:</span><br>【2026年06月15日"));
    }

    void nothingDueShowsNone()
    {
        // QTextDocument turns the panel HTML into its visible text, so the comparison ignores
        // markup. With no lines the heading is followed by a blank line and 无.
        QTextDocument document;
        document.setHtml(core::Reminders::panelHtml({}));
        QCOMPARE(document.toPlainText(), QString("今日提醒:\n\n   无"));
    }

    // A stored row that cannot be evaluated is named and passed over; the rows around it show.
    void badEveryNDaysRowIsSkippedAndNamed_data()
    {
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<QStringList>("ymd");
        QTest::addColumn<QString>("skipped");
        QTest::newRow("not a number") << "三天提醒一次" << QStringList{"2026", "6", "1"}
                                      << "土地'坏'的提醒“三天提醒一次”无法计算（“三”不是整数天数），已跳过。";
        QTest::newRow("negative") << "-1天提醒一次" << QStringList{"2026", "6", "1"}
                                  << "土地'坏'的提醒“-1天提醒一次”无法计算（“-1”不是整数天数），已跳过。";
        QTest::newRow("no such date")
            << "3天提醒一次" << QStringList{"2026", "2", "30"}
            << "土地'坏'的提醒“3天提醒一次”无法计算（“2026年2月30日”不是有效的日期），已跳过。";
        QTest::newRow("no date at all")
            << "3天提醒一次" << QStringList{"", "", ""}
            << "土地'坏'的提醒“3天提醒一次”无法计算（“年月日”不是有效的日期），已跳过。";
    }
    void badEveryNDaysRowIsSkippedAndNamed()
    {
        QFETCH(QString, recurrence);
        QFETCH(QStringList, ymd);
        QFETCH(QString, skipped);
        // The neighbours are all due on June 15: 前 is 2 days after 06-13 with N+1 = 2, 后 is 3 days
        // after 06-12 with N+1 = 3, and 每天 needs no date.
        add("前", "1天提醒一次", "2026", "06", "13");
        add("坏", recurrence, ymd.at(0), ymd.at(1), ymd.at(2));
        add("后", "2天提醒一次", "2026", "06", "12");
        add("每天", "每天", "", "", "");
        const core::DueToday due = reminders().due(QDate(2026, 6, 15));
        QStringList plots;
        for (const QString& line : due.lines)
            plots << line.section('\'', 1, 1);
        // The bad row is missing from the lines, and the daily row comes before the every-N rows,
        // as in the category order.
        QCOMPARE(plots, QStringList({"每天", "前", "后"}));
        QCOMPARE(due.skipped, QStringList{skipped});

        QTextDocument document;
        document.setHtml(core::Reminders::panelHtml(due.lines, due.skipped));
        // The skip message is appended to the panel after the content of the last due line.
        QVERIFY(document.toPlainText().endsWith("浇透水\n" + skipped));
    }

    // The refusals of "确定", in the order the fields are checked; nothing is stored then.
    void refusesIncompleteOrImpossibleEntries_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("fields"); // plot, content, year, month, day, N, hour, minute
        QTest::addColumn<QString>("refusal");
        // Content made only of a space counts as missing.
        QTest::newRow("no content") << Kind::Once << QStringList{"A1", " ", "2016", "05", "01", "", "", ""}
                                    << "请输入完整提醒信息！";
        QTest::newRow("no plot") << Kind::Daily << QStringList{"", "浇水", "", "", "", "", "07", "30"}
                                 << "请输入完整提醒信息！";
        QTest::newRow("daily without minute")
            << Kind::Daily << QStringList{"A1", "浇水", "", "", "", "", "07", ""} << "请输入时或分！";
        QTest::newRow("daily at 24 o'clock")
            << Kind::Daily << QStringList{"A1", "浇水", "", "", "", "", "24", "00"}
            << "“24时00分”不是有效的时间，请重新输入！";
        QTest::newRow("daily at minute 60")
            << Kind::Daily << QStringList{"A1", "浇水", "", "", "", "", "7", "60"}
            << "“7时60分”不是有效的时间，请重新输入！";
        // "000" is refused as zero days even though it has digits.
        QTest::newRow("every 0 days")
            << Kind::EveryNDays << QStringList{"A1", "浇水", "2016", "05", "01", "000", "", ""}
            << "请输入正确的天数！";
        QTest::newRow("every N days without a month")
            << Kind::EveryNDays << QStringList{"A1", "浇水", "2016", "", "01", "3", "", ""} << "请输入月！";
        QTest::newRow("every N days from 30 February")
            << Kind::EveryNDays << QStringList{"A1", "浇水", "2016", "02", "30", "3", "", ""}
            << "“2016年02月30日”不是有效的日期，请重新输入！";
        QTest::newRow("once without year")
            << Kind::Once << QStringList{"A1", "浇水", "", "05", "01", "", "", ""} << "请输入年！";
        QTest::newRow("once without day")
            << Kind::Once << QStringList{"A1", "浇水", "2016", "05", "", "", "", ""} << "请输入日！";
        QTest::newRow("once on 2016-02-30")
            << Kind::Once << QStringList{"A1", "浇水", "2016", "02", "30", "", "", ""}
            << "“2016年02月30日”不是有效的日期，请重新输入！";
        QTest::newRow("once in month 13")
            << Kind::Once << QStringList{"A1", "浇水", "2016", "13", "01", "", "", ""}
            << "“2016年13月01日”不是有效的日期，请重新输入！";
        // A two-digit year is refused for a once reminder.
        QTest::newRow("once with a two-digit year")
            << Kind::Once << QStringList{"A1", "浇水", "16", "05", "01", "", "", ""} << "请输入四位数年份！";
        QTest::newRow("monthly without day")
            << Kind::Monthly << QStringList{"A1", "浇水", "", "", "", "", "", ""} << "请输入日！";
        QTest::newRow("monthly on the 32nd")
            << Kind::Monthly << QStringList{"A1", "浇水", "", "", "32", "", "", ""}
            << "“32日”不是有效的日期，请重新输入！";
        QTest::newRow("monthly on the 0th")
            << Kind::Monthly << QStringList{"A1", "浇水", "", "", "0", "", "", ""}
            << "“0日”不是有效的日期，请重新输入！";
        QTest::newRow("yearly without month")
            << Kind::Yearly << QStringList{"A1", "浇水", "", "", "01", "", "", ""} << "请输入月或日！";
        QTest::newRow("yearly on 31 April")
            << Kind::Yearly << QStringList{"A1", "浇水", "", "4", "31", "", "", ""}
            << "“4月31日”不是有效的日期，请重新输入！";
    }
    void refusesIncompleteOrImpossibleEntries()
    {
        QFETCH(Kind, kind);
        QFETCH(QStringList, fields);
        QFETCH(QString, refusal);
        // The type is fixed at 浇灌, and the eight columns map onto the entry in the order noted in
        // the data table.
        const core::ReminderEntry entry{fields.at(0), "浇灌",       fields.at(1), kind,         fields.at(2),
                                        fields.at(3), fields.at(4), fields.at(5), fields.at(6), fields.at(7)};
        QCOMPARE(reminders().add(entry).refusal, refusal);
        // A refused entry stores nothing.
        QCOMPARE(stored(), QStringList());
    }

    void storesEachKindZeroPadded_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("fields"); // year, month, day, N, hour, minute
        QTest::addColumn<QString>("row");
        // The rows show what each kind keeps. Month and day are padded to two digits. N loses its
        // leading zeros, so "007" becomes 7. Monthly keeps only the day, yearly keeps month and
        // day, and daily keeps only the padded hour and minute, with 提醒类型 按时间 instead of 按日期.
        QTest::newRow("once, month 5") << Kind::Once << QStringList{"2016", "5", "1", "", "", ""}
                                       << "A1|浇灌|2016|05|01|||浇透水|按日期|仅一次";
        QTest::newRow("once, 29 February of a leap year")
            << Kind::Once << QStringList{"2016", "02", "29", "", "", ""}
            << "A1|浇灌|2016|02|29|||浇透水|按日期|仅一次";
        QTest::newRow("monthly keeps only the day")
            << Kind::Monthly << QStringList{"2016", "5", "7", "", "", ""}
            << "A1|浇灌|||07|||浇透水|按日期|每月一次";
        QTest::newRow("yearly keeps month and day")
            << Kind::Yearly << QStringList{"2016", "5", "1", "", "", ""}
            << "A1|浇灌||05|01|||浇透水|按日期|每年一次";
        QTest::newRow("yearly on 29 February") << Kind::Yearly << QStringList{"", "2", "29", "", "", ""}
                                               << "A1|浇灌||02|29|||浇透水|按日期|每年一次";
        QTest::newRow("every 007 days") << Kind::EveryNDays << QStringList{"2016", "05", "01", "007", "", ""}
                                        << "A1|浇灌|2016|05|01|||浇透水|按日期|7天提醒一次";
        QTest::newRow("every 999 days") << Kind::EveryNDays << QStringList{"2016", "05", "01", "999", "", ""}
                                        << "A1|浇灌|2016|05|01|||浇透水|按日期|999天提醒一次";
        QTest::newRow("daily at 7:5") << Kind::Daily << QStringList{"2016", "5", "1", "", "7", "5"}
                                      << "A1|浇灌||||07|05|浇透水|按时间|每天";
    }
    void storesEachKindZeroPadded()
    {
        QFETCH(Kind, kind);
        QFETCH(QStringList, fields);
        QFETCH(QString, row);
        // The plot " A1 " and the content "浇透水\n" are stored trimmed, as the expected rows show.
        const core::ReminderEntry entry{" A1 ",       "浇灌",       "浇透水\n",   kind,         fields.at(0),
                                        fields.at(1), fields.at(2), fields.at(3), fields.at(4), fields.at(5)};
        QVERIFY(reminders().add(entry).accepted());
        QCOMPARE(stored(), QStringList{row});
    }

    void savedDailyReminderShowsItsTime()
    {
        QVERIFY(reminders().add({"A1", "修剪", "剪枝", Kind::Daily, {}, {}, {}, {}, "7", "30"}).accepted());
        // A saved daily reminder shows its time zero-padded, as 07时30分.
        QCOMPARE(reminders().due().lines, QStringList{"【07时30分土地'A1'需要修剪】详细内容:\n剪枝"});
    }

    // Content longer than its column is refused whole, never cut.
    void tooLongContentIsRefused()
    {
        const core::ReminderEntry entry{
            "A1", "浇灌", QString(51, QChar(u'水')), Kind::Monthly, {}, {}, "01", {}, {}, {}};
        // Content over the limit throws InputError rather than returning a refusal. Its message
        // names the field and the limit of 50.
        try {
            reminders().add(entry);
            QFAIL("stored");
        } catch (const db::InputError& refusal) {
            QVERIFY2(refusal.message().contains("提醒内容") && refusal.message().contains("50"),
                     qPrintable(refusal.message()));
        }
        QCOMPARE(stored(), QStringList());
        // Exactly 50 characters is accepted, so the limit is inclusive.
        QVERIFY(reminders()
                    .add({"A1", "浇灌", QString(50, QChar(u'水')), Kind::Monthly, {}, {}, "01", {}, {}, {}})
                    .accepted());
        QCOMPARE(stored().size(), 1);
    }

    void removesExactlyTheRowMeant()
    {
        // The two identical rows can be told apart only by the row key.
        add("A", "每天", "", "", "");
        add("A", "每天", "", "", "");
        const qint64 first =
            db::scalar(m_set->connection(), "SELECT min(" + db::Dialect::rowKey() + ") FROM txsz")
                .toLongLong();
        // Removing by the smaller key deletes just that row. A second removal by the same key, or
        // one with no key, is refused with 已经没有记录了！ and leaves the other row in place.
        QVERIFY(reminders().remove(first).accepted());
        QCOMPARE(stored().size(), 1);
        QCOMPARE(reminders().remove(first).refusal, QString("已经没有记录了！"));
        QCOMPARE(reminders().remove(std::nullopt).refusal, QString("已经没有记录了！"));
        QCOMPARE(stored().size(), 1);
    }

    // "删除" goes through only while the reminder reads as the grid showed it: one another
    // workstation changed since is refused with the change message, one it deleted with
    // "已经没有记录了！", and nothing is deleted.
    void removesOnlyTheRowAsShown_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("as shown") << "" << "";
        QTest::newRow("changed elsewhere") << "UPDATE txsz SET 内容 = '别处'" << db::rowChangedText();
        QTest::newRow("deleted elsewhere") << "DELETE FROM txsz" << QString("已经没有记录了！");
    }
    void removesOnlyTheRowAsShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        add("A", "每天", "", "", "");
        // The picked row is built the way the grid shows it: column 0 of the grid's query is the
        // row key, and every column value is kept in shown along with the selection that produced
        // it.
        const db::Selection grid = reminders().all();
        db::Query shown(m_set->connection(), grid.sql);
        shown.exec();
        QVERIFY(shown.next());
        db::PickedRow picked(shown.value(0).toLongLong());
        picked.shownBy = grid;
        for (int i = 0; i < shown.raw().record().count(); ++i)
            picked.shown << shown.value(i);
        // Finishes the read so this connection holds no open result while the second connection
        // writes.
        shown.raw().finish();
        if (!meanwhile.isEmpty()) {
            db::Connection elsewhere = m_set->openAnother();
            db::execute(elsewhere, meanwhile);
        }
        const QStringList before = stored();
        QCOMPARE(reminders().remove(picked).refusal, refusal);
        // The row count drops by one only when nothing is refused, and a refusal leaves every row
        // exactly as before.
        QCOMPARE(stored().size(), refusal.isEmpty() ? before.size() - 1 : before.size());
        if (!refusal.isEmpty())
            QCOMPARE(stored(), before);
    }

    void plotsAreTheRegisterOnce()
    {
        // The plot list is trimmed and has its duplicates dropped in order of first appearance, so
        // B2, " A1 ", B2, C3 gives B2, A1, C3.
        for (const char* plot : {"B2", " A1 ", "B2", "C3"})
            db::execute(m_set->connection(), "INSERT INTO td (土地编号) VALUES (?)",
                        {QString::fromUtf8(plot)});
        QCOMPARE(reminders().plots(), QStringList({"B2", "A1", "C3"}));
    }

    void warningsAdviseWithoutBlocking_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("fields"); // content, year, month, day, N
        QTest::addColumn<bool>("atConfirm");
        QTest::addColumn<QStringList>("warnings");
        // Warnings only advise. A missing day with N warns about 年月日, each one-digit part warns on
        // its own, and an entry with no date warns only when atConfirm is true. Daily entries get
        // no warnings.
        QTest::newRow("complete") << Kind::Once << QStringList{"浇水", "2016", "05", "01", ""} << true
                                  << QStringList();
        QTest::newRow("N without a day") << Kind::EveryNDays << QStringList{"浇水", "2016", "05", "", "3"}
                                         << false << QStringList{"请填写'年月日'内容！"};
        QTest::newRow("one-digit parts")
            << Kind::Once << QStringList{"浇水", "6", "5", "1", ""} << false
            << QStringList{"请输入两位数年份！", "请输入两位数月份！", "请输入两位数日期！"};
        QTest::newRow("nothing dated, at 确定")
            << Kind::Once << QStringList{"浇水", "", "", "", ""} << true << QStringList{"请输入相关信息！"};
        QTest::newRow("nothing dated, entering content")
            << Kind::Once << QStringList{"浇水", "", "", "", ""} << false << QStringList();
        QTest::newRow("daily gets none")
            << Kind::Daily << QStringList{"浇水", "", "", "", ""} << true << QStringList();
    }
    void warningsAdviseWithoutBlocking()
    {
        QFETCH(Kind, kind);
        QFETCH(QStringList, fields);
        QFETCH(bool, atConfirm);
        QFETCH(QStringList, warnings);
        // Hour and minute are left empty because none of the warning rows use them.
        const core::ReminderEntry entry{"A1",         "浇灌",       fields.at(0), kind, fields.at(1),
                                        fields.at(2), fields.at(3), fields.at(4), {},   {}};
        QCOMPARE(core::Reminders::warnings(entry, atConfirm), warnings);
    }
};

QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
