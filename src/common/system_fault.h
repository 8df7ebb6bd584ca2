#pragma once
// A system error as the shop should read it: the system's own words for it
// (strerror; FormatMessageW on Windows, where the bare number means nothing
// to anyone at the counter) and the kind of trouble it is, so that advice can
// fit it: a folder that is not there wants another path, one this user may
// not read wants permissions, a PC that is not on the network wants a cable
// or its power switch, not permissions.
#include <string>

namespace tovane {

enum class FaultKind { kOther, kNotFound, kNoAccess, kNotFolder, kNetwork };

struct SystemFault {
  FaultKind kind = FaultKind::kOther;
  std::string text;  // one line, no final full stop
};

// `code` is errno on POSIX systems and a GetLastError() code on Windows.
SystemFault FaultOf(int code);

}  // namespace tovane
