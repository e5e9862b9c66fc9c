#pragma once

#include "stock/documents/stockdocument.h"

namespace cropdesk::stock {

// The product stock listing; bound to the product inbound or the sales screen's query. A query
// without 成本价 leaves the cost column empty. Window caption "产品库存报表".
class Tcpkcbbf : public StockDocument
{
public:
    Tcpkcbbf();
};

} // namespace cropdesk::stock
