#pragma once
// The tool's standard output as a stream that remembers why a write failed.
// A command's output that did not arrive (a full disk behind a redirection,
// /dev/full, a reader that closed the pipe) must not end in exit status 0:
// main() flushes it at the end and reports the first failure. std::cout
// would only set a flag and forget the reason; and a closed pipe would end
// the process by SIGPIPE without a word, so main() ignores that signal and
// the failure arrives here as EPIPE.
#include <array>
#include <ostream>
#include <streambuf>
#include <string>

namespace tovane::cli {

class StandardOutputBuffer final : public std::streambuf {
 public:
  StandardOutputBuffer();
  ~StandardOutputBuffer() override;
  StandardOutputBuffer(const StandardOutputBuffer&) = delete;
  StandardOutputBuffer& operator=(const StandardOutputBuffer&) = delete;

  // The system's words for the first write that failed; empty while none did.
  const std::string& failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // Writes `n` bytes to the descriptor; false (failure_ set) when it failed.
  bool WriteOut(const char* data, size_t n);
  bool Drain();

  std::array<char, 64 * 1024> buffer_{};
  std::string failure_;
};

}  // namespace tovane::cli
