// Damaged documents: every cut and every raised length field is refused with code 1,
// and nothing is read outside the document (the sanitizer build runs this).
#include <gtest/gtest.h>

#include "fixtures.h"
#include "hostdoc/examine/dump.h"
#include "hostdoc/examine/verify.h"
#include "hostdoc/hostdoc.h"

namespace {

using namespace qo;

// Reads everything a reader of the document can reach.
u32 ReadAll(const std::vector<u8>& bytes) {
  // A private copy of exactly the document's size, so that any overread is caught.
  std::unique_ptr<u8[]> doc(new u8[bytes.size() ? bytes.size() : 1]);
  std::copy(bytes.begin(), bytes.end(), doc.get());
  // Reading comes first because the block list needs the offset and count it puts in the view;
  // when it throws, the list is not built.
  try {
    HostDocView v;
    ReadHostDocument(doc.get(), bytes.size(), v);
    CBlockList list;
    list.Build(doc.get() + v.firstBlockOffset, v.blockCount, kParseNames | kParseRepairText, doc.get() + bytes.size());
    VerifyHostDocument(doc.get(), bytes.size());
    DumpHostDocument(doc.get(), bytes.size(), DumpOptions{true});
    return 0;
  } catch (const exception& e) {
    // The verifier and the dump must cope with refused bytes too. An exception from either here
    // would leave ReadAll and fail the test instead of giving a code.
    VerifyHostDocument(doc.get(), bytes.size());
    DumpHostDocument(doc.get(), bytes.size(), DumpOptions{true});
    return e.code;
  }
}

TEST(Bounds, EveryCutIsRefused) {
  const auto doc = fx::RichDocument();
  // The whole document has to read without error first, or the refusal of its cuts would prove
  // nothing about the cutting.
  ASSERT_EQ(ReadAll(doc), 0u);
  // Cuts run from the empty document to one byte short of the whole; the first one accepted ends
  // the test and names its length.
  for (size_t n = 0; n < doc.size(); ++n) {
    std::vector<u8> cut(doc.begin(), doc.begin() + static_cast<std::ptrdiff_t>(n));
    ASSERT_EQ(ReadAll(cut), kResultBadInput) << "cut at " << n;
  }
}

// Places are kept as byte offsets, not pointers, so that one list serves each damaged copy of the
// document.
struct Field {
  size_t at;
  bool wide;  // u32, else u16
};

// The length and count fields of the rich document.
std::vector<Field> LengthFields(const std::vector<u8>& doc) {
  std::vector<Field> at;
  HostDocView v;
  ReadHostDocument(doc.data(), doc.size(), v);
  CBlockReader r;
  // Parse is called below without an end pointer, so the reader gets the document's end here, once
  // for all blocks.
  r.SetLimit(doc.data() + doc.size());
  auto offset = [&](const u8* p) { return static_cast<size_t>(p - doc.data()); };
  for (size_t b : v.blocks) {
    r.Parse(doc.data() + b, 0);
    at.push_back({offset(r.blockHeader), true});  // length
    at.push_back({b, false});  // the character count
    // The count is tested first, since only a section with records has a first record whose length
    // can be raised. Later records of the same section are not listed.
    if (r.objectCount) at.push_back({offset(r.Section(kSecObjects) + block_object::kDataLength), true});
    if (r.fieldDataCount) at.push_back({offset(r.Section(kSecFieldData) + field_data::kDataLength), true});
    if (r.frameCount) at.push_back({offset(r.Section(kSecFrames) + block_frame::kDataLength), true});
    if (r.noteCount) at.push_back({offset(r.Section(kSecNoteEntries) + block_note::kDataLength), true});
    if (r.variable2Count) at.push_back({offset(r.Section(kSecVariable2) + field_data::kDataLength), true});
    if (r.tableCount) at.push_back({offset(r.Section(kSecTables)), false});  // rows
    // A section's pointer stands just past its 16-bit count, hence the minus 2. Sections the block
    // lacks give null and are passed over.
    for (BlockSection s : {kSecFrames, kSecSectionRanges, kSecNames, kSecTables, kSecCharRanges, kSecEditableRanges,
                           kSecRangeRecords, kSecVariable2, kSecPositions, kSecNamedRanges, kSecCommentRanges,
                           kSecNoteEntries})
      if (r.Section(s)) at.push_back({offset(r.Section(s)) - 2, false});  // the section's count
  }
  for (const auto& o : v.objects) at.push_back({o.offset + page_item::kBodyBytes, true});
  at.push_back({v.docDataOffset, true});
  at.push_back({v.sectionCountOffset, false});
  // A section record opens with its own 32-bit size, so the record's offset is also the field's.
  for (const auto& s : v.sections) at.push_back({s.offset, true});
  return at;
}

TEST(Bounds, RaisedLengthFieldsAreRefused) {
  const auto doc = fx::RichDocument();
  const auto fields = LengthFields(doc);
  // Guards the test itself: if the rich document lost its parts, the loop would pass while trying
  // hardly any fields.
  EXPECT_GE(fields.size(), 25u);
  for (const Field& f : fields) {
    // Only the top bits change. A count of 3 becomes 0x4003 or 0x8003, and a length of 0x64
    // becomes 0x40000064 or 0x80000064; the second would be negative if taken as signed.
    for (u32 raise : {0x4000u, 0x8000u}) {
      auto broken = doc;
      if (f.wide) {
        StoreU32(broken.data() + f.at, LoadU32(broken.data() + f.at) + (raise << 16));
      } else {
        StoreU16(broken.data() + f.at, LoadU16(broken.data() + f.at) + raise);
      }
      EXPECT_EQ(ReadAll(broken), kResultBadInput) << "field at " << f.at << " raised by " << raise;
    }
  }
}

TEST(Bounds, NamesWithoutTerminator) {
  auto layout = fx::SimpleBlock(u"a");
  layout.F |= section_flag::kNames;
  // The count promises one name, but no zero unit follows x and y, so a search for the name's end
  // must stop at the block's end.
  layout.sections[kSecNames] = fx::W().U16(1).U16('x').U16('y').b;
  const auto block = fx::MakeBlock(layout);
  CBlockReader r;
  EXPECT_THROW(r.Parse(block.data(), block.data() + block.size(), kParseNames), exception);
}

TEST(Bounds, NestingIsLimited) {
  auto doc = fx::Doc({fx::TemplateBlock()});
  for (int depth = 0; depth < 12; ++depth) {
    auto layout = fx::SimpleBlock(u"a");
    layout.F |= section_flag::kFrames;
    // The frame record is 4 zero bytes, a 2-byte kind, 50 zeros and a 4-byte length, then the
    // document built so far. Each pass therefore wraps the last one a level deeper, 12 levels in
    // all.
    layout.sections[kSecFrames] = fx::W().U16(1).Zeros(4).U16(kKindTextFrame2).Zeros(50).U32(static_cast<u32>(doc.size())).Add(doc).b;
    doc = fx::Doc({fx::MakeBlock(layout)});
  }
  const auto findings = VerifyHostDocument(doc.data(), doc.size());
  // A single finding shows that the walk stops at the limit and does not report once more for each
  // level below it.
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].rule, "nesting-depth");
  EXPECT_NE(DumpHostDocument(doc.data(), doc.size(), {}).find("nested too deep"), std::string::npos);
}

