#pragma once
// The settings window as its controller sees it: a field per setting of the
// [Path] section, each with the live check under it; the warnings' switch
// and their two thresholds in minutes ([Attention]); a line for a refusal,
// and OK and Cancel. Each platform's window implements it; the controller's
// tests implement it with plain values. Every call comes on the UI thread.
#include <span>
#include <string>

#include "diagnosis/diagnosis.h"

namespace tovane {

enum class SettingsField { kOrder, kStorage, kMachineNetworkName, kNetworkRoot };

// The fields of this platform, in the window's order: NetworkRoot is Linux's
// own (where the printer controller's shares are mounted).
std::span<const SettingsField> SettingsFields();

// The warnings' thresholds: how long the printer may stand idle while copies
// wait, and how few minutes of paper left make a warning.
enum class MinutesField { kIdle, kPaper };

// The Config.ini key of a field, and the diagnosis subject of its check.
const char* SettingsKeyOf(SettingsField field);
CheckSubject SubjectOf(SettingsField field);
// Whether the field names a folder (and so has a Browse… button).
bool IsFolderField(SettingsField field);

class ISettingsView {
 public:
  virtual ~ISettingsView() = default;
  // The field's text (UTF-8), replacing what it shows.
  virtual void ShowValue(SettingsField field, const std::string& value) = 0;
  // Whether the warnings are on, replacing what the switch shows.
  virtual void ShowAttention(bool enabled) = 0;
  // A threshold's text, replacing what its field shows.
  virtual void ShowMinutes(MinutesField field, const std::string& text) = 0;
  // The field's live check: its state and sentence.
  virtual void ShowCheck(SettingsField field, const Verdict& verdict) = 0;
  // The field's text changed and its check runs: the verdict shown so far
  // was another text's, and must not stand under this one.
  virtual void ShowChecking(SettingsField field) = 0;
  // What no field changes but the set-up suffers from (Config.ini's own
  // state, the watch limit): the worst such finding; empty sentence when
  // there is none.
  virtual void ShowGeneralCheck(const Verdict& verdict) = 0;
  // Why OK did not close the window; empty to clear it.
  virtual void ShowRefusal(const std::string& reason) = 0;
  // OK succeeded or Cancel was pressed: the window goes.
  virtual void CloseSettings() = 0;
};

}  // namespace tovane
