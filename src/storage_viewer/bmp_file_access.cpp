// The bitmap codec's file wrappers, kept apart from the codec so that the
// codec itself needs nothing but bytes.
#include "common/file_access.h"
#include "storage_viewer/bmp_file.h"

namespace tovane {

// A 24-bit image of the largest size the reader accepts, with its row
// padding and a generous allowance for headers and palettes.
constexpr uint64_t kMaxBmpFileBytes = kMaxBmpPixels * 4 + (uint64_t{1} << 20);

Bgr24Image LoadBmpFile(const std::string& path) {
  return DecodeBmp(ReadWholeFile(path, Sharing::kShareRead, kMaxBmpFileBytes));
}

void SaveBmpFile(const std::string& path, ImageView image) { WriteWholeFile(path, EncodeBmp(image)); }

}  // namespace tovane
