/*
 * Records what is planted on each td plot (cpzz rows marked 原始种植信息) and the later surveys of it
 * (rows marked 实际信息), and keeps the seed and sapling stock in step. plant takes a plot and a lot,
 * issues the quantity through MaterialsIssue with an issue line that names the plot, and writes
 * the planting row; undo reverses this by deleting the newest matching issue line and either
 * adding the material back to a chosen lot or receiving it as a new one. A plot counts as planted
 * while it has any cpzz row, so a planting that has surveys can't be undone, removed or restarted.
 * Most writes take the cpzz lock inside a transaction, and those working on a picked row first
 * check it through pickedRefusal.
 */
#include "land/planting.h"

#include "db/chineseforms.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "land/landregister.h"
#include "schema/tables.h"
#include "stock/documentnumbers.h"
#include "stock/materialsissue.h"

#include <cmath>

namespace cropdesk::land {

const QString Planting::kInitial = QStringLiteral("原始种植信息");
const QString Planting::kActual = QStringLiteral("实际信息");
const QString Planting::kMissingQuantity = QStringLiteral("请输入种植数量！");
const QString Planting::kAlreadyPlanted = QStringLiteral("此土地已经种植，不能再种植了！");
const QString Planting::kNotEnoughStock = QStringLiteral("库存商品数量不足！");
const QString Planting::kIssued = QStringLiteral("此生产资料已自动出库！");
const QString Planting::kNoPlot = QStringLiteral("请选择要种植的土地/单株编号！");
const QString Planting::kCannotDeleteActual = QStringLiteral("在此不能删除实际信息！");
const QString Planting::kHasActual = QStringLiteral("目前此地块还有实际信息，不能删除！");
const QString Planting::kHasActualNoRestart =
    QStringLiteral("目前此地块还有实际信息，不能开始新的生产周期！");
const QString Planting::kNoRecord = QStringLiteral("已经没有记录了！");
const QString Planting::kIssueLineGone =
    QStringLiteral("找不到此种植记录的出库记录，生产资料无法自动入库，此记录没有删除！");
const QString Planting::kMergedAsNewLot =
    QStringLiteral("所选生产资料已经不存在，此种植记录的生产资料已作为新的入库记录重新入库！");
const QString Planting::kUndoQuestionTitle = QStringLiteral("你确定要删除此种植记录？");
const QString Planting::kRestockQuestion =
    QStringLiteral("如果确定要删除此记录，系统将自动进行生产资料入库操作，但会丢失部分生产资料信息！");
const QString Planting::kMergeQuestion =
    QStringLiteral("如果确定要删除此记录，系统将自动进行生产资料入库操作，并合并所选生产资料信息！");
const QString Planting::kFollowUpQuestionTitle =
    QStringLiteral("是否需要删除人工工资及使用的其他生产资料记录？");
const QString Planting::kFollowUpQuestion =
    QStringLiteral("可能有人工工资及使用的其他生产资料等信息需要删除！");
const QString Planting::kRestockNote = QStringLiteral("误种植并重新入库商品");
const QString Planting::kSinglePlantHint = QStringLiteral("当前选择的是单株编号，种植数量只能为1.");
const QString Planting::kPlotHint = QStringLiteral("当前选择的是土地编号");
const QString Planting::kMissingSurvey = QStringLiteral("请输入全部相关信息！");
const QString Planting::kSurveyConflict =
    QStringLiteral("此单株已有多条实际信息，请先删除多余的信息再记录！");
const QString Planting::kNothingToDelete = QStringLiteral("已经没有可删除的信息了！");
const QString Planting::kPhotoTooLarge = QStringLiteral("照片文件不能大于20MB，请选择小文件照片！");
const QString Planting::kNotJpeg = QStringLiteral("所选文件不是JPEG照片，请重新选择！");

namespace {

const QString kTable = QStringLiteral("cpzz");

QString rowKey()
{
    return db::Dialect::rowKey();
}

// The issue line of a planting says where the material went.
QString usedOn(const QString& unit, const QString& plot)
{
    // undo finds the issue line again by this exact text together with name, quantity, unit and
    // type, so the text must read the same when it is written and when it is searched.
    return QStringLiteral("用于地：") + unit + plot;
}

// The cpzz columns the planted and the survey grid show; a photo is read on its own when its
// row is chosen.
const QString kPlantedColumns = QStringLiteral(
    "所属单位, 土地编号, 土地面积, 类型, 名称, 规格, 数量, 单位, 金额, 种植时间, 采收时间, 备注");
const QString kSurveyColumns = QStringLiteral(
    "土地编号, 土地面积, 所属单位, 类型, 名称, 规格, 数量, 单位, 调查时间, 种植时间, 采收时间, 备注");

// A 种植时间 typed into the grid: a date, optionally followed by hh:mm or hh:mm:ss.
QDateTime readTypedMoment(const QString& text)
{
    // A date alone gives that day at midnight, and a date followed by "8:30" gives that day at
    // 08:30. Extra spaces are skipped, and a time in neither format gives an invalid QDateTime.
    const QString date = text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const QString time = text.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
    const QDate day = db::readTypedDate(date);
    if (!day.isValid())
        return {};
    if (time.isEmpty())
        return QDateTime(day, QTime(0, 0));
    // The format with seconds is tried first, so "8:30:15" keeps its seconds.
    for (const char* format : {"H:mm:ss", "H:mm"}) {
        const QTime at = QTime::fromString(time, QLatin1String(format));
        if (at.isValid())
            return QDateTime(day, at);
    }
    return {};
}

} // namespace

struct Planting::Initial
{
    QString plot, owner, type, name, spec, unit, note; // owner: 所属单位
    // Kept as a QVariant so that a NULL area is copied on unchanged instead of becoming 0.
    QVariant area;
    double quantity = 0;
    double amount = 0;
};

Planting::Planting(db::Connection& connection) : m_connection(connection) {}

bool Planting::isSinglePlant(const QString& marker)
{
    // The stored marker is trimmed, so stray blanks don't hide a single plant.
    return marker.trimmed() == LandRegister::kSinglePlantMarker;
}

QString Planting::photoRefusal(const QByteArray& bytes)
{
    if (bytes.size() > kPhotoLimit)
        return kPhotoTooLarge;
    // Every JPEG file starts with the start-of-image marker followed by another marker.
    if (bytes.size() < 4 || !bytes.startsWith(QByteArrayLiteral("\xFF\xD8\xFF")))
        return kNotJpeg;
    return {};
}

db::Selection Planting::plots() const
{
    // Plots of kind 租出地 are left out; the type is trimmed before it is compared, so stray blanks
    // don't let one through.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() +
                QStringLiteral(", 所属单位, 土地编号, 面积, 土壤性质, 土地类型, 每生产周期租金, 备注 FROM td "
                               "WHERE ") +
                db::Dialect::trimmed(QStringLiteral("土地类型")) + QStringLiteral(" <> ?"),
            {LandRegister::kLeasedOut},
            rowKey()};
}

