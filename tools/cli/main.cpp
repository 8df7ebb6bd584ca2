// tovane: the monitor's computations from a terminal, on the core library only.
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <csignal>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "standard_output.h"

namespace {

// The user's decimal separator (LC_NUMERIC). The C library's own numeric
// locale is set back to "C" at once: nothing of ours formats through it, and
// nothing should start writing commas by accident.
char LocaleDecimalSeparator() {
  char separator = '.';
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    const char* point = std::localeconv()->decimal_point;
    // A separator of more than one byte cannot stand in the printer's 8-bit
    // texts; keep '.' then.
    if (point != nullptr && point[0] != '\0' && point[1] == '\0') separator = point[0];
  }
  std::setlocale(LC_NUMERIC, "C");
  return separator;
}

bool StandardErrorIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) == 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
#if !defined(_WIN32)
  // A reader that closed the pipe makes write() fail with EPIPE, which is
  // reported below, instead of ending the process without a word.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::ios::sync_with_stdio(false);
  tovane::cli::StandardOutputBuffer buffer;
  std::ostream out(&buffer);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status = tovane::cli::RunTovane(args, LocaleDecimalSeparator(), out, std::cerr, StandardErrorIsTerminal());
  out.flush();
  if (!buffer.failure().empty()) {
    // Output that did not arrive is no success, whatever the command did.
    std::cerr << "tovane: cannot write standard output: " << buffer.failure() << '\n';
    if (status == tovane::cli::kExitOk) status = tovane::cli::kExitFailed;
  }
  return status;
}
