#include "core/reminders.h"

#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"

namespace cropdesk::core {

namespace {

struct Row
{
    QString plot, type, year, month, day, hour, minute, content, recurrence;
};

QList<Row> rows(const db::Connection& connection, const QString& condition, const QVariantList& params)
{
    db::Query query(connection, QStringLiteral("SELECT 土地编号, 维护类型, 年, 月, 日, 时, 分, 内容, 提醒方式 FROM txsz WHERE ") +
                                    condition + QStringLiteral(" ORDER BY ") + db::Dialect::rowKey());
    query.bindAll(params).exec();
    QList<Row> result;
    auto raw = [&](int i) { return query.value(i).isNull() ? QString() : query.value(i).toString(); };
    while (query.next()) {
        result << Row{db::readText(query.value(0)), db::readText(query.value(1)), raw(2), raw(3), raw(4),
                      raw(5).trimmed(), raw(6).trimmed(), db::readText(query.value(7)), db::readText(query.value(8))};
    }
    return result;
}

QString line(const QString& when, const Row& row)
{
    return QStringLiteral("【") + when + QStringLiteral("土地'") + row.plot + QStringLiteral("'需要") + row.type +
           QStringLiteral("】详细内容:\n") + row.content;
}

} // namespace

bool Reminders::dueEveryNDays(const QDate& start, int everyDays, const QDate& today)
{
    const qint64 days = start.daysTo(today);
    return everyDays >= 0 && days > 0 && days % (everyDays + 1) == 0;
}

QStringList Reminders::dueLines(const db::Connection& connection, const QDate& today)
{
    const QString yyyy = today.toString(QStringLiteral("yyyy"));
    const QString mm = today.toString(QStringLiteral("MM"));
    const QString dd = today.toString(QStringLiteral("dd"));
    QStringList lines;

    // Year, month and day are compared as stored: a month kept as "5" never equals "05".
    for (const Row& row : rows(connection, QStringLiteral("提醒方式 = ?"), {QStringLiteral("仅一次")})) {
        if (row.year == yyyy && row.month == mm && row.day == dd)
            lines << line(yyyy + QStringLiteral("年") + mm + QStringLiteral("月") + dd + QStringLiteral("日"), row);
    }
    for (const Row& row : rows(connection, QStringLiteral("提醒方式 = ?"), {QStringLiteral("每月一次")})) {
        if (row.day == dd)
            lines << line(dd + QStringLiteral("日"), row);
    }
    for (const Row& row : rows(connection, QStringLiteral("提醒方式 = ?"), {QStringLiteral("每年一次")})) {
        if (row.month == mm && row.day == dd)
            lines << line(mm + QStringLiteral("月") + dd + QStringLiteral("日"), row);
    }
    for (const Row& row : rows(connection, QStringLiteral("提醒方式 = ?"), {QStringLiteral("每天")}))
        lines << line(row.hour + QStringLiteral("时") + row.minute + QStringLiteral("分"), row);

    const QString suffix = QStringLiteral("天提醒一次");
    for (const Row& row : rows(connection, QStringLiteral("提醒方式 LIKE ?"), {QString(QStringLiteral("%") + suffix)})) {
        const QString number = QString(row.recurrence).remove(suffix).trimmed();
        bool ok = false;
        const int everyDays = number.toInt(&ok);
        if (!ok || everyDays < 0)
            throw db::Error(QStringLiteral("“%1”不是有效的整数，提醒方式“%2”无法计算。").arg(number, row.recurrence));
        const QDate start(row.year.toInt(), row.month.toInt(), row.day.toInt());
        if (!start.isValid())
            throw db::Error(QStringLiteral("“%1年%2月%3日”不是有效的日期。").arg(row.year, row.month, row.day));
        if (dueEveryNDays(start, everyDays, today)) {
            lines << line(row.year + QStringLiteral("年") + row.month + QStringLiteral("月") + row.day +
                              QStringLiteral("日设置每隔") + number + QStringLiteral("天"),
                          row);
        }
    }
    return lines;
}

QString Reminders::panelHtml(const QStringList& lines)
{
    const QString heading = QStringLiteral("<span style=\"color:#ff0000;font-weight:bold\">今日提醒:</span>");
    if (lines.isEmpty())
        return heading + QStringLiteral("<br><br>&nbsp;&nbsp;&nbsp;无");
    QStringList escaped;
    for (const QString& text : lines)
        escaped << text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return heading + QStringLiteral("<br>") + escaped.join(QStringLiteral("<br>"));
}

} // namespace cropdesk::core
