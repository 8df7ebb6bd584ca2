#include "storage_viewer/fit_size.h"

#include <stdexcept>

#include "storage_viewer/mul_div.h"

namespace tovane {

void FitSize(int32_t SrcWidth, int32_t SrcHeight, int32_t BoxWidth, int32_t BoxHeight, int32_t& NewWidth,
             int32_t& NewHeight, bool Cover) {
  if (SrcHeight == 0 || BoxHeight == 0) throw std::domain_error("division by zero");
  // BoxWidth / BoxHeight < SrcWidth / SrcHeight, cross-multiplied in 64 bits
  // so that the comparison is exact: the picture is relatively wider.
  const bool wider = int64_t{BoxWidth} * SrcHeight < int64_t{SrcWidth} * BoxHeight;
  if (wider == Cover) {
    NewHeight = BoxHeight;
    NewWidth = MulDiv(SrcWidth, BoxHeight, SrcHeight);
  } else {
    NewWidth = BoxWidth;
    NewHeight = MulDiv(SrcHeight, BoxWidth, SrcWidth);
  }
}

}  // namespace tovane
