// String routines on UTF-16 text; number text is formatted here, never by the C locale.
#include "foundation/strings.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

#include "foundation/keywords.h"
#include "foundation/module.h"
#include "platform/utf.h"

namespace qo {

namespace {

// Folds the 26 ASCII letters and nothing else, so the result does not depend on a locale and
// accented letters keep their case.
constexpr char16_t FoldLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// Widens the digits that to_chars wrote, upper-casing hex letters when asked.
char16_t* WidenInto(char16_t* buffer, const char* begin, const char* end, bool upper) {
  char16_t* out = buffer;
  for (const char* p = begin; p < end; ++p) {
    char c = *p;
    // to_chars writes the digits above 9 in lower case, so upper-case hex has to be made here.
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    *out++ = static_cast<char16_t>(static_cast<unsigned char>(c));
  }
  *out = 0;
  return buffer;
}

template <typename T>
char16_t* FormatNumber(char16_t* buffer, T value, int base, int width, bool upper) {
  char digits[40];
  auto result = std::to_chars(digits, digits + sizeof digits, value, base);
  size_t n = static_cast<size_t>(result.ptr - digits);
  char padded[48];
  // The width is a minimum: 0x1F at width 4 becomes "001F", while 0x12345 at width 4 keeps all
  // five digits. A width of 0 means no padding.
  size_t pad = width > 0 && n < static_cast<size_t>(width) ? width - n : 0;
  std::memset(padded, '0', pad);
  std::memcpy(padded + pad, digits, n);
  return WidenInto(buffer, padded, padded + pad + n, upper);
}

void AppendDecimal(std::u16string& s, u32 n) {
  char16_t text[kIntTextSize];
  s += FormatUInt(text, n);
}

// The three entity tables share one row order, sorted by name for the keyword search. A new entity
// must go into the same row of each, and the count 5 used with them must follow.
constexpr char16_t kEntityChars[] = {u'&', u'\'', u'>', u'<', u'"'};
constexpr const char16_t* kEntityNames[] = {u"amp", u"apos", u"gt", u"lt", u"quot"};
constexpr u32 kEntityNameLengths[] = {3, 4, 2, 2, 4};
static_assert(IsStrictlySorted(kEntityNames, 5));

// An escape is seven units, "_x", four hex digits and "_". The length test comes first, so the
// reads up to i + 6 stay inside the string.
bool IsEscapeAt(const std::u16string& s, size_t i) {
  if (i + 7 > s.size() || s[i] != u'_' || s[i + 1] != u'x' || s[i + 6] != u'_') return false;
  for (size_t k = 2; k < 6; ++k) {
    if (HexDigitValue(s[i + k]) < 0) return false;
  }
  return true;
}

// Writes four lower-case hex digits, so U+000B becomes "_x000b_".
void AppendEscape(std::u16string& out, char16_t c) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  out += u"_x";
  out += kHex[(c >> 12) & 15];
  out += kHex[(c >> 8) & 15];
  out += kHex[(c >> 4) & 15];
  out += kHex[c & 15];
  out += u'_';
}

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Indexed by unit - '+'; value + 1, 0 for a unit outside the alphabet.
struct Base64DecodeTable {
  // Values are stored plus one so that the zero-filled entries can mean "not in the alphabet": 'A'
  // (index 22) holds 1 and '/' (index 4) holds 64. The last index, 79, is 'z'.
  u8 entries[80] = {};
  constexpr Base64DecodeTable() {
    for (int i = 0; i < 64; ++i) entries[kBase64Alphabet[i] - '+'] = static_cast<u8>(i + 1);
  }
};
constexpr Base64DecodeTable kBase64Decode;

// Sorted by code unit for the search, hence "TOC_Level10" before "TOC_Level2" and "[Normal]" last.
// The number is the kind, which indexes the two tables below.
constexpr NamePair kReservedStyleNames[kReservedStyleCount] = {
    {u"FN_Number", 12},   {u"FN_Text", 13},     {u"TOC_Level1", 1}, {u"TOC_Level10", 10},
    {u"TOC_Level2", 2},   {u"TOC_Level3", 3},   {u"TOC_Level4", 4}, {u"TOC_Level5", 5},
    {u"TOC_Level6", 6},   {u"TOC_Level7", 7},   {u"TOC_Level8", 8}, {u"TOC_Level9", 9},
    {u"TOC_Title", 11},   {u"[Normal]", 0},
};

constexpr bool ReservedNamesSorted() {
  for (u32 i = 1; i < kReservedStyleCount; ++i) {
    // Equal neighbours fail as well, so a duplicate name stops the build just as a wrong order
    // does.
    if (keyword_detail::Compare(kReservedStyleNames[i - 1].name, kReservedStyleNames[i].name) >= 0)
      return false;
  }
  return true;
}
static_assert(ReservedNamesSorted());

// By kind: the name and the built-in style number it implies.
constexpr const char16_t* kReservedNameByKind[kReservedStyleCount] = {
    u"[Normal]",   u"TOC_Level1", u"TOC_Level2", u"TOC_Level3", u"TOC_Level4",
    u"TOC_Level5", u"TOC_Level6", u"TOC_Level7", u"TOC_Level8", u"TOC_Level9",
    u"TOC_Level10", u"TOC_Title", u"FN_Number", u"FN_Text"};
// Kind 0 implies no built-in style and has -1. Kinds 9 and 10 share 27, so the number cannot be
// turned back into a kind.
constexpr i32 kReservedBuiltinByKind[kReservedStyleCount] = {-1, 19, 20, 21,  22, 23, 24,
                                                            25, 26, 27, 27, 266, 38, 29};

}  // namespace