TEST(Bounds, NoteNestingIsLimited) {
  auto block = fx::TemplateBlock();
  for (int depth = 0; depth < 12; ++depth) {
    auto layout = fx::SimpleBlock(u"a");
    // Note entries are flagged in the second word G, which counts only when F announces it, so
    // both are set.
    layout.F |= section_flag::kSecondFlagWord;
    layout.G = section_flag2::kNoteEntries;
    layout.sections[kSecNoteEntries] =
        fx::W().U16(1).Zeros(23).U32(static_cast<u32>(block.size())).Zeros(16).Add(block).b;
    block = fx::MakeBlock(layout);
  }
  // Unlike frames, note entries hold bare blocks, so a document is put around the outermost block
  // only.
  const auto doc = fx::Doc({block});
  const auto findings = VerifyHostDocument(doc.data(), doc.size());
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].rule, "nesting-depth");
  EXPECT_NE(DumpHostDocument(doc.data(), doc.size(), {}).find("nested too deep"), std::string::npos);
}

// Found by fuzzing: section records of size 0 all stood on the same 78 bytes, so a
// document of a few hundred bytes read as 65535 sections and dumped to 35 MB.
TEST(Bounds, SectionRecordSmallerThanItsPartsIsRefused) {
  auto doc = fx::Doc({fx::TemplateBlock()});
  doc.resize(doc.size() - 2);  // the section count follows
  // Count 0xFFFF, then one record: size 0, fixed size 50, no part flags, zeros.
  const u8 sections[] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00};
  doc.insert(doc.end(), std::begin(sections), std::end(sections));
  // The ten bytes above are 2 of count and 8 of record; 70 zeros more bring the record to the 78
  // bytes its parts take.
  doc.resize(doc.size() + 78 - 8);
  EXPECT_EQ(ReadAll(doc), kResultBadInput);
  const auto findings = VerifyHostDocument(doc.data(), doc.size());
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].rule, "walk");
  // The bound grows with the document, so a dump that repeated one record 65535 times would break
  // it.
  EXPECT_LT(DumpHostDocument(doc.data(), doc.size(), DumpOptions{true}).size(), 100 * doc.size());

  // A record of exactly its parts, repeated, still reads.
  auto fine = fx::Doc({fx::TemplateBlock()});
  fine.resize(fine.size() - 2);
  // Here the size is 0x4E, which is 78, so stepping by it lands exactly on the document's end
  // after one record.
  const u8 one[] = {0x01, 0x00, 0x4E, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00};
  fine.insert(fine.end(), std::begin(one), std::end(one));
  fine.resize(fine.size() + 78 - 8);
  EXPECT_EQ(ReadAll(fine), 0u);
}

}  // namespace

