#pragma once

#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>
#include <memory>

namespace cropdesk::shell {

// A day of the Chinese lunisolar calendar.
struct LunarDate
{
    int cycleYear = 0; // 1 (甲子) to 60 (癸亥)
    int month = 0;     // 1 to 12
    bool leapMonth = false;
    int day = 0; // 1 to 30

    QString yearName() const;  // "乙巳"
    QString zodiac() const;    // "蛇"
    QString monthName() const; // "正月", "闰六月", "冬月", "腊月"
    QString dayName() const;   // "初一", "廿四", "三十"
};

// The Chinese calendar of the calendar window, dated in China standard time. Months are named and
// leap months placed by ICU's Chinese calendar; each month starts on the day of the new moon as
// libnova computes it (ELP 2000 moon, VSOP87 sun). The 24 solar terms are the days the sun's
// apparent longitude reaches a multiple of 15°.
class ChineseCalendar
{
public:
    ChineseCalendar();
    ~ChineseCalendar();

    LunarDate lunar(const QDate& date);
    // The solar term falling on `date`, or an empty text.
    QString solarTerm(const QDate& date);
    // The 24 terms of one Gregorian year, by date.
    QMap<QDate, QString> solarTerms(int year);
    // What a day shows under its number: its solar term, the lunar month on the month's first day,
    // else the lunar day.
    QString dayText(const QDate& date);

    // The moment (UTC) the sun's apparent longitude reaches `degrees` near `around`.
    static QDateTime solarLongitudeMoment(double degrees, const QDateTime& around);

private:
    LunarDate icuDate(const QDate& date);
    // The day (in China) of the new moon within three days of `day`.
    QDate newMoonNear(const QDate& day);

    struct Icu;
    std::unique_ptr<Icu> m_icu;
    QMap<int, QMap<QDate, QString>> m_terms;
    QHash<QDate, QDate> m_newMoons;
    QHash<QDate, LunarDate> m_days;
};

} // namespace cropdesk::shell
