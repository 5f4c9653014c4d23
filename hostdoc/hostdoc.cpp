// Header acceptance and the bounded walk over a whole host document.
#include "hostdoc/hostdoc.h"

#include "hostdoc/blockreader.h"
#include "hostdoc/cursor.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

using namespace section_record;

// Checks a host document's header and walks its bytes without changing them, noting where each
// part lies. ReadHostDocument runs the header check before it loads any field, then goes through
// blocks, object records, document data and sections. Each stage starts where the one before
// ended, except that a non-zero object count takes its offset from the header. The cursors carry
// the document's end as their limit and raise the caller's code. ReadSectionRecord also works
// alone on one record. The views hold offsets and a pointer, so the document must outlive their
// use.
u32 CheckHostDocHeader(const u8* doc, size_t size) {
  if (!doc || size < kMinHostDocSize) return kResultBadInput;
  if (LoadU16(doc + hostdoc_header::kVersion) != kHostDocVersion) return kResultVersionTooNew;
  if (LoadU16(doc + hostdoc_header::kBlockCount) == 0) return kResultBadInput;
  if (LoadU32(doc + hostdoc_header::kFirstBlockOffset) < hostdoc_header::kSize) return kResultBadInput;
  return kResultOk;
}

namespace {

// Steps over a u16 count and that many records of a 36-byte head whose u32 at 22
// counts the bytes after the head.
u32 TakeObjectList(ByteCursor& c, u32 count, std::vector<ObjectRecordView>* out, const u8* doc) {
  for (u32 i = 0; i < count; ++i) {
    const u8* head = c.Pos();
    // The head must be known to fit before its length field is read on the next line.
    c.Need(page_item::kHeadSize);
    // Added in 64 bits: a body length of 0xFFFFFFF0 plus the 36-byte head would wrap to 20 in 32
    // bits and step far too short.
    const u64 size = page_item::kHeadSize + static_cast<u64>(LoadU32(head + page_item::kBodyBytes));
    c.Take(size);
    if (out) out->push_back({static_cast<size_t>(head - doc), static_cast<size_t>(size)});
  }
  return count;
}

}  // namespace

// The offset must not lie past the document's end. Parts are taken in the order the record holds
// them, which is not the numeric order of their bits; reordering the steps would read one part as
// another.
void ReadSectionRecord(const u8* doc, size_t size, size_t offset, SectionRecordView& v, u32 code) {
  v = SectionRecordView();
  v.offset = offset;
  ByteCursor c(doc + offset, doc + size, code);
  c.Need(kFixedPartSize);
  v.recordSize = LoadU32(doc + offset + kRecordSize);
  v.fixedSize = LoadU32(doc + offset + kFixedSize);
  v.partFlags = LoadU16(doc + offset + kPartFlags);
  c.Need(v.recordSize);
  if (v.fixedSize < kFixedPartSize) ThrowFilterError(code);
  // A fixed part longer than the known fields is accepted and stepped over whole, so the first
  // part begins at offset + fixedSize.
  c.Take(v.fixedSize);
  const u16 flags = v.partFlags;
  auto here = [&] { return static_cast<size_t>(c.Pos() - doc); };
  auto block = [&](u16 bit) {
    CBlockReader reader;
    reader.SetLimit(doc + size, code);
    const size_t at = here();
    reader.Parse(c.Pos(), 0);
    // The reader finds the block's end by parsing, and the cursor is then moved level with it.
    c.Take(static_cast<u64>(reader.next - c.Pos()));
    v.parts.push_back({SectionPartKind::kBlock, bit, at, here() - at, 0});
  };
  auto objects = [&](u16 bit) {
    const size_t at = here();
    const u32 count = c.U16();
    TakeObjectList(c, count, nullptr, doc);
    // The part's size includes the two bytes of the count.
    v.parts.push_back({SectionPartKind::kObjectList, bit, at, here() - at, count});
  };
  for (u16 bit : {kDefaultHeaderBlock, kFirstHeaderBlock, kDefaultFooterBlock, kFirstFooterBlock})
    if (flags & bit) block(bit);
  for (u16 bit : {kDefaultHeaderObjects, kFirstHeaderObjects, kDefaultFooterObjects, kFirstFooterObjects})
    if (flags & bit) objects(bit);
  const size_t columns = here();
  const u32 columnCount = LoadU32(c.Take(kColumnPartSize) + kColumnCount);
  v.parts.push_back({SectionPartKind::kColumns, 0, columns, kColumnPartSize, columnCount});
  if (flags & kColumnWidths) {
    const size_t at = here();
    // The product is 64 bits wide: 0x40000001 columns would come to just 4 bytes in 32 bits and
    // pass the bounds test.
    c.Take(4ull * columnCount);
    v.parts.push_back({SectionPartKind::kWidths, kColumnWidths, at, here() - at, columnCount});
  }
  if (flags & kColumnGaps) {
    const size_t at = here();
    // Three columns have two gaps; without the test, zero columns would wrap to 0xFFFFFFFF.
    const u32 gaps = columnCount ? columnCount - 1 : 0;
    c.Take(4ull * gaps);
    v.parts.push_back({SectionPartKind::kGaps, kColumnGaps, at, here() - at, gaps});
  }
  if (flags & kPageBorders) {
    const size_t at = here();
    c.Need(2);
    const u32 partSize = LoadU16(c.Pos());
    if (partSize < kBorderPartSize) ThrowFilterError(code);
    // The part states its own length, so a longer one is skipped whole.
    c.Take(partSize);
    v.parts.push_back({SectionPartKind::kBorders, kPageBorders, at, partSize, 0});
  }
  for (u16 bit : {kEvenHeaderBlock, kEvenFooterBlock}) {
    if (!(flags & bit)) continue;
    const size_t at = here();
    const u32 source = c.U16();
    v.parts.push_back({SectionPartKind::kSourceWord, bit, at, 2, source});
    // A non-zero source shows an earlier section's story: no block follows.
    if (source == 0) block(bit);
  }
  for (u16 bit : {kEvenHeaderObjects, kEvenFooterObjects})
    if (flags & bit) objects(bit);
  v.partsEnd = here();
  // Parts that pass the record's own size would let the next record start inside
  // this one: a few bytes could then stand for any number of sections.
  if (v.partsEnd - offset > v.recordSize) ThrowFilterError(code);
}

