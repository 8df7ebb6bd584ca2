#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "common/dir_listing.h"
#include "common/file_access.h"
#include "common/paths.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

TEST(ToSystemPath, BackslashesAndNetworkPaths) {
#if !defined(_WIN32)
  struct Case {
    const char* stored;
    const char* root;
    const char* want;
  } cases[] = {
      {"D:\\Storage\\", "/mnt/", "D:/Storage/"},
      {"/srv/storage/", "/mnt/", "/srv/storage/"},
      {"\\\\PC\\QDWatch\\RDStatus.sts", "/mnt/", "/mnt/PC/QDWatch/RDStatus.sts"},
      {"\\\\PC\\QDWatch\\", "/media/shares", "/media/shares/PC/QDWatch/"},
      {"\\\\\\QDWatch\\", "/mnt/", "/mnt//QDWatch/"},  // empty host name stays unreachable
      {"rel\\dir", "/mnt/", "rel/dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(ToSystemPath(c.stored, c.root), c.want);
  }
  SetNetworkRoot("/tmp/net");
  EXPECT_EQ(GetNetworkRoot(), "/tmp/net/");
  EXPECT_EQ(ToSystemPath("\\\\H\\S\\f"), "/tmp/net/H/S/f");
  SetNetworkRoot(kDefaultNetworkRoot);
#else
  EXPECT_EQ(ToSystemPath("\\\\PC\\QDWatch\\"), "\\\\PC\\QDWatch\\");
#endif
}

TEST(MatchesPattern, WildcardsIgnoreCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool want;
  } cases[] = {
      {"a.ppc", "*.ppc", true},     {"A.PPC", "*.ppc", true},     {"a.ppcx", "*.ppc", false},
      {".ppc", "*.ppc", true},      {"ab.src", "a?.src", true},   {"a.src", "a?.src", false},
      {"0120160305", "0120160305*", true}, {"0120160306", "0120160305*", false},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false}, {"", "*", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.want);
  }
}

// Names fold as the printer's NTFS volume folds them: the letters of
// Windows-1252, not ASCII alone. Each row holds two names in the volume's
// order (or equal without regard to case).
TEST(NameCase, FoldsAndOrdersTheLettersOfWindows1252) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;  // else a comes before b
  } cases[] = {
      {"\xC3\xA9" "a.ppc", "\xC3\x89" "A.PPC", true},      // éa.ppc, ÉA.PPC
      {"\xC3\xA4", "\xC3\x84", true},                   // ä Ä
      {"\xC3\xB8", "\xC3\x98", true},                   // ø Ø
      {"\xC3\xBE", "\xC3\x9E", true},                   // þ Þ
      {"\xC3\xBF", "\xC5\xB8", true},                   // ÿ Ÿ
      {"\xC5\xA1", "\xC5\xA0", true},                   // š Š
      {"\xC5\x93", "\xC5\x92", true},                   // œ Œ
      {"\xC5\xBE", "\xC5\xBD", true},                   // ž Ž
      {"\xC3\xA9" "a.ppc", "\xC3\x89" "b.ppc", false},     // éa before Éb
      {"\xC5\xB8" "a", "\xC3\xBF" "b", false},          // Ÿa before ÿb
      {"fa", "\xC3\xA9" "a", false},                      // F before É
      {"Z", "_", false},                                   // folded to upper, as the volume does
      {"\xC3\x97", "\xC3\xB7", false},                  // × and ÷ are no letters
      {"SS", "\xC3\x9F", false},                          // ß has no upper case here
      {"\xC2\xB5", "\xCE\x9C", false},                  // nor µ: it is not Greek Μ
      {"\xF0\x9F\x98\x80", "\xEE\x80\x80", false},     // U+1F600 before U+E000, as UTF-16 orders them
      {"\xC3\xA9", "\xC3\x89x", false},                 // a name before its longer equal
      {"\xC3\xA9", "\xE9", false},                       // a stray byte is no é, and comes last
      {"\xC9", "\xE9", false},                            // stray bytes do not fold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(NamesEqualIgnoringCase(c.a, c.b), c.equal);
    EXPECT_EQ(NamesEqualIgnoringCase(c.b, c.a), c.equal);
    EXPECT_EQ(MatchesPattern(c.a, c.b), c.equal);
    EXPECT_EQ(CompareNamesIgnoringCase(c.a, c.b) == 0, c.equal);
    if (!c.equal) {
      EXPECT_TRUE(PrinterNameLess(c.a, c.b));
      EXPECT_FALSE(PrinterNameLess(c.b, c.a));
    }
  }
}

