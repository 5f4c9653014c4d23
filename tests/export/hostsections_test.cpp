// The host section list reader over hand-built section records, and which slot of an
// exported section each host story lands in.
#include "export/hostsections.h"

#include <gtest/gtest.h>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "platform/bytes.h"
#include "tests/export/exportfixtures.h"

namespace {

using namespace efx;
using qo::HostSection;
using qo::LoadI16;
using qo::LoadU16;
using qo::LoadU32;

// A record: fixed part of fixedSize bytes (flags, links), then the given parts.
Bytes Record(u32 fixedSize, u16 partFlags, const Bytes& parts, std::array<u16, 4> links = {}, i64 sizeDelta = 0) {
  // With fixedSize 50 the fields fall at these offsets: total size 0, fixed size 4, part flags 8,
  // four u16 from 14, two u32 at 22 and 26, four margins from 30, a flag word at 38, four links
  // from 42. The tests below read by these offsets, so a field inserted here shifts their checks.
  W fixed;
  fixed.U32(0).U32(fixedSize).U16(partFlags).Zeros(4).U16(300).U16(400).U16(500).U16(600).U32(12240).U32(15840)
      .U16(1000).U16(1100).U16(1200).U16(1300).U32(0x80000000u + 512);
  for (u16 l : links) fixed.U16(l);
  // A size below 50 cuts fields off the end: 30 keeps those up to the u32 at 26 and drops the
  // margins, the flag word and the links.
  fixed.b.resize(fixedSize, 0);
  W w;
  w.Add(fixed.b).Add(parts);
  // The total is known only once the parts are in. A sizeDelta other than 0 makes the record state
  // more or less than it holds: 50 + 28 bytes with -60 state 18, less than the fixed part alone.
  qo::StoreU32(w.b.data(), static_cast<u32>(static_cast<i64>(w.b.size()) + sizeDelta));
  return w.b;
}
Bytes Columns(u32 count, u32 spacing = 720) { return W().U32(count).U16(0).Zeros(4).U32(spacing).Zeros(14).b; }
Bytes Border(u32 size) {
  W w;
  w.U16(size).Zeros(size - 2);
  return w.b;
}
Bytes ObjectList(u32 count, u32 body = 4) {
  W w;
  w.U16(count);
  // Each object is a 36-byte head with the body's length at 22, then the body: 40 bytes at the
  // default, so ObjectList(2) takes 2 + 80 = 82.
  for (u32 i = 0; i < count; ++i) w.Zeros(22).U32(body).Zeros(10).Zeros(body);
  return w.b;
}

// What a reading left: code stays 0 when nothing was thrown, end stays null when something was.
// Story and border pointers lead into the bytes read, so the tests check them as offsets from
// base.
struct Read {
  u32 code = 0;
  std::vector<HostSection> sections;
  const u8* end = nullptr;
  const u8* base = nullptr;
};
Read ReadList(const Bytes& bytes, u32 count) {
  Read r;
  r.base = bytes.data();
  try {
    r.end = qo::ReadHostSectionList(r.sections, bytes.data(), count, bytes.data() + bytes.size());
  } catch (const qo::exception& e) {
    r.code = e.code;
  }
  return r;
}

TEST(HostSectionList, EdgeCases) {
  const Bytes block = fx::TemplateBlock();
  struct Case {
    const char* name;
    Bytes bytes;
    u32 count;
    u32 code;
  };
  // Two codes tell the failures apart. A part that overruns its own record's total gives 9: the
  // object list needs 50 + 82 = 132 bytes, but the record states 124. A record that overruns the
  // bytes given gives 1: 78 are there and 88 are stated, or a second record is asked for where the
  // first ends the data.
  const Case cases[] = {
      {"import's record", fx::SectionRecord(), 1, 0},
      {"short fixed part", Record(30, 0, Columns(1)), 1, 0},
      {"ends after its stories", Record(50, 0x0001, block), 1, 0},
      {"linked default header", Record(50, 0, Columns(1), {2, 0, 0, 0}), 1, 0},
      {"border of size 40", Record(50, 0x4000 | 0x0080, W().Add(Columns(1)).Add(Border(40)).U16(0).Add(block).b), 1,
       0},
      {"even header inline", Record(50, 0x4000 | 0x0080, W().Add(Columns(1)).Add(Border(44)).U16(0).Add(block).b), 1,
       0},
      {"even footer linked", Record(50, 0x4000 | 0x8000, W().Add(Columns(1)).Add(Border(44)).U16(3).b), 1, 0},
      {"object list", Record(50, 0x0100, W().Add(ObjectList(2)).Add(Columns(1)).b), 1, 0},
      {"object list longer than the record", Record(50, 0x0100, ObjectList(2), {}, -8), 1, 9},
      {"column widths longer than the record", Record(50, 0x1000, Columns(3), {}, 0), 1, 9},
      {"column spacings longer than the record", Record(50, 0x2000, W().Add(Columns(3)).U32(1).b), 1, 9},
      {"fixed part beyond the record", Record(50, 0, Columns(1), {}, -60), 1, 9},
      {"block past the record's end", Record(50, 0x0001, block, {}, -10), 1, 9},
      {"record beyond the document", Record(50, 0, Columns(1), {}, 10), 1, 1},
      {"second record missing", fx::SectionRecord(), 2, 1},
  };
  for (const Case& c : cases) {
    const Read r = ReadList(c.bytes, c.count);
    EXPECT_EQ(r.code, c.code) << c.name;
  }
}

TEST(HostSectionList, FieldsOfTheEntries) {
  const Bytes block = fx::TemplateBlock();
  {
    // Defaults fill what a short fixed part lacks: the margins are "not given".
    const Read r = ReadList(Record(30, 0, Columns(1)), 1);
    ASSERT_EQ(r.sections.size(), 1u);
    const u8* f = r.sections[0].fixed.data();
    EXPECT_EQ(LoadU32(f + 22), 12240u);
    EXPECT_EQ(LoadI16(f + 30), -1);
    EXPECT_EQ(LoadI16(f + 36), -1);
    EXPECT_EQ(LoadU32(f + 38), 0u);
  }
  {
    const Read r = ReadList(Record(50, 0x0001, block), 1);
    const HostSection& s = r.sections[0];
    EXPECT_EQ(s.stories[qo::host_story::kDefaultHeader].story, r.base + 50);
    // This record has no column part, so the reader supplies one column. The 0x20 is its doing
    // too: Record writes 0x80000200 at 38, which lacks that bit.
    EXPECT_EQ(LoadU32(s.columns.data()), 1u) << "one column";
    EXPECT_TRUE(LoadU32(s.fixed.data() + 38) & 0x20) << "equal-width columns";
  }
  {
    const Read r = ReadList(Record(50, 0, Columns(1), {2, 0, 0, 0}), 1);
    EXPECT_EQ(r.sections[0].stories[qo::host_story::kDefaultHeader].story, nullptr);
    EXPECT_EQ(r.sections[0].stories[qo::host_story::kDefaultHeader].link, 2u);
  }
  {
    // A border record of size 40 is dropped with everything after it.
    const Read r = ReadList(Record(50, 0x4000 | 0x0080, W().Add(Columns(1)).Add(Border(40)).U16(0).Add(block).b), 1);
    const HostSection& s = r.sections[0];
    // The bit is cleared in the entry's own fixed part, so the flags agree with the null
    // pageBorder. The even header stays null although 0x0080 was set and its block is there.
    EXPECT_FALSE(LoadU16(s.fixed.data() + 8) & 0x4000);
    EXPECT_EQ(s.pageBorder, nullptr);
    EXPECT_EQ(s.stories[qo::host_story::kEvenHeader].story, nullptr);
  }
  {
    const Bytes rec = Record(50, 0x4000 | 0x0080, W().Add(Columns(1)).Add(Border(44)).U16(0).Add(block).b);
    const Read r = ReadList(rec, 1);
    const HostSection& s = r.sections[0];
    // The offsets add up part by part: 50 for the fixed part and 28 for the columns put the border
    // at 78; its 44 bytes and a u16 link put the story at 124. A link of 0 means the block follows
    // inline; the linked footer in EdgeCases has 3 there and no block.
    EXPECT_EQ(s.pageBorder, r.base + 50 + 28);
    EXPECT_EQ(s.stories[qo::host_story::kEvenHeader].story, r.base + 50 + 28 + 44 + 2);
  }
  {
    const Read r = ReadList(Record(50, 0x0100, W().Add(ObjectList(2)).Add(Columns(1)).b), 1);
    EXPECT_EQ(r.sections[0].stories[qo::host_story::kDefaultHeader].objectCount, 2u);
    EXPECT_EQ(r.sections[0].totalObjectCount, 2u);
  }
  {
    // The next record starts at the total size, whatever the walk used.
    Bytes two = Record(50, 0, W().Add(Columns(4)).Zeros(12).b);
    const Bytes second = Record(50, 0, Columns(2, 360));
    two.insert(two.end(), second.begin(), second.end());
    const Read r = ReadList(two, 2);
    ASSERT_EQ(r.sections.size(), 2u);
    EXPECT_EQ(LoadU32(r.sections[1].columns.data()), 2u);
    EXPECT_EQ(r.end, r.base + two.size());
  }
}

// An exported section's slots: the section record's default header (bit 0x1) shows as
// the default header, its first-page header (bit 0x2) as the first-page header.
TEST(HostSectionList, SlotsOfTheImportedHeaders) {
  fx::BlockLayout header = fx::SimpleBlock(u"Head");
  fx::BlockLayout first = fx::SimpleBlock(u"First");
  const Bytes defaultBlock = fx::MakeBlock(header);
  const Bytes firstBlock = fx::MakeBlock(first);
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(fx::SimpleBlock(u"Body"))};
  d.sections = {fx::SectionRecord({{0x0001, defaultBlock}, {0x0002, firstBlock}})};
  const Bytes doc = fx::MakeDoc(d);
  ExpectValidHostDocument(doc);
  ZV_HGLOBAL h = ToGlobal(doc);
  ZV_HGLOBAL result = nullptr;
  qo::CExport exporter(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
  // The order matters: the host sections come in with the document data, and BuildSections then
  // turns them into exporter.sections with their slots.
  exporter.CreateMainDocumentPart();
  exporter.LoadDocumentData();
  exporter.BuildSections();
  ASSERT_EQ(exporter.sectionCount, 1u);
  const qo::ExportSection& s = exporter.sections[0];
  auto textOf = [&](const u8* story) {
    if (!story) return std::u16string(u"<none>");
    qo::CBlockReader r;
    r.Parse(story, exporter.documentEnd, 0);
    return std::u16string(r.text, r.charCount);
  };
  EXPECT_EQ(textOf(s.slots[qo::slot::kDefaultHeader].story), u"Head");
  EXPECT_EQ(textOf(s.slots[qo::slot::kFirstHeader].story), u"First");
  EXPECT_EQ(s.slots[qo::slot::kEvenHeader].story, nullptr);
  // A first-page header shows only in a section with a title page, so the flag has to come with
  // the slot.
  EXPECT_TRUE(s.sectionFlags & qo::kSectionTitlePage);
  ZV_GlobalFree(h);
}

}  // namespace
