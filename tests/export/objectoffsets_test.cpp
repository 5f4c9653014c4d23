// Where the export puts the items that stand on the page: header and footer items above
// the footer the host window measures, the document the window is sent, document-level
// items against the page's areas, and the document frame kept inside the page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "export/exporter.h"
#include "export/objects/hostobjects.h"
#include "export/settingsrecord.h"
#include "hostdoc/records.h"
#include "platform/globalmem.h"
#include "foundation/errors.h"
#include "hostdoc/cursor.h"
#include "tests/export/exportfixtures.h"
#include "tests/export/objectfixtures.h"
#include "tests/export/sectionfixtures.h"
#include "tests/hostdoc/hostwindow.h"
#include "tests/import/packages.h"

namespace {

using efx::Bytes;
using efx::W;
using sfx::Rec;

// A host window that measures each text at 300.
struct TestWindow : fx::TestWindow {
  // With the top left at 0 this gives a height of 300. Tests that need another answer overwrite
  // reply and answer on the window after it is made.
  TestWindow() { reply.bottom = 300; }
};

// An exporter over a host document, run as far as its sections, with the host window
// in its settings; the document's block outlives the exporter.
struct Built {
  // Owns the global memory block that the exporter reads the document from. The exporter keeps
  // pointers into it, such as docRecord, the story pointers and the frame's document, so it is
  // released only when the whole Built goes away.
  struct Block {
    explicit Block(const Bytes& doc) : h(efx::ToGlobal(doc)) {}
    ~Block() { ZV_GlobalFree(h); }
    ZV_HGLOBAL h;
  };
  static efx::Settings WindowSettings(ZV_HWND window) {
    efx::Settings s;
    s.Ptr(qo::filter_settings::kHostWindow, window);
    // The four margins are 16-bit fields side by side, hence the step of 2. With -1 in each, the
    // expected positions below can be computed from the section's own margins, 1800 and 1440.
    for (size_t k = 0; k < 4; ++k) s.I16(qo::filter_settings::kMargins + 2 * k, -1);  // the document's
    return s;
  }
  Built(const Bytes& doc, ZV_HWND window)
      : block(doc), settings(WindowSettings(window)), exporter(block.h, ZV_INVALID_HANDLE, &result, settings.get(), nullptr) {
    // The steps run in this order because each builds on the one before: the data is loaded, then
    // the sections are built from it. Nothing here collects, places or numbers objects, nor asks
    // the window for a height, so a test calls those methods itself and sees only their effects.
    exporter.CreateMainDocumentPart();
    exporter.LoadDocumentData();
    exporter.BuildSections();
  }
  // The order of the members matters. They are constructed from top to bottom, and the exporter is
  // given the block's handle, the settings and the address of result, so those three must come
  // before it. Destruction runs the other way, which ends the exporter before the memory it points
  // into is freed.
  Block block;
  efx::Settings settings;
  ZV_HGLOBAL result = nullptr;
  qo::CExport exporter;
};

// A section whose six slots each hold a story of their own.
Rec AllSlots(std::array<i32, 4> distances) {
  // The section carries no object lists, only stories, so the slots differ just in their text and
  // in which distance applies to them.
  Rec r;
  r.distances = distances;
  // The keys are the story bits of the section record, the same values as in ofx::story_bit, not
  // the slot numbers the exporter uses. The two even stories are at 0x80 and 0x8000, out of line
  // with the other four.
  r.stories = {{0x1, sfx::Story(u"default header")}, {0x2, sfx::Story(u"first header")},
               {0x4, sfx::Story(u"default footer")}, {0x8, sfx::Story(u"first footer")},
               {0x80, sfx::Story(u"even header")},   {0x8000, sfx::Story(u"even footer")}};
  return r;
}

// The page: 12240 x 15840, margins 1800 / 1440 / 1800 / 1440, text width 8640.
TEST(HeaderFooterItemOffsets, BySlotAboveTheMeasuredFooter) {
  struct Case {
    const char* name;
    std::array<i32, 4> distances;  // first and second header, first and second footer
    u32 slot;
    bool window;
    i32 y;
  };
  // The default and even headers share the first value and the default and even footers the third.
  // The second and fourth differ from them on purpose, so that a first-page slot using the wrong
  // distance gives a wrong y.
  const std::array<i32, 4> usual = {720, 500, 720, 400};
  // A header's y is its distance from the top. A footer's is the page height less its distance and
  // its measured height: 15840 - 720 - 300 = 14820 for the default footer, 15840 - 400 - 300 =
  // 15140 for the first page's, and 15840 - 720 = 15120 when no window can measure it.
  const Case cases[] = {
      {"a footer the window measures at 300", usual, qo::slot::kDefaultFooter, true, 15840 - 720 - 300},
      {"the even footer likewise", usual, qo::slot::kEvenFooter, true, 14820},
      {"the first page's footer from the second distance", usual, qo::slot::kFirstFooter, true, 15840 - 400 - 300},
      {"without a window the footer has no height", usual, qo::slot::kDefaultFooter, false, 15120},
      {"a header at its distance", usual, qo::slot::kDefaultHeader, true, 720},
      {"the even header likewise", usual, qo::slot::kEvenHeader, false, 720},
      {"the first page's header from the second distance", usual, qo::slot::kFirstHeader, true, 500},
      {"a distance that is not positive counts 0", {-1, 0, -1, -1}, qo::slot::kDefaultHeader, true, 0},
      {"... for a footer too", {-1, 0, -1, -1}, qo::slot::kDefaultFooter, true, 15840 - 300},
  };
  // A fresh window for each case starts its call count at 0, so the count below belongs to this
  // case alone.
  for (const Case& c : cases) {
    TestWindow window;
    Built b(sfx::Doc({AllSlots(c.distances)}), c.window ? window.handle : nullptr);
    ASSERT_EQ(b.exporter.sectionCount, 1u) << c.name;
    const qo::ExportSection& s = b.exporter.sections[0];
    // Neither -1 is an expected result, so an output the method leaves unset fails the checks.
    i32 x = -1, y = -1;
    b.exporter.HeaderFooterItemOffsets(s, c.slot, s.slots[c.slot].story, x, y);
    EXPECT_EQ(x, 1800) << c.name << ": the left margin";
    EXPECT_EQ(y, c.y) << c.name;
    const bool footer = qo::kSlotIsFooter[c.slot];
    EXPECT_EQ(window.calls, footer && c.window ? 1u : 0u) << c.name << ": only a footer is measured";
    if (window.calls) {
      EXPECT_EQ(window.message, 1300u) << c.name;
      EXPECT_EQ(window.rect.right, 8640) << c.name << ": laid out in the text width";
    }
  }
}

// A footer's items read with the slot's offsets: each stands that far from the page's
// corner, except an item whose flag 0x1000 says its top is the u16 at 10 alone.
TEST(HeaderFooterItemOffsets, TheFooterItemsStandAboveTheMeasuredText) {
  // With the slot's offsets of 1800 and 14820, this item is to come out at 1800 + 100 = 1900 and
  // 14820 + 200 = 15020.
  ofx::Item offset;
  offset.data = fx::PictureRecord(ofx::PngBytes(), "png");
  offset.left = 100;
  offset.top = 200;
  ofx::Item absolute = offset;
  absolute.left = 0;
  absolute.flags = qo::head_flag::kAbsoluteTop;
  // The 7 in the upper half must be ignored. Read as a whole u32 the top would be 7 * 65536 + 250
  // = 459002, and with the slot's offset added it would not be 250 either. The left has no such
  // exception and still gets the offset.
  absolute.top = (7u << 16) | 250u;
  Rec r;
  ofx::AddStory(r, ofx::story_bit::kDefaultFooter, sfx::Story(u"footer"), {offset, absolute});
  const Bytes doc = sfx::Doc({r});
  TestWindow window;
  Built b(doc, window.handle);
  const qo::HeaderFooterSlot& footer = b.exporter.sections[0].slots[qo::slot::kDefaultFooter];
  ASSERT_EQ(footer.objectCount, 2u);
  i32 x = 0, y = 0;
  b.exporter.HeaderFooterItemOffsets(b.exporter.sections[0], qo::slot::kDefaultFooter, footer.story, x, y);
  // The slot's object pointer is already past the u16 count, so the first Take gives an item head.
  // The cursor ends at the document's end and fails with the given code if an item would go beyond
  // it.
  qo::ByteCursor c(footer.objects, b.exporter.documentEnd, qo::kResultBadInput);
  std::vector<qo::CEObjectHead> heads(2);
  for (qo::CEObjectHead& h : heads) {
    const u8* entry = c.Take(qo::page_item::kHeadSize);
    // The declared body holds both the data and the tail, so taking it moves the cursor to the
    // next head. It comes before the item is read, which makes sure the tail lies inside the
    // document; entry stays valid because it points into the document's own bytes.
    c.Take(qo::LoadU32(entry + qo::page_item::kBodyBytes));
    qo::ReadHostObjectInfo(h, entry, 1, x, y, nullptr, nullptr);
  }
  EXPECT_EQ(heads[0].left, 1800 + 100);
  EXPECT_EQ(heads[0].top, 14820 + 200);
  EXPECT_EQ(heads[1].left, 1800);
  EXPECT_EQ(heads[1].top, 250) << "without the list's offset";
}

// The window gets the footer's block as a host document of its own, with the
// document's record; the block is movable, unlocked while the host has it, and freed.
TEST(QueryHostTextExtent, TheWindowGetsAOneBlockDocument) {
  TestWindow window;
  const Bytes footer = sfx::Story(u"footer text");
  Rec r;
  r.stories = {{0x4, footer}};
  Built b(sfx::Doc({r}), window.handle);
  const qo::ExportSection& s = b.exporter.sections[0];
  const u8* story = s.slots[qo::slot::kDefaultFooter].story;
  ASSERT_NE(story, nullptr);
  ASSERT_NE(b.exporter.docRecord, nullptr);
  // The size is needed for the expected layout below, because the window's document repeats the
  // whole record after the block.
  const u32 recordSize = b.exporter.docRecordSize;

  // The sections were built with this same window, so the single call counted next also shows that
  // building them did not measure the footer.
  EXPECT_EQ(b.exporter.QueryHostTextExtent(story, 8640), 300);
  ASSERT_EQ(window.calls, 1u);
  EXPECT_EQ(window.message, 1300u);
  EXPECT_EQ(window.rect.left, 0);
  EXPECT_EQ(window.rect.top, 0);
  EXPECT_EQ(window.rect.right, 8640);
  EXPECT_EQ(window.rect.bottom, 0);
  EXPECT_EQ(window.locksHeld, 0u);
  EXPECT_FALSE(GlobalIsBlock(window.block)) << "freed once the answer is in";

  const Bytes& d = window.doc;
  // The 24 bytes are the header's 14, the zero word's 4, the record size's 4 and the section
  // count's 2. The footer block and the record make up the rest.
  ASSERT_EQ(d.size(), footer.size() + recordSize + 24);
  EXPECT_EQ(qo::LoadU16(d.data() + qo::hostdoc_header::kVersion), qo::kHostDocVersion);
  EXPECT_EQ(qo::LoadU16(d.data() + qo::hostdoc_header::kBlockCount), 1u);
  EXPECT_EQ(qo::LoadU32(d.data() + qo::hostdoc_header::kFirstBlockOffset), 14u);
  // A count and an offset of 0 tell that no document-level items are sent along; the footer's own
  // objects do not appear here as page items.
  EXPECT_EQ(qo::LoadU16(d.data() + qo::hostdoc_header::kObjectRecordCount), 0u);
  EXPECT_EQ(qo::LoadU32(d.data() + qo::hostdoc_header::kObjectRecordOffset), 0u);
  EXPECT_EQ(Bytes(d.begin() + 14, d.begin() + 14 + footer.size()), footer);
  // After the block come a u32 of 0, the record's size as a u32, and the record itself from at +
  // 8.
  const size_t at = 14 + footer.size();
  EXPECT_EQ(qo::LoadU32(d.data() + at), 0u);
  EXPECT_EQ(qo::LoadU32(d.data() + at + 4), recordSize);
  EXPECT_EQ(Bytes(d.begin() + at + 8, d.begin() + at + 8 + recordSize),
            Bytes(b.exporter.docRecord, b.exporter.docRecord + recordSize));
  EXPECT_EQ(qo::LoadU16(d.data() + d.size() - 2), 0u) << "no sections";
  // The comparisons above check each part; this checks that they form a document the verifier
  // accepts as a whole.
  efx::ExpectValidHostDocument(d);
}

TEST(QueryHostTextExtent, AHeightOnlyFromAMeasuredAnswer) {
  struct Case {
    const char* name;
    intptr_t answer;
    i32 top;
    i32 bottom;
    i32 height;
  };
  // Only the low 16 bits of the answer decide whether the rectangle counts: 0x20001 has 1 there
  // and is accepted, 0x10000 has 0 and is refused. The height is then bottom less top, 400 - 100 =
  // 300 for the moved top, and 0 when the bottom is not below the top.
  const Case cases[] = {
      {"measured", 1, 0, 300, 300},
      {"from a moved top", 0x20001, 100, 400, 300},
      {"any non-zero low word", 0xFFFF, 0, 10, 10},
      {"low word 0", 0x10000, 0, 300, 0},
      {"no answer", 0, 0, 300, 0},
      {"bottom at the top", 1, 50, 50, 0},
      {"bottom above the top", 1, 50, 20, 0},
  };
  for (const Case& c : cases) {
    TestWindow window;
    window.answer = c.answer;
    window.reply.top = c.top;
    window.reply.bottom = c.bottom;
    Rec r;
    r.stories = {{0x4, sfx::Story(u"footer")}};
    Built b(sfx::Doc({r}), window.handle);
    EXPECT_EQ(b.exporter.QueryHostTextExtent(b.exporter.sections[0].slots[qo::slot::kDefaultFooter].story, 8640), c.height)
        << c.name;
    // The window is asked once even where the height is 0, which sets these cases apart from those
    // where the question is never put.
    EXPECT_EQ(window.calls, 1u) << c.name;
  }
}

// Nothing to measure with: the host is not asked.
TEST(QueryHostTextExtent, NotAskedWithoutARecordABlockOrAWidth) {
  struct Case {
    const char* name;
    bool record;
    bool block;
    i32 width;
  };
  // Each case takes away one of the three things while the other two stay usable, so a 0 can be
  // traced to that one alone. The window would answer 300 if it were asked.
  const Case cases[] = {
      {"no document record", false, true, 8640},
      {"no block", true, false, 8640},
      {"a negative width", true, true, -1},
  };
  for (const Case& c : cases) {
    TestWindow window;
    Rec r;
    r.stories = {{0x4, sfx::Story(u"footer")}};
    Built b(sfx::Doc({r}, sfx::BodyFor(1), c.record ? fx::DefaultDocData() : efx::NoDocData()), window.handle);
    // Makes sure that the document without data really leaves the exporter without a record;
    // otherwise the first case would not test what its name says.
    ASSERT_EQ(b.exporter.docRecord != nullptr, c.record) << c.name;
    const u8* story = c.block ? b.exporter.sections[0].slots[qo::slot::kDefaultFooter].story : nullptr;
    EXPECT_EQ(b.exporter.QueryHostTextExtent(story, c.width), 0) << c.name;
    EXPECT_EQ(window.calls, 0u) << c.name;
  }
}

// ---- document-level items against the page

// A head as the item reader leaves a document-level item with its tail.
qo::CEObjectHead PageHead(u16 horz, u16 vert, i32 left, i32 top, i32 width = 2000, i32 height = 1000) {
  // The size defaults of 2000 x 1000 at a scale of 100 matter only to the words that align or
  // centre by number, since they subtract the shown size. Offset words use left and top alone.
  qo::CEObjectHead h;
  h.anchorKind = qo::anchor_kind::kPage;
  h.hasTail = 1;
  h.horzCode = horz;
  h.vertCode = vert;
  h.left = left;
  h.top = top;
  h.width = width;
  h.height = height;
  h.scaleX = h.scaleY = 100;
  return h;
}

// The page: 12240 x 15840, margins left 1800, top 1440, right 1800, bottom 1440.
TEST(PlacePageItem, TheWordsPlaceTheItemOnThePage) {
  struct Case {
    const char* name;
    qo::CEObjectHead head;
    i32 left;
    i32 top;
    u16 align;  // head_flag align bits
  };
  // Both helpers take the head by value and give back the changed copy, so a case can be written
  // in one expression. The scales are percentages of the stored size.
  auto scaled = [](qo::CEObjectHead h, u16 sx, u16 sy) {
    h.scaleX = sx;
    h.scaleY = sy;
    return h;
  };
  auto aligned = [](qo::CEObjectHead h, u16 f) {
    h.flags = f;
    return h;
  };
  // In these words the low byte names the reference area and the high byte how to place in it:
  // 0x01 an offset, 0x02 a percentage in tenths, 0x04, 0x08 and 0x10 the start, end and centre. So
  // 0x202 with 250 is 25.0 % of 8640 from the left margin, 1800 + 2160 = 3960. Only a horizontal
  // alignment on the page itself becomes a flag; the others become numbers. Aligning uses the
  // shown size: 4000 at 50 % counts as 2000, giving 12240 - 1800 - 2000 = 8440.
  const Case cases[] = {
      {"offsets from the page", PageHead(0x101, 0x101, 500, 300), 500, 300, 0},
      {"offsets from the margins", PageHead(0x102, 0x102, 500, 300), 2300, 1740, 0},
      {"centred on the page: wp:align", PageHead(0x1001, 0x101, 77, 0), 77, 0, qo::head_flag::kCentred},
      {"left on the page", PageHead(0x401, 0x101, 0, 0), 0, 0, qo::head_flag::kAlignLeft},
      {"right on the page", PageHead(0x801, 0x101, 0, 0), 0, 0, qo::head_flag::kAlignRight},
      {"centred in the margins: placed", PageHead(0x1002, 0x101, 0, 0), 1800 + (8640 - 2000) / 2, 0, 0},
      {"right in the margins: placed", PageHead(0x802, 0x101, 0, 0), 12240 - 1800 - 2000, 0, 0},
      {"25.0 % of the text width", PageHead(0x202, 0x201, 250, 500), 1800 + 2160, 15840 / 2, 0},
      {"in the right margin area", PageHead(0x108, 0x108, 100, 100), 12240 - 1800 + 100, 15840 - 1440 + 100, 0},
      {"in the left and top margin areas", PageHead(0x104, 0x104, 100, 100), 100, 100, 0},
      {"outside and inside as the right and left areas", PageHead(0x120, 0x110, 0, 0), 10440, 0, 0},
      {"centred vertically on the page", PageHead(0x101, 0x1001, 0, 0), 0, (15840 - 1000) / 2, 0},
      {"at the bottom of the margins", PageHead(0x101, 0x802, 0, 0), 0, 15840 - 1440 - 1000, 0},
      {"at the top of the bottom margin area", PageHead(0x101, 0x408, 0, 0), 0, 15840 - 1440, 0},
      {"centred at its shown height", scaled(PageHead(0x101, 0x1001, 0, 0, 2000, 2000), 100, 50), 0, 7420, 0},
      {"right in the margins at its shown width", scaled(PageHead(0x802, 0x101, 0, 0, 4000, 10), 50, 100), 8440, 0,
       0},
      {"an offset word drops an alignment the item carried", aligned(PageHead(0x101, 0x101, 5, 6), 0x8), 5, 6, 0},
      {"the word kept for a column or character reference: from the margin", PageHead(0x102, 0x102, -200, 0), 1600,
       1440, 0},
      {"no words: as stored", aligned(PageHead(0, 0, 5, 6), 0x8), 5, 6, qo::head_flag::kCentred},
      {"an unknown reference: as stored", PageHead(0x140, 0x100, 5, 6), 5, 6, 0},
  };
  // One exporter serves every case, for the page stays the same and each case changes only its own
  // head.
  Built b(sfx::Doc({Rec{}}), nullptr);
  for (const Case& c : cases) {
    // A copy, because PlacePageItem writes its result into the head it is given and the cases are
    // const.
    qo::CEObjectHead h = c.head;
    b.exporter.PlacePageItem(h);
    EXPECT_EQ(h.left, c.left) << c.name;
    EXPECT_EQ(h.top, c.top) << c.name;
    EXPECT_EQ(h.flags & qo::head_flag::kAlignMask, c.align) << c.name;
  }
  // With a tail these words would move the item to 1800 + 5 = 1805 and (15840 - 1000) / 2 = 7420,
  // so the unchanged 5 and 6 show that hasTail is what decides.
  qo::CEObjectHead noTail = PageHead(0x102, 0x1001, 5, 6);
  noTail.hasTail = 0;
  b.exporter.PlacePageItem(noTail);
  EXPECT_EQ(noTail.left, 5) << "an item without a tail has no words";
  EXPECT_EQ(noTail.top, 6);
}

// ---- page items of a DOCX, imported and placed again

const std::string kDrawingNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

// A paragraph with a picture of 1440 x 720 twips anchored by the two position elements.
std::string AnchoredPicture(u32 id, const std::string& positionH, const std::string& positionV) {
  // The same number becomes the stacking height, the id and the name. The export test relies on
  // the name, Picture 1 onwards, to match each written anchor with its source.
  const std::string n = std::to_string(id);
  // The extents are in EMU at 635 to the twip: 914400 / 635 = 1440 wide and 457200 / 635 = 720
  // high. The size takes part in the expected results wherever a picture is centred or aligned to
  // the bottom.
  return "<w:p><w:r><w:drawing" + kDrawingNs +
         "><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"" + n +
         "\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>" +
         positionH + positionV +
         "<wp:extent cx=\"914400\" cy=\"457200\"/><wp:wrapNone/><wp:docPr id=\"" + n + "\" name=\"Picture " + n +
         "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
         "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
         "<a:blip r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
         "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
         "</a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>";
}
// The axis is H or V and goes into both tags; the child is one of the three forms made below: an
// alignment, an offset or a percentage.
std::string Position(const char* axis, const char* from, const std::string& child) {
  return std::string("<wp:position") + axis + " relativeFrom=\"" + from + "\">" + child + "</wp:position" + axis + ">";
}
std::string Align(const char* a) { return std::string("<wp:align>") + a + "</wp:align>"; }
std::string Offset(i32 twips) { return "<wp:posOffset>" + std::to_string(twips * 635) + "</wp:posOffset>"; }
// The value is in thousandths of a percent, so 25000 is 25 % and gives 12240 / 4 = 3060 on the
// page width. The host's own placement words count tenths of a percent, where the same share is
// 250.
std::string Percent(const char* axis, i32 thousandths) {
  return std::string("<wp14:pctPos") + axis + "Offset>" + std::to_string(thousandths) + "</wp14:pctPos" + axis +
         "Offset>";
}

// A package of one picture per paragraph on a page of 12240 x 15840 twips with margins
// 1800 / 1440 / 1800 / 1440.
std::string PagePicturePackage(const std::vector<std::string>& paragraphs) {
  // The section properties close the body, after all the paragraphs, so that one page size and one
  // set of margins hold for every picture.
  std::string body;
  for (const std::string& p : paragraphs) body += p;
  body += "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
          "w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
  // Only the 8-byte signature is that of a PNG; the rest is filler, as these tests check places
  // and not pixels.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";
  // All the pictures share this one relationship and image part, which is why the paragraphs can
  // use a fixed relationship id.
  const std::string rels = zvtest::Relationships(zvtest::Relationship(
      "rIdImg", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "media/image1.png"));
  return zvtest::Package(zvtest::Document(body), {{"word/media/image1.png", png}, {"word/_rels/document.xml.rels", rels}},
                         "<Default Extension=\"png\" ContentType=\"image/png\"/>");
}

// When align is not 0 the alignment says where the item stands horizontally, and the tests leave
// left unchecked.
struct Placed {
  i32 left = 0;
  i32 top = 0;
  u16 align = 0;
};

// The document-level items of a host document as the export places them.
std::vector<Placed> PlacedPageItems(const Bytes& doc) {
  Built b(doc, nullptr);
  qo::CExport& e = b.exporter;
  std::vector<Placed> out;
  if (e.objectRecordCount == 0) return out;
  // The list begins at the header's offset for document-level items and is walked as a footer's
  // is, head first and then the declared body.
  qo::ByteCursor c(e.header + e.objectRecordOffset, e.documentEnd, qo::kResultBadInput);
  for (u32 i = 0; i < e.objectRecordCount; ++i) {
    const u8* entry = c.Take(qo::page_item::kHeadSize);
    c.Take(qo::LoadU32(entry + qo::page_item::kBodyBytes));
    // An item without a tail has no placement words to apply. It is left out of the result, but
    // only after its body was taken, so the cursor already stands at the next item.
    if (!qo::HasItemTail(entry)) continue;
    qo::CEObjectHead head;
    // The offsets are 0 because these items belong to no header or footer slot; PlacePageItem adds
    // the margins where the words call for them.
    qo::ReadHostObjectInfo(head, entry, 1, 0, 0, nullptr, nullptr);
    e.PlacePageItem(head);
    out.push_back({head.left, head.top, static_cast<u16>(head.flags & qo::head_flag::kAlignMask)});
  }
  return out;
}

// What a written wp:positionH or wp:positionV says: its relativeFrom, and its wp:align
// text or its wp:posOffset in EMU (has offset false without one).
struct WrittenPosition {
  std::string from;
  std::string align;
  bool hasOffset = false;
  i64 offset = 0;
};
// An element that is absent leaves the fields at their defaults, an empty relativeFrom and no
// offset, so the caller's checks fail rather than compare stale values. Both child forms are
// recorded, which lets the test show that they are not written together.
WrittenPosition ReadPosition(const qo::dom::Node& anchor, const std::u16string& name) {
  WrittenPosition w;
  for (const qo::dom::Node* p : efx::Children(anchor)) {
    if (p->qualifiedName != name) continue;
    w.from = efx::Attr(*p, u"relativeFrom");
    for (const qo::dom::Node* c : efx::Children(*p)) {
      if (c->qualifiedName == u"wp:align") w.align = efx::Text(*c);
      if (c->qualifiedName == u"wp:posOffset") {
        w.hasOffset = true;
        w.offset = std::strtoll(efx::Text(*c).c_str(), nullptr, 10);
      }
    }
  }
  return w;
}

// The wp:align word of head_flag align bits.
std::string AlignWord(u16 align) {
  // The order works because centre and left are ruled out first: any align bits still left mean
  // right, and none at all means the position is an offset.
  if (align & qo::head_flag::kCentred) return "center";
  if (align & qo::head_flag::kAlignLeft) return "left";
  return align ? "right" : "";
}

// A picture placed against the page comes back where its source put it: an alignment
// on the page as wp:align, anything else as an offset from the page's edge. Exported,
// each wp:anchor says the same against the page; the twips the import rounded to may
// differ from the source's EMU by a twip or two.
TEST(PlacePageItem, PagePicturesOfADocxKeepTheirPlace) {
  struct Case {
    const char* name;
    std::string positionH, positionV;
    Placed expected;
  };
  // The expected places are twips from the page's corner. An offset of 1000 from the margin gives
  // 1800 + 1000 = 2800; 50 % of the text height of 12960 gives 1440 + 6480 = 7920; the bottom of
  // the margins gives 15840 - 1440 - 720 = 13680. The 0 beside an alignment is a filler that is
  // not compared.
  const Case cases[] = {
      {"centred on the page", Position("H", "page", Align("center")), Position("V", "page", Offset(1000)),
       {0, 1000, qo::head_flag::kCentred}},
      {"right on the page, at the top of the margins", Position("H", "page", Align("right")),
       Position("V", "margin", Align("top")), {0, 1440, qo::head_flag::kAlignRight}},
      {"left on the page", Position("H", "page", Align("left")), Position("V", "page", Offset(0)),
       {0, 0, qo::head_flag::kAlignLeft}},
      {"offsets from the margins", Position("H", "margin", Offset(1000)), Position("V", "margin", Offset(500)),
       {2800, 1940, 0}},
      {"percentages of the page and the margins", Position("H", "page", Percent("H", 25000)),
       Position("V", "margin", Percent("V", 50000)), {3060, 1440 + 6480, 0}},
      {"centred on the page vertically", Position("H", "page", Offset(100)), Position("V", "page", Align("center")),
       {100, (15840 - 720) / 2, 0}},
      {"at the bottom of the margins", Position("H", "page", Offset(100)), Position("V", "margin", Align("bottom")),
       {100, 15840 - 1440 - 720, 0}},
      {"centred in the margins", Position("H", "margin", Align("center")), Position("V", "page", Offset(0)),
       {1800 + (8640 - 1440) / 2, 0, 0}},
      {"in the right margin area", Position("H", "rightMargin", Offset(100)),
       Position("V", "bottomMargin", Offset(100)), {12240 - 1800 + 100, 15840 - 1440 + 100, 0}},
  };
  std::vector<std::string> paragraphs;
  // The ids start at 1, so case k has the picture named with k + 1.
  for (size_t k = 0; k < std::size(cases); ++k)
    paragraphs.push_back(AnchoredPicture(static_cast<u32>(k + 1), cases[k].positionH, cases[k].positionV));
  std::string why;
  const Bytes doc = efx::ImportWithTool(PagePicturePackage(paragraphs), &why);
  ASSERT_FALSE(doc.empty()) << why;
  efx::ExpectValidHostDocument(doc);
  const std::vector<Placed> placed = PlacedPageItems(doc);
  // This has to stop the test on a mismatch, since the loop below uses the case's index for both
  // lists.
  ASSERT_EQ(placed.size(), std::size(cases)) << "one page item per picture";
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    EXPECT_EQ(placed[k].align, c.expected.align) << c.name;
    // With an alignment the stored left has no say in where the picture stands, so only an item
    // placed by offset has it checked.
    if (c.expected.align == 0) {
      EXPECT_EQ(placed[k].left, c.expected.left) << c.name;
    }
    EXPECT_EQ(placed[k].top, c.expected.top) << c.name;
  }

