// Section records: finishing a record, settling inherited and placeholder header and
// footer stories, and the serialised records as a reader walks them.
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "hostdoc/examine/verify.h"
#include "editfixtures.h"
#include "fixtures.h"
#include "foundation/errors.h"
#include "hostdoc/hostdoc.h"
#include "hostdoc/sections.h"
#include "hostdoc/story.h"

namespace {

using namespace qo;
using namespace qo::section_record;
using namespace qo::header_footer;

// The layout bits that an initialised section ends up with, without inherit bits. Adding the
// constants gives the same word as OR-ing them because each occupies bits of its own, so tests can
// OR an inherit bit onto the sum.
constexpr u32 kPlainLayout = section_layout::kPortrait + section_layout::kBreakNewPage + section_layout::kEqualColumns +
                             section_layout::kNumberingContinues;

// Resize hands back the storage to fill and takes its mode by reference, hence the local variable.
// The block gets raw bytes only: no shape items or special characters are recorded on it, which
// PrepareSections would reject.
std::shared_ptr<TBlock> BlockOf(const fx::Bytes& bytes) {
  auto block = MakeTBlock(0, 0, 0);
  u32 mode = 0;
  std::memcpy(block->bytes.Resize(bytes.size(), mode), bytes.data(), bytes.size());
  return block;
}

std::shared_ptr<TBlock> StoryBlock(const std::u16string& text) { return BlockOf(fx::MakeBlock(fx::SimpleBlock(text))); }

// The order matters: `set` runs between initialising and finishing, because ClampSectionMargins
// turns the plain members into the serialised words. A member changed on the returned record no
// longer reaches words such as kMargins.
SectionRecord Finished(const std::function<void(SectionRecord&)>& set = nullptr, u32 borderFlags = 0) {
  SectionRecord s;
  InitSectionRecord(s);
  if (set) set(s);
  ClampSectionMargins(s, borderFlags);
  return s;
}

// The prepared records, written and read back as a reader walks a whole document.
struct Written {
  // Sum of the record sizes as PrepareSections returned it, which also sizes the buffer the
  // records are written to.
  u32 total = 0;
  fx::Bytes doc;
  // Holds offsets into `doc` rather than copies, so the two must stay together.
  HostDocView view;
  std::vector<VerifyFinding> findings;
};

// Works on the caller's sections in place: preparing settles inherited, moved and empty stories,
// and writing releases the object records. Tests therefore inspect `sections` afterwards for what
// was settled and the result for what was serialised.
Written Write(std::vector<SectionRecord>& sections, const SectionContext& ctx = {}) {
  Written w;
  w.total = PrepareSections(sections, ctx);
  fx::Bytes records(w.total);
  // The buffer has exactly the prepared size, so the returned end pointer must meet its end. A
  // shorter result would mean that PrepareSections counted bytes nobody wrote.
  u8* end = WriteSectionRecords(sections, records.data(), records.data() + records.size());
  EXPECT_EQ(end, records.data() + records.size());
  fx::DocLayout layout;
  layout.blocks = {fx::TemplateBlock()};
  size_t at = 0;
  for (const SectionRecord& s : sections) {
    // Cuts the joined records apart by the size each one states. A wrong size in one record shifts
    // the start of the ones after it, which then shows up in the findings or the view.
    layout.sections.emplace_back(records.begin() + at, records.begin() + at + s.RecordSize());
    at += s.RecordSize();
  }
  w.doc = fx::MakeDoc(layout);
  // The findings are handed back instead of being checked here, so that each test can print them
  // next to its own expectation.
  w.findings = VerifyHostDocument(w.doc.data(), w.doc.size());
  ReadHostDocument(w.doc.data(), w.doc.size(), w.view);
  return w;
}

std::string Findings(const std::vector<VerifyFinding>& findings) {
  std::string out;
  for (const auto& f : findings) out += f.Text() + "\n";
  return out;
}

// Points into w.doc, so it is valid only while `w` lives. The index counts from 0, while the
// source words inside records count sections from 1.
const u8* SectionAt(const Written& w, size_t i) { return w.doc.data() + w.view.sections[i].offset; }

// Lists the block parts in the order they stand in the record and skips object lists and source
// words. Comparing the whole vector therefore checks the writing order as well as presence.
std::vector<u16> BlockBits(const SectionRecordView& v) {
  std::vector<u16> bits;
  for (const SectionPart& p : v.parts)
    if (p.kind == SectionPartKind::kBlock) bits.push_back(p.bit);
  return bits;
}

// Returns 0 when `f` does not throw, so a missing failure appears as a wrong code. The type caught
// is the library's own with a `code` member, not std::exception; one of another type passes
// through to the test framework.
u32 ExpectCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const exception& e) {
    return e.code;
  }
  return 0;
}