db::Selection Planting::lots() const
{
    // Only seed and sapling lots are offered, the largest stock first; the columns follow the
    // schema's sprk definition.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") +
                schema::table(QStringLiteral("sprk")).columnNames().join(QStringLiteral(", ")) +
                QStringLiteral(" FROM sprk WHERE 商品类型 = ? OR 商品类型 = ?"),
            {QStringLiteral("种子"), QStringLiteral("苗木")},
            QStringLiteral("商品数量 DESC, ") + rowKey()};
}

db::Selection Planting::plantings() const
{
    // Only planting rows are listed, not surveys; the newest identifiers come first by text order.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") + kPlantedColumns +
                QStringLiteral(" FROM cpzz WHERE ") + db::Dialect::trimmed(QStringLiteral("备注")) +
                QStringLiteral(" = ?"),
            {kInitial},
            QStringLiteral("土地编号 DESC, ") + rowKey()};
}

QString Planting::plotMarker(qint64 plotKey) const
{
    return db::readText(db::scalar(
        m_connection, QStringLiteral("SELECT 备注 FROM td WHERE ") + rowKey() + QStringLiteral(" = ?"),
        {plotKey}));
}

int Planting::rowsOfPlot(const QString& plot) const
{
    // Counts every cpzz row of the plot, plantings and surveys alike: 0 means free, 1 a planting
    // alone, 2 or more a planting with surveys.
    return db::scalar(m_connection,
                      QStringLiteral("SELECT count(*) FROM cpzz WHERE ") +
                          db::Dialect::trimmed(QStringLiteral("土地编号")) + QStringLiteral(" = ?"),
                      {plot})
        .toInt();
}

