// String routines: case, numbers, ST_OnOff, XML escapes, Base64 and the pair tables.
#include "foundation/strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace qo {
namespace {

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) out += static_cast<char>(c);
    else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

TEST(Strings, CaseFoldsOnlyAscii) {
  EXPECT_FALSE(EqualNoCaseAscii(u"Straße", u"STRASSE"));
  EXPECT_TRUE(EqualNoCaseAscii(u"Normal", u"nORMAL"));
  EXPECT_FALSE(EqualNoCaseAscii(u"é", u"É"));
  // Both strings are 4 units long, but the comparison stops at the NUL, so the differing last
  // units do not matter.
  EXPECT_TRUE(EqualNoCaseAscii(std::u16string(u"ab\0x", 4), std::u16string(u"AB\0y", 4)));
  EXPECT_TRUE(EqualNoCaseAsciiN(u"abc", u"ABD", 0));
  EXPECT_TRUE(EqualNoCaseAsciiN(u"abc", u"ABD", 2));
  EXPECT_FALSE(EqualNoCaseAsciiN(u"abc", u"ABD", 3));
  // The count may exceed both lengths if the strings end together; in the next line one ends
  // earlier, so they differ.
  EXPECT_TRUE(EqualNoCaseAsciiN(u"ab", u"AB", 5));
  EXPECT_FALSE(EqualNoCaseAsciiN(u"ab", u"ABC", 5));
  std::u16string s = u"aBc1";
  // The result tells whether anything changed, so a second call on the same text gives false.
  EXPECT_TRUE(ToUpperAscii(s));
  EXPECT_EQ(s, u"ABC1");
  EXPECT_FALSE(ToUpperAscii(s));
  EXPECT_TRUE(ToLowerAscii(s));
  EXPECT_EQ(s, u"abc1");
  EXPECT_TRUE(IsControlChar(0x1F));
  EXPECT_TRUE(IsControlChar(0x85));
  // 0xA0 is the first unit after the control range 0x80 to 0x9F.
  EXPECT_FALSE(IsControlChar(0xA0));
}

TEST(Strings, LengthsAndEdits) {
  EXPECT_EQ(WideLength(nullptr), -1);
  EXPECT_EQ(NarrowLength(nullptr), -1);
  EXPECT_EQ(WideLength(u"abc"), 3);
  // A null pointer with a count of 0 is a valid empty string; with any other count it is an error,
  // -1.
  EXPECT_EQ(WideLengthN(nullptr, 0), 0);
  EXPECT_EQ(WideLengthN(nullptr, 3), -1);
  EXPECT_EQ(WideLengthN(u"abcdef", 3), 3);
  EXPECT_EQ(WideLengthN(u"ab", 5), 2);
  std::u16string s = u"  a\tb  ";
  // The result is the new length, and the tab between the letters is kept.
  EXPECT_EQ(TrimBlanks(s), 3u);
  EXPECT_EQ(s, u"a\tb");
  s = u"   ";
  EXPECT_EQ(TrimBlanks(s), 0u);
  s = u"a\tb\tc";
  TabsToCommas(s);
  EXPECT_EQ(s, u"a,b,c");
  CommasToTabs(s);
  EXPECT_EQ(s, u"a\tb\tc");
  s = u"secret";
  SecureClearString(s);
  EXPECT_TRUE(s.empty());
}

