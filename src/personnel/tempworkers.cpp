/*
 * Keeps the temporary-worker register (lg) and the two wage tables, jjgz for piece wages and jsgz
 * for time wages, and settles unpaid wages into the funds ledger. Register and wage methods build
 * grid selections or check typed entries, and write single rows in a transaction. record copies
 * the worker's register data into each wage row. settle reads the unpaid rows of a day or month
 * once, under the ledger's balance lock, and sums them in cents. It marks each row paid with a
 * stamp appended to its note, books one negative entry, and can fill a WageSheet grouped by
 * worker.
 */
#include "personnel/tempworkers.h"

#include "core/clock.h"
#include "db/chineseforms.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "db/textwidth.h"
#include "db/transaction.h"
#include "db/values.h"
#include "finance/fundsledger.h"
#include "schema/tables.h"

#include <map>
#include <tuple>

namespace cropdesk::personnel {

const QString TempWorkers::kDuplicate = QStringLiteral("系统中有同名临工！");
const QString TempWorkers::kIncomplete = QStringLiteral("请输入临工的姓名和性别！");
const QString TempWorkers::kBadNumber = QStringLiteral("临工编号只能是整数，请重新输入！");
const QString TempWorkers::kBadAge = QStringLiteral("年龄只能是整数，请重新输入！");
const QString TempWorkers::kNoWorker = QStringLiteral("请输入一个存在的临工编号！");
const QString TempWorkers::kMissingPiece = QStringLiteral("请输入数量或单价！");
const QString TempWorkers::kMissingTime = QStringLiteral("请输入相关信息！");
const QString TempWorkers::kOnlyUnpaid = QStringLiteral("只容许删除未发工资的记录！");
const QString TempWorkers::kNotPositive = QStringLiteral("未结算工资合计不大于零，无法结算出账！");
const QString TempWorkers::kSettleQuestionTitle = QStringLiteral("要结算吗？");
const QString TempWorkers::kUnrelatedPlot = QStringLiteral("（与土地无关）");
// kUnpaid and kPaid are the two values stored in 已发否; queries compare them after trim.
const QString TempWorkers::kUnpaid = QStringLiteral("未发");
const QString TempWorkers::kPaid = QStringLiteral("已发");

namespace {

const QString kRegister = QStringLiteral("lg");
// A row counts as unpaid only when 已发否 trims to exactly 未发; a null value matches neither this nor
// the paid test.
const QString kIsUnpaid = QStringLiteral("trim(已发否) = '未发'");
// The longest stamp: "(" + "2026-12-31 23:59:59" + " 结算)".
constexpr int kStampLength = 24;

QString tableOf(WageKind kind)
{
    // Piece wages live in jjgz and time wages in jsgz; every query below picks its table through
    // this.
    return kind == WageKind::Piece ? QStringLiteral("jjgz") : QStringLiteral("jsgz");
}

// 计件 or 计时, as the texts of the window and the ledger name the kind.
QString kindWord(WageKind kind)
{
    return kind == WageKind::Piece ? QStringLiteral("计件") : QStringLiteral("计时");
}

QString byKey()
{
    return db::Dialect::rowKey() + QStringLiteral(" = ?");
}

// A worker number: digits only, small enough for the int column.
std::optional<qint64> wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Nine digits at most, so 999999999 is the largest number accepted and it fits a 32-bit int
    // column; signs, inner blanks and non-ASCII digits fail.
    if (trimmed.isEmpty() || trimmed.size() > 9)
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return trimmed.toLongLong();
}

QString sumText(const QVariant& cents)
{
    // A null sum, from no matching rows, shows as 0.
    return db::formatNumber(cents.isNull() ? 0.0 : db::fromCents(cents.toLongLong()));
}

} // namespace

TempWorkers::TempWorkers(db::Connection& connection) : m_connection(connection) {}

// ---- register ----

db::Selection TempWorkers::workers() const
{
    // Columns: row key, 编号, 姓名, 性别, 年龄 and 身份证, with no filter and no ordering.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() +
                QStringLiteral(", 编号, 姓名, 性别, 年龄, 身份证 FROM lg"),
            {},
            db::Dialect::rowKey()};
}

