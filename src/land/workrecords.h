#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::land {

// One piece of field work as the window's fields hold it.
struct WorkEntry
{
    QString plot;                 // 土地/单株编号, or "（与土地无关）"
    QString work;                 // 工作
    QString people;               // 参加人数, digits; empty counts as 0
    QString responsible;          // 责任人
    QString state;                // 是否完成了此工作
    QString note;                 // 备注
    QString quantity;             // material used; empty or "0" when none
    std::optional<db::PickedRow> lot; // the stock lot the material comes from, as the grid showed it
};

// The log of field work (gzjd). A record that used a material issues it from its stock lot in
// the same transaction, so the record, the lot's reduction and the issue line land together or
// not at all; deleting the record puts exactly what it took back into stock.
class WorkRecords
{
public:
    static const QString kUnrelatedPlot;      // "（与土地无关）"
    static const QStringList kStates;         // "未完成", "已完成"
    static const QString kRepeat;             // "请不要重复记录！"
    static const QString kNotEnoughStock;     // "库存商品数量不足！"
    static const QString kIssued;             // "此生产资料已自动出库！"
    static const QString kNoRecord;           // "已经没有记录了！"
    static const QString kIssueLineGone;      // the record's issue line was not found; restocked anyway
    static const QString kNoMaterialQuestion; // "你确定没有使用生产资料？"
    static const QString kWageQuestionTitle;  // "是否登记人工工资记录？"
    static const QString kWageQuestion;
    static const QString kRemoveQuestionTitle; // "你确定要删除此工作进度记录？"
    static const QString kRemoveQuestion;
    static const QString kRemoveWageQuestionTitle; // "是否要删除此工作产生的人工工资记录？"
    static const QString kRemoveWageQuestion;
    static const QString kRestockNote; // "误出库并重新入库商品"

    explicit WorkRecords(db::Connection& connection);

    // Whether a typed count of people asks about wages: neither empty nor "0".
    static bool hasPeople(const QString& people);
    // Whether a typed quantity means a material was used: neither empty nor zero ("0", "0.0").
    static bool usesMaterial(const QString& quantity);

    // The record grid: all records in the order stored, or one plot's, ordered by time.
    db::Selection records(const QString& plot = {}) const;
    // Stock lots usable here (seed and seedlings are planted instead), the fullest first.
    db::Selection stock() const;
    // All plantings.
    db::Selection plantings() const;

    QStringList plots() const;                          // "（与土地无关）", then each plot identifier
    QStringList responsible(const QString& plot) const; // the staff the plot is allocated to
    QStringList workTypes() const;

    // "记录工作" at `now`: refused as a repeat of a record of the same day, or when the lot
    // holds too little or changed since it was picked (db::rowChangedText()); otherwise stores the
    // record, and with a material issues it. Input that
    // cannot be stored as typed throws db::InputError before anything is written.
    db::Outcome record(const WorkEntry& entry, const QDateTime& now);
    // "删除工作记录" on `today`: removes the picked record and, when it used a material, its issue
    // line, restocking that quantity as a new lot. When the issue line is not found the record's
    // own quantity is restocked and the done message is kIssueLineGone. Refused, changing nothing,
    // when the record changed since it was picked (db::rowChangedText()) or is gone.
    db::Outcome remove(const std::optional<db::PickedRow>& record, const QDate& today);

private:
    db::Connection& m_connection;
};

} // namespace cropdesk::land
