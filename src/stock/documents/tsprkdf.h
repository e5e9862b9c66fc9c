#pragma once

#include "stock/documents/stockdocument.h"

namespace cropdesk::stock {

// The materials receipt slip of one receipt number. Window caption "商品入库单".
class Tsprkdf : public StockDocument
{
public:
    Tsprkdf();
};

} // namespace cropdesk::stock