db::Selection TempWorkers::workers(const QString& name, const QString& number) const
{
    db::Selection selection = workers();
    QStringList conditions;
    // Blank filters are left out; with both blank, the whole register is listed.
    if (!name.trimmed().isEmpty()) {
        conditions << QStringLiteral("trim(姓名) = ?");
        selection.params << name.trimmed();
    }
    if (!number.trimmed().isEmpty()) {
        const std::optional<qint64> value = wholeNumber(number);
        // A number that is typed but not a whole number throws InputError instead of returning an
        // empty list.
        if (!value)
            throw db::InputError(kBadNumber);
        conditions << QStringLiteral("编号 = ?");
        selection.params << *value;
    }
    // Example: a name and number 12 give WHERE trim(姓名) = ? AND 编号 = ?, with the trimmed name and
    // 12 bound in that order.
    if (!conditions.isEmpty())
        selection.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return selection;
}

bool TempWorkers::isComplete(const WorkerEntry& entry)
{
    return !entry.name.trimmed().isEmpty() && !entry.sex.trimmed().isEmpty();
}

db::Outcome TempWorkers::add(const WorkerEntry& entry)
{
    const QString name = entry.name.trimmed();
    const QString sex = entry.sex.trimmed();
    const QString idNumber = entry.idNumber.trimmed();
    if (!isComplete(entry))
        return db::Outcome::refused(kIncomplete);
    // A blank age is stored as 0.
    int age = 0;
    if (!entry.age.trimmed().isEmpty()) {
        const std::optional<qint64> typed = wholeNumber(entry.age);
        // An age that is not a plain whole number, or is above 99, is refused.
        if (!typed || *typed > 99)
            return db::Outcome::refused(kBadAge);
        age = int(*typed);
    }
    // Widths are checked before the transaction opens and before any statement runs.
    schema::checkWidth(kRegister, QStringLiteral("姓名"), name, QStringLiteral("姓名"));
    schema::checkWidth(kRegister, QStringLiteral("性别"), sex, QStringLiteral("性别"));
    schema::checkWidth(kRegister, QStringLiteral("身份证"), idNumber, QStringLiteral("身份证"));

    db::Transaction transaction(m_connection);
    // Two workstations adding the same name at once must not both pass the check.
    m_connection.dialect().lockKeyInTransaction(m_connection, kRegister);
    // Names are compared after trim, and the stored name is trimmed, so surrounding blanks never
    // let in a second worker of the same name.
    if (db::scalar(m_connection, QStringLiteral("SELECT count(*) FROM lg WHERE trim(姓名) = ?"), {name})
            .toLongLong() > 0)
        return db::Outcome::refused(kDuplicate);
    db::execute(m_connection, QStringLiteral("INSERT INTO lg (姓名, 性别, 年龄, 身份证) VALUES (?, ?, ?, ?)"),
                {name, sex, age, idNumber});
    transaction.commit();
    return db::Outcome::finished();
}

db::Outcome TempWorkers::remove(const db::PickedRow& row)
{
    db::Transaction transaction(m_connection);
    // Only the picked-row check guards the delete; the worker's wage rows are left as they are,
    // since they hold their own copies of name, sex and age.
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("lg"), row))
        return db::Outcome::refused(*refusal);
    db::execute(m_connection, QStringLiteral("DELETE FROM lg WHERE ") + byKey(), {row.key});
    transaction.commit();
    return db::Outcome::finished();
}

// ---- wages ----

std::optional<Worker> TempWorkers::worker(const QString& number) const
{
    // An unreadable number answers as no worker rather than as an error.
    const std::optional<qint64> value = wholeNumber(number);
    if (!value)
        return std::nullopt;
    db::Query query(m_connection, QStringLiteral("SELECT 编号, 姓名, 性别, 年龄 FROM lg WHERE 编号 = ?"));
    query.bind(*value).exec();
    if (!query.next())
        return std::nullopt;
    // Age is read with toInt, so a null age becomes 0.
    return Worker{query.value(0).toLongLong(), db::readText(query.value(1)), db::readText(query.value(2)),
                  query.value(3).toInt()};
}

