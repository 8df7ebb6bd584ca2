// The folder watcher against real folders, real threads and real inotify.
// Behaviour the two Linux backends share runs against both (TEST_P); what
// only one of them can do is tested for that one. The Windows build runs the
// same suite against the change-notification backend (under Wine on our
// machines); each change of the table says what Windows reports.
#include "monitoring/mon_dir_thread.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "monitoring/watcher_probe.h"
#include "support/temp_dir.h"

namespace tovane::testing {
namespace {

namespace fs = std::filesystem;

void AppendBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The backend a test asks for is the one it gets, except on Windows, where
// every kind is the system's change notification.
std::string ExpectedBackend(WatchBackendKind kind) {
#if defined(_WIN32)
  (void)kind;
  return "windows";
#else
  return BackendLabel(kind);
#endif
}

class WatcherTest : public ::testing::TestWithParam<WatchBackendKind> {
 protected:
  // Starts the probe on the temp folder and waits until it watches.
  void StartWatching() {
    probe_.Start(dir_.str(), GetParam());
    ASSERT_TRUE(probe_.PumpUntilState(kMonWatching)) << probe_.watcher->FailureText();
    ASSERT_EQ(probe_.states, (std::vector<uint8_t>{kMonStarting, kMonWatching}));
    EXPECT_EQ(probe_.watcher->BackendName(), ExpectedBackend(GetParam()));
  }

