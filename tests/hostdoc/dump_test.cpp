// `zvdocx dump` of each fixture against its golden text, and the verifier's findings:
// each broken fixture breaks exactly one invariant. ZV_UPDATE_GOLDEN=1 rewrites the
// golden files.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "hostdoc/examine/dump.h"
#include "hostdoc/examine/verify.h"
#include "hostdoc/hostdoc.h"
#include "hostdoc/objectpayload.h"
#include "hostdoc/objects.h"

namespace {

using namespace qo;
using fx::Bytes;
using fx::W;

// One document and what the verifier should say of it. The name also forms the golden file's name,
// so two fixtures must not share one.
struct Fixture {
  const char* name;
  Bytes doc;
  const char* rule;  // the one finding, or null for a sound document
};

// The edit changes the layout before the block is built, so the damage passes through MakeBlock
// like sound input. The unedited block is sound, which leaves the edit as the sole cause of a
// finding.
Bytes Broken(const std::function<void(fx::BlockLayout&)>& edit) {
  auto layout = fx::SimpleBlock(u"abc");
  edit(layout);
  return fx::Doc({fx::MakeBlock(layout)});
}

Bytes EightBitDocument() {
  // The four placeholder letters give the block the same length as the four bytes in text8, so
  // runs and paragraphs laid out for them still fit.
  fx::BlockLayout s = fx::SimpleBlock(u"xxxx");
  s.eightBit = true;
  s.text8 = {'C', 'a', 'f', 0xE9};
  // The flag and the section go together. Code page 1252 reads 0xE9 as é, so the text is "Café".
  s.F |= section_flag::kCodePage;
  s.sections[kSecCodePage] = W().Zeros(16).U32(1252).b;
  return fx::Doc({fx::MakeBlock(s)});
}

Bytes SpecialCharacters() {
  return fx::Doc({fx::MakeBlock(fx::SimpleBlock(std::u16string(u"a\x0002\t\x000B\x000C<\\\"\x00E9\xD83D\xDE00\x0007\n")))});
}

// Document data with every part the import writes.
Bytes FullDocData() {
  CDocData d;
  d.EnableTail();
  d.SetApplicationName(u"Quarterly");
  d.SetHyperlinkBase(u"http://example.com/");
  const std::u16string name = u"Heading";
  W style;
  // The length counts everything: the name starts at 256 + 2 + 16 = 274 and takes 7 × 2 + 2 = 16
  // bytes with its terminator, which gives 290.
  style.U32(static_cast<u32>(274 + 2 * name.size() + 2)).U16(1).U16(3).U16(0).Add(fx::CharFormat(-280));
  style.Add(fx::CharFormatExt(u"Cambria"));
  // Pads the two formats to a fixed offset, so what follows stands at 256 whatever their sizes
  // are.
  style.b.resize(256);
  style.U16(1).Zeros(16).Wide(name);
  // These two fields lie in the stretch already written, so they are patched in place. That has to
  // happen before SetStyles is given the bytes.
  StoreU16(style.b.data() + style_record::kNextStyle, 2);
  StoreU16(style.b.data() + style_record::kNameBytes, static_cast<u32>(2 * name.size() + 2));
  d.SetStyles(1, style.b);
  std::vector<DocDataRange> ranges(1);
  ranges[0].fill(0);
  StoreU32(ranges[0].data(), 0);
  StoreU32(ranges[0].data() + 4, 5);
  StoreU16(ranges[0].data() + block_char_range::kNameIndex, 1);
  d.SetEditableRanges(ranges, {u"bookmark1"});
  return d.Serialize();
}

// Inline and page-anchored text frames whose payloads are host documents.
Bytes NestedFrames() {
  const Bytes inner = fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"inside"))});
  auto layout = fx::SimpleBlock(u"a\x0001");
  // The count of object records must match the U+0001 characters in the text, one here. The
  // object-count fixture shows the finding when they differ.
  layout.counts[4] = 1;
  // The head's last field is the payload's size, so the complete inner document has to be built
  // before it.
  layout.sections[kSecObjects] = W().U16(kKindTextFrame).Zeros(4).U16(100).U16(100).U16(2000).U16(1000).U16(0)
      .U32(static_cast<u32>(inner.size())).Add(inner).b;
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(layout)};
  d.objects = {fx::PageItem(kKindTextFrame2, inner, u"frame")};
  return fx::MakeDoc(d);
}

