#include "orders/order_folder.h"

#include <utility>

#include "common/code_page.h"
#include "common/file_access.h"

namespace tovane {

namespace {

uint16_t ReadU16Le(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::string_view UpToFirstZero(std::string_view bytes) {
  const size_t zero = bytes.find('\0');
  return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

}  // namespace

std::optional<std::string> ParsePpcFormatName(std::string_view head) {
  if (head.size() < kPpcNameBytes) return std::nullopt;
  return AnsiToUtf8(UpToFirstZero(head.substr(0, kPpcNameBytes)));
}

std::optional<OutRecord> ParseOutRecord(std::string_view bytes) {
  if (bytes.size() < kOutRecordBytes) return std::nullopt;
  return OutRecord{ReadU16Le(bytes, 0), ReadU16Le(bytes, 2)};
}

std::string ParseSrcRealFileName(std::string_view bytes) {
  return std::string(UpToFirstZero(bytes.substr(0, kSrcNameMaxBytes)));
}

std::string GetFileNameFromSRCFile(const std::string& FN) {
  std::optional<std::string> bytes = ReadFileRange(FN, kSrcNameOffset, kSrcNameMaxBytes);
  if (!bytes) throw FileError(FN, "cannot be opened");
  return ParseSrcRealFileName(*bytes);
}

TOrder::TOrder(std::string AFN) : FolderName(std::move(AFN)) {
  const std::vector<DirEntry> listing = ListFolder(FolderName);
  UpdatePPC(listing);
  UpdateFilesImage(listing);
  UpdateFormatAndCount();
}

TOrder::TOrder(std::string AFN, const std::vector<DirEntry>& listing) : FolderName(std::move(AFN)) {
  UpdatePPC(listing);
  UpdateFilesImage(listing);
  UpdateFormatAndCount();
}

void TOrder::UpdatePPC(const std::vector<DirEntry>& listing) {
  for (const DirEntry& entry : listing) {
    // A name that would lead into other folders is no file of this order.
    if (entry.is_dir || !NameIsOneComponent(entry.name) || !MatchesPattern(entry.name, "*.ppc")) continue;
    // A .ppc that cannot be read now (locked while the printer writes it, or
    // short) is left out; the collections after it move up one place, exactly
    // as the printer's own numbering would then see them.
    std::optional<std::string> head = ReadFileRange(FolderName + entry.name, 0, kPpcNameBytes);
    if (!head) {
      SkippedUnreadable = true;
      continue;
    }
    std::optional<std::string> name = ParsePpcFormatName(*head);
    if (!name) continue;
    PaperCollectionList.push_back(TPPC{std::move(*name)});
  }
}

void TOrder::UpdateFilesImage(const std::vector<DirEntry>& listing) {
  for (const DirEntry& entry : listing) {
    if (entry.is_dir || !NameIsOneComponent(entry.name) || !MatchesPattern(entry.name, "*.src") ||
        entry.name.size() < 4)
      continue;
    // The companions are the .src path less its last four characters (the
    // ".src" the pattern matched, ASCII, so bytes are characters here) plus
    // ".out" / "Thm.bmp"; looked up in the listing to get the spelling on disk.
    const std::string stem = entry.name.substr(0, entry.name.size() - 4);
    const DirEntry* out = FindName(listing, stem + ".out");
    if (out == nullptr || out->is_dir || !NameIsOneComponent(out->name)) continue;
    std::optional<std::string> out_bytes = ReadFileRange(FolderName + out->name, kOutRecordOffset, kOutRecordBytes);
    if (!out_bytes) {
      SkippedUnreadable = true;
      continue;
    }
    std::optional<OutRecord> record = ParseOutRecord(*out_bytes);
    if (!record) continue;

    // Collection numbers count from 1; a stored 0 wraps to 65535 and so, like
    // any number beyond the list, drops the image. Checked before the .src is
    // opened, which spares a read and changes nothing: either failure drops it.
    const uint16_t index = static_cast<uint16_t>(record->paper_collection_number - 1);
    if (index >= PaperCollectionList.size()) continue;

    const DirEntry* thumb = FindName(listing, stem + "Thm.bmp");
    const std::string thumb_name = thumb != nullptr ? thumb->name : stem + "Thm.bmp";

    TFileImage image;
    try {
      image.RealFileName = GetFileNameFromSRCFile(FolderName + entry.name);
    } catch (const FileError&) {
      SkippedUnreadable = true;
      continue;
    }
    image.Copies = record->copies;
    image.PaperCollectionIndex = index;
    image.PaperCollectionName = Utf8ToAnsi(PaperCollectionList[index].FormatName);
    // Not through the code page: a name that is no UTF-8 would become '?'
    // and its thumbnail would never be found.
    image.ThumbFileName = FolderName + thumb_name;
    FileImageList.push_back(std::move(image));
  }
}

void TOrder::UpdateFormatAndCount() {
  for (const TFileImage& image : FileImageList) {
    const std::string name = AnsiToUtf8(image.PaperCollectionName);
    TFormatAndCopies* found = nullptr;
    for (TFormatAndCopies& entry : FormatAndCountList) {
      if (entry.FormatName == name) {
        found = &entry;
        break;
      }
    }
    if (found == nullptr) {
      FormatAndCountList.push_back(TFormatAndCopies{name, image.Copies});
    } else {
      found->TotalCopies += image.Copies;
    }
  }
}

}  // namespace tovane
