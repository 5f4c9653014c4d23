// What the picture writer knows of image formats: the three-letter file type of a
// content type, and the few signatures it reads (PNG, BMP, the enhanced-metafile
// header). Nothing is decoded; every test is bounded by the given size.
#pragma once

#include <cstddef>

#include "foundation/vocabulary/contenttypes.h"
#include "platform/winapi.h"

namespace qo {

// The content-type rows of images: "image/.png" to "image/x-wmf".
inline constexpr i32 kFirstImageRow = static_cast<i32>(ContentTypeRow(u"image/.png"));
inline constexpr i32 kLastImageRow = static_cast<i32>(ContentTypeRow(u"image/x-wmf"));
inline constexpr i32 kImageRowPng = static_cast<i32>(ContentTypeRow(u"image/png"));
inline constexpr i32 kImageRowBmp = static_cast<i32>(ContentTypeRow(u"image/x-bmp"));
inline constexpr i32 kImageRowEmf = static_cast<i32>(ContentTypeRow(u"image/x-emf"));
inline constexpr i32 kImageRowWmf = static_cast<i32>(ContentTypeRow(u"image/x-wmf"));
inline constexpr i32 kImageRowUnknown = static_cast<i32>(ContentTypeRow(u"image/unknown"));

constexpr bool IsImageRow(i32 row) { return row >= kFirstImageRow && row <= kLastImageRow; }

struct FileTypeRow {
  i32 row;
  char letters[4];  // three lower-case letters and 0
};

// By content-type row, ascending.
inline constexpr FileTypeRow kFileTypes[] = {
    {static_cast<i32>(ContentTypeRow(u"image/dng")), "dng"},
    {static_cast<i32>(ContentTypeRow(u"image/gif")), "gif"},
    {static_cast<i32>(ContentTypeRow(u"image/heic")), "hei"},
    {static_cast<i32>(ContentTypeRow(u"image/jpeg")), "jpg"},
    {static_cast<i32>(ContentTypeRow(u"image/pcx")), "pcx"},
    {static_cast<i32>(ContentTypeRow(u"image/pict")), "pct"},
    {kImageRowPng, "png"},
    {static_cast<i32>(ContentTypeRow(u"image/svg+xml")), "svg"},
    {static_cast<i32>(ContentTypeRow(u"image/tga")), "tga"},
    {static_cast<i32>(ContentTypeRow(u"image/tiff")), "tif"},
    {static_cast<i32>(ContentTypeRow(u"image/vnd.ms-dds")), "dds"},
    {static_cast<i32>(ContentTypeRow(u"image/vnd.ms-photo")), "wdp"},
    {static_cast<i32>(ContentTypeRow(u"image/webp")), "web"},
    {kImageRowBmp, "bmp"},
    {kImageRowEmf, "emf"},
    {static_cast<i32>(ContentTypeRow(u"image/x-icon")), "ico"},
    {kImageRowWmf, "wmf"},
};
inline constexpr size_t kFileTypeRows = sizeof(kFileTypes) / sizeof(kFileTypes[0]);

// The file type of a row, or null (its record carries four 0 bytes).
const FileTypeRow* FindFileType(i32 row);

constexpr size_t kPngSignatureSize = 8;
inline constexpr u8 kPngSignature[kPngSignatureSize] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// At least 8 bytes beginning with the PNG signature.
bool IsPngSignature(const u8* bytes, size_t size);
// More than 2 bytes beginning with "BM".
bool IsBmpSignature(const u8* bytes, size_t size);
// The row the bytes themselves make (PNG, then BMP), or -1: the bytes decide over the
// content type.
i32 SniffImageRow(const u8* bytes, size_t size);

// An enhanced-metafile header: at least 88 bytes, record type 1, " EMF" at 40 and a
// header size at 4 from 88 to the given size.
constexpr size_t kEnhMetafileHeaderSize = 88;
constexpr size_t kEnhMetafileSizeOffset = 4;
constexpr size_t kEnhMetafileSignatureOffset = 40;
constexpr u32 kEnhMetafileSignature = 0x464D4520;
bool IsEnhMetafileHeader(const u8* bytes, size_t size);

}  // namespace qo
