// Complex fields on export: the instruction texts of links, page numbers, kept field
// codes and kept instructions, the runs of w:fldChar around them, the fields written as
// plain text, a field that runs on into the next block, and the result codes of an
// empty instruction and of field data past the document's end.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/exporter.h"
#include "tests/export/exportfixtures.h"

namespace {

using namespace efx;
using qo::dom::Node;

// A stretch of the text: plain, or a field's characters (id, kind).
struct Piece {
  std::u16string text;
  u32 field = 0;
  u32 kind = 0;
};

// One paragraph of the pieces, one run each, with the block's field-data entries.
fx::BlockLayout FieldBlock(const std::vector<Piece>& pieces, const std::vector<Bytes>& entries) {
  std::u16string text;
  W runs;
  for (const Piece& p : pieces) {
    runs.Add(fx::Run(1, static_cast<u32>(text.size()) + 1, static_cast<u32>(p.text.size()), p.field, p.kind));
    text += p.text;
  }
  fx::BlockLayout b = fx::SimpleBlock(text);
  b.counts[0] = static_cast<u32>(pieces.size());
  b.sections[qo::kSecRuns] = runs.b;
  W data;
  for (const Bytes& e : entries) data.Add(e);
  b.counts[7] = static_cast<u32>(entries.size());
  if (!entries.empty()) b.sections[qo::kSecFieldData] = data.b;
  return b;
}

// Strings, each NUL-terminated, as a field-data entry holds them.
Bytes Strings(const std::vector<std::u16string>& strings) {
  W w;
  for (const auto& s : strings) w.Wide(s);
  return w.b;
}

// The field markup and text of a node in document order: "begin", "instr:<text>",
// "separate", "end", and "t:<text>" for each w:t.
void Shape(const Node& n, std::vector<std::string>& out) {
  if (n.qualifiedName == u"w:fldChar") out.push_back(Attr(n, u"w:fldCharType"));
  if (n.qualifiedName == u"w:instrText") out.push_back("instr:" + Text(n));
  if (n.qualifiedName == u"w:delInstrText") out.push_back("delInstr:" + Text(n));
  if (n.qualifiedName == u"w:t") out.push_back("t:" + Text(n));
  for (const auto& c : n.children) Shape(*c, out);
}
std::string Shape(const Node& n) {
  std::vector<std::string> parts;
  Shape(n, parts);
  std::string s;
  for (const auto& p : parts) s += (s.empty() ? "" : "|") + p;
  return s;
}

struct Written {
  u16 code = 0;
  std::string shape;  // of the body
};

Written ExportBlocks(const std::vector<fx::BlockLayout>& blocks, bool verify = true) {
  std::vector<Bytes> bytes;
  for (const auto& b : blocks) bytes.push_back(fx::MakeBlock(b));
  const Bytes doc = fx::Doc(bytes);
  if (verify) ExpectValidHostDocument(doc);
  const Exported e = ExportToMemory(doc);
  Written w;
  w.code = e.code;
  if (e.code != 0) return w;
  Package p(e.package);
  auto document = p.Dom("word/document.xml");
  if (document && Body(*document)) w.shape = Shape(*Body(*document));
  return w;
}

TEST(FieldInstructions, TheInstructionTextOfEachField) {
  using K = u32;
  constexpr K kLink = qo::host_field_kind::kHyperlink, kLocal = qo::host_field_kind::kLocalLink,
              kPage = qo::host_field_kind::kPageNumber, kPages = qo::host_field_kind::kPageCount,
              kCode = qo::host_field_kind::kFieldCode, kInstr = qo::host_field_kind::kInstruction;
  struct Case {
    const char* name;
    K kind;
    Bytes data;
    u32 value;
    std::string expected;
  };
  const Case cases[] = {
      {"page number, format 6", kPage, {}, 6u << 16, "begin|instr: PAGE \\* ROMAN \\* MERGEFORMAT |separate|t:12|end"},
      {"page number, format 5", kPage, {}, 5u << 16,
       "begin|instr: PAGE \\* ALPHABETIC \\* MERGEFORMAT |separate|t:12|end"},
      {"page count, format 0", kPages, {}, 0, "begin|instr: NUMPAGES \\* Arabic \\* MERGEFORMAT |separate|t:12|end"},
      {"a link to #name", kLink, Strings({u"#name"}), 0, "begin|instr: HYPERLINK \\l \"name\" |separate|t:12|end"},
      {"an address with a fragment", kLink, Strings({u"http://x.org/a?q=1#frag"}), 0,
       "begin|instr: HYPERLINK \"http://x.org/a?q=1\" \\l \"frag\" |separate|t:12|end"},
      {"backslashes doubled", kLink, Strings({u"C:\\dir\\x.doc"}), 0,
       "begin|instr: HYPERLINK \"C:\\\\dir\\\\x.doc\" |separate|t:12|end"},
      {"a quote in the address and in the \\l text", kLink, Strings({u"http://x/a\"b#c\"d\\e"}), 0,
       "begin|instr: HYPERLINK \"http://x/a%22b\" \\l \"c\\\"d\\\\e\" |separate|t:12|end"},
      {"a link to a place", kLocal, Strings({u"Target"}), 0,
       "begin|instr: HYPERLINK \\l \"Target\" |separate|t:12|end"},
      {"stored TOC", kCode, Strings({u"TOC", u"\\o", u"1-3"}), 0, "begin|instr: TOC \\o 1-3 |separate|t:12|end"},
      {"stored name with blanks, case folded", kCode, Strings({u" pageref ", u"x"}), 0,
       "begin|instr: PAGEREF x |separate|t:12|end"},
      {"XE has no result", kCode, Strings({u"XE", u"entry"}), 0, "begin|instr: XE entry |t:12|end"},
      {"an unknown name writes its arguments", kCode, Strings({u"NOSUCHFIELD", u"a", u"b"}), 0,
       "begin|instr: a b |separate|t:12|end"},
      {"an empty argument is passed over", kCode, Strings({u"SEQ", u"", u"Figure"}), 0,
       "begin|instr: SEQ Figure |separate|t:12|end"},
      {"stored instruction", kInstr, Strings({u"DATE \\@ \"d.M.yyyy\""}), 0,
       "begin|instr: DATE \\@ \"d.M.yyyy\" |separate|t:12|end"},
  };
  for (const Case& c : cases) {
    const fx::BlockLayout b =
        FieldBlock({{u"a"}, {u"12", 1, c.kind}, {u"b"}}, {fx::FieldData(1, c.kind, c.data, c.value)});
    const Written w = ExportBlocks({b});
    ASSERT_EQ(w.code, 0) << c.name;
    EXPECT_EQ(w.shape, "t:a|" + c.expected + "|t:b") << c.name;
  }
}

// What is not written as a field keeps its characters, without field markup.
TEST(FieldInstructions, FieldsWrittenAsTheirText) {
  struct Case {
    const char* name;
    u32 kind;
    std::vector<Bytes> entries;
  };
  const Case cases[] = {
      {"kind 5", 5, {fx::FieldData(1, 5, Strings({u"x"}))}},
      {"kind 6", 6, {fx::FieldData(1, 6, Strings({u"x"}))}},
      {"kind 10", 10, {}},
      {"kind 11", 11, {}},
      {"kind 12", 12, {}},
      {"kind 13", 13, {}},
      {"kind 18", 18, {}},
      {"a link without its entry", qo::host_field_kind::kHyperlink, {}},
      {"a page number without its entry", qo::host_field_kind::kPageNumber, {}},
      {"an entry of another kind", qo::host_field_kind::kHyperlink, {fx::FieldData(1, 8, Strings({u"PAGE"}))}},
      {"an empty link target", qo::host_field_kind::kHyperlink, {fx::FieldData(1, 1, Strings({u""}))}},
      {"a link to # alone", qo::host_field_kind::kHyperlink, {fx::FieldData(1, 1, Strings({u"#"}))}},
      {"EMBED", qo::host_field_kind::kFieldCode, {fx::FieldData(1, 7, Strings({u"EMBED", u"Package"}))}},
      {"SHAPE", qo::host_field_kind::kFieldCode, {fx::FieldData(1, 7, Strings({u"SHAPE"}))}},
      {"a blank name", qo::host_field_kind::kFieldCode, {fx::FieldData(1, 7, Strings({u"   ", u"x"}))}},
      {"a name without its NUL", qo::host_field_kind::kFieldCode, {fx::FieldData(1, 7, fx::WideBytes(u"PAGE"))}},
      {"an instruction without its NUL", qo::host_field_kind::kInstruction,
       {fx::FieldData(1, 8, fx::WideBytes(u"PAGE"))}},
  };
  for (const Case& c : cases) {
    const fx::BlockLayout b = FieldBlock({{u"a"}, {u"12", 1, c.kind}, {u"b"}}, c.entries);
    // An entry of another kind is no entry of the field: the verifier would say so.
    const Written w = ExportBlocks({b}, false);
    ASSERT_EQ(w.code, 0) << c.name;
    EXPECT_EQ(w.shape, "t:a|t:12|t:b") << c.name;
  }
}

TEST(FieldInstructions, EntriesAreFoundInTurnWhateverTheirOrder) {
  // Two links whose entries stand in the other order, and a page number between them.
  const fx::BlockLayout b = FieldBlock({{u"x", 1, 1}, {u"y", 2, 3}, {u"z", 3, 1}},
                                       {fx::FieldData(3, 1, Strings({u"#three"})), fx::FieldData(2, 3, {}, 7u << 16),
                                        fx::FieldData(1, 1, Strings({u"#one"}))});
  const Written w = ExportBlocks({b});
  ASSERT_EQ(w.code, 0);
  EXPECT_EQ(w.shape,
            "begin|instr: HYPERLINK \\l \"one\" |separate|t:x|end|"
            "begin|instr: PAGE \\* roman \\* MERGEFORMAT |separate|t:y|end|"
            "begin|instr: HYPERLINK \\l \"three\" |separate|t:z|end");
}

// The block's last paragraph goes on in the next block, and so does the field in it:
// one begin and one end, the end where the field's last character is written.
TEST(FieldInstructions, AFieldContinuedInTheNextBlockEndsOnce) {
  fx::BlockLayout first = FieldBlock({{u"a "}, {u"bc", 1, 3}}, {fx::FieldData(1, 3, {}, 6u << 16)});
  first.text += u"\n";
  first.counts[2] = 2;
  first.sections[qo::kSecParagraphs] = W().Add(fx::Paragraph(1, 1, 5)).Add(fx::Paragraph(1, 6, 6)).b;
  first.sections[qo::kSecRuns] = W().Add(fx::Run(1, 1, 2)).Add(fx::Run(1, 3, 3, 1, 3)).b;
  const fx::BlockLayout second = FieldBlock({{u"de", 1, 3}, {u" f"}}, {fx::FieldData(1, 3, {}, 6u << 16)});
  const Written w = ExportBlocks({first, second});
  ASSERT_EQ(w.code, 0);
  EXPECT_EQ(w.shape, "t:a |begin|instr: PAGE \\* ROMAN \\* MERGEFORMAT |separate|t:bc|t:de|end|t: f");
}

TEST(FieldInstructions, DeletedInstructionsAreDelInstrText) {
  fx::BlockLayout b = FieldBlock({{u"12", 1, 3}}, {fx::FieldData(1, 3, {}, 0)});
  b.F |= qo::section_flag::kRangeRecords;
  // A deletion over the whole text (a range counts the characters before it).
  b.sections[qo::kSecRangeRecords] =
      W().U16(1).U32(0).U32(2).Zeros(9).U16(0).U64(0).U16(0x2000).Zeros(16).b;
  const Written w = ExportBlocks({b});
  ASSERT_EQ(w.code, 0);
  EXPECT_EQ(w.shape, "begin|delInstr: PAGE \\* Arabic \\* MERGEFORMAT |separate|end");
}

TEST(FieldCodes, AnEmptyInstructionStopsTheExport) {
  struct Case {
    const char* name;
    Bytes data;
  };
  const Case cases[] = {{"no data", {}}, {"an empty first string", Strings({u""})}};
  for (const Case& c : cases) {
    const fx::BlockLayout b = FieldBlock({{u"x", 1, 8}}, {fx::FieldData(1, 8, c.data)});
    EXPECT_EQ(ExportBlocks({b}).code, qo::kResultGeneralError) << c.name;
  }
}

TEST(FieldCodes, FieldDataPastTheDocumentsEndIsCode1) {
  // The entry claims more data than the document holds.
  fx::BlockLayout b = FieldBlock({{u"x", 1, 1}}, {fx::FieldData(1, 1, Strings({u"#a"}))});
  qo::StoreU32(b.sections[qo::kSecFieldData].data() + qo::field_data::kDataLength, 0x7FFFFFF0);
  EXPECT_EQ(ExportBlocks({b}, false).code, qo::kResultBadInput);
}

}  // namespace

