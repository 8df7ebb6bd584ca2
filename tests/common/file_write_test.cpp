// Writing files we own (Config.ini, the daily report, Break.txt): a failed
// write leaves the old file byte for byte as it was and says so; readers and
// other writers running at the same time see one whole file, never a part.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/file_access.h"
#include "common/ini_file.h"
#include "support/child_test.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

namespace fs = std::filesystem;

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The content of a shop's Config.ini, and a longer one that replaces it.
const std::string kOld = "[Path]\r\nOrder=D:\\Order\\\r\nNetworkRoot=/mnt/\r\n";
std::string NewContent(size_t size) {
  std::string s = "[Path]\r\nOrder=E:\\New\\\r\n";
  while (s.size() < size) s += "Note=" + std::to_string(s.size()) + "\r\n";
  return s;
}

TEST(WriteWholeFile, ReplacesTheContentAndLeavesNothingBeside) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "Config.ini", kOld);
  const std::string next = NewContent(5000);
  WriteWholeFile(dir.str() + "Config.ini", next);
  EXPECT_EQ(testing::ReadBytes(dir / "Config.ini"), next);
  WriteWholeFile(dir.str() + "Config.ini", "");
  EXPECT_EQ(testing::ReadBytes(dir / "Config.ini"), "");
  WriteWholeFile(dir.str() + "new.ini", "x");  // a file that did not exist
  EXPECT_EQ(testing::ReadBytes(dir / "new.ini"), "x");
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"Config.ini", "new.ini"}));
}

// Faults that every system can stage: the write fails naming the file, the
// old file (or folder) is untouched, no temporary file is left behind.
TEST(WriteWholeFile, AFailedWriteLeavesTheOldFileAndSaysSo) {
  struct Case {
    const char* name;
    const char* target;                         // relative to the test folder
    std::function<void(const fs::path&)> stage;  // lays out the fault
  };
  const Case cases[] = {
      {"folder missing", "gone/Config.ini", [](const fs::path&) {}},
      {"a folder where the file should be", "Config.ini",
       [](const fs::path& d) { fs::create_directories(d / "Config.ini" / "inside"); }},
      {"a path through a file", "plain.txt/Config.ini",
       [](const fs::path& d) { testing::WriteBytes(d / "plain.txt", kOld); }},
#if defined(_WIN32)
      // Windows refuses to replace a read-only file, as it refused to write
      // into one.
      {"a read-only file", "Config.ini",
       [](const fs::path& d) {
         testing::WriteBytes(d / "Config.ini", kOld);
         fs::permissions(d / "Config.ini", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    c.stage(dir.path());
    const std::set<std::string> before = NamesIn(dir.path());
    const bool had_file = fs::is_regular_file(dir / c.target);
    try {
      WriteWholeFile(dir.str() + c.target, NewContent(3000));
      ADD_FAILURE() << "the write did not fail";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.target), std::string::npos) << e.what();
    }
    EXPECT_EQ(NamesIn(dir.path()), before);
    if (had_file) {
      EXPECT_EQ(testing::ReadBytes(dir / c.target), kOld);
    }
#if defined(_WIN32)
    std::error_code ec;
    fs::permissions(dir / c.target, fs::perms::owner_write, fs::perm_options::add, ec);
#endif
  }
}

// A reader that runs while the file is rewritten again and again sees either
// content, whole; never an empty or cut file.
TEST(WriteWholeFile, ReadersSeeTheOldOrTheNewFileNeverAPart) {
  testing::TempDir dir;
  const std::string path = dir.str() + "Break.txt";
  const std::string a = "[Main]\r\nName=" + std::string(20000, 'a') + "\r\n";
  const std::string b = "[Main]\r\nName=" + std::string(30000, 'b') + "\r\n";
  WriteWholeFile(path, a);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, torn{0}, refused{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      while (!done) {
        try {
          const std::string seen = ReadWholeFile(path);
          ++reads;
          if (seen != a && seen != b) ++torn;
        } catch (const FileError&) {
          ++refused;  // Windows: the rename held the file for a moment
        }
      }
    });
  }
  int written = 0;
  int write_failures = 0;
#if defined(_WIN32)
  // A write refused while a reader holds the file retries for a while before
  // it fails; fewer rounds keep the run short.
  constexpr int kWrites = 40;
#else
  constexpr int kWrites = 300;
#endif
  for (int i = 0; i < kWrites; ++i) {
    try {
      WriteWholeFile(path, i % 2 ? a : b);
      ++written;
    } catch (const FileError&) {
      ++write_failures;  // Windows: a reader held the file through every retry
    }
  }
  done = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_GT(reads, 0);
  EXPECT_EQ(written + write_failures, kWrites);
#if !defined(_WIN32)
  // POSIX renames never wait for readers.
  EXPECT_EQ(written, kWrites);
  EXPECT_EQ(refused, 0);
