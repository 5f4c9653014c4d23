// The system font service: fontconfig picks the face as GDI's mapper would (with
// substitution), FreeType reads the file. Each call opens its own FreeType library,
// since one is not to be shared across threads.
#include "platform/fontservice.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <memory>

namespace {

// A font request becomes a fontconfig pattern, whose best match supplies a file, a face index and
// a family name; FreeType then opens that file so ReadMetrics can fill in weight, charset,
// signature, PANOSE and pitch bits. GetTable and HasGlyph reopen the face from the file and index
// kept in FontFace, so they rely on an earlier successful Resolve. No FreeType object outlives the
// call that opened it. Names cross between UTF-16 and fontconfig's UTF-8 on the way in and out.
std::string ToUtf8(const std::u16string& s) {
  if (s.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::u16string FromUtf8(const char* s) {
  if (s == nullptr || *s == 0) return {};
  // A length of -1 makes the count include the terminator: "Ab" gives 3, the buffer holds all 3,
  // and the final resize cuts it to 2.
  const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  if (n <= 1) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, s, -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// Folds ASCII letters only, so accented letters that differ in case compare as different.
bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// One FreeType library and one face, released together.
class OpenFace {
 public:
  // Failure is not thrown: face_ stays null, and users must test Get() before touching the face.
  OpenFace(const std::string& file, i32 index) {
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return;
    }
    if (FT_New_Face(library_, file.c_str(), index, &face_) != 0) face_ = nullptr;
  }
  ~OpenFace() {
    // The face goes first, because closing the library also destroys its remaining faces and would
    // leave face_ dangling.
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  OpenFace(const OpenFace&) = delete;
  OpenFace& operator=(const OpenFace&) = delete;
  FT_Face Get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// Platform 3 with encoding 0 is the Microsoft symbol cmap.
bool HasSymbolCmap(FT_Face face) {
  for (int i = 0; i < face->num_charmaps; ++i) {
    if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 0) return true;
  }
  return false;
}

// The family bits GDI derives from the PANOSE classification.
u8 FamilyFromPanose(const u8* panose, bool fixedPitch) {
  const u8 familyType = panose[0];
  const u8 serifStyle = panose[1];
  // The order decides: script and decorative win over fixed pitch, and fixed pitch wins over the
  // serif style. Family type 2 with serif style 11 is FF_MODERN when fixed, FF_SWISS otherwise.
  if (familyType == 3) return FF_SCRIPT;
  if (familyType == 4) return FF_DECORATIVE;
  if (fixedPitch) return FF_MODERN;
  if (serifStyle >= 2 && serifStyle <= 10) return FF_ROMAN;
  if (serifStyle >= 11 && serifStyle <= 15) return FF_SWISS;
  return FF_DONTCARE;
}

// GDI keeps a requested charset the font covers; otherwise (and for DEFAULT_CHARSET)
// it takes ANSI when covered (the ANSI code page is 1252), else the first covered one.
u8 ChooseCharset(u8 requested, u32 csb0) {
  CHARSETINFO info{};
  if (requested != DEFAULT_CHARSET && TranslateCharsetInfo(requested, &info, TCI_SRCCHARSET) &&
      (csb0 & info.fs.fsCsb[0]) != 0) {
    return requested;
  }
  if ((csb0 & 1) != 0) return ANSI_CHARSET;
  // The lowest bit with a known charset wins: for csb0 = 6, bit 1 is tried before bit 2.
  for (u32 bit = 0; bit < 32; ++bit) {
    if ((csb0 & (1u << bit)) != 0 && TranslateCharsetInfo(1u << bit, &info, TCI_SRCFONTSIG)) {
      return static_cast<u8>(info.ciCharset);
    }
  }
  return ANSI_CHARSET;
}

void ReadMetrics(FT_Face face, const FontRequest& request, FontFace& out) {
  const bool fixedPitch = FT_IS_FIXED_WIDTH(face);
  const bool sfnt = FT_IS_SFNT(face);
  out.outline = sfnt;
  out.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700 : 400;
  u8 family = FF_DONTCARE;
  u32 csb0 = 0;
  const auto* os2 = sfnt ? static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)) : nullptr;
  // FreeType marks a missing OS/2 table with version 0xFFFF.
  if (os2 != nullptr && os2->version != 0xFFFF) {
    u32 weight = os2->usWeightClass;
    // Some fonts store the weight class as a single digit; 4 is read as 400. A weight of 0 leaves
    // the value taken from the style flags.
    if (weight >= 1 && weight <= 9) weight *= 100;
    if (weight != 0) out.weight = weight;
    for (int i = 0; i < 10; ++i) out.panose[i] = os2->panose[i];
    out.signature.fsUsb[0] = static_cast<u32>(os2->ulUnicodeRange1);
    out.signature.fsUsb[1] = static_cast<u32>(os2->ulUnicodeRange2);
    out.signature.fsUsb[2] = static_cast<u32>(os2->ulUnicodeRange3);
    out.signature.fsUsb[3] = static_cast<u32>(os2->ulUnicodeRange4);
    // Version 0 of the table has no code-page ranges. The signature then stays zero and the cmap
    // test below settles it.
    if (os2->version >= 1) {
      out.signature.fsCsb[0] = static_cast<u32>(os2->ulCodePageRange1);
      out.signature.fsCsb[1] = static_cast<u32>(os2->ulCodePageRange2);
    }
    family = FamilyFromPanose(out.panose, fixedPitch);
  } else if (fixedPitch) {
    family = FF_MODERN;
  }
  // Without code-page ranges the cmap tells: a symbol cmap means the symbol page.
  if (out.signature.fsCsb[0] == 0 && out.signature.fsCsb[1] == 0) {
    // Bit 31 is the symbol page, bit 0 Latin 1.
    out.signature.fsCsb[0] = HasSymbolCmap(face) ? 0x80000000u : 1u;
  }
  csb0 = out.signature.fsCsb[0];
  // A font covering only the symbol page is SYMBOL_CHARSET whatever was asked. With csb0 =
  // 0x80000001, only a request for SYMBOL_CHARSET gets it; others go to ChooseCharset with the
  // symbol bit masked off and end at ANSI.
  if (request.charset == SYMBOL_CHARSET && (csb0 & 0x80000000u) != 0) {
    out.charset = SYMBOL_CHARSET;
  } else if ((csb0 & 0x80000000u) != 0 && (csb0 & 0x7FFFFFFFu) == 0) {
    out.charset = SYMBOL_CHARSET;
  } else {
    out.charset = ChooseCharset(request.charset, csb0 & 0x7FFFFFFFu);
  }
  // A proportional, scalable sans-serif sfnt face gives 0x20 + 1 + 4 + 2 = 0x27; a fixed-pitch one
  // gives 0x30 + 4 + 2 = 0x36.
  out.pitchAndFamily = static_cast<u8>(family | (fixedPitch ? 0 : TMPF_FIXED_PITCH) | (sfnt ? TMPF_TRUETYPE : 0) |
                                       (face->face_flags & FT_FACE_FLAG_SCALABLE ? TMPF_VECTOR : 0));
}

class SystemFonts final : public FontService {
 public:
  bool Resolve(const FontRequest& request, FontFace& face) override {
    // Clears leftovers from earlier use; ReadMetrics depends on it, since it tests for a zero
    // signature.
    face = FontFace{};
    Pattern pattern(FcPatternCreate());
    if (!pattern) return false;
    const std::string name = ToUtf8(request.faceName);
    // The name is a family value, never parsed as a pattern.
    if (!name.empty() &&
        !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()))) {
      return false;
    }
    if (request.weight > 0) {
      // Fontconfig has a weight scale of its own, so 400 cannot be passed as it is: it becomes 80,
      // and 700 becomes 200.
      FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(request.weight > 1000 ? 1000 : request.weight));
    }
    if (request.italic != 0) FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ITALIC);
    // Both substitutions have to run before FcFontMatch: the first applies the configured rules,
    // the second fills in what the pattern still leaves open.
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return false;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match) return false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return false;
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    // The string belongs to match, so it is copied before match is released.
    face.file = reinterpret_cast<const char*>(file);
    face.index = index;
    // The chosen face's own spelling of the requested family when it has it, else
    // its first family: a substitute shows under its own name, as with GDI.
    FcChar8* family = nullptr;
    // For a face with families "Alpha" and "Beta", a request for "beta" yields "Beta", while
    // "gamma" yields "Alpha".
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &family) == FcResultMatch; ++i) {
      const std::u16string candidate = FromUtf8(reinterpret_cast<const char*>(family));
      if (i == 0) face.faceName = candidate;
      if (EqualNoCase(candidate, request.faceName)) {
        face.faceName = candidate;
        break;
      }
    }
    OpenFace open(face.file, face.index);
    // The name, file and index are already filled in here, so callers must go by the return value,
    // not by the fields.
    if (open.Get() == nullptr) return false;
    ReadMetrics(open.Get(), request, face);
    return true;
  }

  bool GetTable(const FontFace& face, u32 tag, std::vector<u8>& bytes) override {
    bytes.clear();
    OpenFace open(face.file, face.index);
    if (open.Get() == nullptr || !FT_IS_SFNT(open.Get())) return false;
    FT_ULong length = 0;
    // With a null buffer and length 0, FreeType only reports the table's size; the second call
    // copies the bytes.
    if (FT_Load_Sfnt_Table(open.Get(), tag, 0, nullptr, &length) != 0 || length == 0) return false;
    bytes.resize(length);
    if (FT_Load_Sfnt_Table(open.Get(), tag, 0, bytes.data(), &length) != 0) {
      bytes.clear();
      return false;
    }
    bytes.resize(length);
    return true;
  }

  bool HasGlyph(const FontFace& face, char32_t c) override {
    OpenFace open(face.file, face.index);
    FT_Face f = open.Get();
    if (f == nullptr) return false;
    // Glyph index 0 means the character is missing, so only a nonzero index counts.
    if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) == 0 && FT_Get_Char_Index(f, c) != 0) return true;
    // A symbol font maps its characters at U+F0xx; GDI also finds them by low byte.
    if (FT_Select_Charmap(f, FT_ENCODING_MS_SYMBOL) == 0) {
      if (FT_Get_Char_Index(f, c) != 0) return true;
      // For 'A' (0x41) this looks up 0xF041.
      if (c < 0x100 && FT_Get_Char_Index(f, 0xF000 + c) != 0) return true;
    }
    return false;
  }
};

}  // namespace

FontService& SystemFontService() {
  // Built on first use; the language makes that initialisation happen once even when threads race
  // to it.
  static SystemFonts service;
  return service;
}
