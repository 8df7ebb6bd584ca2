#pragma once
// One order storage folder as the printer's software left it: its paper
// collections (.ppc, one per print format), its images (.src with the .out
// beside it) and, per format, the copies ordered.
//
// Contract: constructing a TOrder never fails and never writes. Whatever cannot
// be read (missing, locked, short, a folder where a file should be) is left out
// of the lists; a folder that does not exist gives three empty lists.
//
// The folder is listed once (ListFolder: the printer's order, names without
// regard to case) and that one listing serves the *.ppc and *.src patterns and
// the case-insensitive lookup of each image's .out and thumbnail. Only the
// bytes the formats need are read: 256 of a .ppc, 4 of an .out, at most 255 of
// a .src; thumbnails are not touched.
//
// Texts: FormatName fields are UTF-8. The fields the printer's files give as
// 8-bit text (RealFileName, PaperCollectionName) stay bytes in the ANSI code
// page; convert them with AnsiToUtf8 where they are shown or compared.
// ThumbFileName is a path like every other path here: the folder's stored
// path and the thumbnail's name with the bytes the listing gave, so a name
// that is no valid UTF-8 (a share mounted with another character set) still
// opens; it goes to the file functions as it stands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dir_listing.h"

namespace tovane {

// One paper collection (one .ppc file).
struct TPPC {
  std::string FormatName;  // UTF-8
};

// One print image: a .src file whose .out companion could be read.
struct TFileImage {
  std::string ThumbFileName;             // full path of the image's thumbnail bitmap, as listed (see above)
  std::string RealFileName;              // ANSI: the image's own name, from the .src file
  uint16_t PaperCollectionIndex = 0;     // 0-based index into PaperCollectionList
  std::string PaperCollectionName;       // ANSI: FormatName of that paper collection
  uint16_t Copies = 0;
};

// The copies ordered of one format.
struct TFormatAndCopies {
  std::string FormatName;  // UTF-8
  // The sum of the images' 16-bit copy counts. Held in 64 bits so that no
  // number of images can wrap it.
  int64_t TotalCopies = 0;
};

// The fixed places of the printer's binary files (integers little-endian).
inline constexpr uint64_t kPpcNameBytes = 256;   // .ppc: the format name at 0
inline constexpr uint64_t kOutRecordOffset = 18; // .out: copies u16, then collection number u16
inline constexpr uint64_t kOutRecordBytes = 4;
inline constexpr uint64_t kSrcNameOffset = 24;   // .src: the image's own name
inline constexpr uint64_t kSrcNameMaxBytes = 255;

// Parsers over the bytes of one file, so that tests and fuzzers need no disk.
// `head` is what was read from offset 0 of a .ppc: the format name (UTF-8) is
// the bytes before the first zero byte of the first 256, all 256 when none is
// zero; nullopt when fewer than 256 bytes are given.
std::optional<std::string> ParsePpcFormatName(std::string_view head);

struct OutRecord {
  uint16_t copies = 0;
  uint16_t paper_collection_number = 0;  // counts from 1; 0 is no collection
};
// `bytes` is what was read from offset 18 of an .out; nullopt when fewer than 4.
std::optional<OutRecord> ParseOutRecord(std::string_view bytes);

// `bytes` is what was read from offset 24 of a .src: the bytes before the first
// zero byte of the first 255 (ANSI).
std::string ParseSrcRealFileName(std::string_view bytes);

// The image's own file name from the .src file at `FN` (a stored path), as ANSI
// bytes. A file that ends before offset 24 + 255 gives what is there. Throws
// FileError when the file cannot be opened or is a folder.
std::string GetFileNameFromSRCFile(const std::string& FN);

class TOrder {
 public:
  // `AFN` is the folder path with its trailing separator; file names are
  // appended to it as they stand. Lists the folder itself.
  explicit TOrder(std::string AFN);
  // The same over a listing of that folder the caller took already (the table
  // builder lists each order folder once for all its lookups).
  TOrder(std::string AFN, const std::vector<DirEntry>& listing);

  std::string FolderName;
  std::vector<TPPC> PaperCollectionList;           // readable .ppc files, listing order
  std::vector<TFileImage> FileImageList;           // complete images, listing order of their .src
  std::vector<TFormatAndCopies> FormatAndCountList;  // per distinct (case-sensitive) format, first-occurrence order
  std::string MediaType;  // kept with the order but filled by nothing; the table's letter comes from the print log or .ord
  // True when a file of the listing could not be opened (locked while the
  // printer writes it, gone since the listing): the lists then show that
  // moment only, and a cache must not keep them.
  bool SkippedUnreadable = false;

 private:
  void UpdatePPC(const std::vector<DirEntry>& listing);
  void UpdateFilesImage(const std::vector<DirEntry>& listing);
  void UpdateFormatAndCount();
};

}  // namespace tovane
