/*
 * Implements the staff records (zgxx) and wage records (gzxx) behind the personnel screen, plus
 * the monthly wage payment booked into the funds ledger. Read methods either build db::Selection
 * values or run direct queries. Writing methods first validate and width-check their input, then
 * open a db::Transaction and re-check the picked row with db::pickedRefusal. They then change the
 * staff row and the wage row together. A wage row is found by name, type, department and unit,
 * taking the lowest row key among matches. Money is summed in whole cents in SQL and rounded to
 * the cent in computeWage, and pay holds the balance lock across its checks and its posting.
 */
#include "personnel/personnel.h"

#include "core/clock.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "finance/fundsledger.h"
#include "schema/passwordhash.h"
#include "schema/tables.h"

#include <QDate>
#include <cmath>

namespace cropdesk::personnel {

const QString Personnel::kMissingDetails = QStringLiteral("请输入职工信息！");
const QString Personnel::kBadBirthDate = QStringLiteral("出生年月格式错误，正确格式“2015-01-01”");
const QString Personnel::kLastStaff =
    QStringLiteral("现在是最后一个职工了，请先增加一个职工后再删除此职工，否则将无法登陆系统！");
const QString Personnel::kNoStaffSelected = QStringLiteral("请选择一条职工信息！");
const QString Personnel::kMissingWage = QStringLiteral("请输入修改信息！");
const QString Personnel::kAlreadyPaid = QStringLiteral("本月工资已发，不要重复发放！");
const QString Personnel::kOverBalance = finance::FundsLedger::overBalanceMessage();
const QString Personnel::kChanged = QStringLiteral("已完成修改！");
const QString Personnel::kTransferred = QStringLiteral("已完成人事调动！");
const QString Personnel::kWageType = QStringLiteral("职工工资");
const QString Personnel::kNegativeNet = QStringLiteral("扣款大于应发工资，实发工资不能为负数，请重新输入！");
const QString Personnel::kNothingToPay = QStringLiteral("实发工资合计必须大于零，无法发放工资！");

namespace {

const QString kStaffColumns =
    QStringLiteral("\"ID\", 姓名, 性别, 出生年月, 所属类型, 所属单位, 所属部门, 职务, 职称, 学历, 身份证");
const QString kDetailColumns = QStringLiteral("姓名, 性别, 出生年月, 职务, 职称, 学历, 身份证");
// COALESCE turns NULL into '', so an empty filter text matches both NULL and empty columns.
// Parameters must be bound in the order type, department, unit.
const QString kPlacement = QStringLiteral(
    "COALESCE(所属类型, '') = ? AND COALESCE(所属部门, '') = ? AND COALESCE(所属单位, '') = ?");

// Each distinct trimmed `column` of `table`, in the order of first storing.
QStringList distinctTexts(const db::Connection& connection, const QString& column, const QString& table,
                          const QString& where = {}, const QVariantList& params = {})
{
    // Groups by the trimmed text and orders each group by its smallest row key. For example, "东区 "
    // stored first and "东区" stored later give one "东区" at the first one's place. `where` is pasted
    // directly before GROUP BY, so it must start with a space.
    return db::distinctTexts(connection,
                             QStringLiteral("SELECT trim(%1) FROM %2%3 GROUP BY trim(%1) ORDER BY min(%4)")
                                 .arg(column, table, where, db::Dialect::rowKey()),
                             params);
}

db::Selection filtered(const QString& select, const std::optional<StaffFilter>& filter)
{
    // The order column is the row-key alias, so rows are shown in the order they were stored.
    db::Selection selection{select, {}, db::Dialect::rowKeyAlias()};
    if (filter) {
        selection.sql += QStringLiteral(" WHERE ") + kPlacement;
        // Filter texts are trimmed, while kPlacement compares the stored columns untrimmed. add
        // and transfer store these columns trimmed.
        selection.params = {filter->type.trimmed(), filter->department.trimmed(), filter->unit.trimmed()};
    }
    return selection;
}

// A sum of whole cents as yuan; NULL (no row counted) stays empty.
std::optional<double> optionalCents(const QVariant& value)
{
    // A SUM over no rows is NULL. It becomes an empty value rather than 0, so the label shows a
    // blank.
    if (value.isNull())
        return std::nullopt;
    return db::fromCents(value.toLongLong());
}

// Net, gross and deduction sums, each summed exactly in cents.
QString wageSums()
{
    QStringList sums;
    // The order net, gross, deductions is the order in which totals() fills WageTotals by
    // position.
    for (const char* column : {"实发工资", "应发工资", "应扣工资"})
        sums << db::sumOfCents(db::centsOf(QString::fromUtf8(column)));
    return QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM gzxx");
}

// The values follow kDetailColumns one for one. checkDetailWidths pairs them by index, and the
// INSERT and UPDATE placeholders expect this order.
QVariantList detailValues(const StaffDetails& details)
{
    return {details.name.trimmed(),    details.sex.trimmed(),   details.birth.trimmed(),
            details.post.trimmed(),    details.title.trimmed(), details.education.trimmed(),
            details.idNumber.trimmed()};
}

void checkDetailWidths(const StaffDetails& details)
{
    const QString table = QStringLiteral("zgxx");
    const QStringList columns = kDetailColumns.split(QStringLiteral(", "));
    const QVariantList values = detailValues(details);
    for (int i = 0; i < columns.size(); ++i)
        schema::checkWidth(table, columns.at(i), values.at(i).toString(), columns.at(i));
    // The name is checked against gzxx as well, because add and change copy it into the wage
    // record.
    schema::checkWidth(QStringLiteral("gzxx"), QStringLiteral("姓名"), details.name.trimmed(),
                       QStringLiteral("姓名"));
}

void checkPlacementWidths(const QString& type, const QString& department, const QString& unit)
{
    // Both tables carry the placement, so each value must fit the column in both. The third
    // argument is the caption used in the message.
    for (const QString& table : {QStringLiteral("zgxx"), QStringLiteral("gzxx")}) {
        schema::checkWidth(table, QStringLiteral("所属类型"), type, QStringLiteral("人员类型"));
        schema::checkWidth(table, QStringLiteral("所属部门"), department, QStringLiteral("部门"));
        schema::checkWidth(table, QStringLiteral("所属单位"), unit, QStringLiteral("单位"));
    }
}

} // namespace

QStringList wageColumns()
{
    return {QStringLiteral("基础工资"),     QStringLiteral("岗位工资"),       QStringLiteral("加班工资"),
            QStringLiteral("住房补贴"),     QStringLiteral("效益工资"),       QStringLiteral("地区补贴"),
            QStringLiteral("工龄工资"),     QStringLiteral("其他1"),          QStringLiteral("其他2"),
            QStringLiteral("医疗保险扣款"), QStringLiteral("住房公积金扣款"), QStringLiteral("养老保险扣款"),
            QStringLiteral("其他扣款")};
}

QStringList wageCaptions()
{
    return wageColumns();
}

// components.value(i) is 0 for an index past the end, so a short list counts the missing
// components as zero. Net is the unrounded gross minus each deduction, and all three figures are
// rounded separately. For example, allowances 1000 and 200.5 with a 100 deduction give gross
// 1200.5, deductions 100 and net 1100.5.
WageFigures computeWage(const QList<double>& components)
{
    WageFigures figures;
    for (int i = 0; i < kAllowances; ++i)
        figures.gross += components.value(i);
    figures.net = figures.gross;
    for (int i = kAllowances; i < kWageComponents; ++i) {
        figures.deductions += components.value(i);
        figures.net -= components.value(i);
    }
    // Stored as shown, to the cent: 0.1 + 0.2 is 0.3, not 0.30000000000000004.
    figures.gross = db::roundToCents(figures.gross);
    figures.deductions = db::roundToCents(figures.deductions);
    figures.net = db::roundToCents(figures.net);
    return figures;
}

QString totalsLabel(const WageTotals& totals)
{
    // An empty total is shown as blank text between its caption and "元".
    const auto text = [](const std::optional<double>& value) {
        return value ? db::formatNumber(*value) : QString();
    };
    return QStringLiteral("(合计): 应发:") + text(totals.gross) + QStringLiteral("元 应扣:") +
           text(totals.deductions) + QStringLiteral("元 实发:") + text(totals.net) + QStringLiteral("元");
}

Personnel::Personnel(db::Connection& connection, QString initialPassword)
    : m_connection(connection), m_initialPassword(std::move(initialPassword))
{
}

QStringList Personnel::units() const
{
    return distinctTexts(m_connection, QStringLiteral("单位名称"), QStringLiteral("bm"));
}

QStringList Personnel::departments(const QString& unit) const
{
    return distinctTexts(m_connection, QStringLiteral("部门名称"), QStringLiteral("bm"),
                         QStringLiteral(" WHERE trim(单位名称) = ?"), {unit.trimmed()});
}

QStringList Personnel::allDepartments() const
{
    return distinctTexts(m_connection, QStringLiteral("部门名称"), QStringLiteral("bm"));
}

QStringList Personnel::staffTypes() const
{
    return distinctTexts(m_connection, QStringLiteral("人员类型"), QStringLiteral("rylx"));
}

db::Selection Personnel::staff(const std::optional<StaffFilter>& filter) const
{
    return filtered(QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") +
                        kStaffColumns + QStringLiteral(" FROM zgxx"),
                    filter);
}

db::Selection Personnel::wages(const std::optional<StaffFilter>& filter) const
{
    return filtered(QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") +
                        schema::table(QStringLiteral("gzxx")).columnNames().join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM gzxx"),
                    filter);
}

db::Selection Personnel::numbered(const db::Selection& shown)
{
    return db::numbered(shown);
}

std::optional<StaffRecord> Personnel::staffAt(qint64 rowKey) const
{
    // Ten columns: the seven details, then type, department and unit. The loop below reads them by
    // index into `fields` in exactly this order.
    db::Query query(m_connection, QStringLiteral("SELECT ") + kDetailColumns +
                                      QStringLiteral(", 所属类型, 所属部门, 所属单位 FROM zgxx") + db::Dialect::whereRowKey());
    query.bind(rowKey).exec();
    if (!query.next())
        return std::nullopt;
    StaffRecord record;
    QString* fields[] = {&record.details.name,     &record.details.sex,
                         &record.details.birth,    &record.details.post,
                         &record.details.title,    &record.details.education,
                         &record.details.idNumber, &record.type,
                         &record.department,       &record.unit};
    for (int i = 0; i < 10; ++i)
        *fields[i] = db::readText(query.value(i));
    return record;
}

std::optional<WageRecord> Personnel::wageAt(qint64 rowKey) const
{
    db::Query query(m_connection, QStringLiteral("SELECT 姓名, ") + wageColumns().join(QStringLiteral(", ")) +
                                      QStringLiteral(", 应发工资, 应扣工资, 实发工资 FROM gzxx") + db::Dialect::whereRowKey());
    query.bind(rowKey).exec();
    if (!query.next())
        return std::nullopt;
    WageRecord record;
    record.name = db::readText(query.value(0));
    // Columns 1 to 13 are the components, and 14 to 16 are gross, deductions and net, following
    // the SELECT list.
    for (int i = 1; i <= kWageComponents; ++i)
        record.components << query.value(i).toDouble();
    record.figures = {query.value(14).toDouble(), query.value(15).toDouble(), query.value(16).toDouble()};
    return record;
}

WageTotals Personnel::totals() const
{
    db::Query query(m_connection, wageSums());
    query.exec();
    if (!query.next())
        return {};
    return {optionalCents(query.value(0)), optionalCents(query.value(1)), optionalCents(query.value(2))};
}

// Matches one type and department in any unit.
WageTotals Personnel::totals(const QString& type, const QString& department) const
{
    db::Query query(m_connection,
                    wageSums() + QStringLiteral(" WHERE COALESCE(所属类型, '') = ? AND COALESCE(所属部门, '') = ?"));
    query.bind(type.trimmed()).bind(department.trimmed()).exec();
    if (!query.next())
        return {};
    return {optionalCents(query.value(0)), optionalCents(query.value(1)), optionalCents(query.value(2))};
}

std::optional<QString> Personnel::checkDetails(const StaffDetails& details)
{
    // Only the length is tested: exactly ten characters after trimming. "2015-1-1" is refused,
    // while "2015-01-01" passes.
    if (details.birth.trimmed().size() != 10)
        return kBadBirthDate;
    return std::nullopt;
}

db::Outcome Personnel::add(const StaffFilter& placement, const StaffDetails& details)
{
    const QString type = placement.type.trimmed();
    const QString department = placement.department.trimmed();
    const QString unit = placement.unit.trimmed();
    // The unit may be empty, but the name, type and department may not.
    if (details.name.trimmed().isEmpty() || type.isEmpty() || department.isEmpty())
        return db::Outcome::refused(kMissingDetails);
    if (const auto refusal = checkDetails(details))
        return db::Outcome::refused(*refusal);
    // The width checks run before the transaction opens, so a value that does not fit stops the
    // action before anything is written.
    checkDetailWidths(details);
    checkPlacementWidths(type, department, unit);

    db::Transaction transaction(m_connection);
    QVariantList staffValues = detailValues(details);
    // Eleven values for eleven placeholders: the seven details, type, department, unit, and the
    // hash of the initial password.
    staffValues << type << department << unit << schema::PasswordHash::hash(m_initialPassword);
    db::execute(
        m_connection,
        QStringLiteral("INSERT INTO zgxx (") + kDetailColumns +
            QStringLiteral(", 所属类型, 所属部门, 所属单位, 密码) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        staffValues);

    // The wage row gets the same trimmed name and placement as the staff row, which is what later
    // pairs the two. It is dated today.
    QVariantList wageValues{details.name.trimmed(), type, department, unit,
                            db::dateValue(core::Clock::today())};
    QStringList zeroColumns = wageColumns();
    zeroColumns << QStringLiteral("应发工资") << QStringLiteral("应扣工资") << QStringLiteral("实发工资");
    // Adds one zero for each of the 13 components and for gross, deductions and net, 16 in all.
    // The placeholder list is then built from wageValues' size, 21.
    for (qsizetype i = 0; i < zeroColumns.size(); ++i)
        wageValues << 0.0;
    db::execute(m_connection,
                QStringLiteral("INSERT INTO gzxx (姓名, 所属类型, 所属部门, 所属单位, 发放工资时间, ") +
                    zeroColumns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                    QStringList(wageValues.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                    QLatin1Char(')'),
                wageValues);
    // Both inserts are committed together.
    transaction.commit();
    return db::Outcome::finished();
}

// The SET values are bound first, then type, department, unit and name for the lookup. The
// subquery picks the smallest matching row key, so at most one wage row changes.
void Personnel::moveWage(const StaffRecord& from, const QString& assignments, const QVariantList& values)
{
    // Two staff records with the same four values have two wage records that cannot be told
    // apart; the action changes one of them, as it changes one staff record.
    QVariantList params = values;
    params << from.type << from.department << from.unit << from.details.name;
    db::execute(m_connection,
                QStringLiteral("UPDATE gzxx SET ") + assignments + QStringLiteral(" WHERE ") +
                    db::Dialect::rowKey() + QStringLiteral(" = (SELECT min(") + db::Dialect::rowKey() +
                    QStringLiteral(") FROM gzxx WHERE ") + kPlacement +
                    QStringLiteral(" AND COALESCE(姓名, '') = ?)"),
                params);
}

db::Outcome Personnel::remove(const db::PickedRow& picked)
{
    db::Transaction transaction(m_connection);
    // Two workstations deleting the last two staff at once must not both succeed.
    m_connection.dialect().lockKeyInTransaction(m_connection, QStringLiteral("gzxx"));
    // The count is read under the lock. When exactly one wage row is left, deleting is refused.
    if (db::scalar(m_connection, QStringLiteral("SELECT count(*) FROM gzxx")).toLongLong() == 1)
        return db::Outcome::refused(kLastStaff);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("zgxx"), picked, kNoStaffSelected))
        return db::Outcome::refused(*refusal);
    const auto staff = staffAt(picked.key);
    // A staff row with an empty name is treated as not selected.
    if (!staff || staff->details.name.isEmpty())
        return db::Outcome::refused(kNoStaffSelected);
    // The wage row is deleted first, found by the stored placement and name (lowest key). The
    // staff row is then deleted by its own key.
    db::execute(m_connection,
                QStringLiteral("DELETE FROM gzxx WHERE ") + db::Dialect::rowKey() +
                    QStringLiteral(" = (SELECT min(") + db::Dialect::rowKey() +
                    QStringLiteral(") FROM gzxx WHERE ") + kPlacement +
                    QStringLiteral(" AND COALESCE(姓名, '') = ?)"),
                {staff->type, staff->department, staff->unit, staff->details.name});
    db::execute(m_connection, QStringLiteral("DELETE FROM zgxx") + db::Dialect::whereRowKey(), {picked.key});
    transaction.commit();
    return db::Outcome::finished();
}

db::Outcome Personnel::change(const db::PickedRow& picked, const StaffDetails& details)
{
    // Birth date, name and widths are checked before the transaction, so these refusals touch
    // nothing.
    if (const auto refusal = checkDetails(details))
        return db::Outcome::refused(*refusal);
    // A nameless record could no longer log in nor be found by its wage record.
    if (details.name.trimmed().isEmpty())
        return db::Outcome::refused(kMissingDetails);
    checkDetailWidths(details);

    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("zgxx"), picked, kNoStaffSelected))
        return db::Outcome::refused(*refusal);
    const auto staff = staffAt(picked.key);
    if (!staff)
        return db::Outcome::refused(kNoStaffSelected);
    // The wage row is renamed before zgxx is updated, because the lookup needs the old name and
    // placement read into `staff`. When the stored name is empty, no wage row is renamed.
    if (!staff->details.name.isEmpty())
        moveWage(*staff, QStringLiteral("姓名 = ?"), {details.name.trimmed()});
    QVariantList values = detailValues(details);
    values << picked.key;
    db::execute(
        m_connection,
        QStringLiteral("UPDATE zgxx SET 姓名 = ?, 性别 = ?, 出生年月 = ?, 职务 = ?, 职称 = ?, 学历 = ?, "
                       "身份证 = ?") +
            db::Dialect::whereRowKey(),
        values);
    transaction.commit();
    return db::Outcome::finished(kChanged);
}

