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

namespace cropdesk::assets {

// The register of fixed assets (capital): a plain inventory of texts, tied to no other table.
// Rows are told apart by the hidden row key only, since two assets may be identical.
class FixedAssets
{
public:
    static const QStringList kCaptions;    // the record form's fourteen captions, in order
    static const QStringList kColumns;     // the column each caption shows
    static const QStringList kQueryFields; // the query window's field list
    static const QStringList kComparisons; // "=", "<", ">", "<=", ">=", "<>"
    static const QString kIncomplete;      // "请输入完整的信息"
    static const QString kAdded;           // "资料添加成功!"
    static const QString kChanged;         // "你已经修改成功!"
    static const QString kNoCondition;     // "请输入条件！"
    static const QString kRemoveQuestion;  // "确定删除吗？"

    explicit FixedAssets(db::Connection& connection);

    // Every asset with every column, in the order registered.
    db::Selection all() const;
    int count() const;

    // "保存": the fourteen texts in caption order. Every one but 管理员 must be filled, and each
    // must fit its column; refusals store nothing.
    db::Outcome add(const QStringList& values);
    // "修改": the fourteen texts into the picked asset (each must fit its column). Every action on
    // a picked asset is refused when it changed since it was picked or is gone.
    db::Outcome change(const db::PickedRow& row, const QStringList& values);
    // A cell edited in the query window's grid: one column (of kColumns) of one asset, which
    // must fit the column.
    db::Outcome changeField(const db::PickedRow& row, const QString& column, const QString& value);
    // Deletes the picked asset.
    db::Outcome remove(const db::PickedRow& row);

    // Whether the field compares as a number, so the comparison can be picked.
    static bool comparesNumbers(const QString& field);

    // "查询": the assets matching `value` in `field`: a contains-match on the text fields (and
    // on the asset number, as text), a numeric comparison on price and years (only assets whose
    // text is a number count), the same day on the purchase date whatever form it was typed in.
    // A value that is not a number or not a date is refused; an unknown field or comparison
    // gives no rows to show (nullopt) and no refusal.
    struct Found
    {
        db::Outcome outcome;
        std::optional<db::Selection> rows;
    };
    Found find(const QString& field, const QString& comparison, const QString& value) const;

private:
    db::Outcome checkWidths(const QStringList& values) const;

    db::Connection& m_connection;
};

} // namespace cropdesk::assets
