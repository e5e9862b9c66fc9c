#pragma once

#include "stock/documents/stockdocument.h"

namespace cropdesk::stock {

// The materials issue slip of one issue number. Window caption "商品出库单".
class Tspckdf : public StockDocument
{
public:
    Tspckdf();
};

} // namespace cropdesk::stock
