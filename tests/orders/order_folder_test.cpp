/*
 * Checks how a folder of small files becomes a TOrder: .ppc files name the paper collections, a
 * .src and an .out of one stem make an image, and the images' copies are summed per format name.
 * The byte parsers are tried first on bare strings, then the TOrder constructor on files in a
 * temporary folder, then GetFileNameFromSRCFile on single files. Constructing the order does the
 * reading, so the tests write their files before it and look only at its lists after it. The
 * closing test feeds random files and checks rules that hold for any input instead of exact
 * results.
 */
#include "orders/order_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "common/code_page.h"
#include "common/file_access.h"
#include "orders/order_world.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

using testing::OrderImage;
using testing::MakeUnopenableFile;
using testing::OutBytes;
using testing::PpcBytes;
using testing::SrcBytes;
using testing::TempDir;
using testing::WriteBytes;

using Formats = std::vector<std::pair<std::string, int64_t>>;

// Keeps the order of FormatAndCountList, so comparing the result checks which format came first as
// well as the sums.
Formats FormatsOf(const TOrder& order) {
  Formats result;
  for (const TFormatAndCopies& f : order.FormatAndCountList) result.emplace_back(f.FormatName, f.TotalCopies);
  return result;
}

TEST(OrderFileParsers, BytesToFields) {
  // A name needs a full 256 bytes: one byte less gives no value at all, which differs from the
  // empty name that a leading zero byte gives below.
  EXPECT_EQ(ParsePpcFormatName(std::string(255, 'A')), std::nullopt);
  EXPECT_EQ(ParsePpcFormatName(std::string(256, 'A')), std::string(256, 'A'));
  // The explicit lengths keep the zero inside the literal: 7 + 249 makes the 256 bytes the parser
  // wants, and the name ends at the zero.
  EXPECT_EQ(ParsePpcFormatName(std::string("A4\0junk", 7) + std::string(249, 'x')), "A4");
  EXPECT_EQ(ParsePpcFormatName(std::string("\0A4", 3) + std::string(253, 'x')), "");
  // ANSI (Windows-1252) 0xE9 is e-acute.
  EXPECT_EQ(ParsePpcFormatName(PpcBytes("Mat\xE9")), "Mat\xC3\xA9");

  EXPECT_EQ(ParseOutRecord("abc"), std::nullopt);
  // Two little-endian 16-bit numbers, copies first: 34 12 reads as 0x1234. FF FF must come out as
  // 65535, not as -1.
  const std::optional<OutRecord> out = ParseOutRecord(std::string("\x34\x12\xFF\xFF", 4));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->copies, 0x1234);
  EXPECT_EQ(out->paper_collection_number, 0xFFFF);

  EXPECT_EQ(ParseSrcRealFileName(""), "");
  EXPECT_EQ(ParseSrcRealFileName(std::string("ab\0cd", 5)), "ab");
  // Without a zero byte the name stops at 255 characters, the limit the random test relies on too.
  EXPECT_EQ(ParseSrcRealFileName(std::string(300, 'n')), std::string(255, 'n'));
}

