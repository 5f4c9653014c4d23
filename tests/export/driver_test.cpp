// The export entry and driver: every check of the host document and the output target
// with its result code, the page defaults, both outputs, and a truncated document.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "export/settingsrecord.h"
#include "platform/bytes.h"
#include "tests/export/exportfixtures.h"

// The exports go through the system font service: fontconfig keeps a few blocks of its
// first initialisation for the life of the process; they are not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  // The leak checker matches this text against the frames of each reported stack, so a leak whose
  // stack passes through that library is hidden while one elsewhere still fails the run.
  return "leak:libfontconfig.so\n";
}

namespace {

using namespace efx;
using qo::StoreU16;
using qo::StoreU32;

// A page that may be read but not written.
struct ReadOnlyPage {
  ReadOnlyPage() {
    // An anonymous mapping starts zero-filled, which lets a test read the page afterwards and take
    // a zero as proof that nothing was stored.
    p = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  ~ReadOnlyPage() { munmap(p, 4096); }
  void* p;
};

// The document comes in by value, so the caller's copy stays intact and can serve the next case. A
// width other than 2 stores four bytes, and at plus the width must lie within b.
Bytes Patched(Bytes b, size_t at, u32 v, u32 width) {
  if (width == 2) StoreU16(b.data() + at, v);
  else StoreU32(b.data() + at, v);
  return b;
}

// A two-paragraph block whose section entries and section records the cases vary.
Bytes SectionDoc(const std::vector<std::array<u32, 3>>& entries, u32 sectionRecords = 2) {
  // Positions count from 1 and include the LF and the closing character: the first paragraph spans
  // 1 to 4 and the second 5 to 8. The entries {1, 1, 4} and {2, 5, 8} therefore fit the paragraphs
  // exactly.
  fx::BlockLayout b = ParagraphBlock(u"One\nTwo");
  b.F |= qo::section_flag::kSectionRanges;
  b.sections[qo::kSecSectionRanges] = SectionEntries(entries);
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(b)};
  for (u32 i = 0; i < sectionRecords; ++i) d.sections.push_back(fx::SectionRecord());
  return fx::MakeDoc(d);
}

// Both blocks share the single section record. Positions restart in each block, so the second
// block's entry is again {1, 1, 4}: three letters and the closing character. Leaving that entry
// out is the one defect of the failing variant.
Bytes TwoBlockDoc(bool secondHasEntries) {
  fx::BlockLayout a = ParagraphBlock(u"One");
  a.F |= qo::section_flag::kSectionRanges;
  a.sections[qo::kSecSectionRanges] = SectionEntries({{1, 1, 4}});
  fx::BlockLayout b = ParagraphBlock(u"Two");
  if (secondHasEntries) {
    b.F |= qo::section_flag::kSectionRanges;
    b.sections[qo::kSecSectionRanges] = SectionEntries({{1, 1, 4}});
  }
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(a), fx::MakeBlock(b)};
  d.sections = {fx::SectionRecord()};
  return fx::MakeDoc(d);
}

Bytes FootnoteDoc(u32 start, u32 end) {
  fx::BlockLayout b = fx::SimpleBlock(u"Text1");
  // The note bit sits in G, so F also gets the bit for a second flag word.
  b.F |= qo::section_flag::kSecondFlagWord;
  b.G |= qo::section_flag2::kNoteEntries;
  const Bytes note = fx::TemplateBlock();
  // One note entry in which just start and end vary. The length written before the 16 zero bytes
  // is taken from the note block itself, so a refusal comes from the range and not from a wrong
  // length.
  b.sections[qo::kSecNoteEntries] = W().U16(1).U32(start).U32(end).U32(0x04000000).U32(255).U8(60).U32(1).U16(0)
      .U32(static_cast<u32>(note.size())).Zeros(16).Add(note).b;
  return fx::Doc({fx::MakeBlock(b)});
}

// A section record whose column widths claim more columns than the record holds.
Bytes OverlongColumnsDoc() {
  Bytes r = fx::SectionRecord();
  // The bit is added to the flags already there, so the rest of the record keeps its meaning. The
  // record is not lengthened, so the widths for 1000 columns run past its end.
  StoreU16(r.data() + 8, qo::LoadU16(r.data() + 8) | 0x1000);
  StoreU32(r.data() + 50, 1000);  // the column count
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(fx::SimpleBlock(u"x"))};
  d.sections = {r};
  return fx::MakeDoc(d);
}