  // The second half exports the same host document and reads the written XML, which shows that the
  // places found above also reach wp:positionH and wp:positionV.
  const efx::ExportedDoc exported = efx::ExportSound(doc);
  ASSERT_NE(exported.document, nullptr);
  const auto anchors = efx::All(*exported.document, u"wp:anchor");
  ASSERT_EQ(anchors.size(), std::size(cases)) << "one wp:anchor per picture";
  // The slack is two twips, 1270 EMU. An expected left of 2800 twips is 1778000 EMU and may be
  // written as anything from 1776730 to 1779270.
  constexpr i64 kEmuPerTwip = 635, kSlack = 2 * kEmuPerTwip;
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    // The pointer starts null so that an anchor without wp:docPr stops the test before its name is
    // read.
    const qo::dom::Node* docPr = nullptr;
    for (const qo::dom::Node* n : efx::Children(*anchors[k]))
      if (n->qualifiedName == u"wp:docPr") docPr = n;
    ASSERT_NE(docPr, nullptr) << c.name;
    EXPECT_EQ(efx::Attr(*docPr, u"name"), "Picture " + std::to_string(k + 1)) << c.name << ": in the source's order";
    const WrittenPosition h = ReadPosition(*anchors[k], u"wp:positionH");
    const WrittenPosition v = ReadPosition(*anchors[k], u"wp:positionV");
    // The source may have measured from a margin or a margin area, yet the written position is
    // always against the page, as the margin was already added when the item was placed.
    EXPECT_EQ(h.from, "page") << c.name;
    EXPECT_EQ(v.from, "page") << c.name;
    EXPECT_EQ(h.align, AlignWord(c.expected.align)) << c.name;
    EXPECT_EQ(h.hasOffset, c.expected.align == 0) << c.name << ": wp:align or wp:posOffset, not both";
    if (c.expected.align == 0) {
      EXPECT_NEAR(h.offset, i64{c.expected.left} * kEmuPerTwip, kSlack) << c.name;
    }
    EXPECT_EQ(v.align, "") << c.name << ": the vertical is always an offset";
    ASSERT_TRUE(v.hasOffset) << c.name;
    EXPECT_NEAR(v.offset, i64{c.expected.top} * kEmuPerTwip, kSlack) << c.name;
  }
}

