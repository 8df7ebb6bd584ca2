#include "orders/print_log.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/file_access.h"
#include "common/file_lookup.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "orders/print_log_folder_check.h"
#include "printer_state/comma_text.h"

namespace tovane {

namespace {

constexpr size_t kFirstRecordLine = 2;
constexpr size_t kSortField = 5;
constexpr size_t kMediaField = 8;
constexpr size_t kFormatField = 10;
constexpr size_t kCopiesField = 15;

// The first character of UTF-8 text: one code point's bytes (a stray byte
// counts as one character), never beyond the text's end.
std::string_view FirstCharacter(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 1;
  if (lead >= 0xF0 && lead <= 0xF7) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  if (lead > 0xF7) length = 1;
  return text.substr(0, length);
}

}  // namespace

PrintLogError::PrintLogError(std::string path, size_t line, const std::string& reason)
    : std::runtime_error(path + ", line " + std::to_string(line) + ": " + reason),
      path_(std::move(path)),
      line_(line) {}

std::string PrintLogPath(std::string_view OrderPath, std::string_view DateText) {
  return FindPrintLog(OrderPath, DateText).value_or(std::string(OrderPath) + std::string(DateText) + ".csv1");
}

std::optional<std::string> FindPrintLog(std::string_view OrderPath, std::string_view DateText) {
  // Both names are looked up without regard to case, over one listing of the
  // log folder; the .csv1 is taken only when no .csv exists in any case. A
  // folder we may not search or list, or a loop of symbolic links of the
  // log's name, is no proof that the day has no log: the finder throws.
  const std::string csv = std::string(OrderPath) + std::string(DateText) + ".csv";
  FileFinder finder("the print log");
  if (std::optional<std::string> found = finder.Find(csv)) return found;
  if (std::optional<std::string> found = finder.Find(csv + "1")) return found;
  // No log: a day without prints, but only where the folder that would hold
  // it is there. A log folder that is gone (a share not mounted, renamed
  // away) hides every day's log, and no order would show a printed copy.
  const size_t cut = OrderPath.find_last_of("\\/");
  const std::string folder =
      cut == std::string_view::npos ? std::string() : std::string(OrderPath.substr(0, cut + 1));
  const PathProbe probe = ProbePath(PrintLogFolderProbePath(folder));
  if (probe.kind == PathKind::kMissing) throw FileError(folder, "the print log folder does not exist");
  if (probe.kind == PathKind::kFile) throw FileError(folder, "the print log folder is a file, not a folder");
  if (probe.kind == PathKind::kError)
    throw FileError(folder, "cannot look for the print log (" + probe.reason + ")");
  return std::nullopt;
}

PrintLogRead ReadPrintLog(std::string_view OrderPath, std::string_view DateText) {
  PrintLogRead read;
  read.file = FindPrintLog(OrderPath, DateText);
  if (!read.file) return read;
  // Read whole in one piece (others may go on reading it meanwhile), so the
  // lines are one snapshot of a file the printer appends to at any time.
  read.records = ParsePrintLogBytes(ReadWholeFile(*read.file, Sharing::kShareRead), *read.file);
  return read;
}

std::vector<TSortFormatCopies> LoadPrintLog(std::string_view OrderPath, std::string_view DateText) {
  return ReadPrintLog(OrderPath, DateText).records;
}

namespace {

// The record rules line by line, over SplitCommaText: the plain form of them,
// for logs given as lines. Whole files take FastLogParser below, which must
// give the same records and failures.
class RecordReader {
 public:
  explicit RecordReader(const std::string& path) : path_(path) {}

  // Line `index` of the log (lines 0 and 1 are no records).
  void Line(size_t index, std::string_view line) {
    if (index < kFirstRecordLine) return;
    SplitCommaText(line, fields_);
    if (fields_.size() <= kSortField) {
      throw PrintLogError(path_, index, "a record line with " + std::to_string(fields_.size()) +
                                            " fields, fewer than six");
    }
    if (fields_.size() <= kCopiesField) return;  // 6..15 fields: no record, nothing carried

    TSortFormatCopies record;
    record.Sort = static_cast<uint16_t>(DecimalIntOr(fields_[kSortField], -1));
    record.FormatName = fields_[kFormatField];
    record.TotalCopies = DecimalIntOr(fields_[kCopiesField], 0);
    const std::string_view media = FirstCharacter(fields_[kMediaField]);
    if (media == " ") {
      record.MediaType = carried_media_;
    } else {
      carried_media_ = media;
      record.MediaType = media;
    }
    records_.push_back(std::move(record));
  }

  std::vector<TSortFormatCopies> Take() { return std::move(records_); }

