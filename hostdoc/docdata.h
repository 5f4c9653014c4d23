// The host's document data (qo::CDocData): page size, margins and colour, title,
// hyperlink base, style records, the string list, the main story's editable ranges and
// the footnote tail; built by the import and serialised into the host document. The
// serialised record is checked and viewed by ParseDocDataRecord (docdataview.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/buffers.h"
#include "hostdoc/docdataview.h"
#include "platform/winapi.h"

namespace qo {

class CStringTable;

using DocDataRange = std::array<u8, doc_data::kRangeSize>;

class CDocData {
 public:
  CDocData() { InitDefaults(); }

  void InitDefaults();
  void SetApplicationName(const std::u16string& text);
  void SetHyperlinkBase(const std::u16string& text);
  void SetStyles(u16 count, const std::vector<u8>& records);
  void SetStyles(u16 count, const CByteBuffer& records) {
    SetStyles(count, std::vector<u8>(records.data, records.data + records.size));
  }
  void SetUserNames(const CStringTable& strings);
  void SetEditableRanges(const std::vector<DocDataRange>& ranges, const std::vector<std::u16string>& names);
  // Switches the tail on (flags bit 2); the import does this at its start.
  void EnableTail();
  void ShiftEditableRanges(u32 p);
  void ShiftEditableRangesOnDelete(u32 p);

  // The leading u32 and the bytes it counts.
  u32 SerializedSize() const { return 4 + totalSize; }
  // Writes the record at out, which must hold SerializedSize() bytes before end;
  // returns the address after it. A disagreement with the size is code 9.
  u8* Serialize(u8* out, const u8* end) const;
  std::vector<u8> Serialize() const;

  u16 Fixed16(size_t at) const;
  u32 Fixed32(size_t at) const;
  void SetFixed16(size_t at, u32 v);
  void SetFixed32(size_t at, u32 v);

  std::array<u8, doc_data::kSize> fixed{};
  u32 totalSize = 0;
  std::u16string hyperlinkBase;
  std::u16string title;
  std::vector<u8> styles;
  std::vector<std::u16string> strings;  // the string list in order; a name's number is its place + 1
  std::vector<DocDataRange> ranges;
  std::array<u8, 32> tail{};
  u16 tailWord = 0;

 private:
  void SetStringList(std::vector<std::u16string> list);
  void SetText(std::u16string& member, size_t bytesAt, const std::u16string& text);
};

// Empty the style records, or the string list, when there are any.
void ClearRecordBuffer(CDocData& docData);
void ClearNumberingLevelText(CDocData& docData);

}  // namespace qo
