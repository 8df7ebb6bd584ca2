#pragma once
// The settings fields as one table: per field of the [Path] section its
// Config.ini key, the member of Settings it edits, the diagnosis subject of
// its live check, whether it names a folder (and so has a Browse… button),
// and what its check says while it is empty. Code that treats the fields
// alike walks this table instead of switching on SettingsField.
#include <array>
#include <cstddef>
#include <string>

#include "common/config.h"
#include "diagnosis/diagnosis.h"
#include "controller/settings_view.h"

namespace tovane {

struct SettingsFieldRow {
  SettingsField field;
  const char* key;
  std::string Settings::*value;
  CheckSubject subject;
  bool folder;
  const char* empty_sentence;
};

// In the order of SettingsField's values, which index it.
inline constexpr std::array<SettingsFieldRow, 4> kSettingsFieldRows{{
    {SettingsField::kOrder, "Order", &Settings::order_path, CheckSubject::kOrder, true,
     "No folder given: choose the folder where the printer writes its print logs."},
    {SettingsField::kStorage, "Storage", &Settings::storage_path, CheckSubject::kStorage, true,
     "No folder given: choose the folder that holds the printer's order folders."},
    {SettingsField::kMachineNetworkName, "MachineNetworkName", &Settings::machine_network_name,
     CheckSubject::kMachineNetworkName, false, "No name given: enter the printer controller's network name."},
    {SettingsField::kNetworkRoot, "NetworkRoot", &Settings::network_root, CheckSubject::kNetworkRoot, true,
     "No folder given: choose the folder the printer controller's shares are mounted under."},
}};

constexpr const SettingsFieldRow& RowOf(SettingsField field) {
  return kSettingsFieldRows[static_cast<size_t>(field)];
}

static_assert(RowOf(SettingsField::kOrder).field == SettingsField::kOrder &&
                  RowOf(SettingsField::kStorage).field == SettingsField::kStorage &&
                  RowOf(SettingsField::kMachineNetworkName).field == SettingsField::kMachineNetworkName &&
                  RowOf(SettingsField::kNetworkRoot).field == SettingsField::kNetworkRoot,
              "kSettingsFieldRows is indexed by SettingsField");

// The warnings' thresholds, in the order of MinutesField's values: each
// one's [Attention] key and the member it edits.
struct MinutesFieldRow {
  MinutesField field;
  const char* key;
  double Settings::Attention::*value;
};
inline constexpr std::array<MinutesFieldRow, 2> kMinutesFieldRows{{
    {MinutesField::kIdle, "IdleMinutes", &Settings::Attention::idle_minutes},
    {MinutesField::kPaper, "PaperMinutes", &Settings::Attention::paper_minutes},
}};

constexpr const MinutesFieldRow& RowOf(MinutesField field) {
  return kMinutesFieldRows[static_cast<size_t>(field)];
}

static_assert(RowOf(MinutesField::kIdle).field == MinutesField::kIdle &&
                  RowOf(MinutesField::kPaper).field == MinutesField::kPaper,
              "kMinutesFieldRows is indexed by MinutesField");

// A threshold typed in the window: a whole number of minutes in this range
// (a day at most). What Config.ini holds already, a fraction from a hand
// edit included, stands as long as its field is not edited.
inline constexpr int kLeastMinutes = 1;
inline constexpr int kMostMinutes = 1440;

}  // namespace tovane
