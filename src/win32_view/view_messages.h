#pragma once
// What the Win32 window shows, as other programs can read it: the window
// classes, the control IDs of the windows' children, and the private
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

#include <string_view>

#include "design/window_design.h"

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
inline constexpr const wchar_t* kAlertsClass = L"TovaneAlerts";
// The hidden owner of the notification area's icon (tray_icon.h). Its text:
// "Icon" TAB "shown" or "none"; "Tip" TAB the tooltip; then one line per
// balloon asked for, "Balloon" TAB its title TAB its text (line breaks
// inside a tooltip or a text read " / "); each line ended by LF.
inline constexpr const wchar_t* kTrayClass = L"TovaneTray";

// A control's id: kDesignIdBase plus its place in its window's design (the
// loader gives them so, designed_window.h); the same in every window, since
// an id only has to be unique among its window's children.
inline constexpr int kDesignIdBase = 100;
inline int DesignControlId(const WindowDesign& window, std::string_view name) {
  return kDesignIdBase + static_cast<int>(IndexOf(window, name));
}

// Children of the main window, named as the window was designed.
inline const int kIdWidthRoll = DesignControlId(MainWindowDesign(), "lbCurrentWidthRoll");
inline const int kIdSurface = DesignControlId(MainWindowDesign(), "lbCurrentSurface");
inline const int kIdOrderLamp = DesignControlId(MainWindowDesign(), "shpOrderMonitor");
inline const int kIdStorageLamp = DesignControlId(MainWindowDesign(), "shpStorageMonitor");
inline const int kIdStateLamp = DesignControlId(MainWindowDesign(), "shpStateMonitor");
inline const int kIdLabel1 = DesignControlId(MainWindowDesign(), "Label1");  // "P-CHANNEL"
inline const int kIdPaperChannel = DesignControlId(MainWindowDesign(), "lbCurrentPaperChannel");
inline const int kIdLabel2 = DesignControlId(MainWindowDesign(), "Label2");  // "EMULSION"
inline const int kIdEmulseNumber = DesignControlId(MainWindowDesign(), "lbCurrentEmulseNumber");
inline const int kIdLabel3 = DesignControlId(MainWindowDesign(), "Label3");  // "LENGHT"
inline const int kIdRemainLength = DesignControlId(MainWindowDesign(), "lbCurrentRemainLenght");
inline const int kIdLabel4 = DesignControlId(MainWindowDesign(), "Label4");  // "EST-M"
inline const int kIdMasterEst = DesignControlId(MainWindowDesign(), "lbMasterChanellEST");
inline const int kIdLabel7 = DesignControlId(MainWindowDesign(), "Label7");  // "EST-CH"
inline const int kIdChannelEst = DesignControlId(MainWindowDesign(), "lbCurrentChanellEST");
inline const int kIdDatePicker = DesignControlId(MainWindowDesign(), "dtOrders");  // SysDateTimePick32
inline const int kIdRefresh = DesignControlId(MainWindowDesign(), "btRefresh");
inline const int kIdOrdersGrid = DesignControlId(MainWindowDesign(), "sgOrders");
inline const int kIdSelectedSplitter = DesignControlId(MainWindowDesign(), "lbSelectedSplitter");
inline const int kIdTotalsGrid = DesignControlId(MainWindowDesign(), "sgTotals");
inline const int kIdBreakName = DesignControlId(MainWindowDesign(), "edBreakName");
inline const int kIdCreateBreak = DesignControlId(MainWindowDesign(), "btCreateBreak");  // SPLIT
inline const int kIdDeleteBreak = DesignControlId(MainWindowDesign(), "btDeleteBreak");  // DEL
inline const int kIdTotalCount = DesignControlId(MainWindowDesign(), "lbTotalCount");
inline const int kIdUrl = DesignControlId(MainWindowDesign(), "URL");
inline const int kIdSelectedSort = DesignControlId(MainWindowDesign(), "lbSelectedSort");
inline const int kIdSelectedCount = DesignControlId(MainWindowDesign(), "lbSelectedCount");
inline const int kIdSplitterBar = DesignControlId(MainWindowDesign(), "Splitter");  // above Panel2
// The tray icon's hidden owner, a child of the main window: below the
// designed ids so that no design can take it.
inline constexpr int kIdTray = kDesignIdBase - 1;

// Children of a storage info window.
inline const int kIdSort = DesignControlId(StorageInfoWindowDesign(), "lbSort");
inline const int kIdTime = DesignControlId(StorageInfoWindowDesign(), "lbTime");
inline const int kIdTilePanel = DesignControlId(StorageInfoWindowDesign(), "SB");  // the tiles

// Children of the settings window: per field its caption, edit, Browse...
// button and check (SettingsControlsOf); the warnings' switch and
// thresholds; the general check, the refusal, OK and Cancel.
enum SettingsPart { kIdFieldLabel, kIdFieldEdit, kIdFieldBrowse, kIdFieldCheck };
inline int SettingsFieldId(SettingsPart part, SettingsField field) {
  const SettingsFieldControls c = SettingsControlsOf(field);
  const char* names[] = {c.label, c.edit, c.browse, c.check};
  return DesignControlId(SettingsWindowDesign(), names[part]);
}
// The warnings' switch (a check box) and the edit of each threshold.
inline const int kIdAttentionSwitch = DesignControlId(SettingsWindowDesign(), kAttentionSwitch);
inline int MinutesFieldId(MinutesField field) {
  return DesignControlId(SettingsWindowDesign(), MinutesControlsOf(field).edit);
}
inline const int kIdRefusal = DesignControlId(SettingsWindowDesign(), "lbRefusal");
inline const int kIdGeneralCheck =
    DesignControlId(SettingsWindowDesign(), "lbGeneralCheck");  // Config.ini, the watch limit
inline const int kIdSettingsOk = DesignControlId(SettingsWindowDesign(), "btOK");
inline const int kIdSettingsCancel = DesignControlId(SettingsWindowDesign(), "btCancel");

// Children of the history window, named as the window was designed.
inline const int kIdPrevMonth = DesignControlId(HistoryWindowDesign(), "btPrevMonth");
inline const int kIdMonth = DesignControlId(HistoryWindowDesign(), "lbMonth");
inline const int kIdNextMonth = DesignControlId(HistoryWindowDesign(), "btNextMonth");
inline const int kIdByDay = DesignControlId(HistoryWindowDesign(), "rbByDay");
inline const int kIdByWeek = DesignControlId(HistoryWindowDesign(), "rbByWeek");
inline const int kIdByMonth = DesignControlId(HistoryWindowDesign(), "rbByMonth");
inline const int kIdSaveCsv = DesignControlId(HistoryWindowDesign(), "btSaveCsv");
inline const int kIdChart = DesignControlId(HistoryWindowDesign(), "pbChart");
inline const int kIdHistoryStatus = DesignControlId(HistoryWindowDesign(), "lbHistoryStatus");
inline const int kIdHistoryFormats = DesignControlId(HistoryWindowDesign(), "sgHistoryFormats");

// Children of the alerts window: the table of today's alerts and the line
// that counts them.
inline const int kIdAlertsTable = DesignControlId(AlertsWindowDesign(), "sgAlerts");
inline const int kIdAlertsCount = DesignControlId(AlertsWindowDesign(), "lbAlertsCount");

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
