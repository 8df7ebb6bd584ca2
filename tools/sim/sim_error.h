#pragma once
// The simulator's two ways to fail. Each carries one line for standard error;
// main() maps UsageError to exit code 2 and IoError to exit code 1.
#include <stdexcept>
#include <string>

namespace tovane::sim {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct IoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace tovane::sim
