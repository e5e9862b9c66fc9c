/*
 * Fills the free labels that the stock documents share, under four fixed names, and opens their
 * preview through report::openPreview.
 */
#include "stock/documents/stockdocument.h"

#include "core/clock.h"
#include "report/fieldformat.h"
#include "report/preview/reportpreview.h"

namespace cropdesk::stock {

const QString StockDocument::kMaker = QStringLiteral("maker");
const QString StockDocument::kTabulator = QStringLiteral("tabulator");
const QString StockDocument::kPeriod = QStringLiteral("period");
const QString StockDocument::kPrintDate = QStringLiteral("printDate");

void StockDocument::setMaker(const QString& user)
{
    setLabel(kMaker, QStringLiteral("制单人：") + user);
}

void StockDocument::setTabulator(const QString& user)
{
    setLabel(kTabulator, user);
}

report::ReportPreview* StockDocument::preview(QWidget* parent)
{
    return report::openPreview(*this, parent);
}

// The print date comes from core::Clock::today() and is formatted by report::formatDate, so it
// follows that clock each time the document is prepared.
void StockDocument::prepare()
{
    setLabel(kPrintDate, report::formatDate(core::Clock::today()));
}

} // namespace cropdesk::stock
