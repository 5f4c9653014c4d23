// The ST_Border words; a border style travels as its row.
#pragma once

#include <string_view>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo {

// Maps border style words to row numbers and back: a search turns a word into its position, and
// indexing the table with that row gives the word again. FindBorderStyle serves words known at run
// time and reports a miss as -1; BorderStyleRow wraps it for constant words and turns a miss into
// a build error. Rows are plain positions, so adding or removing an entry renumbers those after
// it. One entry more than this count fails to compile, while one too few leaves a null pointer in
// the last row.
inline constexpr u32 kBorderStyleRows = 199;

// Sorted ascending by UTF-16 code units; the row of a name is its position.
inline constexpr const char16_t* BorderStyleTable[kBorderStyleRows] = {
    u"apples", u"archedScallops", u"babyPacifier", u"babyRattle", u"balloons3Colors",
    u"balloonsHotAir", u"basicBlackDashes", u"basicBlackDots", u"basicBlackSquares",
    u"basicThinLines", u"basicWhiteDashes", u"basicWhiteDots", u"basicWhiteSquares",
    u"basicWideInline", u"basicWideMidline", u"basicWideOutline", u"bats", u"birds",
    u"birdsFlight", u"cabins", u"cakeSlice", u"candyCorn", u"celticKnotwork", u"certificateBanner",
    u"chainLink", u"champagneBottle", u"checkedBarBlack", u"checkedBarColor", u"checkered",
    u"christmasTree", u"circlesLines", u"circlesRectangles", u"classicalWave", u"clocks",
    u"compass", u"confetti", u"confettiGrays", u"confettiOutline", u"confettiStreamers",
    u"confettiWhite", u"cornerTriangles", u"couponCutoutDashes", u"couponCutoutDots", u"crazyMaze",
    u"creaturesButterfly", u"creaturesFish", u"creaturesInsects", u"creaturesLadyBug",
    u"crossStitch", u"cup", u"custom", u"dashDotStroked", u"dashSmallGap", u"dashed", u"decoArch",
    u"decoArchColor", u"decoBlocks", u"diamondsGray", u"dotDash", u"dotDotDash", u"dotted",
    u"double", u"doubleD", u"doubleDiamonds", u"doubleWave", u"earth1", u"earth2", u"earth3",
    u"eclipsingSquares1", u"eclipsingSquares2", u"eggsBlack", u"fans", u"film", u"firecrackers",
    u"flowersBlockPrint", u"flowersDaisies", u"flowersModern1", u"flowersModern2", u"flowersPansy",
    u"flowersRedRose", u"flowersRoses", u"flowersTeacup", u"flowersTiny", u"gems",
    u"gingerbreadMan", u"gradient", u"handmade1", u"handmade2", u"heartBalloon", u"heartGray",
    u"hearts", u"heebieJeebies", u"holly", u"houseFunky", u"hypnotic", u"iceCreamCones", u"inset",
    u"lightBulb", u"lightning1", u"lightning2", u"mapPins", u"mapleLeaf", u"mapleMuffins",
    u"marquee", u"marqueeToothed", u"moons", u"mosaic", u"musicNotes", u"nil", u"none",
    u"northwest", u"outset", u"ovals", u"packages", u"palmsBlack", u"palmsColor", u"paperClips",
    u"papyrus", u"partyFavor", u"partyGlass", u"pencils", u"people", u"peopleHats",
    u"peopleWaving", u"poinsettias", u"postageStamp", u"pumpkin1", u"pushPinNote1",
    u"pushPinNote2", u"pyramids", u"pyramidsAbove", u"quadrants", u"rings", u"safari", u"sawtooth",
    u"sawtoothGray", u"scaredCat", u"seattle", u"shadowedSquares", u"shapes1", u"shapes2",
    u"sharksTeeth", u"shorebirdTracks", u"single", u"skyrocket", u"snowflakeFancy", u"snowflakes",
    u"sombrero", u"southwest", u"stars", u"stars3d", u"starsBlack", u"starsShadowed", u"starsTop",
    u"sun", u"swirligig", u"thick", u"thickThinLargeGap", u"thickThinMediumGap",
    u"thickThinSmallGap", u"thinThickLargeGap", u"thinThickMediumGap", u"thinThickSmallGap",
    u"thinThickThinLargeGap", u"thinThickThinMediumGap", u"thinThickThinSmallGap", u"threeDEmboss",
    u"threeDEngrave", u"tornPaper", u"tornPaperBlack", u"trees", u"triangle1", u"triangle2",
    u"triangleCircle1", u"triangleCircle2", u"triangleParty", u"triangles", u"tribal1", u"tribal2",
    u"tribal3", u"tribal4", u"tribal5", u"tribal6", u"triple", u"twistedLines1", u"twistedLines2",
    u"vine", u"wave", u"waveline", u"weavingAngles", u"weavingBraid", u"weavingRibbon",
    u"weavingStrips", u"whiteFlowers", u"woodwork", u"xIllusions", u"zanyTriangles", u"zigZag",
    u"zigZagStitch",
};

// The row of an ST_Border word, or -1 (exact, case-sensitive).
constexpr i32 FindBorderStyle(std::u16string_view word) {
  // Row 0 is a real match, so callers must test for a negative result, not for zero. The order
  // puts capitals before small letters: dashDotStroked, dashSmallGap and dashed hold rows 51, 52
  // and 53, because D is 0x44, S is 0x53 and e is 0x65.
  return FindKeywordN(word, BorderStyleTable, kBorderStyleRows, false);
}

// Being consteval, this runs in the compiler and needs a constant word: BorderStyleRow(u"apples")
// becomes 0, with no search left at run time.
consteval u32 BorderStyleRow(std::u16string_view word) {
  i32 row = FindBorderStyle(word);
  // Reaching the throw makes the call no constant expression, so a misspelled word stops the
  // build. The check also keeps -1 from being cast to 4294967295 and used as a row.
  if (row < 0) throw "not an ST_Border word";
  return static_cast<u32>(row);
}

}  // namespace qo
