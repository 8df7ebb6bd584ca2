#pragma once
// Paths are kept as the printer's Windows world writes them ("D:\Storage\",
// "\\HOST\SHARE\rest") and file names are appended to them as text. Only at
// the system call is a stored path turned into this machine's form.
//
// Linux: a backslash is a separator, and "\\HOST\SHARE\rest" resolves to
// NetworkRoot + "HOST/SHARE/rest", where the operator mounts the printer
// controller's shares (default "/mnt/"). Windows: paths pass unchanged.
#include <string>
#include <string_view>

namespace tovane {

// The stored path in this machine's form.
std::string ToSystemPath(std::string_view stored);

// The folder under which network shares are mounted (Linux only; ends in '/'
// once set). It is one setting of the process, like the code page: set once at
// start-up from Config.ini, before any watcher thread starts; safe to read from
// any thread.
void SetNetworkRoot(std::string_view root);
std::string GetNetworkRoot();
inline constexpr std::string_view kDefaultNetworkRoot = "/mnt/";

// The same mapping with an explicit root, for tools that report it.
std::string ToSystemPath(std::string_view stored, std::string_view network_root);

}  // namespace tovane
