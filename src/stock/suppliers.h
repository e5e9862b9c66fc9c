#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::stock {

// The nine fields of a supplier, as typed.
struct Supplier
{
    QString name;     // 名称
    QString address;  // 地址
    QString contact;  // 联系人
    QString phone;    // 电话
    QString fax;      // 传真
    QString postcode; // 邮编
    QString bank;     // 开户银行
    QString account;  // 银行账号
    QString note;     // 备注
};

// The register of suppliers (table gys) behind the suppliers window and the supplier pick list
// of materials inbound. Rows are addressed by the hidden row key, since names may repeat.
class Suppliers
{
public:
    static const QString kNameMissing; // "请输入新供应商信息！"
    static const QString kNotSelected; // "请选择供应商信息！"
    static const QString kEmptyRow;    // "数据为空！"

    explicit Suppliers(db::Connection& connection);

    // Columns: rowkey (hidden), 名称, 地址, 联系人, 电话, 传真, 邮编, 开户银行, 银行账号, 备注;
    // in the order the rows were stored.
    db::Selection list() const;
    // The supplier of that row, or nothing when it is gone.
    std::optional<Supplier> at(qint64 rowKey) const;
    // The distinct non-empty names in the order they were stored, for a pick list.
    QStringList names() const;

    // "添加". Refused when the name is empty or equals the name of the row the grid stands on
    // (`currentRow`); a name held by any other row is stored again. Returns the new row's key
    // through `added` when given. Texts longer than their column throw db::InputError.
    db::Outcome add(const Supplier& supplier, std::optional<qint64> currentRow = std::nullopt,
                    qint64* added = nullptr);
    // "修改": rewrites exactly the picked row. Refused when the name is empty, the row changed since
    // it was picked (db::rowChangedText()) or is gone.
    db::Outcome change(const db::PickedRow& row, const Supplier& supplier);
    // "删除", without a question. Refused when the row changed since it was picked, is gone or has
    // no name.
    db::Outcome remove(const db::PickedRow& row);

    // The caption a field is known by, used in the messages about too-long texts.
    static QString caption(const QString& column);

private:
    static void checkWidths(const Supplier& supplier);

    db::Connection& m_connection;
};

} // namespace cropdesk::stock
