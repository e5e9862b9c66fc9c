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

namespace cropdesk::sales {

// The fifteen fields of a customer, as typed.
struct Customer
{
    QString name;         // 姓名
    QString sex;          // 性别
    QString age;          // 年龄
    QString post;         // 职务
    QString company;      // 单位
    QString phone;        // 电话
    QString companyType;  // 单位类型
    QString qq;           // QQ
    QString email;        // 电子邮件
    QString postcode;     // 邮编
    QString address;      // 地址
    QString mobile;       // 手机
    QString hobby;        // 爱好
    QString customerType; // 客户类型
    QString wanted;       // 求购信息
};

// Which customers the customer grid lists.
struct CustomerFilter
{
    enum class By
    {
        All,
        CustomerType, // 客户类型 = customerType
        CompanyType,  // 单位类型 = companyType
        Both          // "联合查询": both, an empty value matching only empty columns
    };
    By by = By::All;
    QString customerType;
    QString companyType;
};

// A user-maintained list of one column (customer types in khlx, company types in dwlx), the
// source of its pick lists. Customers keep a copy of the text, so adding or deleting a type
// never touches them.
class TypeList
{
public:
    static const QString kExists;      // "要增加的类型已经存在，请重新输入！"
    static const QString kNotSelected; // "请选择一条记录了！"

    // `empty` is the message for adding a blank type.
    TypeList(db::Connection& connection, QString table, QString column, QString empty);

    // Columns: rowkey (hidden) and the type; in the order stored.
    db::Selection list() const;
    // The types in the order stored, each once.
    QStringList names() const;
    // "添加". A type equal to a stored one apart from surrounding blanks is refused (before the
    // emptiness test); a blank one is refused as empty.
    db::Outcome add(const QString& text);
    // "删除" of the picked row, without a question; refused when the row changed or is gone, or is
    // empty.
    db::Outcome remove(const db::PickedRow& row);

    const QString& emptyMessage() const { return m_empty; }

private:
    db::Connection& m_connection;
    QString m_table;
    QString m_column;
    QString m_empty;
};

// The customer register (kh) with its two type lists, and the sales made to a customer (xs).
// Rows are addressed by their hidden row keys, since names may repeat.
class Customers
{
public:
    static const QString kMissing;     // "请输入客户信息！"
    static const QString kNotSelected; // "请选择客户信息！"
    static const QString kNoRecord;    // "已经没有记录了！"

    explicit Customers(db::Connection& connection);

    TypeList& customerTypes() { return m_customerTypes; }
    TypeList& companyTypes() { return m_companyTypes; }

    // Columns: rowkey (hidden) and the columns of kh; in the order stored.
    db::Selection list(const CustomerFilter& filter) const;
    // The customer of that row, or nothing when it is gone.
    std::optional<Customer> at(qint64 rowKey) const;
    // The sales lines of a customer: 客户类型 and 客户名称 as given.
    db::Selection sales(const QString& customerType, const QString& name) const;

    // "保存". Refused when the name or the customer type is empty; too long a text throws
    // db::InputError naming its field.
    db::Outcome add(const Customer& customer);
    // "修改": rewrites exactly the picked row. Refused when the name or the customer type is empty,
    // or the row changed since it was picked (db::rowChangedText()) or is gone.
    db::Outcome change(const db::PickedRow& row, const Customer& customer);
    // "删除", without a question. Refused when the row changed or is gone, or has no name.
    db::Outcome remove(const db::PickedRow& row);

    // The customer list's range text for the two filter lists' texts.
    static QString rangeText(const QString& companyType, const QString& customerType);

private:
    db::Connection& m_connection;
    TypeList m_customerTypes;
    TypeList m_companyTypes;
};

} // namespace cropdesk::sales