QStringList TempWorkers::workTypes() const
{
    return db::distinctTexts(m_connection,
                             QStringLiteral("SELECT 工作 FROM lggz ORDER BY ") + db::Dialect::rowKey());
}

QStringList TempWorkers::plots() const
{
    // The fixed 与土地无关 entry always heads the plot list, before the plots read from td.
    return QStringList{kUnrelatedPlot} +
           db::distinctTexts(m_connection,
                             QStringLiteral("SELECT 土地编号 FROM td ORDER BY ") + db::Dialect::rowKey());
}

db::Selection TempWorkers::wages(WageKind kind) const
{
    const QString table = tableOf(kind);
    // The column list comes from the schema's definition of the table and follows the row key.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") +
                schema::table(table).columnNames().join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                table,
            {},
            db::Dialect::rowKey()};
}

db::Selection TempWorkers::wages(WageKind kind, const QString& number) const
{
    db::Selection selection = wages(kind);
    // A blank or invalid number gives WHERE 1 = 0, so the grid empties instead of listing
    // everyone.
    if (const std::optional<qint64> value = wholeNumber(number)) {
        selection.sql += QStringLiteral(" WHERE 编号 = ?");
        selection.params << *value;
    } else {
        selection.sql += QStringLiteral(" WHERE 1 = 0");
    }
    return selection;
}

db::Selection TempWorkers::wagesByState(WageKind kind, bool paid) const
{
    db::Selection selection = wages(kind);
    selection.sql += QStringLiteral(" WHERE trim(已发否) = ?");
    // The state is a bound parameter compared after trim, the same test kIsUnpaid makes for unpaid
    // rows.
    selection.params << (paid ? kPaid : kUnpaid);
    return selection;
}

QString TempWorkers::stateStatus(WageKind kind, bool paid) const
{
    // The sum is taken over 工资 in cents, and sumText converts it back, giving 0 when no row
    // matches.
    const QVariant cents =
        db::scalar(m_connection,
                   QStringLiteral("SELECT ") + db::sumOfCents(db::centsOf(QStringLiteral("工资"))) +
                       QStringLiteral(" FROM ") + tableOf(kind) + QStringLiteral(" WHERE trim(已发否) = ?"),
                   {paid ? kPaid : kUnpaid});
    return (paid ? QStringLiteral("已结算") : QStringLiteral("未结算")) + kindWord(kind) +
           QStringLiteral("工资合计：") + sumText(cents) + QStringLiteral("元");
}

QString TempWorkers::workerStatus(WageKind kind, qint64 number, const QString& name) const
{
    const QVariant cents =
        db::scalar(m_connection,
                   QStringLiteral("SELECT ") + db::sumOfCents(db::centsOf(QStringLiteral("工资"))) +
                       QStringLiteral(" FROM ") + tableOf(kind) + QStringLiteral(" WHERE ") + kIsUnpaid +
                       QStringLiteral(" AND 编号 = ?"),
                   {number});
    const QString tail = QStringLiteral("未结算") + kindWord(kind) + QStringLiteral("工资合计：");
    // With no unpaid rows the sum is null and the text starts without the name, e.g. 未结算计件工资合计：0元;
    // otherwise the trimmed name leads.
    if (cents.isNull())
        return tail + QStringLiteral("0元");
    return name.trimmed() + tail + sumText(cents) + QStringLiteral("元");
}

double TempWorkers::wage(double measure, double price, double allowance, double deduction)
{
    // Example: 12 units at 3.5 with allowance 10 and deduction 2 give 42 + 10 - 2 = 50; the result
    // is rounded to cents.
    return db::roundToCents(measure * price + allowance - deduction);
}

int TempWorkers::noteLimit()
{
    // The limit is jjgz's 备注 width less kStampLength, the most a settlement stamp adds.
    return schema::width(QStringLiteral("jjgz"), QStringLiteral("备注")) - kStampLength;
}

