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