bool EqualNoCaseAscii(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // A null at the same place in both ends the comparison, so text behind it is ignored. The
    // stored sizes must still agree, as they were compared first.
    if (a[i] == 0 && b[i] == 0) return true;
    if (FoldLower(a[i]) != FoldLower(b[i])) return false;
  }
  return true;
}

bool EqualNoCaseAsciiN(const char16_t* a, const char16_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // When either text ends, they are equal only if both end here. This also keeps the loop from
    // reading past a terminator.
    if (a[i] == 0 || b[i] == 0) return a[i] == b[i];
    if (FoldLower(a[i]) != FoldLower(b[i])) return false;
  }
  return true;
}

bool ToLowerAscii(std::u16string& s) {
  bool changed = false;
  for (char16_t& c : s) {
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c + 32);
      changed = true;
    }
  }
  return changed;
}

bool ToUpperAscii(std::u16string& s) {
  bool changed = false;
  for (char16_t& c : s) {
    if (c >= u'a' && c <= u'z') {
      c = static_cast<char16_t>(c - 32);
      changed = true;
    }
  }
  return changed;
}

// Covers 0x00-0x1F, DEL and 0x80-0x9F. Tab and line feed are included, which is why
// EncodeXmlEscapes tests for them before it asks here.
bool IsControlChar(char16_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

i64 NarrowLength(const char* s) {
  // Null gives -1, which keeps it apart from an empty string's 0; WideLength does the same.
  if (s == nullptr) return -1;
  return static_cast<i64>(std::strlen(s));
}

i64 WideLength(const char16_t* s) {
  if (s == nullptr) return -1;
  return static_cast<i64>(std::char_traits<char16_t>::length(s));
}

i64 WideLengthN(const char16_t* s, u32 max) {
  // Tested before the pointer, so a null with max 0 gives 0 and not -1. The text needs no
  // terminator if it holds max units.
  if (max == 0) return 0;
  if (s == nullptr) return -1;
  u32 n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

void SecureClearString(std::u16string& s) {
  if (s.empty()) return;
  // Wiped before clear(), which resets the length but need not erase the characters in the buffer.
  SecureZero(s.data(), s.size() * sizeof(char16_t));
  s.clear();
}

u32 TrimBlanks(std::u16string& s) {
  // Trims U+0020 alone; tabs and line ends at either side stay.
  size_t first = s.find_first_not_of(u' ');
  if (first == std::u16string::npos) {
    s.clear();
    return 0;
  }
  size_t last = s.find_last_not_of(u' ');
  s = s.substr(first, last - first + 1);
  return static_cast<u32>(s.size());
}

void ReplaceWideChar(std::u16string& s, char16_t from, char16_t to) {
  for (char16_t& c : s) {
    if (c == from) c = to;
  }
}

void TabsToCommas(std::u16string& s) { ReplaceWideChar(s, u'\t', u','); }
void CommasToTabs(std::u16string& s) { ReplaceWideChar(s, u',', u'\t'); }

char16_t* FormatInt(char16_t* buffer, i32 value) {
  return FormatNumber(buffer, value, 10, 0, false);
}
char16_t* FormatUInt(char16_t* buffer, u32 value) {
  return FormatNumber(buffer, value, 10, 0, false);
}
char16_t* FormatHex8(char16_t* buffer, u32 value) {
  return FormatNumber(buffer, value, 16, 8, true);
}
char16_t* FormatHex4(char16_t* buffer, u32 value) {
  return FormatNumber(buffer, value, 16, 4, true);
}

char16_t* FormatPanose(char16_t* buffer, const u8 panose[10]) {
  // Each call writes two digits and a terminator that the next call overwrites, so the buffer
  // needs 21 units. The bytes 2, 11, 6 begin the text as "020B06".
  for (int i = 0; i < 10; ++i) FormatNumber(buffer + 2 * i, static_cast<unsigned>(panose[i]), 16, 2, true);
  return buffer;
}

u32 AppendUnsigned(std::u16string& s, u32 n) {
  AppendDecimal(s, n);
  // Returns the next number, so a caller can pass the result straight into the following call.
  return n + 1;
}

u32 MakeNumberedName(const std::u16string& base, std::u16string& out, u32 n) {
  out = base;
  AppendDecimal(out, n);
  return n + 1;
}

void FormatRadix(u32 value, char16_t* buffer, u32 radix, bool negative) {
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return;
  }
  static constexpr char16_t kDigits[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
  char16_t* out = buffer;
  if (negative) {
    *out++ = u'-';
    // A negative value arrives as its 32-bit two's complement pattern. 0xFFFFFFFB turns into 5 and
    // prints as "-5"; 0x80000000 stays as it is, which is the right magnitude for the smallest
    // i32.
    value = 0u - value;
  }
  // Radix 2 is the longest case with 32 digits, so the caller's buffer may need 34 units with the
  // sign and the terminator.
  char16_t reversed[32];
  int n = 0;
  // Runs at least once, so that zero yields "0" and not an empty text.
  do {
    reversed[n++] = kDigits[value % radix];
    value /= radix;
  } while (value != 0);
  while (n > 0) *out++ = reversed[--n];
  *out = 0;
}

// Parsing stops at the first unit that is not a digit, so " -12px" gives -12. Null, blank text and
// text without leading digits give 0.
i32 ParseWideInt(const char16_t* s, bool saturate) {
  if (s == nullptr) return 0;
  while (*s == u' ' || *s == u'\t') ++s;
  if (*s == 0) return 0;
  bool negative = false;
  if (*s == u'-' || *s == u'+') {
    negative = *s == u'-';
    ++s;
    if (*s == 0) return 0;
  }
  u32 value = 0;
  for (; *s >= u'0' && *s <= u'9'; ++s) {
    u32 digit = *s - u'0';
    // Tests for overflow before multiplying. After 429496729 a digit 5 still fits (4294967295),
    // but for a digit 6 the bound falls to 429496728 and the test catches it.
    if (value > (0xFFFFFFFFu - digit) / 10) {
      if (!saturate) return -1;
      return negative ? INT_MIN : INT_MAX;
    }
    value = value * 10 + digit;
  }
  if (!negative) {
    // 3000000000 gives INT_MAX when saturating and -1294967296 otherwise.
    if (saturate && value >= 0x80000000u) return INT_MAX;
    return static_cast<i32>(value);  // wraps modulo 2^32 by design
  }
  // 0x80000000 itself is let through because it is exactly the magnitude of INT_MIN. The negation
  // below is done unsigned, where it cannot overflow.
  if (saturate && value > 0x80000000u) return INT_MIN;
  return static_cast<i32>(0u - value);
}

// The whole string must be digits after an optional "+"; an empty string or a lone "+" fails. On
// failure *out keeps its old value.
bool ParseUnsignedDigits(const std::u16string& s, u32* out) {
  size_t i = 0;
  if (i < s.size() && s[i] == u'+') ++i;
  if (i == s.size()) return false;
  u32 value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < u'0' || s[i] > u'9') return false;
    value = value * 10 + (s[i] - u'0');
  }
  *out = value;
  return true;
}

