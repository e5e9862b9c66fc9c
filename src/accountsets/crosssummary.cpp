#include "accountsets/crosssummary.h"

#include "accountsets/accountsetadmin.h"
#include "accountsets/tablecopy.h"
#include "core/accountsets.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"

#include <QHash>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <future>
#include <optional>
#include <semaphore>
#include <vector>

namespace cropdesk::accountsets {

namespace {

const QString kOriginal = QStringLiteral("原始种植信息");
const QString kActual = QStringLiteral("实际信息");
const QString kRentedIn = QStringLiteral("租入地");
const QString kRentedOut = QStringLiteral("租出地");

// What one tab reads from each account set. With `sums` the rows are grouped by the other
// columns and those columns added up; without, every row is listed and ordered by `order`.
// Where the groups are far fewer than the rows (land by type) the database adds each account
// set's rows up; where nearly every row is a group of its own (lots, plantings) the rows come as
// they are and are added up here, which spares the database a sort of every row.
struct TabSource
{
    QString caption = {};
    QString table = {};
    QStringList columns = {};
    QStringList sums = {};
    QString where = {};
    QVariantList params = {};
    QList<std::pair<QString, Qt::SortOrder>> order = {};
    bool lastOnly = false;
    bool fewGroups = false;
};

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

const QList<TabSource>& tabSources()
{
    const QStringList planting{QStringLiteral("土地面积"), QStringLiteral("类型"),    QStringLiteral("名称"),
                               QStringLiteral("规格"),     QStringLiteral("数量"),    QStringLiteral("单位"),
                               QStringLiteral("种植时间"), QStringLiteral("采收时间")};
    const QString onPlots = QStringLiteral("备注 = ? AND 土地面积 <> ?");
    static const QList<TabSource> all{
        {.caption = QStringLiteral("人员信息"),
         .table = QStringLiteral("zgxx"),
         .columns = {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("出生年月"),
                     QStringLiteral("所属类型"), QStringLiteral("所属部门"), QStringLiteral("职务"),
                     QStringLiteral("职称"), QStringLiteral("学历")},
         .order = {{QStringLiteral("所属类型"), Qt::AscendingOrder},
                   {QStringLiteral("性别"), Qt::DescendingOrder}}},
        {.caption = QStringLiteral("临工信息"),
         .table = QStringLiteral("lg"),
         .columns = {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("年龄")},
         .order = {{QStringLiteral("性别"), Qt::DescendingOrder}}},
        {.caption = QStringLiteral("土地信息"),
         .table = QStringLiteral("td"),
         .columns = {QStringLiteral("土地类型"), QStringLiteral("面积"), QStringLiteral("每生产周期租金")},
         .sums = {QStringLiteral("面积"), QStringLiteral("每生产周期租金")},
         .fewGroups = true},
        {.caption = QStringLiteral("生产资料库存信息"),
         .table = QStringLiteral("sprk"),
         .columns = {QStringLiteral("商品类型"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                     QStringLiteral("商品数量"), QStringLiteral("商品单位"), QStringLiteral("入库时间"),
                     QStringLiteral("备注")},
         .sums = {QStringLiteral("商品数量")}},
        {.caption = QStringLiteral("产品库存信息"),
         .table = QStringLiteral("cprk"),
         .columns = {QStringLiteral("产品类型"), QStringLiteral("名称"), QStringLiteral("加工后名称"),
                     QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("等级"),
                     QStringLiteral("规格"), QStringLiteral("入库时间"), QStringLiteral("保质期至")},
         .sums = {QStringLiteral("数量")}},
        // The funds tab is read on its own (Funds): its totals need each row's sign.
        {.caption = QStringLiteral("资金信息"),
         .table = QStringLiteral("zj"),
         .columns = {QStringLiteral("类型"), QStringLiteral("金额")}},
        {.caption = QStringLiteral("原始种植信息"),
         .table = QStringLiteral("cpzz"),
         .columns = planting,
         .sums = {QStringLiteral("土地面积"), QStringLiteral("数量")},
         .where = onPlots,
         .params = {kOriginal, 0}},
        {.caption = QStringLiteral("实际调查信息"),
         .table = QStringLiteral("cpzz"),
         .columns = planting,
         .sums = {QStringLiteral("土地面积"), QStringLiteral("数量")},
         .where = onPlots,
         .params = {kActual, 0}},
        {.caption = QStringLiteral("单株实际信息"),
         .table = QStringLiteral("cpzz"),
         .columns = planting.mid(1),
         .sums = {QStringLiteral("数量")},
         .where = QStringLiteral("备注 = ? AND 土地面积 = ?"),
         .params = {kActual, 0}},
        {.caption = QStringLiteral("生产资料损耗"),
         .table = QStringLiteral("spps"),
         .columns = {QStringLiteral("商品类型"), QStringLiteral("商品名称"), QStringLiteral("商品数量"),
                     QStringLiteral("商品单位"), QStringLiteral("商品单价"), QStringLiteral("商品规格"),
                     QStringLiteral("入库时间")},
         .sums = {QStringLiteral("商品数量")},
         .lastOnly = true},
        {.caption = QStringLiteral("产品损耗"),
         .table = QStringLiteral("psdj"),
         .columns = {QStringLiteral("产品类型"), QStringLiteral("名称"), QStringLiteral("数量"),
                     QStringLiteral("单位"), QStringLiteral("等级"), QStringLiteral("规格"),
                     QStringLiteral("土地"), QStringLiteral("入库时间")},
         .sums = {QStringLiteral("数量")},
         .lastOnly = true},
    };
    return all;
}

// The tabs by their place in tabSources().
enum Tab
{
    Staff,
    TemporaryWorkers,
    Land,
    MaterialsStock,
    ProductStock,
    Funds,
    OriginalPlantings,
    SurveyedPlots,
    SurveyedSinglePlants,
    MaterialsDamage,
    ProductDamage
};

QString selectOf(const TabSource& source)
{
    const bool inDatabase = source.fewGroups;
    QStringList columns;
    QStringList groups;
    for (const QString& column : source.columns) {
        if (inDatabase && source.sums.contains(column)) {
            columns << QStringLiteral("sum(%1) AS %1").arg(quoted(column));
        } else {
            columns << quoted(column);
            groups << quoted(column);
        }
    }
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                  source.table;
    if (!source.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + source.where;
    // Rows come in the order they were entered, so equal rows listed one by one keep it.
    sql += inDatabase ? QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "))
                      : QStringLiteral(" ORDER BY ") + db::Dialect::rowKey();
    return sql;
}

// One tab's rows of one account set.
QList<QVariantList> readRows(const TabSource& source, const db::Connection& connection)
{
    db::Query query(connection, selectOf(source));
    query.bindAll(source.params).exec();
    const int width = int(source.columns.size());
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(width);
        for (int i = 0; i < width; ++i)
            row << query.value(i);
        rows << std::move(row);
    }
    return rows;
}

// The rows of one tab over all account sets: listed ones appended, grouped ones added into the
// row of their group, whichever account set it came from.
class TabRows
{
public:
    explicit TabRows(const TabSource& source) : m_source(source)
    {
        for (int i = 0; i < source.columns.size(); ++i)
            (source.sums.contains(source.columns.at(i)) ? m_sumColumns : m_keyColumns) << i;
    }

    void add(QList<QVariantList>&& rows)
    {
        if (m_sumColumns.isEmpty() && m_rows.isEmpty()) {
            m_rows = std::move(rows);
            return;
        }
        for (QVariantList& row : rows)
            add(std::move(row));
    }

    QList<QVariantList> takeRows()
    {
        // Lots and plantings stay in the order met (account set by account set, in the order
        // they were entered): sorting a hundred thousand groups costs more than all the rest,
        // and a title click sorts them when wanted. The few groups of a type come sorted.
        if (!m_sumColumns.isEmpty() && !m_source.fewGroups)
            return std::move(m_rows);
        QList<std::pair<int, Qt::SortOrder>> order;
        // Listed rows are people, read by name.
        const QCollator* texts = m_sumColumns.isEmpty() ? &chineseOrder() : nullptr;
        if (m_sumColumns.isEmpty()) {
            for (const auto& [column, direction] : m_source.order)
                order.append({int(m_source.columns.indexOf(column)), direction});
        } else {
            for (int column : m_keyColumns)
                order.append({column, Qt::AscendingOrder});
        }
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&order, texts](const QVariantList& a, const QVariantList& b) {
                             for (const auto& [column, direction] : order) {
                                 const int compared = compareValues(a.at(column), b.at(column), texts);
                                 if (compared != 0)
                                     return direction == Qt::AscendingOrder ? compared < 0 : compared > 0;
                             }
                             return false;
                         });
        return std::move(m_rows);
    }

private:
    void add(QVariantList&& row)
    {
        if (m_sumColumns.isEmpty()) {
            m_rows << std::move(row);
            return;
        }
        QString key;
        key.reserve(64);
        for (int column : m_keyColumns) {
            const QVariant& value = row.at(column);
            // NULL apart from every text, the empty one included.
            if (value.isNull()) {
                key += QLatin1Char('\x01');
            } else if (value.typeId() == QMetaType::QString) {
                key += *static_cast<const QString*>(value.constData());
            } else if (value.typeId() == QMetaType::QDateTime) {
                // Day and time as numbers: formatting a moment costs far more (PostgreSQL's dates).
                const QDateTime& moment = *static_cast<const QDateTime*>(value.constData());
                key += QString::number(moment.date().toJulianDay()) + QLatin1Char(' ') +
                       QString::number(moment.time().msecsSinceStartOfDay());
            } else {
                key += value.toString();
            }
            key += QLatin1Char('\x1f');
        }
        const auto found = m_groups.constFind(key);
        if (found == m_groups.cend()) {
            m_groups.insert(key, m_rows.size());
            m_rows << std::move(row);
            return;
        }
        QVariantList& into = m_rows[*found];
        for (int column : m_sumColumns) {
            const QVariant& added = row.at(column);
            if (!added.isNull())
                into[column] = into.at(column).isNull()
                                   ? added
                                   : QVariant(into.at(column).toDouble() + added.toDouble());
        }
    }

