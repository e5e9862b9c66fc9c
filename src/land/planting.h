#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::land {

// A planting as the window's fields hold it.
struct PlantingEntry
{
    std::optional<db::PickedRow> plot; // the td row planted on, as the plot grid showed it
    std::optional<db::PickedRow> lot;  // the seed or seedling lot (sprk) it takes from, as shown
    QString quantity;              // 种植数量, as typed
    QDate harvestDate;             // 预计采收日期
    QString handledBy;             // the current user, 经办人 of the issue line
};

// One survey of a plot or a single plant as the survey window's fields hold it.
struct SurveyEntry
{
    QString plot;     // 土地/单株编号
    QString product;  // 产品
    QString quantity; // 数量, a whole number
    QString spec;     // 规格
    QString unit;     // 单位
    QByteArray photo; // the chosen JPEG file as it is; empty for none
};

// A survey's photo and when it was taken.
struct SurveyPhoto
{
    QByteArray jpeg; // empty when the row has none
    QDateTime takenAt;
};

// Plantings and their surveys (cpzz). A planting is a plot's "原始种植信息" row; starting it issues
// its seed or seedlings from a lot of the materials stock in the same transaction, and undoing it
// deletes exactly that issue line and puts exactly its quantity back, so material never appears
// or vanishes. Surveys are "实际信息" rows of the plot; while one exists the planting can be
// neither undone nor ended. Each action runs in one transaction; refusals come back as outcomes,
// input that cannot be stored as typed throws db::InputError before anything is written.
class Planting
{
public:
    static const QString kInitial;            // "原始种植信息"
    static const QString kActual;             // "实际信息"
    static const QString kMissingQuantity;    // "请输入种植数量！"
    static const QString kAlreadyPlanted;     // "此土地已经种植，不能再种植了！"
    static const QString kNotEnoughStock;     // "库存商品数量不足！"
    static const QString kIssued;             // "此生产资料已自动出库！"
    static const QString kNoPlot;             // no plot chosen
    static const QString kCannotDeleteActual; // "在此不能删除实际信息！"
    static const QString kHasActual;          // "目前此地块还有实际信息，不能删除！"
    static const QString kHasActualNoRestart; // "目前此地块还有实际信息，不能开始新的生产周期！"
    static const QString kNoRecord;           // "已经没有记录了！"
    static const QString kIssueLineGone;     // the planting's issue line cannot be found
    static const QString kMergedAsNewLot;    // the chosen lot is gone; the material became a new lot
    static const QString kUndoQuestionTitle; // "你确定要删除此种植记录？"
    static const QString kRestockQuestion;
    static const QString kMergeQuestion;
    static const QString kFollowUpQuestionTitle; // "是否需要删除人工工资及使用的其他生产资料记录？"
    static const QString kFollowUpQuestion;
    static const QString kRestockNote;     // "误种植并重新入库商品"
    static const QString kSinglePlantHint; // "当前选择的是单株编号，种植数量只能为1."
    static const QString kPlotHint;        // "当前选择的是土地编号"

    static const QString kMissingSurvey;   // "请输入全部相关信息！"
    static const QString kSurveyConflict;  // a single plant with more than one actual row
    static const QString kNothingToDelete; // "已经没有可删除的信息了！"
    static const QString kPhotoTooLarge;   // more than kPhotoLimit bytes
    static const QString kNotJpeg;         // a file that is not a JPEG picture
    // Photos are stored as taken; a phone's photo is a few MB, a bound keeps a stray file out.
    static constexpr qint64 kPhotoLimit = 20 * 1024 * 1024;

    explicit Planting(db::Connection& connection);

    // Whether a td row's 备注 marks a single plant.
    static bool isSinglePlant(const QString& marker);
    // The refusal of a photo file's bytes (too large, no JPEG), or empty when it may be stored.
    static QString photoRefusal(const QByteArray& bytes);

