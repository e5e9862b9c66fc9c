/*
 * Data-driven QtTest checks of ChineseCalendar and of the 万年历 window Twnlf. The calendar is
 * checked for lunar year, month and day names around new years and a leap month, and for single
 * day names. It is also checked for the solar term of a day, term moments against published ones,
 * each year's full set of terms, and the short text of a day cell. The window test expects a fixed
 * today and checks how it is marked, the cells' accessible names and texts, and month moves by
 * buttons and keys.
 */
#include "core/clock.h"
#include "core/session.h"
#include "shell/chinesecalendar.h"
#include "shell/twnlf.h"
#include "testbackend.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/recordingmessages.h"

#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>
#include <QtTest>

using namespace cropdesk;

class TestCalendar : public QObject
{
    Q_OBJECT

    shell::ChineseCalendar m_calendar;

private slots:
    void initTestCase() { testing::pinEnvironment(); }

    void lunarDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::newRow("spring festival 2024") << QDate(2024, 2, 10) << "甲辰" << "正月" << "初一";
        // The two eve rows cover a last month of 30 days and one of 29. Each ends the day before a
        // following 正月初一 row.
        QTest::newRow("eve of 2024, a thirtieth") << QDate(2024, 2, 9) << "癸卯" << "腊月" << "三十";
        QTest::newRow("eve of 2025, a twenty-ninth") << QDate(2025, 1, 28) << "甲辰" << "腊月" << "廿九";
        QTest::newRow("spring festival 2025") << QDate(2025, 1, 29) << "乙巳" << "正月" << "初一";
        QTest::newRow("dragon boat 2025") << QDate(2025, 5, 31) << "乙巳" << "五月" << "初五";
        // A leap month carries 闰 before the month it repeats, and its first day is still 初一.
        QTest::newRow("leap sixth month 2025") << QDate(2025, 7, 25) << "乙巳" << "闰六月" << "初一";
        QTest::newRow("mid-autumn 2025") << QDate(2025, 10, 6) << "乙巳" << "八月" << "十五";
        QTest::newRow("spring festival 2026") << QDate(2026, 2, 17) << "丙午" << "正月" << "初一";
        // The new moon comes at 23:57 in China: ICU alone puts the festival a day late.
        QTest::newRow("spring festival 2027") << QDate(2027, 2, 6) << "丁未" << "正月" << "初一";
        QTest::newRow("day after it") << QDate(2027, 2, 7) << "丁未" << "正月" << "初二";
    }
    void lunarDates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, day);
        const shell::LunarDate lunar = m_calendar.lunar(date);
        QCOMPARE(lunar.yearName(), year);
        QCOMPARE(lunar.monthName(), month);
        QCOMPARE(lunar.dayName(), day);
    }

    void dayNames_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("name");
        // The names and days arrays run in parallel, and each row is named by its expected text. 1
        // to 10 read 初一 to 初十, 11 and 19 read 十一 and 十九, 20 reads 二十 but 21 and 29 use 廿, and 30
        // reads 三十.
        const char* names[] = {"初一", "初二", "初九", "初十", "十一", "十九", "二十", "廿一", "廿九", "三十"};
        const int days[] = {1, 2, 9, 10, 11, 19, 20, 21, 29, 30};
        for (int i = 0; i < 10; ++i)
            QTest::newRow(names[i]) << days[i] << QString::fromUtf8(names[i]);
    }
    void dayNames()
    {
        QFETCH(int, day);
        QFETCH(QString, name);
        shell::LunarDate lunar;
        lunar.day = day;
        QCOMPARE(lunar.dayName(), name);
    }

    void solarTerms_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("term");
        QTest::newRow("立春 2025") << QDate(2025, 2, 3) << "立春";
        QTest::newRow("春分 2025") << QDate(2025, 3, 20) << "春分";
        // At 23:03 in China: a day later in Europe.
        QTest::newRow("冬至 2025") << QDate(2025, 12, 21) << "冬至";
        QTest::newRow("立春 2026") << QDate(2026, 2, 4) << "立春";
        QTest::newRow("清明 2026") << QDate(2026, 4, 5) << "清明";
        QTest::newRow("夏至 2026") << QDate(2026, 6, 21) << "夏至";
        QTest::newRow("冬至 2026") << QDate(2026, 12, 22) << "冬至";
        QTest::newRow("冬至 2024") << QDate(2024, 12, 21) << "冬至";
        // A day without a term gives an empty string; this is checked on each side of a term.
        QTest::newRow("day before 清明") << QDate(2026, 4, 4) << "";
        QTest::newRow("day after 冬至") << QDate(2025, 12, 22) << "";
    }
    void solarTerms()
    {
        QFETCH(QDate, date);
        QFETCH(QString, term);
        QCOMPARE(m_calendar.solarTerm(date), term);
    }

    // The moments themselves, against the published equinoxes and solstices (UTC).
    void solarTermMoments_data()
    {
        QTest::addColumn<double>("longitude");
        // Longitude 0 is the March equinox and 270 the December solstice, as the sun's apparent
        // ecliptic longitude.
        QTest::addColumn<QDateTime>("published");
        QTest::newRow("March equinox 2025") << 0.0 << QDateTime(QDate(2025, 3, 20), QTime(9, 1), QTimeZone::utc());
        QTest::newRow("December solstice 2025") << 270.0 << QDateTime(QDate(2025, 12, 21), QTime(15, 3), QTimeZone::utc());
        QTest::newRow("March equinox 2026") << 0.0 << QDateTime(QDate(2026, 3, 20), QTime(14, 46), QTimeZone::utc());
    }
    void solarTermMoments()
    {
        QFETCH(double, longitude);
        QFETCH(QDateTime, published);
        // The search starts three days after the published moment, and the result must land within
        // 90 seconds of it. On failure the message shows the moment found.
        const QDateTime moment = shell::ChineseCalendar::solarLongitudeMoment(longitude, published.addDays(3));
        QVERIFY2(qAbs(moment.secsTo(published)) <= 90, qPrintable(moment.toString(Qt::ISODate)));
    }

    void everyYearHasItsTwentyFourTerms()
    {
        // In each of four years spread over a century, all 24 terms fall inside that year. The
        // map's date order puts 小寒 first and 冬至 last.
        for (int year : {1950, 2000, 2026, 2049}) {
            const QMap<QDate, QString> terms = m_calendar.solarTerms(year);
            QCOMPARE(terms.size(), 24);
            QCOMPARE(terms.first(), QString("小寒"));
            QCOMPARE(terms.last(), QString("冬至"));
            for (auto it = terms.cbegin(); it != terms.cend(); ++it)
                QCOMPARE(it.key().year(), year);
        }
    }

    void dayTexts_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        // A term day shows the term and a month's first day shows the month name, with 闰 for a
        // leap month. Any other day shows its day name.
        QTest::newRow("a term") << QDate(2026, 4, 5) << "清明";
        QTest::newRow("first of a month") << QDate(2026, 2, 17) << "正月";
        QTest::newRow("first of a leap month") << QDate(2025, 7, 25) << "闰六月";
        QTest::newRow("a plain day") << QDate(2025, 10, 6) << "十五";
    }
    void dayTexts()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(m_calendar.dayText(date), text);
    }

    // The window: today marked, days named for screen readers, moved by buttons and keys.
    void theWindowShowsAMonth()
    {
        core::Session session;
        ui::testing::RecordingMessages messages;
        ui::AppContext context{session, messages, QString(), {}, {}};
        shell::Twnlf window(context);
        window.show();
        QCOMPARE(window.windowTitle(), QString("万年历"));
        QCOMPARE(window.shownMonth(), QDate(2026, 6, 1));

        // Returns the first day cell whose accessible name begins with `start`, or nullptr, so the
        // QVERIFY calls catch a missing day.
        auto cellOf = [&](const QString& start) -> QToolButton* {
            for (QToolButton* cell : window.findChildren<QToolButton*>()) {
                if (cell->accessibleName().startsWith(start))
                    return cell;
            }
            return nullptr;
        };
        QToolButton* today = cellOf("2026年6月15日 ");
        QVERIFY(today);
        QVERIFY(today->accessibleName().endsWith(" 今天"));
        QVERIFY(today->styleSheet().contains("border"));
        QVERIFY(today->isChecked());
        // Monday first: June 2026 starts on a Monday, so the grid starts on the 1st.
        QCOMPARE(window.findChildren<QToolButton*>().constFirst()->accessibleName().left(10), QString("2026年6月1日 "));

        window.choose(QDate(2026, 2, 17));
        // choose() moves to another month. Its 正月初一 cell shows the month name on its second line
        // and has no today border.
        QToolButton* festival = cellOf("2026年2月17日");
        QVERIFY(festival);
        QCOMPARE(festival->accessibleName(), QString("2026年2月17日 星期二 农历丙午年（马年）正月初一"));
        QCOMPARE(festival->text(), QString("17\n正月"));
        QVERIFY(!festival->styleSheet().contains("border"));
        QCOMPARE(cellOf("2026年2月4日")->text(), QString("4\n立春"));

        struct Step
        {
            const char* button;
            int key;
            Qt::KeyboardModifiers modifiers;
            QDate month;
        };
        // Each step starts from the month the previous one left. Buttons and Page Up/Down move a
        // month; Ctrl with Page Up/Down, or the 年 buttons, move a year. The two Down presses move
        // the chosen day, first within the month and then into the next, and the shown month
        // follows. 今天 returns to today's month.
        const Step steps[] = {
            {"下一月", 0, {}, QDate(2026, 3, 1)},          {"下一年", 0, {}, QDate(2027, 3, 1)},
            {"上一月", 0, {}, QDate(2027, 2, 1)},          {"上一年", 0, {}, QDate(2026, 2, 1)},
            {nullptr, Qt::Key_PageDown, {}, QDate(2026, 3, 1)}, {nullptr, Qt::Key_PageUp, {}, QDate(2026, 2, 1)},
            {nullptr, Qt::Key_PageDown, Qt::ControlModifier, QDate(2027, 2, 1)},
            {nullptr, Qt::Key_PageUp, Qt::ControlModifier, QDate(2026, 2, 1)},
            {nullptr, Qt::Key_Down, {}, QDate(2026, 2, 1)},     {nullptr, Qt::Key_Down, {}, QDate(2026, 3, 1)},
            {"今天", 0, {}, QDate(2026, 6, 1)},
        };
        for (const Step& step : steps) {
            if (step.button)
                ui::testing::findControl<QPushButton>(&window, step.button)->click();
            else
                QTest::keyClick(&window, Qt::Key(step.key), step.modifiers);
            QCOMPARE(window.shownMonth(), step.month);
        }
        // After all the moves the chosen day is today again, and no message box has appeared.
        QCOMPARE(window.chosenDay(), QDate(2026, 6, 15));
        QVERIFY(messages.shown().isEmpty());
    }
};

QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