TEST(TOrder, ReadsAFolderAsThePrinterLeftIt) {
  TempDir dir;
  const auto folder = dir / "order";
  // The listing ignores case, so a.ppc is collection 1 and B.PPC collection 2. Sorted by plain
  // bytes, B would come first and every image's number would point to the other paper.
  WriteBytes(folder / "a.ppc", PpcBytes("10x15"));
  WriteBytes(folder / "B.PPC", PpcBytes("A4 Mat\xE9"));
  // Images in listing order IMG1, img2, IMG3, with companions in other cases.
  WriteBytes(folder / "IMG1.src", SrcBytes("holiday.jpg"));
  // 3 copies on collection 2. Numbers in the file count from 1 and the list from 0, hence the
  // PaperCollectionIndex of 1 expected below.
  WriteBytes(folder / "IMG1.OUT", OutBytes(3, 2));
  WriteBytes(folder / "img1thm.BMP", "BM");
  WriteBytes(folder / "img2.SRC", SrcBytes("beach.jpg"));
  WriteBytes(folder / "img2.out", OutBytes(5, 1));
  WriteBytes(folder / "IMG3.src", SrcBytes("dog.jpg"));
  WriteBytes(folder / "Img3.Out", OutBytes(2, 2));

  const TOrder order(dir.str() + "order/");
  EXPECT_EQ(order.FolderName, dir.str() + "order/");
  ASSERT_EQ(order.PaperCollectionList.size(), 2u);
  EXPECT_EQ(order.PaperCollectionList[0].FormatName, "10x15");
  // The list holds the name in UTF-8 while the image keeps the single byte E9, so the two can only
  // be compared after a conversion.
  EXPECT_EQ(order.PaperCollectionList[1].FormatName, "A4 Mat\xC3\xA9");

  ASSERT_EQ(order.FileImageList.size(), 3u);
  const TFileImage& first = order.FileImageList[0];
  EXPECT_EQ(first.RealFileName, "holiday.jpg");
  EXPECT_EQ(first.Copies, 3);
  EXPECT_EQ(first.PaperCollectionIndex, 1);
  EXPECT_EQ(first.PaperCollectionName, "A4 Mat\xE9");  // 8-bit, as the model keeps it
  EXPECT_EQ(first.ThumbFileName, dir.str() + "order/img1thm.BMP");  // the spelling on disk
  EXPECT_EQ(order.FileImageList[1].RealFileName, "beach.jpg");
  // Without a thumbnail the path is still filled in, from the image's stem and "Thm.bmp", so a
  // path that is not empty does not prove that the file exists.
  EXPECT_EQ(order.FileImageList[1].ThumbFileName, dir.str() + "order/img2Thm.bmp");  // none on disk
  EXPECT_EQ(order.FileImageList[2].PaperCollectionName, "A4 Mat\xE9");

  // IMG1 and IMG3 give 3 + 2 = 5 on the second collection, img2 gives 5 on the first. The A4 entry
  // leads because the first image uses it, not because of the .ppc order.
  EXPECT_EQ(FormatsOf(order), (Formats{{"A4 Mat\xC3\xA9", 5}, {"10x15", 5}}));
  EXPECT_TRUE(order.MediaType.empty());
}

// Each case writes a few files into a fresh order folder and checks the
// images' real names and the per-format totals.
struct FolderCase {
  const char* name;
  // Gets the order folder already created, so a case only has to add its files.
  std::function<void(const std::filesystem::path&)> write;
  std::vector<std::string> images;  // RealFileName in list order
  Formats formats;
};