// A section record with even-page stories, an object list and unequal columns.
Bytes SectionParts() {
  // The parts are put together first because the record opens with its total size. They follow in
  // the order of the format, which is not the numeric order of their flags: the part of 0x0080
  // comes after those of 0x1000 to 0x4000.
  W parts;
  parts.Add(fx::TemplateBlock());                                    // 0x0001 default header
  parts.U16(1).Add(fx::PageItem(0x8000, fx::PictureRecord({9, 9}), u"logo"));  // 0x0100 its objects
  parts.U32(2).U16(15).Zeros(4).U32(0).Zeros(14);                    // two columns, a separator
  parts.U32(3000).U32(5000).U32(500);                                // 0x1000 widths, 0x2000 gap
  parts.U16(44).U16(15).U16(15).U16(15).U16(15).Zeros(8).U32(0xFF).U32(0xFF).U32(0xFF).U32(0xFF).U32(0x0B).Zeros(6);
  // A leading 0 means that the story itself follows. The footer's 1 below names a section instead,
  // so no block comes after it.
  parts.U16(0).Add(fx::TemplateBlock());                             // 0x0080 even header
  parts.U16(1);                                                      // 0x8000 even footer from section 1
  W w;
  // The total is the 50 bytes of the head plus the parts. A flag set here without its part above,
  // or the reverse, would shift the reading of all that follows.
  w.U32(static_cast<u32>(50 + parts.b.size())).U32(50).U16(0x0001 | 0x0100 | 0x1000 | 0x2000 | 0x4000 | 0x0080 | 0x8000)
      .Zeros(4);
  w.U16(720).U16(720).U16(720).U16(720).U32(15840).U32(12240).U16(1800).U16(1440).U16(1800).U16(0xFFFF);
  w.U32(0x40000000u + 256 + 0x400 + 0x3F0000).U16(0).U16(0).U16(1).U16(0);
  w.Add(parts.b);
  fx::DocLayout d;
  d.blocks = {fx::TemplateBlock()};
  // A plain record stands first so that the even footer has an earlier section to refer to.
  d.sections = {fx::SectionRecord(), w.b};
  return fx::MakeDoc(d);
}

// A block object record: the 20-byte head and its payload.
Bytes ObjectRecord(u32 kind, const Bytes& payload) {
  // The head adds up to 2 + 4 + 2 + 2 + 2 + 2 + 2 + 4 = 20 bytes. The size comes from the payload
  // as given, so an empty payload yields a valid record with size 0.
  return W().U16(kind).Zeros(4).U16(100).U16(100).U16(1440).U16(720).U16(0).U32(static_cast<u32>(payload.size()))
      .Add(payload).b;
}

// A frame section of one frame record: count, 60-byte head, payload.
Bytes FrameSection(u32 kind, const Bytes& payload) {
  // The size at the end of the head is taken from the payload passed in. A payload cut short
  // therefore still fits its frame, and just its inner lengths disagree.
  return W().U16(1).Zeros(4).U16(kind).U16(1).U16(2).U32(100).U32(200).U32(1440).U32(720).U16(100).U16(100).U16(0)
      .Zeros(12).U16(0).U32(0).U16(0).U16(0).U16(0).U32(static_cast<u32>(payload.size())).Add(payload).b;
}

// A text frame's document as 2.125 writes it: no section count after the document data.
Bytes FrameDocument() {
  Bytes doc = fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"in a frame"))});
  // Takes off the last two bytes, the section count. The nested-frames fixture leaves a complete
  // document in its frame, and both forms must pass as sound.
  doc.resize(doc.size() - 2);
  return doc;
}

