// The footnote properties record: the numbering of footnotes as the settings give it
// for the document and each section's properties give it for the section.
#pragma once

#include <string_view>

#include "foundation/keywords.h"
#include "foundation/vocabulary/numberformats.h"
#include "platform/winapi.h"

namespace qo {

// The words of the restart rule and of the position, in row order.
inline constexpr const char16_t* NoteRestartTable[] = {u"continuous", u"eachPage", u"eachSect"};
inline constexpr u32 kNoteRestartRows = 3;
inline constexpr const char16_t* NotePositionTable[] = {u"beneathText", u"docEnd", u"pageBottom", u"sectEnd"};
inline constexpr u32 kNotePositionRows = 4;
static_assert(IsStrictlySorted(NoteRestartTable, kNoteRestartRows));
static_assert(IsStrictlySorted(NotePositionTable, kNotePositionRows));

consteval u32 NoteRestartRow(std::u16string_view word) {
  const i32 row = FindKeywordN(word, NoteRestartTable, kNoteRestartRows, false);
  if (row < 0) throw "not a restart word";
  return static_cast<u32>(row);
}
consteval u32 NotePositionRow(std::u16string_view word) {
  const i32 row = FindKeywordN(word, NotePositionTable, kNotePositionRows, false);
  if (row < 0) throw "not a position word";
  return static_cast<u32>(row);
}

struct NoteProperties {
  u32 startNumber = 1;
  u32 restart = NoteRestartRow(u"continuous");
  u32 position = NotePositionRow(u"pageBottom");
  u32 numberFormat = NumberFormatRow(u"decimal");  // ST_NumberFormat row

  bool operator==(const NoteProperties&) const = default;
};

}  // namespace qo
