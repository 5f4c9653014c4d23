// Stored content controls: the rebuild of w:sdt from the token stream (escaped values,
// attributes without value, damaged streams that add nothing), and controls kept by the
// import written around their content at run, block, cell, row and table level, across
// two host blocks, with a damaged stored text, and with a value too long for the stream.
// Every host document goes through the host-format verifier and every package through
// the structural checker.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "export/exporter.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/hostdoc.h"
#include "tests/export/tablefixtures.h"
#include "tests/import/packages.h"

namespace {

using efx::All;
using efx::Attr;
using efx::Bytes;
using efx::Children;
using qo::dom::Node;
using qo::AttributeRow;
using qo::ElementRow;

const char16_t* const kW = qo::NamespaceTable[qo::kNsW].uri;

// An exporter on a one-paragraph document with an empty w:body to rebuild controls in.
struct Rebuild {
  Rebuild() {
    std::vector<u32> rows;
    qo::BuildRootNamespaces(rows);
    qo::BeginPartRoot(*x.documentTree, ElementRow(u"document"), u"w", kW, rows, qo::kRootIgnorable);
    body = qo::AppendElement(&x.documentTree->root, ElementRow(u"body"), u"w", kW);
  }
  // The part as written, read back.
  qo::dom::NodePtr Saved() {
    x.documentTree->Finish();
    std::string text;
    qo::SaveDomToStream(*x.documentTree, text);
    return qo::dom::LoadXmlBytes(reinterpret_cast<const u8*>(text.data()), text.size(), false);
  }
  tfx::ExporterOn on{efx::SkeletonDoc()};
  qo::CExport& x = on.exporter;
  qo::DomNode* body = nullptr;
};

qo::SdtAttributeEntry Value(u32 row, std::u16string value) {
  qo::SdtAttributeEntry e;
  e.attributeRow = row;
  e.value = std::move(value);
  return e;
}

// sdt / sdtPr / alias (a value to escape), tag (empty value), lock (no value),
// w14:checkbox / w14:checked, then the ends of sdtPr, sdt and the stream.
qo::SdtTokenStream SmallControl() {
  using namespace qo;
  SdtTokenStream t;
  EmitSdtElementStart(t, ElementRow(u"sdt"), kNsW);
  EmitSdtElementStart(t, ElementRow(u"sdtPr"), kNsW);
  EmitSdtElementStart(t, ElementRow(u"alias"), kNsW);
  EXPECT_TRUE(EmitSdtAttribute(t, Value(AttributeRow(u"val"), u"A&B<\"c\">"), kNsW));
  EmitSdtElementEnd(t);
  EmitSdtElementStart(t, ElementRow(u"tag"), kNsW);
  EXPECT_TRUE(EmitSdtAttribute(t, Value(AttributeRow(u"val"), u""), kNsW));
  EmitSdtElementEnd(t);
  EmitSdtElementStart(t, ElementRow(u"lock"), kNsW);
  SdtAttributeEntry none;
  none.attributeRow = AttributeRow(u"val");
  none.noValue = true;
  EXPECT_TRUE(EmitSdtAttribute(t, none, kNsW));
  EmitSdtElementEnd(t);
  EmitSdtElementStart(t, ElementRow(u"checkbox"), kNsW14);
  EmitSdtElementStart(t, ElementRow(u"checked"), kNsW14);
  EXPECT_TRUE(EmitSdtAttribute(t, Value(AttributeRow(u"val"), u"1"), kNsW14));
  EmitSdtElementEnd(t);
  EmitSdtElementEnd(t);
  EmitSdtElementEnd(t);  // sdtPr
  EmitSdtElementEnd(t);  // sdt
  EmitSdtElementEnd(t);  // the stream
  return t;
}

// An element as "name[attributes]{children}", attributes as name=value.
std::string Shape(const Node& n) {
  std::string out = efx::Utf8(n.qualifiedName);
  if (!n.attributes.empty()) {
    out += "[";
    for (size_t k = 0; k < n.attributes.size(); ++k)
      out += (k ? " " : "") + efx::Utf8(n.attributes[k].qualifiedName) + "=" + efx::Utf8(n.attributes[k].value);
    out += "]";
  }
  const std::vector<const Node*> children = Children(n);
  if (!children.empty()) {
    out += "{";
    for (size_t k = 0; k < children.size(); ++k) out += (k ? " " : "") + Shape(*children[k]);
    out += "}";
  }
  return out;
}

TEST(StoredSdtRebuild, TheTokensComeBackAsTheControlsElements) {
  Rebuild r;
  r.x.sdtTokens = SmallControl();
  r.x.sdtCursor = r.x.sdtTokens.data();
  r.x.sdtStart = 5;
  qo::DomNode* content = r.x.OpenStoredSdt(r.body);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->elementId, ElementRow(u"sdtContent"));
  EXPECT_EQ(content->parent, r.x.sdtNode);
  EXPECT_EQ(r.x.sdtNode->parent, r.body);
  EXPECT_TRUE(r.x.flags & qo::kExportStoredSdtOpen);
  EXPECT_EQ(r.x.sdtStart, 0u) << "an open control has no start to wait for";
  EXPECT_EQ(r.x.sdtCursor, r.x.sdtTokens.data() + r.x.sdtTokens.size()) << "the whole stream is read";
  const auto doc = r.Saved();
  ASSERT_TRUE(doc);
  const auto sdts = All(*doc, u"w:sdt");
  ASSERT_EQ(sdts.size(), 1u);
  // No value and an empty value read the same: an empty attribute.
  EXPECT_EQ(Shape(*sdts[0]),
            "w:sdt{w:sdtPr{w:alias[w:val=A&B<\"c\">] w:tag[w:val=] w:lock[w:val=] w14:checkbox{w14:checked[w14:val=1]}} "
            "w:sdtContent}");
}

