// The measure, percentage, fraction and colour readers with their limits and overflow inputs.
#include "markup/measures.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/syscolor.h"

namespace qo {
namespace {

// Feeds short texts to the measure, percentage, fraction, colour and language readers and compares
// both the return value and the number written. Most tables share one pattern: the output variable
// starts at a marker value, the reader runs, and the marker must still be there when the reader
// refuses the text. Inputs tend to come in pairs, the last accepted value beside the first refused
// one, so a limit that moves by one shows up. This helper narrows the UTF-16 text of a case for
// failure messages.
std::string Name(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A start value that no case expects as a result, so a refused text that still writes its output
// is noticed.
constexpr u32 kUnset = 0xDEADBEEF;

// EMU results are built from a number and a two-letter unit: 2.5cm is 2.5 x 360000 = 900000, and
// 12pt is 12 x 12700 = 152400.
TEST(Measures, ParseUniversalMeasure) {
  struct Case {
    std::u16string text;
    // Multiplier for a number without a unit. With 635, "1440" gives 1440 x 635 = 914400; with 0 a
    // bare number is refused.
    u32 factor;
    bool ok;
    u64 emu;
  };
  // Fractions of an EMU are cut off: 1.5 x 635 = 952.5 is expected as 952. Text after a complete
  // unit is ignored, so "5ptx" reads as 5pt, while an unknown pair such as "px" is refused when
  // the factor is 0.
  const Case cases[] = {
      {u"2.5cm", 0, true, 900000},
      {u"1in", 0, true, 914400},
      {u"12pt", 0, true, 152400},
      {u"3pi", 0, true, 457200},
      {u"3pc", 0, true, 457200},
      {u"+2mm", 0, true, 72000},
      {u"1.5", 635, true, 952},
      {u"1.2", 635, true, 762},  // the decimal text read exactly, not digit by digit
      {u"0.3cm", 0, true, 108000},
      {u"+.25in", 0, true, 228600},
      {u"1440", 635, true, 914400},
      {u"1440", 0, false, 0},
      {u"1440x", 635, true, 914400},  // one character is no unit
      {u"1440x", 0, false, 0},
      {u"-1cm", 0, false, 0},
      {u"1.", 0, false, 0},
      {u"1.cm", 0, true, 360000},
      {u".5in", 0, true, 457200},
      {u"5ptx", 0, true, 63500},
      {u"5px", 0, false, 0},
      {u"", 0, false, 0},
      {u"cm", 0, false, 0},
      {u"18446744073709551615", 1, true, 18446744073709551615ull},
      {u"18446744073709551616", 1, false, 0},   // the accumulator would overflow
      {u"99999999999999999999cm", 0, false, 0},
      {u"9999999999999999cm", 0, false, 0},     // integer x unit leaves 64 bits
      {u"99999999999999999.5cm", 0, false, 0},  // the double does not fit 64 bits
  };
  for (const Case& c : cases) {
    u64 emu = kUnset;
    EXPECT_EQ(ParseUniversalMeasure(c.text.c_str(), &emu, c.factor), c.ok) << Name(c.text);
    // The u32 marker widens to 64 bits here, which keeps the comparison exact.
    EXPECT_EQ(emu, c.ok ? c.emu : kUnset) << Name(c.text);
  }
}

// Twips come from EMU by adding 317 and dividing by 635. For 1cm that is 360317 / 635 = 567, where
// plain division would give 566.
TEST(Measures, TwipsReaders) {
  u32 u = kUnset;
  i32 s = 0;
  EXPECT_TRUE(ReadTwipsMeasure(u"720", &u));
  EXPECT_EQ(u, 720u);
  EXPECT_TRUE(ReadTwipsMeasure(u"0.5in", &u));
  EXPECT_EQ(u, 720u);
  EXPECT_TRUE(ReadTwipsMeasure(u"1cm", &u));
  EXPECT_EQ(u, 567u);
  EXPECT_FALSE(ReadTwipsMeasure(u"-1cm", &u));
  EXPECT_FALSE(ReadTwipsMeasure(u"4000000in", &u));  // beyond the 32-bit sum
  EXPECT_TRUE(ReadSignedTwipsMeasure(u"-1cm", &s));
  // The same positive 317 is added to negative values, so the result is -566 and does not mirror
  // the 567 of "1cm".
  EXPECT_EQ(s, (-360000 + 317) / 635);  // truncated toward zero from the half
  EXPECT_TRUE(ReadSignedTwipsMeasure(u"-20", &s));
  EXPECT_EQ(s, -20);
  // One marker serves the next three refusals, which leave it at 7: two bare numbers outside the
  // signed 32-bit range and one measure that is too large.
  s = 7;
  EXPECT_FALSE(ReadSignedTwipsMeasure(u"3000000000", &s));
  EXPECT_FALSE(ReadSignedTwipsMeasure(u"-3000000000", &s));
  EXPECT_FALSE(ReadSignedTwipsMeasure(u"-4000000in", &s));
  EXPECT_EQ(s, 7);
  EXPECT_TRUE(ReadHalfPointsOrMeasure(u"24", &u));
  EXPECT_EQ(u, 24u);
  // A measure goes through twips first: 12pt is 240 twips, and 240 / 10 = 24 half-points. A bare
  // number is already in half-points.
  EXPECT_TRUE(ReadHalfPointsOrMeasure(u"12pt", &u));
  EXPECT_EQ(u, 24u);
  EXPECT_TRUE(ReadSignedHalfPointsMeasure(u"-12pt", &s));
  EXPECT_EQ(s, -23);  // (-152400 + 317) / 635 = -239, then / 10
  // A bare number is not range checked here: 4294967297 is 2^32 + 1, so 1 remains.
  // ReadSignedTwipsMeasure refuses such large values instead.
  EXPECT_TRUE(ReadSignedHalfPointsMeasure(u"4294967297", &s));
  EXPECT_EQ(s, 1);  // the low 32 bits
  i32 t = 0;
  EXPECT_TRUE(TwipsFromEmu(635, &t));
  EXPECT_EQ(t, 1);
  // The rounding 317 must still fit in a signed 32-bit sum, so 2147483647 - 317 is the largest EMU
  // value accepted.
  EXPECT_FALSE(TwipsFromEmu(2147483647, &t));
  EXPECT_TRUE(TwipsFromEmu(2147483647 - 317, &t));
}

// These readers return EMU, and a bare number is taken as it stands. They differ in sign, width
// and range, and in whether a unit is allowed.
TEST(Measures, EmuReaders) {
  i32 s = 0;
  u32 u = 0;
  i64 c = 0;
  u64 c64 = 0;
  EXPECT_TRUE(ParseIntegerOrMeasure(u"-5", &s));
  EXPECT_EQ(s, -5);
  EXPECT_TRUE(ParseIntegerOrMeasure(u"-1mm", &s));
  EXPECT_EQ(s, -36000);
  EXPECT_TRUE(ParseIntegerOrMeasure(u"2in", &s));
  EXPECT_EQ(s, 1828800);
  EXPECT_FALSE(ParseIntegerOrMeasure(u"10000in", &s));  // beyond 32 bits
  EXPECT_FALSE(ReadNonNegativeInteger(u"-1", &u));
  EXPECT_TRUE(ReadNonNegativeInteger(u"1cm", &u));
  EXPECT_EQ(u, 360000u);
  // The range is not symmetric: the lower bound lies 12700 further from zero than the upper one.
  // Both bounds are themselves accepted.
  EXPECT_TRUE(ReadCoordinate(u"27273042316900", &c));
  EXPECT_FALSE(ReadCoordinate(u"27273042316901", &c));
  EXPECT_TRUE(ReadCoordinate(u"-27273042329600", &c));
  EXPECT_FALSE(ReadCoordinate(u"-27273042329601", &c));
  EXPECT_TRUE(ReadCoordinate(u"-1mm", &c));
  EXPECT_EQ(c, -36000);
  EXPECT_FALSE(ReadCoordinate(u"-99999999999999999999cm", &c));
  EXPECT_TRUE(ReadPositiveCoordinate(u"20116800", &u));
  EXPECT_FALSE(ReadPositiveCoordinate(u"20116801", &u));
  EXPECT_FALSE(ReadPositiveCoordinate(u"-1", &u));
  EXPECT_TRUE(ReadPositiveCoordinate64(u"27273042316900", &c64));
  EXPECT_FALSE(ReadPositiveCoordinate64(u"27273042316901", &c64));
  // Unlike ReadCoordinate, this reader takes bare integers only, so a value with a unit is refused
  // even when it is small.
  EXPECT_FALSE(ReadPositiveCoordinate64(u"1cm", &c64));
  EXPECT_TRUE(ReadAngle(u"21600000", &u));
  EXPECT_FALSE(ReadAngle(u"21600001", &u));
  EXPECT_FALSE(ReadAngle(u"-1", &u));
}

// Results count thousandths of a percent, so "12.5%" becomes 12500. A text without a percent sign
// is taken as already being in that scale, unless percentOnly is set.
TEST(Measures, Percentages) {
  struct Case {
    std::u16string text;
    bool percentOnly;
    bool ok;
    i32 value;
  };
  // Rounding looks at the fourth decimal: 0.0005% is half a step and gives 1, 0.0004% gives 0.
  // Digits are needed on both sides of the point. The top is set by 32 bits: 2147483 x 1000 fits
  // below 2147483647, 2147484 x 1000 does not.
  const Case cases[] = {
      {u"50000", false, true, 50000},
      {u"50%", false, true, 50000},
      {u"12.5%", false, true, 12500},
      {u"-3.25%", false, true, -3250},
      {u"50", true, false, 0},
      {u"50%", true, true, 50000},
      {u"0.0005%", false, true, 1},   // rounded half up
      {u"0.0004%", false, true, 0},
      {u"1.123456789012345678%", false, true, 1123},
      {u"0.000000000000000000000000001%", false, true, 0},  // long zero run: no overflow
      {u"5.%", false, false, 0},
      {u".5%", false, false, 0},
      {u"5", true, false, 0},
      {u"5%x", false, false, 0},
      {u"2147483%", false, true, 2147483000},
      {u"2147484%", false, false, 0},  // beyond 32 bits
      {u"99999999999999999999%", false, false, 0},
  };
  for (const Case& c : cases) {
    i32 v = 77;
    EXPECT_EQ(ReadPercentage(c.text, &v, c.percentOnly), c.ok) << Name(c.text);
    EXPECT_EQ(v, c.ok ? c.value : 77) << Name(c.text);
  }
  i32 f = 0;
  u32 p = 0;
  // The fixed reader accepts -100000 to 100000, both ends included. 100.001% scales to 100001 and
  // fails in the same way as the bare number.
  EXPECT_FALSE(ReadFixedPercentage(u"100001", &f, false));
  EXPECT_TRUE(ReadFixedPercentage(u"-100000", &f, false));
  EXPECT_EQ(f, -100000);
  EXPECT_FALSE(ReadFixedPercentage(u"100.001%", &f, false));
  EXPECT_TRUE(ReadPositivePercentage(u"100%", &p, false));
  EXPECT_FALSE(ReadPositivePercentage(u"-1", &p, false));
  EXPECT_TRUE(ReadNonNegativePercentage(u"250%", &p, false));
  EXPECT_EQ(p, 250000u);
  EXPECT_FALSE(ReadNonNegativePercentage(u"-1%", &p, false));

  // The type starts at 9, which none of the readers return here, so the first check proves that it
  // was written.
  u32 value = 0, type = 9;
  EXPECT_TRUE(ParseMeasurementOrPercent(u"-1", &value, &type));
  // The value is unsigned, so a negative number arrives as its 32-bit pattern. Callers must read
  // type 0 values as signed.
  EXPECT_EQ(value, 0xFFFFFFFFu);
  EXPECT_EQ(type, 0u);
  EXPECT_TRUE(ParseMeasurementOrPercent(u"5%", &value, &type));
  EXPECT_EQ(value, 5000u);
  EXPECT_EQ(type, 2u);
  EXPECT_FALSE(ParseMeasurementOrPercent(u"1cm", &value, &type));
  // Only this wider reader accepts units; it reports type 1 and the value in twips.
  EXPECT_TRUE(ReadMeasurementOrPercent(u"1cm", &value, &type));
  EXPECT_EQ(value, 567u);
  EXPECT_EQ(type, 1u);
}

TEST(Measures, ZoomAndFractions) {
  struct Case {
    std::u16string text;
    bool ok;
    u32 value;
  };
  // Zero and negative zooms fall back to 100, and values above 600 are held at 600. Overflow is
  // refused, not clamped, and so is a space before the percent sign.
  const Case zoom[] = {
      {u"0", true, 100},   {u"-5", true, 100},        {u"900", true, 600},  {u"600", true, 600},
      {u"150%", true, 150}, {u"2147483648%", false, 0}, {u"15 %", false, 0}, {u"%", false, 0},
  };
  for (const Case& c : zoom) {
    u32 v = kUnset;
    EXPECT_EQ(ReadZoomPercent(c.text, &v, false), c.ok) << Name(c.text);
    EXPECT_EQ(v, c.ok ? c.value : kUnset) << Name(c.text);
  }
  u32 v = 0;
  EXPECT_FALSE(ReadZoomPercent(u"150", &v, true));

  // The result has 16 fraction bits: 0.5 x 65536 = 0x8000. A trailing "f" marks a number already
  // in that scale, so 32768f gives the same. Both forms stop at 0x10000, even when the digits
  // overflow.
  const Case fractions[] = {
      {u"0.5", true, 0x8000},     {u"32768f", true, 0x8000},     {u"2", true, 0x10000},
      {u"70000f", true, 0x10000}, {u".25", true, 0x4000},         {u"0", true, 0},
      {u"  .5", true, 0x8000},    {u"0.0", true, 0},              {u"", false, 0},
      {u".", false, 0},           {u"x", false, 0},               {u"99999999999999999999f", true, 0x10000},
      {u"0.1234567890", false, 0},  // ten digits: 10^10 is no 32-bit divisor
  };
  for (const Case& c : fractions) {
    u32 f = kUnset;
    EXPECT_EQ(VmlFractionToFixed(c.text, &f), c.ok) << Name(c.text);
    EXPECT_EQ(f, c.ok ? c.value : kUnset) << Name(c.text);
  }
}

TEST(Measures, Colours) {
  struct Case {
    std::u16string text;
    bool ok;
    u32 color;
  };
  // Text is in RRGGBB order but the result is 0x00BBGGRR, so FF0000 gives 0x0000FF. Three digits
  // are doubled, and digits after the sixth are ignored.
  const Case hex[] = {
      {u"#FF0000", true, 0x0000FF}, {u"F00", true, 0x0000FF},       {u"#F", false, 0},
      {u"00FF00AA", true, 0x00FF00}, {u"#0000ff", true, 0xFF0000},  {u"GG0000", false, 0},
  };
  for (const Case& c : hex) {
    u32 v = kUnset;
    EXPECT_EQ(ParseHexColor(c.text, &v), c.ok) << Name(c.text);
    EXPECT_EQ(v, c.ok ? c.color : kUnset) << Name(c.text);
  }
  u32 v = 0;
  EXPECT_TRUE(ReadHexColorOrAuto(u"auto", &v));
  EXPECT_EQ(v, kColorValueAuto);
  EXPECT_TRUE(ReadHexColorOrAuto(u"00FF00", &v));
  EXPECT_EQ(v, 0x00FF00u);

  // Names are matched by exact case. Surrounding spaces and a bracketed index after the name are
  // skipped, but an index alone names no colour.
  const Case vml[] = {
      {u"red [10]", true, 0x0000FF},
      {u" navy ", true, 0x800000},
      {u"#0f0", true, 0x00FF00},
      {u"Red", false, 0},
      {u"buttonFace", false, 0},
      {u"btnFace", true, GetSysColor(15)},
      {u"[3]", false, 0},
  };
  for (const Case& c : vml) {
    u32 w = kUnset;
    EXPECT_EQ(ParseVmlColor(c.text, &w), c.ok) << Name(c.text);
    EXPECT_EQ(w, c.ok ? c.color : kUnset) << Name(c.text);
  }
  // The btnFace row compares with GetSysColor itself, so the actual value is pinned here.
  EXPECT_EQ(GetSysColor(15), 0xF0F0F0u);
  EXPECT_EQ(GetSysColor(13), 0xD77800u);  // 0,120,215 as 0x00BBGGRR
  EXPECT_EQ(SystemColorId(0), 21);
  EXPECT_EQ(SystemColorId(29), 8);
  EXPECT_EQ(SystemColorId(30), -1);
  // The variable still holds 0x00FF00 from the earlier read, so the zero below shows a real write.
  EXPECT_TRUE(ReadSystemColor(u"windowText", &v));
  EXPECT_EQ(v, 0u);
}

TEST(Measures, LanguageIds) {
  struct Case {
    std::u16string text;
    bool ok;
    u32 id;
  };
  // Four characters are tried as hex before decimal, so "1033" gives 0x1033 and not the decimal
  // 1033, which equals 0x0409. Shorter numbers such as "99" are decimal, and other texts are
  // looked up as language tags.
  const Case cases[] = {
      {u"0409", true, 0x0409},
      {u"1033", true, 0x1033},  // four hex digits come first
      {u"en-US", true, 0x0409},
      {u"99", true, 99},
      {u"0", true, 0},
      {u"xx-nothing", false, 0},
      {u"", false, 0},
  };
  for (const Case& c : cases) {
    u32 v = kUnset;
    EXPECT_EQ(ReadLanguageId(c.text, &v), c.ok) << Name(c.text);
    EXPECT_EQ(v, c.ok ? c.id : kUnset) << Name(c.text);
  }
}

}  // namespace
}  // namespace qo
