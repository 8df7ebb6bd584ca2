#pragma once
#include <cstdint>

namespace tovane {

// a * b formed in 64 bits, divided by c, rounded to the nearest integer with
// halves away from zero. -1 when c is 0 or the quotient does not fit a signed
// 32-bit integer (so -1 is also an ordinary result: callers that can meet
// those cases must rule them out first).
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

}  // namespace tovane
