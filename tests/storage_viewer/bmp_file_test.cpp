/*
 * Checks decoding, encoding, saving and loading of BMP images against bytes assembled by hand. A
 * chained description of a bitmap goes through a builder that returns the finished file as a
 * string, and the decoded image is compared with one made from literal pixel rows. One table of
 * fixtures feeds three tests: plain decoding, cutting the file at successive lengths, and random
 * damage. A refusal must surface as BmpError, so other exception types count as failures when
 * decoding. The encoder is pinned to literal bytes first and then checked by round trips through
 * the decoder.
 */
#include "storage_viewer/bmp_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <typeinfo>
#include <vector>

#include "storage_viewer/image_printer.h"

namespace tovane {
namespace {

using Bytes = std::vector<uint8_t>;
using Pixel = std::array<uint8_t, 3>;  // blue, green, red

// Writes the low byte first, as BMP fields are little-endian. Bits above the low 16 are dropped,
// so a negative size cast to unsigned keeps its two's complement form in a 16-bit field.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, which keeps the whole value little-endian: 0x80000000 becomes 0, 0, 0,
// 0x80.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The parts of a bitmap file that the cases vary; the builder writes them in
// file order and points the file header at the pixels.
struct BmpParts {
  // The defaults describe an uncompressed 24-bit, 3 x 2 bitmap, so a case states just what differs
  // from that.
  uint32_t header_size = 40;
  int32_t width = 3;
  // Positive means the bottom row is stored first, negative means the top row is; -2 is still two
  // rows.
  int32_t height = 2;
  uint16_t bits = 24;
  uint32_t compression = 0;
  // Not derived from the palette's size, so a case can claim 200 entries while supplying 16 bytes
  // of them.
  uint32_t colors_used = 0;
  std::vector<uint32_t> masks;  // red, green, blue[, alpha]: in the header from 52 bytes on, else after it
  Bytes palette;                // raw entries (4 bytes each, 3 for the 12-byte header)
  Bytes pixels;                 // raw rows, as stored, with their padding

