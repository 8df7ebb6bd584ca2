#pragma once
// The system's ANSI code page. Windows: the code page the system is set to.
// Linux: Windows-1252, the code page of the print shops' Western-European PCs.
#include <string>
#include <string_view>

namespace tovane {

// 8-bit text in the ANSI code page -> UTF-8. Bytes the code page leaves
// undefined map to the C1 control of the same value, as Windows does.
std::string AnsiToUtf8(std::string_view ansi);

// UTF-8 -> 8-bit ANSI text. Characters the code page lacks become '?'.
// `lossless`, when given, is set to whether every character was representable.
std::string Utf8ToAnsi(std::string_view utf8, bool* lossless = nullptr);

// UTF-16 code units (host order) <-> UTF-8. Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace tovane

namespace tovane {
// UTF-8 <-> code points; invalid sequences decode to U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);
}  // namespace tovane
