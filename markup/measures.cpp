// The measure, percentage and colour readers. Arithmetic that would overflow, and doubles
// that would not fit their integer, make the reader fail instead.
#include "markup/measures.h"

#include <charconv>
#include <limits>
#include <string>

#include "foundation/codepages.h"
#include "foundation/keywords.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/values.h"
#include "platform/muldiv.h"
#include "platform/syscolor.h"

namespace qo {

namespace {

// Turns attribute text into integers: lengths, coordinates, angles, percentages, zoom, colours and
// language ids. ParseUniversalMeasure converts a number with a unit to EMU and
// ParseDecimalPercentage converts a "%" text to thousandths of a percent. Most length and
// percentage readers try a plain integer first, then fall back on one of these two and narrow the
// result to their own unit and range. Names are looked up by binary search in constant tables. No
// state is kept between calls, and a reader that returns false leaves its out parameters
// untouched.
constexpr i64 kCoordinateMin = -27273042329600;
constexpr i64 kCoordinateMax = 27273042316900;
constexpr u32 kPositiveCoordinateMax = 20116800;
constexpr u32 kAngleMax = 21600000;
constexpr i32 kFixedPercentageLimit = 100000;
// Keeps the fraction within 31 bits: the largest value still extended is 214748363, and 214748363
// * 10 + 9 = 2147483639.
constexpr u32 kFractionAccumulatorLimit = 0xCCCCCCC;
constexpr u32 kZoomMax = 600;
constexpr u32 kZoomDefault = 100;
// EMU per twip, passed as the factor where a number without a unit counts as twips.
constexpr u32 kTwipsFactor = 635;
constexpr double kTwoTo64 = 18446744073709551616.0;

// Strict order is required, so two equal names fail as well as two swapped ones.
template <typename T, size_t N>
constexpr bool SortedByName(const T (&table)[N]) {
  for (size_t i = 1; i < N; ++i)
    if (keyword_detail::Compare(table[i - 1].name, table[i].name) >= 0) return false;
  return true;
}
// FindByName's binary search misses rows in an unsorted table, so a row out of place, or a changed
// row count, stops the build here.
static_assert(std::size(UniversalUnitTable) == 6 && SortedByName(UniversalUnitTable));
static_assert(std::size(HtmlColorTable) == 16 && SortedByName(HtmlColorTable));
static_assert(std::size(SystemColorTable) == 30 && SortedByName(SystemColorTable));

// Both bounds are exclusive, starting at -1 and N, and the search ends when no row lies between
// them. The name is passed with its length and need not be terminated, which lets
// ParseUniversalMeasure hand over two characters from the middle of a text.
template <typename T, size_t N>
const T* FindByName(const T (&table)[N], const char16_t* name, size_t length) {
  i64 lo = -1, hi = N;
  while (hi - lo >= 2) {
    const i64 mid = (lo + hi) / 2;
    const int c = keyword_detail::CompareCounted(name, length, table[mid].name, false, false);
    if (c == 0) return &table[mid];
    if (c == keyword_detail::kNoMatch) return nullptr;
    if (c > 0) lo = mid;
    else hi = mid;
  }
  return nullptr;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Text after an optional leading "-": the rest and whether the sign was there.
const char16_t* SkipMinus(const std::u16string& text, bool& negative) {
  // The returned pointer refers to the buffer of text, so text must stay alive and unchanged while
  // it is used. One sign is skipped; ParseUniversalMeasure refuses a second "-".
  negative = !text.empty() && text[0] == u'-';
  return text.c_str() + (negative ? 1 : 0);
}

// The EMU of a signed measure, in the 64-bit signed range.
bool SignedMeasureEmu(const std::u16string& text, u32 factor, i64* emu) {
  bool negative;
  u64 magnitude;
  if (!ParseUniversalMeasure(SkipMinus(text, negative), &magnitude, factor)) return false;
  // Without this test the cast below could give a wrong sign; with it, the negation cannot
  // overflow either.
  if (magnitude > static_cast<u64>(std::numeric_limits<i64>::max())) return false;
  *emu = negative ? -static_cast<i64>(magnitude) : static_cast<i64>(magnitude);
  return true;
}

// "[-]digits%" or "[-]digits.digits%", in thousandths of a percent.
bool ParseDecimalPercentage(const std::u16string& text, i64* value) {
  // Example: "-12.5%" gives integer 12 and result 12000, the fraction adds (5 * 1000 + 5) / 10 =
  // 500, and the sign makes it -12500.
  size_t pos = 0;
  const bool negative = pos < text.size() && text[pos] == u'-';
  if (negative) ++pos;
  const size_t start = pos;
  i64 integer = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    // The bound leaves room for one more digit, for the multiplication by 1000 and for the
    // fraction, which can add up to 1000 when it rounds up (".9999").
    if (integer > (std::numeric_limits<i64>::max() / 1000 - 9) / 10) return false;
    integer = integer * 10 + (text[pos] - u'0');
  }
  if (pos == start) return false;
  i64 result = integer * 1000;
  if (pos < text.size() && text[pos] == u'.') {
    ++pos;
    const size_t fractionStart = pos;
    u64 fraction = 0;
    u32 taken = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
      // Later digits are still consumed, so that the "%" is found, but not counted in taken;
      // fraction and scale therefore stay in step.
      if (fraction < kFractionAccumulatorLimit) {
        fraction = fraction * 10 + (text[pos] - u'0');
        ++taken;
      }
    }
    if (pos == fractionStart) return false;
    // f = fraction * 1000 / 10^taken rounded half up; below 1/2000 of the scale it is 0.
    if (taken < 14) {
      // For ".3335" the fraction is 3335 and the scale 10000: (3335000 + 5000) / 10000 = 334.
      u64 scale = 1;
      for (u32 i = 0; i < taken; ++i) scale *= 10;
      result += static_cast<i64>((fraction * 1000 + scale / 2) / scale);
    }
  }
  // The "%" must be present and be the last character.
  if (pos >= text.size() || text[pos] != u'%' || pos + 1 != text.size()) return false;
  *value = negative ? -result : result;
  return true;
}

// A plain integer is already in thousandths of a percent, so "50000" and "50%" give the same
// value. With percentOnly the plain form is not tried. Both bounds are inclusive and are checked
// after rounding.
bool PercentageInRange(const std::u16string& text, bool percentOnly, i64 low, i64 high, i64* value) {
  i32 plain;
  if (!percentOnly && ParseInteger(text, &plain)) {
    if (plain < low || plain > high) return false;
    *value = plain;
    return true;
  }
  i64 v;
  if (!ParseDecimalPercentage(text, &v) || v < low || v > high) return false;
  *value = v;
  return true;
}

}  // namespace

