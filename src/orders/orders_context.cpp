/*
 * Joins an order's folder path from the context; StoragePath must bring its own separator.
 */
#include "orders/orders_context.h"

#include "common/numbers.h"

namespace tovane {

std::string OrderStorageFolder(const OrdersContext& ctx, uint16_t sort) {
  return ctx.StoragePath + ctx.StorageDirPrefix + ctx.DateText + IntToStrPadded(sort, 4) + "\\";
}

}  // namespace tovane
