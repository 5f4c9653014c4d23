// Writes small valid inputs for the fuzz targets whose formats the library writes
// itself: host documents and blocks (also as whole documents for the export), document
// data, property lists, permission strings, compound files and a font name table; and
// field instructions with w:ffData for the one-field target, and stored content controls
// for the property filter.
// Usage: zv_fuzz_seeds DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/protection/permission.h"
#include "hostdoc/customprops.h"
#include "hostdoc/docdata.h"
#include "platform/compoundfile.h"
#include "platform/globalmem.h"
#include "tests/hostdoc/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fx::Bytes;

void Put(const fs::path& dir, const std::string& name, const Bytes& bytes, const Bytes& prefix = {}) {
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(prefix.data()), static_cast<std::streamsize>(prefix.size()));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Utf16(const std::u16string& s) {
  Bytes b;
  for (char16_t c : s) {
    b.push_back(static_cast<u8>(c));
    b.push_back(static_cast<u8>(c >> 8));
  }
  return b;
}

Bytes CompoundFile(u32 version, bool big) {
  ComPtr<IStorage> root;
  StgCreateStorageOnMemory(version, root.Receive());
  auto put = [](IStorage* s, const char16_t* name, size_t n) {
    ComPtr<IStream> stream;
    s->CreateStream(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, 0, stream.Receive());
    Bytes data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<u8>(i * 7);
    u32 written = 0;
    stream->Write(data.data(), static_cast<u32>(n), &written);
  };
  put(root.Get(), u"Contents", 100);
  put(root.Get(), u"\1CompObj", 76);
  if (big) put(root.Get(), u"Package", 5000);
  ComPtr<IStorage> sub;
  root->CreateStorage(u"ObjectPool", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, sub.Receive());
  put(sub.Get(), u"Inner", 10);
  Bytes out;
  StgSaveToBytes(root.Get(), &out);
  return out;
}

Bytes FontNameTable() {
  const std::u16string names[] = {u"Fuzz Sans", u"Fuzz Sans Deutsch"};
  const u16 languages[] = {0x409, 0x407};
  fx::W w;
  auto be16 = [&w](u32 v) {
    w.U8(v >> 8);
    w.U8(v & 0xFF);
  };
  be16(0);
  be16(2);
  be16(6 + 12 * 2);
  u32 offset = 0;
  for (int i = 0; i < 2; ++i) {
    be16(3);
    be16(1);
    be16(languages[i]);
    be16(1);
    be16(static_cast<u32>(names[i].size() * 2));
    be16(offset);
    offset += static_cast<u32>(names[i].size() * 2);
  }
  for (const auto& n : names)
    for (char16_t c : n) be16(c);
  return w.b;
}

// A block of paragraphs, one ended at each LF and one at the closing character.
fx::BlockLayout Paragraphs(const std::u16string& text) {
  fx::BlockLayout b = fx::SimpleBlock(text);
  fx::W paragraphs;
  u32 start = 1;
  u32 count = 0;
  for (u32 i = 0; i < text.size(); ++i) {
    if (text[i] != u'\n') continue;
    paragraphs.Add(fx::Paragraph(1, start, i + 1));
    start = i + 2;
    ++count;
  }
  paragraphs.Add(fx::Paragraph(1, start, static_cast<u32>(text.size()) + 1));
  b.counts[2] = count + 1;
  b.sections[qo::kSecParagraphs] = paragraphs.b;
  return b;
}

