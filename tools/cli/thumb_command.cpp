// tovane thumb: a thumbnail made as the storage info window makes its tiles,
// from a bitmap file to a 24-bit bitmap file.
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "cli_run.h"
#include "common/file_access.h"
#include "storage_viewer/bmp_file.h"
#include "storage_viewer/fit_size.h"
#include "storage_viewer/resample_bilinear.h"

namespace tovane::cli {

namespace {

// The window's tile box.
constexpr int kThumbBox = 105;

}  // namespace

int RunThumb(const CliOptions& options, std::ostream& out, std::ostream& err) {
  const std::string& in = options.operands.at(0);
  const std::string& out_path = options.operands.at(1);

  Bgr24Image source;
  try {
    source = LoadBmpFile(in);
  } catch (const FileError& e) {
    err << "tovane: cannot read " << in << ": " << e.what() << '\n';
    return kExitFailed;
  } catch (const BmpError& e) {
    err << "tovane: cannot read " << in << ": " << e.what() << '\n';
    return kExitFailed;
  }
  if (source.empty()) {
    err << "tovane: cannot read " << in << ": the bitmap has no pixels\n";
    return kExitFailed;
  }

  int32_t width = 0;
  int32_t height = 0;
  if (options.size) {
    width = options.size->width;
    height = options.size->height;
  } else {
    FitSize(source.width(), source.height(), kThumbBox, kThumbBox, width, height, /*Cover=*/true);
    // Covering the box, a very long and narrow picture would become a huge
    // one (1 x 10000 pixels gives 105 x 1050000); such a "thumbnail" is
    // refused rather than allocated.
    if (width < 1 || height < 1 || width > kMaxThumbSide || height > kMaxThumbSide) {
      err << "tovane: " << in << ": covering the " << kThumbBox << "x" << kThumbBox << " box would give "
          << width << "x" << height << " pixels, more than " << kMaxThumbSide << " on a side\n";
      return kExitFailed;
    }
  }

  Bgr24Image thumb(width, height);
  ResampleBilinear(source.View(), thumb.MutableView());
  if (IsStandardOutput(out_path)) {
#if defined(_WIN32)
    // A bitmap is bytes: no line-end translation on its way out.
    out.flush();
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    out << EncodeBmp(thumb.View());
    return kExitOk;
  }
  try {
    SaveBmpFile(out_path, thumb.View());
  } catch (const FileError& e) {
    err << "tovane: cannot write " << out_path << ": " << e.what() << '\n';
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace tovane::cli
