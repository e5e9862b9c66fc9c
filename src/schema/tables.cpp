/*
 * Holds the account set's table definitions as text, parses them into Table and Column values, and
 * turns those into CREATE TABLE and CREATE INDEX statements for a given db::Dialect. The two
 * arrays are parsed on first use into function-local statics. storedTables() joins them, and
 * table() finds a name in that joined list through a hash built once. A column's kind comes from
 * its text, and the dialect picks the SQL type for each kind. Width lookups serve input checks,
 * and documentNumberRanksAbove orders document numbers.
 */
#include "schema/tables.h"

#include "db/dialect.h"
#include "db/textwidth.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace cropdesk::schema {

namespace {

// Each column as "name type [NOT NULL]", in declared order; the text types keep the widths
// users know from the old system. `密码` holds a password hash, hence its width.
struct TableText
{
    const char* name;
    std::initializer_list<const char*> columns;
    // Each inner list is one index. Its entries are column names or SQL fragments, read later by
    // indexEntry and indexName. A table that gives none gets no index.
    std::initializer_list<std::initializer_list<const char*>> indexes = {};
};

// This order is the order of tables() and so the creation order. tables.h promises 33 entries, so
// adding or removing one changes that count.
const TableText kTables[] = {
    {"bm",
     {"部门名称 nvarchar(30) NOT NULL", "人员管理权限 varchar(2)", "资金管理权限 varchar(2)",
      "生产数据权限 varchar(2)", "生产管理权限 varchar(2)", "进销存管理权限 varchar(2)",
      "客户关系管理权限 varchar(2)", "单位名称 varchar(30)", "单位地址 varchar(40)"},
     {{"部门名称"}}},
    {"cgsq",
     {"商品规格 char(20)", "商品名称 char(20)", "商品数量 float", "商品单位 char(4)", "申请部门 char(20)",
      "申请人 char(10)", "申请时间 datetime", "现在状态 char(10)"}},
    {"cprk",
     {"入库单号 char(15)", "产品类型 char(40)", "名称 char(40)", "加工后名称 char(40)", "数量 float",
      "单位 char(8)", "等级 char(20)", "规格 char(40)", "成本价 float", "种植单位 char(30)", "产地 char(50)",
      "土地 char(30)", "入库时间 datetime", "保质期至 datetime", "种植时间 datetime", "经办人 char(10)",
      "备注 char(100)"},
     {{"入库单号"}, {"名称"}}},
    {"cpzz",
     {"土地编号 char(20)", "所属单位 char(30)", "土地面积 float", "类型 char(20)", "名称 char(40)",
      "规格 char(40)", "数量 float", "单位 char(4)", "金额 float", "种植时间 datetime", "采收时间 datetime",
      "调查时间 datetime", "备注 char(12)", "照片 image"},
     {{"土地编号"}, {"土地编号 DESC", "rowid"}, {"trim(COALESCE(土地编号, ''))"}}},
    {"gys",
     {"名称 char(20)", "地址 char(20)", "联系人 char(10)", "电话 char(20)", "传真 char(20)", "邮编 char(6)",
      "开户银行 char(20)", "银行账号 char(20)", "备注 char(50)"}},
    {"gzxx",
     {"姓名 char(10)",  "所属类型 char(20)",     "所属单位 nvarchar(30)", "所属部门 char(30)",
      "基础工资 float", "岗位工资 float",        "加班工资 float",        "住房补贴 float",
      "效益工资 float", "地区补贴 float",        "工龄工资 float",        "其他1 float",
      "其他2 float",    "医疗保险扣款 float",    "住房公积金扣款 float",  "养老保险扣款 float",
      "其他扣款 float", "发放工资时间 datetime", "应发工资 float",        "应扣工资 float",
      "实发工资 float"},
     {{"所属单位", "所属部门"}}},
    {"kh",
     {"姓名 char(10)", "性别 char(10)", "年龄 char(10)", "职务 char(30)", "单位 char(20)",
      "求购信息 char(50)", "电话 char(30)", "手机 char(20)", "地址 char(50)", "客户类型 char(20)",
      "QQ char(10)", "单位类型 char(20)", "电子邮件 char(20)", "邮编 char(10)", "爱好 char(20)"}},
    {"rylx", {"人员类型 char(20)"}},
    {"spck",
     {"出库单号 char(15)", "商品类型 char(40)", "商品名称 char(40)", "数量 float", "单位 char(8)",
      "经办人 char(10)", "出库时间 datetime", "备注 char(100)"},
     {{"出库单号"}, {"出库时间"}}},
    {"sprk",
     {"入库单号 char(15)", "供应商名称 char(40)", "商品类型 char(20)", "商品名称 char(40)",
      "商品规格 char(40)", "商品数量 float", "商品单位 char(8)", "商品单价 float", "金额 float",
      "入库时间 datetime", "经办人 char(20)", "保质期至 datetime", "备注 char(100)"},
     {{"入库单号"}, {"商品名称"}, {"入库时间"}, {"商品数量 DESC", "rowid"}}},
    {"td",
     {"土地编号 char(20)", "面积 float", "土壤性质 nvarchar(50)", "土地类型 char(6)", "每生产周期租金 float",
      "所属单位 char(30)", "备注 char(8)"},
     {{"土地编号"}}},
    {"tdfp",
     {"所属单位 char(30)", "土地编号 char(20)", "面积 float", "职工编号 int", "姓名 char(20)"},
     {{"土地编号"}}},
    {"txsz",
     {"土地编号 char(20)", "维护类型 char(50)", "年 varchar(4)", "月 varchar(2)", "日 varchar(2)",
      "时 varchar(2)", "分 varchar(2)", "内容 char(50)", "提醒类型 char(10)", "提醒方式 char(13)"},
     {{"提醒方式"}}},
    {"tz", {"时间 datetime", "标题 char(20)", "内容 varchar(255)"}, {{"时间"}}},
    {"xs",
     {"出库单号 char(15)", "客户名称 char(30)", "商品名称 char(20)", "数量 int", "单位 char(4)", "单价 float",
      "金额 float", "规格 char(30)", "等级 char(8)", "经办人 char(10)", "日期 datetime", "客户类型 char(20)",
      "结款情况 char(20)", "未结金额 float", "种植单位 char(30)", "产地 char(50)", "种植时间 datetime"},
     {{"出库单号"}, {"日期"}}},
    {"jsgz",
     {"编号 int", "姓名 char(10)", "性别 char(2)", "年龄 int", "天气 char(20)", "时间 datetime", "小时 float",
      "单价 float", "补贴 float", "扣款 float", "工资 float", "土地 char(30)", "工作 char(30)",
      "已发否 char(4)", "备注 char(100)"},
     {{"土地"}, {"时间"}, {"编号"}}},
    {"jjgz",
     {"编号 int", "姓名 char(10)", "性别 char(2)", "年龄 int", "时间 datetime", "工作 char(30)", "数量 float",
      "单价 float", "补贴 float", "扣款 float", "工资 float", "土地 char(30)", "已发否 char(4)",
      "备注 char(100)"},
     {{"土地"}, {"时间"}, {"编号"}}},
    {"zgxx",
     {"ID identity", "姓名 nvarchar(8)", "性别 nvarchar(4)", "出生年月 char(14)", "所属类型 nvarchar(20)",
      "所属单位 nvarchar(30)", "所属部门 nvarchar(30)", "职务 nvarchar(20)", "职称 nvarchar(20)",
      "学历 nvarchar(8)", "密码 nvarchar(128)", "身份证 nvarchar(15)"},
     {{"所属部门", "姓名"}}},
    {"zj",
     {"ID identity", "类型 char(30)", "金额 float", "时间 datetime", "备注 char(100)"},
     {{"时间"}, {"类型"}, {"备注"}}},
    {"bwl",
     {"标题 nvarchar(20)", "内容 nvarchar(200)", "日期 datetime", "人员 char(10)"},
     {{"人员", "日期"}}},
    {"lg", {"编号 identity", "姓名 char(10)", "性别 char(2)", "年龄 int", "身份证 char(19)"}},
    {"gzjd",
     {"土地 char(20)", "时间 datetime", "工作 char(30)", "参加人数 int", "责任人 char(10)", "状态 char(6)",
      "生产资料 char(20)", "数量 float", "单位 char(4)", "单价 float", "金额 float", "备注 char(60)"},
     {{"土地"}, {"时间"}, {"trim(COALESCE(土地, ''))", "土地", "时间"}}},
    {"gzjh",
     {"土地 char(20)", "工作 char(30)", "开始时间 datetime", "结束时间 datetime", "计划用时天数 char(10)",
      "商品类型 char(20)", "商品名称 char(30)", "商品规格 char(30)", "种植数量 float", "单位 char(8)",
      "种植时间 datetime", "采收时间 datetime"}},
    {"lggz", {"工作 char(30)"}},
    {"cpzrk",
     {"产品类型 char(40)", "名称 char(40)", "规格 char(40)", "单位 char(8)", "数量 float"},
     {{"名称"}}},
    {"spzrk",
     {"商品类型 char(40)", "商品名称 char(40)", "商品规格 char(40)", "商品单位 char(8)", "商品数量 float",
      "商品金额 float"},
     {{"商品名称"}}},
    {"ys", {"土地编号 char(30)", "人工预算 float", "物资预算 float"}, {{"土地编号"}}},
    {"capital",
     {"固定资产名称 char(10)", "固定资产型号 char(10)", "制造商 char(10)", "国家或地区 char(10)",
      "购买时间 char(10)", "单价 char(10)", "数量 char(10)", "使用单位 char(10)", "使用人 char(10)",
      "管理员 char(10)", "放置地点 char(10)", "已使用年限 char(10)", "来源 char(10)", "报销年限 char(10)",
      "固定资产编号 int"}},
    {"khlx", {"客户类型 char(20)"}},
    {"dwlx", {"单位类型 char(20)"}},
    {"cb",
     {"土地编号 char(20)", "类型 char(10)", "名称 char(20)", "成本价 float", "时间 datetime"},
     {{"土地编号"}}},
    {"psdj",
     {"入库单号 char(15)", "产品类型 char(40)", "名称 char(40)", "数量 float", "单位 char(8)",
      "等级 char(20)", "规格 char(40)", "土地 char(30)", "入库时间 datetime", "种植时间 datetime",
      "登记时间 datetime", "经办人 char(10)", "情况说明 char(60)"}},
    {"spps",
     {"入库单号 char(15)", "商品类型 char(40)", "商品名称 char(40)", "商品规格 char(40)", "商品数量 float",
      "商品单位 char(8)", "商品单价 float", "入库时间 datetime", "登记时间 datetime", "经办人 char(10)",
      "情况说明 char(60)"}},
};

// Kept by the program beside the 33 tables: the account set's schema version, and the last
// number given per document prefix.
const TableText kBookkeeping[] = {
    {"cropdesk_version", {"版本 int NOT NULL"}},
    {"cropdesk_numbers", {"前缀 varchar(4) NOT NULL", "最后单号 varchar(15) NOT NULL"}, {{"前缀"}}},
};

// Example: "部门名称 nvarchar(30) NOT NULL" gives name 部门名称, type word nvarchar, width 30 and notNull
// true.
Column parseColumn(const QString& text)
{
    // The type word must match \w without Unicode properties, so it is ASCII. The name is
    // everything before the first blank, so Chinese names pass.
    static const QRegularExpression pattern(QStringLiteral(R"(^(\S+) (\w+)(?:\((\d+)\))?( NOT NULL)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    // Q_ASSERT_X is compiled out when QT_NO_DEBUG is defined, so every column text must be kept in
    // exactly this form.
    Q_ASSERT_X(match.hasMatch(), "schema", qPrintable(text));
    Column column;
    column.name = match.captured(1);
    const QString type = match.captured(2);
    // Without parentheses capture 3 is empty, and toInt of an empty string gives 0. So int, float,
    // datetime, image and identity columns get width 0.
    column.width = match.captured(3).toInt();
    column.notNull = match.hasCaptured(4);
    // char, varchar and nvarchar all become Text. The dialect then builds the SQL type from the
    // width alone, so char(30) and nvarchar(30) end up the same.
    if (type == QLatin1String("int"))
        column.type = ColumnType::Integer;
    else if (type == QLatin1String("float"))
        column.type = ColumnType::Float;
    else if (type == QLatin1String("datetime"))
        column.type = ColumnType::DateTime;
    else if (type == QLatin1String("image"))
        column.type = ColumnType::Image;
    else if (type == QLatin1String("identity"))
        column.type = ColumnType::Identity;
    else
        column.type = ColumnType::Text;
    return column;
}

// N is deduced from the array, so both kTables and kBookkeeping go through this one function.
template <std::size_t N>
QList<Table> buildTables(const TableText (&texts)[N])
{
    QList<Table> result;
    for (const TableText& text : texts) {
        Table table;
        table.name = QString::fromUtf8(text.name);
        for (const char* column : text.columns)
            table.columns << parseColumn(QString::fromUtf8(column));
        // Index entries are copied as plain strings here; quoting and naming happen only when
        // statements are built.
        for (const auto& index : text.indexes) {
            QStringList columns;
            for (const char* column : index)
                columns << QString::fromUtf8(column);
            table.indexes << columns;
        }
        result << table;
    }
    return result;
}

// Double quotes keep mixed-case names such as ID and QQ as they are on PostgreSQL.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// An index entry is a column name, or an expression or ordered column as SQL ("商品数量 DESC",
// "trim(COALESCE(土地编号, ''))"), which both engines read the same way.
bool isColumnName(const QString& entry)
{
    return !entry.contains(QLatin1Char(' ')) && !entry.contains(QLatin1Char('('));
}

QString indexEntry(const QString& entry)
{
    if (isColumnName(entry))
        return quoted(entry);
    // Column names are quoted, and "商品数量 DESC" passes unchanged. "trim(COALESCE(土地编号, ''))"
    // becomes "(trim(COALESCE(土地编号, '')))", because an expression index needs its own parentheses.
    return entry.contains(QLatin1Char('(')) ? QLatin1Char('(') + entry + QLatin1Char(')') : entry;
}

QString indexName(const QString& table, const QStringList& entries)
{
    // UseUnicodePropertiesOption makes \w keep Chinese characters. Without it they would be
    // stripped, and index names would collapse.
    static const QRegularExpression notWord(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    for (const QString& entry : entries)
        words << QString(entry).remove(notWord);
    // Example for cpzz: {"土地编号 DESC", "rowid"} gives ix_cpzz_土地编号DESC_rowid, and the trim
    // expression gives ix_cpzz_trimCOALESCE土地编号. The table name in front keeps index names
    // distinct across tables.
    return QStringLiteral("ix_") + table + QLatin1Char('_') + words.join(QLatin1Char('_'));
}

QString columnDefinition(const Column& column, const db::Dialect& dialect)
{
    QString type;
    switch (column.type) {
    case ColumnType::Text:
        type = dialect.textType(column.width);
        break;
    case ColumnType::Integer:
        type = dialect.integerType();
        break;
    case ColumnType::Float:
        type = dialect.floatType();
        break;
    case ColumnType::DateTime:
        type = dialect.dateTimeType();
        break;
    case ColumnType::Image:
        type = dialect.binaryType();
        break;
    case ColumnType::Identity:
        type = dialect.identityColumnType();
        break;
    }
    // The name is quoted, then the dialect's type follows, then NOT NULL when the text declared
    // it.
    QString definition = quoted(column.name) + QLatin1Char(' ') + type;
    if (column.notNull)
        definition += QStringLiteral(" NOT NULL");
    return definition;
}

} // namespace

// This is a linear search. qFatal ends the program, so a wrong column name never returns to the
// caller.
const Column& Table::column(const QString& columnName) const
{
    for (const Column& c : columns) {
        if (c.name == columnName)
            return c;
    }
    qFatal("schema: table %s has no column %s", qPrintable(name), qPrintable(columnName));
}

QStringList Table::columnNames() const
{
    QStringList names;
    for (const Column& c : columns)
        names << c.name;
    return names;
}

const QList<Table>& tables()
{
    // The list is built on the first call. C++ makes the initialisation of a function-local static
    // run once, even with several threads.
    static const QList<Table> all = buildTables(kTables);
    return all;
}

const QList<Table>& bookkeepingTables()
{
    static const QList<Table> all = buildTables(kBookkeeping);
    return all;
}

const QList<Table>& storedTables()
{
    // tables() comes first and then the bookkeeping tables. Positions 0 to 32 are therefore the 33
    // account-set tables.
    static const QList<Table> all = tables() + bookkeepingTables();
    return all;
}

bool documentNumberRanksAbove(const QString& a, const QString& b)
{
    // For SPRK2026121010, the head is "SPRK20261210" and the tail is "10". With equal prefixes,
    // comparing heads as text orders them by date.
    constexpr int kHeadLength = 12; // prefix and yyyymmdd
    const QString headA = a.left(kHeadLength);
    const QString headB = b.left(kHeadLength);
    if (headA != headB)
        return headA > headB;
    const QString tailA = a.mid(kHeadLength).trimmed();
    const QString tailB = b.mid(kHeadLength).trimmed();
    // A longer tail ranks higher, so "10" beats "9" even though "9" is greater as text. The tails
    // are trimmed so that trailing blanks from a fixed-width char column do not add to the length.
    if (tailA.size() != tailB.size())
        return tailA.size() > tailB.size();
    // With equal lengths, text order of digits matches number order. Equal numbers give false in
    // both directions.
    return tailA > tailB;
}

bool Table::hasIdentity() const
{
    return std::any_of(columns.cbegin(), columns.cend(),
                       [](const Column& column) { return column.type == ColumnType::Identity; });
}

const Table& table(const QString& name)
{
    // The hash maps each name to its position in storedTables(). Returned references stay valid
    // because that list is a static that is never changed.
    static const QHash<QString, qsizetype> byName = [] {
        QHash<QString, qsizetype> map;
        for (qsizetype i = 0; i < storedTables().size(); ++i)
            map.insert(storedTables().at(i).name, i);
        return map;
    }();
    const auto it = byName.constFind(name);
    // An unknown table name ends the program through qFatal rather than returning an empty table.
    if (it == byName.cend())
        qFatal("schema: no table %s", qPrintable(name));
    return storedTables().at(*it);
}

int width(const QString& tableName, const QString& column)
{
    // zgxx.姓名 is nvarchar(8), so the result is 8. Non-text columns give 0.
    return table(tableName).column(column).width;
}

void checkWidth(const QString& tableName, const QString& column, const QString& value, const QString& field)
{
    // The user's caption is used in the refusal when one is given; otherwise the column name is.
    db::checkTextWidth(field.isEmpty() ? column : field, value, width(tableName, column));
}

QString createTableStatement(const Table& table, const db::Dialect& dialect, const QString& name)
{
    QStringList definitions;
    for (const Column& column : table.columns)
        definitions << columnDefinition(column, dialect);
    // The dialect may add a hidden row-key column, and it is told whether the table already has an
    // identity column. An empty string means nothing is added.
    const QString rowKey = dialect.hiddenRowKeyDefinition(table.hasIdentity());
    if (!rowKey.isEmpty())
        definitions << rowKey;
    // The optional name only replaces the table name in this statement.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name.isEmpty() ? table.name : name,
                                                     definitions.join(QStringLiteral(", ")));
}

QStringList createIndexStatements(const Table& table)
{
    QStringList statements;
    for (const QStringList& index : table.indexes) {
        QStringList entries;
        for (const QString& entry : index)
            entries << indexEntry(entry);
        // IF NOT EXISTS lets these statements run again on a table that already has its indexes
        // without failing. The index name and target are always built from table.name.
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                          .arg(indexName(table.name, index), table.name, entries.join(QStringLiteral(", ")));
    }
    return statements;
}

QStringList createStatements(const Table& table, const db::Dialect& dialect)
{
    // The table statement comes first, because each index needs its table to exist.
    return QStringList{createTableStatement(table, dialect)} + createIndexStatements(table);
}

QString selectAll(const QString& table)
{
    // The row key comes first at position 0, so the declared columns follow from position 1 in
    // their declared order.
    return QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") +
           schema::table(table).columnNames().join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table;
}

} // namespace cropdesk::schema