// Host documents for the export: the shapes its tests write, from the fixtures.
void ExportSeeds(const fs::path& dir) {
  fx::DocLayout skeleton;
  skeleton.blocks = {fx::MakeBlock(fx::SimpleBlock(u"Hello world"))};
  skeleton.docData = fx::W().U32(0).b;  // a record that fails its check
  Put(dir, "skeleton", fx::MakeDoc(skeleton));
  Put(dir, "rich", fx::RichDocument());
  // The rich block alone: its one section entry covers the whole story.
  fx::DocLayout rich;
  rich.blocks = {fx::MakeBlock(fx::RichBlock())};
  rich.objects = {fx::PageItem(0x8000, {1, 2, 3, 4}, u"shape")};
  rich.sections = {fx::SectionRecord({{0x0001, fx::TemplateBlock()}})};
  Put(dir, "rich-block", fx::MakeDoc(rich));
  const std::u16string characters = u"a\tb\u000Bc\u000Cd\u000Ee\u001Ff\u00ADg\U0001F600";
  Put(dir, "characters", fx::Doc({fx::MakeBlock(fx::SimpleBlock(characters))}));

  // Three sections over two blocks, the first with a header story.
  fx::BlockLayout first = Paragraphs(u"One\nTwo");
  first.F |= qo::section_flag::kSectionRanges;
  first.sections[qo::kSecSectionRanges] =
      fx::W().U16(2).U16(1).U16(1).U16(4).Zeros(16).U16(2).U16(5).U16(8).Zeros(16).b;
  fx::BlockLayout second = Paragraphs(u"Three");
  second.F |= qo::section_flag::kSectionRanges;
  second.sections[qo::kSecSectionRanges] = fx::W().U16(1).U16(3).U16(1).U16(6).Zeros(16).b;
  fx::DocLayout sections;
  sections.blocks = {fx::MakeBlock(first), fx::MakeBlock(second)};
  sections.sections = {fx::SectionRecord({{0x0001, fx::TemplateBlock()}}), fx::SectionRecord(),
                       fx::SectionRecord({{0x0002, fx::TemplateBlock()}, {0x0004, fx::TemplateBlock()}})};
  Put(dir, "sections", fx::MakeDoc(sections));

  // Tracked changes with their authors.
  fx::BlockLayout revisions = Paragraphs(u"keep new gone\nend");
  revisions.F |= qo::section_flag::kRangeRecords | qo::section_flag::kNames;
  fx::W ranges;
  ranges.U16(2);
  ranges.U32(5).U32(8).U16(0).U16(10).U32(0xFF00).U8(60).U16(1).U64(132539328000000000ull).U16(0x1000).Zeros(16);
  ranges.U32(9).U32(14).U16(0).U16(10).U32(0xFF00).U8(60).U16(2).U64(0).U16(0x2000).Zeros(16);
  revisions.sections[qo::kSecRangeRecords] = ranges.b;
  revisions.sections[qo::kSecNames] = fx::W().U16(2).Wide(u"Ann").Wide(u"Bo").b;
  Put(dir, "revisions", fx::Doc({fx::MakeBlock(revisions)}));

  // A full document record: page, title and hyperlink base.
  qo::CDocData record;
  record.SetHyperlinkBase(u"file:///C:/Docs/a%20b/");
  record.SetApplicationName(u"Fuzz");
  record.SetFixed32(qo::doc_data::kPageWidth, 11906);
  record.SetFixed32(qo::doc_data::kPageHeight, 16838);
  fx::DocLayout withRecord;
  withRecord.blocks = {fx::MakeBlock(Paragraphs(u"A\nB"))};
  withRecord.docData = record.Serialize();
  withRecord.sections = {fx::SectionRecord()};
  Put(dir, "record", fx::MakeDoc(withRecord));
}