bool ParseHex(const std::u16string& s, u32* out, u32 n) {
  if (n == 0) return false;
  // Text shorter than n digits is refused, except that a single "0" stands for zero at any width.
  // In longer text the first n units are read and the rest is ignored.
  if (s.size() < n) {
    if (s != u"0") return false;
    *out = 0;
    return true;
  }
  u32 value = 0;
  for (u32 i = 0; i < n; ++i) {
    int d = HexDigitValue(s[i]);
    if (d < 0) return false;
    value = (value << 4) + static_cast<u32>(d);
  }
  *out = value;
  return true;
}

bool ParseShortHex(const std::u16string& s, u32* out, u32 n) {
  if (n == 0 || s.size() < n) return false;
  u32 value = 0;
  for (u32 i = 0; i < n; ++i) {
    int d = HexDigitValue(s[i]);
    if (d < 0) return false;
    // Multiplying a digit by 17 doubles it into a byte, so "F80" with n = 3 gives 0xFF8800.
    value = (value << 8) + static_cast<u32>(d) * 17;
  }
  *out = value;
  return true;
}

i64 MulDiv64(i64 a, i64 b, i64 c) {
  if (a == 0 || b == 0 || c == 0 || c == INT64_MIN) return 0;
  using i128 = __int128;
  // Half the divisor's magnitude is moved onto the product away from zero, so halves round
  // outwards: 7 / 2 is (7 + 1) / 2 = 4 and -7 / 2 is (-7 - 1) / 2 = -4.
  i128 h = (c < 0 ? -static_cast<i128>(c) : static_cast<i128>(c)) / 2;
  i128 p = static_cast<i128>(a) * b;
  i128 q;
  if (p >= 0 && p <= INT64_MAX) {
    // The rounding term is capped so that the sum stays within 64 bits; near the limit the
    // quotient rounds with a smaller term.
    q = (p + std::min(h, INT64_MAX - p)) / c;
  } else if (p < 0 && p >= INT64_MIN) {
    q = (p - std::min(h, p - INT64_MIN)) / c;
  } else {
    // A product beyond 64 bits is worked out in double, so a large quotient is exact to about 15
    // digits only.
    double d = static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c);
    d = d >= 0 ? d + 0.5 : d - 0.5;
    // Converting a double outside the i64 range is undefined, so both ends are caught before the
    // cast.
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<i64>(d);
  }
  // Only INT64_MIN / -1 leaves the range.
  if (q > INT64_MAX) return INT64_MAX;
  return static_cast<i64>(q);
}

