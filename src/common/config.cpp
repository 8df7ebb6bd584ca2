#include "common/config.h"

#include <algorithm>

#include "common/ini_file.h"
#include "common/paths.h"

namespace tovane {

namespace {

void ReadWidths(const IniFile& ini, const char* section, int* widths, int count) {
  for (int n = 0; n < count; ++n) {
    const std::string key = "Col" + std::to_string(n);
    const int32_t v = ini.ReadInteger(section, key, widths[n]);
    if (v > 0) widths[n] = v;  // 0 and below leave the designed width
  }
}

void WriteWidths(IniFile& ini, const char* section, const int* widths, int count) {
  for (int n = 0; n < count; ++n) ini.WriteInteger(section, "Col" + std::to_string(n), widths[n]);
}

}  // namespace

void LoadSettings(const std::string& path, Settings& s) {
  const IniFile ini(path);
  s.left = ini.ReadInteger("Window", "Left", s.left);
  s.top = ini.ReadInteger("Window", "Top", s.top);
  s.width = ini.ReadInteger("Window", "Width", s.width);
  s.height = ini.ReadInteger("Window", "Height", s.height);
  s.splitter = ini.ReadInteger("Window", "Splitter", 235);
  s.order_path = ini.ReadString("Path", "Order", kDefaultOrderPath);
  s.storage_path = ini.ReadString("Path", "Storage", kDefaultStoragePath);
  s.machine_network_name = ini.ReadString("Path", "MachineNetworkName", kDefaultMachineNetworkName);
#if !defined(_WIN32)
  s.network_root = ini.ReadString("Path", "NetworkRoot", kDefaultNetworkRoot);
#endif
  ReadWidths(ini, "ColWidth", s.col_widths.data(), static_cast<int>(s.col_widths.size()));
  ReadWidths(ini, "TotalColWidth", s.total_col_widths.data(), static_cast<int>(s.total_col_widths.size()));
  const int32_t requests = ini.ReadInteger("Share", "Requests", Settings::kDefaultRequests);
  s.share_requests = requests < 1 ? Settings::kDefaultRequests : std::min(requests, Settings::kMaxRequests);
}

void SaveSettings(const std::string& path, const Settings& s, bool with_paths) {
  IniFile ini(path);
  ini.WriteInteger("Window", "Left", s.left);
  ini.WriteInteger("Window", "Top", s.top);
  ini.WriteInteger("Window", "Width", s.width);
  ini.WriteInteger("Window", "Height", s.height);
  ini.WriteInteger("Window", "Splitter", s.splitter);
  if (with_paths) {
    ini.WriteString("Path", "Order", s.order_path);
    ini.WriteString("Path", "Storage", s.storage_path);
    ini.WriteString("Path", "MachineNetworkName", s.machine_network_name);
#if !defined(_WIN32)
    ini.WriteString("Path", "NetworkRoot", s.network_root);
#endif
  }
  WriteWidths(ini, "ColWidth", s.col_widths.data(), static_cast<int>(s.col_widths.size()));
  WriteWidths(ini, "TotalColWidth", s.total_col_widths.data(), static_cast<int>(s.total_col_widths.size()));
  ini.WriteInteger("Share", "Requests", s.share_requests);
}

}  // namespace tovane