TEST(TOrder, EdgeCases) {
  const FolderCase cases[] = {
      {"no .ppc: every collection number is out of range",
       [](const auto& f) {
         WriteBytes(f / "a.src", SrcBytes("a"));
         WriteBytes(f / "a.out", OutBytes(1, 1));
       },
       {},
       {}},
      {"collection number 0 drops the image, the count designates the last, beyond it drops",
       [](const auto& f) {
         WriteBytes(f / "1.ppc", PpcBytes("P1"));
         WriteBytes(f / "2.ppc", PpcBytes("P2"));
         WriteBytes(f / "a.src", SrcBytes("zero"));
         WriteBytes(f / "a.out", OutBytes(1, 0));
         WriteBytes(f / "b.src", SrcBytes("last"));
         // With two collections the number 2 becomes index 1, the last valid one; usable numbers
         // run from 1 to the count.
         WriteBytes(f / "b.out", OutBytes(4, 2));
         WriteBytes(f / "c.src", SrcBytes("beyond"));
         WriteBytes(f / "c.out", OutBytes(1, 3));
       },
       {"last"},
       {{"P2", 4}}},
      {"0 copies are listed and make a 0 total",
       [](const auto& f) {
         WriteBytes(f / "1.ppc", PpcBytes("P1"));
         WriteBytes(f / "a.src", SrcBytes("a"));
         WriteBytes(f / "a.out", OutBytes(0, 1));
       },
       {"a"},
       {{"P1", 0}}},
      {"two .ppc of one name give one entry",
       [](const auto& f) {
         WriteBytes(f / "1.ppc", PpcBytes("A4"));
         WriteBytes(f / "2.ppc", PpcBytes("A4"));
         WriteBytes(f / "a.src", SrcBytes("a"));
         WriteBytes(f / "a.out", OutBytes(2, 1));
         WriteBytes(f / "b.src", SrcBytes("b"));
         // Images a and b point to different collections, yet the totals go by name: 2 + 3 = 5
         // under a single A4.
         WriteBytes(f / "b.out", OutBytes(3, 2));
       },
       {"a", "b"},
       {{"A4", 5}}},
      {"A4 and a4 are two entries",
       [](const auto& f) {
         WriteBytes(f / "1.ppc", PpcBytes("A4"));
         WriteBytes(f / "2.ppc", PpcBytes("a4"));
         WriteBytes(f / "a.src", SrcBytes("a"));
         // Number 2 is a4, and as image a is listed first, a4 heads the totals although its .ppc
         // comes second.
         WriteBytes(f / "a.out", OutBytes(2, 2));
         WriteBytes(f / "b.src", SrcBytes("b"));
         WriteBytes(f / "b.out", OutBytes(3, 1));
       },
       {"a", "b"},
       {{"a4", 2}, {"A4", 3}}},
      {"a .ppc of 255 bytes is left out and the later ones move up",
       [](const auto& f) {
         WriteBytes(f / "1.ppc", std::string(255, 'S'));
         WriteBytes(f / "2.ppc", PpcBytes("Second"));
         WriteBytes(f / "a.src", SrcBytes("a"));
         WriteBytes(f / "a.out", OutBytes(1, 1));
         WriteBytes(f / "b.src", SrcBytes("b"));
         // The 255-byte file takes no number, so "Second" is collection 1 and number 2 lies past
         // the end of the list: b is dropped.
         WriteBytes(f / "b.out", OutBytes(1, 2));
       },
       {"a"},
       {{"Second", 1}}},
      {"a .ppc of 256 bytes without a zero gives a 256-character name",
       [](const auto& f) {
         // The name takes the first 256 bytes only; what follows them must not leak into it.
         WriteBytes(f / "1.ppc", std::string(256, 'L') + "beyond");
         WriteBytes(f / "a.src", SrcBytes("a"));
         WriteBytes(f / "a.out", OutBytes(1, 1));
       },
       {"a"},
       {{std::string(256, 'L'), 1}}},
      {"short .src files give short or empty names, the image is still listed",
       [](const auto& f) {
         WriteBytes(f / "1.ppc", PpcBytes("P"));
         // The name starts after 24 bytes, so this file still yields "abcdef". Exactly 24 bytes,
         // or none, leave an empty name, and each image still adds its copy to the total of 3.
         WriteBytes(f / "a.src", std::string(24, 'h') + "abcdef");
         WriteBytes(f / "a.out", OutBytes(1, 1));
         WriteBytes(f / "b.src", std::string(24, 'h'));
         WriteBytes(f / "b.out", OutBytes(1, 1));
         WriteBytes(f / "c.src", "");
         WriteBytes(f / "c.out", OutBytes(1, 1));
       },
       {"abcdef", "", ""},
       {{"P", 3}}},
      {"folders named like files are ignored",
       [](const auto& f) {
         // The folder must not use up a collection number: if it did, Z would be number 2 and
         // image b, which asks for 1, would miss it.
         std::filesystem::create_directories(f / "dir.ppc");
         std::filesystem::create_directories(f / "dir.src");
         WriteBytes(f / "z.ppc", PpcBytes("Z"));
         WriteBytes(f / "dir.out", OutBytes(1, 1));
         WriteBytes(f / "a.src", SrcBytes("a"));
         // A folder in place of the .out leaves image a without a record, so it is dropped as if
         // the .out were missing.
         std::filesystem::create_directories(f / "a.out");
         WriteBytes(f / "b.src", SrcBytes("b"));
         WriteBytes(f / "b.out", OutBytes(7, 1));
       },
       {"b"},
       {{"Z", 7}}},
      {"a .src without .out is dropped, an .out without .src is never read",
       [](const auto& f) {
         WriteBytes(f / "1.ppc", PpcBytes("P"));
         WriteBytes(f / "a.src", SrcBytes("a"));
         WriteBytes(f / "orphan.out", OutBytes(9, 1));
       },
       {},
       {}},
      {"an .out shorter than 22 bytes drops the image",
       [](const auto& f) {
         WriteBytes(f / "1.ppc", PpcBytes("P"));
         WriteBytes(f / "a.src", SrcBytes("a"));
         // One byte short loses the whole image, while extra bytes at the end, as in b.out, do no
         // harm.
         WriteBytes(f / "a.out", OutBytes(1, 1).substr(0, 21));
         WriteBytes(f / "b.src", SrcBytes("b"));
         WriteBytes(f / "b.out", OutBytes(1, 1) + "more");
       },
       {"b"},
       {{"P", 1}}},
      {"files that exist but cannot be opened are left out",
       [](const auto& f) {
         // An unopenable .ppc takes no number either, so "Readable" is collection 1. Image b then
         // fails for its .src and c for its .out, which leaves a alone.
         MakeUnopenableFile(f / "1.ppc");
         WriteBytes(f / "2.ppc", PpcBytes("Readable"));
         WriteBytes(f / "a.src", SrcBytes("a"));
         WriteBytes(f / "a.out", OutBytes(1, 1));
         MakeUnopenableFile(f / "b.src");
         WriteBytes(f / "b.out", OutBytes(1, 1));
         WriteBytes(f / "c.src", SrcBytes("c"));
         MakeUnopenableFile(f / "c.out");
       },
       {"a"},
       {{"Readable", 1}}},
      {"images follow the listing (case-insensitive), formats their first image",
       [](const auto& f) {
         WriteBytes(f / "1.ppc", PpcBytes("P1"));
         WriteBytes(f / "2.ppc", PpcBytes("P2"));
         WriteBytes(f / "b.src", SrcBytes("b"));
         WriteBytes(f / "b.out", OutBytes(1, 1));
         WriteBytes(f / "A.src", SrcBytes("A"));
         WriteBytes(f / "A.out", OutBytes(2, 2));
         WriteBytes(f / "C.src", SrcBytes("C"));
         // C.src pairs with c.OUT despite the case. P2 leads the totals because A comes first, and
         // P1 sums b and C: 1 + 4 = 5.
         WriteBytes(f / "c.OUT", OutBytes(4, 1));
       },
       {"A", "b", "C"},
       {{"P2", 2}, {"P1", 5}}},
      {"accented names number the collections and pair the images as the volume folds them",
       [](const auto& f) {
         using testing::Utf8Name;
         // The literal is split because the b would otherwise be read as another hex digit of the
         // escape. With É and é folded together the next letter decides, so éa.ppc is collection
         // 1; by plain bytes Éb.ppc would be.
         WriteBytes(f / Utf8Name("\xC3\x89" "b.ppc"), PpcBytes("Second"));  // Éb.ppc
         WriteBytes(f / Utf8Name("\xC3\xA9" "a.ppc"), PpcBytes("First"));   // éa.ppc
         WriteBytes(f / Utf8Name("\xC3\xB8.src"), SrcBytes("o-slash"));      // ø.src
         WriteBytes(f / Utf8Name("\xC3\x98.OUT"), OutBytes(3, 1));           // Ø.OUT
       },
       {"o-slash"},
       {{"First", 3}}},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, since the cases reuse file names and a leftover .ppc would shift
    // the collection numbers.
    TempDir dir;
    std::filesystem::create_directories(dir / "o");
    c.write(dir / "o");
    const TOrder order(dir.str() + "o/");
    std::vector<std::string> names;
    for (const TFileImage& image : order.FileImageList) names.push_back(image.RealFileName);
    EXPECT_EQ(names, c.images);
    EXPECT_EQ(FormatsOf(order), c.formats);
  }
}

