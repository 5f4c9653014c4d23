// One style of the styles part as the import keeps it (StyleDef): its ids, links, type,
// built-in number, host record place, flags, full formats and property token lists,
// with the conditional parts of a table style.
#pragma once

#include <array>
#include <memory>

#include "import/formatrecords.h"
#include "import/propertylists.h"
#include "platform/winapi.h"

namespace qo {

// Rows of w:type of a style.
constexpr u32 kStyleCharacter = 0, kStyleNumbering = 1, kStyleParagraph = 2, kStyleTable = 3;
constexpr u32 kStyleUnknownType = 0xFFFFFFFF;
constexpr u32 kNoBuiltinStyle = 0xFFFFFFFF;

namespace style_flag {
constexpr u32 kCustom = 0x1;
constexpr u32 kDefault = 0x2;
constexpr u32 kRename = 0x4;          // the name was refused
constexpr u32 kDuplicateDefault = 0x8;  // a default style whose id was not new
constexpr u32 kReservedNormal = 0x10;  // holds the host name "[Normal]"
constexpr u32 kResolving = 0x20;
constexpr u32 kHostRecord = 0x40;
constexpr u32 kResolved = 0x80;
constexpr u32 kToc = 0x200;            // "TOC 1" ... "TOC 9"
constexpr u32 kTocHeading = 0x400;
constexpr u32 kTabsCopied = 0x800;
}  // namespace style_flag

// Conditional parts of a table style, rows of w:type of w:tblStylePr, and their bits.
constexpr u32 kConditionalPartCount = 13;
inline constexpr const char16_t* ConditionalPartTable[kConditionalPartCount] = {
    u"band1Horz", u"band1Vert", u"band2Horz", u"band2Vert", u"firstCol", u"firstRow", u"lastCol",
    u"lastRow",   u"neCell",    u"nwCell",    u"seCell",    u"swCell",   u"wholeTable"};
inline constexpr u32 kConditionalPartBits[kConditionalPartCount] = {0x20,  0x80,  0x10, 0x40, 0x200, 0x800, 0x100,
                                                                   0x400, 0x8,   0x4,  0x2,  0x1,   0x1000};
constexpr u32 kWholeTableRow = 12;
constexpr u32 kWholeTableBit = 0x1000;
// The order in which a cell's parts are applied (rows); later parts override earlier.
inline constexpr u32 kConditionalPartOrder[12] = {0, 2, 1, 3, 4, 6, 5, 7, 9, 8, 11, 10};

// The five lists of a conditional part, by kind.
constexpr u32 kCondTblPr = 0, kCondTrPr = 1, kCondTcPr = 2, kCondPPr = 3, kCondRPr = 4, kCondKinds = 5;
using ConditionalLists = std::array<std::array<TokenList, kConditionalPartCount>, kCondKinds>;

struct StyleDef {
  u32 styleId = 0;  // id in the style-id table
  u32 name = 0;     // id in the style-name table
  // Resolved links: 1-based style indexes, 0 none.
  u32 base = 0, next = 0, link = 0;
  u32 basedOnRef = 0, nextRef = 0, linkRef = 0;  // ids in the reference table
  u32 type = kStyleParagraph;
  u32 builtIn = kNoBuiltinStyle;
  u32 hostNumber = 0;
  u32 hostOffset = 0;
  u32 flags = 0;
  u32 chainDepth = 0;  // bases above it once resolved
  ParaFormat paraFormat;
  // A paragraph style whose list level lies under paraFormat: its formats without it.
  std::unique_ptr<ParaFormat> listFreeFormat;
  CharFormat charFormat;
  TokenList pPr, rPr;
  u32 maskA = 0, maskB = 0;
  TokenList tblPr, trPr, tcPr;
  u32 tableCondMask = 0, tblPrCondMask = 0, trPrCondMask = 0, tcPrCondMask = 0, pPrCondMask = 0, rPrCondMask = 0;
  i32 currentPart = -1;
  // Only table styles with conditional parts hold them.
  std::unique_ptr<ConditionalLists> conditional;
};

// The deepest base chain a style may have; a deeper one loses its far link.
constexpr u32 kMaxStyleChainDepth = 64;
// The longest style name a host record holds (its byte length fits a u16).
constexpr u32 kMaxStyleNameLength = 32766;

}  // namespace qo
