/*
 * Keeps the fixed-asset table capital: lists it with row keys, adds rows, changes whole rows or
 * one column, removes rows, and finds rows by one field. kColumns pairs position by position with
 * kCaptions, which name the columns in width errors, and with the typed values that add and change
 * take. change, changeField and remove check the picked row with db::pickedRefusal inside the same
 * transaction before writing. find builds on all(): number fields compare a parsed value bound as
 * a parameter, the purchase date matches every stored spelling of that day, and other fields use
 * an escaped contains-match.
 */
#include "assets/fixedassets.h"

#include "db/chineseforms.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"

#include <QDate>
#include <QLocale>
#include <QSet>

namespace cropdesk::assets {

// Index i is the caption for kColumns' index i; checkWidths and changeField rely on the two lists
// keeping the same order.
const QStringList FixedAssets::kCaptions = {
    QStringLiteral("资产名称"),       QStringLiteral("资产型号"), QStringLiteral("制造商"),
    QStringLiteral("国别"),           QStringLiteral("购买日期"), QStringLiteral("单价(元)"),
    QStringLiteral("数量(件/套/台)"), QStringLiteral("使用单位"), QStringLiteral("使用人"),
    QStringLiteral("管理员"),         QStringLiteral("放置地点"), QStringLiteral("已使用年限"),
    QStringLiteral("资产来源"),       QStringLiteral("报废年限"),
};
// The order of typed values in add and change, and of the inserted columns; the asset number is
// not among them, so it cannot be typed or changed.
const QStringList FixedAssets::kColumns = {
    QStringLiteral("固定资产名称"), QStringLiteral("固定资产型号"), QStringLiteral("制造商"),
    QStringLiteral("国家或地区"),   QStringLiteral("购买时间"),     QStringLiteral("单价"),
    QStringLiteral("数量"),         QStringLiteral("使用单位"),     QStringLiteral("使用人"),
    QStringLiteral("管理员"),       QStringLiteral("放置地点"),     QStringLiteral("已使用年限"),
    QStringLiteral("来源"),         QStringLiteral("报销年限"),
};
// The only fields find accepts; any other field gives an empty Found.
const QStringList FixedAssets::kQueryFields = {
    QStringLiteral("固定资产名称"), QStringLiteral("制造商"),   QStringLiteral("固定资产型号"),
    QStringLiteral("固定资产编号"), QStringLiteral("单价"),     QStringLiteral("购买时间"),
    QStringLiteral("已使用年限"),   QStringLiteral("报销年限"),
};
// The only operators pasted into the statement; anything else gives an empty Found.
const QStringList FixedAssets::kComparisons = {
    QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
    QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
};
const QString FixedAssets::kIncomplete = QStringLiteral("请输入完整的信息");
const QString FixedAssets::kAdded = QStringLiteral("资料添加成功!");
const QString FixedAssets::kChanged = QStringLiteral("你已经修改成功!");
const QString FixedAssets::kNoCondition = QStringLiteral("请输入条件！");
const QString FixedAssets::kRemoveQuestion = QStringLiteral("确定删除吗？");

namespace {

const QString kTable = QStringLiteral("capital");
const QString kKeeper = QStringLiteral("管理员");
const QString kNumberColumn = QStringLiteral("固定资产编号");
const QString kDateColumn = QStringLiteral("购买时间");

// The stored text as a number where it is one (digits with at most one point), else NULL, in
// SQL both backends run: a price such as "面议" is no number and never compares, and on
// PostgreSQL it never reaches the cast that would fail on it.
QString numberOf(const QString& column)
{
    // Trace for "12.5": stripping every digit leaves ".", and removing points leaves "", which
    // passes; the text's length 4 minus the length 3 of "125" gives 1 point, so it is cast to
    // 12.5. For "1.2.3" the count is 2, so the result is NULL.
    QString stripped = QStringLiteral("trim(") + column + QLatin1Char(')');
    const QString text = stripped;
    for (char digit = '0'; digit <= '9'; ++digit)
        stripped = QStringLiteral("replace(%1, '%2', '')").arg(stripped).arg(QLatin1Char(digit));
    // Built from the trimmed text rather than the stripped one, so the length difference counts
    // only points.
    const QString withoutPoints = QStringLiteral("replace(%1, '.', '')").arg(text);
    // A CASE with no ELSE yields NULL, and a comparison with NULL is never true, so such rows
    // simply do not match.
    return QStringLiteral("CASE WHEN %1 <> '' AND %1 <> '.' AND replace(%2, '.', '') = '' AND "
                          "length(%1) - length(%3) <= 1 THEN CAST(%1 AS DOUBLE PRECISION) END")
        .arg(text, stripped, withoutPoints);
}

// A typed purchase date, in the record form's form (2000-1-1) or another usual one.
QDate readPurchaseDate(const QString& text)
{
    // The formats are tried in order and the first valid date wins; the locale reading is only the
    // fallback.
    for (const QString& format : {QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d"),
                                  QStringLiteral("yyyy.M.d"), QStringLiteral("yyyy年M月d日")}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date;
    }
    return db::readTypedDate(text, db::chineseLocale(QLocale()));
}

// Every text a purchase date of that day may be stored as: four- or two-digit year, month and
// day with or without a leading zero, and the usual separators.
QStringList purchaseDateTexts(const QDate& date)
{
    QStringList texts;
    QSet<QString> seen;
    // Keeps the first-seen order and drops repeats, so the IN list has no duplicate parameters.
    const auto add = [&](const QString& text) {
        if (!seen.contains(text)) {
            seen.insert(text);
            texts << text;
        }
    };
    // 2 years × 2 months × 2 days × 4 forms give 32 texts; 2000-1-5 keeps all 32, while 2000-12-25
    // keeps 8, because M and MM, and d and dd, print the same.
    for (const QString& year : {QStringLiteral("yyyy"), QStringLiteral("yy")}) {
        for (const QString& month : {QStringLiteral("M"), QStringLiteral("MM")}) {
            for (const QString& day : {QStringLiteral("d"), QStringLiteral("dd")}) {
                for (const QString& separator :
                     {QStringLiteral("-"), QStringLiteral("/"), QStringLiteral(".")})
                    add(date.toString(year + separator + month + separator + day));
                add(date.toString(year + QStringLiteral("年") + month + QStringLiteral("月") + day +
                                  QStringLiteral("日")));
            }
        }
    }
    return texts;
}

// A contains-match: % and _ typed are meant as themselves.
QString containing(const QString& value)
{
    QString escaped = value;
    // The backslash is escaped first; done later, it would double the backslashes added for % and
    // _. For example, "50%" becomes "%50\%%".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

// Holds a reference, so the connection must outlive this object.
FixedAssets::FixedAssets(db::Connection& connection) : m_connection(connection) {}

db::Selection FixedAssets::all() const
{
    // The key comes first, then kColumns, with the asset number last. The SQL has no WHERE, so
    // find can append one.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") +
                kColumns.join(QStringLiteral(", ")) + QStringLiteral(", ") + kNumberColumn +
                QStringLiteral(" FROM capital"),
            {},
            db::Dialect::rowKeyAlias()};
}

int FixedAssets::count() const
{
    return db::scalar(m_connection, QStringLiteral("SELECT count(*) FROM capital")).toInt();
}

bool FixedAssets::comparesNumbers(const QString& field)
{
    // Only these three are compared as numbers through numberOf; every other query field is
    // matched as text.
    return field == QStringLiteral("单价") || field == QStringLiteral("已使用年限") ||
           field == QStringLiteral("报销年限");
}

db::Outcome FixedAssets::checkWidths(const QStringList& values) const
{
    try {
        // values must have at least as many entries as kColumns; add and change always build
        // exactly that many.
        for (qsizetype i = 0; i < kColumns.size(); ++i)
            schema::checkWidth(kTable, kColumns.at(i), values.at(i), kCaptions.at(i));
    } catch (const db::InputError& error) {
        // The first value that is too wide stops the check, and its message becomes the refusal.
        return db::Outcome::refused(error.message());
    }
    return {};
}

db::Outcome FixedAssets::add(const QStringList& typed)
{
    QStringList values;
    // QStringList::value gives an empty string past the end, so a short typed list becomes empty
    // trailing values.
    for (qsizetype i = 0; i < kColumns.size(); ++i)
        values << typed.value(i).trimmed();
    for (qsizetype i = 0; i < kColumns.size(); ++i) {
        // Every column is required except 管理员, which may be left empty.
        if (values.at(i).isEmpty() && kColumns.at(i) != kKeeper)
            return db::Outcome::refused(kIncomplete);
    }
    if (const db::Outcome widths = checkWidths(values); !widths.accepted())
        return widths;

    QVariantList params;
    for (const QString& value : std::as_const(values))
        params << value;
    db::Transaction transaction(m_connection);
    db::execute(m_connection,
                QStringLiteral("INSERT INTO capital (") + kColumns.join(QStringLiteral(", ")) +
                    QStringLiteral(") VALUES (") +
                    QStringList(kColumns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                    QLatin1Char(')'),
                params);
    transaction.commit();
    return db::Outcome::finished(kAdded);
}

// Unlike add, change accepts empty values; only their widths are checked.
db::Outcome FixedAssets::change(const db::PickedRow& row, const QStringList& typed)
{
    QStringList values;
    for (qsizetype i = 0; i < kColumns.size(); ++i)
        values << typed.value(i).trimmed();
    if (const db::Outcome widths = checkWidths(values); !widths.accepted())
        return widths;

    QStringList assignments;
    QVariantList params;
    for (qsizetype i = 0; i < kColumns.size(); ++i) {
        assignments << kColumns.at(i) + QStringLiteral(" = ?");
        params << values.at(i);
    }
    // The key goes last, to match the placeholder in the WHERE clause after the SET list.
    params << row.key;
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, row))
        return db::Outcome::refused(*refusal);
    db::execute(m_connection,
                QStringLiteral("UPDATE capital SET ") + assignments.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE ") + db::Dialect::rowKey() + QStringLiteral(" = ?"),
                params);
    transaction.commit();
    return db::Outcome::finished(kChanged);
}

db::Outcome FixedAssets::changeField(const db::PickedRow& row, const QString& column, const QString& typed)
{
    // A column name reaches the statement only after it is found in kColumns; the asset number,
    // for example, is refused.
    const qsizetype index = kColumns.indexOf(column);
    if (index < 0)
        return db::Outcome::refused(QStringLiteral("“%1”不能修改！").arg(column));
    const QString value = typed.trimmed();
    try {
        schema::checkWidth(kTable, column, value, kCaptions.at(index));
    } catch (const db::InputError& error) {
        return db::Outcome::refused(error.message());
    }
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, row))
        return db::Outcome::refused(*refusal);
    db::execute(m_connection,
                QStringLiteral("UPDATE capital SET ") + column + QStringLiteral(" = ? WHERE ") +
                    db::Dialect::rowKey() + QStringLiteral(" = ?"),
                {value, row.key});
    transaction.commit();
    // An empty Outcome: accepted, with no message to show.
    return {};
}

