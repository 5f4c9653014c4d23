// Attribute value readers. Numbers are computed in unsigned or checked arithmetic so that
// no input can overflow a signed value or convert an out-of-range double.
#include "foundation/vocabulary/values.h"

#include <cmath>
#include <iterator>

#include "foundation/keywords.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/contenttypes.h"
#include "platform/muldiv.h"
#include "platform/utf.h"

namespace qo {

namespace {

constexpr u64 kMaxMagnitude = 0x7FFFFFFFFFFFFFFFull;

// An optional sign, then one or more digits and nothing else; magnitude <= 2^63 - 1.
bool ParseSignedText(const std::u16string& s, bool* negative, u64* magnitude) {
  size_t i = 0;
  *negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    *negative = s[i] == u'-';
    ++i;
  }
  if (i == s.size()) return false;
  u64 value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < u'0' || s[i] > u'9') return false;
    u64 digit = s[i] - u'0';
    if (value > (kMaxMagnitude - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *magnitude = value;
  return true;
}

bool ParseSignedInRange(const std::u16string& s, i64 low, i64 high, i64* out) {
  bool negative;
  u64 magnitude;
  if (!ParseSignedText(s, &negative, &magnitude)) return false;
  i64 value = negative ? -static_cast<i64>(magnitude) : static_cast<i64>(magnitude);
  if (value < low || value > high) return false;
  *out = value;
  return true;
}

bool ParseUnsignedInRange(const std::u16string& s, u64 high, u64* out) {
  bool negative;
  u64 magnitude;
  if (!ParseSignedText(s, &negative, &magnitude)) return false;
  if ((negative && magnitude != 0) || magnitude > high) return false;
  *out = magnitude;
  return true;
}

struct CharsetName {
  const char16_t* name;
  i32 charset;
};

// Names compared after ASCII lower-casing, or in their compact form. Names that lead to
// charset 0 give the same result as unknown ones.
constexpr CharsetName kCharsetNames[] = {
    {u"macintosh", 77},         {u"x-mac-japanese", 78},    {u"x-mac-korean", 79},
    {u"x-mac-chinesesimp", 80}, {u"x-mac-chinesetrad", 81}, {u"x-mac-hebrew", 83},
    {u"x-mac-arabic", 84},      {u"x-mac-greek", 85},       {u"x-mac-turkish", 86},
    {u"x-mac-thai", 87},        {u"x-mac-ce", 88},          {u"x-mac-cyrillic", 89},
    {u"shift_jis", 128},        {u"shiftjis", 128},         {u"ks_c-5601-1987", 129},
    {u"ks_c_5601-1987", 129},   {u"ksc56011987", 129},      {u"ks c-5601-1992", 130},
    {u"ksc56011992", 130},      {u"johab", 130},            {u"gbk", 134},
    {u"gb2312", 134},           {u"big5", 136},             {u"windows-1253", 161},
    {u"iso-8859-9", 162},       {u"iso88599", 162},         {u"windows-1254", 162},
    {u"windows-1258", 163},     {u"windows-1255", 177},     {u"windows-1256", 178},
    {u"windows-1257", 186},     {u"windows-1251", 204},     {u"windows-874", 222},
    {u"windows-1250", 238},     {u"ibm437", 254},           {u"ibm850", 255},
    {u"iso-8859-1", 0},         {u"iso88591", 0},           {u"windows-1252", 0},
};

struct MediaExtension {
  const char16_t* extension;
  const char16_t* replacement;  // null: the extension itself
  u32 contentType;
};

constexpr MediaExtension kMediaExtensions[] = {
    {u"bmp", nullptr, ContentTypeRow(u"image/x-bmp")},
    {u"dds", nullptr, ContentTypeRow(u"image/vnd.ms-dds")},
    {u"emf", nullptr, ContentTypeRow(u"image/x-emf")},
    {u"gif", nullptr, ContentTypeRow(u"image/gif")},
    {u"hei", u"heic", ContentTypeRow(u"image/heic")},
    {u"heic", nullptr, ContentTypeRow(u"image/heic")},
    {u"jpeg", u"jpg", ContentTypeRow(u"image/jpeg")},
    {u"jpg", nullptr, ContentTypeRow(u"image/jpeg")},
    {u"jxr", u"wdp", ContentTypeRow(u"image/vnd.ms-photo")},
    {u"png", nullptr, ContentTypeRow(u"image/png")},
    {u"svg", nullptr, ContentTypeRow(u"image/svg+xml")},
    {u"tif", nullptr, ContentTypeRow(u"image/tiff")},
    {u"tiff", u"tif", ContentTypeRow(u"image/tiff")},
    {u"wdp", nullptr, ContentTypeRow(u"image/vnd.ms-photo")},
    {u"wmf", nullptr, ContentTypeRow(u"image/x-wmf")},
};
constexpr u32 kMediaExtensionRows = 15;
static_assert(std::size(kMediaExtensions) == kMediaExtensionRows);

constexpr bool MediaExtensionsSorted() {
  for (u32 i = 1; i < kMediaExtensionRows; ++i) {
    if (keyword_detail::Compare(kMediaExtensions[i - 1].extension, kMediaExtensions[i].extension) >= 0)
      return false;
  }
  return true;
}
static_assert(MediaExtensionsSorted());
static_assert(sizeof(MediaExtension) == 24);

struct ContentTypeFold {
  u32 from;
  u32 to;
};

constexpr ContentTypeFold kContentTypeFolds[] = {
    {ContentTypeRow(u"image/.png"), ContentTypeRow(u"image/png")},
    {ContentTypeRow(u"image/x-png"), ContentTypeRow(u"image/png")},
    {ContentTypeRow(u"image/avcs"), ContentTypeRow(u"image/heic")},
    {ContentTypeRow(u"image/avif"), ContentTypeRow(u"image/heic")},
    {ContentTypeRow(u"image/avif-sequence"), ContentTypeRow(u"image/heic")},
    {ContentTypeRow(u"image/heic-sequence"), ContentTypeRow(u"image/heic")},
    {ContentTypeRow(u"image/heif"), ContentTypeRow(u"image/heic")},
    {ContentTypeRow(u"image/heif-sequence"), ContentTypeRow(u"image/heic")},
    {ContentTypeRow(u"image/bmp"), ContentTypeRow(u"image/x-bmp")},
    {ContentTypeRow(u"image/x-ms-bmp"), ContentTypeRow(u"image/x-bmp")},
    {ContentTypeRow(u"image/emf"), ContentTypeRow(u"image/x-emf")},
    {ContentTypeRow(u"image/ico"), ContentTypeRow(u"image/x-icon")},
    {ContentTypeRow(u"image/vnd.microsoft.icon"), ContentTypeRow(u"image/x-icon")},
    {ContentTypeRow(u"image/jpe"), ContentTypeRow(u"image/jpeg")},
    {ContentTypeRow(u"image/jpg"), ContentTypeRow(u"image/jpeg")},
    {ContentTypeRow(u"image/pjpeg"), ContentTypeRow(u"image/jpeg")},
    {ContentTypeRow(u"image/pct"), ContentTypeRow(u"image/pict")},
    {ContentTypeRow(u"image/tif"), ContentTypeRow(u"image/tiff")},
    {ContentTypeRow(u"image/vnd-ms.dds"), ContentTypeRow(u"image/vnd.ms-dds")},
    {ContentTypeRow(u"image/wmf"), ContentTypeRow(u"image/x-wmf")},
};

constexpr const char16_t* kUnitTable[] = {u"%",  u"cm", u"em", u"ex", u"in",
                                          u"mm", u"pc", u"pt", u"px"};
constexpr u32 kUnitRows = 9;
static_assert(IsStrictlySorted(kUnitTable, kUnitRows));
static_assert(FindKeyword(u"px", kUnitTable, kUnitRows) == static_cast<i32>(kUnitPx));
static_assert(FindKeyword(u"%", kUnitTable, kUnitRows) == static_cast<i32>(kUnitPercent));

i32 LookupMediaExtension(std::u16string lowered, std::u16string& normalized) {
  normalized.clear();
  if (lowered.empty()) return -1;
  ToLowerAscii(lowered);
  i32 row = FindKeywordNInRecords(lowered.data(), lowered.size(), kMediaExtensions,
                                  sizeof(MediaExtension), kMediaExtensionRows);
  if (row < 0) return -1;
  const MediaExtension& e = kMediaExtensions[row];
  normalized = e.replacement != nullptr ? std::u16string(e.replacement) : lowered;
  return static_cast<i32>(e.contentType);
}

constexpr double kMaxMeasureMagnitude = 4294967295.0;

// Twips of a whole magnitude; false when the unit is unknown or the result too large.
bool IntegerTwips(u64 m, u32 unit, u32 dotsPerInch, u32 percentBase, u64* twips) {
  switch (unit) {
    case kUnitPercent:
    case kUnitEm:
    case kUnitEx: *twips = (static_cast<u64>(percentBase) * m + 50) / 100; return true;
    case kUnitCm: *twips = (m * 144000 + 127) / 254; return true;
    case kUnitMm: *twips = (m * 14400 + 127) / 254; return true;
    case kUnitIn: *twips = m * 1440; return true;
    case kUnitPc: *twips = m * 240; return true;
    case kUnitPt: *twips = m * 20; return true;
    case kUnitPx:
      if (dotsPerInch == 0) {
        *twips = 0;
      } else if (m <= 0x7FFFFFFF && dotsPerInch <= 0x7FFFFFFF) {
        i32 r = MulDiv(static_cast<i32>(m), 1440, static_cast<i32>(dotsPerInch));
        if (r < 0) return false;  // MulDiv's overflow mark
        *twips = static_cast<u64>(r);
      } else {
        *twips = (m * 1440 + dotsPerInch / 2) / dotsPerInch;
      }
      return true;
    case kUnitTwips: *twips = m; return true;
    case kUnitEmu: *twips = (m + 317) / 635; return true;
    default: return false;
  }
}

bool DoubleTwips(double m, u32 unit, u32 dotsPerInch, u32 percentBase, double* twips) {
  switch (unit) {
    case kUnitPercent:
    case kUnitEm:
    case kUnitEx: *twips = percentBase == 0 ? 0 : percentBase * m / 100 + 0.5; return true;
    case kUnitCm: *twips = m * 144000 / 254 + 0.5; return true;
    case kUnitMm: *twips = m * 14400 / 254 + 0.5; return true;
    case kUnitIn: *twips = m * 1440; return true;
    case kUnitPc: *twips = m * 240; return true;
    case kUnitPt: *twips = m * 20; return true;
    case kUnitPx: *twips = dotsPerInch == 0 ? 0 : m * 1440 / dotsPerInch + 0.5; return true;
    case kUnitTwips: *twips = m + 0.5; return true;
    case kUnitEmu: *twips = m / 635 + 0.5; return true;
    default: return false;
  }
}

i32 SignedTwips(u64 twips, bool negative) {
  if (twips > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  return negative ? static_cast<i32>(0u - static_cast<u32>(twips)) : static_cast<i32>(twips);
}

}  // namespace

bool IsOnOffValue(const std::u16string& s) {
  return s == u"0" || s == u"1" || s == u"false" || s == u"true";
}

bool ParseOnOffValue(const std::u16string& s, bool* out) {
  if (s == u"0" || s == u"false") {
    *out = false;
    return true;
  }
  if (s == u"1" || s == u"true") {
    *out = true;
    return true;
  }
  return false;
}

bool OnOffValueOr(const std::u16string& s, bool fallback) {
  bool value = fallback;
  ParseOnOffValue(s, &value);
  return value;
}

bool ParseInt8(const std::u16string& s, i32* out) {
  i64 v;
  if (!ParseSignedInRange(s, -128, 127, &v)) return false;
  *out = static_cast<i32>(v);
  return true;
}

bool ParseInteger(const std::u16string& s, i32* out) {
  i64 v;
  if (!ParseSignedInRange(s, INT32_MIN, INT32_MAX, &v)) return false;
  *out = static_cast<i32>(v);
  return true;
}

bool ParseInt64(const std::u16string& s, i64* out) {
  return ParseSignedInRange(s, -INT64_MAX, INT64_MAX, out);
}

bool ParseUInt8(const std::u16string& s, u32* out) {
  u64 v;
  if (!ParseUnsignedInRange(s, 255, &v)) return false;
  *out = static_cast<u32>(v);
  return true;
}

bool ParseUInt32(const std::u16string& s, u32* out) {
  u64 v;
  if (!ParseUnsignedInRange(s, 0xFFFFFFFF, &v)) return false;
  *out = static_cast<u32>(v);
  return true;
}

bool CharsetNameToCharset(const std::u16string& name, i32* charset) {
  std::u16string lowered = name;
  ToLowerAscii(lowered);
  // The compact form of UTS #22 alias matching: letters and digits only, and no "0"
  // that does not follow a digit.
  std::u16string compact;
  for (char16_t c : lowered) {
    bool digit = c >= u'0' && c <= u'9';
    if (!digit && !(c >= u'a' && c <= u'z')) continue;
    if (c == u'0' && (compact.empty() || compact.back() < u'0' || compact.back() > u'9')) continue;
    compact += c;
  }
  for (const CharsetName& row : kCharsetNames) {
    if (lowered == row.name || compact == row.name) {
      if (row.charset < 1) return false;
      *charset = row.charset;
      return true;
    }
  }
  return false;
}

bool Utf32ToUtf16(const u32* codePoints, size_t n, std::u16string& out) {
  out.clear();
  for (size_t i = 0; i < n; ++i) {
    u32 cp = codePoints[i];
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    AppendUtf16(out, cp);
  }
  return true;
}

i32 MediaExtensionToContentType(const char16_t* extension, std::u16string& normalized) {
  if (extension == nullptr) {
    normalized.clear();
    return -1;
  }
  return LookupMediaExtension(extension, normalized);
}

i32 MediaExtensionToContentTypeA(const char* extension, std::u16string& normalized) {
  std::u16string wide;
  if (extension != nullptr) {
    for (const char* p = extension; *p; ++p) wide += static_cast<char16_t>(static_cast<u8>(*p));
  }
  return LookupMediaExtension(wide, normalized);
}

i32 NormalizeContentType(i32 row) {
  for (const ContentTypeFold& f : kContentTypeFolds) {
    if (static_cast<i32>(f.from) == row) return static_cast<i32>(f.to);
  }
  return row;
}

i32 ParseMeasure(const std::u16string& text, u32 dotsPerInch, u32 percentBase, u32 defaultUnit) {
  const size_t n = text.size();
  if (n == 0) return 0;
  size_t i = 0;
  bool negative = false;
  if (text[i] == u'-' || text[i] == u'+') {
    negative = text[i] == u'-';
    ++i;
  }
  auto isDigit = [&](size_t k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };

  u64 whole = 0;
  bool overflow = false;
  for (; isDigit(i); ++i) {
    u64 d = text[i] - u'0';
    if (whole > (UINT64_MAX - d) / 10) overflow = true;
    else whole = whole * 10 + d;
  }
  bool isDouble = false;
  double fraction = 0;
  if (i < n && text[i] == u'.') {
    isDouble = true;
    ++i;
    double scale = 0.1;
    for (int digits = 0; isDigit(i); ++i, ++digits) {
      if (digits < 18) fraction += (text[i] - u'0') * scale;  // beyond double precision
      scale /= 10;
    }
  } else if (whole == 0 && !overflow) {
    return 0;
  }
  int exponent = 0;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    size_t k = i + 1;
    bool expNegative = false;
    if (k < n && (text[k] == u'+' || text[k] == u'-')) {
      expNegative = text[k] == u'-';
      ++k;
    }
    if (isDigit(k)) {
      isDouble = true;
      for (; isDigit(k); ++k) {
        if (exponent < 100000) exponent = exponent * 10 + (text[k] - u'0');
      }
      if (expNegative) exponent = -exponent;
      i = k;
    }
  }

  u32 unit = defaultUnit;
  if (i < n) {
    i32 row = FindKeywordN(text.data() + i, n - i, kUnitTable, kUnitRows, false);
    if (row < 0) return 0;
    unit = static_cast<u32>(row);
  } else if (defaultUnit == kUnitNone) {
    return 0;
  }
  if (defaultUnit == kUnitTwips) unit = kUnitTwips;
  if (overflow) return 0;

  if (!isDouble) {
    if (whole > 0xFFFFFFFF) return 0;
    u64 twips;
    if (!IntegerTwips(whole, unit, dotsPerInch, percentBase, &twips)) return 0;
    return SignedTwips(twips, negative);
  }
  double m = (static_cast<double>(whole) + fraction) * std::pow(10.0, exponent);
  if (!(m <= kMaxMeasureMagnitude)) return 0;  // also NaN and infinity
  double twips;
  if (!DoubleTwips(m, unit, dotsPerInch, percentBase, &twips)) return 0;
  if (!(twips >= 0 && twips < 2147483649.0)) return 0;
  return SignedTwips(static_cast<u64>(twips), negative);
}

}  // namespace qo