// The factor is the EMU per unit for a number without a unit; 0 makes the unit mandatory. A "-" is
// refused, so signed callers strip it first. Whole numbers stay in integer arithmetic and are
// exact; a fraction goes through double. With factor 635, "2" gives 1270 and "1.5" gives 952, cut
// down from 952.5, while a value with a named unit is rounded to the nearest EMU.
bool ParseUniversalMeasure(const char16_t* text, u64* emu, u32 factor) {
  if (!text || !*text || *text == u'-') return false;
  const char16_t* p = text;
  if (*p == u'+') ++p;
  u64 integer = 0;
  bool anyDigit = false;
  for (; IsDigit(*p); ++p) {
    const u64 d = static_cast<u64>(*p - u'0');
    // Tests before multiplying, since unsigned overflow would wrap silently.
    if (integer > (std::numeric_limits<u64>::max() - d) / 10) return false;
    integer = integer * 10 + d;
    anyDigit = true;
  }
  bool hasFraction = false;
  double value = static_cast<double>(integer);
  if (*p == u'.') {
    ++p;
    if (!*p) return false;
    hasFraction = true;
    // The number text converted as the C library reads it: correctly rounded.
    std::string number;
    // from_chars accepts no leading "+", so the sign is left out of the copy.
    for (const char16_t* q = text; q < p; ++q)
      if (*q != u'+') number.push_back(static_cast<char>(*q));
    for (; IsDigit(*p); ++p) number.push_back(static_cast<char>(*p));
    // Completes a number that ends in its point: "5.pt" is converted as "5.0". After other digits
    // the extra zero changes nothing.
    number.push_back('0');
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc()) return false;
  } else if (!anyDigit) {
    return false;
  }
  // Counts at most two characters and stops at the terminator, so the unit lookup never reads past
  // the text.
  size_t rest = 0;
  while (p[rest] && rest < 2) ++rest;
  u64 perUnit = factor;
  bool round = false;
  if (rest >= 2) {
    const UniversalUnit* unit = FindByName(UniversalUnitTable, p, 2);
    if (!unit) return false;
    perUnit = unit->emuPerUnit;
    round = true;
  } else if (factor == 0) {
    return false;
  }
  if (!hasFraction) {
    if (perUnit != 0 && integer > std::numeric_limits<u64>::max() / perUnit) return false;
    *emu = integer * perUnit;
    return true;
  }
  const double scaled = value * static_cast<double>(perUnit) + (round ? 0.5 : 0.0);
  // Converting a double that does not fit u64 is undefined, so it must be refused first. The limit
  // is 2^64 itself, which a double holds exactly, and the negated comparison also refuses NaN.
  if (!(scaled < kTwoTo64)) return false;
  *emu = static_cast<u64>(scaled);
  return true;
}

