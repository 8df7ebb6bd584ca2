#pragma once
// What the Win32 window shows, as other programs can read it: the window
// classes, the control IDs of the main window's children, and the private
// messages of the grid, the lamps and the tile panel. Every message here
// carries integers only, so it works across processes (a test program, an
// accessibility tool) without shared memory. Texts are read with WM_GETTEXT,
// which the system copies between processes:
//  - a label, a button, the name box: its text;
//  - a grid: all its rows, the header row first, each row's cells joined by
//    TAB and the rows ended by LF, exactly as the cells hold them;
//  - a lamp: its tooltip: its hint and folder ("Storage: D:\Storage\"), and
//    while it is red a line with what is wrong there;
//  - the tile panel of a storage info window: one line per tile, its top and
//    bottom texts joined by TAB, ended by LF;
//  - a history window's chart: one line per bar, its period's label and the
//    printed total written above it joined by TAB, ended by LF; empty until
//    the first chart arrives.
#include <windows.h>

namespace tovane::win32 {

inline constexpr const wchar_t* kMainWindowClass = L"TovaneMonitorMF";
inline constexpr const wchar_t* kStorageInfoClass = L"TovaneStorageInfo";
inline constexpr const wchar_t* kGridClass = L"TovaneStringGrid";
inline constexpr const wchar_t* kLabelClass = L"TovaneLabel";
inline constexpr const wchar_t* kLampClass = L"TovaneLamp";
inline constexpr const wchar_t* kTilePanelClass = L"TovaneTilePanel";
inline constexpr const wchar_t* kSettingsClass = L"TovaneSettings";
inline constexpr const wchar_t* kHistoryClass = L"TovaneHistory";
inline constexpr const wchar_t* kChartClass = L"TovaneChart";
// The hidden owner of the notification area's icon (tray_icon.h). Its text:
// "Icon" TAB "shown" or "none"; "Tip" TAB the tooltip; then one line per
// balloon asked for, "Balloon" TAB its title TAB its text (line breaks
// inside a tooltip or a text read " / "); each line ended by LF.
inline constexpr const wchar_t* kTrayClass = L"TovaneTray";

// Children of the main window, named as the window was designed.
enum ControlId : int {
  kIdWidthRoll = 101,         // lbCurrentWidthRoll
  kIdSurface = 102,           // lbCurrentSurface
  kIdOrderLamp = 103,         // shpOrderMonitor
  kIdStorageLamp = 104,       // shpStorageMonitor
  kIdStateLamp = 105,         // shpStateMonitor
  kIdLabel1 = 106,            // "P-CHANNEL"
  kIdPaperChannel = 107,      // lbCurrentPaperChannel
  kIdLabel2 = 108,            // "EMULSION"
  kIdEmulseNumber = 109,      // lbCurrentEmulseNumber
  kIdLabel3 = 110,            // "LENGHT"
  kIdRemainLength = 111,      // lbCurrentRemainLenght
  kIdLabel4 = 112,            // "EST-M"
  kIdMasterEst = 113,         // lbMasterChanellEST
  kIdLabel7 = 114,            // "EST-CH"
  kIdChannelEst = 115,        // lbCurrentChanellEST
  kIdDatePicker = 120,        // dtOrders (SysDateTimePick32)
  kIdRefresh = 121,           // btRefresh
  kIdOrdersGrid = 122,        // sgOrders
  kIdSelectedSplitter = 123,  // lbSelectedSplitter
  kIdTotalsGrid = 124,        // sgTotals
  kIdBreakName = 125,         // edBreakName
  kIdCreateBreak = 126,       // btCreateBreak (SPLIT)
  kIdDeleteBreak = 127,       // btDeleteBreak (DEL)
  kIdTotalCount = 130,        // lbTotalCount
  kIdUrl = 131,               // URL
  kIdSelectedSort = 132,      // lbSelectedSort
  kIdSelectedCount = 133,     // lbSelectedCount
  kIdSplitterBar = 134,       // the bar above Panel2
  kIdTray = 135,              // the tray icon's hidden owner
};

// Children of a storage info window.
enum StorageInfoId : int {
  kIdSort = 201,       // lbSort
  kIdTime = 202,       // lbTime
  kIdTilePanel = 203,  // SB with FP: the tiles
};

// Children of the settings window: per field (in the order of
// SettingsField) its caption, edit, Browse... button and check; OK and
// Cancel are IDOK and IDCANCEL.
enum SettingsId : int {
  kIdFieldLabel = 301,   // + field
  kIdFieldEdit = 311,    // + field
  kIdFieldBrowse = 321,  // + field
  kIdFieldCheck = 331,   // + field
  kIdRefusal = 340,
  kIdGeneralCheck = 341,  // Config.ini's own state, the watch limit
};

// Children of the history window, named as the window was designed.
enum HistoryId : int {
  kIdPrevMonth = 501,       // btPrevMonth
  kIdMonth = 502,           // lbMonth
  kIdNextMonth = 503,       // btNextMonth
  kIdByDay = 504,           // rbByDay
  kIdByWeek = 505,          // rbByWeek
  kIdByMonth = 506,         // rbByMonth
  kIdSaveCsv = 507,         // btSaveCsv
  kIdChart = 508,           // pbChart
  kIdHistoryStatus = 509,   // lbHistoryStatus
  kIdHistoryFormats = 510,  // sgHistoryFormats
};

// The main window's context menu and its system menu's additions, in the
// order of MainMenuDesign().
enum MainMenuId : int {
  kIdMenuFirst = 0x0400,  // + 16 * MainMenuCommand: the system keeps a system menu command's low four bits
};

// Grid messages (send to a grid).
enum GridMessage : UINT {
  kGmRowCount = WM_APP + 0x100,  // -> rows, the header included
  kGmCurrentRow,                 // -> the focused row (1..)
  kGmSelection,                  // -> MAKELRESULT(top, bottom), rows of the selection; 0 when none is shown
  kGmRowTop,                     // wParam row -> client y of the row's top edge, -1 when not shown
  kGmColumnWidth,                // wParam column -> its width in pixels
  kGmTopRow,                     // -> the first row shown below the header
};

// Lamp messages (send to a lamp).
enum LampMessage : UINT {
  kLmState = WM_APP + 0x120,  // -> the state code last shown, 255 before any
  kLmFill,                    // -> the fill colour as a COLORREF
};

// Tile panel messages (send to the tile panel of a storage info window).
enum TileMessage : UINT {
  kTmTileCount = WM_APP + 0x140,  // -> tiles shown
  kTmListing,                     // -> 1 while the listing runs, else 0
  kTmTileSize,                    // -> MAKELRESULT(width, height) of the tile image wParam, 0 if none
};

// Chart messages (send to a history window's chart). Places are in the
// chart's client pixels.
enum ChartMessage : UINT {
  kCmBarCount = WM_APP + 0x180,  // -> bars shown
  kCmBarSpan,                    // wParam bar -> MAKELRESULT(left, right) of its column, 0 if none
  kCmBarExtent,                  // wParam bar -> MAKELRESULT(top, bottom): its stack, top to the axis
};

}  // namespace tovane::win32
