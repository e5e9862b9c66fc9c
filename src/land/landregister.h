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

namespace cropdesk::land {

// The entry row of the register, as typed.
struct PlotEntry
{
    QString unit;             // 所属单位
    QString number;           // 编号
    bool singlePlant = false; // 这是单株编号
    QString area;             // 土地面积 (亩)
    QString type;             // 土地类型
    QString rent;             // 每生产周期租金 (元)
    QString note;             // 其它说明
};

// A td row as stored, blanks removed.
struct StoredPlot
{
    QString number; // 土地编号
    double area = 0;
    QString note; // 土壤性质, shown as 其它说明
    QString type; // 土地类型
    std::optional<double> rent;
    QString unit;   // 所属单位
    QString marker; // 备注: "土地编号" or "单株编号"
};

// The register of land plots and single plants (table td) and the rent bookings of leased
// plots in the funds ledger. A plot's rent booking is the zj row of this year whose 备注 is
// exactly unit + identifier + "号土地租入租金" (or "…租出租金") and whose amount is the rent
// with the sign of its kind; rows are addressed by the hidden row key.
class LandRegister
{
public:
    static const QString kOwnRun;            // "自营地"
    static const QString kLeasedOut;         // "租出地"
    static const QString kLeasedIn;          // "租入地"
    static const QString kPlotMarker;        // "土地编号"
    static const QString kSinglePlantMarker; // "单株编号"
    static const QString kRentType;          // "土地租金", the ledger type of a rent booking

    static const QString kDuplicate;          // "此编号已存在！" + line break + "请重新输入！"
    static const QString kSinglePlantMissing; // "请输入单株编号、所属单位信息！"
    static const QString kPlotMissing; // "请输入土地编号、土地面积、所属单位信息！"
    static const QString kBadArea;     // "土地面积不合理！"
    static const QString kDeleted;     // "已经删除了这个编号的土地/单株及其租金记录！"
    static const QString kNoRecord;    // "已经没有记录了！"
    static const QString kBookRentQuestion; // "你现在就想将租金列账吗？"
    static const QString kBookRentTitle;    // "确认！"

    explicit LandRegister(db::Connection& connection);

    // The items of the 土地类型 list, the default first.
    static QStringList types();
    static bool isLeased(const QString& type);
    // The 备注 of the rent booking of that plot.
    static QString rentNote(const QString& unit, const QString& number, const QString& type);

    // Columns: rowkey (hidden), 土地编号, 面积, 土壤性质, 土地类型, 每生产周期租金, 所属单位, 备注;
    // in the order stored.
    db::Selection list() const;
    // The unit names of the departments table, each once, in the order first stored.
    QStringList units() const;
    std::optional<StoredPlot> at(qint64 rowKey) const;

    // The checks of "新增" that come before the rent question: missing entries, a zero area, a
    // text that is not a number or too long for its column (db::InputError), an identifier the
    // unit already has.
    db::Outcome checkNew(const PlotEntry& entry) const;
    // Whether "新增" of this entry asks to book the rent: a leased plot with a rent typed.
    static bool offersRentBooking(const PlotEntry& entry);
    // "新增". With `bookRent`, a leased-in plot's rent is booked as an expenditure (refused with
    // the ledger's message when the balance does not cover it; then nothing is stored) and a
    // leased-out plot's rent as an income, in the same transaction as the plot.
    db::Outcome add(const PlotEntry& entry, bool bookRent, qint64* added = nullptr);
    // "修改": rewrites the picked row, keeps unit + identifier unique and this year's rent booking
    // in step. A single plant stays one (area 0, "自营地"). A changed rent or identifier changes the
    // booking; a change between "租入地" and "租出地" replaces it by one of the new kind (an
    // expenditure balance-tested). The rent of a row changed to "自营地" is kept as it was.
    // Refused when the row changed since it was picked (db::rowChangedText()) or is gone.
    db::Outcome change(const db::PickedRow& row, const PlotEntry& entry);
    // "删除": the picked row and this year's rent booking of its stored kind and rent, refused as
    // "修改" is. Its done message is kDeleted.
    db::Outcome remove(const db::PickedRow& row);

private:
    struct Values;
    db::Outcome normalise(const PlotEntry& entry, bool singlePlant, Values& values) const;
    bool exists(const QString& unit, const QString& number, std::optional<qint64> except) const;
    std::optional<qint64> rentBooking(const StoredPlot& plot) const;
    db::Outcome bookRent(const QString& unit, const QString& number, const QString& type, double rent);

    db::Connection& m_connection;
};

} // namespace cropdesk::land