// A section record whose fixed part claims more than the record.
Bytes CursorPastEndDoc() {
  Bytes r = fx::SectionRecord();
  // The value at offset 4 becomes ten more than the one at offset 0, so the case holds even if the
  // fixture record changes its size.
  StoreU32(r.data() + 4, qo::LoadU32(r.data()) + 10);
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(fx::SimpleBlock(u"x"))};
  d.sections = {r};
  // These 16 bytes are more than the overshoot of ten, so the document has bytes to spare and the
  // refusal has to come from the record's own bound, not from the end of the input.
  d.trailing = Bytes(16, 0);
  return fx::MakeDoc(d);
}

TEST(ExportResultCodes, EachCheckGivesItsCode) {
  struct Case {
    const char* name;
    Bytes doc;
    u16 expected;
  };
  // The base for the patched cases, and itself the case expected to give 0: a patched copy differs
  // from it in one field, which ties the code to that field.
  const Bytes good = SkeletonDoc();
  const Case cases[] = {
      {"fewer than 15 bytes", Bytes(good.begin(), good.begin() + 14), 1},
      {"version 1799", Patched(good, 0, 1799, 2), 10},
      {"version 1801", Patched(good, 0, 1801, 2), 10},
      {"block count 0", Patched(good, 2, 0, 2), 1},
      {"first-block offset 13", Patched(good, 4, 13, 4), 1},
      {"footnote end equal to its start", FootnoteDoc(3, 3), 2},
      {"footnote end before its start", FootnoteDoc(3, 2), 2},
      {"block without entries after a section", TwoBlockDoc(false), 2},
      {"first entry not at position 1", SectionDoc({{1, 2, 4}, {2, 5, 8}}), 2},
      {"first entry ending at 0", SectionDoc({{1, 1, 0}, {2, 5, 8}}), 2},
      {"section number 0", SectionDoc({{1, 1, 4}, {0, 5, 8}}), 2},
      {"section number above the count", SectionDoc({{1, 1, 4}, {3, 5, 8}}), 2},
      {"section record cursor past its end", CursorPastEndDoc(), 9},
      {"column widths longer than what remains", OverlongColumnsDoc(), 9},
      {"the good document", good, 0},
      {"two blocks in one section", TwoBlockDoc(true), 0},
      {"two sections", SectionDoc({{1, 1, 4}, {2, 5, 8}}), 0},
  };
  for (const Case& c : cases) {
    // These documents skip the host-format verifier, since most are broken on purpose. The helper
    // still checks that the input stays unchanged and runs the package checker on a success.
    const Exported e = ExportToMemory(c.doc);
    EXPECT_EQ(e.code, c.expected) << c.name;
    // A package must exist exactly when the code is 0, so an error that still hands out a block
    // fails here too.
    EXPECT_EQ(e.package.empty(), c.expected != 0) << c.name;
  }
}

TEST(ExportResultCodes, NoBlockIsBadInput) {
  ZV_HGLOBAL result = nullptr;
  // A value the export would hardly report by chance, so a later 7 shows the size was left alone
  // on failure.
  u32 size = 7;
  EXPECT_EQ(ZV_Export(nullptr, ZV_INVALID_HANDLE, &result, nullptr, &size), 1);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(size, 7u);
}

TEST(ExportResultCodes, MissingOrReadOnlyResultPointerIsAWriteError) {
  const Bytes doc = SkeletonDoc();
  // The input is verified first, so the code 5 below can be put down to the result pointer.
  ExpectValidHostDocument(doc);
  ZV_HGLOBAL h = ToGlobal(doc);
  ReadOnlyPage page;
  ASSERT_NE(page.p, MAP_FAILED);
  u32 size = 7;
  EXPECT_EQ(ZV_Export(h, ZV_INVALID_HANDLE, nullptr, nullptr, &size), 5);
  EXPECT_EQ(ZV_Export(h, ZV_INVALID_HANDLE, static_cast<ZV_HGLOBAL*>(page.p), nullptr, &size), 5);
  // The page began as zeros, so a zero here means the failed call stored no handle.
  EXPECT_EQ(*static_cast<const u64*>(page.p), 0u) << "no block was handed out";
  EXPECT_EQ(size, 7u);
  // The host block stays with the caller after a failed export: the same handle serves both calls
  // and is freed once here.
  ZV_GlobalFree(h);
}

