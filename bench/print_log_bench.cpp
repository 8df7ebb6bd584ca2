// Reading and splitting a long print log (LoadPrintLog), against its floor:
// reading the same file whole and finding its line ends. Every rebuild of the
// orders table does this once, on the UI thread.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/file_access.h"
#include "common/text_file.h"
#include "orders/print_log.h"
#include "support/bench_support.h"
#include "support/day_writer.h"

namespace tovane::bench {

namespace {

// The floor: one open, one read of the whole file, one close, and a memchr
// walk over the line feeds.
size_t ReadAndFindLineEnds(const std::string& path, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened counts as 0 lines, and the buffer is left as it was.
  if (fd < 0) return 0;
  struct stat st {};
  ::fstat(fd, &st);
  // The buffer only grows, so a caller that passes the same one again pays for its allocation and
  // zero fill once, and later calls time the reading alone.
  if (buffer.size() < static_cast<size_t>(st.st_size)) buffer.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  ssize_t n = 0;
  // One read may return less than was asked for, so the loop goes on until the buffer is full, the
  // file ends (0) or a read fails (-1). With a buffer of exactly the file's size, a full first
  // read ends it without a second call.
  while (got < buffer.size() && (n = ::read(fd, buffer.data() + got, buffer.size() - got)) > 0)
    got += static_cast<size_t>(n);
  ::close(fd);
  size_t lines = 0;
  const char* p = buffer.data();
  // The walk stops at the bytes really read, since a reused buffer may be longer than the file and
  // hold old data past them.
  const char* end = p + got;
  while (p < end) {
    const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p));
    // Text after the last line feed is not counted: "a\nb" gives 1.
    if (hit == nullptr) break;
    ++lines;
    p = static_cast<const char*>(hit) + 1;
  }
  return lines;
}

}  // namespace

void RegisterBenchmarks(const Options& options) {
  const int lines = options.small ? 100 : 100000;
  const std::string date = "20160305";
  // The slash is needed because the file name is appended to this string as it stands.
  const std::string order_path = options.scratch + "/";
  const std::string path = order_path + date + ".csv";
  WritePrintLog(path, date, lines, lines / 20);

  const auto records = LoadPrintLog(order_path, date);
  // Checked before anything is registered, so that no benchmark times a load that found no file or
  // dropped records.
  if (records.size() != static_cast<size_t>(lines))
    throw std::runtime_error("the print log gave " + std::to_string(records.size()) + " records, not " +
                             std::to_string(lines));
  struct stat st {};
  ::stat(path.c_str(), &st);
  AddNote("print log data",
          std::to_string(lines) + " record lines, " + FormatBytes(static_cast<double>(st.st_size)));

  // The strings are captured by value because the benchmarks run after this function has returned.
  benchmark::RegisterBenchmark("print_log/LoadPrintLog", [order_path, date](benchmark::State& state) {
    for (auto _ : state) {
      auto result = LoadPrintLog(order_path, date);
      benchmark::DoNotOptimize(result);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("print_log/floor_read_and_line_ends", [path](benchmark::State& state) {
    std::vector<char> buffer;
    for (auto _ : state) benchmark::DoNotOptimize(ReadAndFindLineEnds(path, buffer));
  })->Unit(benchmark::kMillisecond);

  // Where the time goes, step by step (not part of the ratio table).
  benchmark::RegisterBenchmark("print_log/step_read_whole_file", [path](benchmark::State& state) {
    for (auto _ : state) {
      std::string bytes = ReadWholeFile(path);
      benchmark::DoNotOptimize(bytes);
    }
  })->Unit(benchmark::kMillisecond);
  // Each step's input is made once, outside the timed loop, and is the result of the step before.
  // The shared pointer keeps it alive for the lambda without copying the text.
  const auto bytes = std::make_shared<std::string>(ReadWholeFile(path));
  benchmark::RegisterBenchmark("print_log/step_decode_text", [bytes](benchmark::State& state) {
    for (auto _ : state) {
      std::string text = DecodeText(*bytes);
      benchmark::DoNotOptimize(text);
    }
  })->Unit(benchmark::kMillisecond);
  const auto text = std::make_shared<std::string>(DecodeText(*bytes));
  benchmark::RegisterBenchmark("print_log/step_split_lines", [text](benchmark::State& state) {
    for (auto _ : state) {
      auto split = SplitLines(*text);
      benchmark::DoNotOptimize(split);
    }
  })->Unit(benchmark::kMillisecond);
  const auto split = std::make_shared<std::vector<std::string>>(SplitLines(*text));
  benchmark::RegisterBenchmark("print_log/step_parse_lines", [split, path](benchmark::State& state) {
    for (auto _ : state) {
      auto parsed = ParsePrintLogLines(*split, path);
      benchmark::DoNotOptimize(parsed);
    }
  })->Unit(benchmark::kMillisecond);

  // Both names must match the registered ones above. With a floor of 10 ms, the limit of 3.0
  // allows LoadPrintLog 30 ms.
  AddRatio("print log of " + std::to_string(lines) + " lines, read and split", "print_log/LoadPrintLog",
           "print_log/floor_read_and_line_ends", 3.0, Goal::kAtMost);
}

}  // namespace tovane::bench