// The sum emu + 317 has to fit 32 bits, which limits the result to 3381864 twips. For values from
// 0 up, adding 317 rounds to the nearest twip: 317 EMU gives 0 and 318 gives 1.
bool TwipsFromEmu(i64 emu, i32* twips) {
  if (emu < static_cast<i64>(std::numeric_limits<i32>::min()) - 317 ||
      emu > static_cast<i64>(std::numeric_limits<i32>::max()) - 317)
    return false;
  *twips = static_cast<i32>(emu + 317) / 635;
  return true;
}

// The i64 limit is tested before the cast; a larger magnitude would otherwise turn negative and
// could pass the range check in TwipsFromEmu.
bool UniversalMeasureToTwips(const std::u16string& text, u32* twips, u32 factor) {
  u64 emu;
  i32 t;
  if (!ParseUniversalMeasure(text.c_str(), &emu, factor) ||
      emu > static_cast<u64>(std::numeric_limits<i64>::max()) || !TwipsFromEmu(static_cast<i64>(emu), &t) ||
      t < 0)
    return false;
  *twips = static_cast<u32>(t);
  return true;
}

bool SignedUniversalMeasureToTwips(const std::u16string& text, i32* twips, u32 factor) {
  i64 emu;
  i32 t;
  if (!SignedMeasureEmu(text, factor, &emu) || !TwipsFromEmu(emu, &t)) return false;
  *twips = t;
  return true;
}

// Gives -1 for a row beyond the table.
i32 SystemColorId(u32 row) {
  return row < std::size(SystemColorTable) ? SystemColorTable[row].index : -1;
}

// Plain digits are twips already. Other numbers without a unit go through EMU: "2.5" becomes 1587
// EMU and then (1587 + 317) / 635 = 2 twips.
bool ReadTwipsMeasure(const std::u16string& text, u32* out) {
  u32 v;
  if (ParseUnsignedDigits(text, &v) || UniversalMeasureToTwips(text, &v, kTwipsFactor)) {
    *out = v;
    return true;
  }
  return false;
}

// A plain integer outside 32 bits fails here, while ReadSignedHalfPointsMeasure wraps it.
bool ReadSignedTwipsMeasure(const std::u16string& text, i32* out) {
  i64 plain;
  if (ParseInt64(text, &plain)) {
    if (plain < std::numeric_limits<i32>::min() || plain > std::numeric_limits<i32>::max()) return false;
    *out = static_cast<i32>(plain);
    return true;
  }
  return SignedUniversalMeasureToTwips(text, out, kTwipsFactor);
}

// A plain number is in half-points. Anything else needs a unit, because the factor is 0, and is
// converted at 10 twips per half-point with the remainder dropped: 25 twips give 2.
bool ReadHalfPointsOrMeasure(const std::u16string& text, u32* out) {
  u32 v;
  if (ParseUnsignedDigits(text, &v)) {
    *out = v;
    return true;
  }
  if (!UniversalMeasureToTwips(text, &v, 0)) return false;
  *out = v / 10;
  return true;
}

// Plain integers are reduced to 32 bits, so 4294967295 gives -1.
bool ReadSignedHalfPointsMeasure(const std::u16string& text, i32* out) {
  i64 plain;
  if (ParseInt64(text, &plain)) {
    *out = static_cast<i32>(static_cast<u32>(static_cast<u64>(plain)));  // the low 32 bits
    return true;
  }
  i32 twips;
  if (!SignedUniversalMeasureToTwips(text, &twips, 0)) return false;
  *out = twips / 10;
  return true;
}

// The two forms share one result: a plain integer is returned as it stands, a measure as EMU. The
// factor of 0 means that a fraction without a unit fails.
bool ParseIntegerOrMeasure(const std::u16string& text, i32* out) {
  i32 plain;
  if (ParseInteger(text, &plain)) {
    *out = plain;
    return true;
  }
  i64 emu;
  if (!SignedMeasureEmu(text, 0, &emu) || emu < std::numeric_limits<i32>::min() ||
      emu > std::numeric_limits<i32>::max())
    return false;
  *out = static_cast<i32>(emu);
  return true;
}

