#include "shell/chinesecalendar.h"

#include <QTimeZone>
#include <cmath>
#include <stdexcept>

#include <libnova/dynamical_time.h>
#include <libnova/earth.h>
#include <libnova/lunar.h>
#include <libnova/precession.h>
#include <libnova/solar.h>
#include <libnova/transform.h>
#include <libnova/utility.h>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace cropdesk::shell {

namespace {

const QTimeZone& chinaTime()
{
    static const QTimeZone zone(8 * 3600);
    return zone;
}

// From 小寒 (285°) on, in the order they fall in a Gregorian year.
const char* const kTerms[24] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                                "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                                "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};

constexpr double kUnixEpochJulianDay = 2440587.5;

double julianDay(const QDateTime& moment)
{
    return kUnixEpochJulianDay + double(moment.toMSecsSinceEpoch()) / 86400000.0;
}

QDateTime fromJulianDay(double jd)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((jd - kUnixEpochJulianDay) * 86400000.0)), QTimeZone::utc());
}

// Dynamical minus universal time in seconds. libnova's table runs out before our years and
// overshoots them by a minute; there the polynomial of Espenak and Meeus (2006) for 2005 to 2050.
double deltaT(double jdUniversal)
{
    const double year = 2000.0 + (jdUniversal - JD2000) / 365.25;
    if (year >= 2005.0 && year <= 2050.0) {
        const double t = year - 2000.0;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    return ln_get_dynamical_time_diff(jdUniversal);
}

// The sun's apparent longitude, of the date's equinox, at a moment given in universal time.
// libnova places the sun (VSOP87) against the equinox of J2000 and leaves out the annual
// aberration: precess to the date, take the ecliptic of the date, then subtract the aberration
// (Meeus, Astronomical Algorithms, 25.10).
double solarLongitude(double jdUniversal)
{
    const double jde = jdUniversal + deltaT(jdUniversal) / 86400.0;
    ln_equ_posn j2000{};
    ln_get_solar_equ_coords(jde, &j2000);
    ln_equ_posn ofDate{};
    ln_get_equ_prec2(&j2000, JD2000, jde, &ofDate);
    ln_lnlat_posn ecliptic{};
    ln_get_ecl_from_equ(&ofDate, jde, &ecliptic);
    return ecliptic.lng - 20.4898 / 3600.0 / ln_get_earth_solar_dist(jde);
}

// The moon's longitude less the sun's; both in libnova's frame of J2000, which cancels out.
double moonElongation(double jdUniversal)
{
    const double jde = jdUniversal + deltaT(jdUniversal) / 86400.0;
    ln_lnlat_posn moon{};
    ln_get_lunar_ecl_coords(jde, &moon, 0);
    ln_lnlat_posn sun{};
    ln_get_solar_ecl_coords(jde, &sun);
    return moon.lng - sun.lng;
}

// The difference a − b folded into (−180°, 180°].
double angleBetween(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d <= -180.0)
        d += 360.0;
    else if (d > 180.0)
        d -= 360.0;
    return d;
}

} // namespace

QString LunarDate::yearName() const
{
    static const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    static const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    return QString(stems.at((cycleYear - 1) % 10)) + branches.at((cycleYear - 1) % 12);
}

QString LunarDate::zodiac() const
{
    static const QString animals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");
    return QString(animals.at((cycleYear - 1) % 12));
}

QString LunarDate::monthName() const
{
    static const QStringList names = {QStringLiteral("正"), QStringLiteral("二"), QStringLiteral("三"),
                                      QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                      QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
                                      QStringLiteral("十"), QStringLiteral("冬"), QStringLiteral("腊")};
    return (leapMonth ? QStringLiteral("闰") : QString()) + names.at(month - 1) + QStringLiteral("月");
}

QString LunarDate::dayName() const
{
    static const QString digits = QStringLiteral("一二三四五六七八九十");
    if (day == 10)
        return QStringLiteral("初十");
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    static const QStringList tens = {QStringLiteral("初"), QStringLiteral("十"), QStringLiteral("廿")};
    return tens.at(day / 10) + digits.at(day % 10 - 1);
}

struct ChineseCalendar::Icu
{
    std::unique_ptr<icu::Calendar> calendar;
};

ChineseCalendar::ChineseCalendar() : m_icu(std::make_unique<Icu>())
{
    UErrorCode status = U_ZERO_ERROR;
    m_icu->calendar.reset(icu::Calendar::createInstance(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8("Asia/Shanghai")),
                                                   icu::Locale("zh_CN@calendar=chinese"), status));
    if (U_FAILURE(status) || !m_icu->calendar)
        throw std::runtime_error(std::string("ICU Chinese calendar: ") + u_errorName(status));
}