    // The plot grid: td rows that are not leased out. Columns: rowkey (hidden), 所属单位, 土地编号,
    // 面积, 土壤性质, 土地类型, 每生产周期租金, 备注.
    db::Selection plots() const;
    // The materials grid: seed and seedling lots, the fullest first (rowkey and all sprk columns).
    db::Selection lots() const;
    // The planted grid: the initial rows, by plot identifier descending. Columns: rowkey (hidden),
    // 所属单位, 土地编号, 土地面积, 类型, 名称, 规格, 数量, 单位, 金额, 种植时间, 采收时间, 备注.
    db::Selection plantings() const;
    // 备注 of the td row, blanks removed; empty when it is gone.
    QString plotMarker(qint64 plotKey) const;

    // The plot, lot and planting rows below are those the user picked, as the grids showed them:
    // one that changed since is refused with db::rowChangedText(), one that is gone with the
    // action's own message, and nothing is written.

    // "添加种植记录" at `now`.
    db::Outcome plant(const PlantingEntry& entry, const QDateTime& now);
    // "删除种植记录并重新入库" on `today`: the planting goes, its issue line too, and its quantity
    // and amount come back as a new lot.
    db::Outcome restock(const std::optional<db::PickedRow>& planting, const QDate& today,
                        const QString& handledBy);
    // "删除种植记录并合并到所选生产资料中": the same, the quantity and amount added to the chosen lot
    // instead; when that lot is gone they become a new lot (done message kMergedAsNewLot).
    db::Outcome merge(const std::optional<db::PickedRow>& planting, const std::optional<db::PickedRow>& lot,
                      const QDate& today, const QString& handledBy);
    // "彻底删除种植记录": the cycle ended; the row goes, stock is not touched.
    db::Outcome removeCompletely(const std::optional<db::PickedRow>& planting);
    // "原种植记录不变新生产周期开始": the row's 种植时间 becomes `now`.
    db::Outcome restartCycle(const std::optional<db::PickedRow>& planting, const QDateTime& now);
    // The checks that come before the undo question, so the user is not asked in vain.
    db::Outcome checkUndo(const std::optional<db::PickedRow>& planting) const;
    // An edit of the planted grid's row: `column` is 种植时间 or 采收时间, `text` as typed (the short
    // form or yyyy-MM-dd, 种植时间 optionally with hh:mm:ss; empty clears the date).
    db::Outcome amend(const db::PickedRow& planting, const QString& column, const QString& text);
    static bool isAmendable(const QString& column);

    // Survey window: every planted identifier, the products planted on one.
    QStringList surveyPlots() const;
    // The first of surveyPlots(), read alone.
    QString firstSurveyPlot() const;
    QStringList surveyProducts(const QString& plot) const;
    // Whether the identifier is a single plant in the register.
    bool isSinglePlantPlot(const QString& plot) const;
    // Actual rows, all or one identifier's (and product's), by survey time then name descending.
    // Columns: rowkey (hidden), 土地编号, 土地面积, 所属单位, 类型, 名称, 规格, 数量, 单位, 调查时间,
    // 种植时间, 采收时间, 备注.
    // The photo column is never selected; photo() reads one when its row is chosen.
    db::Selection surveys(const QString& plot = {}, const QString& product = {}) const;
    SurveyPhoto photo(qint64 surveyKey) const;
    // "记录" at `now`: a new actual row, or for a single plant that has one already, that row
    // updated (its quantity kept).
    db::Outcome recordSurvey(const SurveyEntry& entry, const QDateTime& now);
    // "删除记录" of the picked survey row.
    db::Outcome removeSurvey(const std::optional<db::PickedRow>& survey);

private:
    struct Initial;
    std::optional<Initial> initialRow(qint64 key) const;
    db::Outcome undo(const std::optional<db::PickedRow>& planting,
                     const std::optional<db::PickedRow>& mergeInto, const QDate& today,
                     const QString& handledBy);
    int rowsOfPlot(const QString& plot) const;

    db::Connection& m_connection;
};

} // namespace cropdesk::land
