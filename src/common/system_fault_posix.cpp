#include <cerrno>
#include <cstring>

#include "common/system_fault.h"

namespace tovane {

SystemFault FaultOf(int code) {
  SystemFault fault;
  fault.text = std::strerror(code);
  switch (code) {
    case ENOENT:
      fault.kind = FaultKind::kNotFound;
      break;
    case EACCES:
    case EPERM:
      fault.kind = FaultKind::kNoAccess;
      break;
    case ENOTDIR:
      fault.kind = FaultKind::kNotFolder;
      break;
    // What a mounted share answers when its server is gone or cannot be
    // reached (cifs and nfs give these; a stale handle is a server that
    // restarted or a share that was taken away).
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETUNREACH:
    case ENETDOWN:
    case ETIMEDOUT:
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOTCONN:
    case ESTALE:
    case EREMOTEIO:
      fault.kind = FaultKind::kNetwork;
      break;
    default:
      break;
  }
  return fault;
}

}  // namespace tovane
