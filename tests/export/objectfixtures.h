// Host objects built by hand for the export's object tests: the three head forms (a
// character entry with its extension, a block's frame record, an item with its tail),
// blocks whose text holds object marks, and documents with document-level items and
// header and footer items. Every length a test may damage is a field of its builder.
#pragma once

#include <string>
#include <vector>

#include "hostdoc/objectrecord.h"
#include "tests/export/exportfixtures.h"
#include "tests/export/sectionfixtures.h"

namespace ofx {

using efx::Bytes;
using efx::W;

// A character object: the 20-byte entry, its payload after it, and the block's 42-byte
// extension entry for it.
struct CharObject {
  u32 kind = 0x8000;  // the u32 at 0
  u16 flags = 0;
  u16 scaleX = 100;
  u16 scaleY = 100;
  i16 width = 1440;
  i16 height = 720;
  u16 scale = 0;  // the u16 at 14: both scales when not 0
  Bytes payload;
  i64 lengthDelta = 0;  // added to the payload length the entry declares
  // Extension entry.
  u32 extWord = 0;
  u16 nameIndex = 0;  // 1-based in the block's names, 0 none
  u16 transparency = 0;
  i32 extWidth = 0;   // replace the entry's size when greater than 0
  i32 extHeight = 0;
  u16 signatureFlag = 0;  // bit 0: a signature line without its own picture
  u16 descrIndex = 0;
};

inline Bytes Entry(const CharObject& o) {
  W w;
  w.U32(o.kind).U16(o.flags).U16(o.scaleX).U16(o.scaleY).U16(static_cast<u16>(o.width))
      .U16(static_cast<u16>(o.height)).U16(o.scale).U32(static_cast<u32>(static_cast<i64>(o.payload.size()) + o.lengthDelta));
  static_assert(qo::block_object::kHeadSize == 20);
  return w.Add(o.payload).b;
}

inline Bytes Extension(const CharObject& o) {
  W w;
  w.U32(0).U32(o.extWord).U16(o.nameIndex).U16(o.transparency).U32(static_cast<u32>(o.extWidth))
      .U32(static_cast<u32>(o.extHeight)).U16(o.signatureFlag).U16(o.descrIndex).Zeros(18);
  static_assert(qo::block_object_ext::kSize == 42);
  return w.b;
}

// A block's 60-byte frame record and its payload.
struct FrameObject {
  u32 headWord = 0;
  u16 kind = 0x8000;
  u16 wrap = 0;
  u16 anchor = 0;  // text position inside the block
  i32 left = 0;
  i32 top = 0;
  i32 width = 1440;
  i32 height = 720;
  u16 scaleX = 100;
  u16 scaleY = 100;
  u16 flags = 0;
  u16 dist[4] = {0, 0, 0, 0};
  u32 extraValue = 0;
  u16 nameIndex = 0;
  i32 zOrder = 0;
  u16 transparency = 0;
  u16 signatureFlags = 0;  // bit 0 of the byte at 52: a signature line without its own picture
  u16 descrIndex = 0;
  Bytes payload;
  i64 lengthDelta = 0;
};

inline Bytes Frame(const FrameObject& o) {
  W w;
  w.U32(o.headWord).U16(o.kind).U16(o.wrap).U16(o.anchor).U32(static_cast<u32>(o.left)).U32(static_cast<u32>(o.top))
      .U32(static_cast<u32>(o.width)).U32(static_cast<u32>(o.height)).U16(o.scaleX).U16(o.scaleY).U16(o.flags);
  for (u16 d : o.dist) w.U16(d);
  w.U32(o.extraValue).U16(o.nameIndex).U32(static_cast<u32>(o.zOrder)).U16(o.transparency).U16(o.signatureFlags)
      .U16(o.descrIndex).U32(static_cast<u32>(static_cast<i64>(o.payload.size()) + o.lengthDelta));
  static_assert(qo::block_frame::kHeadSize == 60);
  return w.Add(o.payload).b;
}

// An item of a header or footer slot or of the document: the 36-byte head, the data,
// then the 44-byte tail with its name and description.
struct Item {
  u16 kind = 0x8000;
  u16 wrap = 0;
  i16 left = 0;
  u32 top = 0;  // the u16 at 10 alone when flags has 0x1000
  i16 width = 1440;
  i16 height = 720;
  u16 scaleX = 100;
  u16 flags = 0;
  u16 scaleY = 100;
  u16 dist[4] = {0, 0, 0, 0};
  Bytes data;
  bool tail = true;
  u32 extWord = 0;  // the tail's u32 at 4
  i32 zOrder = 0;
  u16 transparency = 0;
  i32 tailWidth = 0;  // replace the head's size when greater than 0
  i32 tailHeight = 0;
  u32 textPosition = 1;  // of a document-level item
  u16 horzCode = 0;      // placement words at 30 and 32
  u16 vertCode = 0;
  u8 signature = 0;  // bit 0: a signature line without its own picture
  std::u16string name;
  std::u16string description;
  bool terminated = true;  // false: the name and description lengths leave out the terminator
  u32 nameUnits = 0;       // replace the name and description lengths when not 0
  u16 descrUnits = 0;
  i64 tailDelta = 0;       // added to the tail length T the head declares
  i64 lengthDelta = 0;     // added to the payload length the head declares
};

inline Bytes ItemTail(const Item& o) {
  const u32 extra = o.terminated ? 1 : 0;
  const u32 n1 = o.nameUnits ? o.nameUnits : o.name.empty() ? 0 : static_cast<u32>(o.name.size()) + extra;
  const u32 n2 = o.descrUnits ? o.descrUnits : o.description.empty() ? 0 : static_cast<u32>(o.description.size()) + extra;
  W w;
  w.U32(0).U32(o.extWord).U32(n1).U32(static_cast<u32>(o.zOrder)).U16(o.transparency)
      .U32(static_cast<u32>(o.tailWidth)).U32(static_cast<u32>(o.tailHeight)).U32(o.textPosition).U16(o.horzCode)
      .U16(o.vertCode).U8(o.signature).U8(0).U16(n2).Zeros(6);
  static_assert(qo::page_item_ext::kSize == 44);
  for (const std::u16string* s : {&o.name, &o.description}) {
    if (s->empty()) continue;
    for (char16_t c : *s) w.U16(c);
    if (o.terminated) w.U16(0);
  }
  return w.b;
}

inline Bytes MakeItem(const Item& o) {
  const Bytes tail = o.tail ? ItemTail(o) : Bytes();
  const i64 payload = static_cast<i64>(o.data.size() + tail.size());
  W w;
  w.U32(static_cast<u32>(static_cast<i64>(tail.size()) + o.tailDelta)).U16(o.kind).U16(o.wrap)
      .U16(static_cast<u16>(o.left)).U32(o.top).U16(static_cast<u16>(o.width)).U16(static_cast<u16>(o.height))
      .U16(o.scaleX).U16(o.flags).U32(static_cast<u32>(payload + o.lengthDelta)).U16(o.scaleY);
  for (u16 d : o.dist) w.U16(d);
  static_assert(qo::page_item::kHeadSize == 36);
  return w.Add(o.data).Add(tail).b;
}

// A block whose text holds object marks (U+0001), one character object per mark, with
// its extension entries, frame records and names. Paragraphs end at each LF.
struct ObjectBlock {
  std::u16string text;
  std::vector<CharObject> objects;
  bool extensions = true;  // the block has the extension section
  std::vector<FrameObject> frames;
  std::vector<std::u16string> names;  // the block's name section, index 1 first
};

inline fx::BlockLayout Layout(const ObjectBlock& b) {
  fx::BlockLayout s = efx::ParagraphBlock(b.text);
  s.counts[4] = static_cast<u32>(b.objects.size());
  if (!b.objects.empty()) {
    W entries;
    W ext;
    for (const CharObject& o : b.objects) {
      entries.Add(Entry(o));
      ext.Add(Extension(o));
    }
    s.sections[qo::kSecObjects] = entries.b;
    if (b.extensions) {
      s.F |= qo::section_flag::kObjectExt;
      s.sections[qo::kSecObjectExt] = ext.b;
    }
  }
  if (!b.frames.empty()) {
    s.F |= qo::section_flag::kFrames;
    W w;
    w.U16(static_cast<u32>(b.frames.size()));
    for (const FrameObject& f : b.frames) w.Add(Frame(f));
    s.sections[qo::kSecFrames] = w.b;
  }
  if (!b.names.empty()) {
    s.F |= qo::section_flag::kNames;
    W w;
    w.U16(static_cast<u32>(b.names.size()));
    for (const auto& n : b.names) w.Wide(n);
    s.sections[qo::kSecNames] = w.b;
  }
  return s;
}
inline Bytes MakeObjectBlock(const ObjectBlock& b) { return fx::MakeBlock(Layout(b)); }

// The object list of a header or footer story in a section record: u16 count, items.
inline Bytes ItemList(const std::vector<Item>& items) {
  W w;
  w.U16(static_cast<u32>(items.size()));
  for (const Item& i : items) w.Add(MakeItem(i));
  return w.b;
}

// Section record bits of the header and footer stories and of their object lists.
namespace story_bit {
constexpr u16 kDefaultHeader = 0x0001;
constexpr u16 kFirstHeader = 0x0002;
constexpr u16 kDefaultFooter = 0x0004;
constexpr u16 kFirstFooter = 0x0008;
constexpr u16 kEvenHeader = 0x0080;
constexpr u16 kEvenFooter = 0x8000;
}  // namespace story_bit
// The object-list bit of a story bit.
constexpr u16 ObjectListBit(u16 storyBit) {
  switch (storyBit) {
    case story_bit::kDefaultHeader: return 0x0100;
    case story_bit::kFirstHeader: return 0x0200;
    case story_bit::kDefaultFooter: return 0x0400;
    case story_bit::kFirstFooter: return 0x0800;
    case story_bit::kEvenHeader: return 0x0010;
    default: return 0x0020;
  }
}

// A section with a header or footer story holding items.
inline void AddStory(sfx::Rec& r, u16 storyBit, const Bytes& block, const std::vector<Item>& items = {}) {
  r.stories[storyBit] = block;
  if (!items.empty()) r.objects[ObjectListBit(storyBit)] = ItemList(items);
}

// A document: its main story's blocks, its document-level items and its sections.
struct ObjectDoc {
  std::vector<Bytes> blocks;
  std::vector<Item> items;
  std::vector<sfx::Rec> sections = {sfx::Rec()};
  Bytes docData = fx::DefaultDocData();
};

inline Bytes MakeObjectDoc(const ObjectDoc& d) {
  fx::DocLayout s;
  s.blocks = d.blocks;
  for (const Item& i : d.items) s.objects.push_back(MakeItem(i));
  s.docData = d.docData;
  for (const sfx::Rec& r : d.sections) s.sections.push_back(sfx::Build(r));
  return fx::MakeDoc(s);
}

// A one-block document around one object block.
inline Bytes DocWith(const ObjectBlock& b, const std::vector<Item>& items = {}) {
  ObjectDoc d;
  d.blocks = {MakeObjectBlock(b)};
  d.items = items;
  return MakeObjectDoc(d);
}

// A picture record of a given version and file type around the picture bytes.
inline Bytes Picture(const Bytes& bytes, const char* type = "png", u16 version = 220) {
  Bytes p = fx::PictureRecord(bytes, type);
  qo::StoreU16(p.data() + qo::picture_record::kMagic, version);
  return p;
}

// Tagged records {tag, bytes}, text records given as UTF-16 with their terminator.
struct Tag {
  u32 tag = 0;
  Bytes bytes;
};
inline Tag TextTag(u32 tag, const std::u16string& text) { return {tag, fx::WideBytes(text, true)}; }
inline Bytes TaggedRecords(const std::vector<Tag>& tags) {
  W w;
  for (const Tag& t : tags) w.U32(t.tag).U32(static_cast<u32>(t.bytes.size())).U32(0).Add(t.bytes);
  return w.b;
}

// A picture record: head with the file type, the 8-bit name, extra bytes, then body.
// With a trailer, the body is the picture and tail the tagged tail after it.
struct PictureFields {
  u16 version = 220;
  const char* type = "png";
  Bytes name;
  u16 extra = 0;
  Bytes body;
  bool trailer = false;
  Bytes tail;
};
inline Bytes MakePicture(const PictureFields& p) {
  W w;
  w.U16(0).U16(p.version).U32(0).U16(100).U16(100).U32(0).U16(static_cast<u32>(p.name.size())).U16(p.extra);
  const size_t typeLength = p.type != nullptr ? std::char_traits<char>::length(p.type) : 0;
  for (size_t i = 0; i < 4; ++i) w.U8(i < 3 && i < typeLength ? static_cast<u8>(p.type[i]) : 0);
  w.Add(p.name).U16(0).Zeros(p.extra).Add(p.body);
  if (p.trailer) {
    const u32 end = static_cast<u32>(w.b.size());
    w.Add(p.tail);
    for (u8 m : qo::picture_record::kTrailerMarker) w.U8(m);
    w.U32(end).U32(static_cast<u32>(p.tail.size())).Zeros(qo::picture_record::kTrailerSize - 24);
  }
  qo::StoreU32(w.b.data() + qo::picture_record::kLength, static_cast<u32>(w.b.size()));
  return w.b;
}
inline Bytes PictureWithTail(const Bytes& bytes, const char* type, const std::vector<Tag>& tags) {
  PictureFields p;
  p.type = type;
  p.body = bytes;
  p.trailer = true;
  p.tail = TaggedRecords(tags);
  return MakePicture(p);
}

// A few bytes that begin like a PNG file.
inline Bytes PngBytes() { return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'}; }

}  // namespace ofx
