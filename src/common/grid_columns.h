#pragma once
// The columns of the window's two grids, by name, defined once: the header
// text, the designed width, how a cell is aligned and weighted, and what it
// holds. The orders table, the selection and report arithmetic, the cell
// rules, Config.ini's default widths and both views read them from here.
//
// It sits with the common code because Config.ini's widths default to the
// designed ones; it knows nothing of tables or toolkits.
#include <array>
#include <cstddef>

namespace tovane {

enum class ColumnAlign { kLeft, kRight, kCentre };

// What a column's cells hold. Count columns hold whole numbers that a
// splitter row sums over its group.
enum class ColumnHolds { kSortNumber, kService, kFormatName, kPrintedCount, kOrderedCount };

struct ColumnDesign {
  const char* header;  // the header row's text
  int width;           // designed width in pixels at 96 dpi (Config.ini's default)
  ColumnAlign align;   // an ordinary row's alignment
  bool bold;           // an ordinary row's weight
  ColumnHolds holds;
};

constexpr bool IsCount(ColumnHolds holds) {
  return holds == ColumnHolds::kPrintedCount || holds == ColumnHolds::kOrderedCount;
}

// The orders grid, left to right.
enum OrdersColumn : int { kColSort, kColService, kColFormat, kColPrinted, kColOrdered, kOrdersColumns };

inline constexpr std::array<ColumnDesign, kOrdersColumns> kOrdersColumnDesigns{{
    {"SRT", 32, ColumnAlign::kCentre, true, ColumnHolds::kSortNumber},
    {"SRV", 76, ColumnAlign::kCentre, true, ColumnHolds::kService},
    {"FORMAT", 125, ColumnAlign::kLeft, false, ColumnHolds::kFormatName},
    {"cPRN", 39, ColumnAlign::kRight, true, ColumnHolds::kPrintedCount},
    {"cSRT", 64, ColumnAlign::kRight, false, ColumnHolds::kOrderedCount},
}};

// The totals grid (a splitter group's formats), left to right.
enum TotalsColumn : int { kTotFormat, kTotPrinted, kTotOrdered, kTotalsColumns };

inline constexpr std::array<ColumnDesign, kTotalsColumns> kTotalsColumnDesigns{{
    {"FORMAT", 100, ColumnAlign::kLeft, false, ColumnHolds::kFormatName},
    {"cPRN", 31, ColumnAlign::kLeft, false, ColumnHolds::kPrintedCount},
    {"cSRT", 33, ColumnAlign::kLeft, false, ColumnHolds::kOrderedCount},
}};

template <std::size_t N>
constexpr std::array<int, N> DesignedWidths(const std::array<ColumnDesign, N>& columns) {
  std::array<int, N> widths{};
  for (std::size_t i = 0; i < N; ++i) widths[i] = columns[i].width;
  return widths;
}

template <std::size_t N>
constexpr std::array<const char*, N> HeaderTexts(const std::array<ColumnDesign, N>& columns) {
  std::array<const char*, N> texts{};
  for (std::size_t i = 0; i < N; ++i) texts[i] = columns[i].header;
  return texts;
}

}  // namespace tovane