#include "tests/import/packages.h"

namespace {

std::string ComplexField(const std::string& instruction, const std::string& result) {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" + instruction +
         "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + result +
         "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

TEST(FieldRoundTrip, ImportedFieldsComeBackWithTheirInstructions) {
  const std::string body =
      "<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r><w:hyperlink r:id=\"rId9\"><w:r><w:t>site</w:t></w:r>"
      "</w:hyperlink></w:p>"
      "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"Intro\"/><w:r><w:t>Intro</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
      "<w:hyperlink w:anchor=\"Intro\"><w:r><w:t>back</w:t></w:r></w:hyperlink></w:p>"
      "<w:p>" + ComplexField(" PAGE \\* ROMAN ", "iv") + ComplexField(" NUMPAGES ", "9") + "</w:p>"
      "<w:p>" + ComplexField(" SEQ Figure \\* ARABIC ", "1") + ComplexField(" AUTHOR ", "Ann") + "</w:p>";
  const std::string rels = zvtest::Relationships(zvtest::Relationship(
      "rId9", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
      "http://example.com/a?b=1#part", " TargetMode=\"External\""));
  const std::string package = zvtest::Package(zvtest::Document(body), {{"word/_rels/document.xml.rels", rels}});
  std::string said;
  const Bytes doc = ImportWithTool(package, &said, "80400");
  ASSERT_FALSE(doc.empty()) << said;
  ExpectValidHostDocument(doc);
  const Exported e = ExportToMemory(doc);
  ASSERT_EQ(e.code, 0);
  auto document = Package(e.package).Dom("word/document.xml");
  ASSERT_TRUE(document);
  // The body's PAGE is not kept by the import; NUMPAGES without a format is a kept field.
  EXPECT_EQ(Shape(*Body(*document)),
            "t:See |begin|instr: HYPERLINK \"http://example.com/a?b=1\" \\l \"part\" |separate|t:site|end|"
            "t:Intro|begin|instr: HYPERLINK \\l \"Intro\" |separate|t:back|end|"
            "begin|instr: NUMPAGES |separate|t:9|end|"
            "begin|instr: SEQ Figure \\* Arabic |separate|t:1|end|begin|instr: AUTHOR |separate|t:Ann|end");
  EXPECT_EQ(All(*document, u"w:hyperlink").size(), 0u) << "the target is in the instruction";

  int status = 0;
  efx::RunCommand("command -v pandoc", status);
  if (status != 0) GTEST_SKIP() << "no pandoc";
  char path[] = "/tmp/zv_fields_pandoc_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, e.package.data(), e.package.size()), static_cast<ssize_t>(e.package.size()));
  close(fd);
  const std::string markdown = efx::RunCommand("pandoc -f docx -t markdown " + efx::ShellQuote(path), status);
  unlink(path);
  ASSERT_EQ(status, 0) << markdown;
  EXPECT_NE(markdown.find("[site](http://example.com/a?b=1#part)"), std::string::npos) << markdown;
  // pandoc 2.17 takes the switch of an address-less instruction for its target, but
  // it sees the link.
  EXPECT_NE(markdown.find("[back]("), std::string::npos) << markdown;
}

}  // namespace