  TempDir dir_;
  WatcherProbe probe_;
};

TEST_P(WatcherTest, MissingFolderReportsStartingThenFailedAndEnds) {
  probe_.Start((dir_ / "no-such-folder").string() + "/", GetParam());
  ASSERT_TRUE(probe_.WaitFinished());
  probe_.PumpFor(300ms);  // nothing may trail the end
  EXPECT_EQ(probe_.states, (std::vector<uint8_t>{kMonStarting, kMonFailed}));
  EXPECT_EQ(probe_.changes, 0);
  EXPECT_NE(probe_.watcher->FailureText().find("no-such-folder"), std::string::npos)
      << probe_.watcher->FailureText();
  EXPECT_FALSE(probe_.wrong_sender);
}

TEST_P(WatcherTest, FileInsteadOfFolderFails) {
  WriteBytes(dir_ / "plain.txt", "x");
  probe_.Start((dir_ / "plain.txt").string(), GetParam());
  ASSERT_TRUE(probe_.WaitFinished());
  EXPECT_EQ(probe_.states, (std::vector<uint8_t>{kMonStarting, kMonFailed}));
}

TEST_P(WatcherTest, StopWhileIdleReportsStoppedAndEnds) {
  StartWatching();
  auto asked = std::chrono::steady_clock::now();
  probe_.watcher->Terminate();
  ASSERT_TRUE(probe_.PumpUntilState(kMonStopped));
  // One wait period plus a polling pass; generous because the machine is shared.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
  ASSERT_TRUE(probe_.WaitFinished());
  EXPECT_EQ(probe_.states, (std::vector<uint8_t>{kMonStarting, kMonWatching, kMonStopped}));
  EXPECT_EQ(probe_.changes, 0);
  EXPECT_TRUE(probe_.watcher->FailureText().empty());
  // The owner's reference outlives the run and stays harmless.
  probe_.watcher->Terminate();
  probe_.watcher->Detach();
  EXPECT_EQ(probe_.watcher->State(), kMonStopped);
}

// One change of the tree, and whether the backend reports it.
struct ChangeCase {
  const char* name;
  std::function<void(const fs::path&)> setup;  // before the watch starts
  std::function<void(const fs::path&)> act;
  bool inotify_reports;
  bool polling_reports;
  bool windows_reports;  // with the filter attributes, last access, creation
  // Where Wine's change notification (built on inotify) is known to differ
  // from Windows: why the row is not checked under Wine.
  const char* wine_differs = nullptr;
};

// The changes of the table, done with each system's own calls.
#if defined(_WIN32)
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
constexpr const char* kWineMissesOldSubfolders =
    "Wine hears nothing inside subfolders that existed before the watch began";
constexpr const char* kWineIgnoresAccessTime = "Wine does not report a change of the last-access time alone";
constexpr const char* kWineReportsWrites =
    "Wine reports content writes and last-write changes, which this filter leaves out on Windows";

// Sets a file's last-access and last-write times; a null time is left alone.
// FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder.
void SetTimes(const fs::path& file, const FILETIME* atime, const FILETIME* mtime) {
  HANDLE h = CreateFileW(file.wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(h, nullptr, atime, mtime));
  CloseHandle(h);
}
FILETIME Now() {
  FILETIME t;
  GetSystemTimeAsFileTime(&t);
  return t;
}
const FILETIME kLongAgo = {0x5B2A4000, 0x01A8E79F};  // 2000-01-01
void AddAttribute(const fs::path& path, DWORD attribute) {
  const DWORD before = GetFileAttributesW(path.wstring().c_str());
  ASSERT_NE(before, INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(SetFileAttributesW(path.wstring().c_str(), before | attribute));
}
// The Windows counterpart of a mode change is an attribute change.
void MakeReadOnly(const fs::path& file) { AddAttribute(file, FILE_ATTRIBUTE_READONLY); }
void ChangeFolderMode(const fs::path& folder) { AddAttribute(folder, FILE_ATTRIBUTE_HIDDEN); }
void TouchBothTimes(const fs::path& file) {
  const FILETIME now = Now();
  SetTimes(file, &now, &now);
}
void SetAccessTimeOnly(const fs::path& file) { SetTimes(file, &kLongAgo, nullptr); }
void SetModificationTimeOnly(const fs::path& file) { SetTimes(file, nullptr, &kLongAgo); }
// What the printer's software does to its log after appending: the last
// access set to now, the last write left as the write made it.
void MarkAccessedNow(const fs::path& file) {
  const FILETIME now = Now();
  SetTimes(file, &now, nullptr);
}
void OverwriteSameSize(const fs::path& file) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  ASSERT_TRUE(out.is_open());
  out.write("wxyz", 4);
  ASSERT_TRUE(out.good());
}
#else
constexpr const char* kWineMissesOldSubfolders = nullptr;
constexpr const char* kWineReportsWrites = nullptr;
constexpr const char* kWineIgnoresAccessTime = nullptr;

// Sets a file's access and modification times: {seconds, nanoseconds} each,
// or {0, UTIME_OMIT} to leave one alone.
using StatTime = decltype(stat::st_atim);
void SetTimes(const fs::path& file, StatTime atime, StatTime mtime) {
  StatTime times[2] = {atime, mtime};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}
void MakeReadOnly(const fs::path& file) { ASSERT_EQ(chmod(file.c_str(), 0444), 0); }
void ChangeFolderMode(const fs::path& folder) { ASSERT_EQ(chmod(folder.c_str(), 0700), 0); }
void TouchBothTimes(const fs::path& file) { ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), nullptr, 0), 0); }
void SetAccessTimeOnly(const fs::path& file) { SetTimes(file, {1000, 0}, {0, UTIME_OMIT}); }
void SetModificationTimeOnly(const fs::path& file) { SetTimes(file, {0, UTIME_OMIT}, {1000, 0}); }
// What the printer's software does to its log after appending: the access
// time set to now, the modification time given as it stands.
void MarkAccessedNow(const fs::path& file) {
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  SetTimes(file, {0, UTIME_NOW}, st.st_mtim);
}
void OverwriteSameSize(const fs::path& file) {
  int fd = open(file.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "wxyz", 4), 4);
  close(fd);
}
#endif

