// The import's font list: font records read from w:fonts or named by runs, symbols and
// fields, normalised against the known fonts and completed by asking the font service
// about the installed face; character formats refer to fonts by their list position.
#pragma once

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/keywords.h"
#include "hostdoc/formats.h"
#include "markup/readingcore.h"
#include "platform/codepage.h"
#include "platform/fontservice.h"
#include "platform/gditypes.h"
#include "platform/winapi.h"

namespace qo {

// The head of a font record is the host's 130-byte in-memory character format: the
// LOGFONT fields at their host offsets and the UTF-16 face name at offset 66.
namespace font_record {
constexpr size_t kHeight = host_char_format::kHeight;  // i16
constexpr size_t kWidth = host_char_format::kWidth;
constexpr size_t kEscapement = host_char_format::kEscapement;
constexpr size_t kOrientation = host_char_format::kOrientation;
constexpr size_t kWeight = host_char_format::kWeight;  // i16
constexpr size_t kItalic = host_char_format::kItalic;
constexpr size_t kUnderline = host_char_format::kUnderline;
constexpr size_t kStrikeOut = host_char_format::kStrikeOut;
constexpr size_t kCharset = host_char_format::kCharset;
constexpr size_t kOutPrecision = host_char_format::kOutPrecision;
constexpr size_t kClipPrecision = host_char_format::kClipPrecision;
constexpr size_t kQuality = host_char_format::kQuality;
constexpr size_t kPitchAndFamily = host_char_format::kPitchAndFamily;
constexpr size_t kFaceName = char_format_record::kFaceName;  // char16[32]
constexpr size_t kNameUnits = 32;  // with the terminator: at most 31 characters
constexpr size_t kHeadSize = char_format_record::kSize;
static_assert(kFaceName + 2 * kNameUnits == kHeadSize);
}  // namespace font_record

constexpr i16 kCreatedFontHeight = -200;
constexpr i16 kCreatedFontWeight = 400;
constexpr u8 kProofQuality = 2;
constexpr u8 kPitchMask = 0x03;
constexpr u8 kPitchFixed = 1;
constexpr u8 kPitchVariable = 2;
constexpr u8 kFamilyMask = 0xF0;
constexpr u8 kTimesPitchAndFamily = 0x12;  // roman, variable
inline constexpr std::u16string_view kDefaultFontName = u"Times New Roman";
inline constexpr std::u16string_view kCheckBoxFontName = u"MS Gothic";
constexpr char16_t kBallotBox = 0x2610;
constexpr char16_t kBallotBoxWithX = 0x2612;

struct FontRecord {
  CharacterFormatRecord head;
  char16_t altName[font_record::kNameUnits]{};  // the other spelling of a Japanese name
  FONTSIGNATURE signature{};                     // w:sig, then the installed font's
  HDC dc = nullptr;                              // where the font is measured
  u8 queried = 0;
  u8 signatureValid = 0;     // some Unicode bit and some code-page bit set
  u8 hasCheckBoxGlyphs = 0;  // U+2610 and U+2612
  i32 scriptIndex = 0;       // -1 for a created record; read by nothing here
  char script[4]{};          // "Zzzz" for a created record

  i16 Height() const { return static_cast<i16>(head.U16(font_record::kHeight)); }
  i16 Weight() const { return static_cast<i16>(head.U16(font_record::kWeight)); }
  u8 Charset() const { return head.U8(font_record::kCharset); }
  u8 PitchAndFamily() const { return head.U8(font_record::kPitchAndFamily); }
  u8 Quality() const { return head.U8(font_record::kQuality); }
  void SetHeight(i16 v) { head.SetU16(font_record::kHeight, static_cast<u16>(v)); }
  void SetWeight(i16 v) { head.SetU16(font_record::kWeight, static_cast<u16>(v)); }
  void SetCharset(u8 v) { head.SetU8(font_record::kCharset, v); }
  void SetPitchAndFamily(u8 v) { head.SetU8(font_record::kPitchAndFamily, v); }
  void SetQuality(u8 v) { head.SetU8(font_record::kQuality, v); }

  // Up to the first NUL of the 32 units.
  std::u16string FaceName() const;
  std::u16string_view AltName() const;
  // The first 31 units; the rest of the field is zeroed.
  void SetFaceName(std::u16string_view name);
  void SetAltName(std::u16string_view name);

