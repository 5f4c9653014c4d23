// Host section records built by hand as the record layout says, and host documents
// whose main story has one section per record.
#pragma once

#include <initializer_list>
#include <map>

#include "hostdoc/docdataview.h"
#include "tests/export/exportfixtures.h"
#include "tests/export/stylefixtures.h"

namespace sfx {

using efx::Bytes;
using efx::W;

// One host section record, written as the record layout says: the fixed part, the
// stories of bits 0x1..0x8, the column part, widths, spacings, the border record,
// then the even header and footer (bits 0x80 and 0x8000) with their link words.
struct Rec {
  std::array<i32, 4> distances = {720, 720, 720, 720};  // two header, two footer
  u32 width = 12240;
  u32 height = 15840;
  std::array<i32, 4> margins = {1800, 1440, 1800, 1440};  // left, top, right, bottom
  u32 layout = 0x80000000u + 512 + 0x20;
  std::map<u16, Bytes> stories;  // part bit to block
  std::map<u16, Bytes> objects;  // object-list bit (0x100..0x800, 0x10, 0x20) to its u16 count and items
  std::array<u16, 4> links{};    // of the stories with bits 0x1, 0x2, 0x4, 0x8
  u16 evenHeaderLink = 0;
  u16 evenFooterLink = 0;
  u32 columns = 1;
  u16 separator = 0;
  u32 spacing = 720;
  std::vector<u32> widths;
  std::vector<u32> spacings;
  bool border = false;
  std::array<i32, 4> borderWidths{};  // left, top, right, bottom
  std::array<i32, 4> borderSpaces{};
  std::array<u32, 4> borderColours = {qo::kColorAuto, qo::kColorAuto, qo::kColorAuto, qo::kColorAuto};
  u32 borderFlags = 0x1;
};

inline Bytes Build(const Rec& r) {
  u16 flags = 0;
  W parts;
  for (u16 bit : {0x1, 0x2, 0x4, 0x8}) {
    auto it = r.stories.find(bit);
    if (it == r.stories.end()) continue;
    flags |= bit;
    parts.Add(it->second);
  }
  auto lists = [&](std::initializer_list<u16> bits) {
    for (u16 bit : bits) {
      auto it = r.objects.find(bit);
      if (it == r.objects.end()) continue;
      flags |= bit;
      parts.Add(it->second);
    }
  };
  lists({0x100, 0x200, 0x400, 0x800});
  parts.U32(r.columns).U16(r.separator).Zeros(4).U32(r.spacing).Zeros(14);
  if (!r.widths.empty()) {
    flags |= 0x1000;
    for (u32 w : r.widths) parts.U32(w);
  }
  if (!r.spacings.empty()) {
    flags |= 0x2000;
    for (u32 s : r.spacings) parts.U32(s);
  }
  if (r.border) {
    flags |= 0x4000;
    parts.U16(44);
    for (i32 w : r.borderWidths) parts.U16(static_cast<u32>(w));
    for (i32 s : r.borderSpaces) parts.U16(static_cast<u32>(s));
    for (u32 c : r.borderColours) parts.U32(c);
    parts.U32(r.borderFlags).Zeros(6);
  }
  for (auto [bit, link] : {std::pair<u16, u16>{0x80, r.evenHeaderLink}, {0x8000, r.evenFooterLink}}) {
    auto it = r.stories.find(bit);
    if (it == r.stories.end() && link == 0) continue;
    flags |= bit;
    parts.U16(link);
    if (link == 0) parts.Add(it->second);
  }
  lists({0x10, 0x20});
  W w;
  w.U32(static_cast<u32>(50 + parts.b.size())).U32(50).U16(flags).Zeros(4);
  for (i32 d : r.distances) w.U16(static_cast<u32>(d));
  w.U32(r.width).U32(r.height);
  for (i32 m : r.margins) w.U16(static_cast<u32>(m));
  w.U32(r.layout);
  for (u16 l : r.links) w.U16(l);
  return w.Add(parts.b).b;
}

inline Bytes Story(const std::u16string& text) { return fx::MakeBlock(fx::SimpleBlock(text)); }

// A main story of one paragraph per record, each paragraph ending its section.
inline fx::BlockLayout BodyFor(size_t sections) {
  std::u16string text;
  std::vector<std::array<u32, 3>> entries;
  for (u32 k = 0; k < sections; ++k) {
    if (k) text += u'\n';
    text += u"s" + std::u16string(1, static_cast<char16_t>(u'1' + k));
    entries.push_back({k + 1, 3 * k + 1, 3 * k + 3});
  }
  fx::BlockLayout b = efx::ParagraphBlock(text);
  b.F |= qo::section_flag::kSectionRanges;
  b.sections[qo::kSecSectionRanges] = efx::SectionEntries(entries);
  return b;
}

// A document the export is to refuse, which the verifier refuses too.
inline Bytes BrokenDoc(const std::vector<Rec>& records, const fx::BlockLayout& body) {
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(body)};
  for (const Rec& r : records) d.sections.push_back(Build(r));
  return fx::MakeDoc(d);
}
inline Bytes Doc(const std::vector<Rec>& records, fx::BlockLayout body, Bytes docData = fx::DefaultDocData()) {
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(body)};
  d.docData = std::move(docData);
  for (const Rec& r : records) d.sections.push_back(Build(r));
  const Bytes doc = fx::MakeDoc(d);
  efx::ExpectValidHostDocument(doc);
  return doc;
}
inline Bytes Doc(const std::vector<Rec>& records) { return Doc(records, BodyFor(records.size())); }

// The record's note settings: the document record's tail with its start and format.
// A note is written in the note or the default paragraph style: the record holds one.
inline Bytes DocDataWithNotes(u32 format, u32 start) {
  efx::StyleSpec normal;
  normal.name = u"Normal";
  Bytes data = efx::StyledDocData({normal});
  qo::DocDataView view;
  EXPECT_TRUE(qo::ParseDocDataRecord(data.data() + 4, qo::LoadU32(data.data()), &view));
  const size_t at = static_cast<size_t>(view.noteSettings - data.data());
  qo::StoreU16(data.data() + at + qo::doc_data::kTailNoteStart, start);
  data[at + qo::doc_data::kTailNoteNumberStyle] = static_cast<u8>(format);
  return data;
}

// A one-section body whose first character anchors a footnote.
inline fx::BlockLayout BodyWithFootnote() {
  fx::BlockLayout b = BodyFor(1);
  b.F |= qo::section_flag::kSecondFlagWord;
  b.G |= qo::section_flag2::kNoteEntries;
  // A note without a block of its own: the export writes its mark alone.
  b.sections[qo::kSecNoteEntries] = W().U16(1).U32(1).U32(2).U32(0x04000000).U32(255).U8(60).U32(1).U16(0)
      .U32(0).Zeros(16).b;
  return b;
}

}  // namespace sfx