void ReadHostDocument(const u8* doc, size_t size, HostDocView& v, u32 code, HostDocForm form) {
  v = HostDocView();
  // A version mismatch keeps its own code so callers can tell it apart; other header errors take
  // the caller's code.
  if (const u32 accept = CheckHostDocHeader(doc, size)) ThrowFilterError(accept == kResultVersionTooNew ? accept : code);
  v.doc = doc;
  v.size = size;
  v.version = LoadU16(doc + hostdoc_header::kVersion);
  v.blockCount = LoadU16(doc + hostdoc_header::kBlockCount);
  v.firstBlockOffset = LoadU32(doc + hostdoc_header::kFirstBlockOffset);
  v.objectRecordCount = LoadU16(doc + hostdoc_header::kObjectRecordCount);
  v.objectRecordOffset = LoadU32(doc + hostdoc_header::kObjectRecordOffset);
  if (v.firstBlockOffset > size) ThrowFilterError(code);

  CBlockReader reader;
  reader.SetLimit(doc + size, code);
  // Each Parse call in the loop continues from next, so it has to point at the first block
  // beforehand.
  reader.next = doc + v.firstBlockOffset;
  for (u32 i = 0; i < v.blockCount; ++i) {
    v.blocks.push_back(static_cast<size_t>(reader.next - doc));
    reader.Parse(nullptr, 0);
  }
  v.blocksEnd = static_cast<size_t>(reader.next - doc);

  // Without object records the header's offset is ignored and the area starts right behind the
  // blocks.
  v.objectArea = v.objectRecordCount ? v.objectRecordOffset : v.blocksEnd;
  if (v.objectArea > size) ThrowFilterError(code);
  ByteCursor c(doc + v.objectArea, doc + size, code);
  TakeObjectList(c, v.objectRecordCount, &v.objects, doc);

  v.zeroWordOffset = static_cast<size_t>(c.Pos() - doc);
  c.Take(4);
  v.docDataOffset = static_cast<size_t>(c.Pos() - doc);
  v.docDataSize = c.U32();
  c.Take(v.docDataSize);
  v.sectionCountOffset = static_cast<size_t>(c.Pos() - doc);
  // Only the frame form may stop here, and only with no byte left; a whole document in that state
  // fails at the count below.
  if (form == HostDocForm::kFrame && c.Remaining() == 0) {
    v.hasSectionCount = false;
    v.end = v.sectionCountOffset;
    return;
  }
  v.sectionCount = c.U16();
  size_t at = static_cast<size_t>(c.Pos() - doc);
  for (u32 i = 0; i < v.sectionCount; ++i) {
    SectionRecordView section;
    ReadSectionRecord(doc, size, at, section, code);
    // Advances by the stated record size, not by partsEnd, so bytes behind the last part are
    // skipped. ReadSectionRecord has already tested that size against the document's end.
    at += section.recordSize;
    v.sections.push_back(std::move(section));
  }
  v.end = at;
}

}  // namespace qo
