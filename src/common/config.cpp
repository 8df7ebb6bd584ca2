#include "common/config.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "common/ini_file.h"
#include "common/paths.h"

namespace tovane {

namespace {

void ReadWidths(const std::vector<std::string>& ini, const char* section, int* widths, int count) {
  for (int n = 0; n < count; ++n) {
    const std::string key = "Col" + std::to_string(n);
    const int32_t v = IniReadInteger(ini, section, key, widths[n]);
    if (v > 0) widths[n] = v;  // 0 and below leave the designed width
  }
}

void WriteWidths(IniFile& ini, const char* section, const int* widths, int count) {
  for (int n = 0; n < count; ++n) ini.WriteInteger(section, "Col" + std::to_string(n), widths[n]);
}

double ReadDuration(const std::vector<std::string>& ini, const char* key, double fallback) {
  return AttentionDurationOf(IniReadString(ini, "Attention", key, "")).value_or(fallback);
}

}  // namespace

std::optional<double> AttentionDurationOf(std::string_view text) {
  std::string t(text);
  std::replace(t.begin(), t.end(), ',', '.');
  double v = 0;
  // from_chars, not strtod: the C library's would follow the locale.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !(v >= 0) || v > 1e6)
    return std::nullopt;
  return v;
}

std::string AttentionDurationText(double value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

ShareRequestsValue ShareRequestsOf(std::string_view text) {
  ShareRequestsValue v;
  const std::optional<int32_t> n = ParseIniInteger(text);
  if (!n) {
    v.used = Settings::kDefaultRequests;
    v.fault = text.empty() ? ShareRequestsValue::Fault::kNone : ShareRequestsValue::Fault::kNotANumber;
  } else if (*n < 1) {
    v.used = Settings::kDefaultRequests;
    v.fault = ShareRequestsValue::Fault::kBelowOne;
  } else if (*n > Settings::kMaxRequests) {
    v.used = Settings::kMaxRequests;
    v.fault = ShareRequestsValue::Fault::kAboveMaximum;
  } else {
    v.used = *n;
  }
  return v;
}

void LoadSettings(const std::string& path, Settings& s) {
  // One read of the file for every key (and that read bounded, ini_file.h).
  const std::vector<std::string> ini = IniFile(path).ReadLines();
  const auto integer = [&ini](const char* section, const char* key, int32_t fallback) {
    return IniReadInteger(ini, section, key, fallback);
  };
  const auto text = [&ini](const char* section, const char* key, std::string_view fallback) {
    return IniReadString(ini, section, key, fallback);
  };
  s.left = integer("Window", "Left", s.left);
  s.top = integer("Window", "Top", s.top);
  s.width = integer("Window", "Width", s.width);
  s.height = integer("Window", "Height", s.height);
  s.splitter = integer("Window", "Splitter", Settings::kDefaultSplitter);
  s.order_path = text("Path", "Order", kDefaultOrderPath);
  s.storage_path = text("Path", "Storage", kDefaultStoragePath);
  s.machine_network_name = text("Path", "MachineNetworkName", kDefaultMachineNetworkName);
#if !defined(_WIN32)
  s.network_root = text("Path", "NetworkRoot", kDefaultNetworkRoot);
#endif
  ReadWidths(ini, "ColWidth", s.col_widths.data(), static_cast<int>(s.col_widths.size()));
  ReadWidths(ini, "TotalColWidth", s.total_col_widths.data(), static_cast<int>(s.total_col_widths.size()));
  s.share_requests = ShareRequestsOf(IniReadString(ini, "Share", "Requests", "")).used;
  const Settings::Attention defaults;
  s.attention.enabled = IniReadInteger(ini, "Attention", "Enabled", 1) != 0;
  s.attention.idle_minutes = ReadDuration(ini, "IdleMinutes", defaults.idle_minutes);
  s.attention.paper_minutes = ReadDuration(ini, "PaperMinutes", defaults.paper_minutes);
  s.attention.trouble_seconds = ReadDuration(ini, "TroubleSeconds", defaults.trouble_seconds);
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
  ini.WriteInteger("Attention", "Enabled", s.attention.enabled ? 1 : 0);
  ini.WriteString("Attention", "IdleMinutes", AttentionDurationText(s.attention.idle_minutes));
  ini.WriteString("Attention", "PaperMinutes", AttentionDurationText(s.attention.paper_minutes));
}

}  // namespace tovane