 private:
  const std::string& path_;
  std::vector<std::string> fields_;
  std::string carried_media_;
  std::vector<TSortFormatCopies> records_;
};

// True when every byte is below 0x80: such bytes read the same in every ANSI
// code page, and no byte-order mark can be among them.
bool IsAscii(std::string_view bytes) {
  uint64_t any_high = 0;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    any_high |= word;
  }
  for (; i < bytes.size(); ++i) any_high |= static_cast<unsigned char>(bytes[i]);
  return (any_high & 0x8080808080808080u) == 0;
}

}  // namespace

namespace {

// The byte classes the record scan looks for, as bit masks over a 64-byte
// window of the text (bit k for the byte at window start + k):
//   sep:   what ends an unquoted field: a comma or a blank (1..32, which takes
//          in CR and LF)
//   quote: what ends a quoted field: a double quote, CR or LF
//   eol:   CR or LF
// A log of a hundred thousand lines is read on every rebuild of the orders
// table, so the bytes are classed sixteen at a time and a field costs one
// bit search rather than a loop over its characters.
class ByteClasses {
 public:
  explicit ByteClasses(std::string_view text) : data_(text.data()), n_(text.size()) {}

  size_t NextSep(size_t from) { return Next(from, &Window::sep); }
  size_t NextQuoteOrEol(size_t from) { return Next(from, &Window::quote); }
  size_t NextEol(size_t from) { return Next(from, &Window::eol); }

 private:
  struct Window {
    uint64_t sep = 0;
    uint64_t quote = 0;
    uint64_t eol = 0;
  };

  // The first byte at or after `from` of the class, or the text's size.
  size_t Next(size_t from, uint64_t Window::*mask) {
    while (from < n_) {
      const size_t base = from & ~size_t{63};
      if (base != base_) Load(base);
      const uint64_t bits = (window_.*mask) >> (from - base);
      if (bits != 0) return from + static_cast<size_t>(__builtin_ctzll(bits));
      from = base + 64;
    }
    return n_;
  }

  void Load(size_t base) {
    base_ = base;
    const char* p = data_ + base;
    alignas(16) char tail[64];
    if (n_ - base < 64) {
      // The last, partial window: zero bytes belong to no class.
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, p, n_ - base);
      p = tail;
    }
    window_ = Window{};
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i dquote = _mm_set1_epi8('"');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i one = _mm_set1_epi8(1);
    const __m128i top_blank = _mm_set1_epi8(31);
    for (int k = 0; k < 4; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      // c in 1..32  <=>  (c - 1) as unsigned is at most 31
      const __m128i less = _mm_sub_epi8(x, one);
      const __m128i blank = _mm_cmpeq_epi8(_mm_min_epu8(less, top_blank), less);
      const __m128i eol = _mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf));
      const __m128i sep = _mm_or_si128(_mm_cmpeq_epi8(x, comma), blank);
      const __m128i quote = _mm_or_si128(_mm_cmpeq_epi8(x, dquote), eol);
      const int shift = 16 * k;
      window_.sep |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(sep))) << shift;
      window_.quote |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(quote))) << shift;
      window_.eol |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(eol))) << shift;
    }
#else
    for (int k = 0; k < 64; ++k) {
      const auto c = static_cast<unsigned char>(p[k]);
      const uint64_t bit = uint64_t{1} << k;
      const bool eol = c == '\r' || c == '\n';
      if (c == ',' || (c >= 1 && c <= 32)) window_.sep |= bit;
      if (c == '"' || eol) window_.quote |= bit;
      if (eol) window_.eol |= bit;
    }
#endif
  }

  const char* data_;
  size_t n_;
  size_t base_ = ~size_t{0};
  Window window_;
};

// DecimalIntOr with the same rules (optional sign, at least one digit, signed
// 32 bits), here where the compiler can inline it: two numbers a record.
inline int32_t FieldNumberOr(std::string_view text, int32_t fallback) {
  size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return fallback;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) return fallback;
    value = value * 10 + digit;
    if (value > int64_t{INT32_MAX} + 1) return fallback;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return fallback;
  return static_cast<int32_t>(value);
}

bool IsEol(char c) { return c == '\r' || c == '\n'; }

// A blank that does not end the line.
bool IsInnerBlank(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32 && c != '\r' && c != '\n';
}

// One field of interest as it stands in the text: a quoted field's doubled
// quotes are still doubled (`doubled`), to be undone only when the value is
// needed.
struct FieldSpan {
  size_t begin = 0;
  size_t end = 0;
  bool doubled = false;
};

// The log's lines and records straight from the whole text, by the same rules
// as SplitCommaText and RecordReader (which stay the plain statement of them,
// and which the tests hold this against): lines end at CR LF, CR or LF; a
// line is cut into fields only until field 15 is found, since more fields
// change nothing; only fields 5, 8, 10 and 15 are kept, as spans of the text.
class FastLogParser {
 public:
  FastLogParser(std::string_view text, const std::string& path) : text_(text), classes_(text), path_(path) {}