db::Outcome FixedAssets::remove(const db::PickedRow& row)
{
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, row))
        return db::Outcome::refused(*refusal);
    db::execute(m_connection, QStringLiteral("DELETE FROM capital WHERE ") + db::Dialect::rowKey() + QStringLiteral(" = ?"),
                {row.key});
    transaction.commit();
    return db::Outcome::finished();
}

FixedAssets::Found FixedAssets::find(const QString& field, const QString& comparison,
                                     const QString& typed) const
{
    if (!kQueryFields.contains(field))
        return {};
    const QString value = typed.trimmed();
    // An empty condition is refused, not treated as matching every row.
    if (value.isEmpty())
        return {db::Outcome::refused(kNoCondition), std::nullopt};

    db::Selection rows = all();
    if (comparesNumbers(field)) {
        if (!kComparisons.contains(comparison))
            return {};
        // The typed value is a bound number, never a piece of the statement.
        const db::TypedNumber number = db::readNumber(field, value);
        if (!number.ok())
            return {db::Outcome::refused(number.refusal), std::nullopt};
        // For example, 单价 with ">=" and "100" gives WHERE CASE … END >= ?, bound to the parsed
        // 100; rows whose price is not a number drop out.
        rows.sql += QStringLiteral(" WHERE ") + numberOf(field) + QLatin1Char(' ') + comparison +
                    QStringLiteral(" ?");
        rows.params << number.value;
    } else if (field == kDateColumn) {
        const QDate date = readPurchaseDate(value);
        if (!date.isValid())
            return {db::Outcome::refused(
                        QStringLiteral("“%1”中的“%2”不是有效的日期，请重新输入！").arg(field, value)),
                    std::nullopt};
        const QStringList texts = purchaseDateTexts(date);
        // The stored text is trimmed and compared against each of the day's spellings, each bound
        // as its own parameter.
        rows.sql += QStringLiteral(" WHERE trim(") + field + QStringLiteral(") IN (") +
                    QStringList(texts.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                    QLatin1Char(')');
        for (const QString& text : texts)
            rows.params << text;
    } else {
        // The asset number is an integer column: it is matched as text on both backends.
        const QString column =
            field == kNumberColumn ? QStringLiteral("CAST(") + field + QStringLiteral(" AS TEXT)") : field;
        // ESCAPE '\' matches the escaping done by containing, so a typed % or _ matches only
        // itself.
        rows.sql += QStringLiteral(" WHERE ") + column + QStringLiteral(" LIKE ? ESCAPE '\\'");
        rows.params << containing(value);
    }
    // No Outcome, only the rows to show.
    return {{}, rows};
}

} // namespace cropdesk::assets