// ---- the document frame

// A document-level frame item around a nested host document.
ofx::Item FrameItem(i16 left, u32 top, i16 width, i16 height, Bytes document = efx::SkeletonDoc()) {
  // Kind 0x8008 marks the item as a frame, and its data is the nested document itself, without a
  // record around it. The tail stays on by default, so the item's body is longer than the nested
  // document.
  ofx::Item i;
  i.kind = 0x8008;
  i.left = left;
  i.top = top;
  i.width = width;
  i.height = height;
  i.data = std::move(document);
  return i;
}
// A nested document without blocks.
Bytes EmptyDocument() { return W().U16(qo::kHostDocVersion).U16(0).U32(14).U16(0).U32(0).U32(0).b; }

// The main story has one plain block, which keeps the document complete while the items alone
// decide the outcome.
Bytes FrameDoc(const std::vector<ofx::Item>& items) {
  ofx::ObjectDoc d;
  d.blocks = {fx::MakeBlock(sfx::BodyFor(1))};
  d.items = items;
  return ofx::MakeObjectDoc(d);
}

// Where the payload of item k begins, from the first item.
size_t PayloadAt(const std::vector<ofx::Item>& items, size_t k) {
  // Each item takes its head, data and tail, so the sum over the items before k reaches the head
  // of k, and the 36 bytes of that head lead to its data.
  size_t at = 0;
  for (size_t i = 0; i < k; ++i) at += ofx::MakeItem(items[i]).size();
  return at + qo::page_item::kHeadSize;
}

