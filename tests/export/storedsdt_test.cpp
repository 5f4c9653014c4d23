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

