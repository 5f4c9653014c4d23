// The one in-memory paragraph format (109 bytes, para_format_record) that w:pPr is
// written from, built from a block's stored formats or from a style record, and the
// tab-stop routines the writer compares with.
#pragma once

#include "hostdoc/records.h"
#include "platform/winapi.h"

namespace qo {

// Paragraph format flags.
namespace para_flag {
constexpr u16 kKeepLines = 0x0001;
constexpr u16 kExactLine = 0x0002;
constexpr u16 kKeepNext = 0x0008;
constexpr u16 kPageBreakBefore = 0x0010;
constexpr u16 kWidowControl = 0x00E0;  // any of the three
constexpr u16 kRightToLeft = 0x0100;
constexpr u16 kKashida = 0x0200;
constexpr u16 kAlignment = 0xC000;
// A style's format drops bits 2 and 11..13, which no style property stands for.
constexpr u16 kStyleMask = 0xC7FB;
}  // namespace para_flag

// Border flags (byte 14) and colour flags (byte 15).
constexpr u8 kBorderLeft = 0x01;
constexpr u8 kBorderRight = 0x02;
constexpr u8 kBorderTop = 0x04;
constexpr u8 kBorderBottom = 0x08;
constexpr u8 kBorderSides = 0x0F;
constexpr u8 kBorderDouble = 0x40;
constexpr u8 kBorderBox = 0x80;
constexpr u8 kColourFromExtension = 0x02;
constexpr size_t kColourFlags = 15;

// Tab kinds.
constexpr u8 kTabLeft = 1;
constexpr u8 kTabRight = 2;
constexpr u8 kTabCenter = 3;
constexpr u8 kTabDecimal = 4;
constexpr u8 kTabTextWidth = 5;
constexpr u8 kTabClear = 32;
constexpr u16 kTabUnused = 0x7FFF;

// The bytes of a block's or a style's format that the in-memory form takes as they
// are: flags to border space. The list extension starts right behind them.
constexpr size_t kParaAttributeBytes = para_format_record::kExtension;

// One stop of the in-memory form.
struct TabStop {
  u8 leader = 0;
  u8 kind = kTabLeft;
  u16 position = kTabUnused;
};
TabStop GetTabStop(const u8* format, u32 i);
void SetTabStop(u8* format, u32 i, const TabStop& stop);

// The 32-byte list extension; a kind of 0 or above 7 keeps only kind 1 and the colours,
// a null source gives kind 1 with automatic border colour and no background.
void ReadParagraphListAttributes(u8* out, const u8* source);
// Format n (0-based) of a block; extensions and leaders may be null.
void BlockParagraphFormat(u8* out, const u8* formats, const u8* extensions, const u8* leaders, u32 n);
// A style record's format: its 20 attribute bytes, 14 three-byte stops, list extension,
// leaders packed two per byte (low nibble the even stop) and outline level.
void StyleParagraphFormat(u8* out, const u8* attributes, const u8* stops, const u8* listExtension,
                          const u8* packedLeaders, u8 outlineLevel);
// The border colour and shading a format shows: none unless its colour flag brings the
// extension's colours, and none again for values that are not colours.
void SetParagraphColours(const u8* format, u32* borderColour, u32* shading);
// Used stops before the first unused or kind-5 one; that stop and all after it become
// unused.
u32 CountTabStops(u8* format);
// 1: an identical stop is there; 2: only a stop at the same position; 0: neither.
u32 FindTabStop(const u8* format, const TabStop& stop);

}  // namespace qo
