/*
 * Treats an INI file as a list of lines: Classify sorts each line, FindSection picks the section,
 * and the free read and write functions walk on from there to the next header. The IniFile methods
 * add the disk. Nothing is cached, so each read loads the file again, while a write loads it,
 * edits the lines in memory and saves once through WriteEntries. The encoding found on loading
 * travels with the lines to that save, so a marked file keeps its form.
 */
#include "common/ini_file.h"

#include <algorithm>
#include <stdexcept>

#include "common/code_page.h"
#include "common/file_access.h"
#include "common/name_case.h"
#include "common/numbers.h"
#include "common/text_file.h"

namespace tovane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// What one line of an INI file is.
struct LineKind {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // raw value, trimmed (keys only)
};

// The views in the result point into `line`, so the caller must keep that text alive and unchanged
// while using them. Blank lines, ';' comments and lines without '=' come back as kOther.
LineKind Classify(std::string_view line) {
  const std::string_view t = Trim(line);
  LineKind k;
  if (t.empty() || t.front() == ';') return k;
  if (t.front() == '[') {
    std::string_view rest = t.substr(1);
    const size_t close = rest.find(']');
    // A header with no ']' still opens a section named by the rest of the line. Text after the
    // first ']' is ignored, so "[Main] x=1" is just the section Main.
    if (close != std::string_view::npos) rest = rest.substr(0, close);
    k.kind = LineKind::kSection;
    k.name = Trim(rest);
    return k;
  }
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return k;
  k.kind = LineKind::kKey;
  // The first '=' splits the line: "a = b=c" gives the key a with the value b=c.
  k.name = Trim(t.substr(0, eq));
  k.value = Trim(t.substr(eq + 1));
  return k;
}

std::string Unquote(std::string_view v) {
  // One matching pair of quotes comes off, so blanks inside them survive the trimming. The size
  // test keeps a lone quote from counting as both ends.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return std::string(v.substr(1, v.size() - 2));
  return std::string(v);
}

// Index of the first section header matching `section`, or -1.
long FindSection(const std::vector<std::string>& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const LineKind k = Classify(lines[i]);
    // The first match wins. Since readers and writers stop at the next header, keys under a later
    // section of the same name are not reached.
    if (k.kind == LineKind::kSection && NamesEqualIgnoringCase(k.name, section)) return static_cast<long>(i);
  }
  return -1;
}

// A ']' would end the name early on the next read: "a]b" would come back as the section a.
void CheckSectionName(std::string_view section) {
  for (char c : section)
    if (c == '\r' || c == '\n' || c == '\0' || c == ']')
      throw std::invalid_argument("INI section name holds a character that would change the file's structure");
}

enum class Encoding { kAnsi, kUtf8Bom, kUtf16Le };

struct FileText {
  std::vector<std::string> lines;
  Encoding encoding = Encoding::kAnsi;
  bool unreadable = false;  // present but could not be read
};

FileText LoadFile(const std::string& path) {
  FileText f;
  std::string bytes;
  try {
    bytes = ReadWholeFile(path, Sharing::kShareRead, kMaxIniFileBytes);
  } catch (const FileError&) {
    // Separates the two failures: a missing file stays an empty, writable one, while a file that
    // exists but would not load is flagged, so that WriteEntries refuses to replace it.
    f.unreadable = FileExists(path);
    return f;
  }
  // Only a leading mark selects a Unicode encoding. A file without one stays kAnsi, and Encode
  // then tries the code page first.
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') f.encoding = Encoding::kUtf16Le;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) f.encoding = Encoding::kUtf8Bom;
  f.lines = SplitLines(DecodeText(bytes));
  return f;
}

