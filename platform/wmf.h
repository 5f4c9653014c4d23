// A Windows metafile recorder in place of a GDI memory metafile DC: the calls the
// filter draws with append records (layouts of the published WMF format) to a byte
// buffer, and closing gives a metafile handle over the finished bytes.
#pragma once

#include "platform/gditypes.h"

// Record functions.
constexpr u16 META_EOF = 0x0000;
constexpr u16 META_SETSTRETCHBLTMODE = 0x0107;
constexpr u16 META_SETWINDOWORG = 0x020B;
constexpr u16 META_SETWINDOWEXT = 0x020C;
constexpr u16 META_STRETCHDIB = 0x0F43;
// Written by the filter's fixed templates, not by the recorder.
constexpr u16 META_SETBKCOLOR = 0x0201;
constexpr u16 META_RECTANGLE = 0x041B;
constexpr u16 META_EXTTEXTOUT = 0x0A32;
constexpr u16 ETO_OPAQUE = 0x0002;

// The 18-byte header.
constexpr size_t kMetaTypeOffset = 0;
constexpr size_t kMetaHeaderSizeOffset = 2;  // in words
constexpr size_t kMetaVersionOffset = 4;
constexpr size_t kMetaSizeOffset = 6;  // u32, words of the whole metafile
constexpr size_t kMetaObjectsOffset = 10;
constexpr size_t kMetaMaxRecordOffset = 12;  // u32, words of the largest record
constexpr size_t kMetaMembersOffset = 16;
constexpr u32 kMetaHeaderBytes = 18;  // 9 words
static_assert(kMetaMembersOffset + 2 == kMetaHeaderBytes);
constexpr u16 kMetaVersion = 0x0300;
constexpr u16 kMetaMemoryType = 1;

// A record: its size in words (u32), its function, then its parameter words.
constexpr size_t kMetaRecordSizeOffset = 0;
constexpr size_t kMetaRecordFunctionOffset = 4;
constexpr size_t kMetaRecordParamsOffset = 6;
constexpr u32 kMetaRecordHeadWords = 3;
static_assert(kMetaRecordParamsOffset == 2 * kMetaRecordHeadWords);

constexpr int BLACKONWHITE = 1;
constexpr int COLORONCOLOR = 3;
constexpr u32 DIB_RGB_COLORS = 0;
constexpr u32 DIB_PAL_COLORS = 1;
constexpr u32 SRCCOPY = 0x00CC0020;
constexpr u32 BI_RGB = 0;
constexpr u32 BI_BITFIELDS = 3;
constexpr u32 kBitmapInfoHeaderBytes = 40;

// Only memory metafiles: a file name fails (null).
HDC CreateMetaFileW(const char16_t* file);
// Ends the recording; the DC is gone afterwards. Null on a null DC.
HMETAFILE CloseMetaFile(HDC dc);
BOOL DeleteMetaFile(HMETAFILE mf);

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
// Returns the previous mode, 0 on failure.
int SetStretchBltMode(HDC dc, int mode);

// The bytes of a packed DIB header plus colour table that StretchDIBits records,
// and the size of its pixel bits; false for a header it cannot size.
bool DibInfoSize(const void* bitmapInfo, u32* infoBytes, u32* bitsBytes);
// Records META_STRETCHDIB with a copy of the header, colour table and bits (sized by
// DibInfoSize: the caller guarantees that many bytes at bits). Returns the source
// height in scan lines, 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const void* bitmapInfo, u32 usage, u32 rop);

// size 0 or null data asks for the byte count; else copies when it fits, 0 otherwise.
u32 GetMetaFileBitsEx(HMETAFILE mf, u32 size, void* data);
// A metafile over a copy of the bytes; null when they do not start with a WMF header
// whose size they hold.
HMETAFILE SetMetaFileBitsEx(u32 size, const u8* data);

// Nothing of these kinds is ever made here; both give FALSE.
BOOL DeleteEnhMetaFile(HENHMETAFILE emf);
BOOL DeleteObject(HGDIOBJ object);