db::Outcome Planting::plant(const PlantingEntry& entry, const QDateTime& now)
{
    const QString typed = entry.quantity.trimmed();
    // A plain "0" is refused before any parsing.
    if (typed.isEmpty() || typed == QLatin1String("0"))
        return db::Outcome::refused(kMissingQuantity);
    const double quantity = db::requireNumber(QStringLiteral("种植数量"), typed);
    // "00" or "0.0" plant nothing, and a planting of nothing could never be priced back into stock.
    if (!(quantity > 0))
        return db::Outcome::refused(kMissingQuantity);
    if (!entry.plot)
        return db::Outcome::refused(kNoPlot);
    // An invalid harvest date is an input error thrown to the window, not an Outcome.
    if (!entry.harvestDate.isValid())
        throw db::InputError(QStringLiteral("“预计采收日期”不是有效的日期，请重新选择！"));

    db::Transaction transaction(m_connection);
    // Two workstations planting the same plot at once must not both pass the check.
    m_connection.dialect().lockKeyInTransaction(m_connection, kTable);
    // The plot must still be as the user picked it; otherwise the refusal text from pickedRefusal
    // is returned.
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("td"), *entry.plot, kNoPlot))
        return db::Outcome::refused(*refusal);
    db::Query plotRow(m_connection, QStringLiteral("SELECT 土地编号, 所属单位, 面积 FROM td WHERE ") +
                                        rowKey() + QStringLiteral(" = ?"));
    plotRow.bind(entry.plot->key).exec();
    if (!plotRow.next())
        return db::Outcome::refused(kNoPlot);
    const QString plot = db::readText(plotRow.value(0));
    const QString unit = db::readText(plotRow.value(1));
    const QVariant area = plotRow.value(2);
    // The read is finished before the next statement runs on the same connection.
    plotRow.raw().finish();
    if (rowsOfPlot(plot) > 0)
        return db::Outcome::refused(kAlreadyPlanted);
    // No lot chosen is a stock of nothing, refused only once the plot is known to be free.
    if (!entry.lot)
        return db::Outcome::refused(kNotEnoughStock);

    // The issue number is taken before the lot is held, in the order every issue takes them, so a
    // planting and an issue in the stock window never wait for each other. Holding the lot's row
    // then keeps what is read here true until the issue below: the planting is priced from the lot
    // as it is issued even while another workstation takes from it.
    const QString issueNumber =
        stock::DocumentNumbers(m_connection).next(stock::DocumentKind::MaterialsIssue);
    if (const auto refusal =
            db::pickedRefusal(m_connection, QStringLiteral("sprk"), *entry.lot, kNotEnoughStock))
        return db::Outcome::refused(*refusal);
    db::Query lot(m_connection,
                  QStringLiteral("SELECT 商品类型, 商品名称, 商品规格, 商品单位, COALESCE(商品单价, 0), "
                                 "COALESCE(金额, 0), COALESCE(商品数量, 0) FROM sprk WHERE ") +
                      rowKey() + QStringLiteral(" = ?"));
    lot.bind(entry.lot->key).exec();
    if (!lot.next())
        return db::Outcome::refused(kNotEnoughStock);
    const QString type = db::readText(lot.value(0));
    const QString name = db::readText(lot.value(1));
    const QString spec = db::readText(lot.value(2));
    const QString lotUnit = db::readText(lot.value(3));
    const double price = lot.value(4).toDouble();
    const double lotAmount = lot.value(5).toDouble();
    const double stock = lot.value(6).toDouble();
    lot.raw().finish();
    // The quantity may exceed the stock by at most the MaterialsIssue tolerance kNothing.
    if (quantity > stock + stock::MaterialsIssue::kNothing)
        return db::Outcome::refused(kNotEnoughStock);

    // A lot's texts may be longer than a planting row keeps; refuse rather than cut.
    schema::checkWidth(kTable, QStringLiteral("类型"), type, QStringLiteral("商品类型"));
    schema::checkWidth(kTable, QStringLiteral("名称"), name, QStringLiteral("商品名称"));
    schema::checkWidth(kTable, QStringLiteral("规格"), spec, QStringLiteral("商品规格"));
    schema::checkWidth(kTable, QStringLiteral("单位"), lotUnit, QStringLiteral("商品单位"));
    // Planting the whole lot takes its stored amount, so no rounding remainder is left behind: a
    // lot of 3 worth 10.00 at 3.33 each gives 10.00, not 9.99. Planting 2 of it gives
    // roundToCents(6.66) = 6.66.
    const bool whole = std::abs(stock - quantity) <= stock::MaterialsIssue::kNothing;
    const double amount = whole ? lotAmount : db::roundToCents(quantity * price);
    db::checkMagnitude(QStringLiteral("金额"), amount);

    // The issue and the planting row share this transaction, so a refused issue leaves no planting
    // behind.
    const stock::IssueResult issued =
        stock::MaterialsIssue(m_connection)
            .issue(*entry.lot, quantity, {issueNumber, entry.handledBy, now.date(), usedOn(unit, plot)});
    if (!issued.issued())
        return db::Outcome::refused(kNotEnoughStock);
    // The planting time is now, with its time of day; the harvest date has none.
    db::execute(
        m_connection,
        QStringLiteral("INSERT INTO cpzz (土地编号, 所属单位, 土地面积, 类型, 名称, 规格, 数量, 单位, 金额, "
                       "种植时间, 采收时间, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {plot, unit, area, type, name, spec, quantity, lotUnit, amount, db::dateTimeValue(now),
         db::dateValue(entry.harvestDate), kInitial});
    transaction.commit();
    return db::Outcome::finished(kIssued);
}