db::Outcome Personnel::transfer(const db::PickedRow& picked, const QString& unit, const QString& department,
                                const QString& type)
{
    const QString newUnit = unit.trimmed();
    const QString newDepartment = department.trimmed();
    const QString newType = type.trimmed();
    // Empty new values are not refused. Only their widths are checked.
    checkPlacementWidths(newType, newDepartment, newUnit);

    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("zgxx"), picked, kNoStaffSelected))
        return db::Outcome::refused(*refusal);
    const auto staff = staffAt(picked.key);
    if (!staff || staff->details.name.isEmpty())
        return db::Outcome::refused(kNoStaffSelected);
    // The wage row moves first, found by the old placement, and then the staff row takes the same
    // new values.
    moveWage(*staff, QStringLiteral("所属单位 = ?, 所属部门 = ?, 所属类型 = ?"),
             {newUnit, newDepartment, newType});
    db::execute(m_connection,
                QStringLiteral("UPDATE zgxx SET 所属单位 = ?, 所属部门 = ?, 所属类型 = ?") + db::Dialect::whereRowKey(),
                {newUnit, newDepartment, newType, picked.key});
    transaction.commit();
    return db::Outcome::finished(kTransferred);
}

db::Outcome Personnel::changeWage(const db::PickedRow& wage, const QString& name, const QStringList& components)
{
    // Only the name and the first component must be non-blank. The name is not written to the
    // record.
    if (name.trimmed().isEmpty() || components.value(0).trimmed().isEmpty())
        return db::Outcome::refused(kMissingWage);
    const QStringList captions = wageCaptions();
    QList<double> amounts;
    for (int i = 0; i < kWageComponents; ++i) {
        // Each component is parsed under its caption. The first one that fails refuses the whole
        // edit with its message.
        const db::TypedNumber amount = db::readNumber(captions.at(i), components.value(i));
        if (!amount.ok())
            return db::Outcome::refused(amount.refusal);
        amounts << amount.value;
    }
    const WageFigures figures = computeWage(amounts);
    db::checkMagnitude(QStringLiteral("应发工资"), figures.gross);
    db::checkMagnitude(QStringLiteral("应扣工资"), figures.deductions);
    // Only gross and deductions are checked against the number limit, while a net below zero is
    // refused.
    if (figures.net < 0)
        return db::Outcome::refused(kNegativeNet);

    QStringList assignments;
    // Values follow the placeholders: the date, the 13 components, gross, deductions, net, then
    // the row key.
    QVariantList values{db::dateValue(core::Clock::today())};
    for (int i = 0; i < kWageComponents; ++i) {
        assignments << wageColumns().at(i) + QStringLiteral(" = ?");
        values << amounts.at(i);
    }
    values << figures.gross << figures.deductions << figures.net << wage.key;

    // The transaction opens only after parsing, so parse refusals never touch the database.
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("gzxx"), wage, kMissingWage))
        return db::Outcome::refused(*refusal);
    db::Query update(m_connection, QStringLiteral("UPDATE gzxx SET 发放工资时间 = ?, ") +
                                       assignments.join(QStringLiteral(", ")) +
                                       QStringLiteral(", 应发工资 = ?, 应扣工资 = ?, 实发工资 = ?") +
                                       db::Dialect::whereRowKey());
    update.bindAll(values).exec();
    // If the row vanished between the pick check and the update, nothing was affected and the edit
    // is refused.
    if (update.rowsAffected() == 0)
        return db::Outcome::refused(kMissingWage);
    transaction.commit();
    return db::Outcome::finished();
}

