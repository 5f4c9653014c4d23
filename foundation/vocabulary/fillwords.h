// The keyword tables of DrawingML fills and outlines. A record keeps a keyword's index
// in its table (-1 for a word not in it); the stored-markup writer writes the word back
// from the same row and the export checks stored words against them, so the readers and
// writers share these tables. Each table is sorted for the exact binary search.
#pragma once

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo::fill_words {

// a:ln cap
inline constexpr u32 kCapRows = 3;
inline constexpr const char16_t* CapWords[kCapRows] = {u"flat", u"rnd", u"sq"};

// a:ln cmpd
inline constexpr u32 kCompoundRows = 5;
inline constexpr const char16_t* CompoundWords[kCompoundRows] = {u"dbl", u"sng", u"thickThin", u"thinThick",
                                                                 u"tri"};

// a:ln algn
inline constexpr u32 kPenAlignmentRows = 2;
inline constexpr const char16_t* PenAlignmentWords[kPenAlignmentRows] = {u"ctr", u"in"};

// a:headEnd, a:tailEnd type
inline constexpr u32 kLineEndTypeRows = 6;
inline constexpr const char16_t* LineEndTypeWords[kLineEndTypeRows] = {u"arrow", u"diamond",  u"none",
                                                                       u"oval",  u"stealth", u"triangle"};
inline constexpr i32 kLineEndNone = 2;

// a:headEnd, a:tailEnd w and len
inline constexpr u32 kLineEndSizeRows = 3;
inline constexpr const char16_t* LineEndSizeWords[kLineEndSizeRows] = {u"lg", u"med", u"sm"};

// a:prstDash val
inline constexpr u32 kPresetDashRows = 11;
inline constexpr const char16_t* PresetDashWords[kPresetDashRows] = {
    u"dash",    u"dashDot",    u"dot",           u"lgDash", u"lgDashDot", u"lgDashDotDot",
    u"solid",   u"sysDash",    u"sysDashDot",    u"sysDashDotDot", u"sysDot"};

// flip of a:gradFill and of a:tile
inline constexpr u32 kFlipRows = 4;
inline constexpr const char16_t* FlipWords[kFlipRows] = {u"none", u"x", u"xy", u"y"};

// a:path path, in a:gradFill
inline constexpr u32 kShadePathRows = 3;
inline constexpr const char16_t* ShadePathWords[kShadePathRows] = {u"circle", u"rect", u"shape"};

// a:pattFill prst
inline constexpr u32 kPatternRows = 54;
inline constexpr const char16_t* PatternWords[kPatternRows] = {
    u"cross",     u"dashDnDiag", u"dashHorz",  u"dashUpDiag", u"dashVert",   u"diagBrick", u"diagCross",
    u"divot",     u"dkDnDiag",   u"dkHorz",    u"dkUpDiag",   u"dkVert",     u"dnDiag",    u"dotDmnd",
    u"dotGrid",   u"horz",       u"horzBrick", u"lgCheck",    u"lgConfetti", u"lgGrid",    u"ltDnDiag",
    u"ltHorz",    u"ltUpDiag",   u"ltVert",    u"narHorz",    u"narVert",    u"openDmnd",  u"pct10",
    u"pct20",     u"pct25",      u"pct30",     u"pct40",      u"pct5",       u"pct50",     u"pct60",
    u"pct70",     u"pct75",      u"pct80",     u"pct90",      u"plaid",      u"shingle",   u"smCheck",
    u"smConfetti", u"smGrid",    u"solidDmnd", u"sphere",     u"trellis",    u"upDiag",    u"vert",
    u"wave",      u"wdDnDiag",   u"wdUpDiag",  u"weave",      u"zigZag"};

static_assert(IsStrictlySorted(CapWords, kCapRows) && IsStrictlySorted(CompoundWords, kCompoundRows) &&
              IsStrictlySorted(PenAlignmentWords, kPenAlignmentRows));
static_assert(IsStrictlySorted(LineEndTypeWords, kLineEndTypeRows) &&
              IsStrictlySorted(LineEndSizeWords, kLineEndSizeRows));
static_assert(IsStrictlySorted(PresetDashWords, kPresetDashRows) && IsStrictlySorted(FlipWords, kFlipRows) &&
              IsStrictlySorted(ShadePathWords, kShadePathRows));
static_assert(IsStrictlySorted(PatternWords, kPatternRows));
static_assert(FindKeyword(u"none", LineEndTypeWords, kLineEndTypeRows) == kLineEndNone);

}  // namespace qo::fill_words
