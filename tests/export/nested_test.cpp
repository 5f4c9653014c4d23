// The exporter of a text frame: the checks of the frame's own host document, and what
// it takes over from the exporter that creates it.
#include <gtest/gtest.h>

#include <memory>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "tests/export/exportfixtures.h"

namespace {

using namespace efx;

// Takes the bytes by value, so the caller's document stays intact. A width of 2 writes 16 bits and
// any other width writes 32; the offset is not checked against the size.
Bytes Patched(Bytes b, size_t at, u32 v, u32 width) {
  if (width == 2) qo::StoreU16(b.data() + at, v);
  else qo::StoreU32(b.data() + at, v);
  return b;
}

// The top-level exporter of a one-block document, opened, with a base path.
struct Parent {
  Parent() : doc(SkeletonDoc()) {
    h = ToGlobal(doc);
    exporter = std::make_unique<qo::CExport>(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
    exporter->CreateMainDocumentPart();
    exporter->basePath = u"http://example.com/base/";
    // All bits are set so that the nested exporter's flags show exactly which ones are passed on;
    // the two colours are distinct so that a swap would show.
    exporter->flags = 0xFFFFFFFF;
    exporter->windowColor = 0x123456;
    exporter->windowTextColor = 0x654321;
  }
  ~Parent() {
    // The exporter was built on this handle, so it has to go before the memory is freed.
    exporter.reset();
    ZV_GlobalFree(h);
  }
  Bytes doc;
  ZV_HGLOBAL h = nullptr;
  ZV_HGLOBAL result = nullptr;
  std::unique_ptr<qo::CExport> exporter;
};

// The result code of constructing a nested exporter; 0 when it was made.
u32 Construct(qo::CExport* parent, qo::CEFrame* frame, u32 selector, std::unique_ptr<qo::CExport>* out = nullptr) {
  try {
    // The checks run in the constructor and report by throwing, so a failed one leaves no object
    // and out is not touched. Exceptions other than qo::exception pass through to the test.
    auto nested = std::make_unique<qo::CExport>(parent, frame, selector);
    if (out) *out = std::move(nested);
    return 0;
  } catch (const qo::exception& e) {
    return e.code;
  }
}

TEST(NestedExporter, TheFramesDocumentIsChecked) {
  const Bytes good = fx::Doc({fx::TemplateBlock()});
  ExpectValidHostDocument(good);
  struct Case {
    const char* name;
    Bytes doc;
    u32 expected;
  };
  // The cases differ from the sound document in one respect each, so a code can be traced to its
  // check. Versions on either side are told apart: 1799 gives 1 and 1801 gives 10.
  const Case cases[] = {
      {"a sound frame document", good, 0},
      {"no document", {}, 1},
      {"shorter than its header", Bytes(good.begin(), good.begin() + 13), 1},
      // A frame's older document is malformed rather than of another version.
      {"version 1799", Patched(good, 0, 1799, 2), 1},
      {"version 1801", Patched(good, 0, 1801, 2), 10},
      {"block count 0", Patched(good, 2, 0, 2), 1},
      {"first-block offset 13", Patched(good, 4, 13, 4), 1},
  };
  Parent parent;
  for (const Case& c : cases) {
    qo::CEFrame frame;
    // An empty vector's data() need not be null, so the missing document is passed as an explicit
    // null with size 0.
    frame.document = c.doc.empty() ? nullptr : c.doc.data();
    frame.documentSize = c.doc.size();
    EXPECT_EQ(Construct(parent.exporter.get(), &frame, 0), c.expected) << c.name;
  }
  // The frame is sound here, so code 9 can only come from the null argument.
  qo::CEFrame frame;
  frame.document = good.data();
  frame.documentSize = good.size();
  EXPECT_EQ(Construct(nullptr, &frame, 0), 9u) << "no parent";
  EXPECT_EQ(Construct(parent.exporter.get(), nullptr, 0), 9u) << "no frame";
}

TEST(NestedExporter, WhatItTakesFromItsParent) {
  const Bytes frameDoc = fx::Doc({fx::TemplateBlock()});
  Parent parent;
  qo::CEFrame frame;
  frame.document = frameDoc.data();
  frame.documentSize = frameDoc.size();
  for (u32 selector : {0u, 1u, 2u}) {
    std::unique_ptr<qo::CExport> nested;
    ASSERT_EQ(Construct(parent.exporter.get(), &frame, selector, &nested), 0u);
    // Selector 1 alone gives story kind 7; both 0 and 2 give 6.
    EXPECT_EQ(nested->storyKind, selector == 1 ? 7u : 6u) << selector;
    EXPECT_EQ(nested->root, parent.exporter.get());
    EXPECT_EQ(nested->parent, parent.exporter.get());
    // The parent has all 32 bits set, and 0x20200 is bits 9 and 17.
    EXPECT_EQ(nested->flags, 0x20200u) << "only the two inherited bits";
    EXPECT_EQ(nested->windowColor, 0x123456u);
    EXPECT_EQ(nested->windowTextColor, 0x654321u);
    EXPECT_EQ(nested->symbolFontIndex, parent.exporter->symbolFontIndex);
    EXPECT_EQ(nested->fonts, parent.exporter->fonts);
    EXPECT_EQ(Utf8(nested->basePath), "http://example.com/base/");
    // The header points into the frame's own bytes and is no copy, so those bytes must outlive the
    // nested exporter.
    EXPECT_EQ(nested->header, frameDoc.data());
    EXPECT_EQ(nested->blockCount, 1u);
    EXPECT_FALSE(nested->package) << "a frame writes into its parent's package";
  }
  // A nested exporter of a nested exporter still has the top-level one as its root.
  std::unique_ptr<qo::CExport> first;
  ASSERT_EQ(Construct(parent.exporter.get(), &frame, 0, &first), 0u);
  // Declared after first and so destroyed before it, which keeps its parent pointer valid for its
  // whole life.
  std::unique_ptr<qo::CExport> second;
  ASSERT_EQ(Construct(first.get(), &frame, 0, &second), 0u);
  EXPECT_EQ(second->root, parent.exporter.get());
  EXPECT_EQ(second->parent, first.get());
}

// The bytes copied are the smallest of the record's size word, 48 and the record size the frame
// states. A word of 56 with 60 bytes gives 48; a word of 48 with 24 bytes gives 24.
TEST(NestedExporter, TheFramesDocumentRecord) {
  const Bytes frameDoc = fx::Doc({fx::TemplateBlock()});
  struct Case {
    const char* name;
    u32 sizeWord;      // the record's first u32
    u32 recordBytes;   // what the frame says the record holds
    u32 copied;        // leading bytes expected from the record
  };
  const Case cases[] = {
      {"a full fixed part", 48, 60, 48},
      {"a longer fixed part is cut at 48", 56, 60, 48},
      {"a short fixed part", 20, 60, 20},
      {"a size of 0 copies nothing", 0, 60, 0},
      {"never more than the record holds", 48, 24, 24},
  };
  Parent parent;
  for (const Case& c : cases) {
    Bytes record(60);
    // The pattern runs from 0xA0 to 0xDB and is never 0, so a copied byte cannot be mistaken for
    // zero fill. The size word then replaces the first four bytes.
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<u8>(0xA0 + i);
    qo::StoreU32(record.data(), c.sizeWord);
    qo::CEFrame frame;
    frame.document = frameDoc.data();
    frame.documentSize = frameDoc.size();
    frame.docRecord = record.data();
    frame.docRecordSize = c.recordBytes;
    std::unique_ptr<qo::CExport> nested;
    ASSERT_EQ(Construct(parent.exporter.get(), &frame, 0, &nested), 0u) << c.name;
    // The whole record stays reachable through the frame's pointer and stated size, even where the
    // fixed part was cut.
    EXPECT_EQ(nested->docRecord, record.data()) << c.name;
    EXPECT_EQ(nested->docRecordSize, c.recordBytes) << c.name;
    const auto& fixed = nested->docFixedPart;
    EXPECT_EQ(qo::LoadU16(fixed.data()), 48u) << c.name << ": the copy's size is always 48";
    // Starts at 2 because the first two bytes hold the copy's own size of 48, whatever the record
    // said. From the copied length on, the rest must be 0; with a size word of 0 that is every
    // byte checked.
    for (size_t i = 2; i < fixed.size(); ++i) {
      const u8 expected = i < c.copied ? record[i] : 0;
      EXPECT_EQ(fixed[i], expected) << c.name << ", byte " << i;
    }
  }
}

}  // namespace