  // Each setter returns the object itself so that calls can be chained on a temporary. Copy the
  // result, as the cases do; a reference kept to it would dangle once the full expression ends.
  BmpParts& HeaderSize(uint32_t v) {
    header_size = v;
    return *this;
  }
  BmpParts& Width(int32_t v) {
    width = v;
    return *this;
  }
  BmpParts& Height(int32_t v) {
    height = v;
    return *this;
  }
  BmpParts& Bits(uint16_t v) {
    bits = v;
    return *this;
  }
  BmpParts& Compression(uint32_t v) {
    compression = v;
    return *this;
  }
  BmpParts& ColorsUsed(uint32_t v) {
    colors_used = v;
    return *this;
  }
  BmpParts& Masks(std::vector<uint32_t> v) {
    masks = std::move(v);
    return *this;
  }
  BmpParts& Palette(Bytes v) {
    palette = std::move(v);
    return *this;
  }
  BmpParts& Pixels(Bytes v) {
    pixels = std::move(v);
    return *this;
  }
};

// The info header is assembled before the file header because its final length, masks included,
// decides the pixel offset. With a 40-byte header and three masks the info part is 52 bytes, so
// without a palette the pixels start at 14 + 52 = 66. A larger header is filled with zeros up to
// header_size. Nothing is validated, which lets the refusal cases build contradictory files.
std::string BuildBmp(const BmpParts& s) {
  std::string info;
  // The 12-byte header has 16-bit sides and ends after the bit depth, so compression, colors_used
  // and masks have no effect here.
  if (s.header_size == 12) {
    Put32(info, 12);
    Put16(info, static_cast<uint32_t>(s.width));
    Put16(info, static_cast<uint32_t>(s.height));
    Put16(info, 1);
    Put16(info, s.bits);
  } else {
    Put32(info, s.header_size);
    Put32(info, static_cast<uint32_t>(s.width));
    Put32(info, static_cast<uint32_t>(s.height));
    Put16(info, 1);
    Put16(info, s.bits);
    Put32(info, s.compression);
    // Taken from the bytes supplied, not from the width and height, so the stored size stays
    // truthful even when the sides are absurd.
    Put32(info, static_cast<uint32_t>(s.pixels.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, s.colors_used);
    Put32(info, 0);
    for (uint32_t m : s.masks) Put32(info, m);  // inside a V2+ header, or right after a 40-byte one
    while (info.size() < s.header_size) info += '\0';
  }
  std::string file = "BM";
  // 14 is the length of the file header: signature 2, file size 4, reserved 4, pixel offset 4.
  const uint32_t offset = static_cast<uint32_t>(14 + info.size() + s.palette.size());
  Put32(file, static_cast<uint32_t>(offset + s.pixels.size()));
  Put32(file, 0);
  Put32(file, offset);
  file += info;
  file.append(s.palette.begin(), s.palette.end());
  file.append(s.pixels.begin(), s.pixels.end());
  return file;
}

// Builds the expected image from rows listed top first, with channels in Pixel's order. The first
// row sets the width, so there must be at least one row, and no row may be shorter than the first.
Bgr24Image Image(const std::vector<std::vector<Pixel>>& rows) {
  Bgr24Image image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      for (int c = 0; c < 3; ++c) image.At(x, y, c) = rows[y][x][c];
  return image;
}

// Entry i is (i, 255 - i, i / 2), so index 10 gives 10, 245, 5. The channels differ for nearly all
// indexes, which makes a swapped channel or a wrong entry size show up in the decoded colours.
Bytes Palette256Triples() {
  Bytes p;
  for (int i = 0; i < 256; ++i) p.insert(p.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  return p;
}

// A case added here also runs through the truncation and damage tests. The truncation test
// computes padding for a width of 3, so keep that width.
struct DecodeCase {
  const char* name;
  BmpParts parts;
  std::vector<std::vector<Pixel>> expected;  // top row first
};

// Every case is 3 x 2 pixels, so that each depth has row padding.
std::vector<DecodeCase> DecodeCases() {
  // Pixels are blue, green, red, hence red has its 255 last.
  const Pixel kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0};
  // Unless the height is negative, the stored bytes begin with the bottom row while the expected
  // rows begin with the top. In the 1-bit case 0x60 is 011 in its top three bits, giving palette
  // entries 0, 1, 1 for the bottom row. Narrow channels widen by repeating their high bits: 5-bit
  // 16 becomes 128 + 4 = 132, and 6-bit 32 becomes 128 + 2 = 130. Wider ones keep their top eight
  // bits, so 10-bit 15 becomes 3.
  return {
      {"1 bit, two-colour palette",
       BmpParts().Bits(1).Palette({10, 20, 30, 0, 200, 150, 100, 0}).Pixels({0x60, 0, 0, 0, 0xA0, 0, 0, 0}),
       {{{200, 150, 100}, {10, 20, 30}, {200, 150, 100}}, {{10, 20, 30}, {200, 150, 100}, {200, 150, 100}}}},
      {"4 bit, three colours used, an index past them is black",
       BmpParts()
           .Bits(4)
           .ColorsUsed(3)
           .Palette({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0})
           .Pixels({0x12, 0xF0, 0, 0, 0x20, 0x10, 0, 0}),
       {{{7, 8, 9}, {1, 2, 3}, {4, 5, 6}}, {{4, 5, 6}, {7, 8, 9}, kBlack}}},
      {"8 bit, four colours used",
       BmpParts()
           .Bits(8)
           .ColorsUsed(4)
           .Palette({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 9, 9, 9, 0})
           .Pixels({2, 3, 200, 0, 3, 1, 0, 0}),
       {{{9, 9, 9}, kGreen, kRed}, {kBlue, {9, 9, 9}, kBlack}}},
      {"8 bit, OS/2 core header with 3-byte palette entries",
       BmpParts().HeaderSize(12).Bits(8).Palette(Palette256Triples()).Pixels({0, 1, 255, 0, 10, 128, 7, 0}),
       {{{10, 245, 5}, {128, 127, 64}, {7, 248, 3}}, {{0, 255, 0}, {1, 254, 0}, {255, 0, 127}}}},
      {"16 bit 5-5-5",
       // (r, g, b): top (31,0,0) (0,31,0) (0,0,16); bottom (1,2,3) (0,0,0) (31,31,31)
       BmpParts().Bits(16).Pixels(
           {0x43, 0x04, 0x00, 0x00, 0xFF, 0x7F, 0, 0, 0x00, 0x7C, 0xE0, 0x03, 0x10, 0x00, 0, 0}),
       {{kRed, kGreen, {132, 0, 0}}, {{24, 16, 8}, kBlack, kWhite}}},
      {"16 bit 5-6-5 with masks after a 40-byte header",
       // top (31,63,31) (0,32,0) (16,0,0); bottom (0,1,0) (1,0,0) (0,0,1)
       BmpParts()
           .Bits(16)
           .Compression(3)
           .Masks({0xF800, 0x07E0, 0x001F})
           .Pixels({0x20, 0x00, 0x00, 0x08, 0x01, 0x00, 0, 0, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x80, 0, 0}),
       {{kWhite, {0, 130, 0}, {0, 0, 132}}, {{0, 4, 0}, {0, 0, 8}, {8, 0, 0}}}},
      {"16 bit 5-6-5, masks inside a 52-byte header, top-down",
       BmpParts()
           .HeaderSize(52)
           .Height(-2)
           .Bits(16)
           .Compression(3)
           .Masks({0xF800, 0x07E0, 0x001F})
           .Pixels({0xFF, 0xFF, 0x00, 0x04, 0x00, 0x80, 0, 0, 0x20, 0x00, 0x00, 0x08, 0x01, 0x00, 0, 0}),
       {{kWhite, {0, 130, 0}, {0, 0, 132}}, {{0, 4, 0}, {0, 0, 8}, {8, 0, 0}}}},
      {"24 bit bottom-up",
       BmpParts().Pixels({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}),
       {{{11, 12, 13}, {14, 15, 16}, {17, 18, 19}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}},
      {"24 bit top-down",
       BmpParts().Height(-2).Pixels(
           {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}),
       {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{11, 12, 13}, {14, 15, 16}, {17, 18, 19}}}},
      {"24 bit, OS/2 core header",
       BmpParts().HeaderSize(12).Pixels(
           {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}),
       {{{11, 12, 13}, {14, 15, 16}, {17, 18, 19}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}},
      {"24 bit, OS/2 2.x header",
       BmpParts().HeaderSize(64).Pixels(
           {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}),
       {{{11, 12, 13}, {14, 15, 16}, {17, 18, 19}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}},
      {"32 bit blue, green, red, unused",
       BmpParts().Bits(32).Pixels(
           {1, 2, 3, 0xFF, 4, 5, 6, 0xFF, 7, 8, 9, 0xFF, 11, 12, 13, 0x80, 14, 15, 16, 0, 17, 18, 19, 1}),
       {{{11, 12, 13}, {14, 15, 16}, {17, 18, 19}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}},
      {"32 bit red, green, blue, alpha masks in a V5 header, top-down",
       BmpParts()
           .HeaderSize(124)
           .Height(-2)
           .Bits(32)
           .Compression(3)
           .Masks({0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000})
           .Pixels(
               {1, 2, 3, 0xFF, 4, 5, 6, 0xFF, 7, 8, 9, 0xFF, 11, 12, 13, 0x80, 14, 15, 16, 0, 17, 18, 19, 1}),
       {{{3, 2, 1}, {6, 5, 4}, {9, 8, 7}}, {{13, 12, 11}, {16, 15, 14}, {19, 18, 17}}}},
      {"32 bit 10-10-10 masks in a V4 header",
       // (r, g, b): top (1023,0,0) (0,512,0) (0,0,4); bottom all (15,1023,1023)
       BmpParts()
           .HeaderSize(108)
           .Bits(32)
           .Compression(3)
           .Masks({0x3FF00000, 0x000FFC00, 0x000003FF})
           .Pixels({0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00,
                    0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x08, 0x00, 0x04, 0x00, 0x00, 0x00}),
       {{kRed, {0, 128, 0}, {1, 0, 0}}, {{255, 255, 3}, {255, 255, 3}, {255, 255, 3}}}},
      {"32 bit with alpha masks after a 40-byte header",
       BmpParts()
           .Bits(32)
           .Compression(6)
           .Masks({0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000})
           .Pixels(
               {1, 2, 3, 0xFF, 4, 5, 6, 0xFF, 7, 8, 9, 0xFF, 11, 12, 13, 0x80, 14, 15, 16, 0, 17, 18, 19, 1}),
       {{{11, 12, 13}, {14, 15, 16}, {17, 18, 19}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}},
  };
}

TEST(DecodeBmpTest, ReadsEachDepthAndOrientation) {
  for (const DecodeCase& t : DecodeCases()) {
    SCOPED_TRACE(t.name);
    const std::string file = BuildBmp(t.parts);
    // An escaping exception would end the test at the first refused fixture. Catching BmpError
    // reports its message under the case's name and lets the remaining cases run.
    try {
      EXPECT_EQ(DecodeBmp(file), Image(t.expected));
    } catch (const BmpError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(DecodeBmpTest, AcceptsALastRowWithoutItsPadding) {
  // 21 bytes instead of 24: a full 12-byte bottom row, then the 9 colour bytes of the top row
  // without their 3 padding bytes.
  const BmpParts s =
      BmpParts().Pixels({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  EXPECT_EQ(DecodeBmp(BuildBmp(s)),
            Image({{{11, 12, 13}, {14, 15, 16}, {17, 18, 19}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}));
}

TEST(DecodeBmpTest, RefusesWhatItCannotRead) {
  const Bytes rows24(24, 0x55);
  // A valid 78-byte file: 14 + 40 bytes of headers and two 12-byte rows. The cases below damage
  // one thing at a time, so each refusal can be put down to that change.
  const std::string good = BuildBmp(BmpParts().Pixels(rows24));
  // Overwrites four bytes of a copy in little-endian order. The offsets used are 10 for the pixel
  // offset, 14 for the header size, 18 for the width and 22 for the height.
  auto with32 = [&](size_t at, uint32_t v) {
    std::string f = good;
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return f;
  };
  // Some cases sit right at a limit. Cutting 4 bytes from the good file removes the 3 padding
  // bytes and one colour byte. The cut-off masks have 4 bytes where three masks need 12. Height
  // 0x80000000 is the smallest int32_t, whose negation does not fit in the type.
  struct Case {
    const char* name;
    std::string file;
  } const cases[] = {
      {"empty", ""},
      {"file header only", good.substr(0, 14)},
      {"no BM signature", "XM" + good.substr(2)},
      {"header size 0", with32(14, 0)},
      {"header size 41", with32(14, 41)},
      {"header size past the end", with32(14, 124)},
      {"width 0", with32(18, 0)},
      {"negative width", with32(18, static_cast<uint32_t>(-3))},
      {"height 0", with32(22, 0)},
      {"smallest height", with32(22, 0x80000000u)},
      {"2 bits per pixel", BuildBmp(BmpParts().Bits(2).Pixels(rows24))},
      {"0 bits per pixel", BuildBmp(BmpParts().Bits(0).Pixels(rows24))},
      {"48 bits per pixel", BuildBmp(BmpParts().Bits(48).Pixels(rows24))},
      {"run-length 8", BuildBmp(BmpParts().Bits(8).Compression(1).Palette(Bytes(1024)).Pixels(rows24))},
      {"run-length 4", BuildBmp(BmpParts().Bits(4).Compression(2).Palette(Bytes(64)).Pixels(rows24))},
      {"JPEG inside", BuildBmp(BmpParts().Compression(4).Pixels(rows24))},
      {"PNG inside", BuildBmp(BmpParts().Compression(5).Pixels(rows24))},
      {"unknown compression", BuildBmp(BmpParts().Compression(77).Pixels(rows24))},
      {"masks on 24 bits", BuildBmp(BmpParts().Compression(3).Masks({1, 2, 4}).Pixels(rows24))},
      {"masks cut off", BuildBmp(BmpParts().Bits(16).Compression(3)) + std::string(4, '\0')},
      {"compressed OS/2 2.x", BuildBmp(BmpParts().HeaderSize(64).Compression(1).Pixels(rows24))},
      {"OS/2 core header with 16 bits", BuildBmp(BmpParts().HeaderSize(12).Bits(16).Pixels(rows24))},
      {"palette cut off", BuildBmp(BmpParts().Bits(8).ColorsUsed(200).Palette(Bytes(16)))},
      {"pixels cut off", good.substr(0, good.size() - 4)},
      {"pixel offset past the end", with32(10, 0xFFFFFFF0u)},
      {"64 Mpixel plus one row, in a small file",
       BuildBmp(BmpParts().Width(8192).Height(8193).Pixels(rows24))},
      {"largest sides, in a small file",
       BuildBmp(BmpParts().Width(0x7FFFFFFF).Height(0x7FFFFFFF).Pixels(rows24))},
      {"4096 x 4096 x 24 bits, in a small file",
       BuildBmp(BmpParts().Width(4096).Height(-4096).Pixels(rows24))},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // The exception type matters for the huge sizes: a decoder that allocated the image before
    // comparing its size with the data could throw std::bad_alloc, which fails here.
    EXPECT_THROW(DecodeBmp(t.file), BmpError);
  }
}

TEST(DecodeBmpTest, EveryTruncationOfEveryFixtureIsRefused) {
  for (const DecodeCase& t : DecodeCases()) {
    SCOPED_TRACE(t.name);
    const std::string file = BuildBmp(t.parts);
    // The last row's padding may be missing; anything shorter may not.
    const int bits = t.parts.bits;
    // The padded row length minus the bytes that hold pixels. For 24 bits that is 12 - 9 = 3, for
    // 1 bit 4 - 1 = 3, and for 32 bits 12 - 12 = 0.
    const size_t padding = (3 * bits + 31) / 32 * 4 - (3 * bits + 7) / 8;
    // Stops one byte short of the last pixel byte's end, since a file of size - padding bytes is
    // acceptable. The sum on the left avoids an unsigned subtraction.
    for (size_t length = 0; length + padding < file.size(); ++length) {
      EXPECT_THROW(DecodeBmp(std::string_view(file).substr(0, length)), BmpError) << "length " << length;
    }
  }
}

// Random bytes, and fixtures with random damage: every outcome is an image
// that the file's bytes can hold or a BmpError; never another exception, a
// crash (the sanitizer builds run this too), or an allocation out of
// proportion to the input.
TEST(DecodeBmpTest, SurvivesRandomAndDamagedFiles) {
  // A fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 rng(0x7041E);
  auto check = [](std::string_view bytes) {
    try {
      const Bgr24Image image = DecodeBmp(bytes);
      // Widened before multiplying, as the product of two int sides could overflow.
      const uint64_t pixels = uint64_t(image.width()) * uint64_t(image.height());
      EXPECT_GT(pixels, 0u);
      // At the smallest depth, 1 bit, a byte holds 8 pixels. The bound is loose because header
      // bytes are counted too.
      EXPECT_LE(pixels, bytes.size() * 8) << "more pixels than the bytes can hold";
    } catch (const BmpError&) {
    } catch (const std::exception& e) {
      // Recorded as a failure instead of escaping, so later rounds still run.
      ADD_FAILURE() << "unexpected " << typeid(e).name() << ": " << e.what();
    }
  };
  // Draws int and casts afterwards, because the standard does not allow char types for this
  // distribution.
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(std::uniform_int_distribution<size_t>(0, 300)(rng), '\0');
    for (char& b : bytes) b = static_cast<char>(byte(rng));
    // The size check covers the writes up to index 17.
    if (round % 2 == 0 && bytes.size() >= 18) {  // plausible starts get further in
      bytes[0] = 'B';
      bytes[1] = 'M';
      static constexpr uint8_t kHeaderSizes[] = {12, 40, 52, 56, 64, 108, 124};
      // Although only even rounds get here, 7 is odd, so the remainder still visits all seven
      // header sizes: 0, 2, 4, 6, 1, 3, 5.
      bytes[14] = static_cast<char>(kHeaderSizes[round % 7]);
      bytes[15] = bytes[16] = bytes[17] = 0;
    }
    check(bytes);
  }
  static constexpr uint32_t kExtremes[] = {0,          1,          2,          3,          4,
                                           0x7FFF,     0x8000,     0xFFFF,     0x10000,    0x7FFFFFFF,
                                           0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x00FFFFFF, 0x01000000};
  for (const DecodeCase& t : DecodeCases()) {
    const std::string original = BuildBmp(t.parts);
    for (int round = 0; round < 3000; ++round) {
      // A fresh copy each round, so damage does not pile up across rounds.
      std::string bytes = original;
      switch (round % 3) {
        case 0:  // a few random bytes changed
          for (int n = std::uniform_int_distribution<int>(1, 4)(rng); n > 0; --n)
            bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng)] =
                static_cast<char>(byte(rng));
          break;
        // The braces confine the two initialised constants; without them the jump to the default
        // label would cross their initialisation, which does not compile.
        case 1: {  // a header field set to an extreme value
          // Starts at 2 to keep the BM signature, and ends 4 before the limit so that the whole
          // value fits. The position need not line up with a field, so a value may straddle two of
          // them.
          const size_t at =
              std::uniform_int_distribution<size_t>(2, std::min<size_t>(bytes.size(), 70) - 4)(rng);
          const uint32_t v =
              kExtremes[std::uniform_int_distribution<size_t>(0, std::size(kExtremes) - 1)(rng)];
          for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
          break;
        }
        default:  // damaged and cut short
          bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng)] =
              static_cast<char>(byte(rng));
          // The new length may be 0 or the full size, so the empty file and the merely damaged one
          // both occur.
          bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(rng));
          break;
      }
      check(bytes);
    }
  }
}

TEST(EncodeBmpTest, WritesABottomUp24BitFileWithPaddedRows) {
  const Bgr24Image image = Image({{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}});
  const std::string file = EncodeBmp(image.View());
  // The brace list keeps the embedded zero bytes, at which a string literal converted to
  // std::string would stop.
  const std::string expected_header{
      'B', 'M', 70, 0, 0,  0, 0, 0, 0, 0, 54, 0, 0, 0,  // file: size 70, pixels at 54
      40,  0,   0,  0,                                  // info header size
      2,   0,   0,  0, 2,  0, 0, 0,                     // 2 x 2, positive height: bottom-up
      1,   0,   24, 0,                                  // planes, bits per pixel
      0,   0,   0,  0, 16, 0, 0, 0,                     // uncompressed, 16 bytes of pixels
  };
  // Must be fatal: on a file shorter than 54 bytes the substr below would throw. The size is 54 +
  // 2 rows of 6 bytes padded to 8.
  ASSERT_EQ(file.size(), 70u);
  EXPECT_EQ(file.substr(0, expected_header.size()), expected_header);
  const std::string expected_pixels{7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0};
  EXPECT_EQ(file.substr(54), expected_pixels);
}

TEST(EncodeBmpTest, RoundTripsEveryRowPadding) {
  std::mt19937 rng(99);
  // Widths 1 to 6 need 1, 2, 3, 0, 1 and 2 padding bytes, so each possible amount occurs.
  for (int w = 1; w <= 6; ++w) {
    for (int h = 1; h <= 3; ++h) {
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      Bgr24Image image(w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) image.Row(y)[x] = static_cast<uint8_t>(rng());
      const std::string file = EncodeBmp(image.View());
      EXPECT_EQ(file.size(), 54u + static_cast<size_t>((w * 3 + 3) / 4 * 4 * h));
      EXPECT_EQ(DecodeBmp(file), image);
    }
  }
  // An image without pixels is a caller's mistake, reported as std::invalid_argument and not as
  // BmpError.
  EXPECT_THROW(EncodeBmp(Bgr24Image(0, 3).View()), std::invalid_argument);
}

TEST(BmpFileTest, SavesAndLoadsThroughStoredPaths) {
  // The random suffix keeps simultaneous runs out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tovane_bmp_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "Thm.bmp").string();
  const Bgr24Image image = Image({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}});
  SaveBmpFile(path, image.View());
  EXPECT_EQ(LoadBmpFile(path), image);
  // Just some standard exception is required here; the exact type for a missing file is left open.
  EXPECT_THROW(LoadBmpFile((dir / "missing.bmp").string()), std::exception);
  const std::string not_a_bitmap = (dir / "text.bmp").string();
  SaveBmpFile(not_a_bitmap, image.View());
  // 20 bytes leave the file header and 6 bytes of the info header, so the signature is intact but
  // the sizes are gone.
  std::filesystem::resize_file(not_a_bitmap, 20);
  EXPECT_THROW(LoadBmpFile(not_a_bitmap), BmpError);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tovane
