#include "common/stamp_fingerprint.h"

#include <cstdint>

namespace tovane {

namespace {

// FNV-1a over 128 bits: offset basis and prime as the algorithm defines
// them. unsigned __int128 is GCC's and MinGW's on x86-64.
using U128 = unsigned __int128;
constexpr U128 kOffset = (U128{0x6c62272e07bb0142ULL} << 64) | 0x62b821756295c58dULL;
constexpr U128 kPrime = (U128{0x0000000001000000ULL} << 64) | 0x000000000000013bULL;

class Fnv128 {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      hash_ ^= bytes[i];
      hash_ *= kPrime;
    }
  }
  // Little-endian whatever the machine, so that the text is the same on
  // every platform for the same stamps.
  void Number(uint64_t value) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    Bytes(bytes, sizeof bytes);
  }
  // Length first: "ab"+"c" and "a"+"bc" differ.
  void Text(const std::string& text) {
    Number(text.size());
    Bytes(text.data(), text.size());
  }
  U128 Value() const { return hash_; }

 private:
  U128 hash_ = kOffset;
};

}  // namespace

std::string StampFingerprint(const std::vector<std::pair<std::string, EntryStamp>>& entries) {
  Fnv128 fnv;
  for (const auto& [name, stamp] : entries) {
    fnv.Text(name);
    fnv.Number(stamp.known ? 1 : 0);
    fnv.Number(stamp.mode);
    fnv.Number(stamp.size);
    fnv.Number(static_cast<uint64_t>(stamp.write_ns));
    fnv.Number(static_cast<uint64_t>(stamp.change_ns));
    fnv.Number(stamp.file_id);
    fnv.Number(stamp.device);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text = std::to_string(entries.size()) + ":";
  const U128 value = fnv.Value();
  for (int shift = 124; shift >= 0; shift -= 4) text += kHex[static_cast<int>((value >> shift) & 0xf)];
  return text;
}

}  // namespace tovane
