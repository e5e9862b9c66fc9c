#pragma once

#include "report/parts.h"
#include "report/reportdefinition.h"
#include "report/tablebuilder.h"

#include <QList>
#include <QString>

// Building blocks of the stock and sales layouts, so that the seven share one look.
namespace cropdesk::stock::parts {

inline constexpr double kRowHeight = report::parts::kLineHeight;
inline constexpr double kHeadingHeight = 24;

// Column widths that hold their widest usual value on one line of 13 pixel text; longer texts
// wrap and their row grows.
// A number of 15 digits at the smallest size numbers shrink to; with a sign for amounts.
inline constexpr double kNumberWidth = 76;
inline constexpr double kAmountWidth = 80;
// "2026/12/31"; a time of day goes on a second line.
inline constexpr double kDateWidth = 72;
// The material types ("基础建设", "建筑材料", ...), four characters.
inline constexpr double kTypeWidth = 60;
// "深加工产品", "初级产品".
inline constexpr double kProductTypeWidth = 72;
// Three characters ("立方米"); longer units wrap.
inline constexpr double kUnitWidth = 44;
// Document numbers of 15 characters ("CPXS202606051…").
inline constexpr double kDocumentNumberWidth = 112;
// "部分结算，部分入账", the longest settlement state.
inline constexpr double kSettlementWidth = 122;

// A text of the facts line under the title: `content` at `x`, `width` wide.
struct Fact
{
    report::Content content;
    double x = 0;
    double width = 0;
    report::FieldKind kind = report::FieldKind::Auto;
};

using report::parts::firstRow;
using report::parts::fixed;
using report::parts::label;

// Title, facts line and column headings. `serifTitle` for the 宋体 titles.
report::BandDefinition titleBand(const QString& title, bool serifTitle, const QList<Fact>& facts,
                                 const report::TableBuilder& table);

report::BandDefinition detailBand(const report::TableBuilder& table, double height = kRowHeight);

// The totals row and, on the line below it, `extras` (positioned relative to that line).
report::BandDefinition summaryBand(const report::TableBuilder& table, const QString& totalLabel,
                                   const QList<report::Item>& extras);

// The slips' maker label at the lower right.
report::Item makerItem(double width);
// The listings' page line at the left and "制表：" with the name at the right.
QList<report::Item> listingFooter(double width);

report::TableColumn textColumn(const QString& heading, const QString& field, double width);
report::TableColumn numberColumn(const QString& heading, const QString& field, double width,
                                 bool summed = false);
report::TableColumn dateColumn(const QString& heading, const QString& field, double width);

} // namespace cropdesk::stock::parts