// Every payload form where each object record stands: block objects, a frame record,
// page items of the document and of a section's header list.
Bytes ObjectPayloads() {
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'};
  // Five placeholders, a count of 5 and the five records below have to stay in step; a new record
  // needs all three changed.
  auto layout = fx::SimpleBlock(u"a\x0001\x0001\x0001\x0001\x0001");
  layout.counts[4] = 5;
  // The payloads differ in form: an embedded picture, a linked one, an OLE item with its storage,
  // a chart's data block followed by a picture, and a signature line with nothing at all.
  layout.sections[kSecObjects] = W().Add(ObjectRecord(host_kind::kPicture, fx::PictureRecord(jpeg, "jpg")))
      .Add(ObjectRecord(host_kind::kPicture, fx::LinkedPictureRecord(u"Unknown Format")))
      .Add(ObjectRecord(host_kind::kOlePicture, fx::OleItem(1, {0xD0, 0xCF, 0x11, 0xE0}, 96, 48)))
      .Add(ObjectRecord(host_kind::kChart, W().Add(fx::DataBlock({'<', 'c', '/', '>'})).Add(fx::PictureRecord({}, "emf")).b))
      .Add(ObjectRecord(host_kind::kSignatureLine, {})).b;
  layout.F |= section_flag::kFrames;
  // A frame is announced by its own flag and has no placeholder in the text, so it is not part of
  // the count of five.
  layout.sections[kSecFrames] = FrameSection(host_kind::kPicture, fx::PictureRecord({0x89, 'P', 'N', 'G'}));
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(layout)};
  d.objects = {fx::PageItem(host_kind::kPicture, fx::PictureRecord({1, 2}, "wmf"), u"page"),
               fx::PageItem(kKindTextFrame, FrameDocument(), u"box")};
  // The header's object list starts with its own two-byte count, followed by the page items.
  d.sections = {fx::SectionRecord(
      {{section_record::kDefaultHeaderObjects, W().U16(1).Add(fx::PageItem(host_kind::kPicture, fx::PictureRecord({3}), u"logo")).b}})};
  return fx::MakeDoc(d);
}

