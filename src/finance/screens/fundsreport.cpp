#include "finance/screens/fundsreport.h"

#include "core/clock.h"
#include "report/preview/reportpreview.h"
#include "report/tablebuilder.h"

#include <QLocale>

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
    setLabel(kPrintDate, QLocale().toString(core::Clock::today(), QLocale::ShortFormat));
}

} // namespace cropdesk::finance

namespace cropdesk::finance::reportparts {

using report::Content;
using report::Item;

Item text(const Content& content, const QRectF& rect, Qt::Alignment alignment)
{
    Item item;
    item.rect = rect;
    item.content = content;
    item.font = report::sansFont(13);
    item.alignment = alignment;
    return item;
}

Item cell(const Content& content, const QRectF& rect, bool bold, Qt::Alignment alignment)
{
    Item item = text(content, rect, alignment);
    item.font.bold = bold;
    item.framed = true;
    return item;
}

Content fixed(const QString& text)
{
    return {Content::Kind::Fixed, text, {}, {}};
}

Content label(const QString& name, const QString& prefix)
{
    return {Content::Kind::Label, name, prefix, {}};
}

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

QList<Item> pageLine(double top)
{
    return {
        text({Content::Kind::PageCount, {}, QStringLiteral("共"), QStringLiteral("页")},
             QRectF(0, top, 80, kRowHeight)),
        text({Content::Kind::PageNumber, {}, QStringLiteral("第"), QStringLiteral("页")},
             QRectF(80, top, 80, kRowHeight)),
    };
}

} // namespace cropdesk::finance::reportparts