#else
  // Windows (and Wine) refuse to replace a file while a reader holds it
  // open; with readers back to back, most writes fail after their retries,
  // reported as FileError with the old file whole. What matters holds: no
  // reader ever saw a part.
#endif
  const std::string last = testing::ReadBytes(dir / "Break.txt");
  EXPECT_TRUE(last == a || last == b);
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"Break.txt"}));
  std::printf("reads %d, refused reads %d, writes %d, refused writes %d\n", reads.load(), refused.load(), written,
              write_failures);
}

// Two programs renaming the same splitter at once: one whole file wins.
TEST(WriteWholeFile, ConcurrentWritersLeaveOneWholeFile) {
  testing::TempDir dir;
  IniFile ini(dir.str() + "Break.txt");
  ini.WriteString("Main", "Name", "Start");
  const std::string first = "Morning " + std::string(3000, 'm');
  const std::string second = "Evening " + std::string(5000, 'e');
  std::atomic<int> failures{0};
  auto writer = [&](const std::string& name) {
    for (int i = 0; i < 150; ++i) {
      try {
        IniFile(dir.str() + "Break.txt").WriteString("Main", "Name", name);
      } catch (const FileError&) {
        ++failures;  // Windows: the other writer held the file through every retry
      }
    }
  };
  std::thread t1(writer, first), t2(writer, second);
  t1.join();
  t2.join();
  const std::string bytes = testing::ReadBytes(dir / "Break.txt");
  EXPECT_TRUE(bytes == "[Main]\r\nName=" + first + "\r\n" || bytes == "[Main]\r\nName=" + second + "\r\n")
      << bytes.substr(0, 200);
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"Break.txt"}));
#if !defined(_WIN32)
  EXPECT_EQ(failures, 0);
#endif
}

#if defined(_WIN32)
// The null device by its Windows name: written through (the bytes vanish),
// never replaced by a file of that name; the shop's own files refuse it.
TEST(WriteWholeFile, WritesThroughTheNullDevice) {
  testing::TempDir dir;
  std::error_code ec;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path(), ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_NO_THROW(WriteWholeFile("NUL", NewContent(5000)));
  EXPECT_THROW(WriteWholeFile("NUL", "x", WriteTarget::kPlainFile), FileError);
  fs::current_path(before, ec);
  EXPECT_TRUE(NamesIn(dir.path()).empty()) << "a file was left beside the device";
}
#endif

#if !defined(_WIN32)

TEST(WriteWholeFile, KeepsPermissionBitsAndLinks) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "Config.ini", kOld);
  ASSERT_EQ(::chmod((dir / "Config.ini").c_str(), 0640), 0);
  WriteWholeFile(dir.str() + "Config.ini", "x");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "Config.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A Config.ini linked in from elsewhere stays a link; its target changes.
  testing::WriteBytes(dir / "kept" / "real.ini", kOld);
  fs::create_symlink(dir / "kept" / "real.ini", dir / "linked.ini");
  WriteWholeFile(dir.str() + "linked.ini", "y");
  EXPECT_TRUE(fs::is_symlink(dir / "linked.ini"));
  EXPECT_EQ(testing::ReadBytes(dir / "kept" / "real.ini"), "y");
  EXPECT_EQ(NamesIn(dir / "kept"), (std::set<std::string>{"real.ini"}));
}

// --- what is no regular file ---------------------------------------------------