  std::vector<TSortFormatCopies> Run() {
    const size_t n = text_.size();
    // Every record line holds at least sixteen fields; most hold far more
    // bytes than this, so the list rarely grows more than once or twice.
    records_.reserve(n / 96);
    size_t pos = 0;
    for (size_t index = 0; pos < n; ++index) {
      const size_t eol = index < kFirstRecordLine ? classes_.NextEol(pos) : Record(index, pos);
      pos = eol;
      if (pos < n) pos += (text_[pos] == '\r' && pos + 1 < n && text_[pos + 1] == '\n') ? 2 : 1;
    }
    return std::move(records_);
  }

 private:
  // The record line that starts at `pos`; returns where the line ends.
  size_t Record(size_t index, size_t pos) {
    const size_t n = text_.size();
    const char* t = text_.data();
    size_t count = 0;
    auto at_eol = [&](size_t i) { return i >= n || IsEol(t[i]); };
    auto skip_blanks = [&] {
      while (pos < n && IsInnerBlank(t[pos])) ++pos;
    };
    auto keep = [&](size_t field, const FieldSpan& span) {
      if (field == kSortField) sort_ = span;
      else if (field == kMediaField) media_ = span;
      else if (field == kFormatField) format_ = span;
      else if (field == kCopiesField) copies_ = span;
    };

    skip_blanks();
    while (!at_eol(pos)) {
      FieldSpan span;
      if (t[pos] == '"') {
        span.begin = ++pos;
        for (;;) {
          const size_t q = classes_.NextQuoteOrEol(pos);
          if (at_eol(q)) {  // never closed: the field runs to the end of the line
            span.end = pos = q;
            break;
          }
          if (q + 1 < n && t[q + 1] == '"') {
            span.doubled = true;
            pos = q + 2;
            continue;
          }
          span.end = q;
          pos = q + 1;
          break;
        }
      } else {
        span.begin = pos;
        span.end = pos = classes_.NextSep(pos);
      }
      keep(count, span);
      if (++count > kCopiesField) break;

      skip_blanks();
      if (pos < n && t[pos] == ',') {
        if (at_eol(pos + 1)) {  // a comma that ends the line adds one empty field
          keep(count, FieldSpan{pos + 1, pos + 1, false});
          ++count;
        }
        ++pos;
        skip_blanks();
      }
    }

    if (count <= kSortField) {
      throw PrintLogError(path_, index,
                          "a record line with " + std::to_string(count) + " fields, fewer than six");
    }
    if (count > kCopiesField) Add();
    // After field 15 the rest of the line is passed over whole.
    return at_eol(pos) ? std::min(pos, n) : classes_.NextEol(pos);
  }

  // The field's text: in place unless doubled quotes must be undone.
  std::string_view Value(const FieldSpan& span, std::string& scratch) const {
    const std::string_view raw = text_.substr(span.begin, span.end - span.begin);
    if (!span.doubled) return raw;
    scratch.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
      scratch += raw[i];
      if (raw[i] == '"') ++i;  // the second quote of the pair
    }
    return scratch;
  }

  void Add() {
    TSortFormatCopies& record = records_.emplace_back();
    record.Sort = static_cast<uint16_t>(FieldNumberOr(Value(sort_, scratch_), -1));
    record.FormatName = Value(format_, scratch_);
    record.TotalCopies = FieldNumberOr(Value(copies_, scratch_), 0);
    const std::string_view media = FirstCharacter(Value(media_, scratch_));
    if (media == " ") {
      record.MediaType = carried_media_;
    } else {
      carried_media_ = media;
      record.MediaType = media;
    }
  }

  std::string_view text_;
  ByteClasses classes_;
  const std::string& path_;
  FieldSpan sort_, media_, format_, copies_;
  std::string scratch_;
  std::string carried_media_;
  std::vector<TSortFormatCopies> records_;
};

}  // namespace

std::vector<TSortFormatCopies> ParsePrintLogBytes(std::string_view bytes, const std::string& path) {
  // A plain ASCII log (the usual case) is its own text: no decoded copy.
  std::string decoded;
  const std::string_view text = IsAscii(bytes) ? bytes : std::string_view(decoded = DecodeText(bytes));
  return FastLogParser(text, path).Run();
}

std::vector<TSortFormatCopies> ParsePrintLogLines(const std::vector<std::string>& lines,
                                                  const std::string& path) {
  RecordReader reader(path);
  for (size_t index = 0; index < lines.size(); ++index) reader.Line(index, lines[index]);
  return reader.Take();
}

}  // namespace tovane
