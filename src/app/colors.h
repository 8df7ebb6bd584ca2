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

// The named colours the lamps use.
inline constexpr uint32_t kClLime = 0x00FF00;
inline constexpr uint32_t kClYellow = 0x00FFFF;
inline constexpr uint32_t kClRed = 0x0000FF;
inline constexpr uint32_t kClGray = 0x808080;

}  // namespace tovane::app
