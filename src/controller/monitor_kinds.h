#pragma once
// The three monitors as one table: the lamp of the window's design that
// shows each, the setting that names the folder it watches, and the settings
// check that explains it when it turns red. Code that treats the monitors
// alike walks this table instead of switching on MonitorKind.
#include <array>
#include <cstddef>

#include "diagnosis/diagnosis.h"
#include "controller/monitor_view.h"
#include "controller/settings_view.h"

namespace tovane {

struct MonitorRow {
  MonitorKind kind;
  const char* lamp;  // its name in MainWindowDesign()
  SettingsField field;
  CheckSubject subject;
};

// In the order of MonitorKind's values, which index it.
inline constexpr std::array<MonitorRow, 3> kMonitorRows{{
    {MonitorKind::kOrders, "shpOrderMonitor", SettingsField::kOrder, CheckSubject::kOrder},
    {MonitorKind::kStorage, "shpStorageMonitor", SettingsField::kStorage, CheckSubject::kStorage},
    {MonitorKind::kState, "shpStateMonitor", SettingsField::kMachineNetworkName,
     CheckSubject::kMachineNetworkName},
}};

constexpr const MonitorRow& RowOf(MonitorKind kind) { return kMonitorRows[static_cast<size_t>(kind)]; }

static_assert(RowOf(MonitorKind::kOrders).kind == MonitorKind::kOrders &&
                  RowOf(MonitorKind::kStorage).kind == MonitorKind::kStorage &&
                  RowOf(MonitorKind::kState).kind == MonitorKind::kState,
              "kMonitorRows is indexed by MonitorKind");

}  // namespace tovane
