/*
 * Holds the texts being edited in the settings window, checks each path field while it is typed
 * and saves everything to Config.ini on OK. An edit lands in values_ or minutes_; a path edit also
 * starts a check on that field's own worker, whose verdict comes back to the UI thread and is
 * shown only if no later edit overtook it. Edited() joins these texts into the Settings that both
 * the checks and OkClick use. OK and Cancel set closed_, after which edits and late verdicts are
 * ignored.
 */
#include "controller/settings_controller.h"

#include <optional>
#include <string_view>
#include <utility>

#include "common/code_page.h"
#include "common/file_access.h"
#include "common/ini_file.h"
#include "controller/settings_fields.h"

namespace tovane {

namespace {

// Open shows the fields in this order and OkClick tests them in it, so the first one that cannot
// be stored is the one refused.
constexpr SettingsField kFields[] = {SettingsField::kOrder, SettingsField::kStorage,
                                     SettingsField::kMachineNetworkName,
#if !defined(_WIN32)
                                     SettingsField::kNetworkRoot
#endif
};

}  // namespace

std::span<const SettingsField> SettingsFields() { return kFields; }

const char* SettingsKeyOf(SettingsField field) { return RowOf(field).key; }

CheckSubject SubjectOf(SettingsField field) { return RowOf(field).subject; }

bool IsFolderField(SettingsField field) { return RowOf(field).folder; }

// Follows the style of the path: "/srv/orders" gains "/", while "C:\orders", a mixed path or one
// without any separator gains "\". An empty path stays empty, so it still counts as an empty
// field.
std::string WithClosingSeparator(const std::string& path) {
  if (path.empty() || path.back() == '\\' || path.back() == '/') return path;
  const bool slashes_only = path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
  return path + (slashes_only ? '/' : '\\');
}

std::string WhyNotStorable(const char* key, const std::string& value) {
  bool lossless = true;
  Utf8ToAnsi(value, &lossless);
  if (lossless) return {};
  // Name the first letter the code page lacks, so the user knows what to change.
  std::string letter;
  for (char32_t c : DecodeUtf8(value)) {
    const std::string one = EncodeUtf8(std::u32string(1, c));
    Utf8ToAnsi(one, &lossless);
    if (!lossless) {
      letter = one;
      break;
    }
  }
  return std::string(key) + " holds \xE2\x80\x9C" + letter +
         "\xE2\x80\x9D, which Config.ini (Windows-1252) cannot store: choose a name without it.";
}

TSettingsController::TSettingsController(ISettingsView& view, IUiServices& ui, std::string app_dir,
                                         const Settings& current, std::function<void(const Settings&)> on_ok)
    : view_(view), ui_(ui), app_dir_(std::move(app_dir)), on_ok_(std::move(on_ok)) {
  for (const SettingsFieldRow& row : kSettingsFieldRows) values_[Index(row.field)] = current.*row.value;
  attention_ = current.attention;
  attention_enabled_ = attention_.enabled;
  // Both start as the same text; minutes_shown_ keeps it, so a later difference means the field
  // was edited.
  for (const MinutesFieldRow& row : kMinutesFieldRows) {
    const size_t i = static_cast<size_t>(row.field);
    minutes_shown_[i] = minutes_[i] = AttentionDurationText(attention_.*row.value);
  }
  // Their results run on the UI thread only while they are open: closed
  // with the controller, nothing of theirs reaches it afterwards.
  for (auto& worker : workers_) worker = std::make_unique<PostingWorker>(ui_);
  general_ = std::make_unique<PostingWorker>(ui_);
}

// A check still running may outlast the controller: it works on its own copies and its share of
// newest_, and only its posted results use `this`. Close drops those.
TSettingsController::~TSettingsController() {
  for (auto& w : workers_) w->Close();
  general_->Close();
}

namespace {

// A threshold typed in the window: digits only (spaces around them aside),
// a whole number of minutes from kLeastMinutes to kMostMinutes.
std::optional<int> WholeMinutesOf(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Four characters at most keep n at 9999 or less, so it cannot overflow; "0015" reads as 15.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < kLeastMinutes || n > kMostMinutes) return std::nullopt;
  return n;
}

}  // namespace

