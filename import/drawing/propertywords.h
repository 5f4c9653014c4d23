// The keyword tables of the DrawingML property attributes (bwMode, prst, cap, vert ...).
// A record keeps the index of the keyword it read; the stored markup writes the keyword
// of that index, so reader and writer must use these same tables.
#pragma once

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo::property_words {

// Black-and-white mode (bwMode of spPr and grpSpPr).
inline constexpr u32 kBwModeRows = 11;
// The position of a word is its number, so a word put in or moved shifts the meaning of every
// later index; black is 1 and white is 10. A longer word sorts behind the one it begins with, as
// blackGray behind black.
inline constexpr const char16_t* BwModeWords[kBwModeRows] = {
    u"auto", u"black",   u"blackGray", u"blackWhite", u"clr",  u"gray",
    u"grayWhite", u"hidden", u"invGray", u"ltGray", u"white"};

// flip of a:gradFill and a:tile.
inline constexpr u32 kTileFlipRows = 4;
// The word none has index 0, a set value, so a gradient that says none keeps it in
// InheritGradientFill; only a negative index takes the base's flip.
inline constexpr const char16_t* TileFlipWords[kTileFlipRows] = {u"none", u"x", u"xy", u"y"};

// path of a gradient's a:path shade.
inline constexpr u32 kPathShadeRows = 3;
inline constexpr const char16_t* PathShadeWords[kPathShadeRows] = {u"circle", u"rect", u"shape"};

// fill of a custom geometry's a:path; a path starts at "norm".
inline constexpr u32 kPathFillRows = 6;
// The last two are close in spelling but not in meaning: none is 4 and norm is 5. A zeroed field
// would read as darken, so the start value has to be set explicitly.
inline constexpr const char16_t* PathFillWords[kPathFillRows] = {
    u"darken", u"darkenLess", u"lighten", u"lightenLess", u"none", u"norm"};

// a:ln cap, cmpd and algn.
inline constexpr u32 kLineCapRows = 3;
inline constexpr const char16_t* LineCapWords[kLineCapRows] = {u"flat", u"rnd", u"sq"};
inline constexpr u32 kCompoundLineRows = 5;
// The order is alphabetical, not by number of strokes: dbl is 0 and sng is 1, so zero can stand
// neither for a missing value nor for a plain line.
inline constexpr const char16_t* CompoundLineWords[kCompoundLineRows] = {
    u"dbl", u"sng", u"thickThin", u"thinThick", u"tri"};
inline constexpr u32 kPenAlignmentRows = 2;
inline constexpr const char16_t* PenAlignmentWords[kPenAlignmentRows] = {u"ctr", u"in"};

// val of a:prstDash.
inline constexpr u32 kPresetDashRows = 11;
// solid is 6, in the middle of the table. A line of the prstDash kind with a negative index here
// takes the base's word in InheritLineProperties, provided the base has a preset dash as well.
inline constexpr const char16_t* PresetDashWords[kPresetDashRows] = {
    u"dash",  u"dashDot", u"dot",        u"lgDash",        u"lgDashDot", u"lgDashDotDot",
    u"solid", u"sysDash", u"sysDashDot", u"sysDashDotDot", u"sysDot"};

// type, w and len of a:headEnd and a:tailEnd (w and len share one table).
inline constexpr u32 kLineEndTypeRows = 6;
// none is a real choice: a line end that names it keeps it, and InheritLineEnd lets the base's
// arrow through only for a negative type.
inline constexpr const char16_t* LineEndTypeWords[kLineEndTypeRows] = {
    u"arrow", u"diamond", u"none", u"oval", u"stealth", u"triangle"};
// Has to follow the table by hand: arrow is 0, diamond 1, none 2. A word sorted in before none
// would move it, and the assertion at the end stops the build until this number agrees.
inline constexpr i32 kLineEndNone = 2;
inline constexpr u32 kLineEndSizeRows = 3;
// The numbers run against the size, with lg 0, med 1 and sm 2, so a larger index means a smaller
// end.
inline constexpr const char16_t* LineEndSizeWords[kLineEndSizeRows] = {u"lg", u"med", u"sm"};

// Text body properties (wps:bodyPr).
inline constexpr u32 kTextAnchorRows = 5;
// t is the last row, 4, and b the first, so a field left at zero means the bottom anchor and not
// the top one.
inline constexpr const char16_t* TextAnchorWords[kTextAnchorRows] = {u"b", u"ctr", u"dist", u"just", u"t"};
inline constexpr u32 kHorzOverflowRows = 2;
inline constexpr const char16_t* HorzOverflowWords[kHorzOverflowRows] = {u"clip", u"overflow"};
inline constexpr u32 kVertOverflowRows = 3;
// overflow is 2 here but 1 in the horizontal table, since ellipsis stands between; an index from
// one table must not be used in the other.
inline constexpr const char16_t* VertOverflowWords[kVertOverflowRows] = {u"clip", u"ellipsis", u"overflow"};
inline constexpr u32 kTextVerticalRows = 7;
inline constexpr const char16_t* TextVerticalWords[kTextVerticalRows] = {
    u"eaVert", u"horz", u"mongolianVert", u"vert", u"vert270", u"wordArtVert", u"wordArtVertRtl"};
inline constexpr u32 kTextWrapRows = 2;
inline constexpr const char16_t* TextWrapWords[kTextWrapRows] = {u"none", u"square"};

// prst of a:prstGeom; an unknown or missing name is read as "rect".
inline constexpr u32 kPresetShapeRows = 186;
// Digits sort as characters, so star10 to star32 stand before star4, and a new name goes in by
// that rule, not by number. The row count has to grow with the table: more names than rows do not
// compile, and with fewer the last entries are null pointers.
inline constexpr const char16_t* PresetShapeWords[kPresetShapeRows] = {
    u"accentBorderCallout1", u"accentBorderCallout2", u"accentBorderCallout3", u"accentCallout1",
    u"accentCallout2", u"accentCallout3", u"actionButtonBackPrevious", u"actionButtonBeginning",
    u"actionButtonBlank", u"actionButtonDocument", u"actionButtonEnd", u"actionButtonForwardNext",
    u"actionButtonHelp", u"actionButtonHome", u"actionButtonInformation", u"actionButtonMovie",
    u"actionButtonReturn", u"actionButtonSound", u"arc", u"bentArrow", u"bentConnector2",
    u"bentConnector3", u"bentConnector4", u"bentConnector5", u"bentUpArrow", u"bevel", u"blockArc",
    u"borderCallout1", u"borderCallout2", u"borderCallout3", u"bracePair", u"bracketPair", u"callout1",
    u"callout2", u"callout3", u"can", u"chartPlus", u"chartStar", u"chartX", u"chevron", u"chord",
    u"circularArrow", u"cloud", u"cloudCallout", u"corner", u"cornerTabs", u"cube", u"curvedConnector2",
    u"curvedConnector3", u"curvedConnector4", u"curvedConnector5", u"curvedDownArrow", u"curvedLeftArrow",
    u"curvedRightArrow", u"curvedUpArrow", u"decagon", u"diagStripe", u"diamond", u"dodecagon", u"donut",
    u"doubleWave", u"downArrow", u"downArrowCallout", u"ellipse", u"ellipseRibbon", u"ellipseRibbon2",
    u"flowChartAlternateProcess", u"flowChartCollate", u"flowChartConnector", u"flowChartDecision",
    u"flowChartDelay", u"flowChartDisplay", u"flowChartDocument", u"flowChartExtract",
    u"flowChartInputOutput", u"flowChartInternalStorage", u"flowChartMagneticDisk",
    u"flowChartMagneticDrum", u"flowChartMagneticTape", u"flowChartManualInput",
    u"flowChartManualOperation", u"flowChartMerge", u"flowChartMultidocument", u"flowChartOfflineStorage",
    u"flowChartOffpageConnector", u"flowChartOnlineStorage", u"flowChartOr", u"flowChartPredefinedProcess",
    u"flowChartPreparation", u"flowChartProcess", u"flowChartPunchedCard", u"flowChartPunchedTape",
    u"flowChartSort", u"flowChartSummingJunction", u"flowChartTerminator", u"foldedCorner", u"frame",
    u"funnel", u"gear6", u"gear9", u"halfFrame", u"heart", u"heptagon", u"hexagon", u"homePlate",
    u"horizontalScroll", u"irregularSeal1", u"irregularSeal2", u"leftArrow", u"leftArrowCallout",
    u"leftBrace", u"leftBracket", u"leftCircularArrow", u"leftRightArrow", u"leftRightArrowCallout",
    u"leftRightCircularArrow", u"leftRightRibbon", u"leftRightUpArrow", u"leftUpArrow", u"lightningBolt",
    u"line", u"lineInv", u"mathDivide", u"mathEqual", u"mathMinus", u"mathMultiply", u"mathNotEqual",
    u"mathPlus", u"moon", u"noSmoking", u"nonIsoscelesTrapezoid", u"notchedRightArrow", u"octagon",
    u"parallelogram", u"pentagon", u"pie", u"pieWedge", u"plaqueTabs", u"plus", u"quadArrow",
    u"quadArrowCallout", u"rect", u"ribbon", u"ribbon2", u"rightArrow", u"rightArrowCallout",
    u"rightBrace", u"rightBracket", u"round1Rect", u"round2DiagRect", u"round2SameRect", u"roundRect",
    u"rtTriangle", u"smileyFace", u"snip1Rect", u"snip2DiagRect", u"snip2SameRect", u"snipRoundRect",
    u"squareTabs", u"star10", u"star12", u"star16", u"star24", u"star32", u"star4", u"star5", u"star6",
    u"star7", u"star8", u"straightConnector1", u"stripedRightArrow", u"sun", u"swooshArrow", u"teardrop",
    u"trapezoid", u"triangle", u"upArrow", u"upArrowCallout", u"upDownArrow", u"upDownArrowCallout",
    u"uturnArrow", u"verticalScroll", u"wave", u"wedgeEllipseCallout", u"wedgeRectCallout",
    u"wedgeRoundRectCallout"};
// Looked up while compiling, so the fallback follows rect when names are added before it, with no
// number to correct.
inline constexpr i32 kPresetShapeRect = FindKeyword(u"rect", PresetShapeWords, kPresetShapeRows);

// prst of a:pattFill.
inline constexpr u32 kPresetPatternRows = 54;
// pct5 is index 32, between pct40 at 31 and pct50 at 33, because digits are compared one by one
// and the shorter word comes first.
inline constexpr const char16_t* PresetPatternWords[kPresetPatternRows] = {
    u"cross",   u"dashDnDiag", u"dashHorz",  u"dashUpDiag", u"dashVert",   u"diagBrick", u"diagCross",
    u"divot",   u"dkDnDiag",   u"dkHorz",    u"dkUpDiag",   u"dkVert",     u"dnDiag",    u"dotDmnd",
    u"dotGrid", u"horz",       u"horzBrick", u"lgCheck",    u"lgConfetti", u"lgGrid",    u"ltDnDiag",
    u"ltHorz",  u"ltUpDiag",   u"ltVert",    u"narHorz",    u"narVert",    u"openDmnd",  u"pct10",
    u"pct20",   u"pct25",      u"pct30",     u"pct40",      u"pct5",       u"pct50",     u"pct60",
    u"pct70",   u"pct75",      u"pct80",     u"pct90",      u"plaid",      u"shingle",   u"smCheck",
    u"smConfetti", u"smGrid",  u"solidDmnd", u"sphere",     u"trellis",    u"upDiag",    u"vert",
    u"wave",    u"wdDnDiag",   u"wdUpDiag",  u"weave",      u"zigZag"};

// The order must be strict, so a word that stands twice is refused as well. In a table out of
// order the binary search could pass over words that are in it; a misplaced word fails the build
// instead of going unread.
static_assert(IsStrictlySorted(BwModeWords, kBwModeRows));
static_assert(IsStrictlySorted(TileFlipWords, kTileFlipRows));
static_assert(IsStrictlySorted(PathShadeWords, kPathShadeRows));
static_assert(IsStrictlySorted(PathFillWords, kPathFillRows));
static_assert(IsStrictlySorted(LineCapWords, kLineCapRows));
static_assert(IsStrictlySorted(CompoundLineWords, kCompoundLineRows));
static_assert(IsStrictlySorted(PenAlignmentWords, kPenAlignmentRows));
static_assert(IsStrictlySorted(PresetDashWords, kPresetDashRows));
static_assert(IsStrictlySorted(LineEndTypeWords, kLineEndTypeRows));
static_assert(IsStrictlySorted(LineEndSizeWords, kLineEndSizeRows));
static_assert(IsStrictlySorted(TextAnchorWords, kTextAnchorRows));
static_assert(IsStrictlySorted(HorzOverflowWords, kHorzOverflowRows));
static_assert(IsStrictlySorted(VertOverflowWords, kVertOverflowRows));
static_assert(IsStrictlySorted(TextVerticalWords, kTextVerticalRows));
static_assert(IsStrictlySorted(TextWrapWords, kTextWrapRows));
static_assert(IsStrictlySorted(PresetShapeWords, kPresetShapeRows));
static_assert(IsStrictlySorted(PresetPatternWords, kPresetPatternRows));
// Without rect in the table there would be no valid index to fall back on.
static_assert(kPresetShapeRect >= 0);
static_assert(FindKeyword(u"none", LineEndTypeWords, kLineEndTypeRows) == kLineEndNone);

}  // namespace qo::property_words
