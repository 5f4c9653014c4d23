// Embedding storages as OLE writes them, built field by field: "\1CompObj" with its
// user type, clipboard format and ProgID, presentation streams of each format (with a
// target device and a trailer when asked), packed DIBs and recorded metafiles.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/compoundfile.h"
#include "platform/olestorage.h"
#include "platform/wmf.h"

namespace zvtest {

using OleBytes = std::vector<u8>;

inline constexpr CLSID kSheetClass = {0x00020820, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

inline void AppendU32(OleBytes& b, u32 v) {
  const size_t at = b.size();
  b.resize(at + 4);
  qo::StoreU32(b.data() + at, v);
}

// A length-prefixed ANSI string: its length with the terminator, then the bytes; an
// empty text is the bare length 0.
inline void AppendAnsi(OleBytes& b, const std::string& text) {
  if (text.empty()) {
    AppendU32(b, 0);
    return;
  }
  AppendU32(b, static_cast<u32>(text.size() + 1));
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
}

// How a clipboard format is written: absent (marker 0), a standard format after the
// marker 0xFFFFFFFF or 0xFFFFFFFE, or a registered format's name.
struct ClipboardField {
  u32 marker = 0xFFFFFFFF;
  u32 format = 0;
  std::string name;
};

inline void AppendClipboard(OleBytes& b, const ClipboardField& c) {
  if (!c.name.empty()) {
    AppendAnsi(b, c.name);
    return;
  }
  AppendU32(b, c.marker);
  if (c.marker != 0) AppendU32(b, c.format);
}

// "\1CompObj": header (byte order, version, marker and class), user type, clipboard
// format, ProgID, then the Unicode marker and its three empty strings.
inline OleBytes CompObjStream(const std::string& progId, const ClipboardField& clipboard = {0xFFFFFFFF, 3, {}},
                              const std::string& userType = "Sheet") {
  OleBytes b;
  AppendU32(b, 0xFFFE0001);
  AppendU32(b, 0x00000A03);
  AppendU32(b, 0xFFFFFFFF);
  AppendU32(b, kSheetClass.data1);
  AppendU32(b, kSheetClass.data2 | (u32{kSheetClass.data3} << 16));
  b.insert(b.end(), kSheetClass.data4, kSheetClass.data4 + 8);
  AppendAnsi(b, userType);
  AppendClipboard(b, clipboard);
  AppendAnsi(b, progId);
  AppendU32(b, 0x71B239F4);
  for (int i = 0; i < 3; ++i) AppendU32(b, 0);
  return b;
}

struct PresentationField {
  ClipboardField clipboard;
  OleBytes data;
  u32 width = 2540;
  u32 height = 1270;
  u32 aspect = DVASPECT_CONTENT;
  OleBytes targetDevice;  // written after its size (which counts its own 4 bytes)
  bool trailer = false;   // the reserved 18 bytes and an empty table of contents
};

// A presentation stream in the published layout.
inline OleBytes PresentationStream(const PresentationField& f) {
  OleBytes b;
  AppendClipboard(b, f.clipboard);
  AppendU32(b, static_cast<u32>(f.targetDevice.size() + 4));
  b.insert(b.end(), f.targetDevice.begin(), f.targetDevice.end());
  AppendU32(b, f.aspect);
  AppendU32(b, 0xFFFFFFFF);  // lindex -1
  AppendU32(b, 2);           // ADVF_PRIMEFIRST
  AppendU32(b, 0);
  AppendU32(b, f.width);
  AppendU32(b, f.height);
  AppendU32(b, static_cast<u32>(f.data.size()));
  b.insert(b.end(), f.data.begin(), f.data.end());
  if (f.trailer) {
    b.resize(b.size() + 18);
    AppendU32(b, 0x494E414E);
    AppendU32(b, 0);
  }
  return b;
}

inline OleBytes PresentationStream(u16 format, const OleBytes& data, u32 width = 2540, u32 height = 1270) {
  PresentationField f;
  f.clipboard.format = format;
  f.data = data;
  f.width = width;
  f.height = height;
  return PresentationStream(f);
}

// A recorded metafile of w by h: window origin and extent, no drawing.
inline OleBytes RecordedWmf(int w = 40, int h = 20) {
  HDC dc = CreateMetaFileW(nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, w, h, nullptr);
  HMETAFILE mf = CloseMetaFile(dc);
  OleBytes bytes(GetMetaFileBitsEx(mf, 0, nullptr));
  GetMetaFileBitsEx(mf, static_cast<u32>(bytes.size()), bytes.data());
  DeleteMetaFile(mf);
  return bytes;
}

// A packed DIB: BITMAPINFOHEADER, colour table (clrUsed entries, or all 2^bitCount
// when 0 and bitCount is 1 to 8), the three masks of BI_BITFIELDS, then the rows.
inline OleBytes PackedDib(int width, int height, u16 bitCount, u32 clrUsed = 0, u32 compression = BI_RGB) {
  OleBytes b(kBitmapInfoHeaderBytes);
  qo::StoreU32(b.data(), kBitmapInfoHeaderBytes);
  qo::StoreI32(b.data() + 4, width);
  qo::StoreI32(b.data() + 8, height);
  qo::StoreU16(b.data() + 12, 1);
  qo::StoreU16(b.data() + 14, bitCount);
  qo::StoreU32(b.data() + 16, compression);
  qo::StoreU32(b.data() + 32, clrUsed);
  u32 colours = clrUsed;
  if (clrUsed == 0 && bitCount >= 1 && bitCount <= 8) colours = 1u << bitCount;
  for (u32 i = 0; i < colours; ++i) AppendU32(b, 0x00102030u * (i + 1));
  if (compression == BI_BITFIELDS) {
    AppendU32(b, 0xF800);
    AppendU32(b, 0x07E0);
    AppendU32(b, 0x001F);
  }
  const size_t stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  const size_t rows = static_cast<size_t>(height < 0 ? -height : height);
  for (size_t i = 0; i < stride * rows; ++i) b.push_back(static_cast<u8>(i * 13 + 7));
  return b;
}

struct OleElement {
  std::u16string name;
  OleBytes bytes;
};

// A storage of class clsid holding the streams in the order given.
inline ComPtr<IStorage> StorageOf(const CLSID& clsid, const std::vector<OleElement>& streams) {
  ComPtr<IStorage> root;
  if (FAILED(StgCreateStorageOnMemory(3, root.Receive()))) return {};
  root->SetClass(clsid);
  for (const OleElement& e : streams) {
    ComPtr<IStream> stream;
    if (FAILED(root->CreateStream(e.name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                  stream.Receive()))) {
      return {};
    }
    u32 written = 0;
    if (FAILED(stream->Write(e.bytes.data(), static_cast<u32>(e.bytes.size()), &written))) return {};
  }
  return root;
}

// The same as compound-file bytes.
inline OleBytes StorageBytesOf(const CLSID& clsid, const std::vector<OleElement>& streams) {
  ComPtr<IStorage> root = StorageOf(clsid, streams);
  OleBytes bytes;
  if (root) StgSaveToBytes(root.Get(), &bytes);
  return bytes;
}

}  // namespace zvtest
