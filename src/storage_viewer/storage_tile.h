#pragma once
// What a thumbnail tile of the storage info window shows, apart from the
// window itself: its top text and its picture.
#include <cstdint>
#include <string>
#include <string_view>

#include "storage_viewer/bgr24_image.h"

namespace tovane {

// The box a thumbnail is fitted to cover (105 x 105 pixels, larger than the
// tile's picture area, which then scales it down to fit).
inline constexpr int kThumbnailBox = 105;

// "[" + copies in decimal + "] " + the paper collection's name: [3] A4.
std::string TileTitleTop(int32_t copies, std::string_view paperCollectionName);

// The tile's picture: the source fitted with FitSize to cover the
// kThumbnailBox box (shorter side 105 pixels, proportions kept), filled by
// ResampleBilinear. 400 x 300 -> 140 x 105. Throws std::domain_error for a
// source with no rows, std::invalid_argument for one with no columns, and
// std::length_error when the thumbnail would pass kMaxBmpPixels (a sliver of
// extreme proportions).
Bgr24Image MakeThumbnail(ImageView source);

// The tile's picture from the thumbnail file at `path` (a stored path): read
// as every printer file is read, regular files only and never blocking (a
// named pipe or device of a thumbnail's name would otherwise hang the window's
// thread), decoded by the bitmap reader (bmp_file.h) and fitted by
// MakeThumbnail. Throws FileError when it cannot be read or is no regular
// file, BmpError when it is no bitmap the reader decodes, and whatever
// MakeThumbnail throws; the window ends its listing on any of them.
Bgr24Image LoadThumbnail(const std::string& path);

}  // namespace tovane