TEST(Strings, NumberText) {
  char16_t buffer[kRadixTextSize];
  EXPECT_EQ(std::u16string(FormatInt(buffer, INT_MIN)), u"-2147483648");
  EXPECT_EQ(std::u16string(FormatUInt(buffer, 4294967295u)), u"4294967295");
  EXPECT_EQ(std::u16string(FormatHex8(buffer, 0xAB12)), u"0000AB12");
  // Four digits is a minimum, not a limit: 0x12345 keeps all five, while 0xA is padded to 000A.
  EXPECT_EQ(std::u16string(FormatHex4(buffer, 0x12345)), u"12345");
  EXPECT_EQ(std::u16string(FormatHex4(buffer, 0xa)), u"000A");
  const u8 panose[10] = {2, 11, 6, 4, 2, 2, 2, 2, 2, 0xFF};
  EXPECT_EQ(std::u16string(FormatPanose(buffer, panose)), u"020B06040202020202FF");
  FormatRadix(255, buffer, 16, false);
  EXPECT_EQ(std::u16string(buffer), u"ff");
  // The value arrives as the bit pattern 0xFFFFFFFB; the flag makes the routine write a minus sign
  // and negate it to 5, which is 101 in base 2.
  FormatRadix(0u - 5u, buffer, 2, true);  // the magnitude comes from negating
  EXPECT_EQ(std::u16string(buffer), u"-101");
  // Base 2 gives the longest text, 32 digits, and the buffer must also hold the terminator.
  FormatRadix(0xFFFFFFFF, buffer, 2, false);
  EXPECT_EQ(std::u16string(buffer), std::u16string(32, u'1'));
  FormatRadix(35, buffer, 36, false);
  EXPECT_EQ(std::u16string(buffer), u"z");
  for (u32 radix : {0u, 1u, 37u}) {
    // The marker proves that a base outside 2 to 36 writes an empty string and does not leave the
    // buffer as it was.
    buffer[0] = u'?';
    FormatRadix(10, buffer, radix, false);
    EXPECT_EQ(buffer[0], 0) << radix;
  }
  std::u16string s = u"x";
  // The result is the next number to use, 42 + 1, not a length; MakeNumberedName likewise returns
  // 7 + 1.
  EXPECT_EQ(AppendUnsigned(s, 42), 43u);
  EXPECT_EQ(s, u"x42");
  std::u16string name;
  EXPECT_EQ(MakeNumberedName(u"Name", name, 7), 8u);
  EXPECT_EQ(name, u"Name7");
}

TEST(Strings, ParseWideInt) {
  struct Case {
    const char16_t* text;
    // When set, the value is clamped to the range of int. Otherwise the magnitude is capped at
    // 4294967295 and its 32 bits are read as signed: 3000000000 becomes -1294967296, and
    // 4294967296 becomes -1, not 0.
    bool saturate;
    // Leading blanks and one sign are accepted and the number ends at the first other character;
    // with no digits the result is 0.
    i32 expected;
  } cases[] = {
      {u" -12abc", false, -12},          {u" -12abc", true, -12},
      {u"\t+7", true, 7},                {u"3000000000", true, INT_MAX},
      {u"3000000000", false, static_cast<i32>(3000000000u)},
      {u"99999999999", false, -1},       {u"99999999999", true, INT_MAX},
      {u"-99999999999", true, INT_MIN},  {u"-2147483648", true, INT_MIN},
      {u"-2147483649", true, INT_MIN},   {u"-3000000000", false, static_cast<i32>(0u - 3000000000u)},
      {u"4294967295", false, -1},        {u"4294967296", false, -1},
      {u"12345678901234567890", false, -1}, {u"-12345678901234567890", true, INT_MIN},
      {u"", true, 0},                    {u"  ", true, 0},
      {u"-", true, 0},                   {u"x1", true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseWideInt(c.text, c.saturate), c.expected) << Narrow(c.text) << " " << c.saturate;
  }
  EXPECT_EQ(ParseWideInt(nullptr, true), 0);
}

TEST(Strings, ParseDigitsAndHex) {
  u32 v = 99;
  EXPECT_TRUE(ParseUnsignedDigits(u"+12", &v));
  EXPECT_EQ(v, 12u);
  // Here large numbers wrap instead of being capped: 4294967297 is 2^32 + 1, which leaves 1.
  EXPECT_TRUE(ParseUnsignedDigits(u"4294967297", &v));
  EXPECT_EQ(v, 1u);
  EXPECT_TRUE(ParseUnsignedDigits(u"18446744073709551617", &v));  // modulo 2^32
  EXPECT_EQ(v, 1u);
  // The marker must survive every refusal below, since a failed parse leaves the output alone. A
  // trailing blank is enough to refuse.
  v = 99;
  for (const char16_t* bad : {u"", u"+", u"-1", u"1 ", u"1a"}) {
    EXPECT_FALSE(ParseUnsignedDigits(bad, &v)) << Narrow(bad);
  }
  EXPECT_EQ(v, 99u);

  struct Case {
    const char16_t* text;
    // The number of digits to read. Longer text is cut, so 00FF00AA with 6 gives 0x00FF00; shorter
    // text is refused, except a lone "0".
    u32 n;
    bool ok;
    u32 value;
  } hex[] = {{u"0", 6, true, 0},         {u"12", 6, false, 0}, {u"00FF00AA", 6, true, 0x00FF00},
             {u"ff00aa", 6, true, 0xFF00AA}, {u"FF00AG", 6, false, 0}, {u"1", 0, false, 0},
             {u"12345678", 8, true, 0x12345678}};
  for (const Case& c : hex) {
    u32 out = 7;
    EXPECT_EQ(ParseHex(c.text, &out, c.n), c.ok) << Narrow(c.text);
    EXPECT_EQ(out, c.ok ? c.value : 7u) << Narrow(c.text);
  }
  u32 out = 0;
  // Each digit is doubled, so F, 0, A become FF, 00, AA.
  EXPECT_TRUE(ParseShortHex(u"F0A", &out, 3));
  EXPECT_EQ(out, 0xFF00AAu);
  EXPECT_FALSE(ParseShortHex(u"F0", &out, 3));
  EXPECT_FALSE(ParseShortHex(u"F0G", &out, 3));
  EXPECT_FALSE(ParseShortHex(u"F0A", &out, 0));
}

