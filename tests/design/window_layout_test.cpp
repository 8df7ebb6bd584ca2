#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "design/window_design.h"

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

// No two controls of `design` laid out as `rects` overlap, and none leaves
// the client area.
void ExpectApart(const WindowDesign& design, const std::vector<LayoutRect>& rects, LayoutSize client) {
  for (size_t i = 0; i < rects.size(); ++i) {
    const LayoutRect& a = rects[i];
    const char* name = design.controls[i].name;
    EXPECT_GE(a.x, 0) << name;
    EXPECT_GE(a.y, 0) << name;
    EXPECT_LE(a.x + a.width, client.width) << name;
    EXPECT_LE(a.y + a.height, client.height) << name;
    for (size_t j = i + 1; j < rects.size(); ++j) {
      const LayoutRect& b = rects[j];
      const bool apart =
          a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      EXPECT_TRUE(apart) << name << " overlaps " << design.controls[j].name;
    }
  }
}

// The secondary windows at the least size they can have and at their
// designed size: no two controls overlap, and none leaves the window. The
// history window's least outer size, less a frame of 16 x 39 (the most the
// views allow for), once had "Save as CSV…" over the switch. The settings
// dialog takes its least size as its client area.
TEST(WindowLayoutTest, NoTwoControlsOverlapAtTheLeastSize) {
  struct Case {
    const char* what;
    const WindowDesign& design;
    LayoutSize client;
  };
  const WindowDesign& history = HistoryWindowDesign();
  const WindowDesign& settings = SettingsWindowDesign();
  const Case cases[] = {
      {"history, least", history, {history.min_size.width - 16, history.min_size.height - 39}},
      {"history, designed", history, history.client},
      {"settings, least", settings, settings.min_size},
      {"settings, designed", settings, settings.client},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectApart(c.design, LayOutWindow(c.design, c.client, 96), c.client);
  }
}

// A settings check whose sentence wraps to more lines gets them: it grows,
// what is under it moves down by as much, and the window grows to hold it.
TEST(WindowLayoutTest, ASettingsCheckGetsTheLinesItNeeds) {
  const WindowDesign& design = SettingsWindowDesign();
  std::vector<int> heights(4, 0);
  heights[static_cast<size_t>(SettingsField::kOrder)] = 40;                // 22 more than designed
  heights[static_cast<size_t>(SettingsField::kMachineNetworkName)] = 60;  // 42 more
  EXPECT_EQ(SettingsExtraHeight(heights), 64);
  for (const int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    const LayoutSize client{ScaleToDpi(design.client.width, dpi),
                            ScaleToDpi(design.client.height + SettingsExtraHeight(heights), dpi)};
    const std::vector<LayoutRect> rects = LayOutSettingsWindow(client, dpi, heights);
    const std::vector<LayoutRect> plain = LayOutWindow(design, {client.width, client.height - ScaleToDpi(64, dpi)}, dpi);
    auto at = [&](const char* name) { return rects[IndexOf(design, name)]; };
    auto was = [&](const char* name) { return plain[IndexOf(design, name)]; };
    EXPECT_EQ(at("lbOrderCheck").height, ScaleToDpi(40, dpi));
    EXPECT_EQ(at("edOrder"), was("edOrder"));
    EXPECT_EQ(at("edStorage").y, was("edStorage").y + ScaleToDpi(22, dpi));
    EXPECT_EQ(at("lbMachineNetworkNameCheck").height, ScaleToDpi(60, dpi));
    EXPECT_EQ(at("lbGeneralCheck").y, was("lbGeneralCheck").y + ScaleToDpi(64, dpi));
    EXPECT_EQ(at("btOK").y, was("btOK").y + ScaleToDpi(64, dpi));
    ExpectApart(design, rects, client);
  }
}

// The splitter bar's drag, in a column of 582 with a bar of 8: the panel
// takes what the bar moved, never less than the least room (unless it was
// already less) and never so much that the bar and the controls above lose
// theirs.
TEST(WindowLayoutTest, TheSplitterBarsDragKeepsTheLeastRoomOnBothSides) {
  const struct {
    const char* what;
    int start, dy, want;
  } cases[] = {
      {"up by 40", 142, -40, 182},
      {"down by 40", 142, 40, 102},
      {"far down: the least room", 142, 2000, kSplitterMinRoom},
      {"far up: the room above kept", 142, -2000, 582 - 8 - kSplitterMinRoom},
      {"started below the least room, dragged down: no smaller", 20, 10, 20},
      {"started below the least room, dragged up", 20, -5, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DraggedPanelHeight(c.start, c.dy, 582, 8), c.want);
  }
}

// Each state a watcher reports has its lamp's fill; a code beyond them keeps
// the fill the lamp has.
TEST(WindowLayoutTest, EveryWatcherStateHasALampFill) {
  for (const uint8_t state : {kMonStarting, kMonWatching, kMonStopped, kMonFailed}) {
    SCOPED_TRACE(state);
    EXPECT_TRUE(LampFillOf(state).has_value());
  }
  EXPECT_EQ(LampFillOf(kMonFailed), kDesignRed);
  EXPECT_NE(LampFillOf(kMonStopped), LampFillOf(kMonFailed));
  EXPECT_FALSE(LampFillOf(4).has_value());
}

// The list the loaders' tests walk holds every window once, the main one
// first, and within each window a name finds one control whose parent is a
// control of the same window: the views keep controls by name, and a Windows
// window class and a Qt window are told apart by the design's name.
TEST(WindowLayoutTest, EveryWindowIsListedOnceAndNamesEachControlOnce) {
  const std::span<const WindowDesign* const> all = AllWindowDesigns();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front(), &MainWindowDesign());
  for (const WindowDesign* known : {&MainWindowDesign(), &StorageInfoWindowDesign(), &SettingsWindowDesign(),
                                    &HistoryWindowDesign(), &AlertsWindowDesign()}) {
    EXPECT_EQ(std::count(all.begin(), all.end(), known), 1) << known->name;
  }
  std::set<std::string> windows;
  for (const WindowDesign* design : all) {
    SCOPED_TRACE(design->name);
    EXPECT_TRUE(windows.insert(design->name).second) << "two windows share the name";
    std::set<std::string> controls;
    for (const ControlDesign& c : design->controls) {
      SCOPED_TRACE(c.name);
      EXPECT_TRUE(controls.insert(c.name).second) << "two controls share the name";
      if (*c.parent) {
        EXPECT_TRUE(controls.count(c.parent)) << "its parent comes before it in the window";
      }
    }
  }
}

}  // namespace
}  // namespace tovane