// The size is made of 50 bytes of fixed part, 28 of column part and 44 of border part: 50 + 28 +
// 44 = 122. Later tests state their sizes as 122 plus whatever their stories or columns add.
TEST(SectionRecords, PlainSectionIs122Bytes) {
  std::vector<SectionRecord> sections;
  sections.push_back(Finished());
  const Written w = Write(sections);
  EXPECT_TRUE(w.findings.empty()) << Findings(w.findings);
  EXPECT_EQ(w.total, 122u);
  ASSERT_EQ(w.view.sections.size(), 1u);
  const u8* r = SectionAt(w, 0);
  EXPECT_EQ(LoadU32(r + kRecordSize), 122u);
  EXPECT_EQ(LoadU32(r + kFixedSize), 50u);
  EXPECT_EQ(LoadU16(r + kPartFlags), kPageBorders);
  // Both distances are stored twice, in neighbouring words, and finishing has to fill both.
  for (size_t at : {kHeaderDistance, kHeaderDistance + 2, kFooterDistance, kFooterDistance + 2}) EXPECT_EQ(LoadU16(r + at), 720u);
  EXPECT_EQ(LoadU32(r + kPageWidth), 12240u);
  EXPECT_EQ(LoadU32(r + kPageHeight), 15840u);
  // The four words stand in the order left, top, right, bottom. Border widths and colours follow
  // the same order.
  const u32 margins[4] = {1800, 1440, 1800, 1440};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(LoadU16(r + kMargins + 2 * k), margins[k]);
  // The first record carries all six inherit bits.
  EXPECT_EQ(LoadU32(r + kLayoutFlags), kPlainLayout | section_layout::kAllInherited);
  // A source word of 0 names no section; other values are section numbers counted from 1.
  for (size_t at : {kDefaultHeaderSource, kFirstHeaderSource, kDefaultFooterSource, kFirstFooterSource})
    EXPECT_EQ(LoadU16(r + at), 0u);
  const u8* columns = r + kFixedPartSize;
  EXPECT_EQ(LoadU32(columns + kColumnCount), 1u);
  // The member columnGaps[0] starts at 720, but with a single column there is nothing to space, so
  // 0 is written.
  EXPECT_EQ(LoadU32(columns + kColumnSpacing), 0u);
  const u8* borders = columns + kColumnPartSize;
  // The border part opens with its own size, which makes 44 a handy marker for finding out where
  // the part begins.
  EXPECT_EQ(LoadU16(borders), 44u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(LoadU16(borders + kBorderWidths + 2 * k), 0u);
    EXPECT_EQ(LoadU32(borders + kBorderColors + 4 * k), kColorAuto);
  }
  EXPECT_EQ(LoadU32(borders + kBorderFlags), page_border_flag::kFromText);
}

