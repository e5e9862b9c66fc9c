#pragma once

#include "stock/documents/stockdocument.h"

namespace cropdesk::stock {

// The materials stock listing; the inbound and the issue screens bind it to their own query. Window caption
// "商品库存报表".
class Tspkcbbf : public StockDocument
{
public:
    Tspkcbbf();
};

} // namespace cropdesk::stock
