// A system error in the system's own words, with the kind of trouble it is,
// so that advice can fit it (a PC off the network is not a permissions
// problem).
#include "common/system_fault.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

namespace tovane {
namespace {

TEST(SystemFault, EachErrorHasTheSystemsWordsAndItsKind) {
  const struct {
    int code;
    FaultKind kind;
  } cases[] = {
#if defined(_WIN32)
    {ERROR_FILE_NOT_FOUND, FaultKind::kNotFound},
    {ERROR_PATH_NOT_FOUND, FaultKind::kNotFound},
    {ERROR_ACCESS_DENIED, FaultKind::kNoAccess},
    {ERROR_NETWORK_ACCESS_DENIED, FaultKind::kNoAccess},
    {ERROR_DIRECTORY, FaultKind::kNotFolder},
    {ERROR_BAD_DEV_TYPE, FaultKind::kNetwork},
    {ERROR_BAD_NETPATH, FaultKind::kNetwork},
    {ERROR_BAD_NET_NAME, FaultKind::kNetwork},
    {ERROR_HOST_UNREACHABLE, FaultKind::kNetwork},
    {ERROR_SHARING_VIOLATION, FaultKind::kOther},
#else
    {ENOENT, FaultKind::kNotFound},
    {EACCES, FaultKind::kNoAccess},
    {EPERM, FaultKind::kNoAccess},
    {ENOTDIR, FaultKind::kNotFolder},
    {EHOSTUNREACH, FaultKind::kNetwork},
    {EHOSTDOWN, FaultKind::kNetwork},
    {ETIMEDOUT, FaultKind::kNetwork},
    {ESTALE, FaultKind::kNetwork},
    {ELOOP, FaultKind::kOther},
    {EIO, FaultKind::kOther},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const SystemFault fault = FaultOf(c.code);
    EXPECT_EQ(fault.kind, c.kind);
#if defined(_WIN32)
    // The system's message, then the number; never the number alone.
    EXPECT_FALSE(fault.text.starts_with("Windows error")) << fault.text;
    EXPECT_NE(fault.text.find(" (error " + std::to_string(c.code) + ")"), std::string::npos) << fault.text;
    EXPECT_GT(fault.text.size(), std::string(" (error )").size() + 4) << fault.text;
#else
    EXPECT_EQ(fault.text, std::strerror(c.code));
#endif
    EXPECT_EQ(fault.text.find('\n'), std::string::npos) << fault.text;
  }
}

}  // namespace
}  // namespace tovane
