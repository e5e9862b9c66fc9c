/*
 * Fills the two labels the funds reports share and builds their common title block. The caller
 * sets the range line before opening the preview, while prepare() writes today's date into the
 * print-date label on every layout. titleItems stacks the large bold title, the right-aligned
 * "报表生成时间：" date at y 46 and the blue range line at y 68, so that kHeadingsTop (98) clears all
 * three.
 */
#include "finance/screens/fundsreport.h"

#include "core/clock.h"
#include "report/fieldformat.h"
#include "report/preview/reportpreview.h"

namespace cropdesk::finance {

const QString FundsReport::kPrintDate = QStringLiteral("printDate");
const QString FundsReport::kRangeLine = QStringLiteral("rangeLine");

void FundsReport::setRangeLine(const QString& text)
{
    setLabel(kRangeLine, text);
}

report::ReportPreview* FundsReport::preview(QWidget* parent)
{
    return report::openPreview(*this, parent);
}

void FundsReport::prepare()
{
    // Run on each layout, so a preview made later still shows the day it was laid out.
    setLabel(kPrintDate, report::formatDate(core::Clock::today()));
}

} // namespace cropdesk::finance

namespace cropdesk::finance::reportparts {

using report::Content;
using report::Item;

QList<Item> titleItems(const Content& title, double width)
{
    Item heading = text(title, QRectF(0, 0, width, 42), Qt::AlignCenter);
    heading.font.pixelSize = 29;
    heading.font.bold = true;
    Item range = text(label(FundsReport::kRangeLine), QRectF(0, 68, width, kRowHeight));
    range.font.color = Qt::blue;
    return {
        heading,
        text(label(FundsReport::kPrintDate, QStringLiteral("报表生成时间：")),
             QRectF(width - 260, 46, 260, kRowHeight), Qt::AlignRight | Qt::AlignVCenter),
        range,
    };
}

} // namespace cropdesk::finance::reportparts
