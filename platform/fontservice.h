// The font queries the filter makes of GDI (create a logical font and see which face
// was chosen, its 'name' table, text metrics, charset, signature and PANOSE), behind
// an interface so tests can answer them. The system service resolves faces with
// fontconfig and reads the font files with FreeType.
#pragma once

#include <string>
#include <vector>

#include "platform/codepage.h"

constexpr u32 kNameTableTag = 0x6E616D65;  // 'name'

// Pitch and family bits as in tmPitchAndFamily and LOGFONT.
constexpr u8 TMPF_FIXED_PITCH = 0x01;  // set for variable pitch, as GDI has it
constexpr u8 TMPF_VECTOR = 0x02;
constexpr u8 TMPF_TRUETYPE = 0x04;
constexpr u8 FF_DONTCARE = 0x00;
constexpr u8 FF_ROMAN = 0x10;
constexpr u8 FF_SWISS = 0x20;
constexpr u8 FF_MODERN = 0x30;
constexpr u8 FF_SCRIPT = 0x40;
constexpr u8 FF_DECORATIVE = 0x50;

constexpr u8 ANSI_CHARSET = 0;
constexpr u8 DEFAULT_CHARSET = 1;
constexpr u8 SYMBOL_CHARSET = 2;

// The LOGFONTW fields that take part in choosing a face.
struct FontRequest {
  std::u16string faceName;
  i32 height = 0;
  i32 weight = 0;  // 0: any
  u8 italic = 0;
  u8 charset = DEFAULT_CHARSET;
  u8 pitchAndFamily = 0;
};

// The font GDI would select for a request, with what its metrics report.
struct FontFace {
  std::u16string faceName;  // as GetTextFaceW
  std::string file;         // where the service found it; opaque to callers
  i32 index = 0;
  u32 weight = 400;          // tmWeight
  u8 charset = ANSI_CHARSET;  // tmCharSet, also GetTextCharsetInfo's result
  u8 pitchAndFamily = 0;     // tmPitchAndFamily
  FONTSIGNATURE signature{};  // GetTextCharsetInfo
  bool outline = false;       // GetOutlineTextMetricsW works
  u8 panose[10]{};            // otmPanoseNumber
};

class FontService {
 public:
  virtual ~FontService() = default;
  // Face lookup with substitution; false when no font can be had at all.
  virtual bool Resolve(const FontRequest& request, FontFace& face) = 0;
  // One sfnt table's bytes, as GetFontData; false when the font has no such table.
  virtual bool GetTable(const FontFace& face, u32 tag, std::vector<u8>& bytes) = 0;
  // Whether the font maps c to a glyph (GetGlyphIndicesW, GGI_MARK_NONEXISTING_GLYPHS).
  virtual bool HasGlyph(const FontFace& face, char32_t c) = 0;
};

// The fontconfig and FreeType service; it holds no state, so one serves all threads.
FontService& SystemFontService();