const ChangeCase kChangeCases[] = {
    {"new file", nullptr, [](const fs::path& r) { WriteBytes(r / "new.txt", "x"); }, true, true, true},
    {"new folder", nullptr, [](const fs::path& r) { fs::create_directory(r / "newdir"); }, true, true, true},
    {"new file deep in the tree", [](const fs::path& r) { fs::create_directories(r / "a/b/c"); },
     [](const fs::path& r) { WriteBytes(r / "a/b/c/new.txt", "x"); }, true, true, true, kWineMissesOldSubfolders},
    {"file renamed into a folder",
     [](const fs::path& r) {
       fs::create_directory(r / "sub");
       WriteBytes(r / "f.txt", "x");
     },
     [](const fs::path& r) { fs::rename(r / "f.txt", r / "sub/f.txt"); }, true, true, false},
    {"mode change", [](const fs::path& r) { WriteBytes(r / "f.txt", "abcd"); },
     [](const fs::path& r) { MakeReadOnly(r / "f.txt"); }, true, true, true},
    {"mode change of a folder", [](const fs::path& r) { fs::create_directories(r / "a/b"); },
     [](const fs::path& r) { ChangeFolderMode(r / "a/b"); }, true, true, true, kWineMissesOldSubfolders},
    // A rename is a change of names, which the Windows filter leaves out.
    // touch: both times set. inotify hears IN_ATTRIB; to a snapshot this is
    // indistinguishable from a same-size overwrite (mtime moved).
    {"touch (both times set to now)", [](const fs::path& r) { WriteBytes(r / "f.txt", "abcd"); },
     [](const fs::path& r) { TouchBothTimes(r / "f.txt"); }, true, false, true},
    // touch -a: the kernel raises IN_ACCESS for an access-time-only change,
    // which we cannot tell from a read and do not watch; the snapshot sees
    // ctime move without mtime.
    {"access time set explicitly", [](const fs::path& r) { WriteBytes(r / "f.txt", "abcd"); },
     [](const fs::path& r) { SetAccessTimeOnly(r / "f.txt"); }, false, true, true,
     kWineIgnoresAccessTime},
    {"append to a file", [](const fs::path& r) { WriteBytes(r / "f.txt", "abcd"); },
     [](const fs::path& r) { AppendBytes(r / "f.txt", "more"); }, false, false, false, kWineReportsWrites},
    // The write alone is not reported; the access time set after it, in the
    // same polling pass, is.
    {"append, then the access time set to now", [](const fs::path& r) { WriteBytes(r / "f.txt", "abcd"); },
     [](const fs::path& r) {
       AppendBytes(r / "f.txt", "more");
       MarkAccessedNow(r / "f.txt");
     },
     true, true, true, kWineIgnoresAccessTime},
    {"overwrite in place, same size", [](const fs::path& r) { WriteBytes(r / "f.txt", "abcd"); },
     [](const fs::path& r) { OverwriteSameSize(r / "f.txt"); }, false, false, false, kWineReportsWrites},
    {"truncate and rewrite", [](const fs::path& r) { WriteBytes(r / "a/f.txt", "abcd"); },
     [](const fs::path& r) { WriteBytes(r / "a/f.txt", "a longer content"); }, false, false, false},
    {"modification time set explicitly", [](const fs::path& r) { WriteBytes(r / "f.txt", "abcd"); },
     [](const fs::path& r) { SetModificationTimeOnly(r / "f.txt"); }, false, false, false, kWineReportsWrites},
    // Our own rebuilds read everything; they must not cause the next report.
    {"reading files and listing folders", [](const fs::path& r) { WriteBytes(r / "a/f.txt", "abcd"); },
     [](const fs::path& r) {
       for (const auto& e : fs::recursive_directory_iterator(r))
         if (e.is_regular_file()) (void)ReadBytes(e.path());
     },
     false, false, false},
};

