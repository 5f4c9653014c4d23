// Where the export puts the items that stand on the page: header and footer items above
// the footer the host window measures, the document the window is sent, document-level
// items against the page's areas, and the document frame kept inside the page.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "export/exporter.h"
#include "export/settingsrecord.h"
#include "hostdoc/records.h"
#include "platform/globalmem.h"
#include "tests/export/exportfixtures.h"
#include "tests/export/sectionfixtures.h"

namespace {

using efx::Bytes;
using efx::W;
using sfx::Rec;

// A host window registered through the public call: it keeps a copy of each document
// and rectangle it is sent and answers as scripted.
struct TestWindow {
  intptr_t answer = 1;
  i32 replyTop = 0;
  i32 replyBottom = 300;
  u32 calls = 0;
  u32 message = 0;
  ZV_HGLOBAL block = nullptr;
  u32 locksHeld = 0;
  Bytes doc;
  ZvRect rect = {-1, -1, -1, -1};
  ZV_HWND handle = nullptr;

  TestWindow() {
    ZvHostWindowOps ops{};
    ops.send = [](void* context, uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
      auto& self = *static_cast<TestWindow*>(context);
      ++self.calls;
      self.message = m;
      self.block = reinterpret_cast<ZV_HGLOBAL>(w);
      self.locksHeld = qo::GlobalLockCount(self.block);
      const size_t n = ZV_GlobalSize(self.block);
      const u8* p = static_cast<const u8*>(ZV_GlobalLock(self.block));
      if (p) self.doc.assign(p, p + n);
      ZV_GlobalUnlock(self.block);
      auto* r = reinterpret_cast<ZvRect*>(l);
      self.rect = *r;
      r->top = self.replyTop;
      r->bottom = self.replyBottom;
      return self.answer;
    };
    handle = ZV_RegisterHostWindow(&ops, this);
  }
  ~TestWindow() { ZV_UnregisterHostWindow(handle); }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
};

// An exporter over a host document, run as far as its sections, with the host window
// in its settings; the document's block outlives the exporter.
struct Built {
  struct Block {
    explicit Block(const Bytes& doc) : h(efx::ToGlobal(doc)) {}
    ~Block() { ZV_GlobalFree(h); }
    ZV_HGLOBAL h;
  };
  static efx::Settings WindowSettings(ZV_HWND window) {
    efx::Settings s;
    s.Ptr(qo::filter_settings::kHostWindow, window);
    for (size_t k = 0; k < 4; ++k) s.I16(qo::filter_settings::kMargins + 2 * k, -1);  // the document's
    return s;
  }
  Built(const Bytes& doc, ZV_HWND window)
      : block(doc), settings(WindowSettings(window)), exporter(block.h, ZV_INVALID_HANDLE, &result, settings.get(), nullptr) {
    exporter.CreateMainDocumentPart();
    exporter.LoadDocumentData();
    exporter.BuildSections();
  }
  Block block;
  efx::Settings settings;
  ZV_HGLOBAL result = nullptr;
  qo::CExport exporter;
};

// A section whose six slots each hold a story of their own.
Rec AllSlots(std::array<i32, 4> distances) {
  Rec r;
  r.distances = distances;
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
  const std::array<i32, 4> usual = {720, 500, 720, 400};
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
  for (const Case& c : cases) {
    TestWindow window;
    Built b(sfx::Doc({AllSlots(c.distances)}), c.window ? window.handle : nullptr);
    ASSERT_EQ(b.exporter.sectionCount, 1u) << c.name;
    const qo::ExportSection& s = b.exporter.sections[0];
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
  const u32 recordSize = b.exporter.docRecordSize;

  EXPECT_EQ(b.exporter.QueryHostTextExtent(story, 8640), 300);
  ASSERT_EQ(window.calls, 1u);
  EXPECT_EQ(window.message, 1300u);
  EXPECT_EQ(window.rect.left, 0);
  EXPECT_EQ(window.rect.top, 0);
  EXPECT_EQ(window.rect.right, 8640);
  EXPECT_EQ(window.rect.bottom, 0);
  EXPECT_EQ(window.locksHeld, 0u);
  EXPECT_FALSE(qo::GlobalIsBlock(window.block)) << "freed once the answer is in";

  const Bytes& d = window.doc;
  ASSERT_EQ(d.size(), footer.size() + recordSize + 24);
  EXPECT_EQ(qo::LoadU16(d.data() + qo::hostdoc_header::kVersion), qo::kHostDocVersion);
  EXPECT_EQ(qo::LoadU16(d.data() + qo::hostdoc_header::kBlockCount), 1u);
  EXPECT_EQ(qo::LoadU32(d.data() + qo::hostdoc_header::kFirstBlockOffset), 14u);
  EXPECT_EQ(qo::LoadU16(d.data() + qo::hostdoc_header::kObjectRecordCount), 0u);
  EXPECT_EQ(qo::LoadU32(d.data() + qo::hostdoc_header::kObjectRecordOffset), 0u);
  EXPECT_EQ(Bytes(d.begin() + 14, d.begin() + 14 + footer.size()), footer);
  const size_t at = 14 + footer.size();
  EXPECT_EQ(qo::LoadU32(d.data() + at), 0u);
  EXPECT_EQ(qo::LoadU32(d.data() + at + 4), recordSize);
  EXPECT_EQ(Bytes(d.begin() + at + 8, d.begin() + at + 8 + recordSize),
            Bytes(b.exporter.docRecord, b.exporter.docRecord + recordSize));
  EXPECT_EQ(qo::LoadU16(d.data() + d.size() - 2), 0u) << "no sections";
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
    window.replyTop = c.top;
    window.replyBottom = c.bottom;
    Rec r;
    r.stories = {{0x4, sfx::Story(u"footer")}};
    Built b(sfx::Doc({r}), window.handle);
    EXPECT_EQ(b.exporter.QueryHostTextExtent(b.exporter.sections[0].slots[qo::slot::kDefaultFooter].story, 8640), c.height)
        << c.name;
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
    ASSERT_EQ(b.exporter.docRecord != nullptr, c.record) << c.name;
    const u8* story = c.block ? b.exporter.sections[0].slots[qo::slot::kDefaultFooter].story : nullptr;
    EXPECT_EQ(b.exporter.QueryHostTextExtent(story, c.width), 0) << c.name;
    EXPECT_EQ(window.calls, 0u) << c.name;
  }
}

// ---- document-level items against the page

// A head as the item reader leaves a document-level item with its tail.
qo::CEObjectHead PageHead(u16 horz, u16 vert, i32 left, i32 top, i32 width = 2000, i32 height = 1000) {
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
  auto scaled = [](qo::CEObjectHead h, u16 sx, u16 sy) {
    h.scaleX = sx;
    h.scaleY = sy;
    return h;
  };
  auto aligned = [](qo::CEObjectHead h, u16 f) {
    h.flags = f;
    return h;
  };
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
  Built b(sfx::Doc({Rec{}}), nullptr);
  for (const Case& c : cases) {
    qo::CEObjectHead h = c.head;
    b.exporter.PlacePageItem(h);
    EXPECT_EQ(h.left, c.left) << c.name;
    EXPECT_EQ(h.top, c.top) << c.name;
    EXPECT_EQ(h.flags & qo::head_flag::kAlignMask, c.align) << c.name;
  }
  qo::CEObjectHead noTail = PageHead(0x102, 0x1001, 5, 6);
  noTail.hasTail = 0;
  b.exporter.PlacePageItem(noTail);
  EXPECT_EQ(noTail.left, 5) << "an item without a tail has no words";
  EXPECT_EQ(noTail.top, 6);
}

}  // namespace