// The thumbnail's path keeps the name's bytes as the folder listed them, so
// the file opens as it stands: accented names, and on Linux names that are no
// UTF-8 at all (a share mounted with another character set lists Latin-1
// bytes).
TEST(TOrder, ThumbnailPathKeepsTheListedBytes) {
  struct Case {
    const char* name;
    std::string stem;   // of the .src and .out
    std::string thumb;  // the thumbnail's name on disk
  } cases[] = {
      {"accented, in another case", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89thm.BMP"},  // été / ÉTÉthm.BMP
      {"beyond the code page", "\xE6\x9D\xB1", "\xE6\x9D\xB1Thm.bmp"},                    // 東
#if !defined(_WIN32)
      {"Latin-1 bytes, no UTF-8", "\xE9t\xE9", "\xE9t\xE9Thm.bmp"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto folder = dir / "o";
    std::filesystem::create_directories(folder);
    WriteBytes(folder / "1.ppc", PpcBytes("P"));
    WriteBytes(folder / testing::Utf8Name(c.stem + ".src"), SrcBytes("img"));
    WriteBytes(folder / testing::Utf8Name(c.stem + ".out"), OutBytes(1, 1));
    WriteBytes(folder / testing::Utf8Name(c.thumb), "BM-thumbnail");
    const TOrder order(dir.str() + "o/");
    // Must be an ASSERT: the next line takes element 0, which does not exist if the image was
    // dropped.
    ASSERT_EQ(order.FileImageList.size(), 1u);
    const std::string& path = order.FileImageList[0].ThumbFileName;
    EXPECT_EQ(path, dir.str() + "o/" + c.thumb);
    // Opening the path exactly as stored shows that its bytes name the file on disk. The range
    // asks for more than the file holds and gets just its 12 bytes.
    EXPECT_EQ(ReadFileRange(path, 0, 64), "BM-thumbnail");
  }
}

// A folder that is not there raises no error; the empty lists alone do not tell it from a folder
// without files.
TEST(TOrder, MissingFolderGivesEmptyLists) {
  TempDir dir;
  const TOrder order(dir.str() + "nowhere/");
  EXPECT_TRUE(order.PaperCollectionList.empty());
  EXPECT_TRUE(order.FileImageList.empty());
  EXPECT_TRUE(order.FormatAndCountList.empty());
}

// A backslash must work as the closing separator on Linux too, where it is otherwise an ordinary
// character of a file name.
TEST(TOrder, StoredPathWithBackslashes) {
  TempDir dir;
  WriteBytes(dir / "o" / "x.ppc", PpcBytes("P"));
  WriteBytes(dir / "o" / "x.src", SrcBytes("x"));
  WriteBytes(dir / "o" / "x.out", OutBytes(6, 1));
  const TOrder order(dir.str() + "o\\");
  EXPECT_EQ(FormatsOf(order), (Formats{{"P", 6}}));
}

// Stricter than TOrder, which silently leaves out an image whose .src cannot be opened: here that
// throws FileError. A file too short to hold a name is no failure and gives an empty one.
TEST(GetFileNameFromSRCFile, FailsOnlyWhenTheFileCannotBeOpened) {
  TempDir dir;
  WriteBytes(dir / "a.src", SrcBytes("name.jpg"));
  EXPECT_EQ(GetFileNameFromSRCFile(dir.str() + "a.src"), "name.jpg");
  WriteBytes(dir / "short.src", "tiny");
  EXPECT_EQ(GetFileNameFromSRCFile(dir.str() + "short.src"), "");
  std::filesystem::create_directories(dir / "folder.src");
  EXPECT_THROW(GetFileNameFromSRCFile(dir.str() + "folder.src"), FileError);
  EXPECT_THROW(GetFileNameFromSRCFile(dir.str() + "missing.src"), FileError);
}

// Random folders of the printer's file kinds, with names in any case, sizes
// around the boundaries and garbage bytes: construction must always finish and
// the model's invariants must hold.
TEST(TOrder, SurvivesGarbageFolders) {
  // The fixed seed repeats the same folders on each run of a build, so a failing round can be run
  // again.
  std::mt19937 rng(20240115);
  const char* stems[] = {"a", "A", "b", "IMG1", "img1"};
  const char* exts[] = {".ppc", ".PPC", ".src", ".SRC", ".out", ".OuT", "Thm.bmp", ".ord"};
  const char* format_names[] = {"A4", "a4", "10x15", "Mat\xE9", "\x81\x8D\xFF", ""};
  // Sizes lie on both sides of the reader's limits: 22 bytes for an .out, 24 before the name in a
  // .src, 256 for a .ppc.
  const size_t sizes[] = {0, 1, 17, 21, 22, 23, 24, 25, 255, 256, 257, 300, 4096};
  auto garbage = [&] {
    std::string bytes(sizes[rng() % std::size(sizes)], '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    return bytes;
  };
  size_t images_seen = 0;
#if defined(_WIN32)
  // Names that differ only in case are one file on Windows, so fewer images
  // come about per round there.
  constexpr int kRounds = 450;
#else
  constexpr int kRounds = 150;
#endif
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    const auto folder = dir / "o";
    std::filesystem::create_directories(folder);
    const int files = static_cast<int>(rng() % 16);
    for (int i = 0; i < files; ++i) {
      const std::string ext = exts[rng() % std::size(exts)];
      const std::string name = stems[rng() % std::size(stems)] + ext;
      std::error_code ec;
      // Skips a name already taken, which on a volume that ignores case includes other spellings;
      // the name may belong to a folder, where no file could be written.
      if (std::filesystem::exists(folder / name, ec)) continue;
      // Of ten kinds, 0 makes a folder, 1 to 3 leave pure garbage, 4 to 8 write a well-formed file
      // and 9 changes that file's length.
      const unsigned kind = rng() % 10;
      if (kind == 0) {
        std::filesystem::create_directories(folder / name);
        continue;
      }
      std::string bytes = garbage();
      // Mostly well-formed files, cut or extended now and then, so the
      // garbage reaches every path of the reader.
      if (kind >= 4) {
        if (ext == ".ppc" || ext == ".PPC") bytes = PpcBytes(format_names[rng() % std::size(format_names)]);
        if (ext == ".src" || ext == ".SRC") bytes = SrcBytes("image");
        // Numbers 0 to 3 against a handful of collections hit zero, valid and too large ones
        // alike.
        if (ext == ".out" || ext == ".OuT") bytes = OutBytes(static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng() % 4));
        // The new length is anything from 0 to 7 bytes more than before, so the file is cut or
        // padded with EE bytes.
        if (kind == 9) bytes.resize(rng() % (bytes.size() + 8), '\xEE');
      }
      WriteBytes(folder / name, bytes);
    }
    const TOrder order(dir.str() + "o/");
    int64_t copies = 0;
    for (const TFileImage& image : order.FileImageList) {
      // An ASSERT, because the index is used on the list right after; a bad one must end the test
      // before it reads out of bounds.
      ASSERT_LT(image.PaperCollectionIndex, order.PaperCollectionList.size());
      EXPECT_EQ(AnsiToUtf8(image.PaperCollectionName),
                order.PaperCollectionList[image.PaperCollectionIndex].FormatName);
      EXPECT_LE(image.RealFileName.size(), 255u);
      copies += image.Copies;
    }
    int64_t totals = 0;
    std::set<std::string> names;
    for (const TFormatAndCopies& f : order.FormatAndCountList) {
      // Names are compared with their case, so A4 and a4 may both appear, but the same spelling
      // only once.
      EXPECT_TRUE(names.insert(f.FormatName).second) << "duplicate format " << f.FormatName;
      totals += f.TotalCopies;
    }
    // Each listed image's copies must land in exactly one format: a lost or doubled image would
    // make the two sums differ.
    EXPECT_EQ(totals, copies);
    images_seen += order.FileImageList.size();
  }
  // The garbage must reach the image path often enough to mean something.
  EXPECT_GT(images_seen, 20u);
}

}  // namespace
}  // namespace tovane