    const TabSource& m_source;
    QList<int> m_keyColumns;
    QList<int> m_sumColumns;
    QHash<QString, qsizetype> m_groups;
    QList<QVariantList> m_rows;
};

// A sum as the labels show it: empty when no row counted.
QString shown(const std::optional<double>& value)
{
    return value ? db::formatNumber(*value) : QString();
}

std::optional<double> columnSum(const SummaryTab& tab, const QString& column, const QString& onlyType = {})
{
    const qsizetype at = tab.columns.indexOf(column);
    std::optional<double> sum;
    for (const QVariantList& row : tab.rows) {
        if (!onlyType.isEmpty() && db::readText(row.at(0)) != onlyType)
            continue;
        if (!row.at(at).isNull())
            sum = sum.value_or(0) + row.at(at).toDouble();
    }
    return sum;
}

// The funds ledger by type, and income and expenditure as the sums of the positive and of the
// negative amounts: a type booked both ways (rent, "其它") counts on both sides.
struct FundsByType
{
    QHash<QString, qint64> byType; // cents
    QStringList types;             // in the order first met
    std::optional<qint64> income;
    std::optional<qint64> expenditure;

    void read(const db::Connection& connection)
    {
        const QString cents = db::centsOf(QStringLiteral("金额"));
        db::Query query(
            connection,
            QStringLiteral("SELECT 类型, ") + db::sumOfCents(cents) + QStringLiteral(", ") +
                db::sumOfCents(QStringLiteral("CASE WHEN 金额 > 0 THEN ") + cents + QStringLiteral(" END")) +
                QStringLiteral(", ") +
                db::sumOfCents(QStringLiteral("CASE WHEN 金额 < 0 THEN ") + cents + QStringLiteral(" END")) +
                QStringLiteral(" FROM zj GROUP BY 类型"));
        query.exec();
        while (query.next()) {
            const QString type = db::readText(query.value(0));
            if (!byType.contains(type))
                types << type;
            byType[type] += query.value(1).toLongLong();
            if (!query.value(2).isNull())
                income = income.value_or(0) + query.value(2).toLongLong();
            if (!query.value(3).isNull())
                expenditure = expenditure.value_or(0) + query.value(3).toLongLong();
        }
    }

