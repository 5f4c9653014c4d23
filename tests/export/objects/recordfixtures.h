// Host object records for the readers of the export, built by the export's object
// fixtures: each head form with the field values the reader tests look for.
#pragma once

#include <string>
#include <vector>

#include "hostdoc/objectrecord.h"
#include "tests/export/objectfixtures.h"

namespace rfx {

using fx::Bytes;
using fx::W;
using ofx::PngBytes;

inline Bytes SvgBytes() {
  const std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  return Bytes(s.begin(), s.end());
}

// A 20-byte character entry; its payload, if any, follows it separately, so lengthDelta
// is the payload length it declares.
struct Entry : ofx::CharObject {
  Entry() {
    flags = 0x300;
    scaleX = 50;
    scaleY = 75;
    width = 1000;
    height = 500;
  }
  Bytes Build() const { return ofx::Entry(*this); }
};

// A 42-byte object extension entry.
struct Extension : ofx::CharObject {
  Extension() {
    extWord = 0xABCD1234;
    nameIndex = 3;
    transparency = 128;
    signatureFlag = 1;
    descrIndex = 4;
  }
  Bytes Build() const { return ofx::Extension(*this); }
};

// A 60-byte frame record; lengthDelta is the payload length it declares.
struct Frame : ofx::FrameObject {
  Frame() {
    headWord = 0xCAFE;
    wrap = 3;
    anchor = 7;
    left = -100;
    top = 200;
    width = 3000;
    height = 1500;
    scaleX = 80;
    scaleY = 90;
    flags = 0x28;
    for (u16 k = 0; k < 4; ++k) dist[k] = static_cast<u16>(10 * (k + 1));
    extraValue = 0x11223344;
    nameIndex = 2;
    zOrder = -5;
    transparency = 64;
    signatureFlags = 1;
    descrIndex = 6;
  }
  Bytes Build() const { return ofx::Frame(*this); }
};

// A 36-byte item head, its data and (when tail is set) the 44-byte tail with the texts.
struct Item : ofx::Item {
  Item() {
    wrap = 2;
    left = 100;
    top = 200;
    scaleX = 60;
    scaleY = 70;
    for (u16 k = 0; k < 4; ++k) dist[k] = static_cast<u16>(k + 1);
    extWord = 0x55667788;
    zOrder = 9;
    transparency = 33;
    tailWidth = 2880;
    textPosition = 12;
    horzCode = 0x402;
    vertCode = 0x1000;
    signature = 1;
    name = u"Logo";
  }
  Bytes Build() const { return ofx::MakeItem(*this); }
};

// One tagged record.
inline Bytes Tag(u32 id, const Bytes& body) { return ofx::TaggedRecords({{id, body}}); }
inline Bytes TextTag(u32 id, const std::u16string& text) { return ofx::TaggedRecords({ofx::TextTag(id, text)}); }

struct Picture : ofx::PictureFields {
  Bytes Build() const { return ofx::MakePicture(*this); }
};

inline Bytes Ascii(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

}  // namespace rfx
