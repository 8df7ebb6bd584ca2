/*
 * Converts between the bytes of a bitmap file and rows of 24-bit pixels held in memory. Decoding
 * runs in stages: ReadLayout turns the headers into one Layout, DecodeBmp checks size, palette and
 * pixel data against it, and only then creates the image and fills it row by row. Bytes does the
 * bounds tests and raw reads, while Channel extracts colours from masked pixels. Encoding goes
 * straight from the view to a single string, with one fixed header form and no Layout.
 */
#include "storage_viewer/bmp_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace tovane {
namespace {

// Values of the header's compression field. ReadLayout lets only kBiRgb and the two bit-field
// kinds through; the others are named so that each gets a fitting error message.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiJpeg = 4;
constexpr uint32_t kBiPng = 5;
constexpr uint32_t kBiAlphaBitfields = 6;

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

// Being noreturn, it lets the refusing cases of the switch in ReadLayout end without a break.
[[noreturn]] void Fail(const std::string& why) { throw BmpError("bitmap: " + why); }

// Little-endian reads at offsets the caller has checked against the length.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  size_t size() const { return bytes_.size(); }
  // Subtracts instead of adding offset and count, so huge values from a file cannot wrap around.
  // With 100 bytes, offset 90 and count 20 fail because 20 > 10.
  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  uint8_t U8(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(U8(at) | U8(at + 1) << 8); }
  // Widened to 32 unsigned bits before the shift, since a high half of 0x8000 or more would not
  // fit a signed int.
  uint32_t U32(size_t at) const { return uint32_t{U16(at)} | uint32_t{U16(at + 2)} << 16; }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  const uint8_t* At(size_t at) const { return reinterpret_cast<const uint8_t*>(bytes_.data()) + at; }

 private:
  std::string_view bytes_;
};

// One colour mask of a 16- or 32-bit pixel, turned into an 8-bit channel.
class Channel {
 public:
  Channel() = default;
  // Mask 0x07E0 gives shift 5 and 6 bits. A zero mask returns early, because its 32 trailing zeros
  // would make the shift below undefined; bits_ then stays 0 and Of yields 0.
  explicit Channel(uint32_t mask) : mask_(mask) {
    if (mask == 0) return;
    shift_ = std::countr_zero(mask);
    bits_ = std::bit_width(mask >> shift_);
  }

  uint8_t Of(uint32_t pixel) const {
    if (bits_ == 0) return 0;
    const uint32_t value = (pixel & mask_) >> shift_;
    // Wide channels keep their top 8 bits: 1023 of 10 bits becomes 1023 >> 2 = 255.
    if (bits_ >= 8) return static_cast<uint8_t>(value >> (bits_ - 8));
    // Repeat the value's bits to fill 8 bits, so that the largest value of a
    // narrow channel is 255 and 0 stays 0.
    uint32_t widened = value;
    int filled = bits_;
    // For 5-bit 16, one pass gives 16 << 5 | 16 = 528 with 10 bits filled, and dropping the 2
    // surplus low bits returns 132.
    while (filled < 8) {
      widened = (widened << bits_) | value;
      filled += bits_;
    }
    return static_cast<uint8_t>(widened >> (filled - 8));
  }

 private:
  uint32_t mask_ = 0;
  int shift_ = 0;
  int bits_ = 0;
};

// What the pixel loop needs, whichever header it came from. Sizes are 64-bit so that a height of
// -2^31 can be negated; palette_offset counts from the start of the file.
struct Layout {
  int64_t width = 0;
  int64_t height = 0;
  bool top_down = false;
  int bits = 0;
  uint32_t compression = kBiRgb;
  uint32_t colors_used = 0;
  std::array<uint32_t, 3> masks{};  // red, green, blue
  bool has_masks = false;
  uint64_t palette_offset = 0;
  int palette_entry_size = 4;
};

