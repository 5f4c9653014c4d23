// The words of paragraph, table, row and cell properties: justification, text
// direction and alignment, tight wrap, the height rule, tab kinds, frame words, table
// layout, cell merge and vertical alignment. A word travels as its row.
#pragma once

#include <string>
#include <string_view>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo::para_words {

// Each table is sorted ascending by UTF-16 code units.
inline constexpr const char16_t* kJustification[] = {
    u"both",  u"center", u"distribute",    u"end",    u"highKashida", u"left",
    u"lowKashida", u"mediumKashida", u"numTab", u"right", u"start", u"thaiDistribute"};
// Order is by code unit, so a capital sorts before a small letter and a prefix before its longer
// forms: lr, lrTb, lrTbV, lrV, since T comes before V. The short and the long spellings are
// separate rows; a test for one does not match the other.
inline constexpr const char16_t* kTextDirection[] = {u"btLr", u"lr",   u"lrTb", u"lrTbV", u"lrV",  u"rl",
                                                     u"rlV",  u"tb",   u"tbLrV", u"tbRl", u"tbRlV", u"tbV"};
inline constexpr const char16_t* kTextAlignment[] = {u"auto", u"baseline", u"bottom", u"center", u"top"};
inline constexpr const char16_t* kTightWrap[] = {u"allLines", u"firstAndLastLine", u"firstLineOnly", u"lastLineOnly",
                                                 u"none"};
// ST_HeightRule; w:spacing's w:lineRule has the same three words.
inline constexpr const char16_t* kHeightRule[] = {u"atLeast", u"auto", u"exact"};
// left and start, like right and end, are distinct rows (5 and 8, 7 and 4), so code that treats
// them alike must test both.
inline constexpr const char16_t* kTabType[] = {u"bar", u"center", u"clear", u"decimal", u"end",
                                               u"left", u"num",   u"right", u"start"};
inline constexpr const char16_t* kDropCap[] = {u"drop", u"margin", u"none"};
inline constexpr const char16_t* kFrameWrap[] = {u"around", u"auto", u"none", u"notBeside", u"through", u"tight"};
inline constexpr const char16_t* kFrameAnchor[] = {u"margin", u"page", u"text"};
inline constexpr const char16_t* kFrameXAlign[] = {u"center", u"inside", u"left", u"outside", u"right"};
inline constexpr const char16_t* kFrameYAlign[] = {u"bottom", u"center", u"inline", u"inside", u"outside", u"top"};
inline constexpr const char16_t* kTableLayout[] = {u"autofit", u"fixed"};
inline constexpr const char16_t* kMerge[] = {u"continue", u"restart"};
inline constexpr const char16_t* kCellVerticalAlignment[] = {u"both", u"bottom", u"center", u"top"};

// N is deduced from a reference to the array, so the count comes from the table itself; a plain
// pointer does not compile here.
template <size_t N>
constexpr u32 Rows(const char16_t* const (&)[N]) {
  return static_cast<u32>(N);
}

// Pins the lengths of five tables. A word put in the middle moves every later row, so a changed
// length stops the build until this line is changed too.
static_assert(Rows(kJustification) == 12 && Rows(kTextDirection) == 12 && Rows(kTextAlignment) == 5 &&
              Rows(kTightWrap) == 5 && Rows(kTabType) == 9);
template <size_t N>
constexpr bool Sorted(const char16_t* const (&table)[N]) {
  return IsStrictlySorted(table, static_cast<u32>(N));
}
// Covers all fourteen tables above; a new table needs its own term here, or its order goes
// unchecked.
static_assert(Sorted(kJustification) && Sorted(kTextDirection) && Sorted(kTextAlignment) && Sorted(kTightWrap) &&
              Sorted(kHeightRule) && Sorted(kTabType) && Sorted(kDropCap) && Sorted(kFrameWrap) &&
              Sorted(kFrameAnchor) && Sorted(kFrameXAlign) && Sorted(kFrameYAlign) && Sorted(kTableLayout) &&
              Sorted(kMerge) && Sorted(kCellVerticalAlignment));

// Runs only in the compiler and scans from row 0, so it does not depend on the sort order.
template <size_t N>
consteval u32 RowOf(const char16_t* const (&table)[N], std::u16string_view word) {
  for (size_t i = 0; i < N; ++i) {
    if (word == table[i]) return static_cast<u32>(i);
  }
  // Reaching a throw during constant evaluation is a compile error, so a misspelt word stops the
  // build and nothing is thrown at run time.
  throw "not a word of the table";
}

// The row of value in table, or -1 (exact, case-sensitive).
template <size_t N>
i32 Find(const std::u16string& value, const char16_t* const (&table)[N]) {
  return FindKeywordN(value, table, static_cast<u32>(N), false);
}

// These rows are looked up by word, so they follow the table when it changes. Today both is 0,
// left is 5 and thaiDistribute is 11; numTab (8) and start (10) have no constant.
inline constexpr u32 kJcBoth = RowOf(kJustification, u"both");
inline constexpr u32 kJcCenter = RowOf(kJustification, u"center");
inline constexpr u32 kJcDistribute = RowOf(kJustification, u"distribute");
inline constexpr u32 kJcEnd = RowOf(kJustification, u"end");
inline constexpr u32 kJcHighKashida = RowOf(kJustification, u"highKashida");
inline constexpr u32 kJcLeft = RowOf(kJustification, u"left");
inline constexpr u32 kJcLowKashida = RowOf(kJustification, u"lowKashida");
inline constexpr u32 kJcMediumKashida = RowOf(kJustification, u"mediumKashida");
inline constexpr u32 kJcRight = RowOf(kJustification, u"right");
inline constexpr u32 kJcThaiDistribute = RowOf(kJustification, u"thaiDistribute");

// Tab rows run from bar at 0 to start at 8, one constant for each word of kTabType.
inline constexpr u32 kTabBar = RowOf(kTabType, u"bar");
inline constexpr u32 kTabCenter = RowOf(kTabType, u"center");
inline constexpr u32 kTabClear = RowOf(kTabType, u"clear");
inline constexpr u32 kTabDecimal = RowOf(kTabType, u"decimal");
inline constexpr u32 kTabEnd = RowOf(kTabType, u"end");
inline constexpr u32 kTabLeft = RowOf(kTabType, u"left");
inline constexpr u32 kTabNum = RowOf(kTabType, u"num");
inline constexpr u32 kTabRight = RowOf(kTabType, u"right");
inline constexpr u32 kTabStart = RowOf(kTabType, u"start");
// Lies outside rows 0 to 8, so it cannot be mistaken for a tab kind. It is also what the -1 of
// Find becomes when cast to u32.
inline constexpr u32 kTabTypeUnset = 0xFFFFFFFF;

}  // namespace qo::para_words
