#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::personnel {

// The three search lists: staff type, department and unit. Empty texts are compared as they
// stand, as the lists show them.
struct StaffFilter
{
    QString type;
    QString department;
    QString unit;
};

// The seven fields of a staff record the basic view edits.
struct StaffDetails
{
    QString name;      // 姓名
    QString sex;       // 性别
    QString birth;     // 出生年月, "yyyy-mm-dd"
    QString post;      // 职务
    QString title;     // 职称
    QString education; // 学历
    QString idNumber;  // 身份证
};

// A staff record as the grid row shows it: its own fields and where it belongs.
struct StaffRecord
{
    StaffDetails details;
    QString type;
    QString department;
    QString unit;
};

// The thirteen wage components in the order of the entry fields: nine allowances, then four
// deductions.
inline constexpr int kWageComponents = 13;
inline constexpr int kAllowances = 9;
QStringList wageColumns();
// The entry fields' captions of the thirteen components.
QStringList wageCaptions();

// Gross, deductions and net of a set of components, summed left to right in field order and
// rounded to the cent.
struct WageFigures
{
    double gross = 0;      // 应发工资
    double deductions = 0; // 应扣工资
    double net = 0;        // 实发工资
};
WageFigures computeWage(const QList<double>& components);

// The sums of the wage records the totals label reports, summed in whole cents; empty when no
// record counts.
struct WageTotals
{
    std::optional<double> net;
    std::optional<double> gross;
    std::optional<double> deductions;
};
// "(合计): 应发:" + gross + "元 应扣:" + deductions + "元 实发:" + net + "元".
QString totalsLabel(const WageTotals& totals);

// One wage record: its name, components and figures.
struct WageRecord
{
    QString name;
    QList<double> components;
    WageFigures figures;
};

// The staff records (zgxx, also the login users) and their wage records (gzxx) behind the
// personnel screen. A wage record belongs to the staff record with the same name, type,
// department and unit; every action keeps the two in step in one transaction.
class Personnel
{
public:
    static const QString kMissingDetails;  // "请输入职工信息！"
    static const QString kBadBirthDate;    // "出生年月格式错误，正确格式“2015-01-01”"
    static const QString kLastStaff;       // "现在是最后一个职工了，…"
    static const QString kNoStaffSelected; // "请选择一条职工信息！"
    static const QString kMissingWage;     // "请输入修改信息！"
    static const QString kAlreadyPaid;     // "本月工资已发，不要重复发放！"
    static const QString kOverBalance;     // "超出结余资金，无法出账！"
    static const QString kChanged;         // "已完成修改！"
    static const QString kTransferred;     // "已完成人事调动！"
    static const QString kWageType;        // "职工工资", the ledger type of a payment
    static const QString kNegativeNet;     // a wage edit whose deductions exceed the gross
    static const QString kNothingToPay;    // a payment whose net total is not above zero

    // `initialPassword` is what new staff log in with until they change it.
    Personnel(db::Connection& connection, QString initialPassword);

    // The pick lists: distinct values in the order they were stored.
    QStringList units() const;
    QStringList departments(const QString& unit) const;
    QStringList allDepartments() const;
    QStringList staffTypes() const;

    // The basic view's rows, without the password: rowkey (hidden), ID, 姓名, 性别, 出生年月,
    // 所属类型, 所属单位, 所属部门, 职务, 职称, 学历, 身份证. All of them, or those of a filter.
    db::Selection staff(const std::optional<StaffFilter>& filter = std::nullopt) const;
    // The wage view's rows: rowkey (hidden) and every column of gzxx.
    db::Selection wages(const std::optional<StaffFilter>& filter = std::nullopt) const;
    // The rows of a shown selection with a running number "编号" in front, for the printouts.
    static db::Selection numbered(const db::Selection& shown);

    std::optional<StaffRecord> staffAt(qint64 rowKey) const;
    std::optional<WageRecord> wageAt(qint64 rowKey) const;

    // Sums over all wage records, or those of one type and department in every unit.
    WageTotals totals() const;
    WageTotals totals(const QString& type, const QString& department) const;

    // "新增职工": one staff record with the initial password and one wage record of zeros,
    // dated today.
    db::Outcome add(const StaffFilter& placement, const StaffDetails& details);
    // "删除职工": the picked staff record and its wage record. Refused while only one wage record
    // is left in the whole account set. Every action on a picked record is refused when the record
    // changed since it was picked (db::rowChangedText()) or is gone.
    db::Outcome remove(const db::PickedRow& staff);
    // "修改职工信息": renames the wage record along with the staff record.
    db::Outcome change(const db::PickedRow& staff, const StaffDetails& details);
    // "确定人事变动": moves the staff record and its wage record to another unit, department
    // and type.
    db::Outcome transfer(const db::PickedRow& staff, const QString& unit, const QString& department,
                         const QString& type);
    // "修改工资": the thirteen components as typed; computes the figures, dates the record today.
    // Refused when a component is not a number or the net pay would fall below zero; figures
    // beyond db::kNumberLimit throw db::InputError.
    db::Outcome changeWage(const db::PickedRow& wage, const QString& name, const QStringList& components);

    // Whether this month's wages of this year are booked already.
    bool paidThisMonth() const;
    // The refusals of "发工资" that come before its question: already paid this month, or a net
    // total not above zero.
    db::Outcome checkPay() const;
    // "发工资": one expenditure of the whole net total, refused when already paid this month,
    // when the total is not above zero or when the balance does not cover it.
    db::Outcome pay();
    // The note of this month's payment, e.g. "06月工资".
    static QString monthNote();

private:
    qint64 netTotalCents() const;
    static std::optional<QString> checkDetails(const StaffDetails& details);
    std::optional<StaffRecord> lockedStaff(qint64 rowKey) const;
    void moveWage(const StaffRecord& from, const QString& assignments, const QVariantList& values);

    db::Connection& m_connection;
    QString m_initialPassword;
};

} // namespace cropdesk::personnel
