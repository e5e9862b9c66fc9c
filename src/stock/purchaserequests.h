#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::stock {

// A request to buy a production material, as the request window's fields hold it.
struct PurchaseRequest
{
    QString name;         // 商品名称
    QString spec;         // 商品规格
    QString quantityText; // 商品数量, as typed
    QString unit;         // 商品单位
    QString department;   // 申请部门
    QString applicant;    // 申请人
};

// What a state button did: refused (the row changed or went since it was picked), left a request
// without applicant alone, or set the state.
struct StateChange
{
    db::Outcome outcome;
    bool set = false;
};

// The register of purchase requests (table cgsq): filing, cancelling and the state a request is
// in. Rows are addressed by the hidden row key; any state may follow any other.
class PurchaseRequests
{
public:
    static const QString kAll;              // "全部", first in the department filter
    static const QString kRequested;        // "申请中"
    static const QString kApproved;         // "同意采购"
    static const QString kRefused;          // "不予采购"
    static const QString kBought;           // "已经采购"
    static const QString kMissingApplicant; // "请选择申请部门或申请人！"
    static const QString kMissingDetails;   // "请请输入详细信息！"
    static const QString kCancelQuestion;   // "你确定要取消此笔申请吗？"
    static const QString kCancelTitle;      // "是否取消？"
    static const QString kReceiveSoon;      // "请及时入库！", after a request is bought
    static const QString kNotSelected;      // "请选择一条采购申请！", a button pressed with no row chosen

    explicit PurchaseRequests(db::Connection& connection);

    // Rows of the grid (rowkey and all cgsq columns, in the order stored): all requests, those of
    // one department ("全部" for all), or those filed from `from` to `to`, both days included.
    db::Selection all() const;
    db::Selection ofDepartment(const QString& department) const;
    db::Selection between(const QDate& from, const QDate& to) const;
    int count() const;

    // The department filter: empty while there is no request, else "全部" and each department
    // that filed one.
    QStringList filterDepartments() const;
    // The pick lists 申请部门 (departments of bm) and 申请人 (staff of that department).
    QStringList departments() const;
    QStringList applicants(const QString& department) const;

    // "确认申请", filed on `today` as "申请中". A quantity that is no number or a text longer than
    // its column throws db::InputError; nothing is stored then.
    db::Outcome file(const PurchaseRequest& request, const QDate& today);
    // "取消申请" after the question; refused when the row changed since it was picked or is gone.
    db::Outcome cancel(const db::PickedRow& row);
    // The state buttons on the picked row; refused when it changed since or is gone. A request
    // without applicant is left alone.
    StateChange setState(const db::PickedRow& row, const QString& state);

private:
    db::Connection& m_connection;
};

} // namespace cropdesk::stock
