/*
 * Keeps the last state and tooltip of each lamp and passes both on to the view. Show explains a
 * lamp anew only when it crosses between red and not red; Reset explains it in any case. Explain
 * puts the folder line up at once, then, for a red lamp, hands a check to the worker, whose answer
 * adds a second line if it still applies.
 */
#include "controller/monitor_lamps.h"

#include <utility>

#include "common/paths.h"
#include "design/window_design.h"
#include "monitoring/mon_dir_thread.h"

namespace tovane {

MonitorLamps::MonitorLamps(IMonitorView& view, Submit submit, FolderOf folder_of, InputNow input_now,
                           Changed changed)
    : view_(view),
      submit_(std::move(submit)),
      folder_of_(std::move(folder_of)),
      input_now_(std::move(input_now)),
      changed_(std::move(changed)) {}

bool MonitorLamps::IsRedState(uint8_t state) { return state == kMonStopped || state == kMonFailed; }

bool MonitorLamps::AllWatching() const {
  for (const MonitorRow& row : kMonitorRows) {
    if (State(row.kind) != kMonWatching) return false;
  }
  return true;
}

uint8_t MonitorLamps::Show(MonitorKind monitor, uint8_t state) {
  const uint8_t was = states_[Index(monitor)];
  states_[Index(monitor)] = state;
  view_.ShowLamp(monitor, state);
  if (changed_) changed_(monitor);
  // A change from stopped to failed stays red and starts no second check.
  if (IsRedState(state) != IsRedState(was)) Explain(monitor);
  return was;
}

void MonitorLamps::Reset(MonitorKind monitor) {
  states_[Index(monitor)] = kNoReport;
  Explain(monitor);
}

void MonitorLamps::ShowHint(MonitorKind monitor, std::string hint) {
  hints_[Index(monitor)] = std::move(hint);
  view_.ShowLampHint(monitor, hints_[Index(monitor)]);
  if (changed_) changed_(monitor);
}

void MonitorLamps::Explain(MonitorKind monitor) {
  const std::string folder = folder_of_(monitor);
  const std::string hint =
      std::string(DesignOf(MainWindowDesign(), RowOf(monitor).lamp).hint) + ": " + ToSystemPath(folder);
  ShowHint(monitor, hint);
  if (!IsRed(monitor)) return;
  // The input is captured here, on the UI thread; the job on the worker touches no member, and
  // only the function it returns uses `this`.
  submit_([this, monitor, folder, hint, input = input_now_()]() -> std::function<void()> {
    const CheckSubject subject = RowOf(monitor).subject;
    Verdict verdict;
    try {
      verdict = VerdictFor(DiagnoseSetting(subject, input), subject);
    } catch (...) {
      // No sentence: the tooltip keeps the folder and the general one below.
    }
    return [this, monitor, folder, hint, verdict] {
      if (!IsRed(monitor) || folder_of_(monitor) != folder) return;
      // A fine verdict would contradict the red lamp, so its sentence gives way to one about the
      // watcher.
      const std::string why = verdict.state != CheckState::kFine || verdict.sentence.empty()
                                  ? verdict.sentence
                                  : "Its watcher failed there; it is restarted every few seconds.";
      ShowHint(monitor, why.empty() ? hint : hint + "\n" + why);
    };
  });
}

}  // namespace tovane
