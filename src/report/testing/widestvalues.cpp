/*
 * Inserts one row into a schema table with the widest value each column allows and returns the
 * text a report should print for each column, for layout tests. widestText pads a column name with
 * a fixed filler and cuts it to the column width. insertWidestRow walks the table's columns, picks
 * a value by column type, lets the caller's given values override it, and writes the row with one
 * parameterised INSERT.
 */
#include "report/testing/widestvalues.h"

#include "db/query.h"
#include "db/values.h"
#include "schema/tables.h"

#include <QDate>

namespace cropdesk::report::testing {

QString widestText(const QString& name, int width)
{
    static const QString filler =
        QStringLiteral("天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜金生丽水"
                       "玉出昆冈剑号巨阙珠称夜光果珍李柰菜重芥姜海咸河淡鳞潜羽翔龙师火帝鸟官人皇始制文字乃服衣裳"
                       "推位让国有虞陶唐吊民伐罪周发殷汤坐朝问道垂拱平章爱育黎首臣伏戎羌遐迩一体率宾归王");
    // The name comes first and the filler follows, cut to `width` characters. When `width` is no
    // more than the name's length, only the start of the name is left. When name plus filler is
    // shorter than `width`, the whole string comes back, shorter than asked.
    return QString(name + filler).left(width);
}

QHash<QString, QString> insertWidestRow(db::Connection& connection, const QString& table,
                                        const QVariantHash& given)
{
    const QList<double> numbers = {1234567.89, 1259005.2825, 999999999999.99, 2000000000};
    QStringList names;
    QVariantList values;
    QHash<QString, QString> printed;
    int nextNumber = 0;
    for (const schema::Column& column : schema::table(table).columns) {
        QVariant value;
        switch (column.type) {
        case schema::ColumnType::Text:
            value = widestText(column.name, column.width);
            break;
        case schema::ColumnType::Float:
            // Float columns take the numbers in turn, wrapping around; with five Float columns the
            // indexes are 0, 1, 2, 3, 0.
            value = numbers.at(nextNumber++ % numbers.size());
            break;
        case schema::ColumnType::Integer:
            value = 2000000000;
            break;
        case schema::ColumnType::DateTime:
            value = db::dateValue(QDate(2026, 12, 31));
            break;
        default:
            // Columns of any other type are left out of the INSERT and out of the returned hash.
            continue;
        }
        // A given value replaces the widest one. Given keys that name no column visited here are
        // ignored.
        value = given.value(column.name, value);
        names << column.name;
        values << value;
        // Dates print as the fixed 2026/12/31 whatever `given` holds, so a given date would not
        // match this text.
        printed.insert(column.name, column.type == schema::ColumnType::Float ? db::formatNumber(value.toDouble())
                                    : column.type == schema::ColumnType::DateTime
                                        ? QStringLiteral("2026/12/31")
                                        : value.toString());
    }
    QStringList marks;
    // One placeholder per collected column, bound in the same order as `names`.
    marks.fill(QStringLiteral("?"), names.size());
    db::execute(connection,
                QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QLatin1Char(',')) +
                    QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                values);
    return printed;
}

} // namespace cropdesk::report::testing