std::optional<Planting::Initial> Planting::initialRow(qint64 key) const
{
    // Any cpzz row is read, plantings and surveys alike; callers check the note where it matters.
    db::Query row(m_connection,
                  QStringLiteral("SELECT 土地编号, 所属单位, 类型, 名称, 规格, 单位, 备注, 土地面积, "
                                 "COALESCE(数量, 0), COALESCE(金额, 0) FROM cpzz WHERE ") +
                      rowKey() + QStringLiteral(" = ?"));
    row.bind(key).exec();
    if (!row.next())
        return std::nullopt;
    Initial initial;
    initial.plot = db::readText(row.value(0));
    initial.owner = db::readText(row.value(1));
    initial.type = db::readText(row.value(2));
    initial.name = db::readText(row.value(3));
    initial.spec = db::readText(row.value(4));
    initial.unit = db::readText(row.value(5));
    initial.note = db::readText(row.value(6));
    initial.area = row.value(7);
    initial.quantity = row.value(8).toDouble();
    initial.amount = row.value(9).toDouble();
    return initial;
}

db::Outcome Planting::checkUndo(const std::optional<db::PickedRow>& planting) const
{
    if (!planting)
        return db::Outcome::refused(kNoRecord);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, *planting, kNoRecord))
        return db::Outcome::refused(*refusal);
    const std::optional<Initial> row = initialRow(planting->key);
    // A row with a blank identifier counts as gone.
    if (!row || row->plot.isEmpty())
        return db::Outcome::refused(kNoRecord);
    if (row->note == kActual)
        return db::Outcome::refused(kCannotDeleteActual);
    // Two or more rows for the plot mean surveys exist; the planting stays until they are deleted.
    if (rowsOfPlot(row->plot) >= 2)
        return db::Outcome::refused(kHasActual);
    return db::Outcome::finished();
}

db::Outcome Planting::restock(const std::optional<db::PickedRow>& planting, const QDate& today,
                              const QString& handledBy)
{
    // With no lot to merge into, the lot state is Gone, so the material always comes back as a new
    // lot and no message is returned.
    return undo(planting, std::nullopt, today, handledBy);
}

db::Outcome Planting::merge(const std::optional<db::PickedRow>& planting,
                            const std::optional<db::PickedRow>& lot, const QDate& today,
                            const QString& handledBy)
{
    // No chosen lot is a lot that is gone: the material comes back as a lot of its own.
    return undo(planting, lot.value_or(db::PickedRow()), today, handledBy);
}