Layout ReadLayout(const Bytes& in) {
  // The extra 4 bytes are the info header's own size field, read next to choose the header form.
  if (!in.Has(0, kFileHeaderSize + 4)) Fail("file too short for a header");
  if (in.U8(0) != 'B' || in.U8(1) != 'M') Fail("no BM signature");
  const uint32_t header_size = in.U32(kFileHeaderSize);
  if (!in.Has(kFileHeaderSize, header_size)) Fail("truncated header");
  Layout l;
  const size_t h = kFileHeaderSize;
  if (header_size == 12) {
    // OS/2 core header: unsigned 16-bit sizes, always bottom-up, palette of
    // 3-byte entries, never compressed.
    l.width = in.U16(h + 4);
    l.height = in.U16(h + 6);
    l.bits = in.U16(h + 10);
    l.palette_entry_size = 3;
    l.palette_offset = h + 12;
    if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 24)
      Fail("unsupported bit depth " + std::to_string(l.bits));
    return l;
  }
  // Must precede the reads below: a header of, say, 16 bytes passes the length test above yet ends
  // before the fields at h + 16 and h + 32.
  if (header_size != 40 && header_size != 52 && header_size != 56 && header_size != 64 &&
      header_size != 108 && header_size != 124)
    Fail("unsupported header size " + std::to_string(header_size));
  l.width = in.I32(h + 4);
  const int64_t height = in.I32(h + 8);
  l.top_down = height < 0;
  l.height = height < 0 ? -height : height;
  l.bits = in.U16(h + 14);
  l.compression = in.U32(h + 16);
  l.colors_used = in.U32(h + 32);
  l.palette_offset = h + header_size;
  // OS/2 2.x numbers its compressions differently; only "none" means the same.
  if (header_size == 64 && l.compression != kBiRgb) Fail("compressed OS/2 bitmaps are not supported");

  switch (l.compression) {
    case kBiRgb:
      if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 16 && l.bits != 24 && l.bits != 32)
        Fail("unsupported bit depth " + std::to_string(l.bits));
      if (l.bits == 16) {
        l.masks = {0x7C00, 0x03E0, 0x001F};
        l.has_masks = true;
      }
      break;
    case kBiBitfields:
    case kBiAlphaBitfields: {
      if (l.bits != 16 && l.bits != 32) Fail("colour masks on a " + std::to_string(l.bits) + "-bit bitmap");
      // The masks sit inside the V2 and later headers, and right after the
      // 40-byte header otherwise (where they push the palette back).
      size_t at = h + kInfoHeaderSize;
      if (header_size == kInfoHeaderSize) {
        const size_t mask_bytes = l.compression == kBiAlphaBitfields ? 16 : 12;
        if (!in.Has(at, mask_bytes)) Fail("truncated colour masks");
        l.palette_offset += mask_bytes;
      }
      // Only three masks are read; a fourth one, for alpha, is skipped over.
      l.masks = {in.U32(at), in.U32(at + 4), in.U32(at + 8)};
      l.has_masks = true;
      break;
    }
    case kBiRle8:
    case kBiRle4:
      Fail("run-length compressed bitmaps are not supported");
    case kBiJpeg:
    case kBiPng:
      Fail("bitmaps holding JPEG or PNG data are not supported");
    default:
      Fail("unknown compression " + std::to_string(l.compression));
  }
  return l;
}

}  // namespace