// The one-field target's input: its shape byte, the instruction, U+0001, the w:ffData
// content (fields_fuzz.cpp states the shape bits).
struct FieldSeed {
  const char* name;
  u8 shape;
  const char* instruction;
  const char* ffData;
};
constexpr FieldSeed kFieldSeeds[] = {
    {"page-roman", 0x03, "PAGE \\* ROMAN", ""},
    {"numpages", 0x03, "NUMPAGES \\* Arabic", ""},
    {"hyperlink", 0x24, "HYPERLINK \"http://example.com/a b\" \\l \"x\" \\o \"tip\"", ""},
    {"hyperlink-local", 0x20, "HYPERLINK \\l \"_Toc1\"", ""},
    {"toc", 0x04, "TOC \\o \"1-3\" \\h \\z \\u", ""},
    {"symbol", 0x00, "SYMBOL 0x1F600 \\u", ""},
    {"symbol-font", 0x02, "SYMBOL 61472 \\f \"Wingdings\" \\s 12", ""},
    {"set", 0x10, "SET x 5", ""},
    {"formula", 0x10, " = 1 + 1 \\# \"0.00\"", ""},
    {"ref", 0x10, "REF _Ref1 \\h \\* MERGEFORMAT \\#", ""},
    {"unknown", 0x10, "bookmark", ""},
    {"kept-include", 0x10, "INCLUDETEXT \"file:///etc/passwd\" \\* roman", ""},
    {"eq", 0x01, "EQ \\a \\al (a,b)", ""},
    {"gotobutton", 0x08, "GOTOBUTTON _Toc2 Press", ""},
    {"checkbox", 0x00, "FORMCHECKBOX", "<w:name w:val=\"Check1\"/><w:enabled/><w:checkBox><w:size w:val=\"20\"/>"
                                    "<w:default w:val=\"1\"/></w:checkBox>"},
    {"dropdown", 0x10, "FORMDROPDOWN", "<w:name w:val=\"Drop\"/><w:ddList><w:result w:val=\"1\"/>"
                                     "<w:listEntry w:val=\"one\"/><w:listEntry w:val=\"two\"/></w:ddList>"},
    {"textinput", 0x0C, "FORMTEXT", "<w:name w:val=\"Text1\"/><w:textInput><w:maxLength w:val=\"-5\"/>"
                                  "<w:default w:val=\"x\"/></w:textInput>"},
    {"dateinput", 0x50, "FORMTEXT", "<w:textInput><w:type w:val=\"date\"/><w:default w:val=\"2024-02-29\"/>"
                                  "<w:format w:val=\"d MMMM yyyy\"/></w:textInput>"},
};

