#include "standard_output.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace tovane::cli {

StandardOutputBuffer::StandardOutputBuffer() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

StandardOutputBuffer::~StandardOutputBuffer() { Drain(); }

bool StandardOutputBuffer::WriteOut(const char* data, size_t n) {
  // After a failure the rest is dropped: the command's output is lost
  // anyway, and the first reason is the one to report.
  if (!failure_.empty()) return false;
  while (n > 0) {
#if defined(_WIN32)
    const int chunk = n > (1u << 30) ? (1 << 30) : static_cast<int>(n);
    const int written = ::_write(1, data, static_cast<unsigned>(chunk));
#else
    const ssize_t written = ::write(1, data, n);
#endif
    if (written < 0) {
      if (errno == EINTR) continue;
      failure_ = std::strerror(errno);
      return false;
    }
    if (written == 0) {
      failure_ = "nothing could be written";
      return false;
    }
    data += written;
    n -= static_cast<size_t>(written);
  }
  return true;
}

bool StandardOutputBuffer::Drain() {
  const size_t n = static_cast<size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return n == 0 || WriteOut(buffer_.data(), n);
}

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize StandardOutputBuffer::xsputn(const char* s, std::streamsize n) {
  const auto room = static_cast<std::streamsize>(epptr() - pptr());
  if (n <= room) {
    std::memcpy(pptr(), s, static_cast<size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  // A large piece (a chart, a bitmap) goes out whole after what was buffered.
  if (!Drain() || !WriteOut(s, static_cast<size_t>(n))) return 0;
  return n;
}

int StandardOutputBuffer::sync() { return Drain() ? 0 : -1; }

}  // namespace tovane::cli