    void add(const FundsByType& other)
    {
        for (const QString& type : other.types) {
            if (!byType.contains(type))
                types << type;
            byType[type] += other.byType.value(type);
        }
        if (other.income)
            income = income.value_or(0) + *other.income;
        if (other.expenditure)
            expenditure = expenditure.value_or(0) + *other.expenditure;
    }

    void fill(SummaryTab& tab) const
    {
        QStringList sorted = types;
        std::sort(sorted.begin(), sorted.end());
        for (const QString& type : sorted)
            tab.rows.append(QVariantList{type, db::fromCents(byType.value(type))});
        const auto yuan = [](const std::optional<qint64>& cents) {
            return cents ? db::formatNumber(db::fromCents(*cents)) : QString();
        };
        tab.totals = QStringLiteral("合计收入：") + yuan(income) + QStringLiteral("元") +
                     QStringLiteral("    合计支出：") + yuan(expenditure) + QStringLiteral("元") +
                     QStringLiteral("      资金结余：") +
                     db::formatNumber(db::fromCents(income.value_or(0) + expenditure.value_or(0))) +
                     QStringLiteral("元");
    }
};

void fillTotals(SummaryTab& tab, qsizetype index)
{
    const QString area = QStringLiteral("土地面积");
    const QString quantity = QStringLiteral("数量");
    switch (index) {
    case Staff:
    case TemporaryWorkers:
        tab.totals = QStringLiteral("合计人数：") + QString::number(tab.rows.size()) + QStringLiteral("人");
        break;
    case Land: {
        const QString rent = QStringLiteral("每生产周期租金");
        tab.totals = QStringLiteral("合计土地面积：") + shown(columnSum(tab, QStringLiteral("面积"))) +
                     QStringLiteral("亩") + QStringLiteral("    合计租金支出：") +
                     shown(columnSum(tab, rent, kRentedIn)) + QStringLiteral("元") +
                     QStringLiteral("    合计租金收入：") + shown(columnSum(tab, rent, kRentedOut)) +
                     QStringLiteral("元");
        break;
    }
    case OriginalPlantings:
        tab.totals = QStringLiteral("合计种植面积：") + shown(columnSum(tab, area)) + QStringLiteral("亩") +
                     QStringLiteral("       合计种植数量：") + shown(columnSum(tab, quantity));
        break;
    case SurveyedPlots:
        tab.totals = QStringLiteral("合计调查面积：") + shown(columnSum(tab, area)) + QStringLiteral("亩") +
                     QStringLiteral("       合计实际产量：") + shown(columnSum(tab, quantity));
        break;
    case SurveyedSinglePlants:
        tab.totals = QStringLiteral("合计实际产量：") + shown(columnSum(tab, quantity));
        break;
    default:
        break;
    }
}

// What one account set contributes: its rows of each tab (none for the funds tab and, unless it is
// the last, the damage tabs) and its funds by type.
struct BranchRows
{
    QList<QList<QVariantList>> tabs;
    FundsByType funds;
};

// Reads one account set through a connection of its own, in one consistent state; runs on a thread
// of its own.
BranchRows readBranch(const db::ServerLocation& location, const QString& name, bool last)
{
    db::Connection connection = db::Connection::open(location, name);
    const Snapshot reading(connection);
    const QList<TabSource>& sources = tabSources();
    BranchRows branch;
    branch.tabs.resize(sources.size());
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (i == Funds)
            branch.funds.read(connection);
        else if (!sources.at(i).lastOnly || last)
            branch.tabs[i] = readRows(sources.at(i), connection);
    }
    return branch;
}

} // namespace