Settings TSettingsController::Edited() const {
  Settings s;
  for (const SettingsFieldRow& row : kSettingsFieldRows) s.*row.value = Value(row.field);
  s.attention = attention_;
  s.attention.enabled = attention_enabled_;
  for (const MinutesFieldRow& row : kMinutesFieldRows) {
    const size_t i = static_cast<size_t>(row.field);
    // An untouched field stands for the value in use, whatever its text.
    if (minutes_[i] == minutes_shown_[i]) continue;
    // Text that is no valid number leaves the value in use, which is enough for a check; OkClick
    // refuses such text before it saves.
    if (const std::optional<int> n = WholeMinutesOf(minutes_[i])) s.attention.*row.value = *n;
  }
  return s;
}

// Empty means acceptable. The untouched test matches the one in Edited, so a value in use that is
// not whole minutes in range does not block OK.
std::string TSettingsController::WhyNotMinutes(MinutesField field) const {
  const size_t i = static_cast<size_t>(field);
  if (minutes_[i] == minutes_shown_[i] || WholeMinutesOf(minutes_[i])) return {};
  const std::string range = "a whole number of minutes from " + std::to_string(kLeastMinutes) + " to " +
                            std::to_string(kMostMinutes);
  if (minutes_[i].empty()) return std::string(RowOf(field).key) + " is empty: enter " + range + ".";
  return std::string(RowOf(field).key) + " takes " + range + ", not \xE2\x80\x9C" + minutes_[i] +
         "\xE2\x80\x9D.";
}

void TSettingsController::Open() {
  for (SettingsField field : SettingsFields()) view_.ShowValue(field, Value(field));
  view_.ShowAttention(attention_enabled_);
  for (const MinutesFieldRow& row : kMinutesFieldRows) view_.ShowMinutes(row.field, Minutes(row.field));
  for (SettingsField field : SettingsFields()) Check(field);
  DiagnosisInput input = InputNow();
  input.config_found = FileExists(input.config_path);
  general_->Submit([this, input](const PostingWorker::Link& link) {
    Verdict worst;
    for (CheckSubject subject : {CheckSubject::kConfig, CheckSubject::kWatchLimit}) {
      const Verdict v = VerdictFor(DiagnoseSetting(subject, input), subject);
      // The first verdict that is not fine stays, so trouble with the config hides any about the
      // watch limit.
      if (v.state != CheckState::kFine && worst.state == CheckState::kFine) worst = v;
    }
    link.Post([this, worst] {
      if (!closed_) view_.ShowGeneralCheck(worst);
    });
  });
}

DiagnosisInput TSettingsController::InputNow() const {
  DiagnosisInput input;
  input.settings = Edited();
  input.app_dir = app_dir_;
  // No separator is added, so app_dir_ must already end in one.
  input.config_path = app_dir_ + "Config.ini";
  input.day = ui_.Today();
  return input;
}

namespace {

// What an empty field's check says: there is nothing to look for.
Verdict EmptyFieldVerdict(SettingsField field) { return {CheckState::kMissing, RowOf(field).empty_sentence}; }

std::string FieldValue(const Settings& s, SettingsField field) { return s.*RowOf(field).value; }

}  // namespace

void TSettingsController::Check(SettingsField field) {
  const size_t i = Index(field);
  // Raised before the empty test, so clearing a field also overtakes its running check.
  // generation_ is compared on the UI thread, newest_ by the worker. If "/a" is check 4 and "/ab"
  // check 5, check 4 sees 5 in newest_ and stops, and a verdict it had already posted fails the
  // same comparison.
  const uint64_t generation = ++generation_[i];
  (*newest_)[i] = generation;
  if (Value(field).empty()) {
    // Nothing to look for; an older check still running stops.
    view_.ShowCheck(field, EmptyFieldVerdict(field));
    return;
  }
  view_.ShowChecking(field);
  ++checks_started_;
  const DiagnosisInput input = InputNow();
  workers_[i]->Submit([this, field, i, generation, input, newest = newest_](const PostingWorker::Link& link) {
    // Typing runs ahead of a slow share: a check overtaken before it starts
    // is not run at all.
    if ((*newest)[i].load() != generation || link.Cancelled()) {
      // Counted through Post so that the counter changes on the UI thread only.
      link.Post([this] { ++checks_dropped_; });
      return;
    }
    // A newer edit of the field stops this check wherever it walks: a folder
    // typed key by key starts at "/", the whole file system.
    CheckBounds bounds;
    bounds.cancelled = [&link, &newest = *newest, i, generation] {
      return link.Cancelled() || newest[i].load() != generation;
    };
    const Verdict verdict = VerdictFor(DiagnoseSetting(SubjectOf(field), input, bounds), SubjectOf(field));
    // The verdict stands only under the text it was made for.
    link.Post([this, field, i, generation, verdict, value = FieldValue(input.settings, field)] {
      // closed_ is needed besides Close: after OK or Cancel the workers stay open until the
      // controller is destroyed.
      if (closed_ || generation != generation_[i] || value != Value(field)) {
        ++checks_dropped_;
        return;
      }
      view_.ShowCheck(field, verdict);
    });
  });
}