TEST(MatchesPattern, AQuestionMarkTakesOneCharacter) {
  struct Case {
    const char* name;
    const char* pattern;
    bool want;
  } cases[] = {
      {"\xC3\xA9.src", "?.src", true},            // é is one character of two bytes
      {"\xC3\xA9\xC3\xA9.src", "?.src", false},
      {"\xF0\x9F\x98\x80.src", "?.SRC", true},   // four bytes
      {"\xE9.src", "?.src", true},                 // a stray byte counts as one
      {"x\xC3\x89.PPC", "*\xC3\xA9.ppc", true},
      {"x\xC3\xA9y.ppc", "*\xC3\xA9.ppc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.want);
  }
}

TEST(ListFolder, PrinterOrderWithFoldersMarked) {
  testing::TempDir dir;
  std::vector<std::string> files = {"b.ppc", "A.ppc", "_x", "C.src", ".hidden"};
  std::vector<std::string> want = {".hidden", "A.ppc", "b.ppc", "C.src", "d.ppc", "_x"};
#if !defined(_WIN32)
  // Names that differ only in case are two files here, ordered by bytes. On
  // Windows they would be one file, so that tie cannot arise there.
  files.push_back("a.PPC");
  want.insert(want.begin() + 2, "a.PPC");
#endif
  for (const std::string& f : files) testing::WriteBytes(dir / f, "x");
  std::filesystem::create_directory(dir / "d.ppc");
  const auto listing = ListFolder(dir.str());
  std::vector<std::string> names;
  for (const auto& e : listing) names.push_back(e.name);
  // Case folded to upper like the volume's order (an NTFS volume lists
  // exactly so), ties by bytes.
  EXPECT_EQ(names, want);
  EXPECT_TRUE(FindName(listing, "D.PPC")->is_dir);
  EXPECT_FALSE(FindName(listing, "c.SRC")->is_dir);
  EXPECT_EQ(FindName(listing, "nothing"), nullptr);
  EXPECT_TRUE(ListFolder(dir.str() + "missing/").empty());
  // A stored Windows-style path with backslashes lists the same folder.
  EXPECT_EQ(ListFolder(dir.path().string() + "\\").size(), listing.size());
}

// "Does not exist" and "cannot be read" are different answers: only the
// first may pass for an empty folder or an absent file.
TEST(TryListFolder, TellsMissingFromUnreadable) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "sub" / "B.txt", "x");
  testing::WriteBytes(dir / "sub" / "a.txt", "x");
  const FolderListing ok = TryListFolder(dir.str() + "sub");
  EXPECT_EQ(ok.status, FolderListing::Status::kOk);
  ASSERT_EQ(ok.entries.size(), 2u);
  EXPECT_EQ(ok.entries[0].name, "a.txt");
  EXPECT_EQ(TryListFolder(dir.str() + "none").status, FolderListing::Status::kMissing);
  EXPECT_EQ(ProbePath(dir.str() + "none").kind, PathKind::kMissing);
  EXPECT_EQ(ProbePath(dir.str() + "sub").kind, PathKind::kFolder);
  EXPECT_EQ(ProbePath(dir.str() + "sub/a.txt").kind, PathKind::kFile);
  EXPECT_EQ(ProbePath(dir.str() + "sub/a.txt/x").kind, PathKind::kMissing);  // a path through a file
#if !defined(_WIN32)
  std::filesystem::create_symlink(dir / "loop", dir / "loop");
  const FolderListing loop = TryListFolder(dir.str() + "loop");
  EXPECT_EQ(loop.status, FolderListing::Status::kError);
  EXPECT_EQ(loop.reason, "Too many levels of symbolic links");
  EXPECT_TRUE(loop.entries.empty());
  EXPECT_EQ(ProbePath(dir.str() + "loop").kind, PathKind::kError);
  EXPECT_EQ(TryListFolder(dir.str() + "sub/a.txt").status, FolderListing::Status::kError);
  EXPECT_TRUE(ListFolder(dir.str() + "loop").empty());  // the old answer for callers that do not care
#endif
}

TEST(ListFolder, AccentedNamesInTheVolumesOrder) {
  testing::TempDir dir;
  const std::vector<std::string> want = {"fa.ppc", "\xC3\xA9" "a.ppc", "\xC3\x89" "b.ppc", "\xC5\xB8" "c.ppc",
                                         "\xC3\xBF" "d.ppc"};  // fa, éa, Éb, Ÿc, ÿd
  for (auto it = want.rbegin(); it != want.rend(); ++it) testing::WriteBytes(dir.path() / testing::Utf8Name(*it), "x");
  const auto listing = ListFolder(dir.str());
  std::vector<std::string> names;
  for (const auto& e : listing) names.push_back(e.name);
  EXPECT_EQ(names, want);
  const DirEntry* found = FindName(listing, "\xC3\x89" "A.PPC");  // ÉA.PPC
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, want[1]);
}

TEST(FileAccess, RangesExistenceAndDeletion) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "f.bin", "0123456789");
  const std::string f = dir.str() + "f.bin";
  EXPECT_EQ(ReadFileRange(f, 2, 3), "234");
  EXPECT_EQ(ReadFileRange(f, 8, 5), "89");
  EXPECT_EQ(ReadFileRange(f, 20, 5), "");
  EXPECT_EQ(ReadFileRange(dir.str() + "nope", 0, 1), std::nullopt);
  EXPECT_EQ(ReadFileRange(dir.str(), 0, 1), std::nullopt);  // a folder is no file
  EXPECT_TRUE(FileExists(f));
  EXPECT_FALSE(FileExists(dir.str()));
  EXPECT_TRUE(FolderExists(dir.str()));
  EXPECT_THROW(ReadWholeFile(f, Sharing::kShareRead, 4), FileError);
  EXPECT_THROW(WriteWholeFile(dir.str() + "no/such/folder/x", "y"), FileError);
#if !defined(_WIN32)
  // A named pipe where a file should be is no file: it must not hang a read.
  const std::string fifo = dir.str() + "pipe.ppc";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadFileRange(fifo, 0, 256), std::nullopt);
  EXPECT_THROW(ReadWholeFile(fifo), FileError);
  std::string reason;
  EXPECT_EQ(DeleteFileAt(dir.str() + "pipe.ppc", reason), DeleteOutcome::kDeleted);
#else
  std::string reason;
#endif
  EXPECT_TRUE(DeleteFileAt(f));
  EXPECT_FALSE(DeleteFileAt(f));
  EXPECT_EQ(DeleteFileAt(f, reason), DeleteOutcome::kMissing);
  std::filesystem::create_directory(dir / "folder");
  EXPECT_EQ(DeleteFileAt(dir.str() + "folder", reason), DeleteOutcome::kFailed);
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace tovane
