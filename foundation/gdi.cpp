// GDI-side helpers: fixed placeholder metafiles, the placeable header, colour models,
// DPI, font family names and the metafile holders.
#include "foundation/gdi.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "foundation/errors.h"
#include "foundation/strings.h"
#include "platform/bytes.h"
#include "platform/hostwindow.h"
#include "platform/library.h"
#include "platform/muldiv.h"
#include "platform/wmf.h"

namespace qo {

namespace {

// Builds and checks small metafile structures in memory, converts colours, reads font names and
// manages GDI handles. WriteWmf lays out both placeholder metafiles from record lists, while
// PlaceableChecksum XORs the header words for the maker and the checker alike. ParseFontNameTable
// bounds-checks big-endian font data and feeds AddFontName, which keeps one entry per name, in
// descending priority after the primary one. The DC functions at the end pair each acquired handle
// with its release.
u16 PlaceableChecksum(const u8* p) {
  u16 sum = 0;
  for (size_t o = 0; o < kPlaceableChecksumOffset; o += 2) sum ^= LoadU16(p + o);
  return sum;
}

struct WmfRecord {
  u16 function;
  std::initializer_list<u16> params;
};

// Writes a memory metafile of these records (the end record included) into out.
u8* WriteWmf(CByteBuffer& out, std::initializer_list<WmfRecord> records, size_t expectedSize) {
  // Sizes are counted in 16-bit words, as the metafile fields want them. The plain rectangle has 9
  // for the header and 5 + 5 + 7 + 3 for its records: 29 words, or 58 bytes.
  u32 words = kMetaHeaderBytes / 2;
  u32 maxRecord = 0;
  for (const WmfRecord& r : records) {
    const u32 n = kMetaRecordHeadWords + static_cast<u32>(r.params.size());
    words += n;
    if (n > maxRecord) maxRecord = n;
  }
  // A record list that disagrees with the size constant is refused before the buffer is resized,
  // so the writes below stay inside it.
  if (static_cast<size_t>(words) * 2 != expectedSize) ThrowGeneralError();
  u8* p = out.Resize(expectedSize, kResizeShrinkToFit | kResizeNoCarry);
  StoreU16(p + kMetaTypeOffset, kMetaMemoryType);
  StoreU16(p + kMetaHeaderSizeOffset, kMetaHeaderBytes / 2);
  StoreU16(p + kMetaVersionOffset, kMetaVersion);
  StoreU32(p + kMetaSizeOffset, words);
  StoreU16(p + kMetaObjectsOffset, 0);
  StoreU32(p + kMetaMaxRecordOffset, maxRecord);
  StoreU16(p + kMetaMembersOffset, 0);
  size_t at = kMetaHeaderBytes;
  for (const WmfRecord& r : records) {
    StoreU32(p + at + kMetaRecordSizeOffset, kMetaRecordHeadWords + static_cast<u32>(r.params.size()));
    StoreU16(p + at + kMetaRecordFunctionOffset, r.function);
    size_t o = at + kMetaRecordParamsOffset;
    for (u16 v : r.params) {
      StoreU16(p + o, v);
      o += 2;
    }
    at = o;
  }
  return p;
}

// Truncation toward zero, masked to a byte; out-of-range and NaN values cannot trap.
u32 ChannelByte(double v) {
  const double scaled = v * 255;
  // The range test is negated because NaN fails both comparisons; asking whether the value lies
  // outside the range would let NaN reach the cast.
  if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return 0;
  // 0.5 scales to 127.5 and gives 127; 1.01 gives 257, which the mask turns into 1.
  return static_cast<u32>(static_cast<i32>(scaled)) & 0xFF;
}

// Red is the low byte, so Rgb(255, 0, 0) is 0x0000FF.
COLORREF Rgb(u32 r, u32 g, u32 b) { return r | (g << 8) | (b << 16); }

constexpr size_t kNameHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;
constexpr size_t kLangTagRecordSize = 4;
constexpr u16 kWindowsPlatform = 3;
constexpr u16 kFamilyNameId = 1;
constexpr u16 kFirstLangTagId = 0x8000;

bool IsWindowsNameEncoding(u16 e) { return e == 0 || e == 1 || e == 10; }

std::u16string ReadUtf16Be(const u8* p, size_t bytes) {
  // An odd last byte is dropped: 5 bytes give 2 units.
  std::u16string s(bytes / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = LoadU16BE(p + 2 * i);
  return s;
}

u32 NamePriority(u32 id, u32 wanted) {
  // A wanted id of 0 means no preference. The test for it also keeps names with a language tag,
  // whose id the parser sets to 0, from ranking as a match.
  if (id == wanted && wanted != 0) return 4;
  if (id == 0x0409) return 3;
  if (id == 0x0404 || id == 0x0804 || id == 0x0411 || id == 0x0412) return 2;
  return 1;
}

// Places entry at the front of the entries (from start on) whose priority is not
// higher: descending priority, later names first among equals.
void InsertByPriority(std::vector<FontNameRecord>& names, size_t start, FontNameRecord entry) {
  size_t at = start;
  while (at < names.size() && names[at].priority > entry.priority) ++at;
  names.insert(names.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

void AddFontName(std::vector<FontNameRecord>& names, size_t start, FontNameRecord entry) {
  // The search starts at 0, not at start, so a name equal to the primary one is not listed a
  // second time.
  for (size_t i = 0; i < names.size(); ++i) {
    if (!EqualNoCaseAscii(names[i].name, entry.name)) continue;
    if (names[i].priority >= entry.priority) return;
    // The primary name keeps its place; another keeps it while the order holds.
    if (i < start || i == start || names[i - 1].priority >= entry.priority) {
      names[i] = std::move(entry);
      return;
    }
    // Replacing in place would break the descending order here. With priorities 3, 1 and a
    // duplicate of the second name at 4, the old entry goes and the new one is inserted at the
    // front.
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  InsertByPriority(names, start, std::move(entry));
}

}  // namespace

void MakePlaceableHeader(PlaceableMetafileHeader* header, i16 left, i16 top, i16 right, i16 bottom,
                         u16 unitsPerInch) {
  u8* p = header->bytes;
  StoreU32(p + kPlaceableKeyOffset, kPlaceableKey);
  StoreU16(p + kPlaceableHandleOffset, 0);
  StoreI16(p + kPlaceableLeftOffset, left);
  StoreI16(p + kPlaceableTopOffset, top);
  StoreI16(p + kPlaceableRightOffset, right);
  StoreI16(p + kPlaceableBottomOffset, bottom);
  StoreU16(p + kPlaceableInchOffset, unitsPerInch);
  StoreU32(p + kPlaceableReservedOffset, 0);
  // Stored last, because the checksum covers the words written above.
  StoreU16(p + kPlaceableChecksumOffset, PlaceableChecksum(p));
}

bool CheckPlaceableHeader(const void* p, size_t n) {
  if (p == nullptr || n < kPlaceableHeaderSize) return false;
  const u8* b = static_cast<const u8*>(p);
  if (LoadU32(b + kPlaceableKeyOffset) != kPlaceableKey) return false;
  const u16 stored = LoadU16(b + kPlaceableChecksumOffset);
  return stored == 0 || stored == PlaceableChecksum(b);
}

bool CheckPlaceableHeader(void* p, size_t n, bool fixChecksum) {
  if (!CheckPlaceableHeader(static_cast<const void*>(p), n)) return false;
  u8* b = static_cast<u8*>(p);
  // A non-zero checksum was already matched by the call above, so only a zero one is left to fill
  // in. This writes into the caller's bytes.
  if (fixChecksum && LoadU16(b + kPlaceableChecksumOffset) == 0) {
    StoreU16(b + kPlaceableChecksumOffset, PlaceableChecksum(b));
  }
  return true;
}

// Metafile records store their parameters in reverse of the GDI call, hence height before width
// and the rectangle as bottom, right, top, left.
u8* MakeRectangleWmf(CByteBuffer& out, u16 width, u16 height) {
  return WriteWmf(out,
                  {{META_SETWINDOWORG, {0, 0}},
                   {META_SETWINDOWEXT, {height, width}},
                   {META_RECTANGLE, {height, width, 0, 0}},
                   {META_EOF, {}}},
                  kRectangleWmfSize);
}

// Fills without a brush: a text record with no characters and ETO_OPAQUE paints its rectangle in
// the background colour, so META_SETBKCOLOR must come first. The colour is split into two words,
// low word first.
u8* MakeFilledRectWmf(CByteBuffer& out, u16 width, u16 height, COLORREF colour) {
  return WriteWmf(out,
                  {{META_SETWINDOWORG, {0, 0}},
                   {META_SETWINDOWEXT, {height, width}},
                   {META_SETBKCOLOR, {static_cast<u16>(colour), static_cast<u16>(colour >> 16)}},
                   // y, x, no text, opaque, then the rectangle left, top, right, bottom.
                   {META_EXTTEXTOUT, {0, 0, 0, ETO_OPAQUE, 0, 0, width, height}},
                   {META_EOF, {}}},
                  kFilledRectWmfSize);
}

// The channel rises from m1 to m2 over the first sixth of the hue circle, stays at m2 up to one
// half and falls back to m1 at two thirds. One wrap each way is enough, since HslToRgb shifts a
// hue in 0..1 by only a third.
double HueToChannel(double m1, double m2, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (h < 1.0 / 6) return m1 + (m2 - m1) * h * 6;
  if (h < 1.0 / 2) return m2;
  if (h < 2.0 / 3) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}

COLORREF HslToRgb(double h, double s, double l) {
  if (s == 0) {
    const u32 g = ChannelByte(l);
    return Rgb(g, g, g);
  }
  // For h 0, s 1, l 0.5 this gives m2 = 1 and m1 = 0; red is looked up at 1/3 and gets 255, green
  // and blue get 0.
  const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  return Rgb(ChannelByte(HueToChannel(m1, m2, h + 1.0 / 3)), ChannelByte(HueToChannel(m1, m2, h)),
             ChannelByte(HueToChannel(m1, m2, h - 1.0 / 3)));
}

void RgbToHsl(COLORREF c, double* h, double* s, double* l) {
  const int r = static_cast<int>(c & 0xFF);
  const int g = static_cast<int>((c >> 8) & 0xFF);
  const int b = static_cast<int>((c >> 16) & 0xFF);
  const int max = std::max(r, std::max(g, b));
  const int min = std::min(r, std::min(g, b));
  const double sum = (max + min) / 255.0;
  const double light = sum / 2;
  double hue = 0;
  double sat = 0;
  // Grey keeps hue and saturation 0. Past this test max and min differ, so neither d, sum nor 2 -
  // sum can be zero in the divisions.
  if (max != min) {
    const double d = (max - min) / 255.0;
    sat = light > 0.5 ? d / (2 - sum) : d / sum;
    // Channel differences on the same 0..1 scale as d.
    if (r == max) {
      hue = ((g - b) / 255.0 / d) / 6;
    } else if (g == max) {
      hue = ((b - r) / 255.0 / d + 2) / 6;
    } else {
      hue = ((r - g) / 255.0 / d + 4) / 6;
    }
    // Only the red case can go below zero, when blue exceeds green: (255, 0, 128) gives about
    // -0.084, which becomes 0.916.
    if (hue < 0) hue += 1;
  }
  if (h) *h = hue;
  if (s) *s = sat;
  if (l) *l = light;
}

void ScaleRect(RECT* r, i32 numerator, i32 denominator) {
  r->left = MulDiv(r->left, numerator, denominator);
  r->top = MulDiv(r->top, numerator, denominator);
  r->right = MulDiv(r->right, numerator, denominator);
  r->bottom = MulDiv(r->bottom, numerator, denominator);
}

u64 GetWindowDpi(HWND window) {
  u32 x = kDefaultDpi;
  u32 y = kDefaultDpi;
  // Zero stands both for a null window and for a DPI that could not be had, and leads to the DC;
  // without a DC the defaults stand.
  const u32 dpi = window != nullptr ? GetDpiForWindow(window) : 0;
  if (dpi > 0) {
    x = y = dpi;
  } else if (HDC dc = GetDC(window); dc != nullptr) {
    // The window's DC, or the screen's for a null window; never below 96.
    auto atLeastDefault = [](int v) { return v > static_cast<int>(kDefaultDpi) ? static_cast<u32>(v) : kDefaultDpi; };
    x = atLeastDefault(GetDeviceCaps(dc, LOGPIXELSX));
    y = atLeastDefault(GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(window, dc);
  }
  // 96 by 96 is returned as 0x0000006000000060.
  return static_cast<u64>(x) | (static_cast<u64>(y) << 32);
}

HMODULE LoadLibraryQuiet(const char16_t* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  try {
    return LoadLibraryW(name);
  } catch (...) {
    return nullptr;
  }
}

void FreeLibrarySafe(HMODULE module) {
  if (module != nullptr) FreeLibrary(module);
}

bool ParseFontNameTable(std::span<const u8> table, std::vector<FontNameRecord>& names, u32 languageId) {
  // start is the first index that may be reordered or dropped. The list is trimmed before the
  // table is checked, so even a refused table leaves at most the primary name.
  const size_t start = names.empty() ? 0 : 1;
  if (names.size() > 1) names.erase(names.begin() + 1, names.end());
  const u8* p = table.data();
  const u64 size = table.size();
  if (size < kNameHeaderSize) return false;
  const u16 format = LoadU16BE(p);
  const u64 count = LoadU16BE(p + 2);
  const u64 storage = LoadU16BE(p + 4);
  if (format > 1 || count == 0) return false;
  // Three records end at 6 + 3 * 12 = 42, so the string storage may not begin before byte 42. The
  // sums are 64-bit and cannot wrap on these 16-bit fields.
  const u64 recordsEnd = kNameHeaderSize + count * kNameRecordSize;
  if (recordsEnd > storage || storage > size) return false;
  u64 tagCount = 0;
  u64 tagBase = 0;
  if (format == 1) {
    if (recordsEnd + 2 > storage) return false;
    tagCount = LoadU16BE(p + recordsEnd);
    tagBase = recordsEnd + 2;
    if (tagBase + tagCount * kLangTagRecordSize > storage) return false;
  }
  // Distinct names can hold no more text than the table itself unless records share
  // overlapping strings; a table that does so is refused before it grows the list
  // (a few kilobytes of records could otherwise stand for hundreds of megabytes).
  u64 heldUnits = 0;
  for (u64 i = 0; i < count; ++i) {
    const u8* r = p + kNameHeaderSize + i * kNameRecordSize;
    const u16 platform = LoadU16BE(r);
    const u16 encoding = LoadU16BE(r + 2);
    const u16 language = LoadU16BE(r + 4);
    const u16 nameId = LoadU16BE(r + 6);
    const u64 length = LoadU16BE(r + 8);
    const u64 offset = LoadU16BE(r + 10);
    // A string running past the table ends the scan, whatever kind of name it is, but the names
    // gathered so far are kept and the result is still true.
    if (storage + offset + length > size) break;
    if (platform != kWindowsPlatform || !IsWindowsNameEncoding(encoding) || nameId != kFamilyNameId || length < 2) {
      continue;
    }
    FontNameRecord entry{ReadUtf16Be(p + storage + offset, length), {}, language, 0};
    // In a format-1 table such an id is an index into the tag records: 0x8001 means tag 1. The
    // entry then has language id 0 and so the lowest priority.
    if (format == 1 && language >= kFirstLangTagId) {
      entry.languageId = 0;
      const u64 tag = language - kFirstLangTagId;
      // A tag the table does not hold is ignored, never read.
      if (tag < tagCount) {
        const u8* t = p + tagBase + tag * kLangTagRecordSize;
        const u64 tagLength = LoadU16BE(t);
        const u64 tagOffset = LoadU16BE(t + 2);
        if (storage + tagOffset + tagLength <= size) entry.languageTag = ReadUtf16Be(p + storage + tagOffset, tagLength);
      }
    }
    entry.priority = NamePriority(entry.languageId, languageId);
    // Comparing sizes tells a new name from a replaced one: a duplicate leaves the count unchanged
    // and adds nothing to heldUnits.
    const size_t before = names.size();
    const u64 units = entry.name.size();
    AddFontName(names, start, std::move(entry));
    if (names.size() > before) heldUnits += units;  // equal names have equal lengths
    // heldUnits counts 16-bit units, so it is doubled to compare with the table's bytes.
    if (2 * heldUnits > size) {
      names.resize(start);
      return false;
    }
  }
  // True says the table was well formed, not that a family name was found.
  return true;
}

bool ReadFontNameTable(FontService& fonts, const FontFace& face, std::vector<FontNameRecord>& names,
                       u32 languageId) {
  std::vector<u8> table;
  // An unavailable table is passed on as empty, so the parser still trims names and then returns
  // false.
  if (!fonts.GetTable(face, kNameTableTag, table)) table.clear();
  return ParseFontNameTable(table, names, languageId);
}

HDC CreateMetafileDC(u32 errorCode, const char16_t* file) {
  HDC dc = CreateMetaFileW(file);
  if (dc == nullptr && errorCode != 0) ThrowFilterError(errorCode);
  return dc;
}

HMETAFILE CloseMetafileDC(CMetafileDC& holder) {
  HDC dc = holder.dc;
  // Cleared before closing, so the holder's destructor does not close the same DC again. The
  // caller now has to delete the returned metafile.
  holder.dc = nullptr;
  return dc != nullptr ? CloseMetaFile(dc) : nullptr;
}

void DiscardMetafileDC(HDC dc) {
  // Closing a metafile DC yields a metafile handle, which must be deleted as well or it would
  // leak.
  if (dc != nullptr) DeleteMetafileSafe(CloseMetaFile(dc));
}

void DeleteMetafileSafe(HMETAFILE mf) {
  if (mf != nullptr) DeleteMetaFile(mf);
}

void DeleteEnhMetafileSafe(HENHMETAFILE emf) {
  if (emf != nullptr) DeleteEnhMetaFile(emf);
}

void DeleteObjectSafe(HGDIOBJ object) {
  if (object != nullptr) DeleteObject(object);
}

bool CWindowDC::Attach(HWND target, u32 errorCode) {
  Release();
  // The window is kept beside its DC because ReleaseDC needs both. After a failed GetDC it stays
  // set, which is harmless: Release does nothing with a null DC.
  window = target;
  dc = GetDC(target);
  if (dc == nullptr && errorCode != 0) ThrowFilterError(errorCode);
  return dc != nullptr;
}

void CWindowDC::Release() {
  // Clearing both fields afterwards makes a second Release, such as the destructor's, do nothing.
  ReleaseWindowDC(window, dc);
  window = nullptr;
  dc = nullptr;
}

bool ReleaseWindowDC(HWND window, HDC dc) { return dc != nullptr && ReleaseDC(window, dc) != 0; }

}  // namespace qo
