#pragma once
// A network share on this machine: a FUSE file system that shows a real folder
// (the "server's" disk) at a mount point, answers every request only after a
// set round trip, and counts the requests. Benchmarks and tests mount it in
// their own process, measure the monitor's programs over it, and unmount it.
//
// It behaves like a Linux cifs mount with its default options, the kind the
// operator mounts the printer controller's shares with:
//  - a listing brings every entry's attributes (READDIRPLUS), so stat calls
//    right after a listing cost nothing;
//  - names and attributes are cached by the kernel for one second
//    (`attr_timeout`), then looked up again;
//  - no file data is cached across opens: opening a file, each read and
//    closing it cost a round trip each (OPEN, READ, FLUSH);
//  - listing a folder costs OPENDIR and one READDIRPLUS per page of entries
//    (about 25 entries) plus one that finds the end;
//  - changes made in the backing folder directly are changes made on the
//    server: the kernel sees them once its cached attributes expire, and
//    inotify on the mount never hears of them.
// Every request waits one round trip and is counted, except three that the
// kernel sends in the background, after the caller has moved on, and that are
// answered at once: FORGET (bookkeeping with no network counterpart), RELEASE
// (a file's close is paid by its FLUSH) and RELEASEDIR (so a listing costs one
// round trip less than on cifs, whose closedir waits for the server; counted,
// it would land in whichever figure runs next).
//
// Names are kept as paths below the backing folder, like the cifs client
// does: a file renamed on the server is simply gone under its old name.
//
// Linux only. Mounting needs /dev/fuse and either root (mount(2)) or the
// setuid fusermount3 helper (Debian's fuse3 package).
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace tovane::latency_fs {

// The requests counted, one counter each.
enum class Op {
  kLookup,
  kGetattr,
  kSetattr,
  kOpendir,
  kReaddir,  // READDIR and READDIRPLUS
  kOpen,
  kRead,
  kWrite,
  kFlush,
  kFsync,
  kCreate,
  kMkdir,
  kUnlink,
  kRmdir,
  kRename,
  kStatfs,
};
inline constexpr size_t kOpCount = static_cast<size_t>(Op::kStatfs) + 1;

const char* OpName(Op op);

// Round trips made, by kind.
struct Counts {
  std::array<uint64_t, kOpCount> by_op{};

  uint64_t Total() const;
  uint64_t operator[](Op op) const { return by_op[static_cast<size_t>(op)]; }
  // The requests made since `earlier`.
  Counts operator-(const Counts& earlier) const;
  // "1234 requests: 300 opendir, 610 readdir, ..." (kinds with none left out).
  std::string Describe() const;
};

struct Options {
  std::chrono::microseconds round_trip{1000};
  // How long the kernel may keep names and attributes (cifs: actimeo=1).
  std::chrono::milliseconds attr_timeout{1000};
  // Requests served at once, each by a thread of its own: a real server
  // serves many (an SMB server grants each client 128 to 512 requests in
  // flight), so the instrument must not be what limits a parallel reader.
  int workers = 128;
  // The server's clock as the stamps it gives show it: every time truncated
  // to this tick (0 keeps the backing disk's; old SMB servers give whole
  // seconds, FAT volumes two), then shifted by `clock_offset` (negative: a
  // server whose clock runs behind ours).
  std::chrono::nanoseconds timestamp_tick{0};
  std::chrono::nanoseconds clock_offset{0};
};

// Thrown by Mount when FUSE cannot be used here; what() says why (no
// /dev/fuse, mounting not permitted, ...), for a benchmark or test to skip
// with.
class Unavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why no latency file system can be mounted here, without trying a mount: ""
// when /dev/fuse opens, else the reason.
std::string WhyUnavailable();

class Share {
 public:
  // Mounts `backing` (an existing folder) at `mount_point` (an empty folder,
  // made when missing) and serves it on threads of this process until
  // destroyed. Throws
  // Unavailable when FUSE cannot be used here, std::runtime_error for
  // anything else.
  static std::unique_ptr<Share> Mount(const std::string& backing, const std::string& mount_point,
                                      const Options& options = {});

  virtual ~Share() = default;  // unmounts; files still open on it then fail

  virtual const std::string& MountPoint() const = 0;
  virtual const std::string& Backing() const = 0;
  // The requests answered so far (any thread).
  virtual Counts Requests() const = 0;
  // Sleeps a little longer than the attribute timeout, so that everything the
  // kernel cached of the mount has expired: the next access to any name looks
  // it up again, as a share does after a pause.
  virtual void WaitForCacheExpiry() const = 0;
};

}  // namespace tovane::latency_fs
