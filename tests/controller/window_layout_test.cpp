#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/window_design.h"

namespace tovane {
namespace {

struct Expected {
  const char* name;
  LayoutRect rect;  // in the client area
};

struct LayoutCase {
  const char* what;
  LayoutSize client;
  int dpi;
  std::vector<DockedHeight> heights;
  std::vector<Expected> expected;
};

// The main window's design laid out at sizes a window really gets: at its
// designed size every docked control lands exactly where the design draws it
// (the docking and the designed rectangles agree); larger, the grid takes the
// room and the totals keep theirs; a dragged splitter and a window too small
// for it shrink the totals' panel, the grid first giving way to nothing.
TEST(WindowLayoutTest, TheMainWindowDocksAndAnchorsAsDesigned) {
  const std::vector<LayoutCase> cases = {
      {"designed size",
       {204, 730},
       96,
       {},
       {{"Panel3", {8, 8, 188, 113}},
        {"lbCurrentRemainLenght", {133, 94, 57, 21}},
        {"Panel1", {8, 126, 188, 582}},
        {"Panel4", {8, 126, 188, 30}},
        {"btRefresh", {98, 130, 95, 22}},
        {"sgOrders", {8, 156, 188, 402}},
        {"Splitter", {8, 558, 188, 8}},
        {"Panel2", {8, 566, 188, 142}},
        {"Panel6", {8, 566, 188, 142}},
        {"lbSelectedSplitter", {9, 567, 186, 18}},
        {"sgTotals", {9, 585, 186, 92}},
        {"Panel5", {9, 677, 186, 30}},
        {"btDeleteBreak", {168, 682, 22, 20}},
        {"lbTotalCount", {8, 711, 1, 1}}}},
      {"grown by 100 both ways",
       {304, 830},
       96,
       {},
       {{"Panel3", {8, 8, 288, 113}},
        {"btRefresh", {98, 130, 195, 22}},
        {"sgOrders", {8, 156, 288, 502}},
        {"Panel2", {8, 666, 288, 142}},
        {"edBreakName", {12, 782, 214, 20}},
        {"btDeleteBreak", {268, 782, 22, 20}},
        {"lbTotalCount", {8, 811, 1, 1}}}},
      {"splitter dragged up",
       {204, 730},
       96,
       {{"Panel2", 300}},
       {{"sgOrders", {8, 156, 188, 244}}, {"Splitter", {8, 400, 188, 8}}, {"Panel2", {8, 408, 188, 300}}}},
      {"the dragged panel gives way once the grid is gone",
       {204, 300},
       96,
       {{"Panel2", 300}},
       {{"sgOrders", {8, 156, 188, 0}}, {"Splitter", {8, 156, 188, 8}}, {"Panel2", {8, 164, 188, 114}}}},
      {"smaller than the docked panels",
       {204, 150},
       96,
       {},
       {{"Panel1", {8, 126, 188, 2}},
        {"sgOrders", {8, 156, 188, 0}},
        {"Splitter", {8, 120, 188, 8}},
        {"Panel2", {8, 128, 188, 0}}}},
      {"150 percent",
       {306, 1095},
       144,
       {},
       {{"Panel1", {12, 189, 282, 873}},
        {"Panel4", {12, 189, 282, 45}},
        {"Splitter", {12, 837, 282, 12}},
        {"Panel2", {12, 849, 282, 213}},
        {"Panel5", {13, 1016, 280, 45}}}},
  };
  const WindowDesign& design = MainWindowDesign();
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<LayoutRect> rects = LayOutWindow(design, c.client, c.dpi, c.heights);
    ASSERT_EQ(rects.size(), design.controls.size());
    for (const Expected& e : c.expected) {
      const LayoutRect& r = rects[IndexOf(design, e.name)];
      EXPECT_EQ(r, e.rect) << e.name << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
  }
}

}  // namespace
}  // namespace tovane