namespace {

TEST(Bounds, FrameDocumentsEndAfterTheirDocumentDataOrAZeroCount) {
  struct Case {
    const char* name;
    int cut;    // bytes taken off the inner document's end
    u16 added;  // the count, when not 0
    std::vector<std::string> wantRules;
  } cases[] = {
      {"with its section count 0", 0, 0, {}},
      {"ending after its document data", 2, 0, {}},
      {"a count of sections without them", 0, 1, {"walk"}},
  };
  for (const Case& c : cases) {
    fx::Bytes inner = fx::Doc({fx::TemplateBlock()});
    // The last two bytes are the section count, so a cut of 2 removes the count and nothing else.
    inner.resize(inner.size() - c.cut);
    // The count is overwritten in place and no record is added, so the walk looks for a section
    // where the inner document has already ended.
    if (c.added) StoreU16(inner.data() + inner.size() - 2, c.added);
    auto layout = fx::SimpleBlock(u"a");
    layout.F |= section_flag::kFrames;
    // The length is taken after the cut, so frame and inner document agree and only the missing
    // count is on trial.
    layout.sections[kSecFrames] =
        fx::W().U16(1).Zeros(4).U16(kKindTextFrame).Zeros(50).U32(static_cast<u32>(inner.size())).Add(inner).b;
    const auto doc = fx::Doc({fx::MakeBlock(layout)});
    std::vector<std::string> rules;
    for (const auto& f : VerifyHostDocument(doc.data(), doc.size())) rules.push_back(f.rule);
    EXPECT_EQ(rules, c.wantRules) << c.name;
  }
}

}  // namespace
