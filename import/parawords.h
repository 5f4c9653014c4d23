// The words of paragraph properties (justification, text direction, tab types, frame
// words ...) and the on/off elements with their ParaFormat flags, shared by the
// element handlers and the token applier. A word is stored as its row.
#pragma once

#include <iterator>
#include <string_view>

#include "foundation/keywords.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/winapi.h"

namespace qo::para_words {

// Word tables let a paragraph attribute be kept as a small row number instead of text. Find turns
// text into its row at run time, and RowOf computes the same number at compile time, so a stored
// row can be compared directly with constants such as kJcCenter. A row has meaning only with its
// table: "center" is row 1 of kJustification but row 3 of kTextAlignment. The on/off elements work
// separately: OnOffFlagOf maps an element row to one bit of the paragraph flags.
inline constexpr const char16_t* kJustification[] = {
    u"both",  u"center", u"distribute",    u"end",    u"highKashida", u"left",
    u"lowKashida", u"mediumKashida", u"numTab", u"right", u"start", u"thaiDistribute"};
inline constexpr const char16_t* kTextDirection[] = {u"btLr", u"lr",   u"lrTb", u"lrTbV", u"lrV",  u"rl",
                                                     u"rlV",  u"tb",   u"tbLrV", u"tbRl", u"tbRlV", u"tbV"};
inline constexpr const char16_t* kTextAlignment[] = {u"auto", u"baseline", u"bottom", u"center", u"top"};
inline constexpr const char16_t* kTightWrap[] = {u"allLines", u"firstAndLastLine", u"firstLineOnly", u"lastLineOnly",
                                                 u"none"};
inline constexpr const char16_t* kLineRule[] = {u"atLeast", u"auto", u"exact"};
inline constexpr const char16_t* kTabType[] = {u"bar", u"center", u"clear", u"decimal", u"end",
                                               u"left", u"num",   u"right", u"start"};
inline constexpr const char16_t* kDropCap[] = {u"drop", u"margin", u"none"};
inline constexpr const char16_t* kFrameWrap[] = {u"around", u"auto", u"none", u"notBeside", u"through", u"tight"};
inline constexpr const char16_t* kFrameAnchor[] = {u"margin", u"page", u"text"};
inline constexpr const char16_t* kFrameXAlign[] = {u"center", u"inside", u"left", u"outside", u"right"};
inline constexpr const char16_t* kFrameYAlign[] = {u"bottom", u"center", u"inline", u"inside", u"outside", u"top"};
inline constexpr const char16_t* kFrameRule[] = {u"atLeast", u"auto", u"exact"};

// The array is taken by reference so that N is deduced from it; a plain pointer does not compile
// here.
template <size_t N>
constexpr u32 Rows(const char16_t* const (&)[N]) {
  return static_cast<u32>(N);
}

// Adding or removing a word in one of these three tables stops the build until the count here is
// changed as well.
static_assert(Rows(kJustification) == 12 && Rows(kTextDirection) == 12 && Rows(kTabType) == 9);
// Strict order also rules out duplicates, so a word has exactly one row. The order goes by code
// unit: "lrTbV" stands before "lrV" because T precedes V.
static_assert(IsStrictlySorted(kJustification, Rows(kJustification)) &&
              IsStrictlySorted(kTextDirection, Rows(kTextDirection)) &&
              IsStrictlySorted(kTextAlignment, Rows(kTextAlignment)) && IsStrictlySorted(kTightWrap, Rows(kTightWrap)) &&
              IsStrictlySorted(kLineRule, Rows(kLineRule)) && IsStrictlySorted(kTabType, Rows(kTabType)) &&
              IsStrictlySorted(kDropCap, Rows(kDropCap)) && IsStrictlySorted(kFrameWrap, Rows(kFrameWrap)) &&
              IsStrictlySorted(kFrameAnchor, Rows(kFrameAnchor)) && IsStrictlySorted(kFrameXAlign, Rows(kFrameXAlign)) &&
              IsStrictlySorted(kFrameYAlign, Rows(kFrameYAlign)) && IsStrictlySorted(kFrameRule, Rows(kFrameRule)));

// The comparison is exact, including case, and the first match gives the index.
template <size_t N>
consteval u32 RowOf(const char16_t* const (&table)[N], std::u16string_view word) {
  for (size_t i = 0; i < N; ++i) {
    if (word == table[i]) return static_cast<u32>(i);
  }
  // Reaching a throw is not allowed in a constant evaluation, so a misspelled word fails the build
  // instead of yielding a number.
  throw "not a word of the table";
}

// The row of value in table, or -1.
template <size_t N>
i32 Find(const std::u16string& value, const char16_t* const (&table)[N]) {
  // Test the result for -1 before converting it to u32, where it would become 0xFFFFFFFF, the
  // value of kTabTypeUnset.
  return FindKeywordN(value, table, static_cast<u32>(N), false);
}

// Row 0 is a real word, so a zeroed field reads as "both", not as absent. "numTab" (row 8) and
// "start" (row 10) have no constant here.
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

inline constexpr u32 kTabBar = RowOf(kTabType, u"bar");
inline constexpr u32 kTabCenter = RowOf(kTabType, u"center");
inline constexpr u32 kTabClear = RowOf(kTabType, u"clear");
inline constexpr u32 kTabDecimal = RowOf(kTabType, u"decimal");
inline constexpr u32 kTabEnd = RowOf(kTabType, u"end");
inline constexpr u32 kTabLeft = RowOf(kTabType, u"left");
inline constexpr u32 kTabNum = RowOf(kTabType, u"num");
inline constexpr u32 kTabRight = RowOf(kTabType, u"right");
inline constexpr u32 kTabStart = RowOf(kTabType, u"start");
// Tab rows run from 0 ("bar") to 8 ("start"), so 0 cannot stand for a missing type and a value
// outside the rows is used.
inline constexpr u32 kTabTypeUnset = 0xFFFFFFFF;
// This number is written by hand, not derived through RowOf, so a change in the order of the
// leader words would not alter it.
inline constexpr u32 kLeaderNone = 4;  // "none" of the ST_TabTlc words

// The on/off elements of w:pPr and the ParaFormat flag each sets or clears.
struct OnOffFlag {
  u32 row;  // element row
  u32 flag;
};
// Each flag is a separate bit, doubling from 0x1 to 0x20000, so the flags can be combined in one
// u32 and cleared one by one.
inline constexpr OnOffFlag kOnOffFlags[] = {
    {ElementRow(u"keepNext"), 0x1},
    {ElementRow(u"keepLines"), 0x2},
    {ElementRow(u"pageBreakBefore"), 0x4},
    {ElementRow(u"widowControl"), 0x8},
    {ElementRow(u"suppressLineNumbers"), 0x10},
    {ElementRow(u"suppressAutoHyphens"), 0x20},
    {ElementRow(u"kinsoku"), 0x40},
    {ElementRow(u"wordWrap"), 0x80},
    {ElementRow(u"overflowPunct"), 0x100},
    {ElementRow(u"topLinePunct"), 0x200},
    {ElementRow(u"autoSpaceDE"), 0x400},
    {ElementRow(u"autoSpaceDN"), 0x800},
    {ElementRow(u"bidi"), 0x1000},
    {ElementRow(u"adjustRightInd"), 0x2000},
    {ElementRow(u"snapToGrid"), 0x4000},
    {ElementRow(u"contextualSpacing"), 0x8000},
    {ElementRow(u"mirrorIndents"), 0x10000},
    {ElementRow(u"suppressOverlap"), 0x20000},
};
static_assert(std::size(kOnOffFlags) == 18);

// The flag of an on/off element row, 0 for any other row.
constexpr u32 OnOffFlagOf(u32 row) {
  // For example, the row of "keepLines" returns 0x2.
  for (const OnOffFlag& f : kOnOffFlags) {
    if (f.row == row) return f.flag;
  }
  // No entry has flag 0, so the result also tells whether the row is an on/off element.
  return 0;
}

}  // namespace qo::para_words
