/*
 * Builds a complete PNG in memory from BGR rows. EncodePng first flattens the pixels into filtered
 * RGB scanlines, then wraps those in a zlib stream, and Chunk frames the result with a length and
 * CRC. The caller's pixel buffer is only read.
 */
#include "png_file.h"

#include <array>

namespace tovane::win32_test {

namespace {

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // Inverting on entry and exit lets a previous result be passed as crc to continue over more
  // data.
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and data but not the length, so these two are joined first.
  std::string body(type, 4);
  body += data;
  out += body;
  Put32(out, Crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

}  // namespace

std::string EncodePng(const uint8_t* bgr, int width, int height, int stride) {
  // The raw scanlines: filter type 0, then R, G, B per pixel.
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    // Signed arithmetic lets a negative stride walk upward through memory.
    const uint8_t* row = bgr + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      raw += static_cast<char>(row[x * 3 + 2]);
      raw += static_cast<char>(row[x * 3 + 1]);
      raw += static_cast<char>(row[x * 3 + 0]);
    }
  }
  // zlib stream of stored blocks.
  std::string z = "\x78\x01";
  size_t at = 0;
  // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465, the
  // second flagged last. Empty input still gets one final block.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>((n >> 8) & 0xFF);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  // Adler-32 runs over the uncompressed scanlines, not the block headers.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  // The explicit length keeps the zero bytes, which would otherwise end the string.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace tovane::win32_test
