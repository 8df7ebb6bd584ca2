#include <windows.h>

#include "common/code_page.h"
#include "common/file_access.h"
#include "common/paths.h"

namespace tovane {

namespace {

std::wstring Wide(const std::string& path) {
  const std::u16string u = Utf8ToUtf16(ToSystemPath(path));
  return std::wstring(u.begin(), u.end());
}

std::string Reason(DWORD err) { return "Windows error " + std::to_string(err); }

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

HANDLE OpenForReading(const std::string& path, Sharing sharing) {
  // Shared reading: a file that another process holds open for writing (or
  // without sharing) fails to open, which counts as a failure of that file;
  // other readers, this program's own threads among them, do not.
  const DWORD share = sharing == Sharing::kExclusive ? 0 : FILE_SHARE_READ;
  return CreateFileW(Wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

}  // namespace

std::string ReadWholeFile(const std::string& path, Sharing sharing, uint64_t max_bytes) {
  Handle h(OpenForReading(path, sharing));
  if (h.get() == INVALID_HANDLE_VALUE) throw FileError(path, "cannot open file (" + Reason(GetLastError()) + ")");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.get(), &size)) throw FileError(path, "cannot read file (" + Reason(GetLastError()) + ")");
  if (static_cast<uint64_t>(size.QuadPart) > max_bytes) throw FileError(path, "file too large");
  std::string data;
  data.reserve(static_cast<size_t>(size.QuadPart));
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.get(), buf, sizeof buf, &n, nullptr))
      throw FileError(path, "cannot read file (" + Reason(GetLastError()) + ")");
    if (n == 0) break;
    if (data.size() + n > max_bytes) throw FileError(path, "file too large");
    data.append(buf, n);
  }
  return data;
}

std::optional<std::string> ReadFileRange(const std::string& path, uint64_t offset, uint64_t count,
                                         Sharing sharing) {
  Handle h(OpenForReading(path, sharing));
  if (h.get() == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER pos{};
  pos.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(h.get(), pos, nullptr, FILE_BEGIN)) return std::nullopt;
  std::string data(static_cast<size_t>(count), '\0');
  size_t got = 0;
  while (got < count) {
    DWORD n = 0;
    if (!ReadFile(h.get(), data.data() + got, static_cast<DWORD>(count - got), &n, nullptr)) return std::nullopt;
    if (n == 0) break;
    got += n;
  }
  data.resize(got);
  return data;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  Handle h(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr));
  if (h.get() == INVALID_HANDLE_VALUE) throw FileError(path, "cannot write file (" + Reason(GetLastError()) + ")");
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!WriteFile(h.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n, nullptr))
      throw FileError(path, "cannot write file (" + Reason(GetLastError()) + ")");
    done += n;
  }
}

bool FileExists(const std::string& path) {
  const DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  const DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFileAt(const std::string& path) { return DeleteFileW(Wide(path).c_str()) != 0; }

}  // namespace tovane
