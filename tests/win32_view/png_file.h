#pragma once
// A PNG writer for the window's screenshots: 8-bit RGB, no compression
// (stored deflate blocks), so it needs no zlib. Rows are given top first as
// B, G, R bytes, the order a 24-bit DIB has.
#include <cstdint>
#include <string>
#include <vector>

namespace tovane::win32_test {

// The PNG file's bytes for a `width` x `height` image whose row y starts at
// bgr + y * stride.
std::string EncodePng(const uint8_t* bgr, int width, int height, int stride);

}  // namespace tovane::win32_test
