#pragma once
// Colours as the printer shop's tools store them: $00BBGGRR (blue, green, red
// bytes from high to low), the layout the core's cell rules and panel values
// use too.
#include <QColor>
#include <cstdint>

namespace tovane::app {

inline QColor FromBgr(uint32_t bbggrr) {
  return QColor(static_cast<int>(bbggrr & 0xFF), static_cast<int>((bbggrr >> 8) & 0xFF),
                static_cast<int>((bbggrr >> 16) & 0xFF));
}

}  // namespace tovane::app