// Rewrites "on" and "off" to "true" and "false" and leaves other recognised words as they are. An
// unrecognised word gives false and an unchanged string.
bool NormalizeOnOff(std::u16string& s) {
  if (FindKeywordN(s.data(), s.size(), OnOffTable, kOnOffRows, false) < 0) return false;
  if (s == u"off") s = u"false";
  else if (s == u"on") s = u"true";
  return true;
}

bool ParseOnOff(const std::u16string& s, bool* out) {
  i32 row = FindKeywordN(s.data(), s.size(), OnOffTable, kOnOffRows, false);
  // *out is not written for an unrecognised word, so a default set by the caller survives.
  if (row < 0) return false;
  *out = row == 1 || row == 4 || row == 5;  // "1", "on", "true"
  return true;
}

// The text starts behind the "&", and the result is the number of its units used up. An unknown
// name appends a plain "&" and returns 0, so the caller carries on with the text as ordinary
// characters.
u32 DecodeXmlEntity(std::u16string_view text, std::u16string& out) {
  if (text.empty()) {
    out += u'&';
    return 0;
  }
  if (text[0] != u'#') {
    i32 row = FindKeywordN(text.data(), text.size(), kEntityNames, 5, true);
    if (row < 0) {
      out += u'&';
      return 0;
    }
    out += kEntityChars[row];
    // The semicolon is optional but is consumed when present: a match of "lt" takes 2 units, or 3
    // if ";" follows.
    u32 consumed = kEntityNameLengths[row];
    if (consumed < text.size() && text[consumed] == u';') ++consumed;
    return consumed;
  }
  size_t i = 1;
  // Only a lower-case "x" selects hex. "#x41;" appends "A" and returns 5, and "#65;" does the same
  // with 4.
  bool hex = i < text.size() && text[i] == u'x';
  if (hex) ++i;
  u32 value = 0;
  bool valid = true;
  size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    int d;
    if (hex) {
      d = HexDigitValue(text[i]);
    } else {
      d = (text[i] >= u'0' && text[i] <= u'9') ? text[i] - u'0' : -1;
    }
    if (d < 0) break;
    // Once the value passes 0x10FFFF it is no longer updated, so it cannot wrap back into range.
    // The loop still walks over the remaining digits so that the whole reference is consumed.
    if (valid) {
      value = value * (hex ? 16 : 10) + static_cast<u32>(d);
      if (value >= 0x110000) valid = false;
    }
  }
  if (i < text.size() && text[i] == u';') ++i;
  // A reference without digits, such as "#;", is consumed and appends nothing.
  if (digits == 0) return static_cast<u32>(i);
  // These are the characters XML 1.0 permits. A reference to any other one is dropped from the
  // output but still counted as consumed.
  bool allowed = valid && !(value >= 0xD800 && value <= 0xDFFF) && value != 0xFFFE &&
                 value != 0xFFFF &&
                 (value >= 0x20 || value == u'\t' || value == u'\n' || value == u'\r');
  if (allowed) {
    AppendUtf16(out, value);
  }
  return static_cast<u32>(i);
}

