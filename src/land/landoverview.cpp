/*
 * Builds the land overview screen: plot identifiers split into pages of kPerPage buttons, page
 * titles in Chinese numerals, the page an identifier falls on, and a text profile of one plot as a
 * list of lines. page() and pageOf() share the identifiers() query and its ordering, so counting
 * the smaller identifiers and dividing by kPerPage gives the page that lists the plot. profile()
 * reads td, tdfp, cpzz, txsz and gzjd for the trimmed identifier; the initial planting's quantity
 * and time feed its later survival and materials sections.
 */
#include "land/landoverview.h"

#include "db/chineseforms.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"

#include <algorithm>

namespace cropdesk::land {

namespace {

const QString kRule = QStringLiteral("-----------------------");
const QString kInitialPlanting = QStringLiteral("原始种植信息");
const QString kActualPlanting = QStringLiteral("实际信息");

// Every distinct identifier of the register, blank ones left out: they would be buttons without
// a caption. Identifiers are compared as stored (every window stores them trimmed), so the index
// on 土地编号 gives them in order and a page reads only its own rows.
QString identifiers(const QString& condition = {})
{
    // The condition goes before GROUP BY, as in pageOf's " AND 土地编号 < ?"; grouping makes a
    // repeated identifier one button and one count.
    return QStringLiteral("SELECT 土地编号 FROM td WHERE 土地编号 <> ''") + condition +
           QStringLiteral(" GROUP BY 土地编号");
}

QString samePlot(const QString& column)
{
    // Trims the stored column, so rows saved with surrounding spaces still match the trimmed
    // identifier bound in profile.
    return QStringLiteral("trim(") + column + QStringLiteral(") = ?");
}

// 1 to 99999 in Chinese numerals: 十五, 一百零五, 七百一十五, 一千零一十.
QString chineseNumber(int n)
{
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    static const QString units = QStringLiteral(" 十百千万");
    // Ten to nineteen drop the leading 一: 15 gives 十五, 10 gives 十.
    if (n >= 10 && n < 20)
        return QStringLiteral("十") + (n % 10 ? QString(digits.at(n % 10)) : QString());
    QString text;
    bool zeroPending = false;
    // Walks positions from ten-thousands down; a zero after a written digit sets zeroPending, so
    // one 零 comes before the next nonzero digit and trailing zeros write nothing. 1010: 一千, the
    // hundreds zero sets pending, the tens write 零一十, the ones zero adds nothing. Only the low
    // five digits are read and 0 yields an empty string.
    for (int unit = 4, scale = 10000; unit >= 0; --unit, scale /= 10) {
        const int digit = n / scale % 10;
        if (digit == 0) {
            zeroPending = !text.isEmpty();
            continue;
        }
        if (zeroPending)
            text += digits.at(0);
        zeroPending = false;
        text += digits.at(digit);
        // The space at units index 0 is never appended, because ones take no unit.
        if (unit > 0)
            text += units.at(unit);
    }
    return text;
}

// The first row's `columns` values, or as many nulls when there is none.
QVariantList firstRow(db::Query& query, int columns)
{
    QVariantList values;
    // Only the first row is read; profile's queries already end in LIMIT 1.
    const bool found = query.next();
    for (int i = 0; i < columns; ++i)
        values << (found ? query.value(i) : QVariant());
    return values;
}

QString number(const QVariant& value)
{
    // NULL gives an empty string, so the label is shown with no value.
    return value.isNull() ? QString() : db::formatNumber(value.toDouble());
}

// A moment as the profile shows it: the short date, and the time of day when there is one.
QString moment(const QVariant& value)
{
    const QDateTime when = db::readDateTime(value);
    if (!when.isValid())
        return {};
    const QString date = db::shortDate(when.date());
    // A time of exactly midnight is shown as a bare date.
    return when.time() == QTime(0, 0)
               ? date
               : date + QLatin1Char(' ') + when.time().toString(QStringLiteral("hh:mm:ss"));
}

// "2016年05月01日：", "05月01日：", "15日：" or "07时30分：": the parts the reminder has.
QString reminderHeading(const QString& year, const QString& month, const QString& day, const QString& hour,
                        const QString& minute)
{
    // The first non-empty part among year, month and day picks the form; hour and minute are used
    // only when all three are empty.
    if (!year.isEmpty())
        return year + QStringLiteral("年") + month + QStringLiteral("月") + day + QStringLiteral("日：");
    if (!month.isEmpty())
        return month + QStringLiteral("月") + day + QStringLiteral("日：");
    if (!day.isEmpty())
        return day + QStringLiteral("日：");
    return hour + QStringLiteral("时") + minute + QStringLiteral("分：");
}

} // namespace

LandOverview::LandOverview(const db::Connection& connection) : m_connection(connection) {}

int LandOverview::plotCount() const
{
    return db::scalar(m_connection,
                      QStringLiteral("SELECT count(*) FROM (") + identifiers() + QStringLiteral(") p"))
        .toInt();
}

int LandOverview::pageCount(int plots)
{
    // Ceiling division with at least one page: 0 plots gives 1, 2·kPerPage+1 plots gives 3.
    return std::max(1, (plots + kPerPage - 1) / kPerPage);
}

QString LandOverview::pageTitle(int page)
{
    // Pages are zero-based, so page 0 is titled 第一页; from 100000 on the title uses Arabic digits.
    const int n = page + 1;
    return QStringLiteral("第") + (n < 100000 ? chineseNumber(n) : QString::number(n)) + QStringLiteral("页");
}

QList<PlotButton> LandOverview::page(int page) const
{
    // Whether each is planted is one index look-up a button, inside the same statement.
    db::Query query(
        m_connection,
        QStringLiteral("SELECT p.土地编号, CASE WHEN EXISTS (SELECT 1 FROM cpzz WHERE cpzz.土地编号 = "
                       "p.土地编号) THEN 1 ELSE 0 END FROM (") +
            identifiers() + QStringLiteral(" ORDER BY 土地编号 LIMIT ? OFFSET ?) p ORDER BY p.土地编号"));
    // The offset is computed as qlonglong so that page·kPerPage cannot overflow int.
    query.bindAll({kPerPage, qlonglong(page) * kPerPage}).exec();
    QList<PlotButton> buttons;
    while (query.next())
        buttons << PlotButton{query.value(0).toString(), query.value(1).toInt() != 0};
    return buttons;
}

int LandOverview::pageOf(const QString& plot) const
{
    const QString id = plot.trimmed();
    // Blank or unregistered identifiers give -1.
    if (id.isEmpty() ||
        db::scalar(m_connection, QStringLiteral("SELECT count(*) FROM td WHERE 土地编号 = ?"), {id})
                .toLongLong() == 0)
        return -1;
    const qlonglong before =
        db::scalar(m_connection,
                   QStringLiteral("SELECT count(*) FROM (") +
                       identifiers(QStringLiteral(" AND 土地编号 < ?")) + QStringLiteral(") p"),
                   {id})
            .toLongLong();
    // With exactly 2·kPerPage smaller identifiers, the plot is first on page 2.
    return int(before / kPerPage);
}

QStringList LandOverview::profile(const QString& plot) const
{
    const QString id = plot.trimmed();
    // Where several rows match, the one with the lowest row key is shown.
    const QString first = QStringLiteral(" ORDER BY ") + db::Dialect::rowKey() + QStringLiteral(" LIMIT 1");
    QStringList lines;

    lines << QStringLiteral("土地信息") << kRule;
    db::Query land(
        m_connection,
        QStringLiteral("SELECT 土地编号, 面积, 土壤性质, 土地类型, 每生产周期租金 FROM td WHERE ") +
            samePlot(QStringLiteral("土地编号")) + first);
    land.bind(id).exec();
    // Without a td row, every field is NULL, so the five lines still appear with empty values.
    const QVariantList plotRow = firstRow(land, 5);
    lines << QStringLiteral("编号：") + db::readText(plotRow.at(0))
          << QStringLiteral("面积：") + number(plotRow.at(1))
          << QStringLiteral("说明：") + db::readText(plotRow.at(2))
          << QStringLiteral("类型：") + db::readText(plotRow.at(3))
          << QStringLiteral("每生产周期租金：") + number(plotRow.at(4));
    lines << QStringLiteral("负责人：") +
                 db::readText(db::scalar(m_connection,
                                         QStringLiteral("SELECT 姓名 FROM tdfp WHERE ") +
                                             samePlot(QStringLiteral("土地编号")) + first,
                                         {id}));

    // cpzz rows are told apart by 备注: kInitialPlanting for the planting, kActualPlanting for each
    // survey.
    const QString plantingOf =
        QStringLiteral(" FROM cpzz WHERE trim(备注) = ? AND ") + samePlot(QStringLiteral("土地编号"));
    lines << QString() << kInitialPlanting << kRule;
    db::Query initial(m_connection,
                      QStringLiteral("SELECT 类型, 名称, 规格, 数量, 单位, 种植时间") + plantingOf + first);
    initial.bindAll({kInitialPlanting, id}).exec();
    const QVariantList planting = firstRow(initial, 6);
    const QVariant plantedQuantity = planting.at(3);
    const QString unit = db::readText(planting.at(4));
    const QDateTime plantedAt = db::readDateTime(planting.at(5));
    lines << QStringLiteral("类型：") + db::readText(planting.at(0))
          << QStringLiteral("产品：") + db::readText(planting.at(1))
          << QStringLiteral("规格：") + db::readText(planting.at(2))
          << QStringLiteral("数量：") + number(plantedQuantity) + unit
          << QStringLiteral("种植时间：") + moment(planting.at(5));

    lines << QString() << QStringLiteral("实际产量信息") << QString() << kRule;
    db::Query actual(m_connection, QStringLiteral("SELECT 名称, 规格, 数量, 单位, 调查时间") + plantingOf +
                                       QStringLiteral(" ORDER BY ") + db::Dialect::rowKey());
    actual.bindAll({kActualPlanting, id}).exec();
    while (actual.next()) {
        lines << QStringLiteral("产品：") + db::readText(actual.value(0))
              << QStringLiteral("规格：") + db::readText(actual.value(1))
              << QStringLiteral("数量：") + number(actual.value(2)) + db::readText(actual.value(3))
              << QStringLiteral("调查时间：") + moment(actual.value(4)) << QString();
    }

    // Shown only when fewer survive than were planted.
    if (!plantedQuantity.isNull()) {
        const QVariant surviving =
            db::scalar(m_connection, QStringLiteral("SELECT sum(数量)") + plantingOf, {kActualPlanting, id});
        // With no survey rows the sum is NULL, counted as none alive. Planted 200, surveys summing
        // 150: 成活 150, 死亡 50, 成活率 75.00%.
        const double alive = surviving.isNull() ? 0 : surviving.toDouble();
        const double total = plantedQuantity.toDouble();
        // A total of zero with nothing negative surveyed fails this test, so the rate is not
        // divided by zero.
        if (alive < total) {
            lines << QString() << QStringLiteral("产品成活率") << QString() << kRule
                  << QStringLiteral("成活：") + number(surviving) + unit
                  << QStringLiteral("死亡：") + db::formatNumber(total - alive) + unit
                  << QStringLiteral("成活率：") + QString::number(alive * 100 / total, 'f', 2) +
                         QLatin1Char('%');
        }
    }

    lines << QString() << QStringLiteral("日常维护提醒") << kRule;
    db::Query reminders(
        m_connection,
        QStringLiteral("SELECT 年, 月, 日, 时, 分, 维护类型, 内容, 提醒类型, 提醒方式 FROM txsz "
                       "WHERE ") +
            samePlot(QStringLiteral("土地编号")) + QStringLiteral(" ORDER BY ") + db::Dialect::rowKey());
    reminders.bind(id).exec();
    while (reminders.next()) {
        lines << reminderHeading(db::readText(reminders.value(0)), db::readText(reminders.value(1)),
                                 db::readText(reminders.value(2)), db::readText(reminders.value(3)),
                                 db::readText(reminders.value(4)))
              << QStringLiteral("维护类型：") + db::readText(reminders.value(5))
              << QStringLiteral("内容：") + db::readText(reminders.value(6))
              << QStringLiteral("提醒类型：") + db::readText(reminders.value(7))
              << QStringLiteral("提醒方式：") + db::readText(reminders.value(8)) << QString();
    }

    // Materials recorded by the work on the plot since it was planted (all of them when it never was).
    lines << QString() << QStringLiteral("使用物资情况") << kRule;
    // Blank materials are skipped; grouping by trimmed material and unit lists one material
    // recorded in two units as two lines.
    QString sql =
        QStringLiteral("SELECT trim(生产资料), sum(数量), trim(COALESCE(单位, '')) FROM gzjd WHERE ") +
        samePlot(QStringLiteral("土地")) + QStringLiteral(" AND trim(COALESCE(生产资料, '')) <> ''");
    QVariantList params{id};
    if (plantedAt.isValid()) {
        // The bound is inclusive, so work recorded at the planting moment itself counts.
        sql += QStringLiteral(" AND 时间 >= ?");
        params << db::dateTimeValue(plantedAt);
    }
    db::Query materials(m_connection,
                        sql + QStringLiteral(" GROUP BY trim(生产资料), trim(COALESCE(单位, '')) "
                                             "ORDER BY trim(生产资料), trim(COALESCE(单位, ''))"));
    materials.bindAll(params).exec();
    while (materials.next())
        lines << db::readText(materials.value(0)) + number(materials.value(1)) +
                     db::readText(materials.value(2));
    return lines;
}

} // namespace cropdesk::land