db::Outcome Planting::undo(const std::optional<db::PickedRow>& planting,
                           const std::optional<db::PickedRow>& mergeInto, const QDate& today,
                           const QString& handledBy)
{
    // The handler's name is checked before the transaction, so an overlong one refuses before
    // anything is read.
    schema::checkWidth(QStringLiteral("sprk"), QStringLiteral("经办人"), handledBy.trimmed(),
                       QStringLiteral("经办人"));
    db::Transaction transaction(m_connection);
    m_connection.dialect().lockKeyInTransaction(m_connection, kTable);
    if (const db::Outcome checked = checkUndo(planting); !checked.accepted())
        return checked;
    // The dereference holds because checkUndo, under the same lock and transaction, refused a row
    // that was missing.
    const Initial row = *initialRow(planting->key);
    // The lot merged into is the one the user chose, as shown; one that is gone no longer counts.
    const db::PickedState lotState =
        mergeInto ? db::pickedState(m_connection, QStringLiteral("sprk"), *mergeInto) : db::PickedState::Gone;
    // A lot changed since it was picked is refused; a lot that is gone falls back to a new lot
    // below.
    if (lotState == db::PickedState::Changed)
        return db::Outcome::refused(db::rowChangedText());

    // The issue line the planting wrote. A plot planted again after an ended cycle has older lines
    // with the same note; the latest is this planting's.
    const QVariant line =
        db::scalar(m_connection,
                   QStringLiteral("SELECT max(") + rowKey() + QStringLiteral(") FROM spck WHERE ") +
                       db::Dialect::trimmed(QStringLiteral("商品名称")) + QStringLiteral(" = ? AND 数量 = ? AND ") +
                       db::Dialect::trimmed(QStringLiteral("单位")) + QStringLiteral(" = ? AND ") +
                       db::Dialect::trimmed(QStringLiteral("商品类型")) + QStringLiteral(" = ? AND ") +
                       db::Dialect::trimmed(QStringLiteral("备注")) + QStringLiteral(" = ?"),
                   {row.name, row.quantity, row.unit, row.type, usedOn(row.owner, row.plot)});
    if (line.isNull())
        return db::Outcome::refused(kIssueLineGone);
    db::Query dropLine(m_connection,
                       QStringLiteral("DELETE FROM spck WHERE ") + rowKey() + QStringLiteral(" = ?"));
    dropLine.bind(line.toLongLong()).exec();
    // Only one deleted line counts; otherwise the return leaves the transaction uncommitted and
    // nothing changes.
    if (dropLine.rowsAffected() != 1)
        return db::Outcome::refused(kIssueLineGone);

    bool merged = false;
    // The amount is added and rounded to cents in SQL; merged stays false when the lot row is no
    // longer there.
    if (lotState == db::PickedState::AsPicked) {
        db::Query add(m_connection,
                      QStringLiteral("UPDATE sprk SET 商品数量 = COALESCE(商品数量, 0) + ?, 金额 = ") +
                          db::roundedToCents(QStringLiteral("COALESCE(金额, 0) + ?")) +
                          QStringLiteral(" WHERE ") + rowKey() + QStringLiteral(" = ?"));
        add.bindAll({row.quantity, row.amount, mergeInto->key}).exec();
        merged = add.rowsAffected() == 1;
    }
    if (!merged) {
        const QString number =
            stock::DocumentNumbers(m_connection).nextDatedOn(stock::DocumentKind::MaterialsReceipt, today);
        // The unit price is recovered from amount and quantity, 6.66 over 2 gives 3.33; a zero
        // quantity stores a NULL price.
        const QVariant price = row.quantity > 0 ? QVariant(row.amount / row.quantity) : QVariant();
        db::execute(m_connection,
                    QStringLiteral(
                        "INSERT INTO sprk (入库单号, 商品名称, 商品单价, 商品数量, 金额, 入库时间, 经办人, "
                        "备注, 商品单位, 商品类型, 商品规格) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {number, row.name, price, row.quantity, row.amount, db::dateValue(today),
                     handledBy.trimmed(), kRestockNote, row.unit, row.type, row.spec});
    }
    db::Query erase(m_connection,
                    QStringLiteral("DELETE FROM cpzz WHERE ") + rowKey() + QStringLiteral(" = ?"));
    erase.bind(planting->key).exec();
    // Nothing is committed unless the planting row itself was deleted, so stock and issue lines
    // stay untouched too.
    if (erase.rowsAffected() != 1)
        return db::Outcome::refused(kNoRecord);
    transaction.commit();
    // A message is returned only when a merge was asked for and the material went into a new lot.
    return db::Outcome::finished(mergeInto && !merged ? kMergedAsNewLot : QString());
}