// Builds the whole list anew on each call. The three tests below share it, so a fixture added here
// is verified, summarised and compared with a golden file, which must then exist. The sound
// documents come first, then those with one defect.
std::vector<Fixture> Fixtures() {
  std::vector<Fixture> f;
  f.push_back({"template", fx::Doc({fx::TemplateBlock()}), nullptr});
  f.push_back({"rich", fx::RichDocument(), nullptr});
  f.push_back({"eight-bit", EightBitDocument(), nullptr});
  f.push_back({"named-characters", SpecialCharacters(), nullptr});
  {
    fx::DocLayout d;
    d.blocks = {fx::TemplateBlock()};
    d.docData = FullDocData();
    f.push_back({"doc-data-full", fx::MakeDoc(d), nullptr});
  }
  f.push_back({"nested-frames", NestedFrames(), nullptr});
  f.push_back({"section-parts", SectionParts(), nullptr});
  f.push_back({"object-payloads", ObjectPayloads(), nullptr});
  f.push_back({"object-payload", [] {
                 auto layout = fx::SimpleBlock(u"a");
                 layout.F |= section_flag::kFrames;
                 // The picture is shortened before FrameSection measures it. Frame and block stay
                 // consistent, and the fault is found just in the picture's own length.
                 Bytes picture = fx::PictureRecord({1, 2, 3});
                 picture.pop_back();  // one byte short of its record length
                 layout.sections[kSecFrames] = FrameSection(host_kind::kPicture, picture);
                 return fx::Doc({fx::MakeBlock(layout)});
               }(),
               "object-payload"});
  f.push_back({"header-object-payload", [] {
                 fx::DocLayout d;
                 d.blocks = {fx::TemplateBlock()};
                 const Bytes item = fx::PageItem(host_kind::kOlePicture, fx::OleItem(1, {1}, 1, 1), u"x");
                 Bytes cut = item;
                 // The payload starts 36 bytes into the item. Only the storage size is changed, so
                 // the item keeps its outer length and the section around it still reads
                 // correctly.
                 StoreU32(cut.data() + 36 + ole_item::kStorageSize, 2);  // a storage byte more than it holds
                 d.sections = {fx::SectionRecord({{section_record::kDefaultHeaderObjects, W().U16(1).Add(cut).b}})};
                 return fx::MakeDoc(d);
               }(),
               "object-payload"});
  f.push_back({"frame-end", [] {
                 fx::DocLayout inner;
                 inner.blocks = {fx::TemplateBlock()};
                 // The section record is what breaks the rule: the document of a text frame has to
                 // end without sections, though the same bytes would do as a document of their
                 // own.
                 inner.sections = {fx::SectionRecord()};
                 fx::DocLayout d;
                 d.blocks = {fx::TemplateBlock()};
                 d.objects = {fx::PageItem(kKindTextFrame, fx::MakeDoc(inner), u"box")};
                 return fx::MakeDoc(d);
               }(),
               "frame-end"});
  f.push_back({"nested-finding", [] {
                 fx::DocLayout inner;
                 inner.blocks = {fx::TemplateBlock()};
                 // The stray byte lies inside the frame's document, while the outer one is sound.
                 // The finding therefore shows that the verifier goes into nested documents and
                 // reports their faults under the same rule names.
                 inner.trailing = {7};
                 const Bytes nested = fx::MakeDoc(inner);
                 auto layout = fx::SimpleBlock(u"a");
                 layout.F |= section_flag::kFrames;
                 // Writes the 60-byte frame head by hand: 4 + 2 + 50 + 4, with everything but kind
                 // and size left zero.
                 layout.sections[kSecFrames] = W().U16(1).Zeros(4).U16(kKindTextFrame).Zeros(50)
                     .U32(static_cast<u32>(nested.size())).Add(nested).b;
                 return fx::Doc({fx::MakeBlock(layout)});
               }(),
               "trailing-bytes"});
  // The text has three characters and this run ends at 2, so the last one has no format.
  f.push_back({"runs-short", Broken([](fx::BlockLayout& s) { s.sections[kSecRuns] = fx::Run(1, 1, 2); }), "runs-cover"});
  f.push_back({"paragraph-end", Broken([](fx::BlockLayout& s) { s.sections[kSecParagraphs] = fx::Paragraph(1, 1, 3); }),
               "paragraphs"});
  // Format indexes count from 1, so 0 names no format.
  f.push_back({"format-index-0", Broken([](fx::BlockLayout& s) { s.sections[kSecRuns] = fx::Run(0, 1, 3); }), "index-range"});
  f.push_back({"name-index", Broken([](fx::BlockLayout& s) {
                 s.F |= section_flag::kNames | section_flag::kCharRanges;
                 // The list holds one name and the range asks for the second. Both flags are set,
                 // as each section is read only when it is announced.
                 s.sections[kSecNames] = W().U16(1).Wide(u"n").b;
                 s.sections[kSecCharRanges] = W().U16(1).Add(fx::CharRange(0, 1, 2)).b;
               }),
               "index-range"});
  f.push_back({"section-number", Broken([](fx::BlockLayout& s) {
                 s.F |= section_flag::kSectionRanges;
                 s.sections[kSecSectionRanges] = W().U16(1).U16(1).U16(1).U16(4).Zeros(16).b;
               }),
               "index-range"});
  f.push_back({"object-count", fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"a\x0001"))}), "object-count"});
  // U+FDD0 is one of the code points that Unicode reserves as noncharacters.
  f.push_back({"noncharacter", fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"a\xFDD0"))}), "noncharacter"});
  f.push_back({"block-length", [] {
                 auto layout = fx::SimpleBlock(u"abc");
                 // The declared length grows by two and two bytes are added to match. The next
                 // part is then still found in its place, and the one thing wrong is that the
                 // block's contents end before its length does.
                 layout.lengthDelta = 2;
                 auto block = fx::MakeBlock(layout);
                 block.push_back(0);
                 block.push_back(0);
                 return fx::Doc({block});
               }(),
               "block-length"});
  f.push_back({"field-data-unused", Broken([](fx::BlockLayout& s) {
                 // The record is counted and well formed, but no run refers to it.
                 s.counts[7] = 1;
                 s.sections[kSecFieldData] = fx::FieldData(9, 1, {});
               }),
               "field-data-unused"});
  f.push_back({"field-data-order", Broken([](fx::BlockLayout& s) {
                 s.counts[7] = 2;
                 // The run makes use of both records, so neither counts as unused and the order in
                 // which they stand is the sole finding.
                 s.sections[kSecRuns] = fx::Run(1, 1, 3, 1, 3);
                 s.sections[kSecFieldData] = W().Add(fx::FieldData(1, 3, {})).Add(fx::FieldData(1, 0, {})).b;
               }),
               "field-data-order"});
  f.push_back({"note-payload", Broken([](fx::BlockLayout& s) {
                 // The flag for note entries sits in the second flag word, and that word has to be
                 // announced in the first.
                 s.F |= section_flag::kSecondFlagWord;
                 s.G = section_flag2::kNoteEntries;
                 s.sections[kSecNoteEntries] = W().U16(1).Zeros(23).U32(250).Zeros(16).Add(fx::TemplateBlock()).Zeros(4).b;
               }),
               "note-payload"});
  {
    fx::DocLayout d;
    d.blocks = {fx::TemplateBlock()};
    d.objects = {fx::PageItem(0x8000, fx::PictureRecord({}), u"x")};
    // Four bytes between the preceding part and the object records put the records away from where
    // they are expected.
    d.gapBeforeObjects = {0, 0, 0, 0};
    f.push_back({"object-offset", fx::MakeDoc(d), "object-offset"});
  }
  f.push_back({"object-offset-without-records", [] {
                 auto doc = fx::Doc({fx::TemplateBlock()});
                 // The document has no object records, so an offset in the header is itself the
                 // fault, wherever it points.
                 StoreU32(doc.data() + hostdoc_header::kObjectRecordOffset, 260);
                 return doc;
               }(),
               "object-offset"});
  {
    fx::DocLayout d;
    d.blocks = {fx::TemplateBlock()};
    d.zeroWord = 5;
    f.push_back({"zero-word", fx::MakeDoc(d), "zero-word"});
  }
  {
    fx::DocLayout d;
    d.blocks = {fx::TemplateBlock()};
    // The 4 skips the leading size. Two strings are announced while no string bytes exist, a
    // contradiction that the record parser refuses.
    StoreU16(d.docData.data() + 4 + doc_data::kStringCount, 2);
    f.push_back({"doc-data", fx::MakeDoc(d), "doc-data"});
  }
  {
    fx::DocLayout d;
    d.blocks = {fx::TemplateBlock()};
    // As with block-length, the two added bytes make up for the raised size, so the records can
    // still be walked. A sound record comes first, which puts the fault in the second.
    auto record = fx::SectionRecord({}, 2);
    record.push_back(0);
    record.push_back(0);
    d.sections = {fx::SectionRecord(), record};
    f.push_back({"section-size", fx::MakeDoc(d), "section-size"});
  }
  {
    fx::DocLayout d;
    d.blocks = {fx::TemplateBlock()};
    d.trailing = {1, 2, 3};
    f.push_back({"trailing-bytes", fx::MakeDoc(d), "trailing-bytes"});
  }
  f.push_back({"unreadable", [] {
                 auto doc = fx::Doc({fx::TemplateBlock()});
                 // Cuts the document off in the middle, so reading cannot reach the end and the
                 // failed walk is reported as the one finding.
                 doc.resize(100);
                 return doc;
               }(),
               "walk"});
  f.push_back({"version", [] {
                 auto doc = fx::Doc({fx::TemplateBlock()});
                 // The first word of the document is its version. 1801 is refused as too new
                 // before anything else is read.
                 StoreU16(doc.data(), 1801);
                 return doc;
               }(),
               "header"});
  return f;
}

