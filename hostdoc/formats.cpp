// Defaults, copies and interning of the story's in-memory format records.
#include "hostdoc/formats.h"

#include <algorithm>

#include "hostdoc/blockreader.h"

namespace qo {

// Each range ends at the offset of the next field to keep, so background colour, language and
// scale survive, while kSpecialValue at 35 is cleared with the field value. Moving an offset in
// format_run changes what is wiped.
void FormatRun::ClearFieldAttributes() {
  std::fill(bytes.begin() + format_run::kFieldId, bytes.begin() + format_run::kBackgroundColor, u8{0});
  bytes[format_run::kFieldFlags] = 0;
  std::fill(bytes.begin() + format_run::kFieldValue, bytes.begin() + format_run::kScale, u8{0});
}

CellFormatRecord DefaultCellFormat() {
  CellFormatRecord rec;
  rec.SetU32(cell_format::kShading, kColorNoBackground);
  for (size_t k = 0; k < 4; ++k) rec.SetU32(cell_format::kBorderColors + 4 * k, kColorAuto);
  return rec;
}

CellFormatRecord ImportDefaultCellFormat() {
  CellFormatRecord rec = DefaultCellFormat();
  rec.SetU8(cell_format::kRowFlags, cell_format::kRowFlagsImportDefault);
  return rec;
}

void ResetParagraphBorder(ParagraphFormatRecord& rec) {
  // This is the high half of kLineAndBorderDefault; the line spacing in the low half is not
  // touched here.
  rec.SetU16(para_format_record::kBorderFlags, 0x0220);
  rec.SetU16(para_format_record::kBorderWidth, para_format_record::kBorderWidthDefault);
  rec.SetU16(para_format_record::kBorderDistance, 0);
}

void ResetParagraphExtension(ParagraphFormatRecord& rec) {
  // Stops short of the tab stops, which survive. The fill has to come before the non-zero
  // defaults, or it would wipe them.
  std::fill(rec.bytes.begin() + para_format_record::kExtension, rec.bytes.begin() + para_format_record::kTabs, u8{0});
  rec.SetU16(para_format_record::kExtension + host_para_format_ext::kListKind, 1);
  rec.SetU32(para_format_record::kBorderColor, kColorAuto);
  rec.SetU32(para_format_record::kBackgroundColor, kColorNoBackground);
}

void InitParagraphFormat(ParagraphFormatRecord* rec, const u8* tabs) {
  rec->SetU32(para_format_record::kLineAndBorder, para_format_record::kLineAndBorderDefault);
  // Writes the low byte only: a width of 0x0110 would become 0x010F, so the record should start
  // zeroed.
  rec->SetU8(para_format_record::kBorderWidth, para_format_record::kBorderWidthDefault);
  rec->SetU32(para_format_record::kExtension, 1);
  rec->SetU32(para_format_record::kBorderColor, kColorAuto);
  rec->SetU32(para_format_record::kBackgroundColor, kColorNoBackground);
  rec->SetU8(para_format_record::kOutlineLevel, 0);
  SetParagraphTabs(rec->data(), tabs);
}

void InitHostParagraphFormat(u8* hostFormat, const u8* tabs) {
  StoreU32(hostFormat + host_para_format::kLineSpacing, para_format_record::kLineAndBorderDefault);
  hostFormat[host_para_format::kBorderWidth] = para_format_record::kBorderWidthDefault;
  for (size_t k = 0; k < host_para_format::kTabCount; ++k) {
    u8* stop = hostFormat + host_para_format::kTabs + k * host_para_format::kTabSize;
    if (tabs) {
      // A non-null tabs must hold all kTabCount stops of kTabSize bytes, 42 bytes in all.
      std::memcpy(stop, tabs + k * host_para_format::kTabSize, host_para_format::kTabSize);
    } else {
      stop[0] = 1;
      StoreU16(stop + 1, 0x7FFF);
    }
  }
}

ParagraphFormatRecord* CopyParagraphFormat(ParagraphFormatRecord* to, const ParagraphFormatRecord* from) {
  std::fill(to->bytes.begin(), to->bytes.begin() + para_format_record::kLineAndBorder, u8{0});
  to->SetU32(para_format_record::kLineAndBorder, para_format_record::kLineAndBorderDefault);
  to->SetU8(para_format_record::kBorderWidth, para_format_record::kBorderWidthDefault);
  to->SetU8(para_format_record::kBorderWidth + 1, 0);
  std::fill(to->bytes.begin() + 24, to->bytes.begin() + 32, u8{0});
  // Passing one record as both arguments resets it in place; otherwise the copy replaces all the
  // defaults just written.
  if (to != from) to->bytes = from->bytes;
  return to;
}

namespace {

// A linear search over whole records. Indexes start at 1 so that 0 can mean absent, and entries
// are only appended, so indexes given out earlier stay valid. With three entries and no match, the
// result is 4, or 0 with findOnly.
template <class Record>
u32 AddUnique(std::vector<Record>& list, const Record& rec, bool findOnly) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == rec) return static_cast<u32>(i + 1);
  }
  if (findOnly) return 0;
  list.push_back(rec);
  return static_cast<u32>(list.size());
}

}  // namespace

u32 AddUniqueCharFormat(std::vector<CharacterFormatRecord>& list, const CharacterFormatRecord& rec, bool findOnly) {
  return AddUnique(list, rec, findOnly);
}
u32 AddUniqueParagraphFormat(std::vector<ParagraphFormatRecord>& list, const ParagraphFormatRecord& rec,
                             bool findOnly) {
  return AddUnique(list, rec, findOnly);
}
u32 AddUniqueCellFormat(std::vector<CellFormatRecord>& list, const CellFormatRecord& rec, bool findOnly) {
  return AddUnique(list, rec, findOnly);
}

// The list must already be ordered by position. An insertion shifts later entries, so indexes
// given out earlier may go stale: adding position 1000 to 720 and 1440 returns 2 and moves 1440
// from 2 to 3.
u32 AddTabStop(std::vector<u32>& list, u32 stop, bool findOnly) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == stop) return static_cast<u32>(i + 1);
  }
  // A stop at the same position but with other low bits also counts as absent here.
  if (findOnly) return 0;
  const u32 position = TabStopPosition(stop);
  for (size_t i = 0; i < list.size(); ++i) {
    const u32 at = TabStopPosition(list[i]);
    if (at < position) continue;
    if (at == position) {
      list[i] = stop;
    } else {
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), stop);
    }
    return static_cast<u32>(i + 1);
  }
  // Reached when the list is empty or all its positions are smaller.
  list.push_back(stop);
  return static_cast<u32>(list.size());
}

}  // namespace qo