// Stored content controls for the property filter (sdtfilter_fuzz.cpp states the shape).
struct StoredSdtSeed {
  const char* name;
  u8 shape;
  const char* xml;
};
constexpr StoredSdtSeed kStoredSdtSeeds[] = {
    {"text", 0x01,
     "<w:sdt xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:sdtPr>"
     "<w:alias w:val=\"A\"/><w:tag w:val=\"t\"/><w:id w:val=\"-5\"/><w:lock w:val=\"sdtLocked\"/>"
     "<w:placeholder><w:docPart w:val=\"P\"/></w:placeholder><w:showingPlcHdr/><w:text w:multiLine=\"1\"/>"
     "</w:sdtPr><w:sdtEndPr><w:rPr><w:b w:val=\"on\"/></w:rPr></w:sdtEndPr><w:sdtContent/></w:sdt>"},
    {"checkbox", 0x00,
     "<w:sdt xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" "
     "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">\n <w:sdtPr>\n  <w14:checkbox>"
     "<w14:checked w14:val=\"1\"/><w14:checkedState w14:val=\"2612\" w14:font=\"MS Gothic\"/>"
     "</w14:checkbox>\n </w:sdtPr>\n</w:sdt>"},
    {"list-date", 0x01,
     "<sdt><sdtPr><comboBox lastValue=\"a\"><listItem displayText=\"A\" value=\"a\"/></comboBox>"
     "<date fullDate=\"2024-01-01T00:00:00Z\"><calendar val=\"hijri\"/><lid val=\"de-DE\"/></date>"
     "<rPr><u val=\"wave\"/><rFonts asciiTheme=\"minorHAnsi\"/><rPrChange id=\"1\"><rPr><i/></rPr>"
     "</rPrChange></rPr></sdtPr></sdt>"},
    {"w15", 0x00,
     "<w:sdt xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
     "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"><w:sdtPr><w15:appearance w15:val=\"tags\"/>"
     "<w15:color w:val=\"FF0000\"/><w15:dataBinding w15:xpath=\"/a\"/><w15:repeatingSection>"
     "<w15:sectionTitle w15:val=\"T\"/></w15:repeatingSection></w:sdtPr></w:sdt>"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zv_fuzz_seeds DIR\n");
    return 2;
  }
  const fs::path root = argv[1];

  Put(root / "hostdoc", "rich", fx::RichDocument());
  Put(root / "hostdoc", "template", fx::Doc({fx::TemplateBlock()}));
  Put(root / "hostdoc", "simple", fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"Hello\nworld"))}));
  Put(root / "hostdoc", "two", fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"A")), fx::MakeBlock(fx::SimpleBlock(u"B"))}));
  ExportSeeds(root / "export");

  const Bytes rich = fx::MakeBlock(fx::RichBlock());
  for (u8 options = 0; options < 8; ++options) {
    Put(root / "blockreader", "rich" + std::to_string(options), rich, {options, 0});
  }
  Put(root / "blockreader", "simple", fx::MakeBlock(fx::SimpleBlock(u"Hello")), {1, 0});
  Put(root / "blockreader", "template", fx::TemplateBlock(), {3, 0});
  Bytes chain = fx::MakeBlock(fx::SimpleBlock(u"A"));
  const Bytes second = fx::MakeBlock(fx::SimpleBlock(u"BC"));
  chain.insert(chain.end(), second.begin(), second.end());
  Put(root / "blockreader", "chain", chain, {1, 1});

  const Bytes docData = fx::DefaultDocData();
  Put(root / "docdata", "default", Bytes(docData.begin() + 4, docData.end()));
  qo::CDocData full;
  full.SetHyperlinkBase(u"http://example.com/");
  full.SetApplicationName(u"Fuzz");
  const Bytes fullBytes = full.Serialize();
  Put(root / "docdata", "full", Bytes(fullBytes.begin() + 4, fullBytes.end()));

  std::vector<qo::CustomProperty> list(3);
  list[0].SetName(u"Author2");
  list[0].SetTypeName(u"String");
  list[0].SetValueText(u"x");
  list[1].SetName(u"Count");
  list[1].SetTypeName(u"Number");
  list[1].SetValueText(u"12");
  list[2].SetName(u"Done");
  list[2].SetTypeName(u"Yes or no");
  list[2].SetValueText(u"true");
  Put(root / "customprops", "list", qo::CustomPropertyListBytes(list));

  for (int i = 0; i < 2; ++i) {
    qo::ProtectionInfo info;
    HGLOBAL block = nullptr;
    qo::BuildPermissionGlobal(info, i ? u"pw" : nullptr, &block, true);
    if (!block) continue;
    const char16_t* text = static_cast<const char16_t*>(GlobalLock(block));
    std::u16string s(text);
    GlobalUnlock(block);
    GlobalFree(block);
    Put(root / "permission", "wide" + std::to_string(i), Utf16(s), {0x80});
    Put(root / "permission", "wide-hash" + std::to_string(i), Utf16(s), {0x81});
    Bytes narrow(s.begin(), s.end());
    Put(root / "permission", "narrow" + std::to_string(i), narrow, {0});
  }

  Put(root / "compoundfile", "v3", CompoundFile(3, false));
  Put(root / "compoundfile", "v3big", CompoundFile(3, true));
  Put(root / "compoundfile", "v4", CompoundFile(4, false));

  Put(root / "fontname", "table", FontNameTable(), {0x09, 0x04});
  Put(root / "fontname", "german", FontNameTable(), {0x07, 0x04});

  for (const FieldSeed& f : kFieldSeeds) {
    std::string input = std::string(f.instruction) + '\x01' + f.ffData;
    Put(root / "fields", f.name, Bytes(input.begin(), input.end()), {f.shape});
  }
  for (const StoredSdtSeed& c : kStoredSdtSeeds) {
    const std::string xml = c.xml;
    Put(root / "sdtfilter", c.name, Bytes(xml.begin(), xml.end()), {c.shape});
  }
  return 0;
}