TEST(Verifier, EachBrokenFixtureBreaksOneInvariant) {
  for (const Fixture& f : Fixtures()) {
    const auto findings = VerifyHostDocument(f.doc.data(), f.doc.size());
    if (!f.rule) {
      // The message looks at the first finding only when there is one, since the text is put
      // together even for an empty list.
      EXPECT_TRUE(findings.empty()) << f.name << ": " << (findings.empty() ? "" : findings[0].Text());
      continue;
    }
    // An ASSERT, because the next line reads the first finding. A wrong count ends the test at
    // this fixture, and later ones are not tried.
    ASSERT_EQ(findings.size(), 1u) << f.name << (findings.empty() ? "" : ": " + findings[0].Text() + " ...");
    EXPECT_EQ(findings[0].rule, f.rule) << f.name << ": " << findings[0].Text();
  }
}

TEST(Dump, SummaryGivesTheRefusalAndTheFindings) {
  for (const Fixture& f : Fixtures()) {
    DumpSummary summary;
    DumpHostDocument(f.doc.data(), f.doc.size(), {}, &summary);
    const std::string rule = f.rule ? f.rule : "";
    // Only two of the rules mean that the document was refused: header stands for a version too
    // new, walk for bad input. With the others the document is dumped in full and the refusal
    // stays kResultOk.
    const u32 refusal = rule == "header" ? kResultVersionTooNew : rule == "walk" ? kResultBadInput : kResultOk;
    EXPECT_EQ(summary.refusal, refusal) << f.name;
    // A refused document counts as one finding as well, so a refusal never goes with a count of
    // zero.
    EXPECT_EQ(summary.findings, f.rule ? 1u : 0u) << f.name;
  }
}