QString Personnel::monthNote()
{
    // The month is padded to two digits, e.g. June gives "06月工资".
    return QStringLiteral("%1月工资").arg(core::Clock::today().month(), 2, 10, QLatin1Char('0'));
}

bool Personnel::paidThisMonth() const
{
    // The note names the month only; the booking's date supplies the year, so last year's
    // payment of the same month does not count.
    const QDate today = core::Clock::today();
    // The dates run from this year's January 1 up to, but not including, next year's January 1.
    // Notes are compared trimmed.
    const QDate yearStart(today.year(), 1, 1);
    return db::scalar(
               m_connection,
               QStringLiteral("SELECT count(*) FROM zj WHERE trim(备注) = ? AND 时间 >= ? AND 时间 < ?"),
               {monthNote(), db::dateValue(yearStart), db::dateValue(yearStart.addYears(1))})
               .toLongLong() > 0;
}

qint64 Personnel::netTotalCents() const
{
    // Summed in whole cents, exact however many staff there are.
    return db::scalar(m_connection, QStringLiteral("SELECT ") + db::sumOfCents(db::centsOf(QStringLiteral("实发工资"))) +
                                        QStringLiteral(" FROM gzxx"))
        .toLongLong();
}

// The default-constructed Outcome is what pay treats as accepted, so no refusal means payment may
// go ahead.
db::Outcome Personnel::checkPay() const
{
    if (paidThisMonth())
        return db::Outcome::refused(kAlreadyPaid);
    // A payment of nothing, or of less, would book no expenditure (or an income).
    if (netTotalCents() <= 0)
        return db::Outcome::refused(kNothingToPay);
    return {};
}

