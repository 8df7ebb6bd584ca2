#pragma once
// What the windows look like, as data: every control with its kind, parent,
// designed rectangle (pixels at 96 dpi, in its parent), anchors or docking,
// font, colours, caption and hint, and the grids' columns. Both views create
// their controls by walking this list in order, the way a form designer's
// file describes a form; adding a label is a line here plus its behaviour.
//
// Colours are $00BBGGRR, the layout both toolkits' colour values are read
// from. A parent is named; the window itself is the empty name.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/grid_columns.h"
#include "design/anchor_layout.h"
#include "controller/monitor_view.h"
#include "controller/settings_view.h"
#include "monitoring/mon_dir_thread.h"
#include "orders/history_periods.h"

namespace tovane {

inline constexpr uint32_t kDesignBlack = 0x000000;
inline constexpr uint32_t kDesignWhite = 0xFFFFFF;
inline constexpr uint32_t kDesignSilver = 0xC0C0C0;
inline constexpr uint32_t kDesignLime = 0x00FF00;
inline constexpr uint32_t kDesignYellow = 0x00FFFF;
inline constexpr uint32_t kDesignAqua = 0xFFFF00;
inline constexpr uint32_t kDesignOlive = 0x008080;
inline constexpr uint32_t kDesignMaroon = 0x000080;
inline constexpr uint32_t kDesignGray = 0x808080;
inline constexpr uint32_t kDesignRed = 0x0000FF;
inline constexpr int64_t kTransparent = -1;

// The grids' header row font and row height (the header is one pixel taller).
inline constexpr int kGridRowHeight = 16;
// A read-only table's rows (kTable), with room for a cell's focus frame.
inline constexpr int kTableRowHeight = kGridRowHeight + 2;

enum class ControlKind {
  kPanel,        // a plain area in its colour
  kRaisedPanel,  // an area in its colour inside a one-pixel raised bevel
  kLabel,
  kLink,  // a label that opens the publisher's page when clicked
  kLamp,  // a monitor's state lamp
  kDatePicker,
  kButton,
  kEdit,
  kOrdersGrid,
  kTotalsGrid,
  kSplitterBar,  // drags the height of the control docked below it
  kTileBox,      // a scrolling area of thumbnail tiles in rows that wrap
  kRadio,        // one choice of a group of choices (the controls of one parent in a row)
  kChart,        // an area that paints a chart's geometry (chart/history_chart.h)
  kTable,        // a read-only grid of text rows whose columns the window's design gives
  kCheckBox,     // a switch that is on or off, its caption beside its box
};

// Docking inside the parent, in the order the list gives: kTop controls
// stack downwards from the top edge, kBottom controls upwards from the bottom
// edge, both across the parent's width at their designed height; kFill takes
// what is left. Inside a raised panel they keep clear of its one-pixel bevel.
// A splitter bar controls the height of the control docked just below it
// (the kBottom control before it in the list). kNone: the rectangle and its
// anchors.
enum class Dock { kNone, kTop, kFill, kBottom };

enum class TextAlign { kLeftCentre, kLeftTop, kCentre, kRightCentre };

struct DesignFont {
  const char* family = "Arial";
  int pixels = 11;
  bool bold = false;
  bool underline = false;
};

inline constexpr DesignFont kGridHeaderFont{"Tahoma", 8, true, false};

struct ControlDesign {
  const char* name;
  ControlKind kind;
  const char* parent;  // "" for the window
  LayoutRect rect;     // an auto-sized label's width and height are its text's
  unsigned anchors = kAnchorLeft | kAnchorTop;
  Dock dock = Dock::kNone;
  DesignFont font{};
  uint32_t text_colour = kDesignBlack;
  int64_t background = kTransparent;  // panels and labels; kTransparent: the parent's
  TextAlign align = TextAlign::kLeftCentre;
  bool auto_size = false;  // a label sized to its text
  const char* caption = "";
  const char* hint = "";  // the tooltip; "" for none
  bool enabled = true;
  // A grid's or table's columns, left to right (kOrdersGrid, kTotalsGrid,
  // kTable); empty for every other kind.
  std::span<const ColumnDesign> columns = {};
};

struct WindowDesign {
  const char* name;
  const char* title;
  LayoutSize client;    // the designed client area
  LayoutSize min_size;  // the least outer size
  uint32_t colour;
  DesignFont font;
  std::span<const ControlDesign> controls;
};

// The monitor window. Its grids' columns are kOrdersColumnDesigns and
// kTotalsColumnDesigns; the status line's selected sort keeps clear of the
// selected count (KeepClearLeft).
const WindowDesign& MainWindowDesign();

inline constexpr const char* kMainTitle = "Danrik Tovane Monitor v1.3";
inline constexpr const char* kPublisherUrl = "https://www.danrik.example/";
inline constexpr const char* kPublisherText = "www.danrik.example";
// The label that gives way and the one it keeps clear of.
inline constexpr const char* kKeepsClear = "lbSelectedSort";
inline constexpr const char* kKeptClearOf = "lbSelectedCount";

// The settings window: per field of the [Path] section its caption, its
// edit, a Browse... button where it names a folder and its live check under it;
// the warnings' switch and thresholds; a line for why OK was refused; OK and
// Cancel.
const WindowDesign& SettingsWindowDesign();
inline constexpr const char* kSettingsTitle = "Settings";

// The controls of one settings field, by name; browse is "" without one.
struct SettingsFieldControls {
  const char* label;
  const char* edit;
  const char* browse;
  const char* check;
};
SettingsFieldControls SettingsControlsOf(SettingsField field);

// The warnings' group under the fields: its switch, and per threshold its
// caption and edit.
inline constexpr const char* kAttentionSwitch = "cbAttention";
struct MinutesFieldControls {
  const char* label;
  const char* edit;
};
MinutesFieldControls MinutesControlsOf(MinutesField field);

// A check's sentence colour by its verdict: what works green, a warning
// brown, what is missing or unreadable in the refusal colour (the refusal
// line lbRefusal is drawn in it too), and grey while a changed text is being
// checked again.
inline constexpr uint32_t kCheckFineColour = 0x006000;
inline constexpr uint32_t kCheckWarningColour = 0x006080;
inline constexpr uint32_t kCheckRefusedColour = 0x0000B0;
inline constexpr uint32_t kCheckingColour = 0x606060;
uint32_t CheckColourOf(CheckState state);
// What a check shows while its field's changed text is checked again.
inline constexpr const char* kCheckingText = "Checking\u2026";

// A check's sentence wraps, and may need more lines than the one the design
// gives it. `check_heights[i]`: the height (design pixels) the check of the
// field with index i needs for its wrapped sentence (0 or less: the designed
// line). The window laid out for `client` with each check that tall, and
// everything under a taller check moved down by as much; the window then
// needs SettingsExtraHeight more client height than designed to hold it.
std::vector<LayoutRect> LayOutSettingsWindow(LayoutSize client, int dpi, std::span<const int> check_heights);
// The same for a window designed as the settings window with controls of its
// own besides (a label added to it lies where its rectangle and anchors say).
std::vector<LayoutRect> LayOutSettingsWindow(const WindowDesign& window, LayoutSize client, int dpi,
                                             std::span<const int> check_heights);
int SettingsExtraHeight(std::span<const int> check_heights);

// The main window's context menu (and, on Windows, the additions to its
// system menu), in order; the tray icon's menu offers the same.
enum class MainMenuCommand { kSettings, kHistory, kOpenWorkingFolder, kAbout, kAlerts };
struct MenuItemDesign {
  MainMenuCommand command;
  const char* caption;
  bool enabled;
};
std::span<const MenuItemDesign> MainMenuDesign();
// The monitors' lamps on the printer state panel, in MonitorKind's order.
struct MonitorLampDesign {
  MonitorKind monitor;
  const char* control;
};
inline constexpr std::array<MonitorLampDesign, 3> kMonitorLamps{{
    {MonitorKind::kOrders, "shpOrderMonitor"},
    {MonitorKind::kStorage, "shpStorageMonitor"},
    {MonitorKind::kState, "shpStateMonitor"},
}};
inline constexpr const char* LampControl(MonitorKind monitor) {
  return kMonitorLamps[static_cast<size_t>(monitor)].control;
}

// The About box's title (its text is the controller's AboutText).
inline constexpr const char* kAboutTitle = "About";

// A watcher's lamp: white until its watcher's first report, then filled by
// the state it reported last (TMonDirThread's codes). A stopped watcher is
// grey, not red: it was stopped on purpose (a new day, new settings) and
// comes back by itself; only a failed one needs the operator.
inline constexpr uint32_t kLampUnreported = kDesignWhite;
struct LampFill {
  uint8_t state;
  uint32_t colour;
};
inline constexpr std::array<LampFill, 4> kLampFills{{
    {kMonStarting, kDesignYellow},
    {kMonWatching, kDesignLime},
    {kMonStopped, kDesignGray},
    {kMonFailed, kDesignRed},
}};
// The fill for a reported state; nothing for a code the table lacks (the
// lamp then keeps the fill it has).
std::optional<uint32_t> LampFillOf(uint8_t state);

// The tray's icon: a round lamp with a black rim, coloured by the worst
// condition the operator is warned of.
inline constexpr uint32_t kTrayRim = kDesignBlack;
constexpr uint32_t TrayColourOf(AttentionLevel level) {
  switch (level) {
    case AttentionLevel::kAlarm:
      return 0x0000FF;  // red
    case AttentionLevel::kWarning:
      return 0x00B0FF;  // amber
    case AttentionLevel::kQuiet:
      break;
  }
  return 0x00A000;  // green
}

// The splitter bar above the group panel: its own height is its designed
// rectangle's; dragged, it leaves at least kSplitterMinRoom pixels (design
// units) to the panel and to the controls above it. The panel's height at a
// first start (no Config.ini value) is Settings::kDefaultSplitter.
inline constexpr int kSplitterMinRoom = 30;
// The group panel's height after the bar was dragged by `dy` (down
// positive) from where the panel was `start` high, in a column `column`
// high (the orders area). Never below the least room unless it started
// there; never so tall that the bar and the controls above lose theirs.
int DraggedPanelHeight(int start, int dy, int column, int bar_height);

// The history window: the month of a day with buttons for the month before
// and after, a day/week/month switch, the bar chart, a line for what is
// being read or could not be, the per-format table and "Save as CSV…".
const WindowDesign& HistoryWindowDesign();
// The status line's colour for what is no failure ("Saved to …", progress).
inline constexpr uint32_t kHistoryStatusColour = kDesignBlack;
inline constexpr const char* kHistoryTitle = "History";
// The per-format table's columns, left to right: a format (and the last
// row "Total"), its printed and ordered copies over the month, the copies
// the print log records as reprinted (beyond the first record of an order
// and format: paper the table never counts), and where the figures come
// from ("table", "report", "log", joined by "+").
inline constexpr std::array<ColumnDesign, 5> kHistoryColumnDesigns{{
    {"FORMAT", 180, ColumnAlign::kLeft, false, ColumnHolds::kFormatName},
    {"Printed", 80, ColumnAlign::kRight, false, ColumnHolds::kPrintedCount},
    {"Ordered", 80, ColumnAlign::kRight, false, ColumnHolds::kOrderedCount},
    {"Reprinted", 80, ColumnAlign::kRight, false, ColumnHolds::kPrintedCount},
    {"From", 90, ColumnAlign::kLeft, false, ColumnHolds::kFormatName},
}};
// The switch's choices, by grouping.
const char* HistoryGroupingControl(HistoryGrouping grouping);
// The save dialog of "Save as CSV…": its title and the kinds of file it
// offers, the first chosen at first. "All files" is every name on Windows
// only as *.* and everywhere else as *.
inline constexpr const char* kSaveCsvTitle = "Save as CSV";
struct FileFilterDesign {
  const char* name;
  const char* pattern;
};
inline constexpr std::array<FileFilterDesign, 2> kCsvFileFilters{{
    {"CSV files", "*.csv"},
#if defined(_WIN32)
    {"All files", "*.*"},
#else
    {"All files", "*"},
#endif
}};

// The alerts window: today's alerts, oldest first, each with its start, its
// end (empty while it lasts), its kind and the sentence it said, and a line
// under the table that counts them.
const WindowDesign& AlertsWindowDesign();
inline constexpr const char* kAlertsTitle = "Alerts";
// The table's columns, left to right. A time of another day (an alert that
// began yesterday and lasts) carries its date.
inline constexpr std::array<ColumnDesign, 4> kAlertsColumnDesigns{{
    {"Start", 120, ColumnAlign::kLeft, false, ColumnHolds::kFormatName},
    {"End", 120, ColumnAlign::kLeft, false, ColumnHolds::kFormatName},
    {"Kind", 60, ColumnAlign::kLeft, false, ColumnHolds::kFormatName},
    {"Alert", 520, ColumnAlign::kLeft, false, ColumnHolds::kFormatName},
}};
// The count line's text when the day has no alert yet.
inline constexpr const char* kNoAlertsText = "No alerts today";

// The storage info window: an order's sort, its folder's creation time and a
// box of its thumbnails' tiles. The labels are sized to their text.
const WindowDesign& StorageInfoWindowDesign();

inline constexpr const char* kStorageInfoTitle = "Storage Info";

// One thumbnail tile of the storage info box: a square inside a raised
// one-pixel edge with a blank margin inside it, its two texts in a small
// font of the window's family, in points (the size the tile was drawn with
// on every screen).
struct TileDesign {
  int size;
  int margin;
  int font_points;
};
inline constexpr TileDesign kStorageTile{96, 1, 6};

// Every window's design, each once, the main window's first: the one list the
// loaders' tests walk, so that a design naming a control its view cannot
// build fails there. A new window's design joins it in window_design.cpp,
// where the design is defined.
std::span<const WindowDesign* const> AllWindowDesigns();

// The control called `name`; throws std::out_of_range when there is none.
const ControlDesign& DesignOf(const WindowDesign& window, std::string_view name);
// Its place in the design's list; throws std::out_of_range when there is none.
size_t IndexOf(const WindowDesign& window, std::string_view name);

// A docked control's height other than its designed one (design units): the
// panel below a splitter bar after the operator dragged it.
struct DockedHeight {
  const char* name;
  int height;
};

// Where every control of `window` lies in a client area of `client` size at
// `dpi`: rectangles in the client area, in the order of window.controls.
// Anchored controls follow Anchored() inside their parent's rectangle, against
// the parent's designed size (the window's: its designed client area).
// Docked controls stack as Dock says; each keeps its height, except the one a
// splitter bar controls, which takes no more than its parent leaves after the
// other docked controls (the control that fills gives way first, down to
// nothing, then it). A filling control never gets a negative size. An
// auto-sized label gets its anchored place at its designed size: the view
// measures its text.
std::vector<LayoutRect> LayOutWindow(const WindowDesign& window, LayoutSize client, int dpi,
                                     std::span<const DockedHeight> heights = {});

}  // namespace tovane
