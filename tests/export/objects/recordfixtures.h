// Hand-built host object records for the readers of the export: the head forms, tagged
// records and picture records with a trailer.
#pragma once

#include <string>
#include <vector>

#include "../../hostdoc/fixtures.h"
#include "hostdoc/objectrecord.h"

namespace ofx {

using fx::Bytes;
using fx::W;

// The start of a PNG file; the readers look at no more than its signature.
inline Bytes PngBytes() { return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'}; }
inline Bytes SvgBytes() {
  const std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  return Bytes(s.begin(), s.end());
}

// A 20-byte character entry.
struct Entry {
  u32 kind = 0x8000;
  u16 flags = 0x300;
  u16 scaleX = 50;
  u16 scaleY = 75;
  i32 width = 1000;
  i32 height = 500;
  u16 commonScale = 0;
  u32 dataLength = 0;
  Bytes Build() const {
    return W().U32(kind).U16(flags).U16(scaleX).U16(scaleY).U16(static_cast<u32>(width))
        .U16(static_cast<u32>(height)).U16(commonScale).U32(dataLength).b;
  }
};

// A 42-byte object extension entry.
struct Extension {
  u32 extra = 0xABCD1234;
  u16 nameIndex = 3;
  u16 transparency = 128;
  i32 width = 0;
  i32 height = 0;
  u16 headOnly = 1;
  u16 descrIndex = 4;
  Bytes Build() const {
    return W().U32(0).U32(extra).U16(nameIndex).U16(transparency).U32(static_cast<u32>(width))
        .U32(static_cast<u32>(height)).U16(headOnly).U16(descrIndex).Zeros(18).b;
  }
};

// A 60-byte frame record.
struct Frame {
  u16 kind = 0x8000;
  u16 wrap = 3;
  u16 anchor = 7;
  i32 left = -100, top = 200, width = 3000, height = 1500;
  u16 scaleX = 80, scaleY = 90, flags = 0x28;
  u16 dist[4] = {10, 20, 30, 40};
  u32 extra = 0x11223344;
  u16 nameIndex = 2;
  i32 zOrder = -5;
  u16 transparency = 64;
  u16 signature = 1;
  u16 descrIndex = 6;
  u32 dataLength = 0;
  Bytes Build() const {
    W w;
    w.U32(0xCAFE).U16(kind).U16(wrap).U16(anchor).U32(static_cast<u32>(left)).U32(static_cast<u32>(top))
        .U32(static_cast<u32>(width)).U32(static_cast<u32>(height)).U16(scaleX).U16(scaleY).U16(flags);
    for (u16 d : dist) w.U16(d);
    w.U32(extra).U16(nameIndex).U32(static_cast<u32>(zOrder)).U16(transparency).U16(signature).U16(descrIndex)
        .U32(dataLength);
    return w.b;
  }
};

// A 36-byte item head, its data and (when tail is set) the 44-byte tail with the texts.
struct Item {
  u16 kind = 0x8000;
  u16 wrap = 2;
  i16 left = 100;
  u32 top = 200;
  i16 width = 1440;
  i16 height = 720;
  u16 scaleX = 60, scaleY = 70, flags = 0;
  u16 dist[4] = {1, 2, 3, 4};
  Bytes data;
  bool tail = true;
  u32 extra = 0x55667788;
  i32 zOrder = 9;
  u16 transparency = 33;
  i32 tailWidth = 2880;
  i32 tailHeight = 0;
  u32 anchor = 12;
  u16 horzCode = 0x402;
  u16 vertCode = 0x1000;
  u8 signature = 1;
  std::u16string name = u"Logo";
  std::u16string description;
  // Overrides of the counts (0: from the texts).
  u32 nameUnits = 0;
  u16 descrUnits = 0;
  Bytes Build() const {
    W t;
    if (tail) {
      const u32 n1 = nameUnits ? nameUnits : static_cast<u32>(name.size() + 1);
      const u32 n2 = descrUnits ? descrUnits : (description.empty() ? 0 : static_cast<u32>(description.size() + 1));
      t.Zeros(4).U32(extra).U32(n1).U32(static_cast<u32>(zOrder)).U16(transparency)
          .U32(static_cast<u32>(tailWidth)).U32(static_cast<u32>(tailHeight)).U32(anchor).U16(horzCode)
          .U16(vertCode).U8(signature).U8(0).U16(n2).Zeros(6);
      t.Wide(name);
      if (!description.empty()) t.Wide(description);
    }
    W w;
    w.U32(static_cast<u32>(t.b.size())).U16(kind).U16(wrap).U16(static_cast<u16>(left)).U32(top)
        .U16(static_cast<u16>(width)).U16(static_cast<u16>(height)).U16(scaleX).U16(flags)
        .U32(static_cast<u32>(data.size() + t.b.size())).U16(scaleY);
    for (u16 d : dist) w.U16(d);
    return w.Add(data).Add(t.b).b;
  }
};

// One tagged record.
inline Bytes Tag(u32 id, const Bytes& body) { return W().U32(id).U32(static_cast<u32>(body.size())).U32(0).Add(body).b; }
inline Bytes TextTag(u32 id, const std::u16string& text) { return Tag(id, fx::WideBytes(text, true)); }

// A picture record: head with the file type, the 8-bit name, extra bytes, then body.
// With a trailer, the body is the picture and tail the tagged tail after it.
struct Picture {
  u16 version = 220;
  const char* type = "png";
  Bytes name;
  u16 extra = 0;
  Bytes body;
  bool trailer = false;
  Bytes tail;
  Bytes Build() const {
    W w;
    w.U16(0).U16(version).U32(0).U16(100).U16(100).U32(0).U16(static_cast<u32>(name.size())).U16(extra);
    const size_t typeLength = type != nullptr ? std::char_traits<char>::length(type) : 0;
    for (size_t i = 0; i < 4; ++i) w.U8(i < 3 && i < typeLength ? static_cast<u8>(type[i]) : 0);
    w.Add(name).U16(0).Zeros(extra).Add(body);
    if (trailer) {
      const u32 e = static_cast<u32>(w.b.size());
      w.Add(tail);
      for (u8 m : qo::picture_record::kTrailerMarker) w.U8(m);
      w.U32(e).U32(static_cast<u32>(tail.size())).Zeros(qo::picture_record::kTrailerSize - 24);
    }
    qo::StoreU32(w.b.data() + qo::picture_record::kLength, static_cast<u32>(w.b.size()));
    return w.b;
  }
};

inline Bytes Ascii(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

}  // namespace ofx
