#pragma once

#include "stock/documents/stockdocument.h"

namespace cropdesk::stock {

// The sales listing of a period (landscape). Window caption "销售报表".
class Txsbbf : public StockDocument
{
public:
    Txsbbf();

    // The period label: start + "至" + end, in the short date form.
    void setPeriod(const QDate& start, const QDate& end);
};

} // namespace cropdesk::stock
