/*
 * Keeps the farm's maintenance reminders in txsz and works out which are due today. add() checks
 * an entry by its kind and turns it into seven texts (年, 月, 日, 时, 分, 提醒类型, 提醒方式), padding month,
 * day, hour and minute to two digits. due() reads the rows back one 提醒方式 at a time and compares
 * them as texts with today's date, so the texts add() writes and the ones due() queries must stay
 * the same. panelHtml() renders due()'s lines and skipped rows, warnings() advises before saving,
 * and remove() deletes a picked row.
 */
#include "core/reminders.h"

#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"

namespace cropdesk::core {

const QStringList Reminders::kMaintenanceTypes = {
    QStringLiteral("浇灌"), QStringLiteral("施肥"), QStringLiteral("除草"), QStringLiteral("喷药"),
    QStringLiteral("修剪"), QStringLiteral("收获"), QStringLiteral("其它")};
// add() and due() pick these by position: 0 is once, 1 is monthly, 2 is yearly. Reordering them
// changes which text is written for a kind and which rule due() applies to it.
const QStringList Reminders::kFrequencies = {QStringLiteral("仅一次"), QStringLiteral("每月一次"),
                                             QStringLiteral("每年一次")};
const QString Reminders::kIncomplete = QStringLiteral("请输入完整提醒信息！");
const QString Reminders::kNoTime = QStringLiteral("请输入时或分！");
const QString Reminders::kBadDays = QStringLiteral("请输入正确的天数！");
const QString Reminders::kNoYear = QStringLiteral("请输入年！");
const QString Reminders::kNoMonth = QStringLiteral("请输入月！");
const QString Reminders::kNoDay = QStringLiteral("请输入日！");
const QString Reminders::kNoMonthOrDay = QStringLiteral("请输入月或日！");
const QString Reminders::kFourDigitYear = QStringLiteral("请输入四位数年份！");
const QString Reminders::kNoRecord = QStringLiteral("已经没有记录了！");

namespace {

const QString kTable = QStringLiteral("txsz");
// An every-N-days row stores N followed by this text, e.g. "3天提醒一次". due() finds such rows by this
// ending and strips it to get N.
const QString kEveryNDaysSuffix = QStringLiteral("天提醒一次");
const QString kByDate = QStringLiteral("按日期");
const QString kByTime = QStringLiteral("按时间");
const QString kDaily = QStringLiteral("每天");
// This is the largest N add() accepts, matching the three digits it reads.
constexpr int kMostDays = 999;

struct Row
{
    QString plot, type, year, month, day, hour, minute, content, recurrence;
};

// Runs one SELECT with `condition` spliced in as SQL text and `value` bound to its single
// placeholder, in row-key order. Only the constant conditions in due() are passed.
QList<Row> rows(const db::Connection& connection, const QString& condition, const QString& value)
{
    db::Query query(
        connection,
        QStringLiteral("SELECT 土地编号, 维护类型, 年, 月, 日, 时, 分, 内容, 提醒方式 FROM txsz WHERE ") +
            condition + QStringLiteral(" ORDER BY ") + db::Dialect::rowKey());
    query.bind(value).exec();
    QList<Row> result;
    // Date parts are compared exactly as stored, surrounding blanks and all.
    auto raw = [&](int i) { return query.value(i).isNull() ? QString() : query.value(i).toString(); };
    while (query.next()) {
        result << Row{db::readText(query.value(0)),
                      db::readText(query.value(1)),
                      raw(2),
                      raw(3),
                      raw(4),
                      db::readText(query.value(5)),
                      db::readText(query.value(6)),
                      db::readText(query.value(7)),
                      db::readText(query.value(8))};
    }
    return result;
}

// For example, when "05日" with plot A1 and type 浇灌 gives "【05日土地'A1'需要浇灌】详细内容:" with the content
// on the next line.
QString line(const QString& when, const Row& row)
{
    return QStringLiteral("【") + when + QStringLiteral("土地'") + row.plot + QStringLiteral("'需要") +
           row.type + QStringLiteral("】详细内容:\n") + row.content;
}

QString skippedLine(const Row& row, const QString& reason)
{
    return QStringLiteral("土地'%1'的提醒“%2”无法计算（%3），已跳过。").arg(row.plot, row.recurrence, reason);
}

// True only for 1 to `most` ASCII digits. A sign, a blank or a full-width digit fails, so "+5" and
// "" are refused.
bool isDigits(const QString& text, int most)
{
    if (text.isEmpty() || text.size() > most)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Month, day, hour and minute are kept in two digits: the panel compares them with today's as texts.
QString twoDigits(const QString& text)
{
    // "5" becomes "05"; a two-character or empty text stays as it is.
    return text.size() == 1 ? QStringLiteral("0") + text : text;
}

QString notADate(const QString& text)
{
    return QStringLiteral("“%1”不是有效的日期，请重新输入！").arg(text);
}

// The refusal for a year, month and day that make no date, or an empty text.
QString checkDate(const QString& year, const QString& month, const QString& day)
{
    // The year must be exactly four ASCII digits. This is checked before the date, so a short year
    // gets its own message.
    if (!isDigits(year, 4) || year.size() != 4)
        return Reminders::kFourDigitYear;
    const QString typed =
        year + QStringLiteral("年") + month + QStringLiteral("月") + day + QStringLiteral("日");
    // QDate does the range and leap-year checks: 2024-2-29 passes, while 2023-2-29 and 2024-13-1
    // are refused. The refusal shows the date as typed, e.g. "2023年2月29日".
    if (!isDigits(month, 2) || !isDigits(day, 2) ||
        !QDate(year.toInt(), month.toInt(), day.toInt()).isValid())
        return notADate(typed);
    return {};
}

} // namespace

Reminders::Reminders(db::Connection& connection) : m_connection(connection) {}

db::Selection Reminders::all() const
{
    return {
        QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() +
            QStringLiteral(", 土地编号, 维护类型, 年, 月, 日, 时, 分, 内容, 提醒类型, 提醒方式 FROM txsz"),
        {},
        db::Dialect::rowKey()};
}

QStringList Reminders::plots() const
{
    // Grouped in SQL: a large register is not read row by row for a pick list.
    return db::distinctTexts(m_connection,
                             QStringLiteral("SELECT trim(土地编号) FROM td GROUP BY trim(土地编号) "
                                            "ORDER BY min(") +
                                 db::Dialect::rowKey() + QLatin1Char(')'));
}

QString Reminders::firstPlot() const
{
    return db::firstText(m_connection, QStringLiteral("td"), QStringLiteral("土地编号"));
}

// Due when the days since `start` are a positive multiple of everyDays + 1, since every N days
// leaves N days between firings. With start 1 May and N = 2, it is due on 4 May and 7 May, but
// never on 1 May itself. N = 0 fires every day after the start; a negative N never fires.
bool Reminders::dueEveryNDays(const QDate& start, int everyDays, const QDate& today)
{
    const qint64 days = start.daysTo(today);
    return everyDays >= 0 && days > 0 && days % (everyDays + 1) == 0;
}

DueToday Reminders::due(const QDate& today) const
{
    // These are zero-padded, matching what add() stores through twoDigits().
    const QString yyyy = today.toString(QStringLiteral("yyyy"));
    const QString mm = today.toString(QStringLiteral("MM"));
    const QString dd = today.toString(QStringLiteral("dd"));
    const QString equals = QStringLiteral("提醒方式 = ?");
    DueToday result;

    // Year, month and day are compared as stored: a month kept as "5" never equals "05".
    for (const Row& row : rows(m_connection, equals, kFrequencies.at(0))) {
        // A once-only reminder needs all three parts to equal today's.
        if (row.year == yyyy && row.month == mm && row.day == dd)
            result.lines << line(
                yyyy + QStringLiteral("年") + mm + QStringLiteral("月") + dd + QStringLiteral("日"), row);
    }
    for (const Row& row : rows(m_connection, equals, kFrequencies.at(1))) {
        // A monthly reminder compares the day only, so a day-31 reminder shows only in months that
        // have a 31st.
        if (row.day == dd)
            result.lines << line(dd + QStringLiteral("日"), row);
    }
    for (const Row& row : rows(m_connection, equals, kFrequencies.at(2))) {
        // A yearly reminder on 02-29 shows only in leap years.
        if (row.month == mm && row.day == dd)
            result.lines << line(mm + QStringLiteral("月") + dd + QStringLiteral("日"), row);
    }
    // Daily rows are listed every day whatever their 时 and 分; the time is only shown in the text.
    for (const Row& row : rows(m_connection, equals, kDaily))
        result.lines << line(row.hour + QStringLiteral("时") + row.minute + QStringLiteral("分"), row);

    // A row that cannot be evaluated is named and passed over: one bad row must not hide the rest.
    for (const Row& row :
         rows(m_connection, QStringLiteral("提醒方式 LIKE ?"), QLatin1Char('%') + kEveryNDaysSuffix)) {
        // "3天提醒一次" gives "3". A text that toInt() cannot read as a whole number, or a negative
        // one, is skipped below.
        const QString number = QString(row.recurrence).remove(kEveryNDaysSuffix).trimmed();
        bool whole = false;
        const int everyDays = number.toInt(&whole);
        if (!whole || everyDays < 0) {
            result.skipped << skippedLine(row, QStringLiteral("“%1”不是整数天数").arg(number));
            continue;
        }
        // The stored date parts go through toInt(), so a padded "05" counts as 5 here.
        const QDate start(row.year.toInt(), row.month.toInt(), row.day.toInt());
        if (!start.isValid()) {
            result.skipped << skippedLine(
                row, QStringLiteral("“%1年%2月%3日”不是有效的日期").arg(row.year, row.month, row.day));
            continue;
        }
        if (dueEveryNDays(start, everyDays, today)) {
            result.lines << line(row.year + QStringLiteral("年") + row.month + QStringLiteral("月") +
                                     row.day + QStringLiteral("日设置每隔") + number + QStringLiteral("天"),
                                 row);
        }
    }
    return result;
}

db::Outcome Reminders::add(const ReminderEntry& entry)
{
    const QString plot = entry.plot.trimmed();
    const QString type = entry.maintenanceType.trimmed();
    const QString content = entry.content.trimmed();
    const QString year = entry.year.trimmed();
    const QString month = entry.month.trimmed();
    const QString day = entry.day.trimmed();
    // Plot and content are required for every kind; the maintenance type may be empty.
    if (plot.isEmpty() || content.isEmpty())
        return db::Outcome::refused(kIncomplete);

    // 年, 月, 日, 时, 分, 提醒类型, 提醒方式
    QStringList parts;
    switch (entry.kind) {
    case ReminderEntry::Kind::Daily: {
        const QString hour = entry.hour.trimmed();
        const QString minute = entry.minute.trimmed();
        if (hour.isEmpty() || minute.isEmpty())
            return db::Outcome::refused(kNoTime);
        // Hour and minute take one or two digits each, hour 0 to 23 and minute 0 to 59. For
        // example, 7 and 5 are stored as "07" and "05".
        if (!isDigits(hour, 2) || !isDigits(minute, 2) || hour.toInt() > 23 || minute.toInt() > 59)
            return db::Outcome::refused(
                QStringLiteral("“%1时%2分”不是有效的时间，请重新输入！").arg(hour, minute));
        parts = {{}, {}, {}, twoDigits(hour), twoDigits(minute), kByTime, kDaily};
        break;
    }
    case ReminderEntry::Kind::EveryNDays: {
        const QString typed = entry.everyDays.trimmed();
        // Anything but one to three digits reads as 0 and is refused, so N ends up from 1 to
        // kMostDays.
        const int days = isDigits(typed, 3) ? typed.toInt() : 0;
        if (days <= 0 || days > kMostDays)
            return db::Outcome::refused(kBadDays);
        // An every-N-days entry then goes through the same start-date checks as a single day.
        [[fallthrough]];
    }
    case ReminderEntry::Kind::Once: {
        // The start day of every N days must be a date as much as a single day must: the panel
        // counts from it.
        if (year.isEmpty())
            return db::Outcome::refused(kNoYear);
        if (month.isEmpty())
            return db::Outcome::refused(kNoMonth);
        if (day.isEmpty())
            return db::Outcome::refused(kNoDay);
        if (const QString refusal = checkDate(year, month, day); !refusal.isEmpty())
            return db::Outcome::refused(refusal);
        // N is written through toInt(), so a typed "007" is stored as "7天提醒一次".
        const QString recurrence =
            entry.kind == ReminderEntry::Kind::Once
                ? kFrequencies.at(0)
                : QString::number(entry.everyDays.trimmed().toInt()) + kEveryNDaysSuffix;
        // The year is kept as typed, already checked to be four digits; month and day are padded.
        parts = {year, twoDigits(month), twoDigits(day), {}, {}, kByDate, recurrence};
        break;
    }
    case ReminderEntry::Kind::Monthly:
        if (day.isEmpty())
            return db::Outcome::refused(kNoDay);
        // Any day from 1 to 31 is accepted, with no month to check it against.
        if (!isDigits(day, 2) || day.toInt() < 1 || day.toInt() > 31)
            return db::Outcome::refused(notADate(day + QStringLiteral("日")));
        parts = {{}, {}, twoDigits(day), {}, {}, kByDate, kFrequencies.at(1)};
        break;
    case ReminderEntry::Kind::Yearly:
        if (month.isEmpty() || day.isEmpty())
            return db::Outcome::refused(kNoMonthOrDay);
        // Any year that has the day will do; 2000 has a 29 February.
        if (!isDigits(month, 2) || !isDigits(day, 2) || !QDate(2000, month.toInt(), day.toInt()).isValid())
            return db::Outcome::refused(notADate(month + QStringLiteral("月") + day + QStringLiteral("日")));
        // Stored without a year, so due() matches it every year.
        parts = {{}, twoDigits(month), twoDigits(day), {}, {}, kByDate, kFrequencies.at(2)};
        break;
    }

    // Each text is checked against the width of its txsz column before the insert.
    schema::checkWidth(kTable, QStringLiteral("土地编号"), plot,
                       QStringLiteral("选择需日常维护的土地/单株编号"));
    schema::checkWidth(kTable, QStringLiteral("维护类型"), type, QStringLiteral("选择日常维护类型"));
    schema::checkWidth(kTable, QStringLiteral("内容"), content, QStringLiteral("提醒内容"));
    db::execute(
        m_connection,
        QStringLiteral("INSERT INTO txsz (土地编号, 维护类型, 年, 月, 日, 时, 分, 内容, 提醒类型, 提醒方式) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {plot, type, parts.at(0), parts.at(1), parts.at(2), parts.at(3), parts.at(4), content, parts.at(5),
         parts.at(6)});
    return db::Outcome::finished();
}

db::Outcome Reminders::remove(const std::optional<db::PickedRow>& reminder)
{
    if (!reminder)
        return db::Outcome::refused(kNoRecord);
    // The check and the delete run in one transaction, which is committed only when exactly one
    // row went.
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, *reminder, kNoRecord))
        return db::Outcome::refused(*refusal);
    db::Query erase(m_connection, QStringLiteral("DELETE FROM txsz WHERE ") + db::Dialect::rowKey() +
                                      QStringLiteral(" = ?"));
    erase.bind(reminder->key).exec();
    // If zero or several rows were deleted, the removal is refused and not committed.
    if (erase.rowsAffected() != 1)
        return db::Outcome::refused(kNoRecord);
    transaction.commit();
    return db::Outcome::finished();
}

