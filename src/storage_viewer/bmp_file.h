#pragma once
// Windows bitmap files, read into and written from 24-bit BGR images, without
// a window toolkit (the command-line tool makes thumbnails with it).
//
// Reading accepts the file header "BM" followed by any of the usual info
// headers: the OS/2 core header (12 bytes: 1, 4, 8 or 24 bits, bottom-up), the
// Windows info header (40 bytes) and its V2, V3, V4 and V5 extensions (52, 56,
// 108, 124 bytes), and the OS/2 2.x header (64 bytes) when uncompressed.
// Pixel formats: 1, 4 and 8 bits with a palette, 16 bits (5-5-5 or colour
// masks, e.g. 5-6-5), 24 bits, and 32 bits (blue, green, red, unused byte, or
// colour masks); rows bottom-up or (negative height) top-down. Masked channels
// narrower than 8 bits are widened by repeating their bits (31 of 5 bits ->
// 255); an alpha channel is dropped; a palette index past the palette's end
// reads as black. Compressed bitmaps (RLE, embedded JPEG or PNG) are refused.
//
// Any bytes are safe to pass: a truncated, inconsistent or hostile file gives
// BmpError, never a read outside the bytes. The pixels must be present in the
// file before anything is allocated for them, and an image of more than
// kMaxBmpPixels pixels is refused, so what a file makes us allocate is bounded
// by its own length and that limit.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "storage_viewer/bgr24_image.h"

namespace tovane {

// A file that is not a bitmap this reader can decode; what() says why.
class BmpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr uint64_t kMaxBmpPixels = uint64_t{64} << 20;

// The image held in the bytes of a bitmap file. Throws BmpError.
Bgr24Image DecodeBmp(std::string_view bytes);

// A 24-bit bottom-up bitmap file (40-byte info header, rows padded to 4
// bytes) holding the view's pixels. Throws std::invalid_argument for an image
// with no pixels and std::length_error when the file would pass 4 GiB.
std::string EncodeBmp(ImageView image);

// File wrappers over stored paths (see common/paths.h). Loading throws
// FileError (common/file_access.h) when the file cannot be read and BmpError
// when it is not a readable bitmap; saving throws FileError.
Bgr24Image LoadBmpFile(const std::string& path);
void SaveBmpFile(const std::string& path, ImageView image);

}  // namespace tovane
