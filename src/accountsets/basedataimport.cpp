/*
 * Checks and runs the import of base data between two account sets at one location. open() makes
 * every refusal in order and opens the two connections only once both names are listed, then
 * checks each chosen item's table and columns on both sides. check() keeps only that refusal and
 * lets the connections go; run() calls open() again and uses its connections to replace each
 * chosen table, reading the source from one snapshot and writing the target in one transaction.
 */
#include "accountsets/basedataimport.h"

#include "accountsets/accountsetadmin.h"
#include "accountsets/tablecopy.h"
#include "core/accountsets.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/transaction.h"
#include "schema/tables.h"

#include <QSqlRecord>
#include <optional>
#include <utility>

namespace cropdesk::accountsets {

namespace {

// Put at the front of the missing-table and missing-column texts to tell which side lacks the
// table or column.
const QString kSource = QStringLiteral("源帐套");
const QString kTarget = QStringLiteral("目的帐套");

// Why the account set on `connection` cannot take part in importing `item`, or nothing.
std::optional<QString> problemWith(const db::Connection& connection, const QString& role,
                                   const ImportItem& item)
{
    // An empty record means the account set has no table of that name.
    const QSqlRecord present = connection.handle().record(item.table);
    if (present.isEmpty())
        return BaseDataImport::missingTableText(role, connection.databaseName(), item);
    // Only the columns the program's schema gives the table are required; extra columns in the
    // account set are not refused.
    for (const schema::Column& column : schema::table(item.table).columns) {
        if (!present.contains(column.name))
            return BaseDataImport::missingColumnText(role, connection.databaseName(), item.table,
                                                     column.name);
    }
    return std::nullopt;
}

} // namespace

BaseDataImport::BaseDataImport(db::ServerLocation location) : m_location(std::move(location)) {}

const QList<ImportItem>& BaseDataImport::items()
{
    // Built on the first call. open() walks this list, so this order, not the order of the
    // caller's captions, decides the order in which tables are copied.
    static const QList<ImportItem> all{
        {QStringLiteral("部门及权限设置"), QStringLiteral("bm")},
        {QStringLiteral("职工类型"), QStringLiteral("rylx")},
        {QStringLiteral("职工信息"), QStringLiteral("zgxx")},
        {QStringLiteral("职工工资信息"), QStringLiteral("gzxx")},
        {QStringLiteral("零工信息"), QStringLiteral("lg")},
        {QStringLiteral("工作种类"), QStringLiteral("lggz")},
        {QStringLiteral("土地信息"), QStringLiteral("td")},
        {QStringLiteral("供应商信息"), QStringLiteral("gys")},
        {QStringLiteral("客户信息"), QStringLiteral("kh")},
    };
    return all;
}

// The same nine captions as items(), but with 工作种类 last instead of sixth. This changes only what
// the window shows, not the import order.
QStringList BaseDataImport::panelOrder()
{
    return {QStringLiteral("部门及权限设置"), QStringLiteral("职工类型"), QStringLiteral("职工信息"),
            QStringLiteral("职工工资信息"),   QStringLiteral("零工信息"), QStringLiteral("土地信息"),
            QStringLiteral("供应商信息"),     QStringLiteral("客户信息"), QStringLiteral("工作种类")};
}

QStringList BaseDataImport::accountSets() const
{
    return core::listAccountSets(m_location);
}

// The two account sets opened for importing `chosen`, or why they are not.
struct BaseDataImport::Opened
{
    db::Outcome refusal;
    db::Connection from;
    db::Connection to;
    QList<ImportItem> chosen;
};

BaseDataImport::Opened BaseDataImport::open(const QString& source, const QString& target,
                                            const QStringList& captions) const
{
    Opened opened;
    if (source == target) {
        opened.refusal = db::Outcome::refused(sameAccountSetText());
        return opened;
    }
    // A caption that matches no item is dropped without a refusal, and a caption given twice still
    // yields its item once.
    for (const ImportItem& item : items()) {
        if (captions.contains(item.caption))
            opened.chosen << item;
    }
    if (opened.chosen.isEmpty()) {
        opened.refusal = db::Outcome::refused(nothingCheckedText());
        return opened;
    }
    // Only listed names reach a connection: opening a SQLite name that is not there would make
    // an empty file of it.
    const QStringList listed = accountSets();
    // The source is checked first, so when neither name is listed the refusal names the source.
    for (const QString& name : {source, target}) {
        if (!listed.contains(name)) {
            opened.refusal = db::Outcome::refused(AccountSetAdmin::notListedText(name));
            return opened;
        }
    }
    opened.from = db::Connection::open(m_location, source);
    opened.to = db::Connection::open(m_location, target);
    // Each item is checked on the source and then on the target, and the first problem found is
    // the one reported.
    for (const ImportItem& item : opened.chosen) {
        for (const auto& [connection, role] :
             {std::pair{&opened.from, kSource}, std::pair{&opened.to, kTarget}}) {
            if (const std::optional<QString> problem = problemWith(*connection, role, item)) {
                opened.refusal = db::Outcome::refused(*problem);
                return opened;
            }
        }
    }
    return opened;
}

db::Outcome BaseDataImport::check(const QString& source, const QString& target,
                                  const QStringList& captions) const
{
    // The connections that open() makes are thrown away here; run() opens them again.
    return open(source, target, captions).refusal;
}

db::Outcome BaseDataImport::run(const QString& source, const QString& target,
                                const QStringList& captions) const
{
    Opened opened = open(source, target, captions);
    if (!opened.refusal.accepted())
        return opened.refusal;
    // The snapshot makes every chosen table read from one state of the source. If any step throws,
    // `writing` is never committed.
    const Snapshot reading(opened.from);
    db::Transaction writing(opened.to);
    for (const ImportItem& item : opened.chosen) {
        const schema::Table& table = schema::table(item.table);
        // The target's rows are deleted first, so the table ends holding exactly the source's rows
        // and keys.
        db::execute(opened.to, QStringLiteral("DELETE FROM %1").arg(table.name));
        copyTable(opened.from, opened.to, table);
        // Done for each table once its rows are in, so that later rows in the target get keys
        // above the keys that were copied.
        advanceKeys(opened.to, table);
    }
    writing.commit();
    return db::Outcome::finished(doneText());
}

QString BaseDataImport::sameAccountSetText()
{
    return QStringLiteral("请选择不同的帐套！");
}

QString BaseDataImport::nothingCheckedText()
{
    return QStringLiteral("请选择要导入的项目！");
}

QString BaseDataImport::questionText()
{
    return QStringLiteral("导入数据，目标帐套原数据将丢失！");
}

QString BaseDataImport::doneText()
{
    return QStringLiteral("导入完成！");
}

QString BaseDataImport::missingTableText(const QString& role, const QString& name, const ImportItem& item)
{
    return QStringLiteral("%1%2中没有数据表%3（%4），没有导入任何数据！")
        .arg(role, name, item.table, item.caption);
}

QString BaseDataImport::missingColumnText(const QString& role, const QString& name, const QString& table,
                                          const QString& column)
{
    return QStringLiteral("%1%2的数据表%3缺少列%4，没有导入任何数据！").arg(role, name, table, column);
}

} // namespace cropdesk::accountsets
