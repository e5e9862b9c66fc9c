#pragma once

#include "stock/documents/stockdocument.h"

namespace cropdesk::stock {

// The product receipt slip of one receipt number (landscape). Window caption "产品入库单".
class Tcprkdf : public StockDocument
{
public:
    Tcprkdf();
};

} // namespace cropdesk::stock
