// The attribute cursor: ids in both conformance classes, the element's namespace for
// unprefixed names, delivery order, the val readers and prefixes in scope.
#include <gtest/gtest.h>

#include "probe.h"

namespace {

using zvtest::Probe;

constexpr u32 Id(i32 ns, i32 row) { return static_cast<u32>(ns) << 16 | static_cast<u32>(row); }

// The ids and values a handler reads from the element named `at`.
std::vector<std::string> ReadAll(const std::string& xml, const std::string& at) {
  Probe p;
  std::vector<std::string> seen;
  p.hooks[at] = [&] {
    while (p.NextAttribute()) {
      char buf[16];
      snprintf(buf, sizeof buf, "%08X=", p.CurrentAttributeId());
      seen.push_back(std::string(buf).append(zvtest::Narrow(p.attributeCursor.value)));
    }
  };
  EXPECT_EQ(p.Parse(xml), 0u);
  return seen;
}

std::string Hex(u32 id, const char* value) {
  char buf[16];
  snprintf(buf, sizeof buf, "%08X=", id);
  return std::string(buf).append(value);
}

TEST(Attributes, ValInBothConformanceClasses) {
  struct Case {
    const char* name;
    const char* uri;
    const char* element;
    i32 ns;
  };
  const Case cases[] = {
      {"transitional prefixed", zvtest::kW, "<w:jc w:val=\"center\"/>", qo::kWordTransitional},
      {"strict prefixed", zvtest::kWStrict, "<w:jc w:val=\"center\"/>", qo::kWordStrict},
      {"transitional unprefixed", zvtest::kW, "<w:jc val=\"center\"/>", qo::kWordTransitional},
      {"strict unprefixed", zvtest::kWStrict, "<w:jc val=\"center\"/>", qo::kWordStrict},
  };
  for (const Case& c : cases) {
    std::string xml = "<w:p xmlns:w=\"";
    xml.append(c.uri).append("\">").append(c.element).append("</w:p>");
    std::vector<std::string> expected = {Hex(Id(c.ns, qo::kAttrVal), "center")};
    EXPECT_EQ(ReadAll(xml, "jc"), expected) << c.name;

    Probe p;
    bool word = false;
    p.hooks["jc"] = [&] { word = p.HasWordValAttribute(); };
    ASSERT_EQ(p.Parse(xml), 0u);
    EXPECT_TRUE(word) << c.name;
  }
  // A val in another namespace is not the WordprocessingML val.
  Probe p;
  bool word = true;
  p.hooks["jc"] = [&] { word = p.HasWordValAttribute(); };
  std::string xml = "<w:jc xmlns:w=\"";
  xml.append(zvtest::kW).append("\" xmlns:m=\"").append(zvtest::kMc).append("\" m:val=\"1\"/>");
  ASSERT_EQ(p.Parse(xml), 0u);
  EXPECT_FALSE(word);
}

TEST(Attributes, EveryOrdinaryAttributeOnceInDocumentOrder) {
  const i32 a = qo::NamespaceRow(u"http://schemas.openxmlformats.org/drawingml/2006/main");
  const i32 noChangeAspect = qo::AttributeRow(u"noChangeAspect");
  const i32 noMove = qo::AttributeRow(u"noMove");
  const i32 noResize = qo::AttributeRow(u"noResize");
  std::string xml =
      "<a:graphicFrameLocks noResize=\"0\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" noChangeAspect=\"1\" "
      "mc:Ignorable=\"w14\" unknownName=\"5\" v:x=\"6\" noMove=\"1\" xmlns:mc=\"";
  xml.append(zvtest::kMc).append("\" xmlns:v=\"urn:vendor\"/>");
  std::vector<std::string> expected = {Hex(Id(a, noResize), "0"), Hex(Id(a, noChangeAspect), "1"),
                                       Hex(Id(a, noMove), "1")};
  EXPECT_EQ(ReadAll(xml, "graphicFrameLocks"), expected);
}

TEST(Attributes, RequiresComesFirstInAChoiceScan) {
  Probe p;
  std::vector<std::string> seen;
  p.hooks["r"] = [&] {
    p.importFlags |= qo::kImportChoiceScan;
    while (p.NextAttribute()) {
      seen.push_back(Hex(p.CurrentAttributeId(), zvtest::Narrow(p.attributeCursor.value).c_str()));
    }
    p.importFlags &= ~qo::kImportChoiceScan;
  };
  std::string xml = "<w:r xmlns:w=\"";
  xml.append(zvtest::kW).append("\" w:id=\"00A1\" xmlns:mc=\"").append(zvtest::kMc)
      .append("\" mc:Requires=\"wps\" w:type=\"00B2\"/>");
  ASSERT_EQ(p.Parse(xml), 0u);
  std::vector<std::string> expected = {
      Hex(Id(qo::kMcNamespace, qo::kAttrRequires), "wps"),
      Hex(Id(qo::kWordTransitional, qo::AttributeRow(u"id")), "00A1"),
      Hex(Id(qo::kWordTransitional, qo::AttributeRow(u"type")), "00B2")};
  EXPECT_EQ(seen, expected);
}

TEST(Attributes, ValReaders) {
  struct Case {
    const char* element;
    bool onOff;
    bool hasColour;
    u32 colour;
  };
  const Case cases[] = {
      {"<w:b/>", true, false, 0},
      {"<w:b w:val=\"off\"/>", false, false, 0},
      {"<w:b w:val=\"false\"/>", false, false, 0},
      {"<w:b w:val=\"0\"/>", false, true, 0},
      {"<w:b w:val=\"bogus\"/>", true, false, 0},
      {"<w:b w:val=\"FF0000\"/>", true, true, 0x0000FF},
      {"<w:b w:val=\"00ff00AA\"/>", true, true, 0x00FF00},
      {"<w:b w:val=\"auto\"/>", true, false, 0},
  };
  for (const Case& c : cases) {
    std::string xml = "<w:p xmlns:w=\"";
    xml.append(zvtest::kW).append("\">").append(c.element).append("</w:p>");
    Probe p;
    bool onOff = false, hasColour = false;
    u32 colour = 0xDEAD;
    p.hooks["b"] = [&] {
      onOff = p.ReadValOnOff();
      p.BindAttributes(p.attributeCursor, p.CurrentFrame(), p.attributeCursor.attributes);
      hasColour = p.ReadValHexColor(colour);
    };
    ASSERT_EQ(p.Parse(xml), 0u) << c.element;
    EXPECT_EQ(onOff, c.onOff) << c.element;
    EXPECT_EQ(hasColour, c.hasColour) << c.element;
    if (c.hasColour) {
      EXPECT_EQ(colour, c.colour) << c.element;
    }
  }
}

TEST(Attributes, IntegerValReaders) {
  Probe p;
  std::vector<std::string> seen;
  p.hooks["ind"] = [&] {
    bool found = p.ReadValInteger(7);
    seen.push_back(std::to_string(found) + ":" + std::to_string(p.valInt));
  };
  std::string xml = "<w:p xmlns:w=\"";
  xml.append(zvtest::kW).append("\"><w:ind w:val=\"-12\"/><w:ind w:val=\"x\"/><w:ind/></w:p>");
  ASSERT_EQ(p.Parse(xml), 0u);
  std::vector<std::string> expected = {"1:-12", "1:7", "0:7"};
  EXPECT_EQ(seen, expected);
}

TEST(Attributes, PrefixesResolveFromAncestorsUnread) {
  Probe p;
  i32 resolved = -5;
  size_t colon = 0;
  std::map<std::u16string, std::u16string> scope;
  p.hooks["style"] = [&] {
    ASSERT_TRUE(p.FindAttribute(qo::kAttrVal));
    resolved = p.ResolveQualifiedValue(colon);
    p.CollectNamespaceDeclarations(scope);
  };
  std::string xml = "<w:document xmlns:w=\"";
  xml.append(zvtest::kW).append("\" xmlns:wps=\"").append(zvtest::kWps)
      .append("\"><w:body xmlns:wps=\"urn:other\"><w:p xmlns:wps=\"").append(zvtest::kWps)
      .append("\"><w:style w:val=\"wps:wsp\"/></w:p></w:body></w:document>");
  ASSERT_EQ(p.Parse(xml), 0u);
  EXPECT_EQ(resolved, qo::kNsWordShape);
  EXPECT_EQ(colon, 3u);
  std::map<std::u16string, std::u16string> expected = {
      {u"xmlns:w", zvtest::Widen(zvtest::kW)}, {u"xmlns:wps", zvtest::Widen(zvtest::kWps)}};
  EXPECT_EQ(scope, expected);
}

}  // namespace
