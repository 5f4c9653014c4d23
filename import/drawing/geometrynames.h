// The keyword tables of shape geometry: a:spPr's bwMode, a:prstGeom's prst and a:path's
// fill. Records keep the row; the stored-markup writer writes the row's word back from
// these same tables. Sorted for the exact binary search.
#pragma once

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo::ooxml {

// The count must equal the number of words in the table: one word too many does not compile, and a
// count too high leaves null pointers at the end.
inline constexpr u32 kBwModeRows = 11;
// A shorter word stands before a longer one that begins with it (black, blackGray, blackWhite). A
// new word goes in its sorted place, not at the end, and so raises the row of each word behind it:
// "blue" would move clr from row 4 to row 5.
inline constexpr const char16_t* BwModeNames[kBwModeRows] = {
    u"auto", u"black", u"blackGray", u"blackWhite", u"clr", u"gray",
    u"grayWhite", u"hidden", u"invGray", u"ltGray", u"white"};

// Change this together with the list below; the array size, the search and the checks at the end
// of the header use it.
inline constexpr u32 kPresetShapeRows = 186;
// Digits in the names sort as characters, not as numbers, so star10 to star32 stand before star4.
// A row is a position in this list, so a row kept in a record is good only with the table it was
// found in.
inline constexpr const char16_t* PresetShapeNames[kPresetShapeRows] = {
    u"accentBorderCallout1", u"accentBorderCallout2", u"accentBorderCallout3", u"accentCallout1",
    u"accentCallout2", u"accentCallout3", u"actionButtonBackPrevious", u"actionButtonBeginning",
    u"actionButtonBlank", u"actionButtonDocument", u"actionButtonEnd", u"actionButtonForwardNext",
    u"actionButtonHelp", u"actionButtonHome", u"actionButtonInformation", u"actionButtonMovie",
    u"actionButtonReturn", u"actionButtonSound", u"arc", u"bentArrow", u"bentConnector2", u"bentConnector3",
    u"bentConnector4", u"bentConnector5", u"bentUpArrow", u"bevel", u"blockArc", u"borderCallout1",
    u"borderCallout2", u"borderCallout3", u"bracePair", u"bracketPair", u"callout1", u"callout2",
    u"callout3", u"can", u"chartPlus", u"chartStar", u"chartX", u"chevron", u"chord", u"circularArrow",
    u"cloud", u"cloudCallout", u"corner", u"cornerTabs", u"cube", u"curvedConnector2", u"curvedConnector3",
    u"curvedConnector4", u"curvedConnector5", u"curvedDownArrow", u"curvedLeftArrow", u"curvedRightArrow",
    u"curvedUpArrow", u"decagon", u"diagStripe", u"diamond", u"dodecagon", u"donut", u"doubleWave",
    u"downArrow", u"downArrowCallout", u"ellipse", u"ellipseRibbon", u"ellipseRibbon2",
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
    u"quadArrowCallout", u"rect", u"ribbon", u"ribbon2", u"rightArrow", u"rightArrowCallout", u"rightBrace",
    u"rightBracket", u"round1Rect", u"round2DiagRect", u"round2SameRect", u"roundRect", u"rtTriangle",
    u"smileyFace", u"snip1Rect", u"snip2DiagRect", u"snip2SameRect", u"snipRoundRect", u"squareTabs",
    u"star10", u"star12", u"star16", u"star24", u"star32", u"star4", u"star5", u"star6", u"star7", u"star8",
    u"straightConnector1", u"stripedRightArrow", u"sun", u"swooshArrow", u"teardrop", u"trapezoid",
    u"triangle", u"upArrow", u"upArrowCallout", u"upDownArrow", u"upDownArrowCallout", u"uturnArrow",
    u"verticalScroll", u"wave", u"wedgeEllipseCallout", u"wedgeRectCallout", u"wedgeRoundRectCallout",
};
// A missing or unknown prst stands for a rectangle.
inline constexpr i32 kPresetRect = FindKeyword(u"rect", PresetShapeNames, kPresetShapeRows);

// A path's fill; a path without one is "norm".
inline constexpr u32 kPathFillRows = 6;
// The default word stands last, in row 5, and row 0 is "darken". A fill row that starts at zero is
// therefore not the default; it has to start from kPathFillNorm.
inline constexpr const char16_t* PathFillNames[kPathFillRows] = {u"darken", u"darkenLess", u"lighten",
                                                                 u"lightenLess", u"none", u"norm"};
// Found by searching the table at compile time, so the constant and the word's position cannot
// drift apart.
inline constexpr i32 kPathFillNorm = FindKeyword(u"norm", PathFillNames, kPathFillRows);

// Strict order also rules out a word listed twice, which would give one word two rows.
static_assert(IsStrictlySorted(BwModeNames, kBwModeRows));
static_assert(IsStrictlySorted(PresetShapeNames, kPresetShapeRows));
static_assert(IsStrictlySorted(PathFillNames, kPathFillRows));
// Array elements without an initialiser are null and lie at the end, so testing the last row is
// enough to show that the list fills the array.
static_assert(PresetShapeNames[kPresetShapeRows - 1] != nullptr, "every preset row is filled");
// Pins the rows of the two defaults. One word added before "rect" would move it to 142 and stop
// the build until the number here is changed.
static_assert(kPresetRect == 141 && kPathFillNorm == 5);

}  // namespace qo::ooxml
