/*
 * Identifies the volume holding a path by asking Windows for its root and then, with that root,
 * for its serial number.
 */
#include <windows.h>

#include <cstdio>

#include "common/file_system_identity.h"
#include "common/code_page.h"

namespace tovane {

std::string FileSystemIdentity::Describe() const {
  char serial[16];
  // Padded to eight digits: 0x1A2B prints as 00001A2B.
  std::snprintf(serial, sizeof serial, "%08llX", static_cast<unsigned long long>(kind));
  return "the volume " + mount_root + " (serial " + serial + ")";
}

std::optional<FileSystemIdentity> FileSystemIdentityOf(const std::string& system_path) {
  const std::u16string u16 = Utf8ToUtf16(system_path);
  const std::wstring wide(u16.begin(), u16.end());
  wchar_t volume[MAX_PATH + 1];
  if (!GetVolumePathNameW(wide.c_str(), volume, MAX_PATH + 1)) return std::nullopt;
  DWORD serial = 0;
  // Without a serial there is no identity at all, rather than a root paired with 0.
  if (!GetVolumeInformationW(volume, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return std::nullopt;
  FileSystemIdentity id;
  const std::wstring root(volume);
  id.mount_root = Utf16ToUtf8(std::u16string(root.begin(), root.end()));
  id.kind = serial;
  return id;
}

}  // namespace tovane
