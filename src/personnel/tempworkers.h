#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::personnel {

// The register's entry row, as typed.
struct WorkerEntry
{
    QString name;     // 姓名
    QString sex;      // 性别
    QString age;      // 年龄, digits; empty stores 0
    QString idNumber; // 身份证
};

// A worker as the wage window shows it.
struct Worker
{
    qint64 number = 0; // 编号
    QString name;
    QString sex;
    int age = 0;
};

// Piece wages (jjgz) or time wages (jsgz).
enum class WageKind
{
    Piece,
    Time
};

// "日工资" (a calendar day of 时间) or "月工资" (a calendar month).
enum class SettlementSpan
{
    Day,
    Month
};

// One "记录" of the wage window, as typed. `measure` is 数量 (piece) or 时长 (time); `weather`
// counts for time wages only.
struct WageEntry
{
    QString number; // 输入编号
    QString measure;
    QString price;
    QString allowance;
    QString deduction;
    QString work;
    QString plot;
    QString note;
    QString weather;
};

// A half-open range of 时间: from ≤ 时间 < to.
struct Period
{
    QDateTime from;
    QDateTime to;
};

// What "查询/结算 工资" shows before it asks: the unsettled rows of the period and the status line.
struct SettlementView
{
    db::Selection rows;
    qint64 count = 0;
    double total = 0;
    QString status;   // e.g. "此日未结算计件工资合计：35元"
    QString nothing;  // "此日没有未结算的工资！" or "此月没有未结算的工资！"
    QString question; // e.g. "你要结算此日计件工资吗？"
};

// A finished settlement: the wage sheet's title, total and rows (one per worker and work type,
// or per worker and price per hour), all from exactly the rows that were marked paid.
struct WageSheet
{
    QString title;     // e.g. "2026年06月15日临工计件工资表"
    QString totalLine; // "合计金额：" + total + "元"
    QString madeAt;    // the moment of settling, as the sheet prints it
    QStringList columns; // 编号, 姓名, 性别, 年龄, then 工作 (piece) or 小时, 单价 (time), 补贴, 扣款, 工资
    QList<QVariantList> rows;
};

// The temporary workers (lg) and their piece and time wages (jjgz, jsgz): the register, the
// wage rows, and the settlement of a day or a month into the funds ledger.
class TempWorkers
{
public:
    static const QString kDuplicate;           // "系统中有同名临工！"
    static const QString kIncomplete;          // a name or sex missing (the window then does nothing)
    static const QString kBadNumber;           // a 编号 that is not a whole number
    static const QString kBadAge;              // an age that is not a whole number
    static const QString kNoWorker;            // "请输入一个存在的临工编号！"
    static const QString kMissingPiece;        // "请输入数量或单价！"
    static const QString kMissingTime;         // "请输入相关信息！"
    static const QString kOnlyUnpaid;          // "只容许删除未发工资的记录！"
    static const QString kNotPositive;         // a settlement whose total is not above zero
    static const QString kSettleQuestionTitle; // "要结算吗？"
    static const QString kUnrelatedPlot;       // "（与土地无关）"
    static const QString kUnpaid;              // "未发"
    static const QString kPaid;                // "已发"

    explicit TempWorkers(db::Connection& connection);

    // ---- register ----

    // rowkey (hidden), 编号, 姓名, 性别, 年龄, 身份证; all workers in the order stored.
    db::Selection workers() const;
    // "查询": by trimmed name and/or number (empty texts do not filter). A number that is not a
    // whole number throws db::InputError with kBadNumber.
    db::Selection workers(const QString& name, const QString& number) const;
    // Whether "新增" does anything: name and sex are given.
    static bool isComplete(const WorkerEntry& entry);
    // "新增": refused with kDuplicate when a worker has the same trimmed name. Texts too long
    // for their columns and an age that is not a whole number are refused as well.
    db::Outcome add(const WorkerEntry& entry);
    // "删除" of the picked worker; refused when the row changed since it was picked or is gone.
    db::Outcome remove(const db::PickedRow& row);

    // ---- wages ----

    // The worker of a typed number; nothing for an empty, unknown or non-numeric number.
    std::optional<Worker> worker(const QString& number) const;
    // The work types (lggz) and the plots ("（与土地无关）" first, then each td 土地编号).
    QStringList workTypes() const;
    QStringList plots() const;

    // rowkey (hidden) and every column of the kind's table; all rows, or one worker's (none
    // for a number that is not one).
    db::Selection wages(WageKind kind) const;
    db::Selection wages(WageKind kind, const QString& number) const;
    // "全部已结算工资" / "全部未结算工资": the rows and the status line with their sum.
    db::Selection wagesByState(WageKind kind, bool paid) const;
    QString stateStatus(WageKind kind, bool paid) const;
    // The status line for a clicked row's worker: name + "未结算计件工资合计：" + sum + "元", or
    // "未结算计件工资合计：0元" when the worker has nothing unsettled.
    QString workerStatus(WageKind kind, qint64 number, const QString& name) const;

    // The wage of an entry: measure × price + allowance − deduction, to the cent.
    static double wage(double measure, double price, double allowance, double deduction);
    // The longest note an entry may have, so that the settlement stamp still fits its column.
    static int noteLimit();
    // "记录": one row, dated now, unsettled.
    db::Outcome record(WageKind kind, const WageEntry& entry);
    // "删除记录" of the picked row: refused with kOnlyUnpaid when it is settled (or gone), and
    // when it changed since it was picked.
    db::Outcome removeWage(WageKind kind, const db::PickedRow& row);

    // ---- settlement ----

    static Period period(SettlementSpan span, const QDate& date);
    SettlementView unsettled(WageKind kind, SettlementSpan span, const QDate& date) const;
    // Marks the unsettled rows of the period paid and books their total as one expenditure,
    // in one transaction: refused (nothing changed) when there is nothing to settle, when the
    // total is not above zero, when the balance does not cover it or when a stamped note would
    // not fit. On success `sheet` holds the wage sheet of the rows settled.
    db::Outcome settle(WageKind kind, SettlementSpan span, const QDate& date, WageSheet* sheet = nullptr);
    // The ledger type, the ledger note and the sheet title of a settlement.
    static QString ledgerType(WageKind kind);
    static QString ledgerNote(WageKind kind, SettlementSpan span, const QDate& date);
    static QString sheetTitle(WageKind kind, SettlementSpan span, const QDate& date);
    // What a settlement appends to each row's note, e.g. "(2026-6-3 17:05:11 结算)".
    static QString settlementStamp(const QDateTime& moment);

private:
    db::Connection& m_connection;
};

} // namespace cropdesk::personnel
