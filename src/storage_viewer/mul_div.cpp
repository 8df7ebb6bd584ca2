#include "storage_viewer/mul_div.h"

#include <limits>

namespace tovane {

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  // |a * b| <= 2^62, so neither the product nor the quotient by any c can
  // overflow 64 bits, and twice the remainder stays below 2^33.
  const int64_t product = int64_t{a} * b;
  int64_t quotient = product / c;
  const int64_t remainder = product % c;
  const int64_t abs_remainder = remainder < 0 ? -remainder : remainder;
  const int64_t abs_c = c < 0 ? -int64_t{c} : int64_t{c};
  if (2 * abs_remainder >= abs_c) quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  if (quotient < std::numeric_limits<int32_t>::min() || quotient > std::numeric_limits<int32_t>::max())
    return -1;
  return static_cast<int32_t>(quotient);
}

}  // namespace tovane