db::Outcome TempWorkers::record(WageKind kind, const WageEntry& entry)
{
    const bool piece = kind == WageKind::Piece;
    const QString table = tableOf(kind);
    // A typed but unreadable number is refused as bad; a blank number falls through and is refused
    // below as no worker.
    if (!entry.number.trimmed().isEmpty() && !wholeNumber(entry.number))
        return db::Outcome::refused(kBadNumber);
    // The worker's name, sex and age are copied as the register holds them now.
    const std::optional<Worker> found = worker(entry.number);
    // A register row with an empty name also counts as missing.
    if (!found || found->name.isEmpty())
        return db::Outcome::refused(kNoWorker);
    const QString measureField = piece ? QStringLiteral("数量") : QStringLiteral("时长");
    const QStringList fields = {measureField, QStringLiteral("单价"), QStringLiteral("补贴"),
                                QStringLiteral("扣款")};
    const QStringList typed = {entry.measure, entry.price, entry.allowance, entry.deduction};
    QList<double> amounts;
    // All four amounts must be typed before any is parsed, so the missing-amount refusal comes
    // first.
    for (int i = 0; i < fields.size(); ++i) {
        if (typed.at(i).trimmed().isEmpty())
            return db::Outcome::refused(piece ? kMissingPiece : kMissingTime);
    }
    for (int i = 0; i < fields.size(); ++i) {
        // The first amount readNumber cannot read stops the save with that field's refusal.
        const db::TypedNumber number = db::readNumber(fields.at(i), typed.at(i).trimmed());
        if (!number.ok())
            return db::Outcome::refused(number.refusal);
        amounts << number.value;
    }
    // amounts holds measure, price, allowance and deduction, in the order fields lists them.
    const double pay = wage(amounts.at(0), amounts.at(1), amounts.at(2), amounts.at(3));
    // The computed wage is checked for size, not only the typed parts.
    db::checkMagnitude(QStringLiteral("工资"), pay);
    const QString work = entry.work.trimmed();
    const QString plot = entry.plot.trimmed();
    const QString note = entry.note.trimmed();
    const QString weather = entry.weather.trimmed();
    schema::checkWidth(table, QStringLiteral("工作"), work, QStringLiteral("工作"));
    schema::checkWidth(table, QStringLiteral("土地"), plot, QStringLiteral("土地"));
    // Room is kept for the stamp a settlement appends, so that it never overflows the column.
    db::checkTextWidth(QStringLiteral("备注"), note, noteLimit());
    if (!piece)
        schema::checkWidth(table, QStringLiteral("天气"), weather, QStringLiteral("天气"));

    QStringList columns = {QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                           QStringLiteral("年龄"), QStringLiteral("时间")};
    // 时间 is the moment of recording; settlement periods select rows on it.
    QVariantList values = {found->number, found->name, found->sex, found->age,
                           db::dateTimeValue(core::Clock::now())};
    // The measure goes to 数量 on piece rows and to 小时 on time rows, where 天气 comes before it;
    // columns and values are built in the same order, so each ? lines up.
    if (piece) {
        columns << QStringLiteral("数量");
    } else {
        columns << QStringLiteral("天气") << QStringLiteral("小时");
        values << weather;
    }
    columns << QStringLiteral("单价") << QStringLiteral("补贴") << QStringLiteral("扣款")
            << QStringLiteral("工资") << QStringLiteral("工作") << QStringLiteral("土地")
            << QStringLiteral("备注") << QStringLiteral("已发否");
    // New rows are always stored as unpaid.
    values << amounts.at(0) << amounts.at(1) << amounts.at(2) << amounts.at(3) << pay << work << plot << note
           << kUnpaid;
    db::Transaction transaction(m_connection);
    db::execute(m_connection,
                QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                    columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                    QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                    QLatin1Char(')'),
                values);
    transaction.commit();
    return db::Outcome::finished();
}

