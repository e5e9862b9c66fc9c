#pragma once

#include "stock/documents/stockdocument.h"

namespace cropdesk::stock {

// The sales slip of one slip number (landscape). Its 备注 column stays empty: sales lines have none. Window
// caption "销售单".
class Txsdf : public StockDocument
{
public:
    Txsdf();
};

} // namespace cropdesk::stock