db::Outcome Planting::removeCompletely(const std::optional<db::PickedRow>& planting)
{
    if (!planting)
        return db::Outcome::refused(kNoRecord);
    db::Transaction transaction(m_connection);
    m_connection.dialect().lockKeyInTransaction(m_connection, kTable);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, *planting, kNoRecord))
        return db::Outcome::refused(*refusal);
    const std::optional<Initial> row = initialRow(planting->key);
    if (!row)
        return db::Outcome::refused(kNoRecord);
    if (rowsOfPlot(row->plot) >= 2)
        return db::Outcome::refused(kHasActual);
    // Only the cpzz row is deleted: no issue line or lot changes, and unlike checkUndo the 备注 mark
    // is not tested.
    db::execute(m_connection, QStringLiteral("DELETE FROM cpzz WHERE ") + rowKey() + QStringLiteral(" = ?"),
                {planting->key});
    transaction.commit();
    return db::Outcome::finished();
}

db::Outcome Planting::restartCycle(const std::optional<db::PickedRow>& planting, const QDateTime& now)
{
    if (!planting)
        return db::Outcome::refused(kNoRecord);
    db::Transaction transaction(m_connection);
    m_connection.dialect().lockKeyInTransaction(m_connection, kTable);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, *planting, kNoRecord))
        return db::Outcome::refused(*refusal);
    const std::optional<Initial> row = initialRow(planting->key);
    if (!row)
        return db::Outcome::refused(kNoRecord);
    if (rowsOfPlot(row->plot) >= 2)
        return db::Outcome::refused(kHasActualNoRestart);
    // Only the planting time moves to now; material, amount and harvest date stay as they were.
    db::execute(m_connection,
                QStringLiteral("UPDATE cpzz SET 种植时间 = ? WHERE ") + rowKey() + QStringLiteral(" = ?"),
                {db::dateTimeValue(now), planting->key});
    transaction.commit();
    return db::Outcome::finished();
}

bool Planting::isAmendable(const QString& column)
{
    // 备注 is not among them: it tells a planting from a survey, and a planting whose mark changed
    // would vanish from both windows while still holding its plot.
    return column == QStringLiteral("种植时间") || column == QStringLiteral("采收时间");
}

db::Outcome Planting::amend(const db::PickedRow& planting, const QString& column, const QString& text)
{
    const QString typed = text.trimmed();
    QVariant value;
    // The column is checked against these two names before it is spliced into the SQL text.
    if (column == QStringLiteral("种植时间") || column == QStringLiteral("采收时间")) {
        if (!typed.isEmpty()) {
            const QDateTime moment = column == QStringLiteral("种植时间")
                                         ? readTypedMoment(typed)
                                         : QDateTime(db::readTypedDate(typed), {});
            if (!moment.isValid())
                throw db::InputError(QStringLiteral("“%1”中的“%2”不是有效的日期，请按“%3”的格式重新输入！")
                                         .arg(column, typed,
                                              column == QStringLiteral("种植时间")
                                                  ? QStringLiteral("2026-06-15 08:30:00")
                                                  : QStringLiteral("2026-06-15")));
            value = column == QStringLiteral("种植时间") ? db::dateTimeValue(moment)
                                                         : db::dateValue(moment.date());
        } else {
            // An emptied cell passes an invalid QDate, clearing the stored date.
            value = db::dateValue(QDate());
        }
    } else {
        throw db::InputError(QStringLiteral("“%1”不能在此修改！").arg(column));
    }

    // No cpzz lock is taken here, since the change does not touch whether the plot is free.
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, planting, kNoRecord))
        return db::Outcome::refused(*refusal);
    db::Query update(m_connection, QStringLiteral("UPDATE cpzz SET ") + column +
                                       QStringLiteral(" = ? WHERE ") + rowKey() + QStringLiteral(" = ?"));
    update.bindAll({value, planting.key}).exec();
    if (update.rowsAffected() != 1)
        return db::Outcome::refused(kNoRecord);
    transaction.commit();
    return db::Outcome::finished();
}