bool ReadNonNegativeInteger(const std::u16string& text, u32* out) {
  i32 v;
  if (!ParseIntegerOrMeasure(text, &v) || v < 0) return false;
  *out = static_cast<u32>(v);
  return true;
}

// The coordinate limits apply to the plain form; a measure with a unit is bounded by the i64 range
// of SignedMeasureEmu.
bool ReadCoordinate(const std::u16string& text, i64* out) {
  i64 v;
  if (ParseInt64(text, &v)) {
    if (v < kCoordinateMin || v > kCoordinateMax) return false;
    *out = v;
    return true;
  }
  if (!SignedMeasureEmu(text, 0, &v)) return false;
  *out = v;
  return true;
}

// The sign is tested before the cast to unsigned, here and in ReadAngle.
bool ReadPositiveCoordinate(const std::u16string& text, u32* out) {
  i32 v;
  if (!ParseIntegerOrMeasure(text, &v) || v < 0 || static_cast<u32>(v) > kPositiveCoordinateMax) return false;
  *out = static_cast<u32>(v);
  return true;
}

// Takes plain integers only; a text with a unit fails.
bool ReadPositiveCoordinate64(const std::u16string& text, u64* out) {
  i64 v;
  if (!ParseInt64(text, &v) || v < 0 || v > kCoordinateMax) return false;
  *out = static_cast<u64>(v);
  return true;
}

bool ReadAngle(const std::u16string& text, u32* out) {
  i32 v;
  if (!ParseInteger(text, &v) || v < 0 || static_cast<u32>(v) > kAngleMax) return false;
  *out = static_cast<u32>(v);
  return true;
}

// The i32 limits make the narrowing below lossless.
bool ReadPercentage(const std::u16string& text, i32* out, bool percentOnly) {
  i64 v;
  if (!PercentageInRange(text, percentOnly, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max(),
                         &v))
    return false;
  *out = static_cast<i32>(v);
  return true;
}

// Accepts -100% to 100% inclusive. "100.001%" becomes 100001 and fails, while "100.0004%" rounds
// to 100000 and passes.
bool ReadFixedPercentage(const std::u16string& text, i32* out, bool percentOnly) {
  i64 v;
  if (!PercentageInRange(text, percentOnly, -kFixedPercentageLimit, kFixedPercentageLimit, &v)) return false;
  *out = static_cast<i32>(v);
  return true;
}

bool ReadPositivePercentage(const std::u16string& text, u32* out, bool percentOnly) {
  i64 v;
  if (!PercentageInRange(text, percentOnly, 0, kFixedPercentageLimit, &v)) return false;
  *out = static_cast<u32>(v);
  return true;
}

// The upper bound is that of i32, so percentages above 100 are accepted.
bool ReadNonNegativePercentage(const std::u16string& text, u32* out, bool percentOnly) {
  i64 v;
  if (!PercentageInRange(text, percentOnly, 0, std::numeric_limits<i32>::max(), &v)) return false;
  *out = static_cast<u32>(v);
  return true;
}

// The type tells the caller how to read the value: 0 for a plain integer, 2 for thousandths of a
// percent, and 1, set by ReadMeasurementOrPercent, for twips. Negative values are stored as their
// low 32 bits, so "-5" gives 0xFFFFFFFB and has to be cast back to signed.
bool ParseMeasurementOrPercent(const std::u16string& text, u32* value, u32* type) {
  i64 v;
  if (ParseInt64(text, &v)) {
    *value = static_cast<u32>(static_cast<u64>(v));
    *type = 0;
    return true;
  }
  if (!ParseDecimalPercentage(text, &v)) return false;
  *value = static_cast<u32>(static_cast<u64>(v));
  *type = 2;
  return true;
}

bool ReadMeasurementOrPercent(const std::u16string& text, u32* value, u32* type) {
  if (ParseMeasurementOrPercent(text, value, type)) return true;
  i32 twips;
  if (!SignedUniversalMeasureToTwips(text, &twips, kTwipsFactor)) return false;
  *value = static_cast<u32>(twips);
  *type = 1;
  return true;
}

