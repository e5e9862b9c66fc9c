#pragma once

#include "core/clock.h"
#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::core {

// One reminder as the reminder window's fields hold it.
struct ReminderEntry
{
    enum class Kind
    {
        Once,
        Monthly,
        Yearly,
        EveryNDays,
        Daily
    };

    QString plot;            // 土地/单株编号
    QString maintenanceType; // 维护类型
    QString content;         // 提醒内容
    Kind kind = Kind::Once;
    QString year, month, day; // the date group; the start day for every N days
    QString everyDays;        // 每隔 N 天一次
    QString hour, minute;     // the time group
};

// Today's reminders: the lines of the due ones and, apart, one line for each stored reminder that
// could not be evaluated (it is skipped, the others still show).
struct DueToday
{
    QStringList lines;
    QStringList skipped;
};

// The maintenance reminders (txsz): kept by the reminder window, shown by the main window's
// panel. Dates and times are stored as texts, zero-padded, and compared as texts.
class Reminders
{
public:
    static const QStringList kMaintenanceTypes; // "浇灌" … "其它"
    static const QStringList kFrequencies;      // "仅一次", "每月一次", "每年一次"
    static const QString kIncomplete;           // "请输入完整提醒信息！"
    static const QString kNoTime;               // "请输入时或分！"
    static const QString kBadDays;              // "请输入正确的天数！"
    static const QString kNoYear;               // "请输入年！"
    static const QString kNoMonth;              // "请输入月！"
    static const QString kNoDay;                // "请输入日！"
    static const QString kNoMonthOrDay;         // "请输入月或日！"
    static const QString kFourDigitYear;        // a year of other than four digits
    static const QString kNoRecord;             // "已经没有记录了！"

    explicit Reminders(db::Connection& connection);

    // The window's grid: every reminder in the order entered.
    db::Selection all() const;
    // The identifiers a reminder can be set for, each once, in register order.
    QStringList plots() const;
    // The first of plots(), read alone.
    QString firstPlot() const;

    // Category by category (仅一次, 每月一次, 每年一次, 每天, every N days), within a category in
    // the order entered.
    DueToday due(const QDate& today = Clock::today()) const;

    // "确定": refuses, storing nothing, an incomplete entry or a date or time that does not
    // exist; otherwise stores the row with month, day, hour and minute in two digits. Text too
    // long for its column throws db::InputError before anything is written.
    db::Outcome add(const ReminderEntry& entry);
    // "删除": removes the picked reminder; refused when it changed since it was picked
    // (db::rowChangedText()) or is gone.
    db::Outcome remove(const std::optional<db::PickedRow>& reminder);

    // The advice the window gives as the content field is entered and, with `atConfirm`, as the
    // mouse reaches "确定". They never block saving; daily reminders get none.
    static QStringList warnings(const ReminderEntry& entry, bool atConfirm);

    // The panel's text: the heading, then the lines and the problems (in red), or "   无" after
    // an empty line when there are neither.
    static QString panelHtml(const QStringList& lines, const QStringList& problems = {});

    // Whether a reminder set on `start` to come every `everyDays` days is due on `today`: on
    // start + k × (N + 1) days for k ≥ 1, never on the start day itself.
    static bool dueEveryNDays(const QDate& start, int everyDays, const QDate& today);

private:
    db::Connection& m_connection;
};

} // namespace cropdesk::core