QStringList Planting::surveyPlots() const
{
    // Lists every plot with any cpzz row, once each, in the order it first appeared.
    return db::distinctTexts(m_connection,
                             QStringLiteral("SELECT trim(土地编号) FROM cpzz GROUP BY trim(土地编号) "
                                            "ORDER BY min(") +
                                 rowKey() + QLatin1Char(')'));
}

QString Planting::firstSurveyPlot() const
{
    return db::firstText(m_connection, QStringLiteral("cpzz"), QStringLiteral("土地编号"));
}

QStringList Planting::surveyProducts(const QString& plot) const
{
    return db::distinctTexts(
        m_connection,
        QStringLiteral("SELECT trim(名称) FROM cpzz WHERE ") + db::Dialect::trimmed(QStringLiteral("土地编号")) +
            QStringLiteral(" = ? GROUP BY trim(名称) ORDER BY min(") + rowKey() + QLatin1Char(')'),
        {plot.trimmed()});
}

bool Planting::isSinglePlantPlot(const QString& plot) const
{
    // True when any td row with that trimmed identifier is marked as a single plant, whatever its
    // unit.
    return !db::scalar(m_connection,
                       QStringLiteral("SELECT 1 FROM td WHERE ") + db::Dialect::trimmed(QStringLiteral("土地编号")) +
                           QStringLiteral(" = ? AND ") + db::Dialect::trimmed(QStringLiteral("备注")) +
                           QStringLiteral(" = ?"),
                       {plot.trimmed(), LandRegister::kSinglePlantMarker})
                .isNull();
}

db::Selection Planting::surveys(const QString& plot, const QString& product) const
{
    QString sql = QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") +
                  kSurveyColumns + QStringLiteral(" FROM cpzz WHERE ") + db::Dialect::trimmed(QStringLiteral("备注")) +
                  QStringLiteral(" = ?");
    QVariantList params{kActual};
    // A blank plot or product leaves its filter out, so both blank list every survey.
    if (!plot.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND ") + db::Dialect::trimmed(QStringLiteral("土地编号")) + QStringLiteral(" = ?");
        params << plot.trimmed();
    }
    if (!product.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND ") + db::Dialect::trimmed(QStringLiteral("名称")) + QStringLiteral(" = ?");
        params << product.trimmed();
    }
    return {sql, params, QStringLiteral("调查时间, 名称 DESC, ") + rowKey()};
}

SurveyPhoto Planting::photo(qint64 surveyKey) const
{
    db::Query query(m_connection, QStringLiteral("SELECT 照片, 调查时间 FROM cpzz WHERE ") + rowKey() +
                                      QStringLiteral(" = ?"));
    query.bind(surveyKey).exec();
    if (!query.next())
        return {};
    // A missing row gives an empty SurveyPhoto.
    return {query.value(0).toByteArray(), db::readDateTime(query.value(1))};
}