QStringList Reminders::warnings(const ReminderEntry& entry, bool atConfirm)
{
    // Daily entries have no date parts to advise on.
    if (entry.kind == ReminderEntry::Kind::Daily)
        return {};
    const QString year = entry.year.trimmed();
    const QString month = entry.month.trimmed();
    const QString day = entry.day.trimmed();
    QStringList advice;
    // These checks are independent of each other, so several pieces of advice can come back
    // together.
    if (!entry.everyDays.trimmed().isEmpty() && (month.isEmpty() || day.isEmpty() || year.isEmpty()))
        advice << QStringLiteral("请填写'年月日'内容！");
    // A one-character part gets advice to use two digits.
    if (year.size() == 1)
        advice << QStringLiteral("请输入两位数年份！");
    if (month.size() == 1)
        advice << QStringLiteral("请输入两位数月份！");
    if (day.size() == 1)
        advice << QStringLiteral("请输入两位数日期！");
    // Only when confirming: content was typed but no date part at all.
    if (atConfirm && !entry.content.trimmed().isEmpty() && year.isEmpty() && month.isEmpty() && day.isEmpty())
        advice << QStringLiteral("请输入相关信息！");
    return advice;
}

QString Reminders::panelHtml(const QStringList& lines, const QStringList& problems)
{
    const QString heading = QStringLiteral("<span style=\"color:#ff0000;font-weight:bold\">今日提醒:</span>");
    // With nothing due and nothing skipped, the panel shows 无 under the heading.
    if (lines.isEmpty() && problems.isEmpty())
        return heading + QStringLiteral("<br><br>&nbsp;&nbsp;&nbsp;无");
    // Each text is escaped before its line breaks become <br>, so a "<" in a reminder's content
    // shows as plain text.
    auto html = [](const QString& text) {
        return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    };
    QStringList shown;
    for (const QString& text : lines)
        shown << html(text);
    // Skipped rows come after the due lines, in red.
    for (const QString& text : problems)
        shown << QStringLiteral("<span style=\"color:#ff0000\">") + html(text) + QStringLiteral("</span>");
    return heading + QStringLiteral("<br>") + shown.join(QStringLiteral("<br>"));
}

} // namespace cropdesk::core