TEST(Strings, MulDiv64RoundsAndSaturates) {
  struct Case {
    // Halves round away from zero: 5 * 3 / 2 = 7.5 gives 8, and -7.5 gives -8, while 7 / 3 gives
    // 2. A zero divisor gives 0, and results too large for 64 bits stop at the nearest limit.
    i64 a, b, c, expected;
  } cases[] = {
      {5, 3, 2, 8},
      {-5, 3, 2, -8},
      {5, -3, 2, -8},
      {5, 3, -2, -8},
      {-5, -3, -2, -8},
      {7, 1, 2, 4},
      {7, 1, 3, 2},
      {0, 5, 1, 0},
      {5, 0, 1, 0},
      {5, 3, 0, 0},
      {5, 3, INT64_MIN, 0},
      {INT64_MAX, 1, 1, INT64_MAX},
      {INT64_MIN, 1, -1, INT64_MAX},  // the one quotient the exact path cannot hold
      {INT64_MAX, 4, 2, INT64_MAX},
      {INT64_MAX, -4, 2, INT64_MIN},
      {INT64_MAX, INT64_MAX, 1, INT64_MAX},
      {INT64_MAX, 2, 4, 4611686018427387904},  // double path, exact power of two
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv64(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
}

TEST(Strings, OnOffWords) {
  std::u16string s = u"on";
  EXPECT_TRUE(NormalizeOnOff(s));
  EXPECT_EQ(s, u"true");
  s = u"off";
  EXPECT_TRUE(NormalizeOnOff(s));
  EXPECT_EQ(s, u"false");
  // "1" is already an accepted value, so it succeeds without being rewritten.
  s = u"1";
  EXPECT_TRUE(NormalizeOnOff(s));
  EXPECT_EQ(s, u"1");
  s = u"On";
  EXPECT_FALSE(NormalizeOnOff(s));
  EXPECT_EQ(s, u"On");
  struct Case {
    const char16_t* text;
    bool ok;
    bool value;
  } cases[] = {{u"0", true, false},  {u"false", true, false}, {u"off", true, false},
               {u"1", true, true},   {u"on", true, true},     {u"true", true, true},
               {u"On", false, false}, {u"", false, false},    {u"yes", false, false}};
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so a success must write it; the refused words
    // expect it to stay as set here.
    bool out = !c.value;
    bool untouched = out;
    EXPECT_EQ(ParseOnOff(c.text, &out), c.ok) << Narrow(c.text);
    EXPECT_EQ(out, c.ok ? c.value : untouched) << Narrow(c.text);
  }
  bool out = false;
  // The text is three units long, and its final NUL counts as a character, so it is not "on".
  EXPECT_FALSE(ParseOnOff(std::u16string(u"on\0", 3), &out));
}

TEST(Strings, DecodeXmlEntity) {
  struct Case {
    // The text that follows an "&", which is not itself passed in.
    std::u16string text;
    // An unknown name gives back the "&" as plain text. A numeric reference that is malformed, or
    // names a character XML does not allow, adds nothing.
    std::u16string appended;
    // How far the caller must skip. The semicolon is counted if present but not required, and 0
    // means the text after the "&" is still to be handled.
    u32 consumed;
  } cases[] = {
      {u"amp;x", u"&", 4},       {u"lt", u"<", 2},          {u"quot;", u"\"", 5},
      {u"apos;", u"'", 5},       {u"#x41;", u"A", 5},       {u"#65", u"A", 3},
      {u"#0;", u"", 3},          {u"foo;", u"&", 0},        {u"", u"&", 0},
      {u"#", u"", 1},            {u"#x", u"", 2},           {u"#;", u"", 2},
      {u"#x;", u"", 3},          {u"#z", u"", 1},           {u"#X41;", u"", 1},
      {u"#x1F600;", u"\U0001F600", 8},                       {u"#xD800;", u"", 7},
      {u"#xFFFE;", u"", 7},      {u"#x110000;", u"", 9},    {u"#99999999999999;", u"", 16},
      {u"#9;", u"\t", 3},        {u"#31;", u"", 4},         {u"#x10FFFF", u"\U0010FFFF", 8},
  };
  for (const Case& c : cases) {
    // The existing ">" shows that the result is appended and does not replace what was there.
    std::u16string out = u">";
    EXPECT_EQ(DecodeXmlEntity(c.text, out), c.consumed) << Narrow(c.text);
    EXPECT_EQ(out, u">" + c.appended) << Narrow(c.text);
  }
  // A counted view never reads past its end, even into a following ";".
  std::u16string backing = u"#x41;";
  std::u16string out;
  EXPECT_EQ(DecodeXmlEntity(std::u16string_view(backing).substr(0, 4), out), 4u);
  EXPECT_EQ(out, u"A");
  out.clear();
  EXPECT_EQ(DecodeXmlEntity(std::u16string_view(backing).substr(0, 0), out), 0u);
  EXPECT_EQ(out, u"&");
}

TEST(Strings, XmlEscapes) {
  std::u16string s = u"a\"&'<>b";
  EscapeXmlText(s);
  EXPECT_EQ(s, u"a&quot;&amp;&apos;&lt;&gt;b");
  // The text ends at the embedded NUL, so the final "y" is lost.
  s = std::u16string(u"x<\0y", 4);
  EscapeXmlText(s);
  EXPECT_EQ(s, u"x&lt;");

  struct Case {
    std::u16string text;
    // Whether tab and line feed are escaped too; a carriage return is escaped either way.
    bool tabs;
    // Text that already looks like an escape gets its first underscore escaped, so _x0041_
    // survives a round trip. _x00G1_ is not valid hex and stays as it is.
    std::u16string encoded;
    // Differs from the input where encoding drops something: surrogates without a partner, and
    // whatever follows a NUL.
    std::u16string decoded;  // what decoding the encoded text gives back
  } cases[] = {
      {u"a\u0001b", false, u"a_x0001_b", u"a\u0001b"},
      {u"_x0041_", false, u"_x005f_x0041_", u"_x0041_"},
      {u"_x00G1_", false, u"_x00G1_", u"_x00G1_"},
      {u"a\tb\nc\rd", false, u"a\tb\nc_x000d_d", u"a\tb\nc\rd"},
      {u"a\tb\nc", true, u"a_x0009_b_x000a_c", u"a\tb\nc"},
      {u"\u0085\u007F", false, u"_x0085__x007f_", u"\u0085\u007F"},
      {u"\uFDD0\uFFFF\uFFFE", false, u"_xfdd0__xffff__xfffe_", u"\uFDD0\uFFFF\uFFFE"},
      {u"\U0001F600", false, u"\U0001F600", u"\U0001F600"},
      {std::u16string(u"a\xD800" u"b"), false, u"ab", u"ab"},
      {std::u16string(u"a\xDC00" u"b"), false, u"ab", u"ab"},
      {std::u16string(u"a\xD800"), false, u"a", u"a"},
      {std::u16string(u"\xD83F\xDFFE"), false, u"_xd83f__xdffe_", std::u16string(u"\xD83F\xDFFE")},
      {std::u16string(u"ab\0cd", 5), false, u"ab", u"ab"},
      {u"__x0041__", false, u"__x005f_x0041__", u"__x0041__"},
  };
  for (const Case& c : cases) {
    std::u16string t = c.text;
    EncodeXmlEscapes(t, c.tabs);
    EXPECT_EQ(t, c.encoded) << Narrow(c.text);
    DecodeXmlEscapes(t);
    EXPECT_EQ(t, c.decoded) << Narrow(c.text);
  }
  // The first escape uses up the middle underscore, so x0042_ has no opening one left and stays
  // plain text.
  s = u"_x0041_x0042_";
  DecodeXmlEscapes(s);
  EXPECT_EQ(s, u"Ax0042_");
  s = u"";
  DecodeXmlEscapes(s);
  EXPECT_EQ(s, u"");
}

TEST(Strings, Base64) {
  struct Case {
    std::string data;
    std::string text;
  } cases[] = {{"", ""},         {"A", "QQ=="},           {"AB", "QUI="},
               {"ABC", "QUJD"},   {"ABCD", "QUJDRA=="},    {"\xfb\xff", "+/8="},
               {"\xff\xff\xfe", "///+"}, {std::string("\0\0\0\0", 4), "AAAAAA=="}};
  for (const Case& c : cases) {
    // The old content must be replaced, not appended to.
    std::string text = "junk";
    Base64Encode(reinterpret_cast<const u8*>(c.data.data()), static_cast<u32>(c.data.size()), text);
    EXPECT_EQ(text, c.text) << c.data;
    std::u16string wide;
    Base64EncodeWide(reinterpret_cast<const u8*>(c.data.data()), static_cast<u32>(c.data.size()), wide);
    EXPECT_EQ(std::string(wide.begin(), wide.end()), c.text);
  }
  std::string text = "x";
  Base64Encode(nullptr, 3, text);
  EXPECT_TRUE(text.empty());

  struct Decode {
    // Padding may be missing, and characters outside the alphabet are skipped. An "=" ends the
    // data: "QU" before it holds 12 bits, enough for the single byte "A". A lone "Q" has 6 bits
    // and gives nothing.
    std::string text;
    std::string data;
  } decodes[] = {{"QUJD", "ABC"}, {"QUI", "AB"}, {"Q", ""}, {"QU=JD", "A"},
                 {"QU\nJ D", "ABC"}, {"Q!U~J\x7f" "D", "ABC"}, {"////", "\xff\xff\xff"}};
  for (const Decode& d : decodes) {
    std::vector<u8> out = {1, 2};
    Base64Decode(d.text.data(), static_cast<u32>(d.text.size()), out);
    EXPECT_EQ(std::string(out.begin(), out.end()), d.data) << d.text;
  }
  std::vector<u8> out;
  Base64DecodeWide(u"QUJD", 4, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "ABC");
  // The count limits the input to the first four of eight units.
  Base64DecodeWide(u"QUJDQUJD", 4, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "ABC");
  // In the wide form a NUL ends the data, just as "=" does.
  Base64DecodeWide(u"QU\0JD", 5, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "A");
  // The low byte of 0x0141 is "A", so cutting the unit to a byte would decode it. Instead the
  // whole result is emptied, not even keeping what "QUJ" holds.
  Base64DecodeWide(u"QUJ\u0141", 4, out);
  EXPECT_TRUE(out.empty());
}

TEST(Strings, ReservedStyleNames) {
  EXPECT_EQ(LookupReservedStyleName(u"[Normal]", 0), 0u);
  // A count of 0 means up to the terminator. The whole name must match, so this is not taken for
  // TOC_Level1.
  EXPECT_EQ(LookupReservedStyleName(u"TOC_Level10", 0), 10u);
  EXPECT_EQ(LookupReservedStyleName(u"TOC_Level1", 0), 1u);
  EXPECT_EQ(LookupReservedStyleName(u"TOC_Level10", 10), 1u);  // counted: "TOC_Level1"
  EXPECT_EQ(LookupReservedStyleName(u"FN_Text", 0), 13u);
  EXPECT_EQ(LookupReservedStyleName(u"fn_text", 0), kNoReservedStyle);
  EXPECT_EQ(LookupReservedStyleName(u"", 0), kNoReservedStyle);
  EXPECT_EQ(LookupReservedStyleName(nullptr, 3), kNoReservedStyle);
  // Each kind must lead back to itself through its name, which also rules out duplicate names.
  for (u32 kind = 0; kind < kReservedStyleCount; ++kind) {
    EXPECT_EQ(LookupReservedStyleName(ReservedStyleName(kind), 0), kind);
  }
  EXPECT_EQ(ReservedStyleName(kReservedStyleCount), nullptr);
  EXPECT_EQ(ReservedStyleBuiltin(0), -1);
  EXPECT_EQ(ReservedStyleBuiltin(1), 19);
  EXPECT_EQ(ReservedStyleBuiltin(9), 27);
  // Levels 1 to 9 map to 18 plus the level; level 10 shares 27 with level 9.
  EXPECT_EQ(ReservedStyleBuiltin(10), 27);
  EXPECT_EQ(ReservedStyleBuiltin(11), 266);
  EXPECT_EQ(ReservedStyleBuiltin(12), 38);
  EXPECT_EQ(ReservedStyleBuiltin(13), 29);
  EXPECT_EQ(ReservedStyleBuiltin(14), -1);

  constexpr NamePair table[] = {{u"a", 5}, {u"b", 6}};
  EXPECT_EQ(FindNameInPairTable(table, 2, u"b", 0), 1);
  EXPECT_EQ(FindNameInPairTable(table, 0, u"b", 0), -1);
  // This count is one more than INT_MAX. It is refused outright, since a search would have found
  // "b" at index 1.
  EXPECT_EQ(FindNameInPairTable(table, 0x80000000LL, u"b", 0), -1);
}

}  // namespace
}  // namespace qo
