#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"
#include "stock/materialsstock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::stock {

// What an issue line records besides the lot and the quantity.
struct IssueDetails
{
    // The pick list 出库单号: an existing number, or "新的出库单" (or empty) for a new one.
    QString issueNumber;
    QString handledBy; // 经办人
    QDate issuedOn;    // 出库日期
    QString note;      // 备注
};

struct IssueResult
{
    db::Outcome outcome;
    QString issueNumber;     // the number the line was stored under
    double remaining = 0;    // what is left of the lot
    bool lotRemoved = false; // the lot was used up and deleted
    bool issued() const { return outcome.accepted(); }
};

// Damage or loss registered on one lot.
struct DamageLine
{
    QString quantityText;  // 商品数量, a whole number
    QString description;   // 情况说明
    QString registeredBy;  // the current user
    bool wholeConfirmed = false; // the user agreed that the whole lot is lost
};

struct DamageResult
{
    enum class Status
    {
        Registered,
        NoLot, // none chosen, or it changed since it was picked or is gone: `message` says which
        MissingInput,
        TooLarge,
        ConfirmWhole // the whole lot would go: ask, then register again with wholeConfirmed
    };
    Status status = Status::Registered;
    QString message;
    bool lotRemoved = false;
    bool registered() const { return status == Status::Registered; }
};

// The stock query: type and name, each ignored when empty.
struct StockQuery
{
    QString type;
    QString name;
};

// The issue query of "出库查询统计".
struct IssueQuery
{
    bool byName = false; // "按名称": the name, unless none is chosen
    bool byDate = false; // "按出库时间": from and to, both days included
    QString name;
    QDate from;
    QDate to;
};

// Issuing production materials from stock lots (sprk) into issue lines (spck), registering damage
// (spps) and the lists the stock window shows. A lot is always named by its hidden row key, so the
// lot reduced is exactly the one chosen even among identical rows. Quantities change by guarded
// relative updates inside the action's transaction: two workstations issuing from one lot at once
// can never take more than it holds, and a lot whose rest reaches zero is removed.
class MaterialsIssue
{
public:
    static const QString kNewIssue;             // "新的出库单"
    static const QString kMissingUnitOrQuantity; // "请选择库存的商品或输入商品的单位或数量！"
    static const QString kMoreThanStock;        // "输入的数量大于库存的数量，请重新输入！"
    static const QString kNoLot;                // "请选择一条库存信息！"
    static const QString kMissingDamage;        // "请输入破损数量及破损情况说明！"
    static const QString kConfirmWholeDamage;   // "确定全部破损吗？"
    static const QString kDamageTooLarge;       // "输入数量此库存数量大，无法登记！"
    static const QString kRemoveQuestionTitle;  // "确定删除吗？"
    static const QString kRemoveQuestionText;   // "如果删除，请记住出库信息然后重新入库！"
    static const QString kNoIssueSelected;      // "请选择一条出库信息！"
    // Rests at or below this count as nothing: sums of typed decimals carry float noise.
    static constexpr double kNothing = 1e-9;

    explicit MaterialsIssue(db::Connection& connection);

    // Issues `quantity` from the picked lot under a new or the picked issue number: the lot loses
    // the quantity (its amount follows, rest × unit price) or is deleted when nothing is left, and
    // one spck line names the lot's item. Joins the caller's transaction, so planting and work
    // records issue as part of their own action. More than the lot holds is refused, and so is a
    // lot that changed since it was picked (db::rowChangedText()) or is gone; invalid dates and
    // over-long texts throw db::InputError before anything is written.
    IssueResult issue(const db::PickedRow& lot, double quantity, const IssueDetails& details);
    // The same with the quantity as typed into the window.
    IssueResult issue(const db::PickedRow& lot, const QString& quantityText, const IssueDetails& details);

    // "破损登记" on the picked lot at `at`: a spps line, and the lot reduced (its 备注 telling of the
    // damage, its amount unchanged) or, once confirmed, deleted. A lot that changed since it was
    // picked, or is gone, is refused (NoLot).
    DamageResult damage(const db::PickedRow& lot, const DamageLine& line, const QDateTime& at);

    // "删除出库记录": deletes the picked issue line; the lot gets nothing back. Refused when the line
    // changed since it was picked or is gone.
    db::Outcome removeIssueLine(const db::PickedRow& line);

    // Rows of the stock grid (rowkey and all sprk columns) and its status line.
    db::Selection lots(const StockQuery& query) const;
    InboundSummary summarise(const StockQuery& query) const;
    // Lots whose shelf life ends within 30 days before or after `today`.
    db::Selection expiring(const QDate& today) const;
    // Rows of the issue grid and of the damage grid (latest first).
    db::Selection issues(const IssueQuery& query) const;
    db::Selection damages() const;
    // All lines of one issue number, for its slip.
    db::Selection issueSlip(const QString& number) const;

    // Pick lists, in the order first stored.
    QStringList stockTypes() const;
    QStringList stockNames(const QString& type) const;
    QStringList issuedNames() const;
    QStringList issueNumbers() const;

private:
    db::Connection& m_connection;
};

} // namespace cropdesk::stock