void TSettingsController::FieldEdited(SettingsField field, const std::string& value) {
  // If the view reports a ShowValue back as an edit, the repeated text ends here and starts no
  // second check.
  if (closed_ || value == Value(field)) return;
  values_[Index(field)] = value;
  view_.ShowRefusal("");
  // The root decides where every \\HOST\SHARE path leads, the status folder's
  // among them.
  if (field == SettingsField::kNetworkRoot) {
    for (SettingsField f : SettingsFields()) Check(f);
  } else {
    Check(field);
  }
}

void TSettingsController::FieldFinished(SettingsField field) {
  if (closed_ || !IsFolderField(field)) return;
  const std::string with = WithClosingSeparator(Value(field));
  if (with == Value(field)) return;
  view_.ShowValue(field, with);
  FieldEdited(field, with);
}

void TSettingsController::FolderPicked(SettingsField field, const std::string& folder) {
  if (closed_ || folder.empty()) return;
  view_.ShowValue(field, folder);
  // FieldFinished reads the stored value, so the pick is stored first: in a folder field
  // "/srv/orders" starts a check, then "/srv/orders/" overtakes it.
  FieldEdited(field, folder);
  FieldFinished(field);
}

void TSettingsController::AttentionSwitched(bool enabled) {
  if (closed_ || enabled == attention_enabled_) return;
  attention_enabled_ = enabled;
  view_.ShowRefusal("");
}

void TSettingsController::MinutesEdited(MinutesField field, const std::string& text) {
  if (closed_ || text == Minutes(field)) return;
  minutes_[static_cast<size_t>(field)] = text;
  view_.ShowRefusal("");
}

bool TSettingsController::OkClick() {
  if (closed_) return false;
  // Closing separators must be in place before the values are collected, even for a field not
  // finished yet.
  for (SettingsField field : SettingsFields()) FieldFinished(field);
  std::vector<IniFile::Entry> keys;
  for (SettingsField field : SettingsFields()) {
    if (const std::string why = WhyNotStorable(SettingsKeyOf(field), Value(field)); !why.empty()) {
      view_.ShowRefusal(why);
      return false;
    }
    keys.push_back({"Path", SettingsKeyOf(field), Value(field)});
  }
  for (const MinutesFieldRow& row : kMinutesFieldRows) {
    if (const std::string why = WhyNotMinutes(row.field); !why.empty()) {
      view_.ShowRefusal(why);
      return false;
    }
  }
  const Settings edited = Edited();
  // With the warnings unchanged their keys are not written, and Config.ini keeps what it has under
  // them; one change writes them all.
  if (!(edited.attention == attention_)) {
    keys.push_back({"Attention", "Enabled", edited.attention.enabled ? "1" : "0"});
    for (const MinutesFieldRow& row : kMinutesFieldRows)
      keys.push_back({"Attention", row.key, AttentionDurationText(edited.attention.*row.value)});
  }
  try {
    // Paths and warnings in one save: never the one without the other.
    IniFile(app_dir_ + "Config.ini").WriteEntries(keys);
  } catch (const FileError& e) {
    // closed_ is still false here, so OK can be tried again.
    view_.ShowRefusal(std::string("Config.ini cannot be written (") + e.what() + "): nothing was changed.");
    return false;
  }
  // Set before the callbacks, so an edit or click reaching the controller from either of them is
  // ignored. on_ok_ runs only after the save succeeded.
  closed_ = true;
  on_ok_(edited);
  view_.CloseSettings();
  return true;
}

void TSettingsController::CancelClick() {
  if (closed_) return;
  closed_ = true;
  view_.CloseSettings();
}

}  // namespace tovane
