/*
 * Builds the planting-cost view for one plot or for all planted land, and reads and stores plot
 * budgets in table ys. plot() first reads the plot's land row and its initial planting row, then
 * uses the planting time to limit yield, wages and materials to the current planting; allLand()
 * sums over everything except work marked as unrelated to land. Both build the labour and material
 * grids as db::Selection queries, which sumOf() wraps in a cents sum. Each total is compared with
 * its budget through budgetStatus(), and per-mu and per-unit costs are derived from them.
 * setBudget() checks the texts, then updates or inserts the ys row under a lock inside one
 * transaction.
 */
#include "finance/costs.h"

#include "db/chineseforms.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"

#include <QDateTime>
#include <QLocale>

namespace cropdesk::finance {

const QString Costs::kAllLand = QStringLiteral("全部土地");
const QString Costs::kUnrelatedPlot = QStringLiteral("（与土地无关）");

namespace {

const QString kInitialRow = QStringLiteral("原始种植信息");
const QString kActualRow = QStringLiteral("实际信息");
const QString kLeasedIn = QStringLiteral("租入地");
const QString kTotalAreaPrefix = QStringLiteral("土地总面积：");
const QString kLabourField = QStringLiteral("人工成本预算");
const QString kMaterialField = QStringLiteral("物资成本预算");

// A moment bound for ">=" against stored dates: a planting at midnight binds as its day, so a
// wage dated that day counts on SQLite too, where a bare date sorts before the same day's
// midnight.
QVariant fromMoment(const QDateTime& moment)
{
    // A planting at 08:30 binds as the full date-time, so wages dated earlier that same day are
    // left out.
    return moment.time() == QTime(0, 0) ? db::dateValue(moment.date()) : db::dateTimeValue(moment);
}

QString perUnit(double cost, double units)
{
    // Always two decimals: a cost of 150 over an area of 4 gives "37.50". Callers check that the
    // divisor is above 0 before calling.
    return QString::number(cost / units, 'f', 2);
}

QString dateText(const QVariant& value)
{
    return db::shortDate(db::readDate(value), db::chineseLocale(QLocale()));
}

// A number as its field shows it; NULL shows nothing.
QString numberText(const QVariant& value)
{
    return value.isNull() ? QString() : db::formatNumber(value.toDouble());
}

// Labour by work: piece and time wages under `where` (the same condition on both tables).
db::Selection labourBy(const QString& where, const QVariantList& params)
{
    // `where` appears once in each branch of the UNION, so its parameters are bound twice. With "
    // WHERE 土地 = ? AND 时间 >= ?" and [id, t], the bound list is [id, t, id, t]. The last field
    // names the grid's sort column.
    return {QStringLiteral("SELECT 工作, sum(工资) AS 工资 FROM (SELECT 工作, 工资 FROM jjgz") + where +
                QStringLiteral(" UNION ALL SELECT 工作, 工资 FROM jsgz") + where +
                QStringLiteral(") m GROUP BY 工作"),
            params + params, QStringLiteral("工作")};
}

// Materials by name: planting amounts under `plantingWhere` and work-record materials under
// `workWhere` (only records that name a material).
db::Selection materialsBy(const QString& plantingWhere, const QVariantList& plantingParams,
                          const QString& workWhere, const QVariantList& workParams)
{
    // The work branch already has its WHERE, so `workWhere` must start with " AND";
    // `plantingWhere` starts with " WHERE" or is empty. The parameters follow the placeholders'
    // order: planting first, then work.
    return {QStringLiteral("SELECT 名称 AS 物资名称, sum(金额) AS 价值 FROM (SELECT 名称, 金额 FROM cpzz") +
                plantingWhere +
                QStringLiteral(" UNION ALL SELECT 生产资料, 金额 FROM gzjd WHERE 生产资料 IS NOT NULL AND "
                               "生产资料 <> ''") +
                workWhere + QStringLiteral(") p GROUP BY 名称"),
            plantingParams + workParams, QStringLiteral("物资名称")};
}

QString figure(double value)
{
    return db::formatNumber(value);
}

} // namespace

// A remainder of exactly 0 takes the first branch ("还余0元", black). A negative remainder shows its
// magnitude, so −20 gives "超支20元" in red.
BudgetStatus budgetStatus(double remainder)
{
    if (remainder >= 0)
        return {QStringLiteral("还余") + db::formatNumber(remainder) + QStringLiteral("元"), false};
    return {QStringLiteral("超支") + db::formatNumber(-remainder) + QStringLiteral("元"), true};
}

Costs::Costs(db::Connection& connection) : m_connection(connection) {}

QStringList Costs::plantedPlots() const
{
    // Sorted by the dialect's row key, so identifiers come in the order their planting rows were
    // stored.
    return db::distinctTexts(m_connection,
                             QStringLiteral("SELECT 土地编号 FROM cpzz ORDER BY ") + db::Dialect::rowKey());
}

QString Costs::firstPlantedPlot() const
{
    return db::firstText(m_connection, QStringLiteral("cpzz"), QStringLiteral("土地编号"));
}

db::Selection Costs::budgetPlots() const
{
    // Empty identifiers are left out, and GROUP BY gives one row per identifier. The query has no
    // parameters and is sorted by 土地编号.
    return {QStringLiteral("SELECT 土地编号 FROM cpzz WHERE 土地编号 <> '' GROUP BY 土地编号"),
            {},
            QStringLiteral("土地编号")};
}

double Costs::sumOf(const db::Selection& selection, const QString& column) const
{
    // Summed in whole cents, as the ledger sums money.
    const QVariant cents = db::scalar(m_connection,
                                      QStringLiteral("SELECT ") + db::sumOfCents(db::centsOf(column)) +
                                          QStringLiteral(" FROM (") + selection.sql + QStringLiteral(") t"),
                                      selection.params);
    // With no rows the sum is NULL, which toLongLong turns into 0, so an empty grid totals 0.
    return db::fromCents(cents.toLongLong());
}

CostView Costs::plot(const QString& identifierText) const
{
    // The trimmed identifier is the one used in every query below and shown in the view.
    const QString identifier = identifierText.trimmed();
    CostView view;
    view.identifier = identifier;

    // The identifier is bound twice, once for td and once for cpzz, and only planting rows noted
    // as initial qualify. Only the first such row by row key is read.
    db::Query planting(
        m_connection,
        QStringLiteral("SELECT td.面积, td.土地类型, td.每生产周期租金, td.土壤性质, cpzz.类型, "
                       "cpzz.名称, cpzz.规格, cpzz.数量, cpzz.单位, cpzz.种植时间, cpzz.采收时间 "
                       "FROM td, cpzz WHERE td.土地编号 = ? AND cpzz.土地编号 = ? AND cpzz.备注 = ? "
                       "ORDER BY cpzz.") +
            db::Dialect::rowKey());
    planting.bindAll({identifier, identifier, kInitialRow}).exec();
    std::optional<QDateTime> plantedAt;
    double area = 0;
    std::optional<double> rent;
    // With no land row or no initial row, every field stays empty and area stays 0, so the per-mu
    // figures are skipped further down.
    if (planting.next()) {
        area = planting.value(0).toDouble();
        view.area = numberText(planting.value(0));
        view.landType = db::readText(planting.value(1));
        view.rent = numberText(planting.value(2));
        // A NULL rent stays absent and adds 0 to the cost, while its text stays empty.
        if (!planting.value(2).isNull())
            rent = planting.value(2).toDouble();
        view.landNote = db::readText(planting.value(3));
        view.productType = db::readText(planting.value(4));
        view.productName = db::readText(planting.value(5));
        view.plantingSpec = db::readText(planting.value(6));
        view.plantingQuantity = numberText(planting.value(7)) + db::readText(planting.value(8));
        const QDateTime planted = db::readDateTime(planting.value(9));
        const QDate harvest = db::readDate(planting.value(10));
        view.plantingDate = dateText(planting.value(9));
        view.harvestDate = dateText(planting.value(10));
        // Both end days are counted: a harvest 10 days after planting gives "11天".
        if (planted.isValid() && harvest.isValid())
            view.growthPeriod = QString::number(planted.date().daysTo(harvest) + 1) + QStringLiteral("天");
        if (planted.isValid())
            plantedAt = planted;
    }
    // For a single plot the report's area figure is the same text as the field, which has no
    // prefix.
    view.areaFigure = view.area;

    // Without a planting time everything recorded on the plot counts.
    QString since;
    QString plantedSince;
    // The parameter list always starts with the identifier. The planting moment is added only when
    // `since` and `plantedSince` gain their placeholder, so the count of values always matches the
    // placeholders. Both conditions share this one list.
    QVariantList sinceParams{identifier};
    if (plantedAt) {
        since = QStringLiteral(" AND 时间 >= ?");
        plantedSince = QStringLiteral(" AND 种植时间 >= ?");
        sinceParams << fromMoment(*plantedAt);
    }

    // Current yield: what still stands (the surveyed rows) and what was harvested since planting.
    db::Query standing(m_connection, QStringLiteral("SELECT sum(数量), 单位 FROM cpzz WHERE 土地编号 = ? AND "
                                                    "备注 = ? GROUP BY 单位 ORDER BY 单位"));
    standing.bindAll({identifier, kActualRow}).exec();
    double yield = 0;
    QString unit;
    while (standing.next()) {
        yield += standing.value(0).toDouble();
        unit = db::readText(standing.value(1));
    }
    // The 入库时间 condition is added under the same test that put the moment into sinceParams. A NULL
    // sum (nothing harvested) adds 0.
    yield += db::scalar(m_connection,
                        QStringLiteral("SELECT sum(数量) FROM cprk WHERE 土地 = ?") +
                            (plantedAt ? QStringLiteral(" AND 入库时间 >= ?") : QString()),
                        sinceParams)
                 .toDouble();
    view.currentYield = figure(yield) + unit;

    // Wages filter on 土地 and 时间; the planting branch of materials filters on 土地编号 and 种植时间
    // instead.
    view.labour = labourBy(QStringLiteral(" WHERE 土地 = ?") + since, sinceParams);
    view.materials = materialsBy(QStringLiteral(" WHERE 土地编号 = ?") + plantedSince, sinceParams,
                                 QStringLiteral(" AND 土地 = ?") + since, sinceParams);
    const double labour = sumOf(view.labour, QStringLiteral("工资"));
    const double materials = sumOf(view.materials, QStringLiteral("价值"));
    view.labourTotal = figure(labour);
    view.materialTotal = figure(materials);

    // Only the first ys row for the plot by row key is read; any later rows are ignored.
    db::Query budget(m_connection,
                     QStringLiteral("SELECT 人工预算, 物资预算 FROM ys WHERE 土地编号 = ? ORDER BY ") +
                         db::Dialect::rowKey());
    budget.bind(identifier).exec();
    double labourBudget = 0;
    double materialBudget = 0;
    if (budget.next()) {
        // With no row, or a NULL value, the text stays empty and the figure stays 0. A labour cost
        // of 120 with no budget therefore shows "超支120元".
        view.labourBudget = numberText(budget.value(0));
        view.materialBudget = numberText(budget.value(1));
        labourBudget = budget.value(0).toDouble();
        materialBudget = budget.value(1).toDouble();
    }
    view.labourStatus = budgetStatus(labourBudget - labour);
    view.materialStatus = budgetStatus(materialBudget - materials);

    // Rent counts only when the plot has one recorded.
    const double cost = labour + materials + rent.value_or(0);
    // A single plant has no area and nothing has no yield: those figures stay empty.
    const bool hasArea = area > 0;
    if (hasArea)
        view.costPerMu = perUnit(cost, area);
    view.statusText = QStringLiteral("汇总的是当前选择土地成本！");
    if (yield > 0) {
        view.productCost = perUnit(cost, yield);
        view.productCostUnit = QStringLiteral("元/") + unit;
    }
    // The per-mu comparison parses back the two-decimal texts. A budget of 1000 + 500 over area 3
    // gives "500.00"; a cost of 1200 gives "400.00", so the status is "还余100元". Without a budget
    // or an area, budgetPerMu is "0" and perMuStatus stays absent.
    const bool hasBudget = !view.labourBudget.isEmpty() || !view.materialBudget.isEmpty();
    if (hasBudget && hasArea) {
        view.budgetPerMu = perUnit(labourBudget + materialBudget, area);
        view.perMuStatus = budgetStatus(view.budgetPerMu.toDouble() - view.costPerMu.toDouble());
    } else {
        view.budgetPerMu = QStringLiteral("0");
    }
    return view;
}

CostView Costs::allLand() const
{
    CostView view;
    view.allLand = true;
    view.identifier = kAllLand;

    // The area of each planted identifier once, used in full.
    const double area =
        db::scalar(m_connection,
                   QStringLiteral("SELECT sum(土地面积) FROM (SELECT DISTINCT 土地编号, 土地面积 FROM "
                                  "cpzz) a"))
            .toDouble();
    view.areaFigure = figure(area);
    view.area = kTotalAreaPrefix + view.areaFigure;

    // Only leased-in land carries rent; a plot listed twice in the register counts once.
    const double rent =
        db::scalar(
            m_connection,
            QStringLiteral("SELECT sum(r) FROM (SELECT 土地编号, max(每生产周期租金) AS r FROM td WHERE "
                           "土地类型 = ? AND 土地编号 IN (SELECT 土地编号 FROM cpzz) GROUP BY 土地编号) t"),
            {kLeasedIn})
            .toDouble();
    view.rent = figure(rent);

    // Unlike plot(), there is no time limit, and the planting branch has no condition at all: all
    // planting amounts count.
    view.labour = labourBy(QStringLiteral(" WHERE 土地 <> ?"), {kUnrelatedPlot});
    view.materials = materialsBy({}, {}, QStringLiteral(" AND 土地 <> ?"), {kUnrelatedPlot});
    const double labour = sumOf(view.labour, QStringLiteral("工资"));
    const double materials = sumOf(view.materials, QStringLiteral("价值"));
    view.labourTotal = figure(labour);
    view.materialTotal = figure(materials);

    // The aggregate always returns one row. On an empty table both sums are NULL, so the texts
    // stay empty and the figures stay 0.
    db::Query budget(m_connection, QStringLiteral("SELECT sum(人工预算), sum(物资预算) FROM ys"));
    budget.exec();
    double labourBudget = 0;
    double materialBudget = 0;
    if (budget.next()) {
        view.labourBudget = numberText(budget.value(0));
        view.materialBudget = numberText(budget.value(1));
        labourBudget = budget.value(0).toDouble();
        materialBudget = budget.value(1).toDouble();
    }
    view.labourStatus = budgetStatus(labourBudget - labour);
    view.materialStatus = budgetStatus(materialBudget - materials);

    // Nothing planted, or only single plants: no area to divide by, so no per-mu figures.
    view.statusText = QStringLiteral("当前汇总的是全部土地的信息！");
    // With an area of 0 or less, costPerMu, budgetPerMu and perMuStatus all stay empty; plot()
    // sets budgetPerMu to "0" instead.
    if (area > 0) {
        view.costPerMu = perUnit(labour + materials + rent, area);
        view.statusText = QStringLiteral("汇总的是全部土地成本！");
        const bool hasBudget = !view.labourBudget.isEmpty() || !view.materialBudget.isEmpty();
        view.budgetPerMu = hasBudget ? perUnit(labourBudget + materialBudget, area) : QStringLiteral("0");
        view.perMuStatus = budgetStatus(view.budgetPerMu.toDouble() - view.costPerMu.toDouble());
    }
    return view;
}

Costs::Budget Costs::budget(const QString& identifier) const
{
    db::Query query(m_connection,
                    QStringLiteral("SELECT 人工预算, 物资预算 FROM ys WHERE 土地编号 = ? ORDER BY ") +
                        db::Dialect::rowKey());
    // The identifier is trimmed as plot() trims it, so both read the same row. With no row, both
    // budget texts are empty.
    query.bind(identifier.trimmed()).exec();
    if (!query.next())
        return {};
    return {numberText(query.value(0)), numberText(query.value(1))};
}

db::Outcome Costs::setBudget(const QString& identifierText, const QString& labourText,
                             const QString& materialText)
{
    const QString identifier = identifierText.trimmed();
    // An empty identifier returns a default Outcome and leaves the table untouched.
    if (identifier.isEmpty())
        return {};
    double values[2] = {0, 0};
    const QString texts[2] = {labourText.trimmed(), materialText.trimmed()};
    const QString fields[2] = {kLabourField, kMaterialField};
    // An empty text keeps its value at 0. The first text that is not a number refuses the whole
    // call before anything is written, and its field name goes into the message. Accepted values
    // are rounded to cents.
    for (int i = 0; i < 2; ++i) {
        if (texts[i].isEmpty())
            continue;
        const db::TypedNumber typed = db::readNumber(fields[i], texts[i]);
        if (!typed.ok())
            return db::Outcome::refused(typed.refusal);
        values[i] = db::roundToCents(typed.value);
    }
    try {
        // The width check throws InputError, which is turned into a refusal here.
        schema::checkWidth(QStringLiteral("ys"), QStringLiteral("土地编号"), identifier,
                           QStringLiteral("编号"));
    } catch (const db::InputError& error) {
        return db::Outcome::refused(error.message());
    }

    db::Transaction transaction(m_connection);
    // Two workstations setting the same plot's first budget at once must not add two rows.
    m_connection.dialect().lockKeyInTransaction(m_connection, QStringLiteral("ys"));
    db::Query update(m_connection,
                     QStringLiteral("UPDATE ys SET 人工预算 = ?, 物资预算 = ? WHERE 土地编号 = ?"));
    update.bindAll({values[0], values[1], identifier}).exec();
    // When no row matched, the plot has no budget yet, so one row is inserted; otherwise the
    // existing row or rows were changed in place.
    if (update.rowsAffected() == 0)
        db::execute(m_connection,
                    QStringLiteral("INSERT INTO ys (土地编号, 人工预算, 物资预算) VALUES (?, ?, ?)"),
                    {identifier, values[0], values[1]});
    transaction.commit();
    return {};
}

} // namespace cropdesk::finance