  // name shorter than 32 units, equal (ASCII case ignored) to the face name or to a
  // non-empty alternate name.
  bool HasName(std::u16string_view name) const;
  bool HasNameChars(const char16_t* name) const;  // NUL-terminated; null gives false
};

// The record the import creates: height -200, weight 400, proof quality, the DC,
// script index -1 and script "Zzzz", all else zero.
FontRecord NewFontRecord(HDC dc);

// Charset and name normalisation against the known fonts. altName is the record's own
// field or null; with keepJapaneseCharset a Japanese font keeps its charset.
void NormalizeFontRecord(FontRecord& rec, char16_t* altName, bool keepJapaneseCharset);

// Asks the font service once what face the record gets; a face under another name,
// no service or any failure leaves the record as it is, marked queried.
void QueryFontInfo(FontRecord& rec, FontService* service);

// Known fonts: sorted ASCII case-insensitively; prefix rows match a face name that
// begins with the row's name.
enum class KnownFontRule : u8 {
  kSymbol,
  kFixedPitch,
  kCourier,
  kTimes,
  kCourierNew,
  kCyrillic,          // charset 204 unless one is given
  kJapanese,          // alternate spelling in altName
  kNumberedWingdings, // "Wingdings 2", "wingdings3": the name's case normalised
  kRenamedSymbol,     // a symbol font under another spelling
};
struct KnownFont {
  const char16_t* name;
  bool prefix;
  u8 flags;  // 1: a prefix row taken whatever follows; 6: only with a number after it
  KnownFontRule rule;
  const char16_t* other;  // the Japanese other spelling or the new name
};
inline constexpr std::u16string_view kGothicJapanese = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
inline constexpr std::u16string_view kMinchoJapanese = u"\uFF2D\uFF33 \u660E\u671D";
// Sorted ASCII case-insensitively (checked below); the Japanese names sort last.
inline constexpr KnownFont KnownFontTable[] = {
    {u"Bookshelf Symbol ", true, 1, KnownFontRule::kSymbol, nullptr},
    {u"Courier", false, 0, KnownFontRule::kCourier, nullptr},
    {u"Courier New", false, 0, KnownFontRule::kCourierNew, nullptr},
    {u"ER Kurier 1251", false, 0, KnownFontRule::kCyrillic, nullptr},
    {u"Marlett", false, 0, KnownFontRule::kSymbol, nullptr},
    {u"Monotype Sorts", false, 0, KnownFontRule::kSymbol, nullptr},
    {u"MS Gothic", false, 0, KnownFontRule::kJapanese, kGothicJapanese.data()},
    {u"MS LineDraw", false, 0, KnownFontRule::kFixedPitch, nullptr},
    {u"MS Mincho", false, 0, KnownFontRule::kJapanese, kMinchoJapanese.data()},
    {u"MT Extra", false, 0, KnownFontRule::kSymbol, nullptr},
    {u"Russian Baltica", false, 0, KnownFontRule::kCyrillic, nullptr},
    {u"StarBats", false, 0, KnownFontRule::kSymbol, nullptr},
    {u"StarMath", false, 0, KnownFontRule::kSymbol, nullptr},
    {u"Symbol", false, 0, KnownFontRule::kSymbol, nullptr},
    {u"Times New Roman", false, 0, KnownFontRule::kTimes, nullptr},
    {u"Webdings", false, 0, KnownFontRule::kSymbol, nullptr},
    {u"Wingdings", true, 6, KnownFontRule::kNumberedWingdings, u"Wingdings"},
    {u"Wingdings-Regular", false, 0, KnownFontRule::kRenamedSymbol, u"Wingdings"},
    {u"Zapf Dingbats", false, 0, KnownFontRule::kRenamedSymbol, u"ZapfDingbats"},
    {u"ZapfDingbats", false, 0, KnownFontRule::kSymbol, nullptr},
    {u"ZvFntB", true, 1, KnownFontRule::kSymbol, nullptr},
    {u"ZvFntN", true, 1, KnownFontRule::kSymbol, nullptr},
    {kGothicJapanese.data(), false, 0, KnownFontRule::kJapanese, u"MS Gothic"},
    {kMinchoJapanese.data(), false, 0, KnownFontRule::kJapanese, u"MS Mincho"},
};
constexpr bool KnownFontsSorted() {
  for (size_t i = 0; i + 1 < std::size(KnownFontTable); ++i) {
    if (keyword_detail::CompareNoCase(KnownFontTable[i].name, KnownFontTable[i + 1].name) >= 0) return false;
  }
  return true;
}
static_assert(KnownFontsSorted());
static_assert(std::size(KnownFontTable) == 24);
// The row a face name matches, or -1.
i32 FindKnownFont(std::u16string_view faceName);

// The document's font list with the current record, the default font and the
// check-box font. Positions are 0-based in the list, 1-based where formats hold them.
class FontList {
 public:
  // service may be null (no font is then installed); dc is the import's.
  explicit FontList(FontService* service = nullptr, HDC dc = nullptr);

  FontRecord NewRecord() const { return NewFontRecord(dc); }
  // Normalises rec, queries it and appends a copy; the new count. No duplicate check.
  u32 AddFontRecord(FontRecord& rec);
  // 1-based index of a font by name (length 0: NUL-terminated), added when missing; a
  // same-named entry of charset 2 or of the name's own charset is preferred.
  u32 FindOrAddFont(const char16_t* name, u32 length);
  u32 FindOrAddFont(std::u16string_view name) {
    return FindOrAddFont(name.data(), static_cast<u32>(name.size()));
  }
  // 0-based index of the first entry with the name, added when missing.
  u32 FindFontByName(std::u16string_view name);
  // 0-based index of the first entry named as the current record with its charset
  // (an entry without pitch and family takes the current one's); added when missing.
  u32 CurrentFontIndex();
  // After the font table: "Times New Roman" becomes the default font and "MS Gothic"
  // the check-box font when it has the ballot-box glyphs. Returns the default index,
  // which the default character format takes for its four font slots.
  u32 SettleDefaultFonts();

  std::vector<FontRecord> fonts;
  FontRecord current;
  u32 defaultFontIndex = 0;  // 0-based
  u32 checkBoxFont = 0;      // 1-based, 0 none
  u8 checkBoxCharset = 0;
  FontService* service = nullptr;
  HDC dc = nullptr;
};

// Element handlers of the font table part over a reading core of their own: the part
// is a flat list of w:font elements, so its reading shares no state with the other
// parts beyond the font list it fills.
class FontTableReader : public SaxReadingCore {
 public:
  static constexpr u32 kFontTablePass = 9;
  explicit FontTableReader(FontList& list);
  // One parse of the part's bytes; malformed XML raises code 2.
  void Read(const void* bytes, size_t size);
  void Read(std::u16string_view xml);

  void OnFontsRoot();
  void BeginFont();
  void OnFontChild();
  void EndFont(u32 depth);

 private:
  void Prepare();
  bool InWordNamespace() const;
  FontList& list;
  bool rootSeen = false;
};

}  // namespace qo
