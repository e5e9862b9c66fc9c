/*
 * Fills an account set with a seeded, made-up book, and supplies the book's scaled sizes and the
 * server location the timing programs use. generateLargeBook builds a Generator: its constructor
 * fixes the date range and draws fixed pools of handlers, suppliers and units from one
 * QRandomGenerator, which Names shares by reference. run() then calls five fill steps in a fixed
 * order, each in its own transaction writing through BatchInsert, and records rows and
 * milliseconds per step. ledgerAndMaterials fills m_totals, which materialTotals writes next.
 * Every draw advances the same generator, so reordering steps or draws changes the whole book for
 * a given seed.
 */
#include "generator/largebook.h"

#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "generator/batchinsert.h"
#include "schema/passwordhash.h"
#include "schema/tables.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace cropdesk::bench {

namespace {

// Splits on single spaces and drops empty pieces, so doubled or trailing spaces in a list never
// yield an empty name.
QStringList words(const char* list)
{
    return QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// One material category: its type label, its unit, and the names and specs that lines of that type
// choose from.
struct MaterialType
{
    QString type;
    QString unit;
    QStringList names;
    QStringList specs;
};

const QList<MaterialType>& materialTypes()
{
    // Built once, on first use, as a function-local static, and shared by every later call.
    static const QList<MaterialType> all = [] {
        struct Text
        {
            const char* type;
            const char* unit;
            const char* names;
            const char* specs;
        };
        // Every entry has at least one name and one spec, so pick() on these lists always has
        // something to choose.
        const Text texts[] = {
            {"种子", "袋", "玉米种子 小麦种子 水稻种子 大豆种子 油菜种子 向日葵种子 黄瓜种子 番茄种子",
             "1公斤 5公斤 10公斤"},
            {"苗木", "株", "红叶石楠 香樟 桂花 银杏 紫薇 樱花 西府海棠 月季 大叶女贞 金叶榆",
             "胸径5公分 胸径8公分 高一米 高一米五 冠幅80公分"},
            {"工具", "把", "铁锹 锄头 修枝剪 喷壶 镰刀 钉耙", "大号 中号 小号"},
            {"农药", "瓶", "吡虫啉 多菌灵 代森锰锌 阿维菌素 草甘膦 高效氯氰菊酯 甲基硫菌灵",
             "100毫升 250毫升 500克 1公斤"},
            {"肥料", "袋", "复合肥 尿素 磷酸二铵 有机肥 硫酸钾 生物菌肥 钙镁磷肥", "25公斤 40公斤 50公斤"},
            {"机械", "台", "微耕机 旋耕机 打药机 割草机 播种机 抽水机", "柴油 汽油 电动"},
            {"车辆", "辆", "电动三轮车 农用货车 叉车 拖拉机", "一吨 两吨 三吨"},
            {"基础建设", "套", "温室骨架 遮阳网 防虫网 大棚膜 水肥一体机", "8米跨 10米跨 12米跨"},
            {"建筑材料", "吨", "水泥 砂石 红砖 钢管 角钢", "普通 标准 加厚"},
            {"喷灌材料", "卷", "滴灌带 PE管 微喷头 过滤器 电磁阀", "16毫米 20毫米 32毫米"},
            {"劳保用品", "副", "劳保手套 雨靴 工作服 口罩 草帽 护目镜", "均码 大号 中号"},
            {"办公设备", "台", "打印机 电脑 复印纸 文件柜 投影仪", "标准 A4 双门"},
            {"耗材", "个", "扎带 营养钵 穴盘 标签牌 育苗基质 嫁接夹", "72孔 128孔 10厘米 15厘米"},
            {"其它", "批", "维修配件 包装箱 编织袋 杂项物资", "普通"},
        };
        QList<MaterialType> types;
        for (const Text& text : texts)
            types << MaterialType{QString::fromUtf8(text.type), QString::fromUtf8(text.unit), words(text.names),
                                  words(text.specs)};
        return types;
    }();
    return all;
}

// Names are made once per book; the random generator is the book's own.
class Names
{
public:
    // Holds the generator by reference, so the generator must outlive this object; Generator
    // declares m_random before m_names so it is built first.
    explicit Names(QRandomGenerator& random) : m_random(random) {}

    QString person()
    {
        static const QStringList surnames = words("王 李 张 刘 陈 杨 赵 黄 周 吴 徐 孙 胡 朱 高 林 何 郭 马 罗 "
                                                  "梁 宋 郑 谢 韩 唐 冯 于 董 萧 程 曹 袁 邓 许 傅 沈 曾 彭 吕");
        static const QStringList given = words("伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀 霞 平 "
                                               "刚 桂 英 华 建 国 兰 文 云 玉 海 红 春 林 志 斌 宇 浩 凯 鑫");
        // A surname plus one given character, and a second given character in two draws of three
        // (bounded(3) gives 0, 1 or 2), so names have two or three characters.
        QString name = pick(surnames) + pick(given);
        if (m_random.bounded(3) > 0)
            name += pick(given);
        return name;
    }

    QString supplier()
    {
        static const QStringList places = words("昆明 玉溪 大理 曲靖 寿光 漳州 成都 南宁 郑州 济南 合肥 长沙");
        static const QStringList stems = words("丰收 绿源 金穗 沃土 田园 兴农 惠农 嘉禾 百川 春雨");
        static const QStringList kinds = words("农资有限公司 种业有限公司 农机经销部 园林材料厂 化肥批发部");
        return pick(places) + pick(stems) + pick(kinds);
    }

    // A uniform index from bounded(size); each call advances the shared generator.
    const QString& pick(const QStringList& list) { return list.at(int(m_random.bounded(int(list.size())))); }

private:
    QRandomGenerator& m_random;
};

// Money in cents, as typed amounts are.
double money(QRandomGenerator& random, double low, double high)
{
    // E.g. low 0.5, high 300, draw 0.25: 0.5 + 74.875 = 75.375, times 100 = 7537.5, rounded 7538,
    // giving 75.38.
    return std::round((low + random.generateDouble() * (high - low)) * 100) / 100;
}

QString documentNumber(const char* prefix, const QDate& day, int sequence)
{
    // No padding on the sequence: prefix "SPRK", 5 March 2016, sequence 12 give "SPRK2016030512".
    return QString::fromLatin1(prefix) + day.toString(QStringLiteral("yyyyMMdd")) + QString::number(sequence);
}

// The schema's non-identity columns in schema order; each row a caller adds must list its values
// in exactly this order and count.
QStringList columns(const QString& table)
{
    QStringList names;
    for (const schema::Column& column : schema::table(table).columns) {
        if (column.type != schema::ColumnType::Identity)
            names << column.name;
    }
    return names;
}

// How many of `total` fall on or before day `index` of `days`, spread evenly.
qint64 upTo(qint64 total, qint64 index, qint64 days)
{
    // Cumulative, so the per-day count is the difference between consecutive days: total 10 over 4
    // days gives 2, 5, 7, 10, i.e. 2, 3, 2, 3 rows; the last day always reaches the total.
    return total * (index + 1) / days;
}

// Running quantity and amount of one distinct type, name and spec across all receipt lines.
struct ItemTotal
{
    QString type, name, spec, unit;
    double quantity = 0;
    double amount = 0;
};

class Generator
{
public:
    // Initialisation follows declaration order, and m_firstDay and m_days use the members declared
    // before them. The range is `years` years inclusive: last day 2016-12-31 and 10 years give
    // first day 2007-01-01 and 3653 days.
    Generator(db::Connection& connection, const BookSize& size, const QDate& lastDay, quint32 seed)
        : m_connection(connection), m_size(size), m_lastDay(lastDay),
          m_firstDay(lastDay.addYears(-size.years).addDays(1)), m_days(m_firstDay.daysTo(lastDay) + 1),
          m_random(seed), m_names(m_random)
    {
        for (int i = 0; i < 60; ++i)
            m_handlers << m_names.person().left(4);
        for (int i = 0; i < 40; ++i)
            m_suppliers << m_names.supplier();
        // Units get a common prefix; they stay fixed for the run and are picked for rows in
        // several tables.
        m_units = words("总公司 一分场 二分场 三分场 苗圃基地 花卉基地");
        for (QString& unit : m_units)
            unit = QStringLiteral("Tillora") + unit;
    }

    QList<TableFill> run()
    {
        // The order is needed: materialTotals writes what ledgerAndMaterials accumulated in
        // m_totals.
        timed(QStringLiteral("zj+sprk+spck"), [this] { return ledgerAndMaterials(); });
        timed(QStringLiteral("spzrk"), [this] { return materialTotals(); });
        timed(QStringLiteral("td+cpzz"), [this] { return plotsAndPlantings(); });
        timed(QStringLiteral("zgxx+gzxx"), [this] { return staffAndWages(); });
        timed(QStringLiteral("cprk+kh+xs"), [this] { return lotsAndSales(); });
        // Only PostgreSQL gets the statistics refresh; its step reports zero rows.
        if (m_connection.dialect().backend() == db::Backend::Postgresql)
            timed(QStringLiteral("ANALYZE"), [this] {
                db::execute(m_connection, QStringLiteral("ANALYZE zj, sprk, spck, spzrk, td, cpzz, zgxx, gzxx, cprk, kh, xs"));
                return qint64(0);
            });
        return m_fills;
    }

private:
    template <typename Fill>
    void timed(const QString& table, Fill fill)
    {
        // The time includes the step's flushes and commit, since they run inside fill().
        QElapsedTimer clock;
        clock.start();
        const qint64 rows = fill();
        m_fills << TableFill{table, rows, clock.elapsed()};
    }

    // One pass over the days in order, so row keys follow the dates as they would in a real book:
    // each day's receipts (every line with its purchase booking), issues and other bookings.
    qint64 ledgerAndMaterials()
    {
        static const QStringList incomeTypes = words("销售收入 销售收入 销售收入 政府补贴 租金收入 其它收入");
        static const QStringList spendingTypes = words("发放工资 土地租金 水电费 运输费 维修费 办公费 差旅费 临时工工资");
        static const QStringList customers = words("园林公司 绿化工程处 花卉市场 苗木经纪人 农贸公司 超市");
        const QList<MaterialType>& types = materialTypes();
        // Every material line already books one purchase in zj, so only the rest of fundsRows are
        // other bookings: 1,000,000 minus 200,000 gives 800,000. Clamped at zero, so zj never gets
        // fewer rows than there are material lines.
        const qint64 otherFunds = std::max<qint64>(0, qint64(m_size.fundsRows) - m_size.materialLines);

        // One transaction spans zj, sprk and spck; the BatchInserts are declared after it and so
        // are destroyed before it.
        db::Transaction transaction(m_connection);
        BatchInsert funds(m_connection, QStringLiteral("zj"), columns(QStringLiteral("zj")));
        BatchInsert lines(m_connection, QStringLiteral("sprk"), columns(QStringLiteral("sprk")), 400);
        BatchInsert issues(m_connection, QStringLiteral("spck"), columns(QStringLiteral("spck")), 400);
        qint64 linesDone = 0, issuesDone = 0, fundsDone = 0;
        for (qint64 d = 0; d < m_days; ++d) {
            const QDate day = m_firstDay.addDays(d);
            const QVariant dayValue = db::dateValue(day);

            // Receipt numbers restart at 1 each day, and a receipt never spans two days because
            // its remaining line count is reset here too.
            int receipt = 0;
            int linesLeftInReceipt = 0;
            QString number, supplier, handler;
            // Writes lines until the running count reaches this day's cumulative quota from upTo.
            for (; linesDone < upTo(m_size.materialLines, d, m_days); ++linesDone) {
                if (linesLeftInReceipt == 0) {
                    number = documentNumber("SPRK", day, ++receipt);
                    supplier = m_names.pick(m_suppliers);
                    handler = m_names.pick(m_handlers);
                    // Each receipt gets 1 to 6 lines sharing one number, supplier and handler.
                    linesLeftInReceipt = 1 + int(m_random.bounded(6));
                }
                --linesLeftInReceipt;
                const MaterialType& kind = types.at(int(m_random.bounded(int(types.size()))));
                const QString& name = m_names.pick(kind.names);
                const QString& spec = m_names.pick(kind.specs);
                const double quantity = double(1 + m_random.bounded(200));
                const double price = money(m_random, 0.5, 300);
                const double amount = quantity * price;
                // Expiry falls 180 to 1079 days after the receipt.
                const QDate expires = day.addDays(180 + m_random.bounded(900));
                lines.add({number, supplier, kind.type, name, spec, quantity, kind.unit, price, amount, dayValue,
                           handler, db::dateValue(expires), QString()});
                // The purchase is booked as a negative amount, one zj row per receipt line.
                funds.add({QString(QStringLiteral("购买") + kind.type), -amount, dayValue,
                           QString(QStringLiteral("购买\"") + name + QLatin1Char('"') + QString::number(quantity) +
                                   kind.unit)});
                // The unit separator \x1f joins the parts so different type, name and spec splits
                // cannot produce the same key.
                ItemTotal& total = m_totals[kind.type + QLatin1Char('\x1f') + name + QLatin1Char('\x1f') + spec];
                // An empty name marks an entry the hash has just default-constructed; real names
                // come from non-empty lists.
                if (total.name.isEmpty())
                    total = {kind.type, name, spec, kind.unit, 0, 0};
                total.quantity += quantity;
                total.amount += amount;
            }

            int issue = 0;
            // A new SPCK number starts whenever the running issue count across all days is a
            // multiple of three, while its sequence `issue` restarts at 1 each day.
            for (; issuesDone < upTo(m_size.issueLines, d, m_days); ++issuesDone) {
                if (issuesDone % 3 == 0)
                    number = documentNumber("SPCK", day, ++issue);
                const MaterialType& kind = types.at(int(m_random.bounded(int(types.size()))));
                issues.add({number, kind.type, m_names.pick(kind.names), double(1 + m_random.bounded(20)), kind.unit,
                            m_names.pick(m_handlers), dayValue,
                            QString(QStringLiteral("用于") + plotNumber(int(m_random.bounded(std::max(1, m_size.plots)))))});
            }

            for (; fundsDone < upTo(otherFunds, d, m_days); ++fundsDone) {
                // bounded(5) gives 0 to 4, so two draws in five are income, positive, and the rest
                // spending, negative.
                if (m_random.bounded(5) < 2) {
                    const QString& type = m_names.pick(incomeTypes);
                    funds.add({type, money(m_random, 100, 60000), dayValue,
                               QString(m_names.pick(m_units) + QStringLiteral("：") + m_names.pick(customers) +
                                       QStringLiteral("货款"))});
                } else {
                    const QString& type = m_names.pick(spendingTypes);
                    funds.add({type, -money(m_random, 50, 20000), dayValue,
                               QString(m_names.pick(m_units) + type + QStringLiteral("，经办人") +
                                       m_names.pick(m_handlers))});
                }
            }
        }
        // Flushed explicitly before commit, so a failed write can be reported rather than left to
        // the destructors.
        funds.flush();
        lines.flush();
        issues.flush();
        transaction.commit();
        return funds.rowsWritten() + lines.rowsWritten() + issues.rowsWritten();
    }

    // Issues in this book are not taken off the totals: the issue window keeps its own stock.
    qint64 materialTotals()
    {
        db::Transaction transaction(m_connection);
        BatchInsert totals(m_connection, QStringLiteral("spzrk"), columns(QStringLiteral("spzrk")));
        // QHash iteration order is not fixed, so the rows are sorted by type, name and spec to
        // write them in the same order on every run.
        QList<ItemTotal> ordered = m_totals.values();
        std::sort(ordered.begin(), ordered.end(), [](const ItemTotal& a, const ItemTotal& b) {
            return std::tie(a.type, a.name, a.spec) < std::tie(b.type, b.name, b.spec);
        });
        for (const ItemTotal& item : ordered)
            totals.add({item.type, item.name, item.spec, item.unit, item.quantity, item.amount});
        totals.flush();
        transaction.commit();
        return totals.rowsWritten();
    }

    static QString plotNumber(int index)
    {
        // The letter cycles A to H and the number counts groups of eight from 1, padded to five
        // digits: index 13 gives "F区00002".
        return QString(QChar(u'A' + index % 8)) + QStringLiteral("区") +
               QStringLiteral("%1").arg(index / 8 + 1, 5, 10, QLatin1Char('0'));
    }

    qint64 plotsAndPlantings()
    {
        static const QStringList soils = words("沙壤土 壤土 黏土 红壤 黄壤 黑土");
        static const QStringList landTypes = words("大田 温室 大棚 苗圃 果园 山地");
        static const QStringList cropTypes = words("花卉 苗木 果树 蔬菜 中药材");
        static const QStringList crops = words("红叶石楠 香樟 桂花 玫瑰 百合 康乃馨 蓝莓 柑橘 草莓 三七 重楼 番茄");
        static const QStringList cropSpecs = words("一年生 两年生 高一米 胸径5公分 盆栽");
        static const QStringList remarks = words("长势良好 需补苗 已施肥 待采收 轮作");
        db::Transaction transaction(m_connection);
        BatchInsert plots(m_connection, QStringLiteral("td"), columns(QStringLiteral("td")));
        QStringList plantingColumns = columns(QStringLiteral("cpzz"));
        // The photo column is left out, so each planting row carries one value fewer than the
        // schema's column list.
        plantingColumns.removeOne(QStringLiteral("照片")); // no pictures in this book
        BatchInsert plantings(m_connection, QStringLiteral("cpzz"), plantingColumns, 300);
        for (int i = 0; i < m_size.plots; ++i) {
            const QString number = plotNumber(i);
            const QString& unit = m_names.pick(m_units);
            const double area = money(m_random, 0.5, 50);
            plots.add({number, area, m_names.pick(soils), m_names.pick(landTypes), money(m_random, 200, 5000),
                       unit, m_names.pick(remarks)});
            // Planting dates are uniform over the range; a harvest 90 to 689 days later that falls
            // after the last day is left null, as not harvested yet.
            const QDate planted = m_firstDay.addDays(m_random.bounded(qint64(m_days)));
            const QDate harvested = planted.addDays(90 + m_random.bounded(600));
            const double count = 100 + m_random.bounded(5000);
            plantings.add({number, unit, area, m_names.pick(cropTypes), m_names.pick(crops), m_names.pick(cropSpecs),
                           count, QStringLiteral("株"), count * money(m_random, 0.5, 20), db::dateValue(planted),
                           harvested <= m_lastDay ? db::dateValue(harvested) : QVariant(),
                           db::dateValue(planted.addDays(30)), m_names.pick(remarks)});
        }
        plots.flush();
        plantings.flush();
        transaction.commit();
        return plots.rowsWritten() + plantings.rowsWritten();
    }

    // The staff join the seed departments; their wages are paid month after month, payroll by
    // payroll, so the wage rows are ordered by month.
    qint64 staffAndWages()
    {
        // Repeated entries weight the draw: half of the staff land in 生产部门.
        static const QStringList departments = words("办公室 财务部 运营部 生产部门 生产部门 生产部门");
        static const QStringList staffTypes = words("在职正式职工 在职正式职工 在职临时职工 外聘职工 返聘职工");
        static const QStringList posts = words("职员 组长 技术员 主管 经理");
        static const QStringList titles = words("无 助理农艺师 农艺师 工程师 会计师");
        static const QStringList schooling = words("初中 高中 中专 大专 本科 硕士");
        // Everyone's password is "1"; one hash serves them all, Argon2id is slow on purpose.
        const QString password = schema::PasswordHash::hash(QStringLiteral("1"));

        struct Person
        {
            QString name, type, unit, department;
            double basic;
        };
        QList<Person> people;
        db::Transaction transaction(m_connection);
        BatchInsert staff(m_connection, QStringLiteral("zgxx"), columns(QStringLiteral("zgxx")));
        // Each person is kept in `people`, since the wage rows below reuse their name, type, unit,
        // department and basic pay.
        for (int i = 0; i < m_size.staff; ++i) {
            Person person{m_names.person(), m_names.pick(staffTypes), m_names.pick(m_units), m_names.pick(departments),
                          money(m_random, 1800, 6000)};
            // Birth dates fall between 1960-01-01 and 14,999 days later.
            const QDate born = QDate(1960, 1, 1).addDays(m_random.bounded(15000));
            staff.add({person.name, m_random.bounded(2) ? QStringLiteral("男") : QStringLiteral("女"),
                       born.toString(QStringLiteral("yyyy-M-d")), person.type, person.unit, person.department,
                       m_names.pick(posts), m_names.pick(titles), m_names.pick(schooling), password,
                       QStringLiteral("53010%1").arg(1000000000 + i, 10, 10, QLatin1Char('0'))});
            people << person;
        }
        staff.flush();

        BatchInsert wages(m_connection, QStringLiteral("gzxx"), columns(QStringLiteral("gzxx")), 300);
        const int months = m_size.years * 12;
        // Paydays are the 10th of each month from the first day's month, which can precede the
        // first day; 10 years give 120 paydays, and 2,000 staff give 240,000 wage rows.
        const QDate firstPayday(m_firstDay.year(), m_firstDay.month(), 10);
        for (int m = 0; m < months; ++m) {
            const QVariant payday = db::dateValue(firstPayday.addMonths(m));
            // Months form the outer loop so wage rows are written month by month, payroll by
            // payroll.
            for (const Person& person : people) {
                const double post = std::round(person.basic * 0.3);
                const double overtime = double(m_random.bounded(500));
                const double housing = 300, bonus = double(m_random.bounded(1500)), area = 200, seniority = 100;
                // Basic 3000 gives post 900; with overtime 200 and bonus 1000, gross is
                // 3000+900+200+300+1000+200+100 = 5700.
                const double gross = person.basic + post + overtime + housing + bonus + area + seniority;
                const double medical = std::round(gross * 0.02), fund = std::round(gross * 0.08),
                             pension = std::round(gross * 0.08);
                // For gross 5700: medical 114, fund 456, pension 456, deductions 1026, net 4674.
                const double deductions = medical + fund + pension;
                wages.add({person.name, person.type, person.unit, person.department, person.basic, post, overtime,
                           housing, bonus, area, seniority, 0.0, 0.0, medical, fund, pension, 0.0, payday, gross,
                           deductions, gross - deductions});
            }
        }
        wages.flush();
        transaction.commit();
        return staff.rowsWritten() + wages.rowsWritten();
    }

    // Product lots in stock, the customers, and sales lines spread over the years in date order.
    qint64 lotsAndSales()
    {
        static const QStringList products = words("红叶石楠 香樟 桂花 玫瑰 百合 康乃馨 蓝莓 柑橘 草莓 三七");
        static const QStringList grades = words("一级 二级 三级 特级");
        static const QStringList specs = words("一年生 两年生 高一米 胸径5公分 盆栽");
        static const QStringList customerTypes = words("批发商 零售商 园林公司 个人");
        static const QStringList states =
            words("已结算，并入账 已结算，并入账 未结算，未入账 部分结算，部分入账");
        db::Transaction transaction(m_connection);
        // The columns are named here instead of taken from the schema, so the values below must
        // follow this list's order.
        BatchInsert lots(
            m_connection, QStringLiteral("cprk"),
            words("入库单号 产品类型 名称 数量 单位 等级 规格 成本价 种植单位 产地 土地 入库时间 保质期至 "
                  "种植时间 经办人"),
            300);
        for (int i = 0; i < m_size.productLots; ++i) {
            const QDate received = m_firstDay.addDays(m_random.bounded(qint64(m_days)));
            // The sequence cycles 1 to 50 with the lot index, while the date is drawn at random.
            lots.add({documentNumber("CPRK", received, 1 + i % 50), QStringLiteral("初级产品"),
                      m_names.pick(products), double(10 + m_random.bounded(1000)), QStringLiteral("株"),
                      m_names.pick(grades), m_names.pick(specs), money(m_random, 1, 50),
                      m_names.pick(m_units), QStringLiteral("城南路1号"),
                      plotNumber(m_random.bounded(std::max(1, m_size.plots))), db::dateValue(received),
                      db::dateValue(received.addYears(1)), db::dateValue(received.addDays(-200)),
                      m_names.pick(m_handlers)});
        }
        lots.flush();
        BatchInsert customers(m_connection, QStringLiteral("kh"), words("姓名 客户类型 单位 地址"));
        QStringList names;
        for (int i = 0; i < m_size.customers; ++i) {
            // Customer names are kept so sales lines can refer to existing customers.
            names << m_names.person().left(4);
            customers.add({names.last(), m_names.pick(customerTypes), m_names.pick(m_units),
                           QStringLiteral("城南路1号")});
        }
        customers.flush();
        BatchInsert sales(
            m_connection, QStringLiteral("xs"),
            words("出库单号 客户名称 商品名称 数量 单位 单价 金额 规格 等级 经办人 日期 客户类型 结款情况 "
                  "未结金额 种植单位 产地 种植时间"),
            300);
        qint64 done = 0;
        for (qint64 d = 0; d < m_days; ++d) {
            const QDate day = m_firstDay.addDays(d);
            // `n` restarts each day, so every sales line gets its own CPXS number, counted from 1
            // within its day.
            for (int n = 1; done < upTo(m_size.salesLines, d, m_days); ++done, ++n) {
                const int quantity = 1 + int(m_random.bounded(100));
                const double price = money(m_random, 1, 200);
                // The amount is rounded to cents after multiplying quantity by price.
                const double amount = std::round(quantity * price * 100) / 100;
                const QString& state = m_names.pick(states);
                // Settled rows owe nothing, unsettled ones the full amount, partly settled ones
                // half, rounded to cents: 123.45 gives 61.73.
                const double open = state.startsWith(QStringLiteral("已"))   ? 0.0
                                    : state.startsWith(QStringLiteral("未")) ? amount
                                                                             : std::round(amount * 50) / 100;
                // With no customers the customer name is left as a null string instead of drawing
                // from an empty list.
                sales.add({documentNumber("CPXS", day, n), names.isEmpty() ? QString() : m_names.pick(names),
                           m_names.pick(products), quantity, QStringLiteral("株"), price, amount,
                           m_names.pick(specs), m_names.pick(grades), m_names.pick(m_handlers),
                           db::dateValue(day), m_names.pick(customerTypes), state, open,
                           m_names.pick(m_units), QStringLiteral("城南路1号"),
                           db::dateValue(day.addDays(-200))});
            }
        }
        sales.flush();
        transaction.commit();
        return lots.rowsWritten() + customers.rowsWritten() + sales.rowsWritten();
    }

    db::Connection& m_connection;
    const BookSize m_size;
    const QDate m_lastDay;
    const QDate m_firstDay;
    const qint64 m_days;
    QRandomGenerator m_random;
    Names m_names;
    QStringList m_handlers;
    QStringList m_suppliers;
    QStringList m_units;
    QHash<QString, ItemTotal> m_totals;
    QList<TableFill> m_fills;
};

} // namespace

BookSize BookSize::scaled(double factor) const
{
    // Each count is multiplied and rounded to nearest, but never below 1; years are not scaled.
    // Factor 0.0001 turns 2,000 staff into 0.2, rounded to 0, then raised to 1.
    auto scale = [factor](int rows) { return std::max(1, int(std::lround(rows * factor))); };
    BookSize size = *this;
    size.fundsRows = scale(fundsRows);
    size.materialLines = scale(materialLines);
    size.issueLines = scale(issueLines);
    size.plots = scale(plots);
    size.staff = scale(staff);
    size.productLots = scale(productLots);
    size.customers = scale(customers);
    size.salesLines = scale(salesLines);
    return size;
}

QList<TableFill> generateLargeBook(db::Connection& connection, const BookSize& size, const QDate& lastDay,
                                   quint32 seed)
{
    // The Generator is a temporary, alive only for this one run.
    return Generator(connection, size, lastDay, seed).run();
}

db::ServerLocation benchLocation(db::Backend backend, const QString& folder)
{
    // SQLite needs only the data folder; host, port and credentials are filled in only for
    // PostgreSQL.
    db::ServerLocation location;
    location.backend = backend;
    if (backend == db::Backend::Sqlite) {
        location.dataFolder = folder;
        return location;
    }
    location.host = qEnvironmentVariable("CROPDESK_PG_HOST", QStringLiteral("127.0.0.1"));
    // The value is 0 when the variable is unset or not a number, and then the default port 5432 is
    // used.
    location.port = qEnvironmentVariableIntValue("CROPDESK_PG_PORT");
    if (location.port == 0)
        location.port = 5432;
    // User and password stay empty when their variables are unset.
    location.user = qEnvironmentVariable("CROPDESK_PG_USER");
    location.password = qEnvironmentVariable("CROPDESK_PG_PASSWORD");
    return location;
}

} // namespace cropdesk::bench
