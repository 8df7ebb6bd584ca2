#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <vector>

#include "common/code_page.h"
#include "common/file_access.h"
#include "common/paths.h"

namespace tovane {

namespace {

std::wstring Wide(const std::string& path) {
  const std::u16string u = Utf8ToUtf16(ToSystemPath(path));
  return std::wstring(u.begin(), u.end());
}

// The system's words for the error, with its number.
std::string Reason(DWORD err) { return FaultOf(static_cast<int>(err)).text; }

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
  // other readers, this program's own threads among them, do not. Sharing
  // delete lets a writer's rename replace the file while we read it (we keep
  // reading the old content), so our readers never make our writes fail.
  const DWORD share = sharing == Sharing::kExclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_DELETE;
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

namespace {

// A name for the temporary file beside `path`: hidden, unique to this process
// and call, and ending in ".tmp", so that no name the printer's folders are
// searched for matches it while it briefly exists.
std::string TempNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const size_t cut = path.find_last_of("\\/");
  const std::string folder = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  const std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
  return folder + "." + base + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) +
         "-" + std::to_string(GetTickCount64() % 1000000) + ".tmp";
}

// Another process may hold the file open for a moment (our own reader, an
// editor, a virus scanner): the rename is then refused and tried again for
// a short while before the write counts as failed.
bool Transient(DWORD err) {
  return err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION;
}
constexpr int kRenameAttempts = 10;
constexpr DWORD kRenamePauseMs = 20;

// FileRenameInfoEx (Windows 10 1607 and later); MinGW's headers name it only
// for newer targets than ours, so its value stands here.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames the open file `h` over `target` the POSIX way: the name changes at
// once even while others hold the old file open (with delete sharing, as our
// readers do); they go on reading the old content. False when the system or
// the file system does not offer it; the caller then renames the classic
// way, which waits until no one holds the old file.
bool PosixRenameOver(HANDLE h, const std::wstring& target) {
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, target.data(), target.size() * sizeof(wchar_t));
  return SetFileInformationByHandle(h, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size())) != 0;
}

}  // namespace

namespace {

// Whether `target` names a named pipe (\\.\pipe\...): opening one even only to
// look at it would take one of its server's instances, so its name decides.
bool IsPipeName(const std::wstring& target) {
  if (target.size() < 9) return false;
  std::wstring head = target.substr(0, 9);
  for (wchar_t& c : head) c = static_cast<wchar_t>(towlower(c));
  return head == L"\\\\.\\pipe\\" || head == L"\\\\?\\pipe\\";
}

// What the existing thing at `target` is to the system: FILE_TYPE_DISK for a
// file (or a folder), FILE_TYPE_CHAR for a device such as NUL or CON,
// FILE_TYPE_PIPE for a pipe; FILE_TYPE_UNKNOWN when nothing can be opened there.
DWORD TypeOf(const std::wstring& target) {
  if (IsPipeName(target)) return FILE_TYPE_PIPE;
  Handle h(CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (h.get() == INVALID_HANDLE_VALUE) return FILE_TYPE_UNKNOWN;
  return GetFileType(h.get());
}

// Writes the bytes into the device or pipe as it is, as a redirection would.
void WriteThrough(const std::string& path, const std::wstring& target, std::string_view bytes) {
  const auto fail = [&path](DWORD err) { throw FileError(path, "cannot write file (" + Reason(err) + ")"); };
  Handle h(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h.get() == INVALID_HANDLE_VALUE) fail(GetLastError());
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    if (!WriteFile(h.get(), bytes.data() + done, chunk, &n, nullptr)) fail(GetLastError());
    done += n;
  }
}

}  // namespace

void WriteWholeFile(const std::string& path, std::string_view bytes, WriteTarget where) {
  const auto fail = [&path](DWORD err) { throw FileError(path, "cannot write file (" + Reason(err) + ")"); };
  const std::wstring target = Wide(path);
  const DWORD old = GetFileAttributesW(target.c_str());
  // Asked of every path, not only of those with attributes: a device name
  // such as NUL has none on some Windows versions.
  const DWORD type = TypeOf(target);
  const bool device = type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
  if (where == WriteTarget::kPlainFile) {
    CheckPlainFileTarget(path);
  } else if (device) {
    WriteThrough(path, target, bytes);
    return;
  }
  if (old != INVALID_FILE_ATTRIBUTES) {
    if (old & FILE_ATTRIBUTE_DIRECTORY) fail(ERROR_ACCESS_DENIED);
    if (old & FILE_ATTRIBUTE_READONLY) fail(ERROR_ACCESS_DENIED);  // as writing in place was refused
  }
  // The new file keeps the old one's attributes that the system lets us set.
  const DWORD kept = old == INVALID_FILE_ATTRIBUTES
                         ? FILE_ATTRIBUTE_NORMAL
                         : (old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                   FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  std::wstring temp;
  HANDLE raw = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && raw == INVALID_HANDLE_VALUE; ++attempt) {
    temp = Wide(TempNameBeside(path));
    raw = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                      kept ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (raw == INVALID_HANDLE_VALUE) fail(GetLastError());
  bool renamed = false;
  try {
    {
      Handle h(raw);
      size_t done = 0;
      while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        if (!WriteFile(h.get(), bytes.data() + done, chunk, &n, nullptr)) fail(GetLastError());
        done += n;
      }
      // On the disk before the rename makes it the file.
      if (!FlushFileBuffers(h.get())) fail(GetLastError());
      renamed = PosixRenameOver(h.get(), target);
    }
    for (int attempt = 1; !renamed; ++attempt) {
      if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        renamed = true;
        break;
      }
      const DWORD err = GetLastError();
      if (!Transient(err) || attempt == kRenameAttempts) fail(err);
      Sleep(kRenamePauseMs);
    }
  } catch (...) {
    if (!renamed) DeleteFileW(temp.c_str());
    throw;
  }
}

void CheckPlainFileTarget(const std::string& path) {
  const std::wstring target = Wide(path);
  const DWORD a = GetFileAttributesW(target.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT))
    throw FileError(path, "refusing to write: the file is a symbolic link");
  const DWORD type = TypeOf(target);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE)
    throw FileError(path, "refusing to write: the file is a device or named pipe");
}

bool IsSymbolicLink(const std::string& path) {
  const DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool FileExists(const std::string& path) {
  const DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  const DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

PathProbe ProbePath(const std::string& path) {
  const DWORD a = GetFileAttributesW(Wide(path).c_str());
  if (a != INVALID_FILE_ATTRIBUTES) {
    return PathProbe{(a & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile, {}};
  }
  const DWORD err = GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return PathProbe{PathKind::kMissing, {}};
  const SystemFault fault = FaultOf(static_cast<int>(err));
  return PathProbe{PathKind::kError, fault.text, fault.kind};
}

bool DeleteFileAt(const std::string& path) { return DeleteFileW(Wide(path).c_str()) != 0; }

DeleteOutcome DeleteFileAt(const std::string& path, std::string& reason) {
  if (DeleteFileW(Wide(path).c_str())) return DeleteOutcome::kDeleted;
  const DWORD err = GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return DeleteOutcome::kMissing;
  reason = Reason(err);
  return DeleteOutcome::kFailed;
}

}  // namespace tovane
