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

// The named colours the window uses.
inline constexpr uint32_t kClBlack = 0x000000;
inline constexpr uint32_t kClWhite = 0xFFFFFF;
inline constexpr uint32_t kClSilver = 0xC0C0C0;
inline constexpr uint32_t kClLime = 0x00FF00;
inline constexpr uint32_t kClYellow = 0x00FFFF;
inline constexpr uint32_t kClAqua = 0xFFFF00;
inline constexpr uint32_t kClRed = 0x0000FF;
inline constexpr uint32_t kClGray = 0x808080;
inline constexpr uint32_t kClOlive = 0x008080;
inline constexpr uint32_t kClMaroon = 0x000080;
inline constexpr uint32_t kClGreen = 0x008000;

}  // namespace tovane::app