Bgr24Image DecodeBmp(std::string_view bytes) {
  const Bytes in(bytes);
  const Layout l = ReadLayout(in);
  if (l.width <= 0 || l.height <= 0) Fail("empty or negative size");
  // Both sides are at most 2^31 here, so the product fits 64 bits; after this
  // check each is at most 2^26 and every size below fits with room to spare.
  if (static_cast<uint64_t>(l.width) * static_cast<uint64_t>(l.height) > kMaxBmpPixels)
    Fail("image of " + std::to_string(l.width) + " x " + std::to_string(l.height) + " pixels is too large");
  const int width = static_cast<int>(l.width);
  const int height = static_cast<int>(l.height);

  std::array<std::array<uint8_t, 3>, 256> palette{};  // entries past the file's palette stay black
  if (l.bits <= 8) {
    const uint32_t capacity = 1u << l.bits;
    // A count of 0 means a full palette, and a larger one is cut to what the index can reach: at 4
    // bits, 0 and 300 both give 16, while 10 stays 10.
    const uint32_t count = (l.colors_used == 0 || l.colors_used > capacity) ? capacity : l.colors_used;
    if (!in.Has(l.palette_offset, uint64_t{count} * l.palette_entry_size)) Fail("truncated palette");
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* entry =
          in.At(static_cast<size_t>(l.palette_offset + uint64_t{i} * l.palette_entry_size));
      // Blue, green, red, as in the image; the fourth byte of a 4-byte entry is ignored.
      palette[i] = {entry[0], entry[1], entry[2]};
    }
  }

  const uint64_t pixel_offset = in.U32(10);
  // Rows are padded to whole 32-bit units. Five 24-bit pixels are 120 bits, so the stride is 151 /
  // 32 * 4 = 16 bytes, of which 15 hold pixels.
  const uint64_t row_stride = (static_cast<uint64_t>(width) * l.bits + 31) / 32 * 4;
  const uint64_t last_row_bytes = (static_cast<uint64_t>(width) * l.bits + 7) / 8;
  // The last row's padding is often left out by writers; it is never read.
  if (!in.Has(pixel_offset, row_stride * (height - 1) + last_row_bytes)) Fail("truncated pixel data");

  Bgr24Image image(width, height);
  const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);
  for (int file_row = 0; file_row < height; ++file_row) {
    const uint8_t* src = in.At(static_cast<size_t>(pixel_offset + row_stride * file_row));
    // A bottom-up file starts with the lowest row: at height 3, file row 0 lands in image row 2.
    uint8_t* dst = image.Row(l.top_down ? file_row : height - 1 - file_row);
    switch (l.bits) {
      case 1:
      case 4:
      case 8: {
        const int per_byte = 8 / l.bits;
        const uint32_t index_mask = (1u << l.bits) - 1;
        for (int x = 0; x < width; ++x) {
          // At 1 bit, pixel 10 is in byte 1 with shift 8 - (2 + 1) = 5.
          const int shift = 8 - l.bits * (x % per_byte + 1);  // leftmost pixel in the high bits
          const auto& colour = palette[(src[x / per_byte] >> shift) & index_mask];
          std::memcpy(dst + x * kBytesPerPixel, colour.data(), kBytesPerPixel);
        }
        break;
      }
      case 24:
        std::memcpy(dst, src, static_cast<size_t>(width) * kBytesPerPixel);
        break;
      case 16:
      case 32:
        // Only 32-bit pixels get here without masks, as ReadLayout gives 16-bit ones default
        // masks.
        if (!l.has_masks) {  // 32-bit blue, green, red, unused
          for (int x = 0; x < width; ++x) std::memcpy(dst + x * kBytesPerPixel, src + x * 4, kBytesPerPixel);
          break;
        }
        for (int x = 0; x < width; ++x) {
          const uint8_t* p = src + x * (l.bits / 8);
          // Assembled byte by byte, so the result doesn't depend on the host's byte order or on
          // alignment.
          const uint32_t pixel = l.bits == 16 ? uint32_t{p[0]} | uint32_t{p[1]} << 8
                                              : uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                                    uint32_t{p[3]} << 24;
          uint8_t* out = dst + x * kBytesPerPixel;
          out[0] = blue.Of(pixel);
          out[1] = green.Of(pixel);
          out[2] = red.Of(pixel);
        }
        break;
    }
  }
  return image;
}

std::string EncodeBmp(ImageView image) {
  if (image.width <= 0 || image.height <= 0 || image.data == nullptr)
    throw std::invalid_argument("a bitmap file needs at least one pixel");
  const uint64_t row_bytes = static_cast<uint64_t>(image.width) * kBytesPerPixel;
  const uint64_t stride = (row_bytes + 3) / 4 * 4;
  const uint64_t pixel_bytes = stride * static_cast<uint64_t>(image.height);
  const uint64_t file_size = kFileHeaderSize + kInfoHeaderSize + pixel_bytes;
  // The header stores the file size in 32 bits, so this test comes before the allocation and the
  // narrowing casts below.
  if (file_size > std::numeric_limits<uint32_t>::max())
    throw std::length_error("bitmap file would pass 4 GiB");

  // Zero filling also supplies the row padding and the header fields that are not written below.
  std::string out(static_cast<size_t>(file_size), '\0');
  auto put16 = [&out](size_t at, uint32_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(file_size));
  put32(10, kFileHeaderSize + kInfoHeaderSize);
  put32(14, kInfoHeaderSize);
  put32(18, static_cast<uint32_t>(image.width));
  put32(22, static_cast<uint32_t>(image.height));  // positive: rows stored bottom-up
  put16(26, 1);                                    // planes
  put16(28, 24);                                   // bits per pixel
  put32(30, kBiRgb);
  put32(34, static_cast<uint32_t>(pixel_bytes));
  // Resolution and palette counts stay 0: no resolution, no palette.
  for (int y = 0; y < image.height; ++y) {
    // Image row 0 goes last. With stride 16 and height 2, row 0 starts at 54 + 16 = 70 and row 1
    // at 54.
    const size_t at =
        kFileHeaderSize + kInfoHeaderSize + static_cast<size_t>(stride) * (image.height - 1 - y);
    std::memcpy(out.data() + at, image.Row(y), static_cast<size_t>(row_bytes));
  }
  return out;
}

}  // namespace tovane
