#pragma once
// Thumbnails as the printer's software leaves them beside each image: small
// 24-bit Windows bitmaps. The pictures are painted from a seed with integer
// arithmetic only, so the same seed gives the same bytes everywhere.
#include <cstdint>
#include <string>
#include <vector>

namespace tovane::sim {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // row-major from the top, 3 bytes per pixel
};

// A little scene (landscape, portrait, shapes or stripes) of the given size.
Picture PaintThumbnail(std::uint32_t seed, int width, int height);

// A BMP file: 14-byte file header, 40-byte info header, bottom-up rows of
// blue-green-red pixels, each row padded to a multiple of 4 bytes.
std::string EncodeBmp24(const Picture& picture);

}  // namespace tovane::sim