std::string Encode(const std::vector<std::string>& lines, Encoding encoding) {
  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text += "\r\n";
  }
  if (encoding == Encoding::kAnsi) {
    bool lossless = true;
    std::string ansi = Utf8ToAnsi(text, &lossless);
    if (lossless) return ansi;
    // A name the code page cannot hold: keep it rather than turn it into '?'.
    // The profile functions read a UTF-16LE file with its mark as Unicode.
    encoding = Encoding::kUtf16Le;
  }
  if (encoding == Encoding::kUtf8Bom) return "\xEF\xBB\xBF" + text;
  std::string out = "\xFF\xFE";
  // Low byte first, as the FF FE mark announces: U+0152 is written as 52 01.
  for (char16_t u : Utf8ToUtf16(text)) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

}  // namespace

std::optional<int32_t> ParseIniInteger(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // A bare "0x" is too short for this branch and falls to ParseDecimalInt, which rejects it at the
  // 'x'.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    uint64_t v = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return std::nullopt;
      v = v * 16 + static_cast<uint64_t>(d);
      // Testing after each digit keeps `v` far from wrapping 64 bits however long the text is, and
      // leading zeros do no harm.
      if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    // Hexadecimal text names the 32-bit pattern, as the profile functions read it.
    const auto bits = static_cast<int32_t>(static_cast<uint32_t>(v));
    // Negating as unsigned avoids signed overflow for 0x80000000. "0xFFFFFFFF" gives -1 and
    // "-0x10" gives -16.
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
  }
  // Passes the whole text, sign included, because ParseDecimalInt reads the sign itself.
  return ParseDecimalInt(text);
}

std::string NeutraliseIniKey(std::string_view key) {
  std::string out;
  for (char c : key) out.push_back((c == '\r' || c == '\n' || c == '\0' || c == '=') ? '_' : c);
  // Trimming comes before the test of the first character, since a leading blank would hide a ';'
  // or '['. " ;a=b" becomes " ;a_b", then ";a_b", then "_;a_b".
  out = std::string(Trim(out));
  if (!out.empty() && (out.front() == ';' || out.front() == '[')) out.insert(out.begin(), '_');
  if (out.empty()) out = "_";
  return out;
}

std::string NeutraliseIniValue(std::string_view value) {
  std::string out(value);
  for (char& c : out)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return out;
}

std::string IniReadString(const std::vector<std::string>& lines, std::string_view section, std::string_view key,
                          std::string_view default_value, bool* found) {
  // Cleared first, so that a missing section and a missing key both leave it false.
  if (found) *found = false;
  const long s = FindSection(lines, section);
  if (s >= 0) {
    for (size_t i = static_cast<size_t>(s) + 1; i < lines.size(); ++i) {
      const LineKind k = Classify(lines[i]);
      if (k.kind == LineKind::kSection) break;
      if (k.kind == LineKind::kKey && NamesEqualIgnoringCase(k.name, key)) {
        if (found) *found = true;
        return Unquote(k.value);
      }
    }
  }
  return std::string(default_value);
}

std::vector<std::pair<std::string, std::string>> IniReadSection(const std::vector<std::string>& lines,
                                                                std::string_view section) {
  std::vector<std::pair<std::string, std::string>> keys;
  const long s = FindSection(lines, section);
  if (s < 0) return keys;
  for (size_t i = static_cast<size_t>(s) + 1; i < lines.size(); ++i) {
    const LineKind k = Classify(lines[i]);
    if (k.kind == LineKind::kSection) break;
    if (k.kind != LineKind::kKey) continue;
    // Keeps the first of duplicate keys, the same line IniReadString would return. The search is
    // linear in the keys gathered so far.
    const bool seen = std::any_of(keys.begin(), keys.end(),
                                  [&](const auto& key) { return NamesEqualIgnoringCase(key.first, k.name); });
    if (!seen) keys.emplace_back(std::string(k.name), Unquote(k.value));
  }
  return keys;
}