void EscapeXmlText(std::u16string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (char16_t c : s) {
    // The text ends at its first null; whatever follows is not carried over. Building a new string
    // also keeps the "&" of a replacement from being escaped again.
    if (c == 0) break;
    switch (c) {
      case u'"': out += u"&quot;"; break;
      case u'&': out += u"&amp;"; break;
      case u'\'': out += u"&apos;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      default: out += c;
    }
  }
  s.swap(out);
}

void EncodeXmlEscapes(std::u16string& s, bool escapeTabAndLf) {
  // Existing escapes get their "_" escaped so that decoding gives them back verbatim.
  for (size_t i = 0; i + 7 <= s.size();) {
    if (IsEscapeAt(s, i)) {
      // "_x0041_" becomes "_x005f_x0041_", which decodes to the original. Moving on by 8 lands on
      // the old hex digits, so the closing "_" is still examined as the possible start of another
      // escape, as in "_x0041_x0042_".
      s.insert(i + 2, u"005f_x");
      i += 8;
    } else {
      ++i;
    }
  }
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == 0) break;
    if (c == u'\t' || c == u'\n') {
      // Carriage return is not part of this choice; it falls to the control-character branch and
      // is always escaped.
      if (escapeTabAndLf) AppendEscape(out, c); else out += c;
    } else if (IsControlChar(c)) {
      AppendEscape(out, c);
    } else if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        char16_t low = s[i + 1];
        // A supplementary non-character (U+xFFFE, U+xFFFF) ends in low surrogate DFFE/DFFF
        // with a high surrogate whose low six bits are all ones.
        if ((c & 0x3F) == 0x3F && (low == 0xDFFE || low == 0xDFFF)) {
          // An escape holds one 16-bit unit, so the halves are written separately: U+1FFFE (D83F
          // DFFE) becomes "_xd83f__xdffe_".
          AppendEscape(out, c);
          AppendEscape(out, low);
        } else {
          out += c;
          out += low;
        }
        // Steps over the low half, which would otherwise be met next; it has been handled with its
        // pair.
        ++i;
      }
      // A lone high surrogate is dropped.
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      // A lone low surrogate is dropped.
    } else if ((c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF) {
      AppendEscape(out, c);
    } else {
      out += c;
    }
  }
  s.swap(out);
}

void DecodeXmlEscapes(std::u16string& s) {
  if (s.empty()) return;
  size_t i = s.find(u"_x");
  while (i != std::u16string::npos) {
    if (IsEscapeAt(s, i)) {
      u32 value = 0;
      for (size_t k = 2; k < 6; ++k) value = (value << 4) + HexDigitValue(s[i + k]);
      s.replace(i, 7, 1, static_cast<char16_t>(value));
      // The search resumes behind the decoded unit, so a "_" that came from "_x005f_" cannot open
      // a new escape with the text after it.
      i = s.find(u"_x", i + 1);
    } else {
      i = s.find(u"_x", i + 2);
    }
  }
}

