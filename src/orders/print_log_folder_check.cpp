/*
 * Cuts the log folder out of OrderPath, probes it on disk and turns what is found into a fault
 * with a sentence to show. CheckPrintLogFolder settles existence and kind first, and compares file
 * systems only for a path that proved to be a folder. Nothing is remembered between calls: the
 * caller keeps an earlier PrintLogFolderIdentity result and hands it back as `expected`.
 */
#include "orders/print_log_folder_check.h"

#include "common/file_access.h"
#include "common/paths.h"

namespace tovane {

std::string PrintLogFolder(const OrdersContext& ctx) {
  const size_t cut = ctx.OrderPath.find_last_of("\\/");
  // "/data/logs/day" gives "/data/logs/": the cut keeps the separator.
  return cut == std::string::npos ? std::string() : ctx.OrderPath.substr(0, cut + 1);
}

std::string PrintLogFolderProbePath(const std::string& folder) {
  // Without its closing separator, so that a file where the folder should be
  // is seen as one (a path through a file reads as missing), and never empty.
  if (folder.empty()) return ".";
  // "/srv/logs/" becomes "/srv/logs", while "/", "C:\" and a path ending in two separators stay
  // whole; "C:" alone would mean the drive's current folder, not its root.
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/') &&
      folder[folder.size() - 2] != ':' && folder[folder.size() - 2] != '\\' &&
      folder[folder.size() - 2] != '/')
    return folder.substr(0, folder.size() - 1);
  return folder;
}

std::optional<FileSystemIdentity> PrintLogFolderIdentity(const OrdersContext& ctx) {
  const std::string folder = PrintLogFolder(ctx);
  return FileSystemIdentityOf(ToSystemPath(folder.empty() ? "." : folder));
}

std::optional<PrintLogFolderFault> CheckPrintLogFolder(const OrdersContext& ctx,
                                                       const std::optional<FileSystemIdentity>& expected) {
  const std::string folder = PrintLogFolder(ctx);
  const PathProbe probe = ProbePath(PrintLogFolderProbePath(folder));
  switch (probe.kind) {
    case PathKind::kFolder:
      break;
    case PathKind::kMissing:
      return PrintLogFolderFault{PrintLogFolderFault::Kind::kMissing,
                                 "the print log folder " + folder + " does not exist", folder};
    case PathKind::kFile:
      return PrintLogFolderFault{PrintLogFolderFault::Kind::kUnreadable,
                                 "the print log folder " + folder + " is a file, not a folder", folder};
    case PathKind::kError:
      return PrintLogFolderFault{
          PrintLogFolderFault::Kind::kUnreadable,
          "the print log folder " + folder + " cannot be reached (" + probe.reason + ")", folder};
  }
  if (!expected) return std::nullopt;
  const std::optional<FileSystemIdentity> now = PrintLogFolderIdentity(ctx);
  // Only two known and differing identities make a fault; when the present one cannot be had, the
  // probe's answer stands.
  if (!now || *now == *expected) return std::nullopt;
  return PrintLogFolderFault{PrintLogFolderFault::Kind::kOtherFileSystem,
                             "the print log folder " + folder + " now lies on " + now->Describe() +
                                 ", not on " + expected->Describe() +
                                 " where the day's logs were: the share mounted there is gone",
                             folder};
}

}  // namespace tovane
