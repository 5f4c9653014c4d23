// The object fixtures give host documents the verifier accepts, with the objects where
// the block reader and the section list reader find them.
#include <gtest/gtest.h>

#include "export/hostsections.h"
#include "tests/export/objectfixtures.h"

namespace {

using namespace ofx;

// Each fixture part is read back by the reader that owns it: the block's objects, frame and name
// by CBlockReader, the footer and header items by the section list reader, after the verifier has
// accepted the whole document.
TEST(ObjectFixtures, BlocksAndSectionsHoldTheirObjects) {
  ObjectBlock b;
  // The space after the first mark ends the hex escape; without it b would be read as a further
  // hex digit, giving one character U+001B instead of the mark and a letter.
  b.text = u"a\x01 b\x01";
  CharObject pic;
  pic.payload = fx::PictureRecord(PngBytes());
  pic.nameIndex = 1;
  // Layout takes the object count from this vector and does not look at the text, so it must hold
  // one object per mark, here two.
  b.objects = {pic, pic};
  FrameObject frame;
  frame.payload = fx::PictureRecord(PngBytes());
  frame.anchor = 2;
  b.frames = {frame};
  b.names = {u"Logo"};
  Item item;
  item.data = fx::PictureRecord(PngBytes());
  item.name = u"Page";
  item.description = u"Signer";
  ObjectDoc d;
  d.blocks = {MakeObjectBlock(b)};
  d.items = {item};
  AddStory(d.sections[0], story_bit::kDefaultFooter, sfx::Story(u"f"), {item, item});
  AddStory(d.sections[0], story_bit::kEvenHeader, sfx::Story(u"h"), {item});
  const Bytes doc = MakeObjectDoc(d);
  efx::ExpectValidHostDocument(doc);

  // The limit is set before Parse. The block starts at 14, straight after the document header.
  qo::CBlockReader r;
  r.SetLimit(doc.data() + doc.size());
  r.Parse(doc.data() + 14, qo::kParseNames);
  EXPECT_EQ(r.objectCount, 2u);
  EXPECT_EQ(r.frameCount, 1u);
  ASSERT_EQ(r.names.size(), 1u);
  EXPECT_EQ(r.names[0], u"Logo");
  ASSERT_NE(r.Section(qo::kSecObjectExt), nullptr);

  // The u32 at 10 gives the start of the document-level items; stepping over the one item, then
  // the zero word, record and count, lands on the first section record.
  const u8* sections = doc.data() + qo::LoadU32(doc.data() + 10);
  sections += MakeItem(item).size();
  sections += 4 + d.docData.size() + 2;  // the zero word, the record, the section count
  std::vector<qo::HostSection> list;
  qo::ReadHostSectionList(list, sections, 1, doc.data() + doc.size());
  ASSERT_EQ(list.size(), 1u);
  // The total is the two footer items and the one header item; the document-level item is not part
  // of it.
  EXPECT_EQ(list[0].stories[qo::host_story::kDefaultFooter].objectCount, 2u);
  EXPECT_EQ(list[0].stories[qo::host_story::kEvenHeader].objectCount, 1u);
  EXPECT_EQ(list[0].totalObjectCount, 3u);
}

TEST(ObjectFixtures, PayloadFormsPassTheVerifier) {
  CharObject chart;
  chart.kind = 0x8009;
  chart.payload = fx::DataBlock({'<', 'c', '/', '>'});
  // The picture part ends at 30: 24 bytes of head with the type, an empty name, its two zero bytes
  // and the 4 body bytes. The tagged records follow from there, and the trailer stores that 30 as
  // the picture's end.
  const Bytes svg = PictureWithTail({'<', 's', '/', '>'}, "svg", {TextTag(7, u"png"), {8, PngBytes()}});
  chart.payload.insert(chart.payload.end(), svg.begin(), svg.end());
  CharObject linked;
  linked.payload = fx::LinkedPictureRecord(u"c:\\pics\\a.png");
  ObjectBlock b;
  b.text = u"\x01\x01";
  b.objects = {chart, linked};
  efx::ExpectValidHostDocument(DocWith(b));
}

}  // namespace
