// What the property handlers, the token collectors and the appliers share: the style
// property token list, the readers of its border and shading groups, and the copy of
// a border set.
#pragma once

#include <vector>

#include <string_view>

#include "hostdoc/formats.h"
#include "hostdoc/records.h"
#include "import/formatrecords.h"
#include "platform/winapi.h"

namespace qo {

// A flat list of 32-bit tokens. Keys are element and attribute ids as read
// (namespace row << 16 | name row); a group is its key, (attribute id, value) pairs
// and the end token.
using TokenList = std::vector<u32>;
inline constexpr u32 kTokenEnd = 0xFFFFFFFF;

// One border or shading group, cursor just after its key: the record is reset, then
// pairs are read up to and including the end token (true) or the end of the list
// (true). An attribute id the group does not know, or an id without its value, stops
// the reading at that id with false.
bool ReadBorderTokens(BorderSpec& out, const u32*& cursor, const u32* end);
bool ReadShadingTokens(ShadingSpec& out, const u32*& cursor, const u32* end);

void CopyBorderSet(BorderSet& to, const BorderSet& from);

// The BorderSet slot a border element (by element row) fills, or -1: w:start counts as
// left, w:end as right, w:insideH as between and w:insideV as bar.
i32 BorderSideOf(i32 elementRow);

// w:space in points to twips: negative counts as 0, and the product cannot wrap.
u32 BorderSpaceTwips(i64 points);

// Bit 3 of the import flag word: the style masks are collected (styles part only).
namespace import_flag {
constexpr u32 kStyleMasks = 0x8;
}  // namespace import_flag

// The run property families a style names: mask A and mask B.
namespace style_mask {
constexpr u32 kAsciiFont = 0x1, kSize = 0x2, kBold = 0x4, kItalic = 0x8, kUnderline = 0x10, kStrike = 0x20,
              kPosition = 0x40, kColour = 0x80, kBackground = 0x100, kLanguage = 0x200, kVertAlign = 0x400,
              kCaps = 0x800, kSpacing = 0x1000, kScale = 0x2000;
constexpr u32 kComplexFont = 0x1, kSizeCs = 0x2, kBoldCs = 0x4;  // mask B
}  // namespace style_mask

// A table width value {type, value}: type is a row of "auto", "dxa", "nil", "pct";
// value twips for dxa, fiftieths of a percent for pct.
constexpr u32 kWidthAuto = 0, kWidthDxa = 1, kWidthNil = 2, kWidthPct = 3;
inline constexpr const char16_t* WidthTypeTable[] = {u"auto", u"dxa", u"nil", u"pct"};
inline constexpr u32 kWidthTypeRows = 4;
struct TableWidth {
  u32 type = kWidthDxa;
  u32 value = 0;
  bool operator==(const TableWidth&) const = default;
};

// The value a width keeps from w:w read as kind (0 plain number, 1 twips, 2 thousandths
// of a percent): dxa keeps a number or measure, pct a number or a percentage in
// fiftieths; any other type keeps 0.
u32 WidthValueOf(u32 type, u32 value, u32 kind);

// A width group's pairs up to its end token (true), the end of the list (true) or a
// pair it does not know (false): type (4 and above give dxa) and w; type dxa by default.
bool ReadWidthTokens(TableWidth& out, const u32*& cursor, const u32* end);

// Twips of a width against the reference width (twips): dxa its value, pct its share
// of a non-zero reference, everything else 0.
i32 WidthToTwips(const TableWidth& width, i32 reference);

// The cell-margin work record that w:tblCellMar and w:tcMar fill, twips.
struct CellMargins {
  u32 left = 0;
  u32 top = 0;
  u32 right = 0;
  u32 bottom = 0;
  bool operator==(const CellMargins&) const = default;
};

// Each border of from that was given (style not kBorderNotGiven) replaces to's.
void MergeBorderSet(BorderSet& to, const BorderSet& from);

// The row of a theme colour name (exact); "none" (14) for any other name.
u32 ThemeColorIndex(std::u16string_view name);

// The 274 bytes of a host style record before its name (offsets in style_record).
struct StyleRecordHead : PackedRecord<style_record::kName> {};

// The paragraph part of a host style record from a 109-byte paragraph format: the
// attribute bytes, the extension, the 14 tab stops as {kind, position} with their
// leaders two to a byte, and the outline byte.
void CopyParaFormatToStyleRecord(StyleRecordHead& record, const ParagraphFormatRecord& format);

}  // namespace qo
