// Note blocks: a footnote's block with the reference mark put in front in the note
// styles, the one-character block of a note without one, the heights a note takes from
// the default style, and the result codes of a missing style and of a payload past the
// document's end. Every block made is read back and checked by the host verifier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/exporter.h"
#include "export/noteblocks.h"
#include "hostdoc/examine/verify.h"
#include "tests/export/stylefixtures.h"
#include "tests/export/tablefixtures.h"

namespace {

using efx::Bytes;
using efx::StyleSpec;

StyleSpec Style(const std::u16string& name, i32 height, u32 type = 1) {
  StyleSpec s;
  s.name = name;
  s.height = height;
  s.type = type;
  return s;
}

// The note block in the exporter's buffer, parsed and checked.
struct NoteBlock {
  NoteBlock(const qo::CExport& x, const u8* block) {
    EXPECT_EQ(block, x.noteBuffer.data);
    reader = qo::NewBlockReader(block, x.noteBuffer.data + x.noteBuffer.size, qo::kParseNames);
    std::vector<qo::VerifyFinding> findings;
    qo::VerifyBlock(*reader, "note", 0xFFFFFFFF, findings);
    // The mark is the export's own character, which no stored document holds.
    for (const auto& f : findings)
      if (!(f.rule == "noncharacter" && f.detail == "U+FDD1 at 1")) ADD_FAILURE() << f.Text();
    EXPECT_EQ(reader->next, x.noteBuffer.data + x.noteBuffer.size) << "one block fills the buffer";
  }
  std::u16string Text() const { return std::u16string(reader->text, reader->charCount + 1); }
  const u8* Run(u32 i) const { return reader->Section(qo::kSecRuns) + i * qo::char_run::kSize; }
  const u8* RunExt(u32 i) const { return reader->Section(qo::kSecRunExt) + i * qo::char_run_ext::kSize; }
  const u8* Format(u32 i) const {
    return reader->Section(qo::kSecCharFormats) + (qo::LoadU16(Run(i)) - 1) * qo::host_char_format::kSize;
  }
  i32 Height(u32 run) const { return qo::LoadI16(Format(run) + qo::host_char_format::kHeight); }
  u32 Weight(u32 run) const { return qo::LoadU16(Format(run) + qo::host_char_format::kWeight); }
  u8 Effects(u32 run) const { return RunExt(run)[qo::char_run_ext::kRunFlags]; }
  u32 RunStyle(u32 run) const { return qo::LoadU16(RunExt(run) + qo::char_run_ext::kStyleNumber); }
  u32 ParagraphStyle(u32 i) const {
    return qo::ParagraphStyleNumber(reader->Section(qo::kSecParagraphExt) + i * qo::host_paragraph_ext::kSize);
  }
  std::unique_ptr<qo::CBlockReader> reader;
};

Bytes DocWith(const std::vector<StyleSpec>& styles, u32 paragraphStyle = 1, const std::u16string& text = u"ab") {
  const Bytes doc = efx::StyledDoc(styles, {efx::StyledBlock(text, paragraphStyle)});
  efx::ExpectValidHostDocument(doc);
  return doc;
}

// The note block is the document's own block.
const u8* PrepareOwnBlock(qo::CExport& x) {
  const u8* block = x.header + x.firstBlockOffset;
  return x.PrepareNoteBlock(block, static_cast<u32>(qo::SkipBlocks(block, 1, x.documentEnd) - block));
}

TEST(NoteBlocks, TheDefaultStyleStepsTheHeightDown) {
  const std::pair<i32, i32> cases[] = {{-241, -240}, {-240, -200}, {-201, -200}, {-200, -180},
                                       {-181, -180}, {-180, -160}, {-100, -160}};
  for (const auto& [height, expected] : cases) {
    tfx::ExporterOn on(DocWith({Style(u"Normal", height)}));
    NoteBlock note(on.exporter, on.exporter.MakeEmptyNoteBlock());
    EXPECT_EQ(note.Height(0), expected) << height;
    EXPECT_EQ(qo::NoteHeightFromDefault(height), expected) << height;
  }
}

TEST(NoteBlocks, AnEmptyNoteIsTheMarkAloneInTheNoteStyle) {
  StyleSpec text = Style(u"FN_Text", -180);
  text.italic = 1;
  tfx::ExporterOn on(DocWith({Style(u"Normal", -240), text}));
  NoteBlock note(on.exporter, on.exporter.MakeEmptyNoteBlock());
  EXPECT_EQ(note.Text(), std::u16string(u"\uFDD1\n"));
  ASSERT_EQ(note.reader->runCount, 1u);
  ASSERT_EQ(note.reader->paragraphCount, 1u);
  EXPECT_EQ(note.Height(0), -180) << "the note text style keeps its height";
  EXPECT_EQ(note.Format(0)[qo::host_char_format::kItalic], 1);
  EXPECT_EQ(note.ParagraphStyle(0), 2u);
  EXPECT_EQ(note.Effects(0), 0x81) << "a raised note mark without a reference style";
}

TEST(NoteBlocks, TheReferenceStyleDecidesTheMark) {
  StyleSpec number = Style(u"FN_Number", -160, 2);
  number.weight = 700;
  number.face = u"Courier New";
  number.effects = 0x02;  // lowered
  number.mask = qo::run_mask::kBold | qo::run_mask::kVerticalAlign | qo::run_mask::kFonts;
  tfx::ExporterOn on(DocWith({Style(u"Normal", -240), Style(u"FN_Text", -200), number}));
  qo::CExport& x = on.exporter;
  for (const bool empty : {true, false}) {
    NoteBlock note(x, empty ? x.MakeEmptyNoteBlock() : PrepareOwnBlock(x));
    SCOPED_TRACE(empty ? "the empty note" : "the payload");
    EXPECT_EQ(note.RunStyle(0), 3u);
    EXPECT_EQ(note.Weight(0), 700u) << "named by the mask";
    EXPECT_EQ(note.Height(0), -200) << "not named by the mask: the note text style's";
    EXPECT_EQ(note.Effects(0), 0x82);
    const u8* ext = note.reader->Section(qo::kSecCharFormatExt) +
                    (qo::LoadU16(note.Run(0)) - 1) * qo::host_char_format_ext::kSize;
    EXPECT_EQ(qo::LoadU16(ext + qo::host_char_format_ext::kFaceName), u'C');
  }
}

// A note whose text is in the host's default style gets a paragraph of its own for the
// mark; a note already in the note style has the mark in front of its text.
TEST(NoteBlocks, ThePayloadGetsTheMarkInFront) {
  struct Case {
    const char* name;
    u32 paragraphStyle;
    std::u16string text;
    std::u16string expected;
    std::vector<u32> paragraphStyles;
  };
  const Case cases[] = {
      {"text in the default style", 1, u"ab", u"\uFDD1\nab\n", {2, 1}},
      {"text in the note style", 2, u"ab", u"\uFDD1ab\n", {2}},
      {"an empty note in the default style", 1, u"", u"\uFDD1\n", {2}},
  };
  for (const Case& c : cases) {
    Bytes doc = efx::StyledDoc({Style(u"Normal", -240), Style(u"FN_Text", -180)},
                               {efx::StyledBlock(c.text, c.paragraphStyle)});
    // The closing character of the payload is its paragraph end.
    tfx::ExporterOn on(doc);
    qo::CExport& x = on.exporter;
    NoteBlock note(x, PrepareOwnBlock(x));
    std::u16string text = note.Text();
    text.back() = u'\n';
    EXPECT_EQ(efx::Utf8(text), efx::Utf8(c.expected)) << c.name;
    ASSERT_EQ(note.reader->paragraphCount, c.paragraphStyles.size()) << c.name;
    for (u32 i = 0; i < c.paragraphStyles.size(); ++i)
      EXPECT_EQ(note.ParagraphStyle(i), c.paragraphStyles[i]) << c.name;
    EXPECT_EQ(qo::LoadU16(note.Run(0) + qo::char_run::kLength), 1u) << c.name;
    EXPECT_EQ(note.Height(0), -180) << c.name;
    EXPECT_EQ(note.Effects(0), 0x81) << c.name;
    EXPECT_EQ(x.footnoteTextStyleIndex, 2u);
  }
}

TEST(NoteBlocks, ResultCodes) {
  {
    tfx::ExporterOn on(DocWith({}));
    qo::CExport& x = on.exporter;
    EXPECT_EQ(fx::CodeOf([&] { x.MakeEmptyNoteBlock(); }), qo::kResultGeneralError) << "no note style";
    EXPECT_EQ(fx::CodeOf([&] { PrepareOwnBlock(x); }), qo::kResultGeneralError) << "no note style";
  }
  tfx::ExporterOn on(DocWith({Style(u"Normal", -240)}));
  qo::CExport& x = on.exporter;
  const u8* block = x.header + x.firstBlockOffset;
  const u32 rest = static_cast<u32>(x.documentEnd - block);
  EXPECT_EQ(fx::CodeOf([&] { x.PrepareNoteBlock(block, rest + 1); }), qo::kResultBadInput) << "past the end";
  EXPECT_EQ(fx::CodeOf([&] { x.PrepareNoteBlock(x.documentEnd + 4, 2); }), qo::kResultBadInput) << "outside";
  EXPECT_EQ(fx::CodeOf([&] { x.PrepareNoteBlock(block, 20); }), qo::kResultBadInput) << "a block cut short";
  EXPECT_EQ(fx::CodeOf([&] { PrepareOwnBlock(x); }), 0u);
}

}  // namespace
