// Attribute value readers: booleans, integer widths, charsets, code points, media
// extensions and measures, including inputs that would overflow.
#include "foundation/vocabulary/values.h"

#include <gtest/gtest.h>

#include "foundation/vocabulary/contenttypes.h"

namespace qo {
namespace {

// Runs the readers over tables of literal inputs and checks the returned verdict together with the
// output. The integer and charset readers leave their output alone when they refuse a text, while
// the code-point and media-extension readers rewrite it, so outputs are preloaded with markers
// such as 99, -5 or "junk" to show which happened. ParseMeasure has no separate verdict: a text it
// cannot read gives 0, the same as a true zero. Narrow cuts each unit to a char for failure
// messages, which is enough for the ASCII inputs used here.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(Values, Booleans) {
  // These readers take exact lower-case words, unlike the on/off words of form-field properties,
  // where On and OFF count.
  EXPECT_FALSE(IsOnOffValue(u"on"));
  EXPECT_TRUE(IsOnOffValue(u"true"));
  EXPECT_FALSE(IsOnOffValue(u"True"));
  // Starts as true so that reading "0" has to write the output to pass.
  bool out = true;
  EXPECT_TRUE(ParseOnOffValue(u"0", &out));
  EXPECT_FALSE(out);
  EXPECT_FALSE(ParseOnOffValue(u"off", &out));
  EXPECT_TRUE(ParseOnOffValue(u"1", &out));
  EXPECT_TRUE(out);
  EXPECT_TRUE(OnOffValueOr(u"x", true));
  // The fallback serves unreadable text only; a readable "false" wins over it.
  EXPECT_FALSE(OnOffValueOr(u"false", true));
}

// Sends each text through five readers of different width and sign, so every row pins where one
// range ends and the next goes on.
TEST(Values, Integers) {
  struct Case {
    std::u16string text;
    // The sign is judged by the value: "-0" passes the unsigned readers, "-1" does not.
    bool int8, integer, int64, uint8, uint32;
    // Holds the number when at least one reader accepts the text, and 0 when none does. The 64-bit
    // range is symmetric: -9223372036854775807 is read and one less is refused. Length does not
    // count as size, since a long run of leading zeros before a 1 still reads as 1.
    i64 value;
  } cases[] = {
      {u"+7", true, true, true, true, true, 7},
      {u"-0", true, true, true, true, true, 0},
      {u"-128", true, true, true, false, false, -128},
      {u"128", false, true, true, true, true, 128},
      {u"255", false, true, true, true, true, 255},
      {u"256", false, true, true, false, true, 256},
      {u"-1", true, true, true, false, false, -1},
      {u"2147483647", false, true, true, false, true, 2147483647},
      {u"2147483648", false, false, true, false, true, 2147483648},
      {u"-2147483648", false, true, true, false, false, -2147483648LL},
      {u"-2147483649", false, false, true, false, false, -2147483649LL},
      {u"4294967295", false, false, true, false, true, 4294967295},
      {u"4294967296", false, false, true, false, false, 4294967296},
      {u"9223372036854775807", false, false, true, false, false, INT64_MAX},
      {u"-9223372036854775807", false, false, true, false, false, -INT64_MAX},
      {u"-9223372036854775808", false, false, false, false, false, 0},
      {u"9223372036854775808", false, false, false, false, false, 0},
      {u"18446744073709551616", false, false, false, false, false, 0},
      {u"99999999999999999999", false, false, false, false, false, 0},
      {u"0000000000000000000000001", true, true, true, true, true, 1},
      {u"7 ", false, false, false, false, false, 0},
      {u" 7", false, false, false, false, false, 0},
      {u"", false, false, false, false, false, 0},
      {u"+", false, false, false, false, false, 0},
      {u"+-1", false, false, false, false, false, 0},
      {u"1e3", false, false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    i32 i = 99;
    EXPECT_EQ(ParseInt8(c.text, &i), c.int8) << Narrow(c.text);
    // On refusal the 99 has to survive, so a reader must not store a partial result.
    EXPECT_EQ(i, c.int8 ? c.value : 99) << Narrow(c.text);
    i = 99;
    EXPECT_EQ(ParseInteger(c.text, &i), c.integer) << Narrow(c.text);
    EXPECT_EQ(i, c.integer ? c.value : 99) << Narrow(c.text);
    i64 l = 99;
    EXPECT_EQ(ParseInt64(c.text, &l), c.int64) << Narrow(c.text);
    EXPECT_EQ(l, c.int64 ? c.value : 99) << Narrow(c.text);
    u32 u = 99;
    EXPECT_EQ(ParseUInt8(c.text, &u), c.uint8) << Narrow(c.text);
    // The cast is reached only for accepted values, which are neither negative nor wider than 32
    // bits.
    EXPECT_EQ(u, c.uint8 ? static_cast<u32>(c.value) : 99u) << Narrow(c.text);
    u = 99;
    EXPECT_EQ(ParseUInt32(c.text, &u), c.uint32) << Narrow(c.text);
    EXPECT_EQ(u, c.uint32 ? static_cast<u32>(c.value) : 99u) << Narrow(c.text);
  }
}

TEST(Values, CharsetNames) {
  struct Case {
    std::u16string name;
    i32 charset;  // 0: not a charset
  } cases[] = {{u"Shift-JIS", 128},    {u"shift_jis", 128},   {u"KS_C_5601-1987", 129},
               {u"KSC 5601 1987", 129}, {u"ks c-5601-1992", 130}, {u"Johab", 130},
               {u"GB2312", 134},        {u"gb_2312", 134},     {u"Big5", 136},
               {u"ISO-8859-9", 162},    {u"ISO 8859 9", 162}, {u"0Shift.JIS", 128}, {u"windows-874", 222},
               {u"Windows-1250", 238},  {u"IBM437", 254},      {u"ibm850", 255},
               {u"macintosh", 77},      {u"x-mac-ce", 88},     {u"x-mac-cyrillic", 89},
               {u"ISO-8859-1", 0},      {u"windows-1252", 0},  {u"utf-8", 0},
               {u"", 0},                {u"xmacce", 0}};
  for (const Case& c : cases) {
    // No row expects -5, so a write on a failed lookup would show.
    i32 charset = -5;
    // Case and separators may vary, as in Shift-JIS and shift_jis, both 128. Separators cannot
    // always be left out, though: x-mac-ce is 88 and xmacce is no charset.
    EXPECT_EQ(CharsetNameToCharset(c.name, &charset), c.charset != 0) << Narrow(c.name);
    EXPECT_EQ(charset, c.charset != 0 ? c.charset : -5) << Narrow(c.name);
  }
}

TEST(Values, Utf32ToUtf16) {
  std::u16string out = u"old";
  const u32 smile[] = {0x41, 0x1F600};
  EXPECT_TRUE(Utf32ToUtf16(smile, 2, out));
  // 0x1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
  // 0x200, give 0xDE00. The earlier "old" is replaced, not extended.
  EXPECT_EQ(out, (std::u16string{0x41, 0xD83D, 0xDE00}));
  // A null pointer is accepted with a count of 0, and the output is emptied.
  EXPECT_TRUE(Utf32ToUtf16(nullptr, 0, out));
  EXPECT_TRUE(out.empty());
  const u32 bad[] = {0x41, 0xD800, 0x42};
  EXPECT_FALSE(Utf32ToUtf16(bad, 3, out));
  // The lone surrogate 0xD800 stops the conversion. What came before it stays in the output, and
  // 0x42 is not reached.
  EXPECT_EQ(out, u"A");
  const u32 big[] = {0x110000};
  EXPECT_FALSE(Utf32ToUtf16(big, 1, out));
  // The highest code point; 0x110000 just above is refused.
  const u32 top[] = {0x10FFFF};
  EXPECT_TRUE(Utf32ToUtf16(top, 1, out));
  EXPECT_EQ(out, (std::u16string{0xDBFF, 0xDFFF}));
}

TEST(Values, MediaExtensions) {
  struct Case {
    const char* extension;
    // Taken from the content type's name, so these rows hold even if the table's positions move.
    i32 row;
    // One spelling stands for a whole family: JPEG and jpg both give jpg, and JXR gives wdp.
    const char16_t* normalized;
  } cases[] = {
      {"JPEG", static_cast<i32>(ContentTypeRow(u"image/jpeg")), u"jpg"},
      {"jpg", static_cast<i32>(ContentTypeRow(u"image/jpeg")), u"jpg"},
      {"tiff", static_cast<i32>(ContentTypeRow(u"image/tiff")), u"tif"},
      {"Hei", static_cast<i32>(ContentTypeRow(u"image/heic")), u"heic"},
      {"JXR", static_cast<i32>(ContentTypeRow(u"image/vnd.ms-photo")), u"wdp"},
      {"PNG", static_cast<i32>(ContentTypeRow(u"image/png")), u"png"},
      {"bmp", static_cast<i32>(ContentTypeRow(u"image/x-bmp")), u"bmp"},
      {"wmf", static_cast<i32>(ContentTypeRow(u"image/x-wmf")), u"wmf"},
      {"webp", -1, u""},
      {"", -1, u""},
      {"pn", -1, u""},
  };
  for (const Case& c : cases) {
    std::u16string wide(c.extension, c.extension + strlen(c.extension));
    std::u16string normalized = u"junk";
    EXPECT_EQ(MediaExtensionToContentType(wide.c_str(), normalized), c.row) << c.extension;
    EXPECT_EQ(normalized, c.normalized) << c.extension;
    // Set again before the second call; otherwise the first call's answer would hide a reader that
    // leaves the output alone.
    normalized = u"junk";
    EXPECT_EQ(MediaExtensionToContentTypeA(c.extension, normalized), c.row) << c.extension;
    EXPECT_EQ(normalized, c.normalized) << c.extension;
  }
  std::u16string normalized;
  EXPECT_EQ(MediaExtensionToContentType(nullptr, normalized), -1);
  EXPECT_EQ(MediaExtensionToContentTypeA(nullptr, normalized), -1);
}

TEST(Values, NormalizeContentType) {
  struct Case {
    const char16_t* from;
    const char16_t* to;
  } cases[] = {{u"image/pjpeg", u"image/jpeg"},     {u"image/jpe", u"image/jpeg"},
               {u"image/x-png", u"image/png"},      {u"image/.png", u"image/png"},
               {u"image/avif", u"image/heic"},      {u"image/heif-sequence", u"image/heic"},
               {u"image/x-ms-bmp", u"image/x-bmp"}, {u"image/emf", u"image/x-emf"},
               {u"image/vnd.microsoft.icon", u"image/x-icon"}, {u"image/pct", u"image/pict"},
               {u"image/tif", u"image/tiff"},       {u"image/vnd-ms.dds", u"image/vnd.ms-dds"},
               {u"image/wmf", u"image/x-wmf"},      {u"text/xml", u"text/xml"},
               {u"image/png", u"image/png"},        {u"image/webp", u"image/webp"}};
  for (const Case& c : cases) {
    // Works from row to row. A type that is already in its normal form, such as image/png, maps to
    // itself.
    EXPECT_EQ(NormalizeContentType(FindContentType(c.from)), FindContentType(c.to))
        << Narrow(c.from);
  }
  // -1 passes through, so a failed lookup can be handed on without a check in between.
  EXPECT_EQ(NormalizeContentType(-1), -1);
}

TEST(Values, ParseMeasure) {
  struct Case {
    std::u16string text;
    // dpi scales px, so 96px at 96 dpi is one inch. base serves % and em, both as number times
    // base over 100: 50% of 200 is 100, and 2em of 300 is 6. unit applies to a bare number, so
    // "-3" in points is -60.
    u32 dpi, base, unit;
    // A twip is a twentieth of a point, 1440 to the inch. Fractions are rounded to the nearest:
    // 10mm is 566.9 and gives 567.
    i32 twips;
  } cases[] = {
      {u"12pt", 96, 0, kUnitEmu, 240},
      {u"1in", 96, 0, kUnitEmu, 1440},
      {u"2.54cm", 96, 0, kUnitEmu, 1440},
      {u"-1.5pt", 96, 0, kUnitEmu, -30},
      {u"96px", 96, 0, kUnitEmu, 1440},
      {u"12 pt", 96, 0, kUnitEmu, 0},
      {u"914400", 96, 0, kUnitEmu, 1440},
      {u"50%", 96, 200, kUnitEmu, 100},
      {u"1e2pt", 96, 0, kUnitEmu, 2000},
      {u"2em", 96, 300, kUnitNone, 6},
      {u"10mm", 96, 0, kUnitNone, 567},
      {u"1pc", 96, 0, kUnitNone, 240},
      {u"+3pt", 96, 0, kUnitNone, 60},
      {u"-3", 96, 0, kUnitPt, -60},
      {u"3", 96, 0, kUnitNone, 0},
      {u"3pt", 96, 0, kUnitTwips, 3},       // unit 10 overrides the written unit
      {u"3.6", 96, 0, kUnitTwips, 4},
      {u"3xx", 96, 0, kUnitTwips, 0},
      {u"96px", 0, 0, kUnitNone, 0},
      {u"50%", 96, 0, kUnitNone, 0},
      {u"0.5%", 96, 1000, kUnitNone, 5},
      {u"1.5e1pt", 96, 0, kUnitNone, 300},
      {u"15e-1pt", 96, 0, kUnitNone, 30},
      {u"2e+1pt", 96, 0, kUnitNone, 400},
      {u"2e+pt", 96, 0, kUnitNone, 0},
      {u"0pt", 96, 0, kUnitNone, 0},
      {u".5in", 96, 0, kUnitNone, 720},
      {u"", 96, 0, kUnitPt, 0},
      {u"-", 96, 0, kUnitPt, 0},
      {u"1PT", 96, 0, kUnitNone, 0},
      {u"1", 96, 0, 9, 0},
      // Results and magnitudes outside the 32-bit range are not read.
      {u"107374182pt", 96, 0, kUnitNone, 2147483640},
      {u"107374183pt", 96, 0, kUnitNone, 0},
      {u"-107374182.4pt", 96, 0, kUnitNone, -2147483648},
      {u"4294967295", 96, 0, kUnitTwips, 0},
      {u"2147483647", 96, 0, kUnitTwips, 2147483647},
      {u"-2147483648", 96, 0, kUnitTwips, -2147483647 - 1},
      {u"4294967296", 96, 0, kUnitEmu, 0},
      {u"4294967295", 96, 0, kUnitEmu, 6763728},
      {u"12345678901234567890pt", 96, 0, kUnitNone, 0},
      {u"123456789012345678901234pt", 96, 0, kUnitNone, 0},
      {u"1.12345678901234567890123456789pt", 96, 0, kUnitNone, 22},
      {u"1e400pt", 96, 0, kUnitNone, 0},
      {u"1e-400pt", 96, 0, kUnitNone, 0},
      {u"1e99999999999999999999pt", 96, 0, kUnitNone, 0},
      {u"0.0e400pt", 96, 0, kUnitNone, 0},
      {u"3000000000%", 96, 4294967295u, kUnitNone, 0},
      {u"99999999px", 1, 0, kUnitNone, 0},
      {u"4000000000px", 4000000000u, 0, kUnitNone, 1440},
  };
  for (const Case& c : cases) {
    // Two limits apply. The result must fit in a signed 32-bit value: 107374182pt times 20 is
    // 2147483640, while one point more gives 2147483660 and so 0. The number as written must fit
    // in 32 bits too: 4294967295 EMU over 635 is 6763728, but 4294967296 gives 0 although its
    // result would fit.
    EXPECT_EQ(ParseMeasure(c.text, c.dpi, c.base, c.unit), c.twips)
        << Narrow(c.text) << " dpi " << c.dpi << " base " << c.base << " unit " << c.unit;
  }
}

}  // namespace
}  // namespace qo