TEST(ExportOutput, SizeIsTheBlockSizeAndAnUnwritableSizePointerIsSkipped) {
  const Bytes doc = SkeletonDoc();
  ZV_HGLOBAL h = ToGlobal(doc);
  ZV_HGLOBAL result = nullptr;
  u32 size = 0;
  ASSERT_EQ(ZV_Export(h, ZV_INVALID_HANDLE, &result, nullptr, &size), 0);
  EXPECT_EQ(size, ZV_GlobalSize(result));
  ExpectSoundPackage(FromGlobal(result));
  ZV_GlobalFree(result);
  ReadOnlyPage page;
  // Cleared so that the check after the call proves a new handle was stored, not the freed one
  // from the first export.
  result = nullptr;
  // Unlike the result pointer, which gives 5 when it cannot be written, the size is optional and
  // the export still succeeds.
  EXPECT_EQ(ZV_Export(h, ZV_INVALID_HANDLE, &result, nullptr, static_cast<uint32_t*>(page.p)), 0);
  ASSERT_NE(result, nullptr);
  ExpectSoundPackage(FromGlobal(result));
  ZV_GlobalFree(result);
  ZV_GlobalFree(h);
}

TEST(ExportOutput, ADescriptorMidFileKeepsItsPrefixAndEndsWithThePackage) {
  const Bytes doc = SkeletonDoc();
  const Exported inMemory = ExportToMemory(doc);
  ASSERT_EQ(inMemory.code, 0);
  // A writable array, because mkstemp replaces the X characters in place.
  char path[] = "/tmp/zv_export_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string prefix = "PREFIX";
  const std::string tail(100000, 'x');  // longer than the package: the file must be cut
  ASSERT_EQ(write(fd, prefix.data(), prefix.size()), static_cast<ssize_t>(prefix.size()));
  ASSERT_EQ(write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
  // Moves the offset from 100006 back to 6, so the package has to start right after the prefix and
  // overwrite the tail.
  ASSERT_EQ(lseek(fd, static_cast<off_t>(prefix.size()), SEEK_SET), static_cast<off_t>(prefix.size()));
  ZV_HGLOBAL h = ToGlobal(doc);
  u32 size = 0;
  // With a real descriptor the result pointer may be null. The descriptor stays open, as the test
  // goes on to seek and read through it.
  EXPECT_EQ(ZV_Export(h, fd, nullptr, nullptr, &size), 0);
  ZV_GlobalFree(h);
  const off_t total = lseek(fd, 0, SEEK_END);
  // If the old tail were not cut off, a package shorter than it would leave the length at 100006
  // instead of 6 plus size.
  EXPECT_EQ(total, static_cast<off_t>(prefix.size() + size));
  std::string file(static_cast<size_t>(total), '\0');
  ASSERT_EQ(pread(fd, file.data(), file.size(), 0), total);
  close(fd);
  unlink(path);
  EXPECT_EQ(file.substr(0, prefix.size()), prefix);
  const Bytes written(file.begin() + static_cast<long>(prefix.size()), file.end());
  ExpectSoundPackage(written);
  Package p(written);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(ParagraphTexts(*p.Dom("word/document.xml"))[0], "Hello world");
}

TEST(ExportOutput, SkeletonPackageHoldsItsSixParts) {
  const Exported e = ExportToMemory(SkeletonDoc());
  ASSERT_EQ(e.code, 0);
  Package p(e.package);
  ASSERT_TRUE(p.ok);
  const std::vector<std::string> expected = {"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                             "word/document.xml", "word/fontTable.xml", "word/settings.xml"};
  // The whole list is compared, so an extra part fails as well as a missing one. The expected
  // names stand in ascending byte order, the order in which the package lists its entries.
  EXPECT_EQ(p.Names(), expected);
}

// Page size and margins in the last w:sectPr.
struct Page {
  std::string w, h, top, right, bottom, left;
};
Page LastPage(const Exported& e) {
  Package p(e.package);
  auto doc = p.Dom("word/document.xml");
  auto sz = All(*doc, u"w:pgSz");
  auto mar = All(*doc, u"w:pgMar");
  // Empty strings match no expected value, so a missing element shows up as failed comparisons
  // instead of a read from an empty list.
  if (sz.empty() || mar.empty()) return {};
  const auto& s = *sz.back();
  const auto& m = *mar.back();
  return {Attr(s, u"w:w"), Attr(s, u"w:h"), Attr(m, u"w:top"), Attr(m, u"w:right"), Attr(m, u"w:bottom"),
          Attr(m, u"w:left")};
}

// The document data record with its own page size and margins.
Bytes RecordDoc(u32 width, u32 height, std::array<i32, 4> margins) {
  qo::CDocData data;
  data.SetFixed32(qo::doc_data::kPageWidth, width);
  data.SetFixed32(qo::doc_data::kPageHeight, height);
  // Margins are 16-bit values two bytes apart, ordered left, top, right, bottom: {100, 200, 300,
  // 400} comes back from LastPage as top 200, right 300, bottom 400, left 100.
  for (u32 k = 0; k < 4; ++k) data.SetFixed16(qo::doc_data::kMargins + 2 * k, static_cast<u32>(margins[k]));
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(fx::SimpleBlock(u"x"))};
  d.docData = data.Serialize();
  return fx::MakeDoc(d);
}

// A page width or height of 0 falls back to the record and then to 12240 by 15840, whereas a
// margin falls back only when negative. In the last case 2000 - 1800 - 1800 is below zero, so left
// and right become 0 while top and bottom keep 1440.
TEST(ExportPage, DefaultsAndTheRecordsPageSettings) {
  struct Case {
    const char* name;
    Bytes doc;
    bool withSettings;
    u32 width, height;
    std::array<i32, 4> margins;  // left, top, right, bottom in the settings
    Page expected;
  };
  const Case cases[] = {
      // Without settings the margins stay 0: the record replaces only negative ones.
      {"no settings, no record", SkeletonDoc(), false, 0, 0, {}, {"12240", "15840", "0", "0", "0", "0"}},
      {"no settings, a record", RecordDoc(11000, 14000, {100, 200, 300, 400}), false, 0, 0, {},
       {"11000", "14000", "0", "0", "0", "0"}},
      {"negative margins take the record's", RecordDoc(11000, 14000, {100, 200, 300, 400}), true, 0, 0,
       {-1, -1, -1, -1}, {"11000", "14000", "200", "300", "400", "100"}},
      {"negative margins without a record", SkeletonDoc(), true, 0, 0, {-1, -1, -1, -1},
       {"12240", "15840", "1440", "1800", "1440", "1800"}},
      {"settings win over the record", RecordDoc(11000, 14000, {100, 200, 300, 400}), true, 9000, 9500,
       {10, 20, 30, 40}, {"9000", "9500", "20", "30", "40", "10"}},
      {"no text width left", SkeletonDoc(), true, 2000, 15840, {1800, 1440, 1800, 1440},
       {"2000", "15840", "1440", "0", "1440", "0"}},
  };
  for (const Case& c : cases) {
    ExpectValidHostDocument(c.doc);
    Settings s;
    s.U32(qo::filter_settings::kPageWidth, c.width);
    s.U32(qo::filter_settings::kPageHeight, c.height);
    for (u32 k = 0; k < 4; ++k) s.I16(qo::filter_settings::kMargins + 2 * k, c.margins[k]);
    s.U32(qo::filter_settings::kPageColor, 0x80000000u);
    // A null pointer stands for no settings, so the values stored above count only when
    // withSettings is true. The record s must outlive this call, which reads through the pointer.
    const Exported e = ExportToMemory(c.doc, c.withSettings ? s.get() : nullptr);
    ASSERT_EQ(e.code, 0) << c.name;
    const Page p = LastPage(e);
    EXPECT_EQ(p.w, c.expected.w) << c.name;
    EXPECT_EQ(p.h, c.expected.h) << c.name;
    EXPECT_EQ(p.top, c.expected.top) << c.name;
    EXPECT_EQ(p.right, c.expected.right) << c.name;
    EXPECT_EQ(p.bottom, c.expected.bottom) << c.name;
    EXPECT_EQ(p.left, c.expected.left) << c.name;
  }
}

TEST(ExportTruncation, EveryPrefixGivesACodeAndNoOverrun) {
  // A document with a record, a section list and a note entry.
  fx::BlockLayout b = ParagraphBlock(u"One\nTwo");
  b.F |= qo::section_flag::kSectionRanges;
  b.sections[qo::kSecSectionRanges] = SectionEntries({{1, 1, 4}, {2, 5, 8}});
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(b)};
  d.sections = {fx::SectionRecord({{0x0001, fx::TemplateBlock()}}), fx::SectionRecord()};
  const Bytes doc = fx::MakeDoc(d);
  ExpectValidHostDocument(doc);
  // The full document has to pass first, so that a failure in the loop comes from the cut alone.
  ASSERT_EQ(ExportToMemory(doc).code, 0);
  // A cut may still leave enough to export, hence the 0. Code 10 is left out because the version
  // is in the first two bytes: a prefix too short to hold it already gives 1.
  const std::set<u16> allowed = {0, 1, 2, 9};
  for (size_t n = 0; n < doc.size(); ++n) {
    const Exported e = ExportToMemory(Bytes(doc.begin(), doc.begin() + static_cast<long>(n)));
    EXPECT_TRUE(allowed.count(e.code)) << "prefix " << n << " gave " << e.code;
    // Below the 15-byte minimum the code is fixed, whatever the bytes hold.
    if (n < 15) {
      EXPECT_EQ(e.code, 1) << n;
    }
  }
}

}  // namespace
