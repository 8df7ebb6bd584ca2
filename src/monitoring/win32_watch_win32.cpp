// The Windows backend: the system's directory change notification on the
// whole subtree, and the thread services of the watcher on Windows.
//
// The filter is FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_LAST_ACCESS
// | FILE_NOTIFY_CHANGE_CREATION (0x64): no file-name, size or last-write
// filter, so a plain content write does not fire. The notification has no
// event buffer and cannot overflow: it is one signalled handle that says
// "something happened", re-armed with FindNextChangeNotification once it has
// fired (see Rearm).
#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "common/paths.h"
#include "monitoring/watch_backend.h"

namespace tovane {

namespace {

constexpr DWORD kNotifyFilter =
    FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_LAST_ACCESS | FILE_NOTIFY_CHANGE_CREATION;
static_assert(kNotifyFilter == 0x64, "attributes, last access and creation");

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string ErrorText(DWORD error) {
  char* buffer = nullptr;
  DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string text = n && buffer ? std::string(buffer, n) : "error " + std::to_string(error);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text + " (" + std::to_string(error) + ")";
}

class Win32Watch final : public WatchBackend {
 public:
  explicit Win32Watch(std::string path) : path_(std::move(path)) {}
  ~Win32Watch() override {
    if (handle_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(handle_);
  }

  const char* Name() const override { return "windows"; }

  bool Open() override {
    handle_ = FindFirstChangeNotificationW(Widen(path_).c_str(), TRUE, kNotifyFilter);
    if (handle_ == INVALID_HANDLE_VALUE) {
      failure_ = "cannot watch " + path_ + ": " + ErrorText(GetLastError());
      return false;
    }
    if (!Identify(root_)) {
      failure_ = "cannot watch " + path_ + ": " + ErrorText(GetLastError());
      return false;
    }
    return true;
  }

  WaitResult Wait(std::chrono::milliseconds timeout) override {
    DWORD r = WaitForSingleObject(handle_, static_cast<DWORD>(timeout.count()));
    if (r == WAIT_OBJECT_0) {
      fired_ = true;
      return WaitResult::kChanged;
    }
    if (r == WAIT_TIMEOUT) {
      // The notification says nothing when the watched folder itself is
      // removed, or moved away with its parent renamed: it would go on
      // watching a folder the path no longer leads to. So each quiet wait
      // checks that the path still names the folder the watch began on.
      FolderId now;
      if (!Identify(now) || now.volume != root_.volume || now.index != root_.index) {
        failure_ = "the watched folder " + path_ + " was removed or moved";
        return WaitResult::kFailed;
      }
      return WaitResult::kTimeout;
    }
    // WAIT_FAILED: the handle became invalid, for instance a share that
    // disconnected (ERROR_NETNAME_DELETED).
    failure_ = "waiting on the change notification for " + path_ + " failed: " + ErrorText(GetLastError());
    return WaitResult::kFailed;
  }

  // Only a notification that fired is re-armed. After a quiet wait the
  // request made by the last re-arm is still pending, and asking again queues
  // one more: Wine keeps a 4 KB buffer for every request until the next
  // change completes them all, so a folder that stays quiet (the printer
  // state between jobs, a storage root at night) made the program grow by
  // 4 KB a second per watcher, without bound.
  bool Rearm() override {
    if (!fired_) return true;
    fired_ = false;
    if (FindNextChangeNotification(handle_)) return true;
    failure_ = "cannot re-arm the change notification for " + path_ + ": " + ErrorText(GetLastError());
    return false;
  }

  std::string FailureText() const override { return failure_; }

 private:
  // Which folder a path leads to: its volume and its file index there.
  struct FolderId {
    DWORD volume = 0;
    uint64_t index = 0;
  };
  bool Identify(FolderId& id) const {
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder; no access is asked for, and
    // everything is shared, so the check stands in nobody's way.
    HANDLE h = CreateFileW(Widen(path_).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
    if (!ok) return false;
    id.volume = info.dwVolumeSerialNumber;
    id.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
  }

  FolderId root_;
  std::string path_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool fired_ = false;  // the last wait saw the notification signalled
  std::string failure_;
};

DWORD WINAPI ThreadEntry(LPVOID param) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(param));
  (*body)();
  return 0;
}

}  // namespace

// The scope is not ours to apply here: the native notification watches the
// whole subtree (see WatchScope), and it lists nothing, so `requests` has
// nothing to pace.
std::unique_ptr<WatchBackend> MakeWatchBackend(WatchBackendKind, const std::string& system_path,
                                               const WatchScope&, int) {
  return std::make_unique<Win32Watch>(system_path);
}

std::string WatcherBackendFor(std::string_view) { return "windows"; }

void StartDetachedThread(std::function<void()> body) {
  // The thread model of our MinGW cross-compiler has no std::thread; the
  // system call is all we need anyway.
  auto* owned = new std::function<void()>(std::move(body));
  HANDLE thread = CreateThread(nullptr, 0, ThreadEntry, owned, 0, nullptr);
  if (!thread) {
    DWORD error = GetLastError();
    delete owned;
    throw std::runtime_error("cannot start a watcher thread: " + ErrorText(error));
  }
  CloseHandle(thread);  // detached: the thread ends and frees itself
}

void LowerCurrentThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); }

}  // namespace tovane