TEST_P(WatcherTest, ReportsCreationAndAttributesButNotContentWrites) {
  for (const ChangeCase& c : kChangeCases) {
    SCOPED_TRACE(c.name);
#if defined(_WIN32)
    if (c.wine_differs && UnderWine()) {
      std::cout << "[   NOTE   ] not checked under Wine: " << c.name << ": " << c.wine_differs << "\n";
      continue;
    }
#endif
    TempDir dir;
    WatcherProbe probe;
    if (c.setup) c.setup(dir.path());
    probe.Start(dir.str(), GetParam());
    ASSERT_TRUE(probe.PumpUntilState(kMonWatching)) << probe.watcher->FailureText();
    // Let the first polling pass see the tree as it stands, so the case's
    // change is a separate, later one (ctime has nanoseconds, but a pass has
    // to happen in between).
    probe.PumpFor(1200ms);
    ASSERT_EQ(probe.changes, 0);

    c.act(dir.path());
#if defined(_WIN32)
    const bool expected = c.windows_reports;
#else
    const bool expected = GetParam() == WatchBackendKind::kPolling ? c.polling_reports : c.inotify_reports;
#endif
    if (expected) {
      EXPECT_TRUE(probe.PumpUntilChanges(1));
    } else {
      probe.PumpFor(std::chrono::duration_cast<std::chrono::milliseconds>(kQuietWindow));
      EXPECT_EQ(probe.changes, 0);
      // The watcher was alive all along: a reported change still gets through.
      WriteBytes(dir.path() / "sentinel.txt", "x");
      EXPECT_TRUE(probe.PumpUntilChanges(1));
    }
    EXPECT_EQ(probe.states, (std::vector<uint8_t>{kMonStarting, kMonWatching}));
  }
}

TEST_P(WatcherTest, BurstOfChangesGivesOneToThreeReports) {
  StartWatching();
  for (int i = 0; i < 20; ++i) WriteBytes(dir_ / ("burst" + std::to_string(i) + ".txt"), "x");
  ASSERT_TRUE(probe_.PumpUntilChanges(1));
  probe_.PumpUntilQuiet();
  EXPECT_GE(probe_.changes, 1);
  EXPECT_LE(probe_.changes, 3);
}

TEST_P(WatcherTest, NewSubfolderAndFileInsideAreReported) {
  StartWatching();
  fs::create_directory(dir_ / "order0001");
  ASSERT_TRUE(probe_.PumpUntilChanges(1));
  probe_.PumpUntilQuiet();
  int before = probe_.changes;
  WriteBytes(dir_ / "order0001" / "image.jpg", "x");
  EXPECT_TRUE(probe_.PumpUntilChanges(before + 1));
}

// mkdir -p and a file at once: the folders exist before any watch on them
// can, and what is made in them later must still be heard.
TEST_P(WatcherTest, FoldersMadeFasterThanTheirWatchAreWatched) {
  StartWatching();
  fs::create_directories(dir_ / "a/b/c/d");
  WriteBytes(dir_ / "a/b/c/d/early.txt", "x");
  ASSERT_TRUE(probe_.PumpUntilChanges(1));
  probe_.PumpUntilQuiet();
  int before = probe_.changes;
  MakeReadOnly(dir_ / "a/b/c/d/early.txt");
  EXPECT_TRUE(probe_.PumpUntilChanges(before + 1));
  before = probe_.changes;
  WriteBytes(dir_ / "a/b/c/d/late.txt", "x");
  EXPECT_TRUE(probe_.PumpUntilChanges(before + 1));
}

TEST_P(WatcherTest, DetachedWatcherEndsWithoutCallingItsOwner) {
  StartWatching();
  probe_.watcher->Detach();
  WriteBytes(dir_ / "new.txt", "x");  // a change nobody may hear of now
  probe_.watcher->Terminate();
  ASSERT_TRUE(probe_.WaitFinished());
  probe_.PumpFor(200ms);
  EXPECT_EQ(probe_.changes, 0);
  EXPECT_EQ(probe_.states, (std::vector<uint8_t>{kMonStarting, kMonWatching}));
}