ChineseCalendar::~ChineseCalendar() = default;

LunarDate ChineseCalendar::icuDate(const QDate& date)
{
    UErrorCode status = U_ZERO_ERROR;
    // Noon in China: the day as it is counted there.
    m_icu->calendar->setTime(UDate(QDateTime(date, QTime(12, 0), chinaTime()).toMSecsSinceEpoch()), status);
    LunarDate lunar;
    lunar.cycleYear = m_icu->calendar->get(UCAL_YEAR, status);
    lunar.month = m_icu->calendar->get(UCAL_MONTH, status) + 1;
    lunar.leapMonth = m_icu->calendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
    lunar.day = m_icu->calendar->get(UCAL_DATE, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU Chinese calendar: ") + u_errorName(status));
    return lunar;
}

QDate ChineseCalendar::newMoonNear(const QDate& day)
{
    if (const auto found = m_newMoons.constFind(day); found != m_newMoons.constEnd())
        return *found;
    // The moon gains about 12° a day on the sun: three days either side bracket the conjunction.
    const double noon = julianDay(QDateTime(day, QTime(12, 0), chinaTime()));
    double low = noon - 3.0;
    double high = noon + 3.0;
    while (high - low > 1.0 / 86400.0) {
        const double middle = (low + high) / 2.0;
        if (angleBetween(moonElongation(middle), 0.0) < 0.0)
            low = middle;
        else
            high = middle;
    }
    const QDate newMoon = fromJulianDay((low + high) / 2.0).toTimeZone(chinaTime()).date();
    m_newMoons.insert(day, newMoon);
    return newMoon;
}

LunarDate ChineseCalendar::lunar(const QDate& date)
{
    if (const auto found = m_days.constFind(date); found != m_days.constEnd())
        return *found;
    // ICU numbers the months and places the leap months, but its moon may miss a new moon that
    // falls minutes before midnight in China (6 February 2027): a month starts on the day of the
    // conjunction as libnova's ELP 2000 theory places it.
    const QDate start = date.addDays(1 - icuDate(date).day);
    const QDate previousStart = start.addDays(-icuDate(start.addDays(-1)).day);
    const QDate nextStart = start.addDays(30 - icuDate(start.addDays(30)).day + 1);
    QDate monthStart;
    for (const QDate& icuStart : {previousStart, start, nextStart}) {
        const QDate newMoon = newMoonNear(icuStart);
        if (newMoon <= date)
            monthStart = newMoon;
    }
    LunarDate lunar = icuDate(monthStart.addDays(14));
    lunar.day = int(monthStart.daysTo(date)) + 1;
    m_days.insert(date, lunar);
    return lunar;
}

QDateTime ChineseCalendar::solarLongitudeMoment(double degrees, const QDateTime& around)
{
    // The sun gains a little under a degree a day: ten days either side brackets the moment.
    double low = julianDay(around) - 10.0;
    double high = julianDay(around) + 10.0;
    while (high - low > 0.5 / 86400.0) {
        const double middle = (low + high) / 2.0;
        if (angleBetween(solarLongitude(middle), degrees) < 0.0)
            low = middle;
        else
            high = middle;
    }
    return fromJulianDay((low + high) / 2.0);
}

QMap<QDate, QString> ChineseCalendar::solarTerms(int year)
{
    if (const auto found = m_terms.constFind(year); found != m_terms.constEnd())
        return *found;
    QMap<QDate, QString> terms;
    const QDateTime first(QDate(year, 1, 6), QTime(0, 0), QTimeZone::utc());
    for (int i = 0; i < 24; ++i) {
        const double longitude = std::fmod(285.0 + 15.0 * i, 360.0);
        const QDateTime guess = first.addSecs(qint64(i * 15.2184 * 86400.0));
        const QDate day = solarLongitudeMoment(longitude, guess).toTimeZone(chinaTime()).date();
        terms.insert(day, QString::fromUtf8(kTerms[i]));
    }
    m_terms.insert(year, terms);
    return terms;
}

QString ChineseCalendar::solarTerm(const QDate& date)
{
    return solarTerms(date.year()).value(date);
}

QString ChineseCalendar::dayText(const QDate& date)
{
    if (const QString term = solarTerm(date); !term.isEmpty())
        return term;
    const LunarDate day = lunar(date);
    return day.day == 1 ? day.monthName() : day.dayName();
}

} // namespace cropdesk::shell