// Collects what the command writes to standard output, in pieces of up to 4096 bytes with zero
// bytes kept. If the command can't be started the text is empty, and the comparison in the caller
// then fails.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

void CheckGolden(const std::string& name, const std::string& text) {
  const std::string path = std::string(ZV_SOURCE_DIR) + "/tests/hostdoc/golden/" + name + ".txt";
  // In update mode the text is written and nothing is compared, so such a run says nothing about
  // whether the output is right. The variable's value does not matter, only that it is set.
  if (std::getenv("ZV_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  // Binary mode on both sides keeps line ends as they are, so the comparison is byte for byte.
  std::ifstream in(path, std::ios::binary);
  // An ASSERT in a helper leaves just this function. The caller goes on with its next fixture, so
  // one run names all missing golden files.
  ASSERT_TRUE(in) << "no golden file " << path;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(text, golden.str()) << name;
}

TEST(Dump, ToolMatchesTheGoldenText) {
  const std::string dir = ::testing::TempDir();
  for (const Fixture& f : Fixtures()) {
    const std::string file = dir + "zvdump-" + f.name + ".bin";
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete on disk before the tool opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(f.doc.data()),
                                                static_cast<std::streamsize>(f.doc.size()));
    const std::string text = RunCommand(std::string(ZV_TOOL_PATH) + " dump " + file);
    // Tool and library must give the same text. If this fails, the fault lies in the command or
    // its file handling; if just the golden check fails, the dump itself has changed.
    EXPECT_EQ(text, DumpHostDocument(f.doc.data(), f.doc.size(), {})) << f.name;
    CheckGolden(f.name, text);
    std::remove(file.c_str());
  }
  const auto rich = fx::RichDocument();
  const std::string file = dir + "zvdump-rich-hex.bin";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(rich.data()),
                                              static_cast<std::streamsize>(rich.size()));
  // The hexadecimal form is checked on one document and against its golden file alone. The name
  // differs from "rich" so that the two texts do not overwrite each other.
  CheckGolden("rich-hex", RunCommand(std::string(ZV_TOOL_PATH) + " dump --hex " + file));
  std::remove(file.c_str());
}

}  // namespace
