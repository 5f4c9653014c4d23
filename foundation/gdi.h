// Placeholder metafiles and the placeable header, RGB and HSL, rectangle scaling, the
// host window's DPI, the family names of a font's 'name' table, and the holders of
// metafile DCs and GDI handles.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "foundation/buffers.h"
#include "platform/fontservice.h"
#include "platform/gditypes.h"
#include "platform/winapi.h"

namespace qo {

// Placeable metafile header: key, handle, box (left, top, right, bottom), units per
// inch, reserved, and the XOR of the ten words before the checksum.
constexpr u32 kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableKeyOffset = 0;
constexpr size_t kPlaceableHandleOffset = 4;
constexpr size_t kPlaceableLeftOffset = 6;
constexpr size_t kPlaceableTopOffset = 8;
constexpr size_t kPlaceableRightOffset = 10;
constexpr size_t kPlaceableBottomOffset = 12;
constexpr size_t kPlaceableInchOffset = 14;
constexpr size_t kPlaceableReservedOffset = 16;
constexpr size_t kPlaceableChecksumOffset = 20;
constexpr size_t kPlaceableHeaderSize = 22;

struct PlaceableMetafileHeader {
  u8 bytes[kPlaceableHeaderSize];
};
static_assert(sizeof(PlaceableMetafileHeader) == kPlaceableHeaderSize);

void MakePlaceableHeader(PlaceableMetafileHeader* header, i16 left, i16 top, i16 right, i16 bottom,
                         u16 unitsPerInch);
// A zero checksum is accepted; with fixChecksum it is replaced by the computed one.
bool CheckPlaceableHeader(void* p, size_t n, bool fixChecksum);
bool CheckPlaceableHeader(const void* p, size_t n);

// The placeholder metafiles: a rectangle (58 bytes) and a filled rectangle (76 bytes).
constexpr size_t kRectangleWmfSize = 58;
constexpr size_t kFilledRectWmfSize = 76;
u8* MakeRectangleWmf(CByteBuffer& out, u16 width, u16 height);
u8* MakeFilledRectWmf(CByteBuffer& out, u16 width, u16 height, COLORREF colour);

// h, s, l in 0..1.
COLORREF HslToRgb(double h, double s, double l);
double HueToChannel(double m1, double m2, double h);
void RgbToHsl(COLORREF c, double* h, double* s, double* l);

void ScaleRect(RECT* r, i32 numerator, i32 denominator);

// Horizontal DPI in the low, vertical in the high 32 bits: the host window's own DPI,
// else its DC's (the screen's for a null window, at least 96), else 96 x 96.
u64 GetWindowDpi(HWND window);

// Null for an empty name, a failed load or an exception; the platform decides what can
// be loaded (on Linux nothing is).
HMODULE LoadLibraryQuiet(const char16_t* name);
void FreeLibrarySafe(HMODULE module);  // null-safe

// One family name of a font.
struct FontNameRecord {
  std::u16string name;
  std::u16string languageTag;  // from a format-1 language tag
  u32 languageId;
  u32 priority;
};

// The family names of a 'name' table (Windows platform, name id 1) added to names,
// whose first entry (when there is one) stays as the primary name and all others go;
// false for a missing or malformed table.
bool ParseFontNameTable(std::span<const u8> table, std::vector<FontNameRecord>& names, u32 languageId);
// The same over the font's own table, read through the font service.
bool ReadFontNameTable(FontService& fonts, const FontFace& face, std::vector<FontNameRecord>& names,
                       u32 languageId);

// Metafile DCs and handles. A failure with a non-zero errorCode raises that code.
HDC CreateMetafileDC(u32 errorCode, const char16_t* file);
void DiscardMetafileDC(HDC dc);  // close and delete, null-safe
void DeleteMetafileSafe(HMETAFILE mf);
void DeleteEnhMetafileSafe(HENHMETAFILE emf);
void DeleteObjectSafe(HGDIOBJ object);

class CMetafileDC {
 public:
  CMetafileDC() = default;
  explicit CMetafileDC(HDC held) : dc(held) {}
  ~CMetafileDC() { DiscardMetafileDC(dc); }
  CMetafileDC(const CMetafileDC&) = delete;
  CMetafileDC& operator=(const CMetafileDC&) = delete;

  HDC dc = nullptr;
};

// Closes the held DC; the holder is cleared.
HMETAFILE CloseMetafileDC(CMetafileDC& holder);

// A window's DC, released by the holder. Attach releases what is held, then takes the
// window's DC; a failure raises errorCode when it is non-zero, else gives false (on
// Linux there are no window DCs, so it always fails).
class CWindowDC {
 public:
  CWindowDC() = default;
  ~CWindowDC() { Release(); }
  CWindowDC(const CWindowDC&) = delete;
  CWindowDC& operator=(const CWindowDC&) = delete;

  bool Attach(HWND window, u32 errorCode);
  void Release();

  HWND window = nullptr;
  HDC dc = nullptr;
};

bool ReleaseWindowDC(HWND window, HDC dc);

}  // namespace qo
