#pragma once
// The three lamps' life. Each shows the state its watcher reported last
// (white until the first report); its tooltip names the folder the watcher
// watches and, while the lamp is red, what is wrong there and what to do: the
// sentence of the settings check of that folder. The check reads the folder,
// which may hang on a dead share, so it runs on the controller's worker, and
// its answer counts only while the lamp is still red over the same folder.
//
// Threads: every method runs on the UI thread; the checks' answers come back
// there through `submit`.
#include <cstdint>
#include <functional>
#include <string>

#include "diagnosis/diagnosis.h"
#include "controller/monitor_kinds.h"
#include "controller/monitor_view.h"

namespace tovane {

class MonitorLamps {
 public:
  // A job for the worker; what it returns runs on the UI thread after it.
  using Submit = std::function<void(std::function<std::function<void()>()> job)>;
  // The folder a monitor watches now.
  using FolderOf = std::function<std::string(MonitorKind monitor)>;
  // What the settings checks read (the paths, the working folder, the day).
  using InputNow = std::function<DiagnosisInput()>;
  // A lamp's state or tooltip changed (attention follows them).
  using Changed = std::function<void(MonitorKind monitor)>;

  static constexpr uint8_t kNoReport = 255;  // white

  MonitorLamps(IMonitorView& view, Submit submit, FolderOf folder_of, InputNow input_now, Changed changed = nullptr);

  uint8_t State(MonitorKind monitor) const { return states_[Index(monitor)]; }
  bool IsRed(MonitorKind monitor) const { return IsRedState(State(monitor)); }
  // Every watcher watching: the orders may be built.
  bool AllWatching() const;
  // Shows `state` on the lamp and, when it turned red or back, explains it
  // anew. Returns the state it had before.
  uint8_t Show(MonitorKind monitor, uint8_t state);
  // Back to white (new paths), explained anew.
  void Reset(MonitorKind monitor);
  // Sets the tooltip from the folder watched now and, while red, starts the
  // check that says why.
  void Explain(MonitorKind monitor);
  // The tooltip shown now.
  const std::string& Hint(MonitorKind monitor) const { return hints_[Index(monitor)]; }

  static bool IsRedState(uint8_t state);

 private:
  static size_t Index(MonitorKind monitor) { return static_cast<size_t>(monitor); }
  void ShowHint(MonitorKind monitor, std::string hint);

  IMonitorView& view_;
  Submit submit_;
  FolderOf folder_of_;
  InputNow input_now_;
  Changed changed_;
  uint8_t states_[3] = {kNoReport, kNoReport, kNoReport};
  std::string hints_[3];
};

}  // namespace tovane