db::Outcome TempWorkers::removeWage(WageKind kind, const db::PickedRow& row)
{
    db::Transaction transaction(m_connection);
    // The picked-row check runs inside the transaction, before the delete.
    if (const auto refusal = db::pickedRefusal(m_connection, tableOf(kind), row, kOnlyUnpaid))
        return db::Outcome::refused(*refusal);
    // Rows whose 已发否 trims to 已发 are never deleted, while null or other values can be; when no row
    // is affected, the answer is kOnlyUnpaid.
    db::Query erase(m_connection, QStringLiteral("DELETE FROM ") + tableOf(kind) + QStringLiteral(" WHERE ") +
                                      byKey() + QStringLiteral(" AND COALESCE(trim(已发否), '') <> '已发'"));
    erase.bind(row.key).exec();
    if (erase.rowsAffected() == 0)
        return db::Outcome::refused(kOnlyUnpaid);
    transaction.commit();
    return db::Outcome::finished();
}

// ---- settlement ----

Period TempWorkers::period(SettlementSpan span, const QDate& date)
{
    // Periods are half-open: a day runs from its midnight to the next midnight.
    if (span == SettlementSpan::Day)
        return {date.startOfDay(), date.addDays(1).startOfDay()};
    // A month runs from the start of its first day to the start of the next month's first day; a
    // date on the 17th gives the 1st to the next 1st, across year ends too.
    const QDate first(date.year(), date.month(), 1);
    return {first.startOfDay(), first.addMonths(1).startOfDay()};
}

namespace {

// The unsettled rows of a period: the condition and its parameters.
QString periodCondition()
{
    // With half-open bounds, a row stamped exactly at the end belongs to the next period.
    return QStringLiteral(" WHERE ") + kIsUnpaid + QStringLiteral(" AND 时间 >= ? AND 时间 < ?");
}

QVariantList periodParams(const Period& period)
{
    return {db::dateTimeValue(period.from), db::dateTimeValue(period.to)};
}

QString spanWord(SettlementSpan span)
{
    return span == SettlementSpan::Day ? QStringLiteral("此日") : QStringLiteral("此月");
}

} // namespace

SettlementView TempWorkers::unsettled(WageKind kind, SettlementSpan span, const QDate& date) const
{
    const Period window = period(span, date);
    SettlementView view;
    // The grid selection and the summary query share periodCondition and the same parameters, so
    // the status total matches the listed rows.
    view.rows = wages(kind);
    view.rows.sql += periodCondition();
    view.rows.params = periodParams(window);

    db::Query query(m_connection, QStringLiteral("SELECT count(*), ") +
                                      db::sumOfCents(db::centsOf(QStringLiteral("工资"))) +
                                      QStringLiteral(" FROM ") + tableOf(kind) + periodCondition());
    query.bindAll(periodParams(window)).exec();
    // An aggregate always yields one row, so next() is not checked; a null sum with no rows
    // becomes 0.
    query.next();
    view.count = query.value(0).toLongLong();
    view.total = query.value(1).isNull() ? 0 : db::fromCents(query.value(1).toLongLong());
    // Only the piece status names the span; the time status leaves it out.
    const QString head = kind == WageKind::Piece ? spanWord(span) + QStringLiteral("未结算计件工资合计：")
                                                 : QStringLiteral("未结算计时工资合计：");
    view.status = head + db::formatNumber(view.total) + QStringLiteral("元");
    view.nothing = spanWord(span) + QStringLiteral("没有未结算的工资！");
    view.question = QStringLiteral("你要结算") + spanWord(span) + kindWord(kind) + QStringLiteral("工资吗？");
    return view;
}

QString TempWorkers::ledgerType(WageKind kind)
{
    // Example: piece wages give 临工计件工资, the type booked in the ledger.
    return QStringLiteral("临工") + kindWord(kind) + QStringLiteral("工资");
}

namespace {
// yyyy年mm月 or yyyy年mm月dd日, month and day in two digits.
QString periodName(SettlementSpan span, const QDate& date)
{
    // Month and day are padded to two digits: month 3 and day 5 give 03月05日 after the year.
    QString name = QStringLiteral("%1年%2月").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0'));
    if (span == SettlementSpan::Day)
        name += QStringLiteral("%1日").arg(date.day(), 2, 10, QLatin1Char('0'));
    return name;
}
} // namespace