// What the chart, the thumbnail and the saved CSV may be written to: a named
// pipe, standard output by a name the system gives it, a device. Each is
// written through, as a shell's redirection writes it, and stays what it was;
// nothing but a regular file is ever replaced.
TEST(WriteWholeFile, WritesThroughWhatIsNoRegularFileAndNeverReplacesIt) {
  const std::string bytes = "<svg>a chart</svg>\n";
  struct Case {
    const char* name;
    // Lays out the target "out" (and what the check needs) in the folder.
    std::function<void(const fs::path&)> stage;
    // Checks after the write; `wrote` says whether it succeeded.
    std::function<void(const fs::path&, bool wrote)> check;
  };
  int reader = -1;  // the pipe's reader, opened before the write
  int held = -1;    // a file the process holds open, as a shell holds a redirection
  ino_t held_inode = 0;
  const Case cases[] = {
      {"a named pipe with its reader",
       [&](const fs::path& d) {
         ASSERT_EQ(::mkfifo((d / "out").c_str(), 0600), 0);
         reader = ::open((d / "out").c_str(), O_RDONLY | O_NONBLOCK);
         ASSERT_GE(reader, 0);
       },
       [&](const fs::path& d, bool wrote) {
         EXPECT_TRUE(wrote);
         std::string got(256, '\0');
         const ssize_t n = ::read(reader, got.data(), got.size());
         ::close(reader);
         EXPECT_EQ(got.substr(0, n > 0 ? static_cast<size_t>(n) : 0), bytes);
         EXPECT_TRUE(fs::is_fifo(fs::symlink_status(d / "out")));
       }},
      {"standard output by its /proc name, a file the process holds open",
       [&](const fs::path& d) {
         testing::WriteBytes(d / "held", "");
         held = ::open((d / "held").c_str(), O_WRONLY);
         ASSERT_GE(held, 0);
         struct stat st {};
         ASSERT_EQ(::fstat(held, &st), 0);
         held_inode = st.st_ino;
         fs::create_symlink("/proc/self/fd/" + std::to_string(held), d / "out");
       },
       [&](const fs::path& d, bool wrote) {
         EXPECT_TRUE(wrote);
         struct stat open_file {};
         ASSERT_EQ(::fstat(held, &open_file), 0);
         ::close(held);
         EXPECT_EQ(open_file.st_nlink, 1u) << "the open file lost its name: it was replaced, not written";
         struct stat named {};
         ASSERT_EQ(::stat((d / "held").c_str(), &named), 0);
         EXPECT_EQ(named.st_ino, held_inode);
         EXPECT_EQ(testing::ReadBytes(d / "held"), bytes);
         EXPECT_TRUE(fs::is_symlink(d / "out"));
       }},
      // A device without a driver (device number 0, which any user may make
      // since Linux 5.8): it cannot be opened, so the write fails, naming
      // the file, and the device stays a device.
      {"a device that cannot be opened",
       [&](const fs::path& d) {
         if (::mknod((d / "out").c_str(), S_IFCHR | 0666, makedev(0, 0)) != 0)
           GTEST_SKIP() << "no device node here: " << std::strerror(errno);
       },
       [&](const fs::path& d, bool wrote) {
         EXPECT_FALSE(wrote);
         struct stat st {};
         ASSERT_EQ(::lstat((d / "out").c_str(), &st), 0);
         EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device was replaced";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    c.stage(dir.path());
    if (::testing::Test::IsSkipped()) continue;
    const std::set<std::string> before = NamesIn(dir.path());
    bool wrote = true;
    try {
      WriteWholeFile(dir.str() + "out", bytes);
    } catch (const FileError& e) {
      wrote = false;
      EXPECT_NE(std::string(e.what()).find(dir.str() + "out"), std::string::npos) << e.what();
    }
    c.check(dir.path(), wrote);
    EXPECT_EQ(NamesIn(dir.path()), before) << "a temporary file was left, or the target replaced";
  }
}

// A real character device, the null device, bound onto a file of the
// test's own folder in a private mount namespace: the machine's /dev is
// never written, and even a faulty write could only meet the bind mount.
TEST(WriteWholeFile, WritesThroughACharacterDevice) {
  const std::string wrapper = "unshare --user --map-root-user --mount";
  std::string why;
  if (!testing::WrapperWorks(wrapper, &why)) GTEST_SKIP() << why;
  testing::ExpectChildPasses(wrapper, "DeviceChild.DISABLED_TheNullDeviceStaysADevice");
}

TEST(DeviceChild, DISABLED_TheNullDeviceStaysADevice) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "null", "");
  ASSERT_EQ(::mount("/dev/null", (dir / "null").c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{dir / "null"};
  WriteWholeFile(dir.str() + "null", NewContent(5000));
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "null").c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"null"}));
  // The shop's own files are never written through a device.
  EXPECT_THROW(WriteWholeFile(dir.str() + "null", "x", WriteTarget::kPlainFile), FileError);
}