TEST(SectionRecords, InitialWordsWaitForTheFinish) {
  SectionRecord s;
  InitSectionRecord(s);
  // The column and border parts already have contents here, but only the fixed part is counted
  // until the record is finished.
  EXPECT_EQ(s.RecordSize(), 50u);
  EXPECT_EQ(s.Fixed32(kFixedSize), 50u);
  // 0xFFFF marks distance and margin words as not yet settled. The members below already hold
  // their defaults, and finishing derives the words from them.
  EXPECT_EQ(s.Fixed16(kHeaderDistance), 0xFFFFu);
  EXPECT_EQ(s.Fixed16(kMargins + 6), 0xFFFFu);
  EXPECT_EQ(LoadU32(s.columnPart.data() + kColumnCount), 1u);
  EXPECT_EQ(LoadU16(s.borderPart.data()), 44u);
  EXPECT_EQ(s.breakType, kBreakNextPage);
  EXPECT_EQ(s.sectionFlags, section_props::kEqualWidth);
  EXPECT_EQ(s.noteProperties, NoteProperties());
  EXPECT_EQ(s.pageBorders[kBorderBar].style, kBorderStyleNone);
  EXPECT_EQ(s.pageHeight, 15840u);
  EXPECT_EQ(s.pageWidth, 12240u);
  EXPECT_EQ(s.orientation, kOrientationPortrait);
  EXPECT_EQ(s.pageNumberFormat, 13u);
  EXPECT_EQ(s.pageNumberStart, 1u);
  EXPECT_EQ(s.columnCount, 1u);
  EXPECT_EQ(s.columnGaps[0], 720u);
  EXPECT_EQ(s.columnGaps[1], 0u);
  EXPECT_EQ(s.headerDistance, 720u);
  EXPECT_EQ(s.footerDistance, 720u);
  EXPECT_EQ(s.borderDisplay, kBorderDisplayAll);
  EXPECT_EQ(s.borderOffsetFrom, kBorderFromTextEdge);
  EXPECT_EQ(s.borderZOrder, 1u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(LoadU32(s.borderPart.data() + kBorderColors + 4 * k), kColorAuto);
  // Finishing twice counts the parts once.
  ClampSectionMargins(s, 0);
  // The column and border parts make 72 bytes. Adding them a second time would give 50 + 72 + 72 =
  // 194 instead of 122.
  ClampSectionMargins(s, 0);
  EXPECT_EQ(s.RecordSize(), 122u);
}

// Limits seen in the cases: a distance may reach half the page height, so 1500 stays on a page of
// 3001, while 20000 falls back to 720. On a page of 1000 the distance 600 becomes 0, since 720
// would exceed the half of 500 too. Margins that use up the page are dropped as a pair: 6000 +
// 6240 equals the width of 12240, so left and right become 0 while top and bottom stay. A negative
// margin becomes 0 alone.
TEST(SectionRecords, FinishMakesValuesSound) {
  struct Case {
    const char* name;
    std::function<void(SectionRecord&)> set;
    // Passed on to ClampSectionMargins, which merges these bits with those it derives from the
    // section's own border settings.
    u32 settingsBorderFlags;
    std::function<void(const SectionRecord&)> check;
  };
  // Margins are stored in 16 bits and stop at 0x7FFF, while the page width has 32 bits and keeps
  // 200000. The last case needs that wide page: 90000 on an ordinary page would fill it and be set
  // to 0 instead of being cut to 32767.
  const Case cases[] = {
      {"header distance of half a short page", [](SectionRecord& s) { s.pageHeight = 1000; s.headerDistance = 600; }, 0,
       [](const SectionRecord& s) { EXPECT_EQ(s.Fixed16(kHeaderDistance), 0u); EXPECT_EQ(s.Fixed16(kHeaderDistance + 2), 0u); }},
      {"footer distance beyond half the page", [](SectionRecord& s) { s.footerDistance = 20000; }, 0,
       [](const SectionRecord& s) { EXPECT_EQ(s.Fixed16(kFooterDistance), 720u); }},
      {"distance of exactly half the page", [](SectionRecord& s) { s.pageHeight = 3001; s.headerDistance = 1500; }, 0,
       [](const SectionRecord& s) { EXPECT_EQ(s.headerDistance, 1500u); }},
      {"negative margins", [](SectionRecord& s) { s.left = -5; s.bottom = -1; }, 0,
       [](const SectionRecord& s) { EXPECT_EQ(s.Fixed16(kMargins), 0u); EXPECT_EQ(s.Fixed16(kMargins + 6), 0u); EXPECT_EQ(s.Fixed16(kMargins + 2), 1440u); }},
      {"side margins filling the page", [](SectionRecord& s) { s.left = 6000; s.right = 6240; }, 0,
       [](const SectionRecord& s) { EXPECT_EQ(s.Fixed16(kMargins), 0u); EXPECT_EQ(s.Fixed16(kMargins + 4), 0u); }},
      {"top and bottom past the page", [](SectionRecord& s) { s.top = 8000; s.bottom = 8000; }, 0,
       [](const SectionRecord& s) { EXPECT_EQ(s.Fixed16(kMargins + 2), 0u); EXPECT_EQ(s.Fixed16(kMargins), 1800u); }},
      {"no columns", [](SectionRecord& s) { s.columnCount = 0; s.sectionFlags = 0; }, 0,
       [](const SectionRecord& s) { EXPECT_EQ(s.columnCount, 1u); EXPECT_TRUE(s.sectionFlags & section_props::kEqualWidth); EXPECT_EQ(s.RecordSize(), 122u); }},
      {"more columns than a section holds", [](SectionRecord& s) { s.columnCount = 60; s.sectionFlags = 0; }, 0,
       [](const SectionRecord& s) {
         EXPECT_EQ(LoadU32(s.columnPart.data() + kColumnCount), kMaxColumns);
         // Unequal columns append n widths and n - 1 gaps of 4 bytes each, so 4n + 4(n - 1) = 8n -
         // 4. The size has to follow the limited count, not the 60 asked for.
         EXPECT_EQ(s.RecordSize(), 122u + 8 * kMaxColumns - 4); }},
      {"landscape, continuous, numbering restarts", [](SectionRecord& s) {
         s.orientation = kOrientationLandscape; s.breakType = kBreakContinuous; s.sectionFlags |= section_props::kPageNumberStartGiven; }, 0,
       [](const SectionRecord& s) {
         // Each choice replaces its counterpart in the plain layout instead of joining it:
         // landscape for portrait, the other break for the new-page break, restarting for
         // continuing numbers.
         EXPECT_EQ(s.LayoutFlags(), section_layout::kLandscape + section_layout::kBreakOther + section_layout::kEqualColumns +
                                        section_layout::kNumberingRestarts); }},
      {"odd page break", [](SectionRecord& s) { s.breakType = kBreakOddPage; }, 0,
       [](const SectionRecord& s) { EXPECT_EQ(s.LayoutFlags(), kPlainLayout); }},
      {"next column break", [](SectionRecord& s) { s.breakType = kBreakNextColumn; }, 0,
       [](const SectionRecord& s) { EXPECT_EQ(s.LayoutFlags() & 0x300, section_layout::kBreakOther); }},
      {"page borders", [](SectionRecord& s) {
         s.pageBorders[kBorderLeft].style = BorderStyleRow(u"single");
         s.pageBorders[kBorderLeft].size = 4;
         s.pageBorders[kBorderLeft].space = 480;
         s.pageBorders[kBorderLeft].colour = 0x00112233;
         s.pageBorders[kBorderTop].style = BorderStyleRow(u"apples");
         s.pageBorders[kBorderTop].size = 20;
         // This border sets a style but no size, and still has to come out with a width of 10.
         s.pageBorders[kBorderBottom].style = BorderStyleRow(u"double");
         s.borderDisplay = kBorderDisplayFirstPage;
         s.borderOffsetFrom = kBorderFromPage; },
       page_border_flag::kSurroundsHeader | page_border_flag::kSurroundsFooter,
       [](const SectionRecord& s) {
         const u8* b = s.borderPart.data();
         // Line borders count eighths of a point and the record twentieths: size 4 is half a
         // point, so 4 * 20 / 8 = 10. The art border on top counts whole points, so 20 * 20 = 400.
         EXPECT_EQ(LoadU16(b + kBorderWidths), 10u);       // left
         EXPECT_EQ(LoadU16(b + kBorderWidths + 2), 400u);  // top: an art border counts points
         EXPECT_EQ(LoadU16(b + kBorderWidths + 4), 0u);    // right: none
         EXPECT_EQ(LoadU16(b + kBorderWidths + 6), 10u);   // bottom
         EXPECT_EQ(LoadU16(b + kBorderSpacings), 480u);
         EXPECT_EQ(LoadU32(b + kBorderColors), 0x00112233u);
         EXPECT_EQ(LoadU32(b + kBorderColors + 4), kColorAuto);  // unset
         // kFromText is missing because the offset is measured from the page. The two surround
         // bits come unchanged from the settings flags given to the case.
         EXPECT_EQ(LoadU32(b + kBorderFlags), page_border_flag::kSurroundsHeader | page_border_flag::kSurroundsFooter |
                                                  page_border_flag::kFirstPageOnly); }},
      {"borders on all but the first page", [](SectionRecord& s) { s.borderDisplay = kBorderDisplayNotFirstPage; }, 0,
       [](const SectionRecord& s) {
         // With the offset left at its initial value, measured from the text edge, kFromText joins
         // the display bit.
         EXPECT_EQ(LoadU32(s.borderPart.data() + kBorderFlags), page_border_flag::kNotFirstPage | page_border_flag::kFromText); }},
      {"lengths beyond a signed word", [](SectionRecord& s) { s.pageWidth = 200000; s.left = 90000; }, 0,
       [](const SectionRecord& s) { EXPECT_EQ(s.Fixed16(kMargins), 0x7FFFu); EXPECT_EQ(s.Fixed32(kPageWidth), 200000u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case finishes a fresh record, so no value carries over from the case before.
    const SectionRecord s = Finished(c.set, c.settingsBorderFlags);
    c.check(s);
  }
}

TEST(SectionRecords, Columns) {
  // Three unequal columns: three widths and two gaps follow the column part.
  std::vector<SectionRecord> sections;
  sections.push_back(Finished([](SectionRecord& s) {
    s.sectionFlags &= ~section_props::kEqualWidth;
    s.columnCount = 3;
    // Three gaps are given but only two are written, as nothing follows the last column: the 300
    // must not appear. Five values of 4 bytes make the 20 extra bytes.
    s.columnWidths = {3000, 2000, 1000};
    s.columnGaps = {500, 400, 300};
  }));
  sections.push_back(Finished([](SectionRecord& s) {
    // Equal columns need no lists. The count and a single spacing taken from columnGaps[0] fit
    // into the column part, so the record stays at 122 bytes.
    s.columnCount = 2;
    s.columnGaps[0] = 360;
    s.sectionFlags |= section_props::kColumnLine;
  }));
  const Written w = Write(sections);
  EXPECT_TRUE(w.findings.empty()) << Findings(w.findings);
  EXPECT_EQ(sections[0].RecordSize(), 122u + 20);
  EXPECT_EQ(sections[0].PartFlags(), kPageBorders | kColumnWidths | kColumnGaps);
  EXPECT_EQ(sections[0].LayoutFlags() & section_layout::kEqualColumns, 0u);
  const u8* widths = SectionAt(w, 0) + kFixedPartSize + kColumnPartSize;
  const u32 expected[5] = {3000, 2000, 1000, 500, 400};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(LoadU32(widths + 4 * i), expected[i]) << i;
  // Without widths and gaps the border part would begin where `widths` points. Its size word 20
  // bytes further on shows that the lists were inserted before it.
  EXPECT_EQ(LoadU16(widths + 20), 44u);  // the border part follows

  const u8* equal = SectionAt(w, 1) + kFixedPartSize;
  EXPECT_EQ(sections[1].RecordSize(), 122u);
  EXPECT_EQ(LoadU32(equal + kColumnCount), 2u);
  EXPECT_EQ(LoadU16(equal + kColumnSeparator), kColumnSeparatorLine);
  EXPECT_EQ(LoadU32(equal + kColumnSpacing), 360u);
  EXPECT_TRUE(sections[1].LayoutFlags() & section_layout::kEqualColumns);
}

TEST(SectionRecords, LaterSectionInheritsTheDefaultHeader) {
  std::vector<SectionRecord> sections;
  sections.push_back(Finished());
  sections.push_back(Finished());
  sections[0].blocks[kDefaultHeader].push_back(StoryBlock(u"Head"));
  // kindMask uses the block bits to say which kinds have a story of their own.
  sections[0].kindMask = kHeaderFooterBits[kDefaultHeader].block;
  const u32 headerSize = static_cast<u32>(sections[0].blocks[kDefaultHeader][0]->bytes.size);
  const Written w = Write(sections);
  EXPECT_TRUE(w.findings.empty()) << Findings(w.findings);
  // The story is stored once, in the first record. The second one reaches it through its inherit
  // bit and stays at the plain size.
  EXPECT_EQ(w.total, 2 * 122u + headerSize);
  EXPECT_EQ(sections[0].PartFlags(), kPageBorders | kDefaultHeaderBlock);
  EXPECT_EQ(BlockBits(w.view.sections[0]), std::vector<u16>{kDefaultHeaderBlock});
  EXPECT_EQ(sections[1].PartFlags(), kPageBorders);
  EXPECT_EQ(sections[1].LayoutFlags(), kPlainLayout | kHeaderFooterBits[kDefaultHeader].inherit);
  // shownKinds also counts a kind shown by inheritance, so it can hold a bit that the part flags
  // lack.
  EXPECT_EQ(sections[1].shownKinds, kDefaultHeaderBlock);
  EXPECT_TRUE(BlockBits(w.view.sections[1]).empty());
}

TEST(SectionRecords, EvenHeaderAloneGetsAnEmptyDefaultHeader) {
  std::vector<SectionRecord> sections;
  sections.push_back(Finished());
  sections[0].blocks[kEvenHeader].push_back(StoryBlock(u"Even"));
  sections[0].kindMask = kEvenHeaderBlock;
  const u32 evenSize = static_cast<u32>(sections[0].blocks[kEvenHeader][0]->bytes.size);
  SectionContext ctx;
  ctx.evenAndOddHeaders = true;
  const Written w = Write(sections, ctx);
  EXPECT_TRUE(w.findings.empty()) << Findings(w.findings);
  EXPECT_EQ(sections[0].PartFlags(), kPageBorders | kDefaultHeaderBlock | kEvenHeaderBlock);
  EXPECT_EQ(sections[0].emptyKinds, kDefaultHeaderBlock);
  // The 2 bytes are the source word written ahead of an even-page part. The default header has no
  // such word among its parts, so the empty block adds just its own size.
  EXPECT_EQ(w.total, 122u + kEmptyBlockSize + 2 + evenSize);
  EXPECT_EQ(BlockBits(w.view.sections[0]), (std::vector<u16>{kDefaultHeaderBlock, kEvenHeaderBlock}));
  const SectionPart& empty = w.view.sections[0].parts[0];
  EXPECT_EQ(empty.size, kEmptyBlockSize);
  const u8* block = w.doc.data() + empty.offset;
  // Steps over the block header and one character run to the first character format, whose height
  // must be the -10 of an empty block.
  EXPECT_EQ(LoadI16(block + 4 + 2 + block_header::kSize + char_run::kSize + host_char_format::kHeight), -10);

  // With the setting off the even header stays alone.
  std::vector<SectionRecord> off;
  off.push_back(Finished());
  off[0].blocks[kEvenHeader].push_back(StoryBlock(u"Even"));
  // kindMask was left unset here, yet the even header is announced: a block in the list is enough
  // to set its part bit.
  const Written o = Write(off);
  EXPECT_TRUE(o.findings.empty()) << Findings(o.findings);
  EXPECT_EQ(off[0].emptyKinds, 0u);
  EXPECT_EQ(off[0].PartFlags(), kPageBorders | kEvenHeaderBlock);
}

TEST(SectionRecords, EvenSourceWordStandsWithoutABlock) {
  std::vector<SectionRecord> sections;
  sections.push_back(Finished());
  sections.push_back(Finished());
  sections[0].blocks[kEvenFooter].push_back(StoryBlock(u"Even"));
  // Section numbers count from 1, so this names sections[0], which holds the even footer.
  sections[1].evenFooterSource = 1;
  sections[1].shownKinds = kEvenFooterBlock;
  // A block that the source word makes redundant is neither counted nor written.
  sections[1].blocks[kEvenFooter].push_back(StoryBlock(u"Ignored"));
  SectionContext ctx;
  ctx.evenAndOddHeaders = true;
  const Written w = Write(sections, ctx);
  EXPECT_TRUE(w.findings.empty()) << Findings(w.findings);
  // The bit announces the part even though only its source word is written. The list of blocks
  // read back below therefore lacks the even footer.
  EXPECT_EQ(sections[1].PartFlags() & kEvenFooterBlock, kEvenFooterBlock);
  // The even footer shown through the word asks for an empty default footer.
  EXPECT_EQ(sections[1].emptyKinds, kDefaultFooterBlock);
  // The additions are the empty default footer and the 2-byte source word. The ignored story adds
  // nothing, although it is still in the section's list.
  EXPECT_EQ(sections[1].RecordSize(), 122u + kEmptyBlockSize + 2);
  const SectionRecordView& v = w.view.sections[1];
  EXPECT_EQ(BlockBits(v), std::vector<u16>{kDefaultFooterBlock});
  bool word = false;
  for (const SectionPart& p : v.parts)
    if (p.kind == SectionPartKind::kSourceWord) {
      word = true;
      // For a source word the reader reports the named section in `count`.
      EXPECT_EQ(p.count, 1u);
    }
  EXPECT_TRUE(word);
}

// A reader takes a block after a source word of 0, so an even-page part announced
// without a story of its own gets the empty one.
TEST(SectionRecords, EvenPartWithoutSourceOrStoryGetsAnEmptyBlock) {
  std::vector<SectionRecord> sections;
  sections.push_back(Finished());
  // Only the bit is set, with no block, no source word and the even-and-odd setting off, so the
  // bit alone has to bring in the empty story.
  sections[0].SetPartFlags(sections[0].PartFlags() | kEvenHeaderBlock);
  const Written w = Write(sections);
  EXPECT_TRUE(w.findings.empty()) << Findings(w.findings);
  EXPECT_EQ(sections[0].emptyKinds, kEvenHeaderBlock);
  EXPECT_EQ(sections[0].RecordSize(), 122u + 2 + kEmptyBlockSize);
  EXPECT_EQ(BlockBits(w.view.sections[0]), std::vector<u16>{kEvenHeaderBlock});
}

// Sections with title pages and first-page headers: what each one ends up showing.
TEST(SectionRecords, FirstPageHeaders) {
  // What one section should end with. inheritBits is not compared for the first section, which
  // carries all six bits whatever its stories. Rows without firstFooterSource expect 0 there.
  struct Expect {
    u16 partFlags;        // block bits only
    u32 inheritBits;      // of layoutFlags
    u16 firstHeaderSource;
    u16 emptyKinds;
    u16 firstFooterSource = 0;
  };
  struct Case {
    const char* name;
    std::vector<u64> flags;  // sectionFlags of each section
    std::vector<std::vector<u32>> ownKinds;
    std::vector<Expect> expect;
  };
  // Both values include kEqualWidth because the loop assigns sectionFlags as a whole and would
  // otherwise lose the bit that initialising had set.
  constexpr u64 T = section_props::kTitlePage | section_props::kEqualWidth;
  constexpr u64 N = section_props::kEqualWidth;
  constexpr u32 kFirstInherit = 0x20000, kDefaultInherit = 0x10000;
  // The inherit bit serves only when the section directly before shows the kind; otherwise the
  // source word names the section that owns the story. With T, T, N, T the last section names 1,
  // not 2, as section 2 merely inherited. With T, N, T, T the third section shows the story
  // through its word, and the fourth names section 1 as well instead of inheriting. In the last
  // case section 2 has its own first-page header, so the one in section 1 is dropped.
  const Case cases[] = {
      {"a header without a first-page header gets an empty one", {T}, {{kDefaultHeader}},
       {{kDefaultHeaderBlock | kFirstHeaderBlock, 0, 0, kFirstHeaderBlock}}},
      {"the next title page inherits from the previous section", {T, T}, {{kFirstHeader}, {}},
       {{kFirstHeaderBlock, 0, 0, 0}, {0, kFirstInherit, 0, 0}}},
      // Across a gap the section that holds the story is named; an empty story in its
      // place would hide it.
      {"across a gap the section holding the story is named", {T, N, T}, {{kFirstHeader}, {}, {}},
       {{kFirstHeaderBlock, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}}},
      {"and not one that only inherited it", {T, T, N, T}, {{kFirstHeader}, {}, {}, {}},
       {{kFirstHeaderBlock, 0, 0, 0}, {0, kFirstInherit, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}}},
      {"a named story is shown, so no empty one is added", {T, N, T, T}, {{kFirstHeader, kDefaultHeader}, {}, {}, {}},
       {{kDefaultHeaderBlock | kFirstHeaderBlock, 0, 0, 0}, {0, kDefaultInherit, 0, 0}, {0, kDefaultInherit, 1, 0},
        {0, kDefaultInherit, 1, 0}}},
      {"first-page footers likewise", {T, N, T}, {{kFirstFooter}, {}, {}},
       {{kFirstFooterBlock, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0, 1}}},
      {"a first-page header without a title page moves on", {N, N, T}, {{kFirstHeader}, {}, {}},
       {{0, 0, 0, 0}, {0, 0, 0, 0}, {kFirstHeaderBlock, 0, 0, 0}}},
      {"the move stops at a first-page header of its own", {N, T, T}, {{kFirstHeader, kDefaultHeader}, {kFirstHeader}, {}},
       {{kDefaultHeaderBlock, 0, 0, 0}, {kFirstHeaderBlock, kDefaultInherit, 0, 0}, {0, kFirstInherit | kDefaultInherit, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SectionRecord> sections;
    for (size_t i = 0; i < c.flags.size(); ++i) {
      sections.push_back(Finished([&](SectionRecord& s) { s.sectionFlags = c.flags[i]; }));
      for (u32 kind : c.ownKinds[i]) {
        // A block and its kindMask bit are set together, so the settling step sees the story both
        // ways.
        sections[i].blocks[kind].push_back(StoryBlock(u"x"));
        sections[i].kindMask |= kHeaderFooterBits[kind].block;
      }
    }
    const Written w = Write(sections);
    EXPECT_TRUE(w.findings.empty()) << Findings(w.findings);
    for (size_t i = 0; i < sections.size(); ++i) {
      // Traces count from 1, so they match the section numbers in the source words.
      SCOPED_TRACE(i + 1);
      const Expect& e = c.expect[i];
      EXPECT_EQ(sections[i].PartFlags() & kAllHeaderFooterBlocks, e.partFlags);
      const u32 inherit = sections[i].LayoutFlags() & section_layout::kAllInherited;
      // The first section has no predecessor, yet its record carries all the inherit bits, so the
      // expected value is fixed for index 0.
      EXPECT_EQ(inherit, i == 0 ? section_layout::kAllInherited : e.inheritBits);
      EXPECT_EQ(sections[i].Fixed16(kFirstHeaderSource), e.firstHeaderSource);
      EXPECT_EQ(sections[i].emptyKinds, e.emptyKinds);
      EXPECT_EQ(sections[i].Fixed16(kFirstFooterSource), e.firstFooterSource);
    }
  }
}

TEST(SectionRecords, MovedFirstPageHeaderIsTheSameStory) {
  std::vector<SectionRecord> sections;
  sections.push_back(Finished());
  sections.push_back(Finished([](SectionRecord& s) { s.sectionFlags |= section_props::kTitlePage; }));
  auto story = StoryBlock(u"First");
  sections[0].blocks[kFirstHeader].push_back(story);
  sections[0].kindMask = kFirstHeaderBlock;
  PrepareSections(sections, {});
  EXPECT_TRUE(sections[0].blocks[kFirstHeader].empty());
  EXPECT_EQ(sections[0].kindMask, 0u);
  ASSERT_EQ(sections[1].blocks[kFirstHeader].size(), 1u);
  // Compares the shared pointers, not the text: the move hands over the same block without copying
  // it. The kindMask bit has to leave the first section along with the story.
  EXPECT_EQ(sections[1].blocks[kFirstHeader][0], story);
  EXPECT_EQ(sections[1].kindMask, kFirstHeaderBlock);
}

TEST(SectionRecords, ObjectListsAreWrittenAndReleased) {
  std::vector<SectionRecord> sections;
  sections.push_back(Finished());
  sections.push_back(Finished());
  const fx::Bytes item = fx::PageItem(1, {1, 2, 3}, u"Pic");
  sections[0].items[kDefaultFooter].resize(2);
  for (CByteBuffer& b : sections[0].items[kDefaultFooter]) {
    u32 mode = 0;
    std::memcpy(b.Resize(item.size(), mode), item.data(), item.size());
  }
  // An object list is a 2-byte count followed by the records, and itemBytes includes that count: 2
  // + 2 * item size for two objects.
  sections[0].itemBytes[kDefaultFooter] = static_cast<u32>(2 + 2 * item.size());
  InheritHeaderFooter(sections[1], sections[0], kDefaultFooter);
  // Clearing the source right after the inheriting shows that the target holds its own records.
  // Its size and part bit must survive, or the list would be lost.
  ClearHeaderFooter(sections[0], kDefaultFooter);
  EXPECT_EQ(sections[1].itemBytes[kDefaultFooter], 2 + 2 * item.size());
  // No part bit was set by hand: inheriting announces the object list from the records it took
  // over.
  EXPECT_EQ(sections[1].PartFlags(), kPageBorders | kDefaultFooterObjects);
  const Written w = Write(sections);
  EXPECT_TRUE(w.findings.empty()) << Findings(w.findings);
  EXPECT_EQ(sections[0].RecordSize(), 122u);
  EXPECT_EQ(sections[1].RecordSize(), 122u + 2 + 2 * item.size());
  const SectionPart& list = w.view.sections[1].parts[0];
  EXPECT_EQ(list.kind, SectionPartKind::kObjectList);
  EXPECT_EQ(list.count, 2u);
  // Writing empties the record buffers, while RecordSize keeps the size that was written, which
  // Write relies on when it slices the records.
  EXPECT_TRUE(sections[1].items[kDefaultFooter].empty());
}

// A kind's stories that go away take their part bits with them: the record announces
// no empty object list and no block it cannot write.
TEST(SectionRecords, ClearedAndReplacedKindsLoseTheirBits) {
  const fx::Bytes item = fx::PageItem(1, {1, 2, 3}, u"Pic");
  // Sets up what a kind with one object has, without a text block: the record, its byte count
  // including the 2-byte list count, the objects bit, and the kind in kindMask under its block
  // bit.
  auto withObjects = [&](SectionRecord& s, u32 kind) {
    s.items[kind].resize(1);
    u32 mode = 0;
    std::memcpy(s.items[kind][0].Resize(item.size(), mode), item.data(), item.size());
    s.itemBytes[kind] = static_cast<u32>(2 + item.size());
    s.SetPartFlags(s.PartFlags() | kHeaderFooterBits[kind].objects);
    s.kindMask |= kHeaderFooterBits[kind].block;
  };

  // A first-page header with objects in a section without a title page, and no title
  // page after it: the story goes and its list with it.
  std::vector<SectionRecord> sections;
  sections.push_back(Finished());
  withObjects(sections[0], kFirstHeader);
  // The objects bit was set before preparing, so dropping the story must also clear the bit and
  // take its bytes out of the size. A bit left behind would announce a list that is not there.
  const Written w = Write(sections);
  EXPECT_TRUE(w.findings.empty()) << Findings(w.findings);
  EXPECT_EQ(sections[0].PartFlags(), kPageBorders);
  EXPECT_EQ(sections[0].RecordSize(), 122u);
  EXPECT_EQ(sections[0].kindMask, 0u);

  // Inheriting a kind that the source lacks replaces what the target had.
  SectionRecord from = Finished();
  SectionRecord to = Finished();
  withObjects(to, kDefaultFooter);
  to.blocks[kDefaultFooter] = {StoryBlock(u"old")};
  // Inheriting replaces rather than merges: with nothing in the source, the target's old block,
  // objects, byte count and bits all go.
  InheritHeaderFooter(to, from, kDefaultFooter);
  EXPECT_TRUE(to.blocks[kDefaultFooter].empty());
  EXPECT_TRUE(to.items[kDefaultFooter].empty());
  EXPECT_EQ(to.itemBytes[kDefaultFooter], 0u);
  EXPECT_EQ(to.PartFlags(), kPageBorders);
  EXPECT_EQ(to.kindMask, 0u);
}

TEST(SectionRecords, InconsistentStoriesAreInternalFailures) {
  struct Case {
    const char* name;
    std::function<void(std::vector<SectionRecord>&, SectionContext&)> set;
  };
  // Each case breaks one condition that PrepareSections checks, so the failure comes before any
  // record is written. A kind may have one block at most, with bytes, and with no shape items or
  // special characters left to resolve.
  const Case cases[] = {
      {"two blocks of one kind", [](std::vector<SectionRecord>& s, SectionContext&) {
         s[0].blocks[kDefaultHeader] = {StoryBlock(u"a"), StoryBlock(u"b")}; }},
      {"a block still holding shape items", [](std::vector<SectionRecord>& s, SectionContext&) {
         s[0].blocks[kDefaultFooter] = {StoryBlock(u"a")};
         s[0].blocks[kDefaultFooter][0]->items.push_back(std::make_shared<CFIShape>()); }},
      {"a block with unresolved special characters", [](std::vector<SectionRecord>& s, SectionContext&) {
         s[0].blocks[kEvenHeader] = {StoryBlock(u"a")};
         s[0].blocks[kEvenHeader][0]->specialCount = 1; }},
      {"a block without bytes", [](std::vector<SectionRecord>& s, SectionContext&) {
         s[0].blocks[kDefaultHeader] = {MakeTBlock(0, 0, 0)}; }},
      {"finished blocks of another size", [](std::vector<SectionRecord>& s, SectionContext& ctx) {
         s[0].blocks[kDefaultHeader] = {StoryBlock(u"a")};
         ctx.finishBlocks = [](std::vector<std::shared_ptr<TBlock>>& blocks) {
           // finishBlocks reports the size of the blocks it finished. Reporting 2 bytes more than
           // the block holds would make the record size disagree with its contents, so the
           // mismatch must fail.
           return static_cast<u32>(blocks[0]->bytes.size + 2); }; }},
      {"shape items to place", [](std::vector<SectionRecord>& s, SectionContext&) {
         s[0].kindMask = kDefaultHeaderBlock;
         // The context has no placeObjects callback here, so nothing turns the shape into an
         // object record, and going on would drop it silently.
         s[0].itemShapes[kDefaultHeader].push_back(std::make_shared<CFIShape>()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SectionRecord> sections;
    sections.push_back(Finished());
    SectionContext ctx;
    c.set(sections, ctx);
    EXPECT_EQ(ExpectCode([&] { PrepareSections(sections, ctx); }), kResultGeneralError);
  }
}

TEST(SectionRecords, FinishBlocksSeesEachKindsBlocks) {
  std::vector<SectionRecord> sections;
  sections.push_back(Finished());
  sections[0].blocks[kDefaultHeader] = {StoryBlock(u"h")};
  sections[0].blocks[kDefaultFooter] = {StoryBlock(u"f")};
  std::vector<const TBlock*> seen;
  SectionContext ctx;
  ctx.finishBlocks = [&](std::vector<std::shared_ptr<TBlock>>& blocks) {
    // Raw addresses suffice because the sections still own the blocks after writing, so the
    // comparison below sees the same objects.
    seen.push_back(blocks[0].get());
    return static_cast<u32>(blocks[0]->bytes.size);
  };
  std::vector<std::pair<u32, u32>> placed;
  // Called with a header kind and its matching footer kind. The pairs come in the order first
  // page, default, even, and all three are offered although kindMask names just the default
  // header.
  ctx.placeObjects = [&](SectionRecord&, u32 header, u32 footer) { placed.emplace_back(header, footer); };
  sections[0].kindMask = kDefaultHeaderBlock;
  const Written w = Write(sections, ctx);
  EXPECT_TRUE(w.findings.empty()) << Findings(w.findings);
  EXPECT_EQ(seen, (std::vector<const TBlock*>{sections[0].blocks[kDefaultHeader][0].get(),
                                              sections[0].blocks[kDefaultFooter][0].get()}));
  EXPECT_EQ(placed, (std::vector<std::pair<u32, u32>>{{kFirstHeader, kFirstFooter}, {kDefaultHeader, kDefaultFooter},
                                                      {kEvenHeader, kEvenFooter}}));
}

TEST(SectionRecords, WriterTakesExactlyTheRecordSize) {
  std::vector<SectionRecord> sections;
  sections.push_back(Finished());
  const u32 total = PrepareSections(sections, {});
  fx::Bytes out(total);
  // One byte too few must end in an exception rather than a write beyond the end.
  EXPECT_EQ(ExpectCode([&] { WriteSectionRecords(sections, out.data(), out.data() + total - 1); }), kResultGeneralError);
  // Now the buffer matches the stated size but the parts do not add up to it: the record claims 2
  // bytes more than it has. Room alone is not enough; the writer compares what it wrote with the
  // size word.
  sections[0].SetFixed32(kRecordSize, total + 2);
  fx::Bytes more(total + 2);
  EXPECT_EQ(ExpectCode([&] { WriteSectionRecords(sections, more.data(), more.data() + more.size()); }), kResultGeneralError);
}

TEST(SectionRecords, NewTBlockIsTheEmptyBlockAtHeightMinus10) {
  const auto block = NewTBlock();
  ASSERT_EQ(block->bytes.size, kEmptyBlockSize);
  fx::Bytes expected = fx::TemplateBlock();
  // The height at byte 48 is the only place where the new block may differ from the template, as
  // all the bytes are compared.
  StoreI16(expected.data() + 48, -10);
  EXPECT_EQ(fx::Bytes(block->bytes.data, block->bytes.data + block->bytes.size), expected);
  // Each call must return a separate block; a shared one would let a change in one section's empty
  // story show up in another.
  EXPECT_NE(NewTBlock(), block);
  const CBlockReader r = efx::View(*block);
  // Stops the test here if the section is absent, as the next line reads through the pointer.
  ASSERT_NE(r.section[kSecCharFormats], nullptr);
  EXPECT_EQ(LoadI16(r.section[kSecCharFormats] + host_char_format::kHeight), -10) << "the one character format";
  EXPECT_TRUE(efx::Findings(*block).empty());
}

TEST(SectionRecords, CopiesHoldTheirOwnObjectRecords) {
  SectionRecord from = Finished([](SectionRecord& s) { s.pageWidth = 10000; s.partNames[kDefaultHeader] = u"word/header1.xml"; });
  from.blocks[kDefaultHeader] = {StoryBlock(u"h")};
  from.items[kDefaultHeader].resize(1);
  u32 mode = 0;
  // Resize returns the start of the buffer, so this sets its first byte to 7.
  from.items[kDefaultHeader][0].Resize(4, mode)[0] = 7;
  from.kindMask = kDefaultHeaderBlock;
  SectionRecord to;
  CopySectionRecord(to, from);
  // Changes the source after copying. The copy must still read 7, which proves that object records
  // are duplicated.
  from.items[kDefaultHeader][0].data[0] = 9;
  EXPECT_EQ(to.pageWidth, 10000u);
  EXPECT_EQ(to.kindMask, kDefaultHeaderBlock);
  EXPECT_EQ(to.fixed, from.fixed);
  EXPECT_EQ(to.partNames[kDefaultHeader], u"word/header1.xml");
  // Blocks, in contrast, are shared between the original and the copy, so an edit to the block's
  // bytes is visible through both records.
  EXPECT_EQ(to.blocks[kDefaultHeader][0], from.blocks[kDefaultHeader][0]);
  ASSERT_EQ(to.items[kDefaultHeader].size(), 1u);
  EXPECT_EQ(to.items[kDefaultHeader][0].data[0], 7);
}

TEST(SectionRecords, PageAreaOfASection) {
  SectionRecord three = Finished([](SectionRecord& s) { s.columnCount = 3; });
  PageArea area;
  InitPageAreaForSection(area, three, 0);
  EXPECT_EQ(area.textWidth, 12240 - 3600);
  EXPECT_EQ(area.columnSpacing, 720);
  // The text width is 12240 - 2 * 1800 = 8640. Two gaps of 720 leave 7200 for three columns, so
  // each gets 2400.
  EXPECT_EQ(area.columnWidth, (8640 - 2 * 720) / 3);
  EXPECT_TRUE(area.flags & page_area::kPageValues);
  InitPageAreaForSection(area, three, 1);
  // The same section with 1 as the last argument yields no column width. As `area` still held
  // 2400, this also shows that the call resets the value.
  EXPECT_EQ(area.columnWidth, 0);

  SectionRecord unequal = Finished([](SectionRecord& s) { s.columnCount = 2; s.sectionFlags = 0; s.columnWidths = {1000, 2000}; });
  InitPageAreaForSection(area, unequal, 0);
  // The area keeps a pointer to the section, so the section has to outlive it. Unequal columns
  // have no common width, hence the 0.
  EXPECT_EQ(area.section, &unequal);
  EXPECT_EQ(area.columnWidth, 0);

  SectionRecord narrow = Finished([](SectionRecord& s) { s.pageWidth = 5000; s.left = 2000; s.right = 2000; });
  // Set before finishing, these margins would have been zeroed for filling the page. Set now they
  // add up to 6000 on a page of 5000, and the text width must stop at 0 instead of becoming -1000.
  narrow.left = narrow.right = 3000;  // after finishing, the values as the import may change them
  InitPageAreaForSection(area, narrow, 0);
  EXPECT_EQ(area.textWidth, 0);
}

}  // namespace
