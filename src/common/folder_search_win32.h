#pragma once
// The volume's own search over one folder, shared by the plain and the stamped
// listing (Windows only).
#include <windows.h>

#include <functional>
#include <string>

namespace tovane {

// Calls `each` with every entry of `folder` (a stored path; a trailing
// separator is optional) and its name in UTF-8, "." and ".." left out, in the
// volume's order. Returns ERROR_SUCCESS when the search ended normally (an
// empty drive root, which has no "." entry, included), else the error that
// stopped it; entries seen before an error have been passed on.
DWORD SearchFolder(const std::string& folder,
                   const std::function<void(const WIN32_FIND_DATAW&, std::string name)>& each);

}  // namespace tovane