// The daily report and Break.txt: a link planted in their place (Break.txt
// lies on a share others can write) never makes us write where it leads; a
// device or pipe there is refused, never opened. A plain file or none is
// written as always.
TEST(WriteWholeFile, APlainFileTargetRefusesLinksPipesAndDevices) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> stage;  // lays out "Break.txt" beside "elsewhere/"
    bool written;
  };
  const Case cases[] = {
      {"a link to a file elsewhere",
       [](const fs::path& d) { fs::create_symlink(d / "elsewhere" / "victim", d / "Break.txt"); }, false},
      {"a link to nothing yet",
       [](const fs::path& d) { fs::create_symlink(d / "elsewhere" / "planted", d / "Break.txt"); }, false},
      {"a named pipe", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "Break.txt").c_str(), 0600), 0); }, false},
      {"a plain file", [](const fs::path& d) { testing::WriteBytes(d / "Break.txt", "[Main]\r\nName=Old\r\n"); },
       true},
      {"nothing yet", [](const fs::path&) {}, true},
  };
  const std::string bytes = "[Main]\r\nName=New\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    testing::WriteBytes(dir / "elsewhere" / "victim", "kept");
    c.stage(dir.path());
    const bool was_link = fs::is_symlink(dir / "Break.txt");
    for (int through_ini = 0; through_ini < 2; ++through_ini) {
      try {
        if (through_ini) {
          IniFile(dir.str() + "Break.txt", WriteTarget::kPlainFile).WriteString("Main", "Name", "New");
        } else {
          WriteWholeFile(dir.str() + "Break.txt", bytes, WriteTarget::kPlainFile);
        }
        EXPECT_TRUE(c.written) << "written through";
      } catch (const FileError& e) {
        EXPECT_FALSE(c.written) << e.what();
        EXPECT_NE(std::string(e.what()).find("refusing to write"), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(testing::ReadBytes(dir / "elsewhere" / "victim"), "kept");
    EXPECT_EQ(NamesIn(dir / "elsewhere"), (std::set<std::string>{"victim"}));
    EXPECT_EQ(fs::is_symlink(dir / "Break.txt"), was_link);
    if (c.written) {
      EXPECT_EQ(testing::ReadBytes(dir / "Break.txt"), bytes);
    }
  }
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// --- a full disk -------------------------------------------------------------

TEST(WriteWholeFile, FullDiskLeavesTheOldFile) {
  const std::string wrapper = "unshare --user --map-root-user --mount";
  std::string why;
  if (!testing::WrapperWorks(wrapper, &why)) GTEST_SKIP() << why;
  testing::ExpectChildPasses(wrapper, "FullDiskChild.DISABLED_WritesFailAndChangeNothing");
}

TEST(FullDiskChild, DISABLED_WritesFailAndChangeNothing) {
  testing::TempDir dir;
  const fs::path disk = dir / "disk";
  fs::create_directory(disk);
  ASSERT_EQ(::mount("none", disk.c_str(), "tmpfs", 0, "size=256k"), 0) << std::strerror(errno);
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};

  testing::WriteBytes(disk / "Config.ini", kOld);
  testing::WriteBytes(disk / "Break.txt", "[Main]\r\nName=Morning\r\n");
  // Fill the disk to its last block.
  {
    FILE* filler = std::fopen((disk / "filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
  }
  const std::set<std::string> before = NamesIn(disk);

  struct Case {
    const char* name;
    std::function<void()> write;
    const char* file;
    std::string old;
  };
  const std::string d = disk.string() + "/";
  const Case cases[] = {
      {"whole file", [&] { WriteWholeFile(d + "Config.ini", NewContent(64 * 1024)); }, "Config.ini", kOld},
      {"one INI key", [&] { IniFile(d + "Config.ini").WriteString("Path", "Order", std::string(64 * 1024, 'x')); },
       "Config.ini", kOld},
      {"a splitter renamed", [&] { IniFile(d + "Break.txt").WriteString("Main", "Name", std::string(70000, 'n')); },
       "Break.txt", "[Main]\r\nName=Morning\r\n"},
      {"a new file", [&] { WriteWholeFile(d + "new.QRNLog", NewContent(64 * 1024)); }, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.write(), FileError);
    EXPECT_EQ(NamesIn(disk), before);
    if (c.file) {
      EXPECT_EQ(testing::ReadBytes(disk / c.file), c.old);
    }
  }
}

// --- a folder we may not write -----------------------------------------------

TEST(WriteWholeFile, ReadOnlyFolderLeavesTheOldFile) {
  const std::string wrapper = "unshare --user";
  std::string why;
  if (!testing::WrapperWorks(wrapper, &why)) GTEST_SKIP() << why;
  testing::TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  // The file itself is writable by anyone: only the folder is locked, which
  // writing in place would not have noticed.
  testing::WriteBytes(dir / "ro" / "Config.ini", kOld);
  fs::permissions(dir / "ro" / "Config.ini", fs::perms::all);
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  testing::ExpectChildPasses(wrapper, "ReadOnlyFolderChild.DISABLED_WriteFails",
                             "TOVANE_FIXTURE='" + dir.path().string() + "'");
  EXPECT_EQ(testing::ReadBytes(dir / "ro" / "Config.ini"), kOld);
  EXPECT_EQ(NamesIn(dir / "ro"), (std::set<std::string>{"Config.ini"}));
}

TEST(ReadOnlyFolderChild, DISABLED_WriteFails) {
  const fs::path ro = fs::path(Env("TOVANE_FIXTURE")) / "ro";
  ASSERT_NE(::access(ro.c_str(), W_OK), 0) << "the child should not be able to write the folder";
  try {
    IniFile((ro / "Config.ini").string()).WriteString("Path", "Order", "E:\\");
    ADD_FAILURE() << "the write did not fail";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("Permission denied"), std::string::npos) << e.what();
  }
  EXPECT_EQ(testing::ReadBytes(ro / "Config.ini"), kOld);
}

#endif  // !_WIN32

}  // namespace
}  // namespace tovane