// Zero and negative values become 100, and values above 600 become 600. The "%" form takes digits
// only, with no sign or fraction.
bool ReadZoomPercent(const std::u16string& text, u32* out, bool percentOnly) {
  i64 v = 0;
  i32 plain;
  if (!percentOnly && ParseInteger(text, &plain)) {
    v = plain;
  } else {
    size_t pos = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
      v = v * 10 + (text[pos] - u'0');
      // Checked at each digit so that v cannot overflow; a huge percentage therefore fails instead
      // of being limited to 600.
      if (v > std::numeric_limits<i32>::max()) return false;
    }
    if (pos == 0 || pos + 1 != text.size() || text[pos] != u'%') return false;
  }
  *out = v <= 0 ? kZoomDefault : v > kZoomMax ? kZoomMax : static_cast<u32>(v);
  return true;
}

// The result is a fraction of 0x10000, from 0 to 0x10000. Digits followed by "f" are that value
// directly, so "32768f" and ".5" both give 32768, the latter as 65536 * 5 / 10.
bool VmlFractionToFixed(const std::u16string& text, u32* out) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == u' ') ++pos;
  if (pos == text.size()) return false;
  if (text[pos] != u'.') {
    const size_t start = pos;
    u64 d = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos)
      if (d <= 0x10000) d = d * 10 + (text[pos] - u'0');  // only min(d, 0x10000) matters
    if (pos == start) return false;
    if (pos < text.size() && text[pos] == u'f') {
      *out = d < 0x10000 ? static_cast<u32>(d) : 0x10000;
      return true;
    }
    // From 1 up the result is already at its maximum, so a fraction is not read.
    if (d >= 1) {
      *out = 0x10000;
      return true;
    }
    if (pos >= text.size() || text[pos] != u'.') {
      *out = 0;
      return true;
    }
  }
  // ".5" and "0.5" meet here, both with pos on the point.
  ++pos;  // the "."
  const size_t start = pos;
  i32 fraction = 0, scale = 1;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    if (pos - start >= 9) return false;  // 10^digits must stay a 32-bit divisor
    fraction = fraction * 10 + (text[pos] - u'0');
    scale *= 10;
  }
  if (pos == start) return false;
  *out = fraction == 0 ? 0 : static_cast<u32>(MulDiv(0x10000, fraction, scale));
  return true;
}

// Red and blue change places, because the text is RRGGBB and the result has red in its low byte:
// "FF8000" gives 0x0080FF. The "#" is optional.
bool ParseHexColor(const std::u16string& text, u32* out) {
  if (text.size() < 2) return false;
  const std::u16string digits = text[0] == u'#' ? text.substr(1) : text;
  u32 rgb;
  if (digits.size() < 6 ? !ParseShortHex(digits, &rgb, 3) : !ParseHex(digits, &rgb, 6)) return false;
  *out = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  return true;
}

bool ReadHexColorOrAuto(const std::u16string& text, u32* out) {
  if (text == u"auto") {
    *out = kColorValueAuto;
    return true;
  }
  return ParseHexColor(text, out);
}

// The table supplies an index, and the colour itself comes from GetSysColor at the time of the
// call.
bool ReadSystemColor(const std::u16string& text, u32* out) {
  const SystemColor* c = FindByName(SystemColorTable, text.data(), text.size());
  if (!c) return false;
  *out = GetSysColor(c->index);
  return true;
}

// Everything from the first "[" is dropped, so "red [10]" is looked up as "red". Hex needs its "#"
// here, and an HTML name takes precedence over a system colour of the same name.
bool ParseVmlColor(const std::u16string& text, u32* out) {
  std::u16string s = text.substr(0, text.find(u'['));
  TrimBlanks(s);
  if (s.empty()) return false;
  if (s[0] == u'#') return ParseHexColor(s, out);
  if (const HtmlColor* c = FindByName(HtmlColorTable, s.data(), s.size())) {
    *out = c->color;
    return true;
  }
  return ReadSystemColor(s, out);
}

// The order decides the meaning: digits that ParseHex accepts are read as hexadecimal, not
// decimal. A locale name comes last and is reduced to its low 16 bits, where 0 counts as unknown.
bool ReadLanguageId(const std::u16string& text, u32* out) {
  u32 v;
  if (ParseHex(text, &v, 4)) {
    *out = v;
    return true;
  }
  if (ParseUInt32(text, &v) && v != 0) {
    *out = v;
    return true;
  }
  const u32 lcid = LocaleNameToLcid(text) & 0xFFFF;
  if (lcid == 0) return false;
  *out = lcid;
  return true;
}

}  // namespace qo
