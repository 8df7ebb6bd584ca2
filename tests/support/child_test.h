#pragma once
// Parts of a test that need the kernel's help run in a child process of the
// test binary, started in a fresh user namespace so that nothing of the host
// changes: `unshare --user --map-root-user --mount` lets the child mount a
// small tmpfs (a disk that fills up); a plain `unshare --user` makes it an
// unprivileged user, for whom a folder's mode means something even when the
// tests run as root. The child parts are disabled tests that only the parent
// runs. Linux only.
#ifndef _WIN32

#include <string>
#include <vector>

#include "support/child_process.h"

namespace tovane::testing {

// Whether `wrapper` (e.g. "unshare --user", or its words with the program's
// absolute path first) can start a program here; when not, `why` says so for
// the skip message.
bool WrapperWorks(const std::string& wrapper, std::string* why);
bool WrapperWorks(const std::vector<std::string>& wrapper, std::string* why);

// Runs the disabled test `test` of this binary through `wrapper`, with `env`
// ("NAME='value' ...") set, and checks that it ran and passed.
void ExpectChildPasses(const std::string& wrapper, const std::string& test, const std::string& env = "");

}  // namespace tovane::testing

#endif  // _WIN32