QString TempWorkers::ledgerNote(WageKind kind, SettlementSpan span, const QDate& date)
{
    // The note names the settled period and the day of settling, which can differ.
    return periodName(span, date) + kindWord(kind) + QStringLiteral("工资(") +
           db::shortDate(core::Clock::today()) + QStringLiteral(" 结算)");
}

QString TempWorkers::sheetTitle(WageKind kind, SettlementSpan span, const QDate& date)
{
    return periodName(span, date) + QStringLiteral("临工") + kindWord(kind) + QStringLiteral("工资表");
}

QString TempWorkers::settlementStamp(const QDateTime& moment)
{
    // Month and day are not padded here, so the stamp is at most kStampLength long: 1 + 19 + 4 =
    // 24 characters.
    return QStringLiteral("(") + moment.toString(QStringLiteral("yyyy-M-d hh:mm:ss")) +
           QStringLiteral(" 结算)");
}

db::Outcome TempWorkers::settle(WageKind kind, SettlementSpan span, const QDate& date, WageSheet* sheet)
{
    const bool piece = kind == WageKind::Piece;
    const QString table = tableOf(kind);
    const Period window = period(span, date);
    // One clock reading serves both the stamp and the sheet's time, so both show the same moment.
    const QDateTime now = core::Clock::now();
    const QString stamp = settlementStamp(now);
    // The column width is read up front so that each stamped note can be tested before anything is
    // written.
    const int noteWidth = schema::width(table, QStringLiteral("备注"));

    db::Transaction transaction(m_connection);
    // No other balance-tested payment between the balance read and the booking, and no second
    // settlement of the same rows: the other workstation waits and then finds them paid.
    m_connection.dialect().lockKeyInTransaction(m_connection, finance::FundsLedger::balanceLockKey());

    // The rows are read once; the total, the sheet and the marking all come from this read.
    const QString grouped = piece ? QStringLiteral("工作") : QStringLiteral("单价");
    // Column order read below: 0 row key, 1 编号, 2 姓名, 3 性别, 4 年龄, 5 工作 or 单价, 6 hours (a constant
    // 0 for piece wages), 7 to 9 allowance, deduction and wage in cents, 10 备注.
    db::Query rows(m_connection,
                   QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() +
                       QStringLiteral(", 编号, 姓名, 性别, 年龄, ") + grouped + QStringLiteral(", ") +
                       (piece ? QStringLiteral("0") : QStringLiteral("小时")) + QStringLiteral(", ") +
                       db::centsOf(QStringLiteral("补贴")) + QStringLiteral(", ") +
                       db::centsOf(QStringLiteral("扣款")) + QStringLiteral(", ") +
                       db::centsOf(QStringLiteral("工资")) + QStringLiteral(", 备注 FROM ") + table +
                       periodCondition() + QStringLiteral(" ORDER BY ") + db::Dialect::rowKey());
    rows.bindAll(periodParams(window)).exec();

    // Sums for one sheet line; money stays in integer cents until the sheet is written.
    struct Line
    {
        double hours = 0;
        qint64 allowance = 0;
        qint64 deduction = 0;
        qint64 pay = 0;
    };
    // 编号, 姓名, 性别, 年龄 and 工作 (piece) or 单价 (time): one sheet line each, in this order.
    using LineKey = std::tuple<qint64, QString, QString, int, QString, double>;
    // std::map orders lines by the key tuple, so the sheet is sorted by worker number, then by
    // name, sex, age, and work or price.
    std::map<LineKey, Line> lines;
    QList<std::pair<qint64, QString>> marks;
    qint64 totalCents = 0;
    while (rows.next()) {
        const QString note = db::readText(rows.value(10)) + stamp;
        // One overlong note refuses the whole settlement before any UPDATE runs; the refusal names
        // the worker and the number.
        if (note.size() > noteWidth)
            return db::Outcome::refused(
                QStringLiteral("临工%1（编号%2）有一条工资记录的备注过长，加上结算标记后超过%3个字符，"
                               "无法结算！请删除该记录后重新记录。")
                    .arg(db::readText(rows.value(2)))
                    .arg(rows.value(1).toLongLong())
                    .arg(noteWidth));
        marks.append({rows.value(0).toLongLong(), note});
        const LineKey key{rows.value(1).toLongLong(),
                          db::readText(rows.value(2)),
                          db::readText(rows.value(3)),
                          rows.value(4).toInt(),
                          piece ? db::readText(rows.value(5)) : QString(),
                          piece ? 0.0 : rows.value(5).toDouble()};
        // operator[] creates a zero line the first time a key is met, and rows with the same key
        // add up. Example: two piece rows for worker 7 doing the same work, at 1250 and 725 cents,
        // make one line of 1975 cents.
        Line& line = lines[key];
        line.hours += rows.value(6).toDouble();
        line.allowance += rows.value(7).toLongLong();
        line.deduction += rows.value(8).toLongLong();
        line.pay += rows.value(9).toLongLong();
        totalCents += rows.value(9).toLongLong();
    }
    // A period with no unpaid row is refused with the span's own text.
    if (marks.isEmpty())
        return db::Outcome::refused(spanWord(span) + QStringLiteral("没有未结算的工资！"));
    // Settling nothing, or less, would book no expenditure (or an income).
    if (totalCents <= 0)
        return db::Outcome::refused(kNotPositive);
    const double total = db::fromCents(totalCents);
    db::checkMagnitude(QStringLiteral("工资合计"), total);
    finance::FundsLedger ledger(m_connection);
    // The ledger must cover the total before any row is marked.
    if (!ledger.covers(total))
        return db::Outcome::refused(finance::FundsLedger::overBalanceMessage());

    // Exactly the rows summed, each by its key.
    db::Query mark(m_connection, QStringLiteral("UPDATE ") + table +
                                     QStringLiteral(" SET 已发否 = ?, 备注 = ? WHERE ") + byKey() +
                                     QStringLiteral(" AND ") + kIsUnpaid);
    // Each row is marked by its key and only while it is still unpaid, so exactly the summed rows
    // become paid.
    for (const auto& [key, note] : std::as_const(marks)) {
        mark.bind(kPaid).bind(note).bind(key).exec();
        // A row another session paid or removed since the read affects no row; the throw leaves
        // before the ledger entry and the commit.
        if (mark.rowsAffected() != 1)
            throw db::DbError(QStringLiteral("工资记录已被其他用户改动，结算未完成，请重新结算！"));
    }
    // The total is booked negative, as an expenditure, dated today and carrying the period note.
    ledger.post(ledgerType(kind), -total, core::Clock::today(), ledgerNote(kind, span, date));
    transaction.commit();

    const QString totalText = db::formatNumber(total);
    // The sheet is filled only after the commit and only when one is passed; its columns match the
    // field names the wage-sheet layouts read.
    if (sheet) {
        sheet->title = sheetTitle(kind, span, date);
        sheet->totalLine = QStringLiteral("合计金额：") + totalText + QStringLiteral("元");
        sheet->madeAt =
            db::shortDate(now.date()) + QLatin1Char(' ') + now.toString(QStringLiteral("hh:mm:ss"));
        sheet->columns = {QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                          QStringLiteral("年龄")};
        if (piece)
            sheet->columns << QStringLiteral("工作");
        else
            sheet->columns << QStringLiteral("小时") << QStringLiteral("单价");
        sheet->columns << QStringLiteral("补贴") << QStringLiteral("扣款") << QStringLiteral("工资");
        sheet->rows.clear();
        for (const auto& [key, line] : lines) {
            const auto& [number, name, sex, age, work, price] = key;
            QVariantList values = {number, name, sex, age};
            // Piece lines show the work type; time lines show the summed hours rounded to cents
            // and then the grouping price.
            if (piece)
                values << work;
            else
                values << db::roundToCents(line.hours) << price;
            values << db::fromCents(line.allowance) << db::fromCents(line.deduction)
                   << db::fromCents(line.pay);
            sheet->rows << values;
        }
    }
    // The done text shows the total with a minus sign, as it was booked.
    return db::Outcome::finished(QStringLiteral("已完成结算，并列账！合计：-") + totalText +
                                 QStringLiteral("元"));
}

} // namespace cropdesk::personnel