// A damaged stream makes no element: the control is not opened and its content is
// written bare.
TEST(StoredSdtRebuild, ADamagedStreamAddsNothing) {
  const qo::SdtTokenStream good = SmallControl();
  const size_t aliasValue = 12;  // the length token of the alias's value
  ASSERT_EQ(good[aliasValue], 9u);
  struct Case {
    const char* name;
    std::function<void(qo::SdtTokenStream&)> damage;
  };
  const Case cases[] = {
      {"the stream's own end mark missing", [](auto& t) { t.pop_back(); }},
      {"cut inside an attribute", [](auto& t) { t.resize(14); }},
      {"a value length past the stream's end", [&](auto& t) { t[aliasValue] = 0xFFF0; }},
      {"a value length that is a mark", [&](auto& t) { t[aliasValue] = 0xFFFE; }},
      {"a value length of 0", [&](auto& t) { t[aliasValue] = 0; }},
      {"a value without its NUL", [&](auto& t) { t[aliasValue + 9] = u'x'; }},
      {"a value without its closing mark", [&](auto& t) { t[aliasValue + 10] = 0; }},
      {"an element row beyond the name table", [](auto& t) { t[1] = static_cast<u16>(qo::kElementNameRows); }},
      {"an attribute row beyond the name table", [](auto& t) { t[10] = static_cast<u16>(qo::kAttributeNameRows); }},
      {"an element namespace the writer gives no prefix", [](auto& t) { t[2] = 0; }},
      {"an element without namespace", [](auto& t) { t[2] = 0xFFFE; }},
      {"an unknown mark", [](auto& t) { t[6] = 0x1234; }},
      {"an empty stream", [](auto& t) { t.clear(); }},
      {"nested deeper than any filtered control",
       [](auto& t) {
         t.clear();
         for (int k = 0; k < 40; ++k) qo::EmitSdtElementStart(t, ElementRow(u"sdt"), qo::kNsW);
         for (int k = 0; k < 41; ++k) qo::EmitSdtElementEnd(t);
       }},
  };
  for (const Case& c : cases) {
    Rebuild r;
    r.x.sdtTokens = good;
    c.damage(r.x.sdtTokens);
    r.x.sdtCursor = r.x.sdtTokens.data();
    EXPECT_EQ(r.x.OpenStoredSdt(r.body), nullptr) << c.name;
    EXPECT_EQ(r.body->firstChild, nullptr) << c.name;
    EXPECT_FALSE(r.x.flags & qo::kExportStoredSdtOpen) << c.name;
    EXPECT_EQ(r.x.sdtNode, nullptr) << c.name;
  }
  // Without a cursor there is nothing to rebuild.
  Rebuild r;
  r.x.sdtTokens = good;
  r.x.sdtCursor = nullptr;
  EXPECT_EQ(r.x.OpenStoredSdt(r.body), nullptr);
}

}  // namespace

