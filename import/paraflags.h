// The on/off elements of w:pPr with their ParaFormat flags, and the tab leader a tab
// stop has when it names none, shared by the element handlers, the token collector and
// the token applier.
#pragma once

#include <iterator>

#include "foundation/valuetables/valuetables.h"
#include "foundation/vocabulary/parawords.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/winapi.h"

namespace qo::para_words {

inline constexpr u32 kLeaderNone = static_cast<u32>(FindKeyword(u"none", TabLeaderTable, kTabLeaderRows));
static_assert(kLeaderNone < kTabLeaderRows);

// The on/off elements of w:pPr and the ParaFormat flag each sets or clears.
struct OnOffFlag {
  u32 row;  // element row
  u32 flag;
};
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
  for (const OnOffFlag& f : kOnOffFlags) {
    if (f.row == row) return f.flag;
  }
  return 0;
}

}  // namespace qo::para_words
