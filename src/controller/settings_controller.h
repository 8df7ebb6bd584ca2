#pragma once
// TSettingsController: the settings window's behaviour without a toolkit. It
// holds the values being edited, checks each one off the UI thread as it is
// typed (a share may be slow; a result that a newer edit overtook is
// dropped), adds a missing closing separator, refuses what Config.ini cannot
// store, and on OK writes the [Path] section as the program writes Config.ini
// (the file replaced whole, in one step, everything else in it kept) before
// handing the new settings to the main window, which restarts its monitors
// with them. The warnings' switch and thresholds ([Attention]) are written in
// the same step, and only when the operator changed them: a window opened to
// change a path leaves that section as it was. Cancel writes nothing.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "common/config.h"
#include "controller/settings_view.h"
#include "controller/ui_services.h"
#include "controller/posting_worker.h"

namespace tovane {

class TSettingsController {
 public:
  // `current`: the paths and the warnings' settings in use (its other
  // members are ignored); `app_dir` the working folder (Config.ini's);
  // `on_ok` takes the settings written.
  TSettingsController(ISettingsView& view, IUiServices& ui, std::string app_dir, const Settings& current,
                      std::function<void(const Settings&)> on_ok);
  ~TSettingsController();
  TSettingsController(const TSettingsController&) = delete;
  TSettingsController& operator=(const TSettingsController&) = delete;

  // Shows every value and starts every check.
  void Open();
  // The text as typed: checked, not changed.
  void FieldEdited(SettingsField field, const std::string& value);
  // The field was left (or a folder picked into it): a folder's missing
  // closing separator is added, shown and checked.
  void FieldFinished(SettingsField field);
  // A folder chosen with the folder picker, in this machine's form.
  void FolderPicked(SettingsField field, const std::string& folder);
  // The warnings switched on or off.
  void AttentionSwitched(bool enabled);
  // A threshold's text as typed; OK checks it.
  void MinutesEdited(MinutesField field, const std::string& text);
  // Writes Config.ini and hands the settings on; false (the reason shown,
  // the window kept) when a value cannot be stored, a threshold is not a
  // whole number of minutes in range, or the file cannot be written.
  bool OkClick();
  void CancelClick();

  const std::string& Value(SettingsField field) const { return values_[Index(field)]; }
  bool AttentionEnabled() const { return attention_enabled_; }
  const std::string& Minutes(MinutesField field) const { return minutes_[static_cast<size_t>(field)]; }
  // The settings as OK would write them (a threshold that is no number in
  // range keeps the value in use).
  Settings Edited() const;
  // Checks started and results dropped as stale so far (tests).
  int ChecksStarted() const { return checks_started_; }
  int ChecksDropped() const { return checks_dropped_; }

 private:
  static size_t Index(SettingsField field) { return static_cast<size_t>(field); }
  void Check(SettingsField field);
  // Why a threshold's text cannot be taken, or empty when it can.
  std::string WhyNotMinutes(MinutesField field) const;
  // What the checks read: the values as edited, today.
  DiagnosisInput InputNow() const;

  ISettingsView& view_;
  IUiServices& ui_;
  std::string app_dir_;
  std::function<void(const Settings&)> on_ok_;
  std::array<std::string, 4> values_;
  // The warnings' settings in use when the window opened, the switch as set
  // and each threshold's text as shown at first and as edited.
  Settings::Attention attention_;
  bool attention_enabled_ = true;
  std::array<std::string, 2> minutes_shown_;
  std::array<std::string, 2> minutes_;
  // Each field has a worker of its own, so a share that hangs one check
  // holds up no other field; a field's newest check is the one shown.
  std::array<std::unique_ptr<PostingWorker>, 4> workers_;
  // Config.ini and the watch limit, checked once when the window opens.
  std::unique_ptr<PostingWorker> general_;
  std::array<uint64_t, 4> generation_{};
  std::shared_ptr<std::array<std::atomic<uint64_t>, 4>> newest_ =
      std::make_shared<std::array<std::atomic<uint64_t>, 4>>();
  int checks_started_ = 0;
  int checks_dropped_ = 0;
  bool closed_ = false;
};

// The path with its closing separator: '/' when it is written with '/' only,
// '\' otherwise. Empty stays empty.
std::string WithClosingSeparator(const std::string& path);

// Why `value` of `key` cannot be stored in Config.ini (Windows-1252), or
// empty when it can.
std::string WhyNotStorable(const char* key, const std::string& value);

}  // namespace tovane
