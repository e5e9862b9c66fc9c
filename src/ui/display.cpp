/*
 * Turns database values into display text. isDateColumn checks a column name against every
 * DateTime column of every schema table. displayText shows null as empty and floating values
 * through db::formatNumber. It treats date-typed values as dates whatever the flag says, and drops
 * the time at midnight.
 */
#include "ui/display.h"

#include "db/chineseforms.h"
#include "db/values.h"
#include "schema/tables.h"

#include <QLocale>
#include <QSet>

namespace cropdesk::ui {

bool isDateColumn(const QString& columnName)
{
    // Built on first call and reused; matching by name alone, a name that is a date in one table
    // counts as a date everywhere.
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const schema::Table& table : schema::tables()) {
            for (const schema::Column& column : table.columns) {
                if (column.type == schema::ColumnType::DateTime)
                    set.insert(column.name);
            }
        }
        return set;
    }();
    return names.contains(columnName);
}

QString displayText(const QVariant& value, bool dateColumn)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return db::formatNumber(value.toDouble());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        dateColumn = true;
        break;
    default:
        break;
    }
    if (!dateColumn)
        return value.toString().trimmed();
    const QDateTime moment = db::readDateTime(value);
    // A value that does not read as a date is shown as its plain trimmed text.
    if (!moment.isValid())
        return value.toString().trimmed();
    const QLocale chinese = db::chineseLocale(QLocale());
    const QString date = db::shortDate(moment.date(), chinese);
    // A moment at exactly 00:00 shows the short date alone.
    if (moment.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + chinese.toString(moment.time(), QLocale::ShortFormat);
}

} // namespace cropdesk::ui
