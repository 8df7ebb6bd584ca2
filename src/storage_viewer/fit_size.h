#pragma once
#include <cstdint>

namespace tovane {

// The picture's size scaled to the box with its proportions kept. One side
// becomes the box's; with `Cover` the other is at least the box's (the
// picture covers the box), without it at most (the picture fits inside).
// Equal width-to-height ratios give exactly the box. The scaled side is
// rounded to the nearest pixel, halves up (MulDiv).
//
// A SrcHeight or BoxHeight of 0 leaves the width-to-height ratios undefined:
// throws std::domain_error ("division by zero") and leaves NewWidth and
// NewHeight untouched. Other empty or negative sizes are not meant to be
// passed; they give whatever the arithmetic gives (a SrcWidth of 0 yields -1
// for the side that MulDiv cannot compute).
void FitSize(int32_t SrcWidth, int32_t SrcHeight, int32_t BoxWidth, int32_t BoxHeight, int32_t& NewWidth,
             int32_t& NewHeight, bool Cover);

}  // namespace tovane