db::Outcome Planting::recordSurvey(const SurveyEntry& entry, const QDateTime& now)
{
    const QString plot = entry.plot.trimmed();
    const QString product = entry.product.trimmed();
    const QString quantityText = entry.quantity.trimmed();
    const QString spec = entry.spec.trimmed();
    const QString unit = entry.unit.trimmed();
    if (plot.isEmpty() || product.isEmpty() || spec.isEmpty() || quantityText.isEmpty() || unit.isEmpty())
        return db::Outcome::refused(kMissingSurvey);
    const double quantity = db::requireNumber(QStringLiteral("数量"), quantityText);
    // "3.0" passes as 3; "3.5" is thrown back as not a whole number.
    if (quantity != std::floor(quantity))
        throw db::InputError(QStringLiteral("“数量”中的“%1”不是整数，请重新输入！").arg(quantityText));
    schema::checkWidth(kTable, QStringLiteral("规格"), spec, QStringLiteral("规格"));
    schema::checkWidth(kTable, QStringLiteral("单位"), unit, QStringLiteral("单位"));
    if (!entry.photo.isEmpty()) {
        if (const QString refusal = photoRefusal(entry.photo); !refusal.isEmpty())
            return db::Outcome::refused(refusal);
    }
    // Without a photo a null of type QByteArray is bound, so the column gets NULL.
    const QVariant photo =
        entry.photo.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(entry.photo);

    db::Transaction transaction(m_connection);
    m_connection.dialect().lockKeyInTransaction(m_connection, kTable);
    // The first row of this plot and product, in key order, gives the type, area, unit and times
    // the survey copies.
    db::Query first(m_connection,
                    QStringLiteral("SELECT 类型, 土地面积, 所属单位, 种植时间, 采收时间 FROM cpzz WHERE ") +
                        db::Dialect::trimmed(QStringLiteral("土地编号")) + QStringLiteral(" = ? AND ") +
                        db::Dialect::trimmed(QStringLiteral("名称")) + QStringLiteral(" = ? ORDER BY ") + rowKey());
    first.bindAll({plot, product}).exec();
    // A plot never planted with that product has no row to copy from and is refused.
    if (!first.next())
        return db::Outcome::refused(kNoRecord);
    const QString type = db::readText(first.value(0));
    const QVariant area = first.value(1);
    const QString plotUnit = db::readText(first.value(2));
    const QDateTime plantedAt = db::readDateTime(first.value(3));
    const QDateTime harvestAt = db::readDateTime(first.value(4));
    first.raw().finish();

    // A single plant (area 0) keeps one actual row, which later surveys update.
    if (!area.isNull() && area.toDouble() == 0) {
        // A single plant with its planting and one survey has 2 rows of area 0: that survey row is
        // rewritten.
        const int rows = db::scalar(m_connection,
                                    QStringLiteral("SELECT count(*) FROM cpzz WHERE 土地面积 = 0 AND ") +
                                        db::Dialect::trimmed(QStringLiteral("土地编号")) + QStringLiteral(" = ?"),
                                    {plot})
                             .toInt();
        if (rows == 2) {
            QString sql = QStringLiteral("UPDATE cpzz SET 规格 = ?, 调查时间 = ?, 单位 = ?");
            QVariantList params{spec, db::dateTimeValue(now), unit};
            // Without a new photo the stored one is kept; the quantity is not updated either.
            if (!entry.photo.isEmpty()) {
                sql += QStringLiteral(", 照片 = ?");
                params << photo;
            }
            sql += QStringLiteral(" WHERE 土地面积 = 0 AND ") + db::Dialect::trimmed(QStringLiteral("备注")) +
                   QStringLiteral(" = ? AND ") + db::Dialect::trimmed(QStringLiteral("土地编号")) + QStringLiteral(" = ?");
            params << kActual << plot;
            db::execute(m_connection, sql, params);
            transaction.commit();
            return db::Outcome::finished();
        }
        // One row means only the planting exists, so the first survey is inserted below; any other
        // count is refused.
        if (rows != 1)
            return db::Outcome::refused(kSurveyConflict);
    }
    db::execute(m_connection,
                QStringLiteral(
                    "INSERT INTO cpzz (土地编号, 名称, 数量, 规格, 调查时间, 种植时间, 采收时间, 单位, 类型, "
                    "土地面积, 所属单位, 备注, 照片) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {plot, product, quantity, spec, db::dateTimeValue(now), db::dateTimeValue(plantedAt),
                 db::dateTimeValue(harvestAt), unit, type, area, plotUnit, kActual, photo});
    transaction.commit();
    return db::Outcome::finished();
}

db::Outcome Planting::removeSurvey(const std::optional<db::PickedRow>& survey)
{
    if (!survey)
        return db::Outcome::refused(kNothingToDelete);
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, *survey, kNothingToDelete))
        return db::Outcome::refused(*refusal);
    db::Query erase(m_connection, QStringLiteral("DELETE FROM cpzz WHERE ") + rowKey() +
                                      QStringLiteral(" = ? AND ") + db::Dialect::trimmed(QStringLiteral("备注")) +
                                      QStringLiteral(" = ?"));
    // Matching 实际信息 as well means a planting row picked here is never deleted; it counts as
    // nothing to delete.
    erase.bindAll({survey->key, kActual}).exec();
    if (erase.rowsAffected() != 1)
        return db::Outcome::refused(kNothingToDelete);
    transaction.commit();
    return db::Outcome::finished();
}

} // namespace cropdesk::land
