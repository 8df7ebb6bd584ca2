// Where the tool's output goes, and what it says when it does not arrive:
// the chart (history --svg) and the thumbnail (thumb OUT) written to a named
// pipe, to standard output ("-" or /dev/stdout), to a device, through a link,
// to a relative path; standard output on a full disk or a closed pipe; and
// the ranges and files too large to read. Every case runs the real tool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "cli_world.h"
#include "common/calendar_date.h"
#include "storage_viewer/bmp_file.h"

namespace tovane::test {
namespace {

namespace fs = std::filesystem;

// One day, 2016-03-01, with one order of two printed copies.
void OneDay(const TestShop& shop) {
  shop.AddOrder("20160301", 1, 2, {{"10x15", 2}});
  shop.WritePrintLog("20160301", {TestShop::LogRecord("1", "F", "10x15", "2")});
  Bgr24Image picture(10, 10);  // its thumbnail (105 x 105) fits in a pipe's buffer
  SaveBmpFile(shop.root() + "/in.bmp", picture.View());
}

// The two writers of a file the user names, with TARGET for the file; the
// shop's working folder is --dir, the tool starts in the shop's root.
std::vector<std::string> SvgArgs(const TestShop& shop, const std::string& target) {
  return {"history", "--from", "2016-03-01", "--to", "2016-03-01", "--svg", target, "--dir", shop.work_dir()};
}
std::vector<std::string> ThumbArgs(const TestShop& shop, const std::string& target) {
  return {"thumb", "in.bmp", target, "--dir", shop.work_dir()};
}

bool IsSvg(const std::string& bytes) {
  return bytes.starts_with("<?xml") && bytes.find("</svg>") != std::string::npos;
}
bool IsBmp(const std::string& bytes) { return bytes.starts_with("BM") && bytes.size() > 54; }

// What a writer does with each kind of target. The folder and the shop are
// fresh for every case; "out" is the target's name in the folder the tool
// is started from (the shop's root; --dir is the working folder).
TEST(CliOutputTargets, EachTargetIsWrittenAsItIsAndNeverReplaced) {
  struct Writer {
    const char* name;
    std::function<std::vector<std::string>(const TestShop&, const std::string&)> args;
    std::function<bool(const std::string&)> looks_right;
  };
  const Writer writers[] = {{"history --svg", SvgArgs, IsSvg}, {"thumb", ThumbArgs, IsBmp}};
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    {
      SCOPED_TRACE("a named pipe with a reader");
      TestShop shop;
      OneDay(shop);
      const std::string pipe = shop.root() + "/out";
      ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
      const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(reader, 0);
      const CliRun run = RunTovaneCli(w.args(shop, "out"), shop.root());
      std::string got(1 << 16, '\0');
      const ssize_t n = ::read(reader, got.data(), got.size());
      ::close(reader);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(w.looks_right(got.substr(0, n > 0 ? static_cast<size_t>(n) : 0)));
      struct stat st {};
      ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
      EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
    }
    for (const char* name : {"-", "/dev/stdout"}) {
      SCOPED_TRACE(name);
      TestShop shop;
      OneDay(shop);
      const CliRun run = RunTovaneCli(w.args(shop, name), shop.root());
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(w.looks_right(run.out)) << run.out.substr(0, 80);
      EXPECT_EQ(run.out.find("\tTotal\t"), std::string::npos) << "rows beside the chart";
      EXPECT_FALSE(fs::exists(shop.root() + "/-"));
    }
    {
      SCOPED_TRACE("a relative path with --dir");
      TestShop shop;
      OneDay(shop);
      const CliRun run = RunTovaneCli(w.args(shop, "out.file"), shop.root());
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(w.looks_right(shop.ReadFile(shop.root() + "/out.file")));
      EXPECT_FALSE(fs::exists(shop.work_dir() + "/out.file")) << "it landed in --dir";
    }
    {
      SCOPED_TRACE("a link to a file kept elsewhere");
      TestShop shop;
      OneDay(shop);
      shop.WriteFile(shop.root() + "/kept/chart", "old");
      fs::create_symlink(shop.root() + "/kept/chart", shop.root() + "/out");
      const CliRun run = RunTovaneCli(w.args(shop, "out"), shop.root());
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(fs::is_symlink(shop.root() + "/out"));
      EXPECT_TRUE(w.looks_right(shop.ReadFile(shop.root() + "/kept/chart")));
    }
    {
      SCOPED_TRACE("a folder");
      TestShop shop;
      OneDay(shop);
      fs::create_directories(shop.root() + "/out");
      const CliRun run = RunTovaneCli(w.args(shop, "out"), shop.root());
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
      EXPECT_TRUE(fs::is_directory(shop.root() + "/out"));
    }
  }
}

// The null device bound onto a file of the test's folder in a private mount
// namespace (the machine's /dev is never named as a target): the tool writes
// through it, exits 0, and the file is still a device afterwards. Replacing
// it would fail there (a mount point cannot be renamed over) and exit 1.
TEST(CliOutputTargets, ACharacterDeviceIsWrittenThroughAndStaysADevice) {
  for (const bool thumb : {false, true}) {
    SCOPED_TRACE(thumb ? "thumb" : "history --svg");
    TestShop shop;
    OneDay(shop);
    const std::string node = shop.root() + "/null";
    shop.WriteFile(node, "");
    const std::vector<std::string> wrapper = {
        "/usr/bin/unshare",
        "--user",
        "--map-root-user",
        "--mount",
        "/bin/sh",
        "-c",
        "mount --bind /dev/null \"$0\" || exit 99; \"$@\"; s=$?; stat -c %F \"$0\" >&2; exit $s",
        node};
    std::string why;
    if (!WrapperWorks({"/usr/bin/unshare", "--user", "--map-root-user", "--mount"}, &why))
      GTEST_SKIP() << why;
    const CliRun run =
        RunTovaneCli(thumb ? ThumbArgs(shop, node) : SvgArgs(shop, node), shop.root(), {"LC_ALL=C"}, wrapper);
    ASSERT_NE(run.status, 99) << "cannot bind the null device here: " << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("character special file"), std::string::npos) << run.err;
  }
}

