// Code pages, charsets and locales over the platform's code-page and LCID calls.
#include "foundation/codepages.h"

#include <cstring>

#include "platform/codepage.h"
#include "platform/codepage_tables.h"
#include "platform/lcid.h"

namespace qo {

namespace {

constexpr bool RtlRangesSorted() {
  for (size_t i = 1; i < sizeof(kRtlRanges) / sizeof(kRtlRanges[0]); ++i) {
    if (kRtlRanges[i - 1].last >= kRtlRanges[i].first) return false;
  }
  return true;
}
static_assert(RtlRangesSorted(), "the search stops at the first range above c");

struct Cp1252Pair {
  char16_t unicode;
  u8 byte;
};

// The 27 characters Windows-1252 places at 0x80..0x9F.
constexpr Cp1252Pair kCp1252High[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};
static_assert(sizeof(kCp1252High) / sizeof(kCp1252High[0]) == 27);

constexpr u32 kEncodeFlags = WC_COMPOSITECHECK | WC_DISCARDNS | WC_DEFAULTCHAR;

// The single byte c has in codePage, checked by converting back; 0 when none.
u8 ByteInCodePage(char16_t c, u32 codePage) {
  char bytes[16] = {};
  BOOL usedDefault = 0;
  const int n = WideCharToMultiByte(codePage, kEncodeFlags, &c, 1, bytes, sizeof(bytes), nullptr, &usedDefault);
  if (n != 1 || bytes[0] == 0 || usedDefault) return 0;
  char16_t back = 0;
  if (MultiByteToWideChar(codePage, 0, bytes, 1, &back, 1) != 1 || back != c) return 0;
  return static_cast<u8>(bytes[0]);
}

}  // namespace

const char16_t* Windows1252Table() { return SingleByteTable(1252); }

bool FindCharsetBySignature(u32 mask, u32* codePage, u8* charset, u32* bit) {
  if (mask == 0) return false;
  for (const CharsetRow& row : kCharsetTable) {
    if ((row.signatureBit & mask) == 0) continue;
    if (codePage) *codePage = row.codePage;
    if (charset) *charset = row.charset;
    if (bit) *bit = row.signatureBit;
    return true;
  }
  return false;
}

bool LookupCharsetRow(u8 charset, u32* codePage, u32* row) {
  for (u32 i = 0; i < kCharsetRowCount; ++i) {
    if (kCharsetTable[i].charset != charset) continue;
    if (codePage) *codePage = kCharsetTable[i].codePage;
    if (row) *row = i;
    return true;
  }
  return false;
}

u32 CharsetToCodePage(u8 charset) {
  u32 codePage = 0;
  return LookupCharsetRow(charset, &codePage, nullptr) ? codePage : 0;
}

u32 CodePageToSignatureBit(u32 codePage) {
  if (codePage == 0xFFFFFFFF) return 0;
  for (u32 i = 0; i < kCodePageRowCount; ++i) {
    if (kCharsetTable[i].codePage == codePage) return kCharsetTable[i].signatureBit;
  }
  return 0;
}

u32 GetInstalledCodePageBits() {
  u32 bits = 0;
  for (u32 i = 0; i < kCodePageRowCount; ++i) {
    if (IsValidCodePage(kCharsetTable[i].codePage)) bits |= kCharsetTable[i].signatureBit;
  }
  return bits;
}

u8 GetRtlCharset(char16_t c) {
  for (const RtlRange& range : kRtlRanges) {
    if (range.first > c) break;
    if (c <= range.last) return static_cast<u8>(range.charset);
  }
  return 0;
}

u8 UnicodeToCp1252(char16_t c) {
  for (const Cp1252Pair& pair : kCp1252High) {
    if (pair.unicode == c) return pair.byte;
  }
  return c < 0x100 ? static_cast<u8>(c) : 0;
}

bool MultiByteToWideByCodePage(CHeapBuffer& scratch, std::u16string& out, const u8* bytes, i32 length,
                               u32 codePage) {
  out.clear();
  try {
    if (length < 0) {
      if (bytes == nullptr) return false;
      if (codePage == CP_UTF16LE) {
        // The text may sit at an odd address: read units byte-wise.
        for (const u8* p = bytes;; p += 2) {
          char16_t unit;
          std::memcpy(&unit, p, sizeof(unit));
          if (unit == 0) break;
          out.push_back(unit);
        }
        return true;
      }
      const size_t n = std::strlen(reinterpret_cast<const char*>(bytes));
      if (n < 1 || n > 0x7FFFFFFF) return false;
      length = static_cast<i32>(n);
    }
    if (length == 0) return true;
    if (bytes == nullptr) return false;
    const size_t need = static_cast<size_t>(length) * 2 + 2;
    if (scratch.size < need) scratch.Assign(need, nullptr);
    if (codePage == CP_UTF16LE) {
      out.resize(static_cast<size_t>(length) / 2);
      std::memcpy(out.data(), bytes, out.size() * sizeof(char16_t));
      return true;
    }
    if (codePage == 1252 || codePage == CP_SYMBOL) {
      const char16_t* table = Windows1252Table();
      out.resize(static_cast<size_t>(length));
      for (i32 i = 0; i < length; ++i) out[static_cast<size_t>(i)] = table[bytes[i]];
      return true;
    }
    if (codePage != 0 && !IsValidCodePage(codePage)) return false;
    char16_t* wide = reinterpret_cast<char16_t*>(scratch.data);
    const int n = MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes), length, wide, length);
    if (n <= 0) return false;
    out.assign(wide, static_cast<size_t>(n));
    return true;
  } catch (...) {
    out.clear();
    return false;
  }
}