const QCollator& chineseOrder()
{
    static const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    return collator;
}

int compareValues(const QVariant& a, const QVariant& b, const QCollator* texts)
{
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull());
    if (db::isNumeric(a) && db::isNumeric(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const QString& x = *static_cast<const QString*>(a.constData());
        const QString& y = *static_cast<const QString*>(b.constData());
        return texts ? texts->compare(x, y) : x.compare(y);
    }
    return texts ? texts->compare(a.toString(), b.toString()) : a.toString().compare(b.toString());
}

CrossSummary::CrossSummary(db::ServerLocation location) : m_location(std::move(location)) {}

QStringList CrossSummary::tabCaptions()
{
    QStringList captions;
    for (const TabSource& source : tabSources())
        captions << source.caption;
    return captions;
}

bool CrossSummary::hasTotals(const QString& caption)
{
    switch (tabCaptions().indexOf(caption)) {
    case Staff:
    case TemporaryWorkers:
    case Land:
    case Funds:
    case OriginalPlantings:
    case SurveyedPlots:
    case SurveyedSinglePlants:
        return true;
    default:
        return false;
    }
}

QStringList CrossSummary::accountSets() const
{
    return core::listAccountSets(m_location);
}

Summary CrossSummary::summarise(const QStringList& selected) const
{
    if (selected.isEmpty())
        return {db::Outcome::refused(noneSelectedText()), {}};
    const QStringList listed = accountSets();
    for (const QString& name : selected) {
        if (!listed.contains(name))
            return {db::Outcome::refused(AccountSetAdmin::notListedText(name)), {}};
    }

    // Each account set once, however often it was named.
    QStringList names = selected;
    names.removeDuplicates();
    const QList<TabSource>& sources = tabSources();
    std::vector<TabRows> rows;
    rows.reserve(sources.size());
    for (const TabSource& source : sources)
        rows.emplace_back(source);
    FundsByType funds;

    // The account sets are read side by side, as many at a time as the machine has cores, and
    // combined here in the order of the list as each one is in.
    std::counting_semaphore<> cores(std::max(1, QThread::idealThreadCount()));
    std::vector<std::future<BranchRows>> reads;
    for (qsizetype i = 0; i < names.size(); ++i) {
        reads.push_back(std::async(std::launch::async, [this, &cores, &names, i] {
            cores.acquire();
            const auto release = qScopeGuard([&cores] { cores.release(); });
            return readBranch(m_location, names.at(i), i == names.size() - 1);
        }));
    }
    for (std::future<BranchRows>& read : reads) {
        BranchRows branch = read.get();
        for (qsizetype i = 0; i < sources.size(); ++i)
            rows[i].add(std::move(branch.tabs[i]));
        funds.add(branch.funds);
    }

    Summary summary{db::Outcome::finished(), {}};
    for (qsizetype i = 0; i < sources.size(); ++i) {
        SummaryTab tab{sources.at(i).caption, sources.at(i).columns, {}, {}};
        if (i == Funds) {
            funds.fill(tab);
        } else {
            tab.rows = rows[i].takeRows();
            fillTotals(tab, i);
        }
        summary.tabs << std::move(tab);
    }
    return summary;
}

QString CrossSummary::noneSelectedText()
{
    return QStringLiteral("请选择要汇总的帐套！");
}

} // namespace cropdesk::accountsets