// A report already waiting for the UI thread when the owner detaches is
// dropped without a call.
TEST_P(WatcherTest, DetachDropsAReportAlreadyQueued) {
  StartWatching();
  WriteBytes(dir_ / "new.txt", "x");
  // Do not pump: wait until the change report sits in the UI queue.
  auto deadline = std::chrono::steady_clock::now() + kReportDeadline;
  while (probe_.ui->PendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(probe_.ui->PendingCount(), 1u);
  probe_.watcher->Detach();
  probe_.watcher->Terminate();
  ASSERT_TRUE(probe_.WaitFinished());  // pumps: the queued report runs and finds no callback
  EXPECT_EQ(probe_.changes, 0);
  EXPECT_EQ(probe_.states, (std::vector<uint8_t>{kMonStarting, kMonWatching}));
}

TEST_P(WatcherTest, RootRemovedReportsFailed) {
  WriteBytes(dir_ / "root/sub/f.txt", "x");
  probe_.Start((dir_ / "root").string() + "/", GetParam());
  ASSERT_TRUE(probe_.PumpUntilState(kMonWatching));
  std::error_code removed;
  fs::remove_all(dir_ / "root", removed);
#if defined(_WIN32)
  if (UnderWine() && fs::exists(dir_ / "root"))
    GTEST_SKIP() << "under Wine a removed folder stays on disk while the watch holds a handle to it, so "
                    "there is no removal to notice";
#endif
  ASSERT_FALSE(removed) << removed.message();
  ASSERT_TRUE(probe_.WaitFinished());
  ASSERT_FALSE(probe_.states.empty());
  EXPECT_EQ(probe_.states.back(), kMonFailed);
  EXPECT_EQ(std::count(probe_.states.begin(), probe_.states.end(), kMonStopped), 0);
  EXPECT_FALSE(probe_.watcher->FailureText().empty());
}

TEST_P(WatcherTest, RootMovedAwayReportsFailed) {
  WriteBytes(dir_ / "root/f.txt", "x");
  probe_.Start((dir_ / "root").string(), GetParam());
  ASSERT_TRUE(probe_.PumpUntilState(kMonWatching));
  fs::rename(dir_ / "root", dir_ / "elsewhere");
  ASSERT_TRUE(probe_.WaitFinished());
  EXPECT_EQ(probe_.states, (std::vector<uint8_t>{kMonStarting, kMonWatching, kMonFailed}));
  // Nothing done in the moved folder is reported as if it were still ours.
  EXPECT_EQ(probe_.changes, 0);
}

// The parent of the root renamed: no inotify event reaches the root's watch,
// yet the path no longer leads to the folder being watched.
TEST_P(WatcherTest, ParentOfRootRenamedReportsFailed) {
  fs::create_directories(dir_ / "parent/root");
  probe_.Start((dir_ / "parent/root").string(), GetParam());
  ASSERT_TRUE(probe_.PumpUntilState(kMonWatching));
  fs::rename(dir_ / "parent", dir_ / "renamed");
  ASSERT_TRUE(probe_.WaitFinished());
  EXPECT_EQ(probe_.states.back(), kMonFailed);
}

#if defined(_WIN32)
INSTANTIATE_TEST_SUITE_P(WindowsBackend, WatcherTest, ::testing::Values(WatchBackendKind::kAuto),
                         [](const auto&) { return std::string("windows"); });
#else
INSTANTIATE_TEST_SUITE_P(LinuxBackends, WatcherTest,
                         ::testing::Values(WatchBackendKind::kInotify, WatchBackendKind::kPolling),
                         [](const auto& p) { return std::string(BackendLabel(p.param)); });
#endif

// The stored path is resolved the program's way: backslashes are separators.
TEST(WatcherPath, StoredPathWithBackslashesIsResolved) {
  TempDir dir;
  fs::create_directory(dir / "Storage");
  WatcherProbe probe;
  std::string stored = dir.path().string() + "\\Storage\\";
  probe.Start(stored, WatchBackendKind::kAuto);
  ASSERT_TRUE(probe.PumpUntilState(kMonWatching)) << probe.watcher->FailureText();
  EXPECT_EQ(probe.watcher->Path(), stored);
  // The temporary folder is on a local file system here.
  EXPECT_EQ(probe.watcher->BackendName(), ExpectedBackend(WatchBackendKind::kInotify));
  EXPECT_EQ(WatcherBackendFor(stored), ExpectedBackend(WatchBackendKind::kInotify));
  WriteBytes(dir / "Storage/new.txt", "x");
  EXPECT_TRUE(probe.PumpUntilChanges(1));
}

TEST(WatcherOwnership, ReleasesItselfWhenTheOwnerLetGo) {
  TempDir dir;
  auto ui = std::make_shared<TUiTaskQueue>();
  std::vector<uint8_t> states;
  auto watcher = TMonDirThread::Create(
      dir.str(), nullptr, [&](TMonDirThread*, uint8_t s) { states.push_back(s); }, ui,
      WatchBackendKind::kInotify);
  std::weak_ptr<TMonDirThread> weak = watcher;
  watcher.reset();  // the owner lets go; the running thread keeps itself
  auto deadline = std::chrono::steady_clock::now() + kReportDeadline;
  while ((states.empty() || states.back() != kMonWatching) && std::chrono::steady_clock::now() < deadline)
    ui->WaitAndRun(20ms);
  ASSERT_EQ(states, (std::vector<uint8_t>{kMonStarting, kMonWatching}));
  auto still = weak.lock();
  ASSERT_TRUE(still);
  still->Terminate();
  still.reset();
  while (!weak.expired() && std::chrono::steady_clock::now() < deadline) ui->WaitAndRun(20ms);
  EXPECT_TRUE(weak.expired());  // freed at the end of its own run
  EXPECT_EQ(states.back(), kMonStopped);
}

TEST(WatcherThread, RunsTwoNiceStepsBelowTheProcess) {
#if defined(_WIN32)
  GTEST_SKIP() << "nice values are POSIX; WatcherThread.RunsAtTheLowestThreadPriority covers Windows";
#else
  TempDir dir;
  auto inline_ui = std::make_shared<TInlineUiDispatcher>();
  // With the inline dispatcher the state report runs on the watcher's own
  // thread, where its nice value can be read.
  std::atomic<int> watcher_nice{1000};
  std::atomic<bool> ended{false};
  errno = 0;
  int process_nice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  auto watcher = TMonDirThread::Create(
      dir.str(), nullptr,
      [&](TMonDirThread*, uint8_t s) {
        if (s == kMonStarting) watcher_nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        if (s == kMonStopped) ended = true;
      },
      inline_ui, WatchBackendKind::kInotify);
  watcher->Terminate();
  auto deadline = std::chrono::steady_clock::now() + kReportDeadline;
  while (!watcher->Finished() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(watcher->Finished());
  EXPECT_EQ(watcher_nice.load(), std::min(process_nice + 2, 19));
#endif
}

#if defined(_WIN32)
TEST(WatcherThread, RunsAtTheLowestThreadPriority) {
  TempDir dir;
  auto inline_ui = std::make_shared<TInlineUiDispatcher>();
  // With the inline dispatcher the state report runs on the watcher's own
  // thread, where its priority can be read.
  std::atomic<int> watcher_priority{THREAD_PRIORITY_ERROR_RETURN};
  auto watcher = TMonDirThread::Create(
      dir.str(), nullptr,
      [&](TMonDirThread*, uint8_t s) {
        if (s == kMonStarting) watcher_priority = GetThreadPriority(GetCurrentThread());
      },
      inline_ui, WatchBackendKind::kAuto);
  watcher->Terminate();
  auto deadline = std::chrono::steady_clock::now() + kReportDeadline;
  while (!watcher->Finished() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(watcher->Finished());
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
  EXPECT_EQ(watcher_priority.load(), THREAD_PRIORITY_LOWEST);
}
#endif

// A handler that throws does not end the watch.
TEST(WatcherThread, ThrowingHandlerDoesNotStopTheWatch) {
  TempDir dir;
  WatcherProbe probe;
  probe.watcher = TMonDirThread::Create(
      dir.str(),
      [&](TMonDirThread*) {
        ++probe.changes;
        throw std::runtime_error("handler failed");
      },
      [&](TMonDirThread*, uint8_t s) { probe.states.push_back(s); }, probe.ui, WatchBackendKind::kInotify);
  ASSERT_TRUE(probe.PumpUntilState(kMonWatching));
  WriteBytes(dir / "one.txt", "x");
  ASSERT_TRUE(probe.PumpUntilChanges(1));
  probe.PumpUntilQuiet();
  int before = probe.changes;
  WriteBytes(dir / "two.txt", "x");
  EXPECT_TRUE(probe.PumpUntilChanges(before + 1));
  EXPECT_EQ(probe.states.back(), kMonWatching);
}

}  // namespace
}  // namespace tovane::testing
