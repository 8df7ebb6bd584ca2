// Windows: the same guarantees through the system's own calls. Files are
// written with read sharing only, as the printer's software writes them, so a
// reader that opens one mid-write is refused rather than handed half a file.
#include <windows.h>
// <windows.h> makes ReplaceFile a macro for its own ReplaceFileW; ours is the
// simulator's function of that name.
#undef ReplaceFile

#include <system_error>

#include "file_output.h"
#include "sim_error.h"

namespace tovane::sim {

namespace {

[[noreturn]] void Fail(std::string_view what, const fs::path& path, DWORD err) {
  throw IoError(std::string(what) + " '" + path.string() + "': " +
                std::system_category().message(static_cast<int>(err)));
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  // Closes now, so that a failing close is seen (it can report a write the
  // system could not finish).
  bool Close() {
    const bool ok = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

void WriteAll(const Handle& h, std::string_view bytes, const fs::path& path) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!::WriteFile(h.get(), p, chunk, &n, nullptr)) Fail("cannot write", path, GetLastError());
    p += n;
    left -= n;
  }
}

void WriteNew(const fs::path& path, std::string_view bytes, DWORD disposition) {
  Handle h(CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h.get() == INVALID_HANDLE_VALUE) Fail("cannot create", path, GetLastError());
  WriteAll(h, bytes, path);
  if (!h.Close()) Fail("cannot write", path, GetLastError());
}

}  // namespace

void WriteFile(const fs::path& path, std::string_view bytes) { WriteNew(path, bytes, CREATE_ALWAYS); }

void ReplaceFile(const fs::path& target, std::string_view bytes, const fs::path& staging_dir) {
  const fs::path scratch = StagingName(staging_dir, target.filename().string());
  WriteNew(scratch, bytes, CREATE_NEW);
  // Within one volume a replacing move is a rename of the directory entry: a
  // reader sees the old file or the new one.
  if (!MoveFileExW(scratch.wstring().c_str(), target.wstring().c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD err = GetLastError();
    DeleteFileW(scratch.wstring().c_str());
    Fail("cannot replace", target, err);
  }
}

void AppendToFile(const fs::path& path, std::string_view bytes) {
  // FILE_APPEND_DATA alone: every write goes to the end of the file.
  Handle h(CreateFileW(path.wstring().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h.get() == INVALID_HANDLE_VALUE) Fail("cannot open", path, GetLastError());
  WriteAll(h, bytes, path);
  if (!h.Close()) Fail("cannot write", path, GetLastError());
}

void TouchAccessTime(const fs::path& path) {
  // The last-access time becomes now and the last-write time is given again
  // as it is. On Windows the access time alone is what the watchers see (a
  // last-access change); the unchanged write time costs nothing there. Wine
  // turns a last-access-only change into a Linux access-only time change,
  // which its change notification never reports (it maps the last-access
  // filter to content writes); with both times given Linux reports an
  // attribute change, which Wine passes on as one. So the monitor follows
  // the simulator under Wine as it does on Windows.
  // FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder.
  Handle h(CreateFileW(path.wstring().c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (h.get() == INVALID_HANDLE_VALUE) Fail("cannot touch", path, GetLastError());
  FILETIME now, written;
  if (!GetFileTime(h.get(), nullptr, nullptr, &written)) Fail("cannot touch", path, GetLastError());
  GetSystemTimeAsFileTime(&now);
  if (!SetFileTime(h.get(), nullptr, &now, &written)) Fail("cannot touch", path, GetLastError());
}

void MakeFolders(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) throw IoError("cannot create folder '" + path.string() + "': " + ec.message());
}

std::string ReadWholeFile(const fs::path& path) {
  Handle h(CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h.get() == INVALID_HANDLE_VALUE) Fail("cannot open", path, GetLastError());
  std::string out;
  char buf[8192];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) Fail("cannot read", path, GetLastError());
    if (n == 0) break;
    out.append(buf, n);
  }
  return out;
}

fs::path StagingName(const fs::path& staging_dir, std::string_view stem) {
  static unsigned counter = 0;
  return staging_dir / (std::string(stem) + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(++counter));
}

// The lock is the file itself, opened without sharing: a second simulator's
// open fails with a sharing violation until this one ends.
ExclusiveLock::ExclusiveLock(const fs::path& path) {
  HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_SHARING_VIOLATION)
      throw IoError("another tovane-sim is already running on this world ('" +
                    path.parent_path().parent_path().string() + "')");
    Fail("cannot lock", path, err);
  }
  handle_ = h;
}

ExclusiveLock::~ExclusiveLock() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

}  // namespace tovane::sim
