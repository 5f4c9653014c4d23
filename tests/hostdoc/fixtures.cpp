// The rich fixture: a block with every optional section the import can write.
#include "fixtures.h"

namespace fx {

using namespace qo;

// Builds one six-character block by filling a section map by hand, then wraps such a block in a
// full document. MakeBlock writes the sections in enum order, so the order of the assignments is
// free. It copies the counts and flag words as given, so adding or dropping a section or record
// means changing those too.
BlockLayout RichBlock() {
  BlockLayout s;
  s.text = std::u16string(u"A\x01" u"B\n" u"CD");
  // Two runs, two paragraphs and two field data records are counted here; sections such as the
  // names and tables start with their own u16 count.
  const u32 counts[8] = {2, 1, 2, 1, 1, 0, 1, 2};
  std::copy(std::begin(counts), std::end(counts), s.counts);
  s.F = 0xFFDD;
  s.G = 0x7F;
  s.sections[kSecRuns] = W().Add(Run(1, 1, 3, 1, 7)).Add(Run(1, 4, 3, 2, 1)).b;
  s.sections[kSecCharFormats] = CharFormat(-240);
  s.sections[kSecParagraphs] = W().Add(Paragraph(1, 1, 4)).Add(Paragraph(1, 5, 7)).b;
  s.sections[kSecParaFormats] = ParaFormat(0x8000);
  const Bytes picture = PictureRecord({0xEF, 0xBE, 0xAD, 0xDE});
  s.sections[kSecObjects] = W().U16(0x8000).Zeros(4).U16(100).U16(100).U16(1440).U16(720).U16(0)
      .U32(static_cast<u32>(picture.size())).Add(picture).b;
  s.sections[kSecCellFormats] = CellFormat();
  s.sections[kSecFieldData] = W().Add(FieldData(1, 0, {}, 5)).Add(FieldData(2, 1, WideBytes(u"http://x"))).b;
  s.sections[kSecCharFormatExt] = CharFormatExt(u"Calibri");
  s.sections[kSecParaFormatExt] = ParaFormatExt();
  // Extensions run parallel to their records: one per run here, one per paragraph below.
  s.sections[kSecRunExt] = W().Add(RunExt(0)).Add(RunExt(2)).b;
  s.sections[kSecParagraphExt] = W().Add(ParagraphExt(3)).Add(ParagraphExt(0)).b;
  const Bytes nested = Doc({TemplateBlock()});
  s.sections[kSecFrames] = W().U16(1).Zeros(4).U16(kKindTextFrame).U16(1).U16(2).U32(100).U32(200).U32(1440).U32(720)
      .U16(100).U16(100).U16(0).Zeros(8).Zeros(4).U16(1).U32(0).U16(0).U16(0).U16(0)
      .U32(static_cast<u32>(nested.size())).Add(nested).b;
  s.sections[kSecSectionRanges] = W().U16(1).U16(1).U16(1).U16(7).Zeros(16).b;
  s.sections[kSecNames] = W().U16(2).Wide(u"pic").Wide(u"bm").b;
  s.sections[kSecObjectExt] = W().Zeros(8).U16(1).U16(0).U32(1440).U32(720).U16(0).U16(0).Zeros(18).b;
  s.sections[kSecCellFormatExt] = CellFormatExt();
  // One row of two columns needs exactly 1 * 2 = 2 cells, because readers step over a table by
  // that product.
  s.sections[kSecTables] = W().U16(1).Add(Table(1, 2, {{5, 5}, {6, 6}})).b;
  s.sections[kSecCharRanges] = W().U16(1).Add(CharRange(0, 3, 2)).b;
  s.sections[kSecEditableRanges] = W().U16(1).Add(CharRange(0, 1, 0, 0x0408, 0xFF00)).b;
  s.sections[kSecRangeRecords] = W().U16(1).U32(4).U32(5).U16(0).U16(10).U32(0xFF00).U8(60).U16(0)
      .U64(132539328000000000ull).U16(0x1000).Zeros(16).b;
  s.sections[kSecCellExt] = W().U16(0).U16(0).U8(1).Zeros(15).Zeros(20).b;
  s.sections[kSecVariable2] = W().U16(1).Add(FieldData(3, 2, {1, 2, 3})).b;
  s.sections[kSecPositions] = W().U16(1).U32(2).U16(0).U16(0).Zeros(6).U16(2).Zeros(16).b;
  s.sections[kSecTabLeaders] = Leaders(1);
  // Spans the whole text, 0 to 6; runs and paragraphs count from 1 instead.
  s.sections[kSecNamedRanges] = W().U16(1).U32(0).U32(6).Zeros(11).U16(0).U16(7).U8(1).U8(3).U16(5).U16(2).Zeros(20).b;
  s.sections[kSecCommentRanges] = W().U16(1).U32(0).U32(2).U16(1).U16(0x0408).U32(0xFF00).U8(30).U16(1)
      .U64(132539328000000000ull).U16(2).Zeros(18).b;
  const Bytes note = TemplateBlock();
  // The payload is a bare block, not a document as in the frame, and 16 more head bytes stand
  // between its length and its bytes.
  s.sections[kSecNoteEntries] = W().U16(1).U32(5).U32(6).U32(0x04000000).U32(255).U8(60).U32(0).U16(0)
      .U32(static_cast<u32>(note.size())).Zeros(16).Add(note).b;
  return s;
}

Bytes RichDocument() {
  DocLayout d;
  d.blocks = {MakeBlock(RichBlock()), TemplateBlock()};
  d.objects = {PageItem(0x8000, PictureRecord({1, 2, 3, 4}), u"shape")};
  // The 0x0001 is ORed into the record's flags, giving 0x4001, to announce the block.
  d.sections = {SectionRecord({{0x0001, TemplateBlock()}})};
  return MakeDoc(d);
}

}  // namespace fx
