// The text routines of links, tables of contents, symbols and bookmarks that need no
// import state: field arguments and switches, HYPERLINK and SYMBOL arguments, the TOC
// switches and heading text, the kept text of a w:hyperlink, generated bookmark
// prefixes.
#pragma once

#include <string>

#include "foundation/vocabulary/bookmarknames.h"
#include "hostdoc/ranges.h"
#include "platform/winapi.h"

namespace qo {

// ---- field arguments (cursor into a NUL-terminated text)

// Skips code units 1 to 32, then reads one argument: empty at the end or at a
// backslash (the cursor stays there); a quoted one (double quote or apostrophe) runs
// to the same quote, which the cursor passes; any other to the next unit of 32 or
// less. Returns its length.
u32 ReadFieldArgument(const char16_t*& cursor, std::u16string& out);
// Skips code units 1 to 32, then reads a switch: a backslash and a unit above 32; the
// switch is "#", "*" or "@" alone, else the run up to a unit of 32 or less or a double
// quote. Returns its length, 0 when there is none (the cursor stays).
u32 ReadFieldSwitch(const char16_t*& cursor, std::u16string& out);

// ---- HYPERLINK fields and w:hyperlink

// Inserts a second backslash after every backslash.
void DoubleBackslashes(std::u16string& text);

struct HyperlinkArguments {
  std::u16string target;
  std::u16string location;  // the first \l switch's argument
};
// The target (quoted or bare, "\\" standing for one backslash) and the location of the
// first switch when that is \l; any other switch ends the reading.
HyperlinkArguments ReadHyperlinkArguments(const std::u16string& arguments);

// The attributes of a w:hyperlink.
struct HyperlinkAttributes {
  std::u16string target;  // from the relationship of r:id
  std::u16string anchor, tooltip, frame, location;
  bool history = false;
};
// The instruction a kept w:hyperlink stands for: "target" \l "anchor" \o "tooltip"
// \t "frame" \s "location" \h, each part only when given (\h when history is off),
// backslashes doubled.
std::u16string KeptHyperlinkInstruction(const HyperlinkAttributes& a);

// ---- TOC

// Options of a table-of-contents range.
constexpr u16 kTocHyperlinks = 0x1;
constexpr u16 kTocPageNumbers = 0x2;
constexpr u16 kTocAfterTab = 0x4;

// The fields of a TOC range record besides the 49 bytes' start, end and levels.
namespace toc_record {
constexpr size_t kFlags = 8;    // u16 1
constexpr size_t kColor = 10;   // u32 0
constexpr size_t kValue = 14;   // u8 60 ("<")
constexpr u32 kFlagsValue = 1;
constexpr u32 kValueValue = 60;
}  // namespace toc_record

// The levels and options of a TOC field's switches into the record (levels 1 to 9,
// page numbers after a tab, unless a switch says otherwise); false for a table of
// figures (\c).
bool ReadTocSwitches(TocRange& record, const std::u16string& arguments);

// The visible text of text[from, to): only when from starts a paragraph (0, or after
// U+000A); code units 0 to 30 other than TAB and U+000B, and U+FDD0..U+FDEF, dropped.
void CollectParagraphText(std::u16string& out, const std::u16string& text, u32 from, u32 to);

// "TOC_" and the decimal of (toc << 16) | (entry & 0xFFFF).
std::u16string TocBookmarkName(u32 toc, u32 entry);

// ---- SYMBOL

constexpr u32 kSymbolCodePageUnicode = 1200;

struct SymbolArguments {
  u32 code = 0;
  u32 codePage = 0;  // 1252 (\a), 932 (\j), 1200 (\u), 0 the font's
  bool hasFont = false;
  std::u16string font;  // \f
  u32 points = 0;       // \s, 0 none
};
// The code (decimal, or hexadecimal after "0x", 32-bit arithmetic) and the switches;
// false when the code does not begin with a digit or is 0.
bool ReadSymbolArguments(const std::u16string& arguments, SymbolArguments& out);

// The code point a SYMBOL writes: in a symbol-charset font the code, or its low byte
// (at least 32) outside U+F020..U+F0FF and 32..255; else with \u the code itself
// (below 32 a space, beyond U+10FFFF a space), and otherwise the byte 33..255 read in
// the code page (932: a lone byte only for 0x21..0x7E and 0xA1..0xDF), else a space.
u32 SymbolCodePoint(const SymbolArguments& a, bool symbolFont, u32 fontCodePage);

}  // namespace qo