std::vector<std::string> IniWriteString(std::vector<std::string> lines, std::string_view section,
                                        std::string_view key, std::string_view value) {
  CheckSectionName(section);
  // The search below uses this cleaned name, not the caller's, so writing the same odd key twice
  // finds the line the first write made.
  const std::string safe_key = NeutraliseIniKey(key);
  const std::string safe_value = NeutraliseIniValue(value);
  const long s = FindSection(lines, section);
  if (s < 0) {
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(safe_key + "=" + safe_value);
    return lines;
  }
  // Starts just after the header, which is where the key goes if the section has none yet.
  size_t insert_at = static_cast<size_t>(s) + 1;
  for (size_t i = static_cast<size_t>(s) + 1; i < lines.size(); ++i) {
    const LineKind k = Classify(lines[i]);
    if (k.kind == LineKind::kSection) break;
    if (k.kind != LineKind::kKey) continue;
    if (NamesEqualIgnoringCase(k.name, safe_key)) {
      // `k.name` points into lines[i]. The new text is built in full before the assignment
      // replaces that line, so the view is still valid when it is copied.
      lines[i] = std::string(k.name) + "=" + safe_value;  // the file's spelling of the key stays
      return lines;
    }
    // Moves only past key lines. With "[A]", "x=1", ";note", "[B]" it ends at 2, so a new key
    // lands between x=1 and the comment.
    insert_at = i + 1;
  }
  lines.insert(lines.begin() + static_cast<long>(insert_at), safe_key + "=" + safe_value);
  return lines;
}

IniFile::IniFile(std::string path, WriteTarget target) : path_(std::move(path)), target_(target) {}

std::vector<std::string> IniFile::ReadLines() const { return LoadFile(path_).lines; }

int32_t IniReadInteger(const std::vector<std::string>& lines, std::string_view section, std::string_view key,
                       int32_t default_value) {
  bool found = false;
  const std::string text = IniReadString(lines, section, key, "", &found);
  // `found` decides, not the text: a key with an empty value gets past this line and takes the
  // default because "" is no number.
  if (!found) return default_value;
  return ParseIniInteger(text).value_or(default_value);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view default_value) const {
  // The loaded lines are a temporary that lives until the call ends; the result is a string of its
  // own, so nothing refers to them afterwards.
  return IniReadString(LoadFile(path_).lines, section, key, default_value);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t default_value) const {
  return IniReadInteger(LoadFile(path_).lines, section, key, default_value);
}

bool IniFile::KeyExists(std::string_view section, std::string_view key) const {
  bool found = false;
  IniReadString(LoadFile(path_).lines, section, key, "", &found);
  return found;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSection(std::string_view section) const {
  const FileText f = LoadFile(path_);
  if (f.unreadable) throw FileError(path_, "the file cannot be read");
  return IniReadSection(f.lines, section);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  WriteStrings(section, {{std::string(key), std::string(value)}});
}

void IniFile::WriteStrings(std::string_view section,
                           const std::vector<std::pair<std::string, std::string>>& keys) {
  std::vector<Entry> entries;
  entries.reserve(keys.size());
  for (const auto& [key, value] : keys) entries.push_back({std::string(section), key, value});
  WriteEntries(entries);
}

void IniFile::WriteEntries(const std::vector<Entry>& entries) {
  // A link or device where a plain file belongs is refused before it is read.
  if (target_ == WriteTarget::kPlainFile) CheckPlainFileTarget(path_);
  FileText f = LoadFile(path_);
  // Never rewrite a file we could not read: its keys would be lost.
  if (f.unreadable) throw FileError(path_, "cannot read file before writing");
  // Each entry sees the lines left by the one before, so a section added by the first is found by
  // the second, and the last value for a repeated key stays. A bad section name throws here,
  // before anything is saved.
  for (const Entry& e : entries) f.lines = IniWriteString(std::move(f.lines), e.section, e.key, e.value);
  WriteWholeFile(path_, Encode(f.lines, f.encoding), target_);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  WriteString(section, key, std::to_string(value));
}

}  // namespace tovane