// Standard output that does not take the output: the command fails with the
// system's reason, whatever the command. A closed pipe is reported, not a
// silent death by SIGPIPE (status -1 here).
TEST(CliOutputTargets, OutputThatDoesNotArriveFailsTheCommand) {
  struct Target {
    const char* name;
    std::function<int()> open;  // the descriptor the tool gets as its output
    const char* reason;
  };
  const Target targets[] = {
      {"a full disk (/dev/full)", [] { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); },
       "No space left on device"},
      {"a pipe whose reader is gone",
       [] {
         int ends[2];
         if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
         ::close(ends[0]);
         return ends[1];
       },
       "Broken pipe"},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"history", "--from", "2016-03-01", "--to", "2016-03-01", "--csv"},
      {"history", "--from", "2016-03-01", "--to", "2016-03-01", "--svg", "-"},
      {"table", "--date", "2016-03-01"},
      {"thumb", "in.bmp", "-"},
      {"--help"},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    for (const std::vector<std::string>& args : commands) {
      SCOPED_TRACE(args[0] + " " + args.back());
      TestShop shop;
      OneDay(shop);
      const int fd = t.open();
      ASSERT_GE(fd, 0) << std::strerror(errno);
      std::vector<std::string> with_dir = args;
      if (args[0] != "--help") with_dir.insert(with_dir.end(), {"--dir", shop.work_dir()});
      const CliRun run = RunTovaneCliWithOutput(with_dir, shop.root(), fd);
      ::close(fd);
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find(std::string("cannot write standard output: ") + t.reason), std::string::npos)
          << run.err;
    }
  }
}

// A range is read day by day: one beyond ten years is refused before a day
// is read, with exit 2 and the limit named; the longest allowed range runs.
TEST(CliOutputTargets, RangesBeyondTenYearsAreRefused) {
  TestShop shop;
  const CalendarDate from{2010, 1, 1};
  const struct {
    std::string from, to;
    int status;
  } cases[] = {
      {"0001-01-01", "9999-12-31", 2},
      {IsoTextOf(from), IsoTextOf(AddDays(from, 3660)), 2},
      {IsoTextOf(from), IsoTextOf(AddDays(from, 3659)), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " to " + c.to);
    const CliRun run =
        RunTovaneCli({"history", "--by", "month", "--from", c.from, "--to", c.to}, shop.work_dir());
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 2) {
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find("longer than 3660 days"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
  }
}

// The chart on standard output is the output: with --csv as well, both would
// claim it.
TEST(CliOutputTargets, TheChartAndCsvCannotBothHaveStandardOutput) {
  TestShop shop;
  const CliRun run = RunTovaneCli(
      {"history", "--from", "2016-03-01", "--to", "2016-03-01", "--svg", "-", "--csv"}, shop.work_dir());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("both want standard output"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tovane::test