// The page: 12240 x 15840, margins 1800 / 1440 / 1800 / 1440; the frame's stored top is
// shown 567 higher.
TEST(PrepareDocumentFrame, TheFirstFrameWithBlocksInsideThePage) {
  ofx::Item picture;
  picture.data = fx::PictureRecord(ofx::PngBytes(), "png");
  // The value 7 lies in the tail. It is the only stacking value among these cases, so it is also
  // the only one to set the exporter's 0x200 flag.
  ofx::Item stacked = FrameItem(100, 1000, 2000, 1000);
  stacked.zOrder = 7;
  // The 14 bytes are just a header with nothing behind it. The block count set at 2 keeps it from
  // being passed over for having no blocks, so the length has to be the reason.
  ofx::Item shortFrame = FrameItem(100, 1000, 2000, 1000, Bytes(14, 0));
  qo::StoreU16(shortFrame.data.data() + 2, 1);  // blocks, but no room for a document
  struct Case {
    const char* name;
    std::vector<ofx::Item> items;
    int taken;  // the item that is the frame, -1 none
    i32 left, top, width, height, zOrder;
    bool stacking;  // the document has stacking values
  };
  // The largest i32 is what a frame without a stacking value of its own gets, instead of the 0
  // stored in its tail.
  const i32 kTop = 0x7FFFFFFF;
  // The stored top loses 567, so 1000 becomes 433 and 0 becomes -567. The limits apply to the
  // result: 15840 + 567 comes to 15840, which is the page height and is replaced by 567, while one
  // less is kept. A left of 12240 falls back to the margin, 1800. The size is cut to the text
  // area, 8640 x 12960.
  const Case cases[] = {
      {"after a picture and a frame without blocks",
       {picture, FrameItem(1, 1, 1, 1, EmptyDocument()), FrameItem(100, 1000, 2000, 1000), FrameItem(5, 5, 5, 5)},
       2, 100, 433, 2000, 1000, kTop, false},
      {"a frame too short for a document is passed over", {shortFrame, FrameItem(100, 1000, 2000, 1000)}, 1, 100, 433,
       2000, 1000, kTop, false},
      {"left at the page width: at the left margin", {FrameItem(12240, 1000, 2000, 1000)}, 0, 1800, 433, 2000, 1000,
       kTop, false},
      {"left just inside the page", {FrameItem(12239, 1000, 2000, 1000)}, 0, 12239, 433, 2000, 1000, kTop, false},
      {"top at the page height: at 567", {FrameItem(100, 15840 + 567, 2000, 1000)}, 0, 100, 567, 2000, 1000, kTop,
       false},
      {"top just inside the page", {FrameItem(100, 15839 + 567, 2000, 1000)}, 0, 100, 15839, 2000, 1000, kTop, false},
      {"no larger than the text area", {FrameItem(0, 0, 9000, 13000)}, 0, 0, -567, 8640, 12960, kTop, false},
      {"its own stacking value", {stacked}, 0, 100, 433, 2000, 1000, 7, true},
      {"no frame", {picture}, -1, 0, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    const Bytes doc = FrameDoc(c.items);
    // The verifier checks nested documents too. In the cases where an earlier item is passed over,
    // that item is either empty or too short, so the whole document is refused and the exporter is
    // tested on it all the same.
    if (c.taken == 0 || c.taken < 0) {
      efx::ExpectValidHostDocument(doc);
    } else {
      // The frames passed over hold no document the host could open.
      EXPECT_FALSE(qo::VerifyHostDocument(doc.data(), doc.size()).empty()) << c.name;
    }
    Built b(doc, nullptr);
    qo::CExport& e = b.exporter;
    ASSERT_EQ(e.objectRecordCount, c.items.size()) << c.name;
    const u8* items = e.header + e.objectRecordOffset;
    e.PrepareDocumentFrame(items, e.objectRecordCount);
    const qo::CEFrame& f = e.documentFrame;
    EXPECT_EQ(f.isDocumentFrame, 1) << c.name;
    // The bit is what NumberObjects later looks at, so it must be off when no item has a stacking
    // value, although the frame itself has been given the largest one.
    EXPECT_EQ((e.flags & 0x200) != 0, c.stacking) << c.name;
    // Without a usable frame the document pointer stays null and the anchor kind is not the
    // paragraph kind, so the frame takes no part in the numbering. There is no item to compare
    // with, hence the continue.
    if (c.taken < 0) {
      EXPECT_EQ(f.document, nullptr) << c.name;
      EXPECT_NE(f.anchorKind, qo::anchor_kind::kParagraph) << c.name << ": not numbered";
      continue;
    }
    const ofx::Item& item = c.items[static_cast<size_t>(c.taken)];
    // The frame points into the exported document and holds no copy, so it is valid only as long
    // as that memory is.
    EXPECT_EQ(f.document, items + PayloadAt(c.items, static_cast<size_t>(c.taken))) << c.name;
    EXPECT_EQ(f.documentSize, item.data.size()) << c.name << ": the data before the tail";
    EXPECT_EQ(f.blockCount, 1u) << c.name;
    // The nested document has its own 14-byte header, and its first block follows it.
    EXPECT_EQ(f.firstBlock, f.document + 14) << c.name;
    EXPECT_EQ(f.recordKind, qo::record_kind::kTextFrame) << c.name;
    EXPECT_EQ(f.anchorKind, qo::anchor_kind::kParagraph) << c.name;
    EXPECT_EQ(f.position, 1u) << c.name;
    EXPECT_EQ(f.left, c.left) << c.name;
    EXPECT_EQ(f.top, c.top) << c.name;
    EXPECT_EQ(f.width, c.width) << c.name;
    EXPECT_EQ(f.height, c.height) << c.name;
    EXPECT_EQ(f.zOrder, c.zOrder) << c.name;
  }
}

// A damaged entry list: the codes of the readers, never a read past the document.
TEST(PrepareDocumentFrame, DamagedEntries) {
  ofx::Item longTail = FrameItem(0, 0, 100, 100);
  // The head now declares a tail 1000 bytes longer than the one written, while the payload length
  // stays correct, so the tail would have to start before the payload does.
  longTail.tailDelta = 1000;
  Bytes farBlock = efx::SkeletonDoc();
  // The offset equals the nested document's size and so points just past its last byte, although
  // the outer document goes on with the item's tail. The frame's own end has to be the limit.
  qo::StoreU32(farBlock.data() + qo::hostdoc_header::kFirstBlockOffset, static_cast<u32>(farBlock.size()));
  struct Case {
    const char* name;
    std::vector<ofx::Item> items;
    size_t cut;  // the document ends this far into the entries; 0: where it ends
    u32 code;
  };
  const Case cases[] = {
      {"a tail longer than the payload", {longTail}, 0, qo::kResultCorruptData},
      {"a first block past the frame's document", {FrameItem(0, 0, 100, 100, farBlock)}, 0, qo::kResultBadInput},
      {"an entry past the document's end", {FrameItem(0, 0, 100, 100)}, 40, qo::kResultBadInput},
  };
  for (const Case& c : cases) {
    const Bytes doc = FrameDoc(c.items);
    // Where the exporter's view is cut, the bytes themselves are whole and pass the verifier; the
    // other two cases are damaged in the bytes and must be refused.
    if (c.cut) {
      efx::ExpectValidHostDocument(doc);  // only the exporter's view of it ends early
    } else {
      EXPECT_FALSE(qo::VerifyHostDocument(doc.data(), doc.size()).empty()) << c.name;
    }
    Built b(doc, nullptr);
    qo::CExport& e = b.exporter;
    const u8* items = e.header + e.objectRecordOffset;
    // The end moves to 40 bytes into the list, so the 36-byte head still fits and the body it
    // declares does not. Built has finished its own reading by then.
    if (c.cut) e.documentEnd = items + c.cut;
    // The 0 stands for no exception, so a case that wrongly succeeds fails the comparison. An
    // exception of another type is not caught and fails the test as well.
    u32 code = 0;
    try {
      e.PrepareDocumentFrame(items, e.objectRecordCount);
    } catch (const qo::exception& x) {
      code = x.code;
    }
    EXPECT_EQ(code, c.code) << c.name;
  }
}

// ---- stacking values

qo::ObjectPtr Stacked(i32 z, u32 section = 1, i32 slot = 1) {
  // The paragraph anchor kind makes the object one that is numbered. The section and slot defaults
  // suit a header or footer object; for the main list the callers pass 0 and -1.
  qo::ObjectPtr r(new qo::CEObject(0x8000));
  r->anchorKind = qo::anchor_kind::kParagraph;
  r->zOrder = z;
  r->section = section;
  r->slot = slot;
  return r;
}

// The set is the header and footer list, then the main list and the document frame.
TEST(NumberObjects, HeaderAndFooterFirstThenTheMainTextAndTheFrame) {
  struct Case {
    const char* name;
    bool stacking;  // the collection saw a stacking value
    std::vector<i32> headerFooter, main;
    bool frame;  // a document frame with 0x7FFFFFFF
    std::vector<u32> headerFooterZ, mainZ;
    u32 frameZ;
  };
  // Each list is numbered from its own base in the order of its keys, 1024 apart, and not in list
  // order: of 3 and 1 the 1 gets 0x0F000400 and the 3 gets 0x0F000800. The frame is ranked with
  // the main list. A key of 0 takes no number and uses up no step, so the 4 beside it still gets
  // the base.
  const Case cases[] = {
      {"no stacking values: nothing changes", false, {3, 1}, {2, 1}, true, {0, 0}, {0, 0}, 0},
      {"header and footer from 0x0F000400, the main text from 0x0F0003FF", true, {3, 1}, {2, 1}, false,
       {0x0F000400 + 1024, 0x0F000400}, {0x0F0003FF + 1024, 0x0F0003FF}, 0},
      {"the frame's value stacks it above the main text", true, {}, {5}, true, {}, {0x0F0003FF}, 0x0F0003FF + 1024},
      {"key 0 keeps 0", true, {0, 4}, {0, -2}, false, {0, 0x0F000400}, {0, 0x0F0003FF}, 0},
  };
  for (const Case& c : cases) {
    // The document has no objects and nothing is collected, so the lists hold only what is pushed
    // here.
    Built b(sfx::Doc({Rec{}}), nullptr);
    qo::CExport& e = b.exporter;
    for (i32 z : c.headerFooter) e.paragraphObjects[qo::kObjectListHeaderFooter].push_back(Stacked(z));
    for (i32 z : c.main) e.paragraphObjects[qo::kObjectListMain].push_back(Stacked(z, 0, -1));
    if (c.frame) {
      // The anchor kind has to be set along with the value, since a frame that was never taken is
      // left out of the numbering.
      e.documentFrame.anchorKind = qo::anchor_kind::kParagraph;
      e.documentFrame.zOrder = 0x7FFFFFFF;
    }
    // Stands in for the collection, which sets this bit on seeing a stacking value. Without it
    // NumberObjects leaves every zValue at 0.
    if (c.stacking) e.flags |= 0x200;
    e.NumberObjects();
    for (size_t k = 0; k < c.headerFooterZ.size(); ++k)
      EXPECT_EQ(e.paragraphObjects[qo::kObjectListHeaderFooter][k]->zValue, c.headerFooterZ[k]) << c.name << " " << k;
    for (size_t k = 0; k < c.mainZ.size(); ++k)
      EXPECT_EQ(e.paragraphObjects[qo::kObjectListMain][k]->zValue, c.mainZ[k]) << c.name << " " << k;
    EXPECT_EQ(e.documentFrame.zValue, c.frameZ) << c.name;
  }
}

// The collection numbers what it filed: the header's items first, then the main text's
// items with the document frame, which has no value of its own and so stacks on top.
TEST(NumberObjects, TheCollectedPageItemsAndTheFrame) {
  struct Case {
    const char* name;
    std::vector<i32> header, main;  // stacking values of the items
    std::vector<u32> headerZ, mainZ;
    u32 frameZ;
  };
  // In the second case the main keys rank as unsigned numbers: 3, then the frame's 0x7FFFFFFF,
  // then -1, which is 0xFFFFFFFF. They get the base, the base + 1024 and the base + 2048, so the
  // item with -1 ends up above the frame. In the first case the frame's own large value does not
  // count as a stacking value, and everything stays 0.
  const Case cases[] = {
      {"no stacking values: every zValue stays 0", {0, 0}, {0, 0}, {0, 0}, {0, 0}, 0},
      {"header items below the main text's, the frame above them", {2, 1}, {3, -1},
       {0x0F000400 + 1024, 0x0F000400}, {0x0F0003FF, 0x0F0003FF + 2048}, 0x0F0003FF + 1024},
  };
  for (const Case& c : cases) {
    auto picture = [](i32 z) {
      ofx::Item i;
      i.data = fx::PictureRecord(ofx::PngBytes(), "png");
      i.zOrder = z;
      return i;
    };
    ofx::ObjectDoc d;
    d.blocks = {fx::MakeBlock(sfx::BodyFor(1))};
    for (i32 z : c.main) d.items.push_back(picture(z));
    // The frame goes in after the pictures, so its entry is the last in the main list and the
    // indices of mainZ match the pictures before it.
    d.items.push_back(FrameItem(100, 1000, 2000, 1000));
    std::vector<ofx::Item> headerItems;
    for (i32 z : c.header) headerItems.push_back(picture(z));
    ofx::AddStory(d.sections[0], ofx::story_bit::kDefaultHeader, sfx::Story(u"header"), headerItems);
    const Bytes doc = ofx::MakeObjectDoc(d);
    efx::ExpectValidHostDocument(doc);
    Built b(doc, nullptr);
    qo::CExport& e = b.exporter;
    // This one call files the items, takes the document frame and numbers the lists; NumberObjects
    // is not called separately here.
    e.CollectObjects();
    const qo::ObjectList& hf = e.paragraphObjects[qo::kObjectListHeaderFooter];
    const qo::ObjectList& main = e.paragraphObjects[qo::kObjectListMain];
    ASSERT_EQ(hf.size(), c.headerZ.size()) << c.name << "\n" << e.DescribeObjectLists();
    // The extra one is the frame's own entry, which stays in the list although its number is held
    // by documentFrame and checked there.
    ASSERT_EQ(main.size(), c.mainZ.size() + 1) << c.name << ": the frame's entry keeps its place\n"
                                               << e.DescribeObjectLists();
    for (size_t k = 0; k < hf.size(); ++k) EXPECT_EQ(hf[k]->zValue, c.headerZ[k]) << c.name << " header " << k;
    for (size_t k = 0; k < c.mainZ.size(); ++k) EXPECT_EQ(main[k]->zValue, c.mainZ[k]) << c.name << " main " << k;
    EXPECT_EQ(e.documentFrame.anchorKind, qo::anchor_kind::kParagraph) << c.name;
    EXPECT_EQ(e.documentFrame.zValue, c.frameZ) << c.name;
  }
}

}  // namespace
