// Hand-built host blocks and documents for the host format tests.
#pragma once

// GCC 12 reports false overreads on vectors grown byte by byte from empty; clang
// knows neither the warnings nor the fault.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overread"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif

#include <map>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/docdata.h"
#include "hostdoc/records.h"
#include "hostdoc/template.h"
#include "platform/bytes.h"

namespace fx {

using Bytes = std::vector<u8>;

struct W {
  Bytes b;
  W& U8(u32 v) {
    b.push_back(static_cast<u8>(v));
    return *this;
  }
  W& U16(u32 v) {
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
    return *this;
  }
  W& U32(u32 v) { return U16(v & 0xFFFF).U16(v >> 16); }
  W& U64(u64 v) { return U32(static_cast<u32>(v)).U32(static_cast<u32>(v >> 32)); }
  W& Add(const Bytes& x) {
    b.insert(b.end(), x.begin(), x.end());
    return *this;
  }
  W& Zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  W& Wide(const std::u16string& s) {
    for (char16_t c : s) U16(c);
    return U16(0);
  }
};

inline Bytes Run(u32 format, u32 start, u32 length, u32 field = 0, u32 kind = 0) {
  return W().U16(format).U16(start).U16(length).U16(0).U32(qo::kColorAuto).U16(field).U8(0).U8(kind)
      .U32(qo::kColorNoBackground).b;
}
inline Bytes RunExt(u32 style = 0) { return W().U16(style).Zeros(11).U16(100).U16(0).U8(0).b; }
inline Bytes CharFormat(i32 height = -200, const char* face = "") {
  W w;
  w.U16(static_cast<u32>(height)).Zeros(6).U16(400).Zeros(6).U8(2).U8(0x12);
  size_t i = 0;
  for (; face[i]; ++i) w.U8(static_cast<u8>(face[i]));
  w.Zeros(32 - i);
  return w.b;
}
inline Bytes CharFormatExt(const std::u16string& face = u"Arial") {
  W w;
  w.Zeros(16);
  for (char16_t c : face) w.U16(c);
  w.Zeros(64 - 2 * face.size());
  return w.b;
}
inline Bytes Paragraph(u32 format, u32 start, u32 end) { return W().U16(format).U16(start).U16(end).b; }
inline Bytes ParagraphExt(u32 style) { return W().Zeros(16).U16(style).b; }
inline Bytes ParaFormat(u32 flags = 0) {
  W w;
  w.U16(flags).Zeros(10).U16(100).U16(0x0220).U16(15).U16(0);
  for (int k = 0; k < 14; ++k) w.U8(1).U16(0x7FFF);
  return w.b;
}
inline Bytes ParaFormatExt() { return W().U16(1).Zeros(22).U32(qo::kColorAuto).U32(qo::kColorNoBackground).b; }
inline Bytes Leaders(u32 outline = 0) { return W().U8(outline).Zeros(31).b; }
inline Bytes CellFormat() { return W().Zeros(16).U32(qo::kColorNoBackground).U8(0).U8(5).U16(0).Zeros(4).b; }
inline Bytes CellFormatExt() {
  return W().Zeros(4).U32(qo::kColorAuto).U32(qo::kColorAuto).U32(qo::kColorAuto).U32(qo::kColorAuto).Zeros(32).b;
}
inline Bytes Table(u32 rows, u32 columns, const std::vector<std::pair<u32, u32>>& cells) {
  W w;
  w.U16(rows).U16(columns).Zeros(8);
  u32 left = 0;
  for (auto [start, end] : cells) {
    w.U16(start).U16(end).U32(left).U32(1440).U16(1).U16(0).U16(0);
    left += 1440;
  }
  return w.b;
}
inline Bytes FieldData(u32 id, u32 kind, const Bytes& data, u32 value = 0) {
  return W().U16(id).U8(kind).Zeros(3).U32(value).U32(static_cast<u32>(data.size())).Add(data).b;
}
inline Bytes WideBytes(const std::u16string& s, bool nul = false) {
  W w;
  for (char16_t c : s) w.U16(c);
  if (nul) w.U16(0);
  return w.b;
}
inline Bytes CharRange(u32 start, u32 end, u32 name, u32 flags = 1, u32 color = 255) {
  return W().U32(start).U32(end).U16(flags).U32(color).U8(60).Zeros(4).U16(name).Zeros(16).b;
}

// A block: its text, its counts c1..c8 and flags, and the bytes of each present
// section (a counted section's bytes include its u16 count).
struct BlockLayout {
  std::u16string text;
  Bytes text8;
  bool eightBit = false;
  u32 counts[8] = {1, 1, 1, 1, 0, 0, 0, 0};
  u32 F = 0;
  u32 G = 0;
  std::map<qo::BlockSection, Bytes> sections;
  i64 lengthDelta = 0;
};

inline Bytes MakeBlock(const BlockLayout& s) {
  W body;
  for (u32 sec = qo::kSecRuns; sec < qo::kBlockSectionCount; ++sec) {
    auto it = s.sections.find(static_cast<qo::BlockSection>(sec));
    if (it != s.sections.end()) body.Add(it->second);
    if (sec == qo::kSecRangeRecords && (s.F & qo::section_flag::kSecondFlagWord)) body.U16(s.G);
  }
  W w;
  if (s.eightBit) {
    w.U32(static_cast<u32>(s.text8.size()));
    w.Add(s.text8).U8(0);
  } else {
    w.U32(static_cast<u32>(s.text.size()) | (qo::kBlockTextWide << 16));
    for (char16_t c : s.text) w.U16(c);
    w.U16(0);
  }
  w.U32(static_cast<u32>(18 + body.b.size() + s.lengthDelta));
  for (u32 c : s.counts) w.U16(c);
  w.U16(s.F);
  w.Add(body.b);
  return w.b;
}

// One run, one format with its extension, one paragraph over the whole text.
inline BlockLayout SimpleBlock(const std::u16string& text) {
  BlockLayout s;
  s.text = text;
  const u32 n = static_cast<u32>(text.size());
  s.F = qo::section_flag::kCharFormatExt;
  s.sections[qo::kSecRuns] = Run(1, 1, n);
  s.sections[qo::kSecCharFormats] = CharFormat();
  s.sections[qo::kSecParagraphs] = Paragraph(1, 1, n + 1);
  s.sections[qo::kSecParaFormats] = ParaFormat();
  s.sections[qo::kSecCharFormatExt] = CharFormatExt();
  return s;
}

inline Bytes TemplateBlock() { return Bytes(qo::EmptyBlockTemplate(), qo::EmptyBlockTemplate() + qo::kEmptyBlockSize); }

inline Bytes DefaultDocData(bool tail = true) {
  qo::CDocData d;
  if (tail) d.EnableTail();
  return d.Serialize();
}

// A section record with no headers: fixed part, column part and border part.
inline Bytes SectionRecord(const std::vector<std::pair<u16, Bytes>>& blocks = {}, i64 sizeDelta = 0) {
  u16 flags = 0x4000;
  Bytes blockBytes;
  for (const auto& [bit, b] : blocks) {
    flags |= bit;
    blockBytes.insert(blockBytes.end(), b.begin(), b.end());
  }
  W parts;
  parts.Add(blockBytes);
  parts.U32(1).U16(0).Zeros(4).U32(720).Zeros(14);
  parts.U16(44).Zeros(16).U32(qo::kColorAuto).U32(qo::kColorAuto).U32(qo::kColorAuto).U32(qo::kColorAuto).U32(0).Zeros(6);
  W w;
  w.U32(static_cast<u32>(50 + parts.b.size() + sizeDelta)).U32(50).U16(flags).Zeros(4);
  w.U16(720).U16(720).U16(720).U16(720).U32(12240).U32(15840).U16(1800).U16(1440).U16(1800).U16(1440);
  w.U32(0x80000000u + 512 + 0x20 + 0x800).Zeros(8);
  w.Add(parts.b);
  return w.b;
}

// A picture record of the embedded form: head with scales 100 and the file type, then
// the picture bytes.
inline Bytes PictureRecord(const Bytes& picture, const char* type = "png") {
  W w;
  w.U16(0).U16(220).U32(static_cast<u32>(26 + picture.size())).U16(100).U16(100).U32(0).U16(0).U16(0);
  // Up to three letters, zero-padded: a shorter type is not read past its end.
  size_t n = 0;
  for (; n < 3 && type[n]; ++n) w.U8(static_cast<u8>(type[n]));
  w.Zeros(4 - n).U16(0).Add(picture);
  return w.b;
}

// A picture record of the linked form: the name in a one-byte code page (ASCII here)
// and in UTF-16, scales 100, no file type.
inline Bytes LinkedPictureRecord(const std::u16string& name) {
  W w;
  w.U16(0).U16(220).U32(static_cast<u32>(name.size() * 3 + 52)).U16(100).U16(100).U32(0);
  w.U16(static_cast<u32>(name.size())).U16(0).U32(0);
  for (char16_t c : name) w.U8(c);
  w.U16(0).U32(1).U32(static_cast<u32>(2 * name.size() + 2)).U32(0).Wide(name).Zeros(12);
  return w.b;
}

// An OLE item holding the storage bytes, with its size in device pixels.
inline Bytes OleItem(u32 number, const Bytes& storage, u32 width, u32 height) {
  W w;
  w.U32(static_cast<u32>(54 + storage.size())).U16(0xFFFF).U16(0).U16(10);
  for (char c : std::string("CZvobjItem")) w.U8(static_cast<u8>(c));
  w.U32(256).U32(number).U32(1).U16(0).U16(1).U16(0).U32(static_cast<u32>(storage.size())).Add(storage);
  return w.U32(0).U32(0).U32(width).U32(height).b;
}

// The data block of a chart, barcode or drawing.
inline Bytes DataBlock(const Bytes& data, u32 version = 100) {
  return W().U32(version).U32(16).U32(static_cast<u32>(data.size())).U32(0).Add(data).b;
}

// A page item of the object area: head, data, extension, one name.
inline Bytes PageItem(u32 kind, const Bytes& data, const std::u16string& name) {
  W ext;
  ext.Zeros(8).U32(static_cast<u32>(name.size() + 1)).U32(1).U16(0).U32(1440).U32(720).U32(1).U16(0).U16(0).U16(0).U16(0).Zeros(6);
  ext.Wide(name);
  W w;
  w.U32(static_cast<u32>(ext.b.size())).U16(kind).U16(3).U16(100).U32(200).U16(1440).U16(720).U16(100).U16(0);
  w.U32(static_cast<u32>(data.size() + ext.b.size())).U16(100).Zeros(8);
  w.Add(data).Add(ext.b);
  return w.b;
}

struct DocLayout {
  std::vector<Bytes> blocks;
  std::vector<Bytes> objects;
  Bytes docData = DefaultDocData();
  std::vector<Bytes> sections;
  u32 zeroWord = 0;
  Bytes trailing;
  Bytes gapBeforeObjects;
};

inline Bytes MakeDoc(const DocLayout& s) {
  W body;
  for (const auto& b : s.blocks) body.Add(b);
  body.Add(s.gapBeforeObjects);
  const u32 objectOffset = s.objects.empty() ? 0 : static_cast<u32>(14 + body.b.size());
  for (const auto& o : s.objects) body.Add(o);
  body.U32(s.zeroWord).Add(s.docData).U16(static_cast<u32>(s.sections.size()));
  for (const auto& x : s.sections) body.Add(x);
  body.Add(s.trailing);
  W w;
  w.U16(qo::kHostDocVersion).U16(static_cast<u32>(s.blocks.size())).U32(14).U16(static_cast<u32>(s.objects.size()))
      .U32(objectOffset);
  return w.Add(body.b).b;
}

inline Bytes Doc(const std::vector<Bytes>& blocks) {
  DocLayout s;
  s.blocks = blocks;
  return MakeDoc(s);
}

// The result code a call raises; 0 when it returns.
template <class F>
u32 CodeOf(F&& f) {
  try {
    f();
  } catch (const qo::exception& e) {
    return e.code;
  }
  return 0;
}

// A block with every optional section, a nested frame document and a note entry.
BlockLayout RichBlock();
// A document around RichBlock with an object record and a section with a header.
Bytes RichDocument();

}  // namespace fx