db::Outcome Personnel::pay()
{
    db::Transaction transaction(m_connection);
    // One payment per month even when two workstations press the button together, and no
    // other balance-tested expenditure between the balance read and the booking.
    m_connection.dialect().lockKeyInTransaction(m_connection, finance::FundsLedger::balanceLockKey());
    if (const db::Outcome refusal = checkPay(); !refusal.accepted())
        return refusal;
    // The total is read again under the lock, after checkPay, so the amount booked is the one just
    // checked. For example, 123456 cents gives 1234.56.
    const qint64 cents = netTotalCents();
    const double total = db::fromCents(cents);
    db::checkMagnitude(QStringLiteral("实发工资合计"), total);
    finance::FundsLedger ledger(m_connection);
    // When the balance does not cover the total, the function returns without committing, so
    // nothing is posted.
    if (!ledger.covers(total))
        return db::Outcome::refused(kOverBalance);
    const QString note = monthNote();
    // The payment is booked as a negative amount of type 职工工资 with the month note. paidThisMonth
    // finds it later by that note and the booking date.
    ledger.post(kWageType, -total, core::Clock::today(), note);
    transaction.commit();
    return db::Outcome::finished(note + QStringLiteral("发放成功，并已入账！"));
}

} // namespace cropdesk::personnel