namespace {

const std::string kControlNs =
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"";

std::string TextRun(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }
std::string Para(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
std::string Control(const std::string& tag, const std::string& content) {
  return "<w:sdt><w:sdtPr><w:tag w:val=\"" + tag + "\"/></w:sdtPr><w:sdtContent>" + content + "</w:sdtContent></w:sdt>";
}
std::string Cell(const std::string& text) { return "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>" + Para(TextRun(text)) + "</w:tc>"; }
std::string Row(const std::string& cells) { return "<w:tr>" + cells + "</w:tr>"; }
std::string Table(const std::string& rows) {
  return "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/>"
         "<w:gridCol w:w=\"2000\"/></w:tblGrid>" + rows + "</w:tbl>";
}

// The body imported with kept fields, which keep content controls, checked by the
// host-format verifier.
Bytes ImportBody(const std::string& body) {
  std::string said;
  const Bytes doc = efx::ImportWithTool(zvtest::Package(zvtest::Document(body, kControlNs)), &said, "80000");
  EXPECT_FALSE(doc.empty()) << said;
  if (!doc.empty()) efx::ExpectValidHostDocument(doc);
  return doc;
}

struct Written {
  u16 code = 0xFFFF;
  qo::dom::NodePtr document;
};
Written ExportDoc(const Bytes& doc) {
  Written w;
  const efx::Exported e = efx::ExportToMemory(doc);
  w.code = e.code;
  if (e.code == 0) w.document = efx::Package(e.package).Dom("word/document.xml");
  return w;
}

// The text under a node (w:t only).
std::string TextOf(const Node& n) {
  std::string t;
  for (const Node* x : All(n, u"w:t")) t += efx::Text(*x);
  return t;
}

// The structure of the body: p(...) with its runs' texts and controls, sdt<tag>{...},
// tbl[...], tr[...], tc[...]; properties, marks and section properties left out. The
// host's closing paragraph is the body's last p(); a cell ends with a paragraph, so one
// whose control holds its only paragraph gets an empty one after it.
std::string Outline(const Node& n) {
  std::string out;
  auto add = [&](const std::string& piece) { out += (out.empty() ? "" : " ") + piece; };
  for (const Node* c : Children(n)) {
    const std::u16string& q = c->qualifiedName;
    if (q == u"w:p") {
      add("p(" + Outline(*c) + ")");
    } else if (q == u"w:r") {
      if (const std::string t = TextOf(*c); !t.empty()) add(t);
    } else if (q == u"w:sdt") {
      std::string tag;
      for (const Node* t : All(*c, u"w:tag")) {
        tag = Attr(*t, u"w:val");
        break;
      }
      const auto content = All(*c, u"w:sdtContent");
      add("sdt<" + tag + ">{" + (content.empty() ? std::string("?") : Outline(*content[0])) + "}");
    } else if (q == u"w:tbl" || q == u"w:tr" || q == u"w:tc") {
      add(efx::Utf8(q.substr(2)) + "[" + Outline(*c) + "]");
    }
  }
  return out;
}

TEST(StoredSdtPlacement, ControlsStandAroundTheirContent) {
  struct Case {
    const char* name;
    std::string body;
    std::string outline;
  };
  const Case cases[] = {
      {"a run control in the middle of a paragraph", Para(TextRun("a") + Control("r", TextRun("mid")) + TextRun("z")),
       "p(a sdt<r>{mid} z) p()"},
      {"two run controls in one paragraph", Para(Control("1", TextRun("a")) + TextRun("b") + Control("2", TextRun("c"))),
       "p(sdt<1>{a} b sdt<2>{c}) p()"},
      {"a block control around two paragraphs", Control("b", Para(TextRun("one")) + Para(TextRun("two"))) + Para(TextRun("after")),
       "sdt<b>{p(one) p(two)} p(after) p()"},
      {"a cell control inside the row", Table(Row(Cell("a") + Control("c", Cell("b")))) + Para(TextRun("after")),
       "tbl[tr[tc[p(a)] sdt<c>{tc[p(b)]}]] p(after) p()"},
      {"a row control", Table(Control("w", Row(Cell("a") + Cell("b"))) + Row(Cell("c") + Cell("d"))) + Para(TextRun("after")),
       "tbl[sdt<w>{tr[tc[p(a)] tc[p(b)]]} tr[tc[p(c)] tc[p(d)]]] p(after) p()"},
      {"a table control", Control("t", Table(Row(Cell("a") + Cell("b")))) + Para(TextRun("after")),
       "sdt<t>{tbl[tr[tc[p(a)] tc[p(b)]]]} p(after) p()"},
      {"a block control inside a cell", Table(Row("<w:tc>" + Control("x", Para(TextRun("a"))) + "</w:tc>" + Cell("b"))) +
           Para(TextRun("after")),
       "tbl[tr[tc[sdt<x>{p(a)} p()] tc[p(b)]]] p(after) p()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes doc = ImportBody(c.body);
    ASSERT_FALSE(doc.empty());
    const Written w = ExportDoc(doc);
    ASSERT_EQ(w.code, 0);
    ASSERT_TRUE(w.document);
    EXPECT_EQ(Outline(*efx::Body(*w.document)), c.outline);
  }
}

// The UTF-16 text as it stands in a host document's bytes.
std::string HostBytes(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// A stored text that is not well formed costs its control and the later controls of its
// block, never their content or the controls before it.
TEST(StoredSdtPlacement, AStoredTextThatIsNotWellFormedLeavesPlainContent) {
  const std::string body = Para(Control("z", TextRun("zero"))) + Control("a", Para(TextRun("one"))) +
                           Control("b", Para(TextRun("two"))) + Para(TextRun("x") + Control("c", TextRun("three")));
  Bytes doc = ImportBody(body);
  ASSERT_FALSE(doc.empty());
  const Written sound = ExportDoc(doc);
  ASSERT_EQ(sound.code, 0);
  EXPECT_EQ(Outline(*efx::Body(*sound.document)), "p(sdt<z>{zero}) sdt<a>{p(one)} sdt<b>{p(two)} p(x sdt<c>{three}) p()");
  // The same length, so that every record keeps its size.
  const std::string from = HostBytes(u"w:val=\"a\""), to = HostBytes(u"w:val=<a\"");
  std::string bytes(doc.begin(), doc.end());
  const size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find(from, at + 1), std::string::npos);
  bytes.replace(at, from.size(), to);
  doc.assign(bytes.begin(), bytes.end());
  efx::ExpectValidHostDocument(doc);
  const Written damaged = ExportDoc(doc);
  ASSERT_EQ(damaged.code, 0);
  EXPECT_EQ(Outline(*efx::Body(*damaged.document)), "p(sdt<z>{zero}) p(one) p(two) p(x three) p()");
}

// A block control whose text goes on in the next host block is one w:sdt around all of
// it; the paragraph after it stands outside.
TEST(StoredSdtPlacement, ABlockControlOverTwoHostBlocksIsOneControl) {
  std::string paragraphs;
  for (int i = 0; i < 100; ++i) paragraphs += Para(TextRun("P" + std::to_string(i) + " " + std::string(700, 'x')));
  const Bytes doc = ImportBody(Control("long", paragraphs) + Para(TextRun("after")));
  ASSERT_FALSE(doc.empty());
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  ASSERT_GE(view.blocks.size(), 2u) << "the control must run over a block boundary";
  const Written w = ExportDoc(doc);
  ASSERT_EQ(w.code, 0);
  const Node& body = *efx::Body(*w.document);
  const auto sdts = All(body, u"w:sdt");
  ASSERT_EQ(sdts.size(), 1u);
  const auto content = All(*sdts[0], u"w:sdtContent");
  ASSERT_EQ(content.size(), 1u);
  const auto inside = Children(*content[0]);
  ASSERT_EQ(inside.size(), 100u);
  for (size_t i = 0; i < inside.size(); ++i)
    EXPECT_EQ(TextOf(*inside[i]), "P" + std::to_string(i) + " " + std::string(700, 'x')) << i;
  const auto top = Children(body);
  ASSERT_GE(top.size(), 3u);
  EXPECT_EQ(top[0], sdts[0]);
  EXPECT_EQ(TextOf(*top[1]), "after");
}

// A value's length travels in one token below the marks: 65531 units pass, 65532 cost
// the control, never its content.
TEST(StoredSdtPlacement, TheLongestValueTheStreamCarries) {
  for (const size_t length : {size_t{65531}, size_t{65532}}) {
    SCOPED_TRACE(length);
    const std::string tag(length, 'v');
    const Bytes doc = ImportBody(Para(TextRun("a") + Control(tag, TextRun("mid")) + TextRun("z")));
    ASSERT_FALSE(doc.empty());
    const Written w = ExportDoc(doc);
    ASSERT_EQ(w.code, 0);
    const auto tags = All(*w.document, u"w:tag");
    if (length == 65531) {
      ASSERT_EQ(tags.size(), 1u);
      EXPECT_EQ(Attr(*tags[0], u"w:val"), tag);
      EXPECT_EQ(Outline(*efx::Body(*w.document)), "p(a sdt<" + tag + ">{mid} z) p()");
    } else {
      EXPECT_TRUE(All(*w.document, u"w:sdt").empty());
      EXPECT_EQ(Outline(*efx::Body(*w.document)), "p(a mid z) p()");
    }
  }
}

// The search on an imported block: the filtered token stream of a small run control,
// and its place; a converted record's own place and placeholder mark.
TEST(StoredSdtSearch, ASmallControlsTokensAndPlace) {
  const Bytes doc = ImportBody(Para(TextRun("a") + Control("t", TextRun("mid")) + TextRun("z")));
  ASSERT_FALSE(doc.empty());
  {
    tfx::ExporterOn on(doc);
    qo::CExport& x = on.exporter;
    x.LoadBlockTables();
    x.CollectFields();
    ASSERT_TRUE(x.FindNextStoredSdt(true));
    using namespace qo::sdt_token;
    const u16 w = static_cast<u16>(qo::kNsW);
    const qo::SdtTokenStream expected = {
        kElement, ElementRow(u"sdt"), w,    kElement, ElementRow(u"sdtPr"), w, kElement, ElementRow(u"tag"), w,
        kAttribute, AttributeRow(u"val"), w, 2, u't', 0, kEnd, kEnd, kEnd, kEnd, kEnd};
    EXPECT_EQ(x.sdtTokens, expected);
    EXPECT_EQ(x.sdtCursor, x.sdtTokens.data());
    EXPECT_EQ(x.sdtScope, qo::sdt_scope::kRun);
    EXPECT_EQ(x.sdtStart, 2u);
    EXPECT_EQ(x.sdtEnd, 4u);
    EXPECT_FALSE(x.flags & qo::kExportPlaceholderBlanks);
    EXPECT_FALSE(x.flags & (qo::kExportStoredSdtToBlockEnd | qo::kExportStoredSdtContinues));
  }
  {
    // A record made from a host control brings its place; its placeholder mark makes
    // the story writer write character 2 as five blanks.
    tfx::ExporterOn on(doc);
    qo::CExport& x = on.exporter;
    x.LoadBlockTables();
    x.CollectFields();
    ASSERT_EQ(x.fieldRecords.size(), 1u);
    qo::FieldRecord& rec = x.fieldRecords[0];
    rec.flags |= qo::field_record_flag::kConverted | qo::field_record_flag::kPlaceholder;
    rec.start = rec.end = 3;
    ASSERT_TRUE(x.FindNextStoredSdt(true));
    EXPECT_EQ(x.sdtStart, 3u);
    EXPECT_EQ(x.sdtEnd, 3u);
    EXPECT_TRUE(x.flags & qo::kExportPlaceholderBlanks);
    // The next search of the block finds nothing and drops the mark.
    x.ResetStoredSdt();
    EXPECT_EQ(x.sdtScope, 0u);
    EXPECT_FALSE(x.flags & qo::kExportPlaceholderBlanks);
  }
}

}  // namespace
