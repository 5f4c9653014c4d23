// Subtree capture: kept XML carries the declarations in scope and reads back alone.
#include <gtest/gtest.h>

#include "probe.h"

namespace {

using zvtest::Probe;
using zvtest::Widen;

// Writes the declarations in the order given, so an expected string built with it also pins down
// the order in which a capture lists them. The values are copied without escaping, which suits the
// namespace URIs passed here. The tag is left open, ending in '>'.
std::u16string Start(const char* qName, std::initializer_list<std::pair<const char*, const char*>> decls) {
  std::u16string s = u"<";
  s.append(Widen(qName));
  for (auto& [q, uri] : decls) s.append(u" ").append(Widen(q)).append(u"=\"").append(Widen(uri)).append(u"\"");
  return s.append(u">");
}

// Declarations reach the first footnote from two levels: w, wps and mc from the root, wpg from the
// footnote itself. The kept start tag must hold all four, in the order mc, w, wpg, wps rather than
// document order.
TEST(Capture, FootnoteReparsesOnItsOwn) {
  std::string xml = "<w:footnotes xmlns:w=\"";
  xml.append(zvtest::kW)
      .append("\" xmlns:wps=\"").append(zvtest::kWps)
      .append("\" xmlns:mc=\"").append(zvtest::kMc)
      .append("\"><w:footnote w:type=\"normal\" w:id=\"1\" xmlns:wpg=\"").append(zvtest::kWpg)
      .append("\"><w:p><w:r><w:t xml:space=\"preserve\">a&amp;b &lt;\"q\"&gt;\r\n</w:t></w:r>"
              "<w:r><wpg:wgp xmlns:x=\"urn:x\"><x:y x:a=\"&quot;&#9; \"/></wpg:wgp></w:r>"
              "<w:r><wps:wsp/></w:r></w:p></w:footnote>"
              "<w:footnote w:id=\"2\"/></w:footnotes>");
  Probe p;
  std::vector<std::string> ids;
  // The id has to be read here, at the start of the element: the kept start tag expected below has
  // the declarations but neither w:type nor w:id. Setting the flag in the same call asks for the
  // capture of the element being started.
  p.hooks["footnote"] = [&] {
    if (p.FindAttribute(qo::AttributeRow(u"id"))) ids.push_back(zvtest::Narrow(p.attributeCursor.value));
    p.eventFlags |= qo::kEventCaptureRequest;
  };
  p.skip = {"footnote"};
  ASSERT_EQ(p.Parse(xml, 18), 0u);
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2"}));
  ASSERT_EQ(p.footnotes.size(), 2u);
  const std::u16string& kept = p.footnotes[0];
  std::u16string head(qo::kCaptureXmlDeclaration);
  head += Start("w:footnote", {{"xmlns:mc", zvtest::kMc},
                               {"xmlns:w", zvtest::kW},
                               {"xmlns:wpg", zvtest::kWpg},
                               {"xmlns:wps", zvtest::kWps}});
  EXPECT_EQ(kept.substr(0, head.size()), head);
  // Text and attributes are escaped again on the way out: a quote stays bare in text but is &quot;
  // in an attribute. The tab must stay a character reference, because a literal tab in an
  // attribute is read back as a space. CR LF from the input arrives as a single LF. The x
  // declaration stays on wpg:wgp, since it is not yet in scope at the footnote.
  std::u16string body =
      u"<w:p><w:r><w:t xml:space=\"preserve\">a&amp;b &lt;\"q\"&gt;\n</w:t></w:r>"
      u"<w:r><wpg:wgp xmlns:x=\"urn:x\"><x:y x:a=\"&quot;&#9; \"/></wpg:wgp></w:r>"
      u"<w:r><wps:wsp/></w:r></w:p></w:footnote>";
  EXPECT_EQ(kept.substr(head.size()), body);
  EXPECT_FALSE(p.Capturing());

  // Read back alone, the kept text gives the same elements and text.
  Probe again;
  // The text handler is installed at the start of w:t, so the text compared below is what arrives
  // from there on.
  again.hooks["t"] = [&] { again.textHandler = qo::SaxReadingCore::AsTextHandler(&Probe::OnText); };
  ASSERT_EQ(again.Parse(std::u16string_view(kept), 5), 0u);
  // Each entry is the depth and the local name, with '/' for an end. The footnote is now the root,
  // at depth 1. The x:y element leaves no entry, although it is present in the kept text.
  std::vector<std::string> expected = {"1 footnote", "2 p", "3 r", "4 t", "/4 t", "/3 r",
                                       "3 r", "4 wgp", "/4 wgp", "/3 r",
                                       "3 r", "4 wsp", "/4 wsp", "/3 r", "/2 p", "/1 footnote"};
  EXPECT_EQ(again.log, expected);
  EXPECT_EQ(again.text, u"a&b <\"q\">\n");
  // The second footnote has no wpg declaration, because that one went out of scope with the first
  // footnote. Having no content, it is kept as a self-closing tag, so the final '>' of the built
  // tag becomes "/>".
  std::u16string empty(qo::kCaptureXmlDeclaration);
  empty += Start("w:footnote", {{"xmlns:mc", zvtest::kMc}, {"xmlns:w", zvtest::kW},
                                {"xmlns:wps", zvtest::kWps}});
  empty.back() = u'/';
  empty.push_back(u'>');
  EXPECT_EQ(p.footnotes[1], empty);
}

// The source uses the strict namespaces, while the kept text declares the transitional ones for
// both r and w; r is carried although nothing inside uses it. The capture ends before w:sdtContent
// and is closed with its own end tag. It goes to markups, without the XML declaration that kept
// footnotes start with.
TEST(Capture, ContentControlStopsAtItsContent) {
  std::string xml = "<w:body xmlns:w=\"";
  xml.append(zvtest::kWStrict)
      .append("\" xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\">"
              "<w:sdt><w:sdtPr><w:alias w:val=\"A&amp;B\"/><w:id w:val=\"3\"/></w:sdtPr>"
              "<w:sdtContent><w:p/></w:sdtContent></w:sdt><w:p/></w:body>");
  Probe p;
  p.hooks["sdt"] = [&] { p.eventFlags |= qo::kEventCaptureRequest; };
  ASSERT_EQ(p.Parse(xml, 5), 0u);
  ASSERT_EQ(p.markups.size(), 1u);
  std::u16string expected =
      Start("w:sdt", {{"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
                      {"xmlns:w", zvtest::kW}});
  expected.append(u"<w:sdtPr><w:alias w:val=\"A&amp;B\"/><w:id w:val=\"3\"/></w:sdtPr></w:sdt>");
  EXPECT_EQ(p.markups[0], expected);
  // The inner elements were dispatched as usual, the content included.
  std::vector<std::string> dispatched = {"1 body", "2 sdt", "3 sdtPr", "4 alias", "/4 alias",
                                         "4 id", "/4 id", "/3 sdtPr", "3 sdtContent", "4 p",
                                         "/4 p", "/3 sdtContent", "/2 sdt", "2 p", "/2 p",
                                         "/1 body"};
  EXPECT_EQ(p.log, dispatched);
}

// The handler for w:alias throws while the w:sdt capture is running, and Parse turns that into
// return code 2. The end of w:sdt is never reached, so the capture is still open afterwards. The
// next Parse must drop it, with one reset and nothing delivered to markups, before it handles its
// own elements.
TEST(Capture, ARunningCaptureIsAbandonedByTheNextParse) {
  std::string xml = "<w:sdt xmlns:w=\"";
  xml.append(zvtest::kW).append("\"><w:sdtPr><w:alias/></w:sdtPr></w:sdt>");
  Probe p;
  p.hooks["sdt"] = [&] { p.eventFlags |= qo::kEventCaptureRequest; };
  p.hooks["alias"] = [] { qo::ThrowCorruptData(); };
  ASSERT_EQ(p.Parse(xml, 5), 2u);
  EXPECT_TRUE(p.Capturing());
  p.hooks.clear();
  std::string next = "<w:p xmlns:w=\"";
  next.append(zvtest::kW).append("\"><w:r/></w:p>");
  ASSERT_EQ(p.Parse(next, 5), 0u);
  EXPECT_FALSE(p.Capturing());
  EXPECT_EQ(p.resets, 1);
  EXPECT_TRUE(p.markups.empty());
  EXPECT_EQ(p.log.back(), "/1 p");
}

// The same request flag as for footnotes is used, but the element name leads the result to
// textBoxes. The kept text starts with the XML declaration, and its start tag declares w, the one
// prefix in scope.
TEST(Capture, TextBoxContentGoesToItsSink) {
  std::string xml = "<w:txbxContent xmlns:w=\"";
  xml.append(zvtest::kW).append("\"><w:p><w:r><w:t>x</w:t></w:r></w:p></w:txbxContent>");
  Probe p;
  p.hooks["txbxContent"] = [&] { p.eventFlags |= qo::kEventCaptureRequest; };
  p.skip = {"txbxContent"};
  ASSERT_EQ(p.Parse(xml, 5), 0u);
  ASSERT_EQ(p.textBoxes.size(), 1u);
  std::u16string expected(qo::kCaptureXmlDeclaration);
  expected.append(Start("w:txbxContent", {{"xmlns:w", zvtest::kW}}))
      .append(u"<w:p><w:r><w:t>x</w:t></w:r></w:p></w:txbxContent>");
  EXPECT_EQ(p.textBoxes[0], expected);
}

}  // namespace