void Base64Encode(const u8* data, u32 n, std::string& out) {
  out.clear();
  if (data == nullptr || n == 0) return;
  out.reserve((static_cast<size_t>(n) + 2) / 3 * 4);
  u32 i = 0;
  for (; i + 3 <= n; i += 3) {
    u32 v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kBase64Alphabet[v >> 18];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  // One byte left over gives two characters and two pads: 0x4D becomes "TQ==". Two bytes give
  // three characters and one pad.
  if (n - i == 1) {
    u32 v = data[i] << 16;
    out += kBase64Alphabet[v >> 18];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += "==";
  } else if (n - i == 2) {
    u32 v = (data[i] << 16) | (data[i + 1] << 8);
    out += kBase64Alphabet[v >> 18];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += '=';
  }
}

void Base64EncodeWide(const u8* data, u32 n, std::u16string& out) {
  std::string narrow;
  Base64Encode(data, n, narrow);
  out.assign(narrow.begin(), narrow.end());
}

void Base64Decode(const char* text, u32 n, std::vector<u8>& out) {
  out.clear();
  if (text == nullptr) return;
  out.reserve(static_cast<size_t>(n) * 3 / 4 + 4);
  u32 group = 0;
  int count = 0;
  for (u32 i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '=') break;
    // Units outside the alphabet, such as blanks and line breaks, are skipped without disturbing
    // the group. The range test must come before the table lookup, which has 80 entries.
    if (c < '+' || c - '+' >= 80) continue;
    u8 v = kBase64Decode.entries[c - '+'];
    if (v == 0) continue;
    group = (group << 6) | (v - 1u);
    if (++count == 4) {
      out.push_back(static_cast<u8>(group >> 16));
      out.push_back(static_cast<u8>(group >> 8));
      out.push_back(static_cast<u8>(group));
      group = 0;
      count = 0;
    }
  }
  // Three characters carry 18 bits, giving two bytes with two bits dropped. Two carry 12, giving
  // one byte: "TQ" is 1232, and 1232 >> 4 is 0x4D. A single left-over character holds too few bits
  // for a byte and is ignored.
  if (count == 3) {
    out.push_back(static_cast<u8>(group >> 10));
    out.push_back(static_cast<u8>(group >> 2));
  } else if (count == 2) {
    out.push_back(static_cast<u8>(group >> 4));
  }
}

void Base64DecodeWide(const char16_t* text, u32 n, std::vector<u8>& out) {
  out.clear();
  if (text == nullptr) return;
  std::string narrow;
  for (u32 i = 0; i < n && text[i] != 0; ++i) {
    // A unit above 255 leaves the result empty. Narrowing it instead could turn it into a valid
    // letter, as U+0141 would become "A".
    if (text[i] >= 256) return;
    narrow += static_cast<char>(text[i]);
  }
  Base64Decode(narrow.data(), static_cast<u32>(narrow.size()), out);
}

i32 FindNameInPairTable(const NamePair* table, i64 rows, const char16_t* name, size_t len) {
  // The row comes back as an i32, so larger tables are refused.
  if (name == nullptr || rows < 1 || rows > 0x7FFFFFFF) return -1;
  // Length 0 means the name is null-terminated and is measured here; an empty name is never found.
  if (len == 0) {
    len = std::char_traits<char16_t>::length(name);
    if (len == 0) return -1;
  }
  return FindKeywordNInRecords(name, len, table, sizeof(NamePair), static_cast<u32>(rows));
}

u32 LookupReservedStyleName(const char16_t* name, size_t len) {
  i32 row = FindNameInPairTable(kReservedStyleNames, kReservedStyleCount, name, len);
  // The row found is not the kind: "TOC_Level10" sits in row 3 and has kind 10.
  return row < 0 ? kNoReservedStyle : static_cast<u32>(kReservedStyleNames[row].value);
}

const char16_t* ReservedStyleName(u32 kind) {
  return kind < kReservedStyleCount ? kReservedNameByKind[kind] : nullptr;
}

i32 ReservedStyleBuiltin(u32 kind) {
  // Kind 0 and a kind beyond the table both give -1, so this result alone does not show whether
  // the kind was valid.
  return kind < kReservedStyleCount ? kReservedBuiltinByKind[kind] : -1;
}

}  // namespace qo
