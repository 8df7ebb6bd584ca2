#pragma once
#include <string_view>

namespace tovane::cli {

// The text of `tovane --help`: the commands, options and exit codes, which
// scripts may rely on.
std::string_view HelpText();

}  // namespace tovane::cli
