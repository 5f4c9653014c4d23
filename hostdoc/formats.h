// The story's in-memory format records (format runs, character, paragraph and cell
// formats, paragraph entries): packed little-endian bytes that the block writer copies
// into host sections, interned per story by whole-record byte comparison.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "platform/bytes.h"
#include "hostdoc/records.h"
#include "platform/winapi.h"

namespace qo {

// A fixed run of bytes built in zeroed memory; every byte, reserved ones included, takes
// part in comparisons.
template <size_t N>
struct PackedRecord {
  static constexpr size_t kSize = N;
  std::array<u8, N> bytes{};

  u8* data() { return bytes.data(); }
  const u8* data() const { return bytes.data(); }
  u8 U8(size_t at) const { return bytes[at]; }
  u16 U16(size_t at) const { return LoadU16(bytes.data() + at); }
  u32 U32(size_t at) const { return LoadU32(bytes.data() + at); }
  u64 U64(size_t at) const { return LoadU64(bytes.data() + at); }
  void SetU8(size_t at, u32 v) { bytes[at] = static_cast<u8>(v); }
  void SetU16(size_t at, u32 v) { StoreU16(bytes.data() + at, v); }
  void SetU32(size_t at, u32 v) { StoreU32(bytes.data() + at, v); }
  void SetU64(size_t at, u64 v) { StoreU64(bytes.data() + at, v); }
  bool operator==(const PackedRecord& other) const { return bytes == other.bytes; }
};

// FormatRun, 42 bytes. Bytes 8-41 are the attributes: equal attributes, equal formatting.
namespace format_run {
constexpr size_t kStart = 0;
constexpr size_t kLength = 4;
constexpr size_t kFormatIndex = 8;  // u16, 1-based
constexpr size_t kBaselineShift = 10;
constexpr size_t kTextColor = 12;
constexpr size_t kFieldId = 16;  // u16
constexpr size_t kFieldDataFlags = 18;  // u8: 0x80 the field has a kind-0 data record
constexpr size_t kFieldKind = 19;       // u8
constexpr size_t kBackgroundColor = 20;
constexpr size_t kStyleNumber = 24;  // the 18-byte run extension starts here
constexpr size_t kFieldFlags = 26;   // u8
constexpr size_t kReserved = 27;
constexpr size_t kLanguage = 28;
constexpr size_t kFieldValue = 30;  // u32
constexpr size_t kFieldByte = 34;   // u8
constexpr size_t kSpecialValue = 35;
constexpr size_t kScale = 37;
constexpr size_t kSpacing = 39;
constexpr size_t kFlags = 41;  // u8
constexpr size_t kAttributes = 8;
constexpr size_t kSize = 42;
static_assert(kFlags + 1 == kSize);
static_assert(kSize - kStyleNumber == char_run_ext::kSize);
constexpr u8 kHasKind0Data = 0x80;
}  // namespace format_run

struct FormatRun : PackedRecord<format_run::kSize> {
  u32 Start() const { return U32(format_run::kStart); }
  u32 Length() const { return U32(format_run::kLength); }
  // The position of the last character; the start for an empty run.
  u32 LastPosition() const { return Length() == 0 ? Start() : Start() + Length() - 1; }
  u16 FormatIndex() const { return U16(format_run::kFormatIndex); }
  u16 FieldId() const { return U16(format_run::kFieldId); }
  u8 FieldKind() const { return U8(format_run::kFieldKind); }
  void SetStart(u32 v) { SetU32(format_run::kStart, v); }
  void SetLength(u32 v) { SetU32(format_run::kLength, v); }
  void SetFormatIndex(u32 v) { SetU16(format_run::kFormatIndex, v); }
  void SetFieldId(u32 v) { SetU16(format_run::kFieldId, v); }
  bool SameAttributes(const FormatRun& o) const {
    return std::memcmp(data() + format_run::kAttributes, o.data() + format_run::kAttributes,
                       format_run::kSize - format_run::kAttributes) == 0;
  }
  // Zeroes bytes 16-19, 26 and 30-36.
  void ClearFieldAttributes();
};

// CharacterFormatRecord, 130 bytes: the host character format, then its extension.
struct CharacterFormatRecord : PackedRecord<char_format_record::kSize> {};

// ParagraphRecord, 28 bytes.
namespace paragraph_record {
constexpr size_t kStart = 0;
constexpr size_t kEnd = 4;
constexpr size_t kFormatIndex = 8;  // u16
constexpr size_t kExtension = 10;   // 18 bytes, copied into the block unchanged
constexpr size_t kSize = 28;
static_assert(kExtension + host_paragraph_ext::kSize == kSize);
}  // namespace paragraph_record

struct ParagraphRecord : PackedRecord<paragraph_record::kSize> {
  u32 Start() const { return U32(paragraph_record::kStart); }
  u32 End() const { return U32(paragraph_record::kEnd); }
  u16 FormatIndex() const { return U16(paragraph_record::kFormatIndex); }
  void SetStart(u32 v) { SetU32(paragraph_record::kStart, v); }
  void SetEnd(u32 v) { SetU32(paragraph_record::kEnd, v); }
  void SetFormatIndex(u32 v) { SetU16(paragraph_record::kFormatIndex, v); }
};

// ParagraphFormatRecord, 109 bytes (offsets in para_format_record).
namespace para_format_record {
constexpr size_t kBorderDistance = 18;
constexpr size_t kLineAndBorder = 12;  // u32: line spacing 100, border flags 0x0220
constexpr u32 kLineAndBorderDefault = 0x02200064;
constexpr u16 kBorderWidthDefault = 15;
constexpr size_t kTabBytes = kTabCount * kTabSize;
}  // namespace para_format_record

struct ParagraphFormatRecord : PackedRecord<para_format_record::kSize> {};

// CellFormatRecord, 80 bytes (offsets in cell_format): the host cell format and its
// 52-byte extension.
namespace cell_format {
constexpr u8 kRowFlagsImportDefault = 5;
constexpr u8 kRowCanSplit = 0x1;
constexpr u8 kRowCannotSplit = 0x2;
constexpr u8 kRowNotHeader = 0x4;
constexpr u8 kRowHeader = 0x8;
}  // namespace cell_format

struct CellFormatRecord : PackedRecord<cell_format::kSize> {};

// The default of a growing cell-format list: no shading, automatic border colours.
CellFormatRecord DefaultCellFormat();
// The import's starting cell format: the default with rowFlags 5.
CellFormatRecord ImportDefaultCellFormat();

// Sets line spacing 100, border flags 0x0220, width 15, the numbering head 1, the two
// colours, outline level 0, and copies 14 tab stops (the unused {0, 1, 0x7FFF} when
// tabs is null). Other bytes keep what the caller put there.
void InitParagraphFormat(ParagraphFormatRecord* rec, const u8* tabs);
// The same for the 62-byte host form: 14 three-byte stops, default {1, 0x7FFF}.
void InitHostParagraphFormat(u8* hostFormat, const u8* tabs);
// Writes the defaults into bytes 0-17 and 24-31 of to, then copies all of from over it
// unless both are the same record (which then keeps only the defaults in those bytes).
ParagraphFormatRecord* CopyParagraphFormat(ParagraphFormatRecord* to, const ParagraphFormatRecord* from);
// Resets the border fields (flags 0x0220, width 15, distance 0).
void ResetParagraphBorder(ParagraphFormatRecord& rec);
// Resets the 32-byte extension: numbering head 1, zeros, automatic border colour, no
// background.
void ResetParagraphExtension(ParagraphFormatRecord& rec);

// Interning: the 1-based index of the first byte-equal entry; otherwise 0 when
// findOnly, else rec is appended and the new count returned.
u32 AddUniqueCharFormat(std::vector<CharacterFormatRecord>& list, const CharacterFormatRecord& rec, bool findOnly);
u32 AddUniqueParagraphFormat(std::vector<ParagraphFormatRecord>& list, const ParagraphFormatRecord& rec, bool findOnly);
u32 AddUniqueCellFormat(std::vector<CellFormatRecord>& list, const CellFormatRecord& rec, bool findOnly);

// Tab-stop list entries: position in the high 16 bits, kind and leader in the low.
inline u32 TabStopPosition(u32 stop) { return stop >> 16; }
// Adds stop to a list ordered by position (a stop at the same position is replaced);
// the 1-based index it stands at, or 0 with findOnly when it is not there.
u32 AddTabStop(std::vector<u32>& list, u32 stop, bool findOnly);

}  // namespace qo