bool DecodeCodePage(std::u16string& out, const u8* bytes, u32 length, u32 codePage) {
  // Beyond the signed range the length would read as "NUL-terminated".
  if (length > 0x7FFFFFFF) {
    out.clear();
    return false;
  }
  CHeapBuffer scratch;
  return MultiByteToWideByCodePage(scratch, out, bytes, static_cast<i32>(length), codePage);
}

namespace {

std::string EncodeUnits(std::u16string_view text, u32 codePage) {
  if (text.empty() || text.size() > 0x7FFFFFFF) return {};
  const int units = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(codePage, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  const int written = WideCharToMultiByte(codePage, 0, text.data(), units, out.data(), n, nullptr, nullptr);
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

}  // namespace

std::string EncodeCodePage(std::u16string_view text, u32 codePage, size_t maxBytes) {
  std::string out = EncodeUnits(text, codePage);
  if (out.size() <= maxBytes) return out;
  // The longest prefix of whole units (a surrogate pair is one) that fits.
  size_t lo = 0, hi = text.size();
  while (lo + 1 < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (mid > 0 && IsHighSurrogate(text[mid - 1])) --mid;
    if (mid <= lo) mid = lo + 1;
    if (EncodeUnits(text.substr(0, mid), codePage).size() <= maxBytes) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  if (lo > 0 && IsHighSurrogate(text[lo - 1])) --lo;
  return EncodeUnits(text.substr(0, lo), codePage);
}

char16_t EncodeSymbolChar(char16_t c, u32 codePage) {
  if (c >= 0xF020 && c <= 0xF0FF) return c;
  u32 b = 0;
  if (c < 0x80) {
    b = c;
  } else if (c <= 0xEFFF) {
    b = UnicodeToCp1252(c);
    if (b == 0) b = ByteInCodePage(c, codePage);
  } else if (c <= 0xF01F) {
    b = c - 0xF000u;
  }
  if (b >= 0x20) return static_cast<char16_t>(0xF000 + b);
  if (b != 0) return static_cast<char16_t>(b);
  return 0xF020;
}

bool LcidToLocaleName(u16 languageId, std::u16string& out) {
  out.clear();
  try {
    char16_t buffer[LOCALE_NAME_MAX_LENGTH] = {};
    int n = LCIDToLocaleName(languageId, buffer, LOCALE_NAME_MAX_LENGTH, 0);
    if (n > 1) {
      out.assign(buffer, static_cast<size_t>(n - 1));
      return true;
    }
    n = GetLocaleInfoW(languageId, LOCALE_SISO639LANGNAME, buffer, LOCALE_NAME_MAX_LENGTH);
    if (n <= 1) return false;
    out.assign(buffer, static_cast<size_t>(n - 1));
    n = GetLocaleInfoW(languageId, LOCALE_SISO3166CTRYNAME, buffer, LOCALE_NAME_MAX_LENGTH);
    if (n > 1) {
      out.push_back(u'-');
      out.append(buffer, static_cast<size_t>(n - 1));
    }
    return true;
  } catch (...) {
    out.clear();
    return false;
  }
}

u32 LocaleNameToLcid(const std::u16string& name) { return LocaleNameToLCID(name.c_str(), 0); }

}  // namespace qo
