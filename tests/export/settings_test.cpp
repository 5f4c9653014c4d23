// The settings part: its children for a plain document, and the default tab stop,
// which is 0 when the first block's paragraph formats include one without tab stops.
#include <gtest/gtest.h>

#include "tests/export/exportfixtures.h"

namespace {

using namespace efx;

// A paragraph format whose first tab stop is {kind, position}; the others unused.
Bytes FormatWithFirstStop(u32 kind, u32 position) {
  Bytes f = fx::ParaFormat();
  f[qo::host_para_format::kTabs] = static_cast<u8>(kind);
  qo::StoreU16(f.data() + qo::host_para_format::kTabs + 1, position);
  return f;
}

// A block of two paragraphs, each with its own paragraph format.
Bytes TwoFormatBlock(const Bytes& first, const Bytes& second) {
  fx::BlockLayout b = fx::SimpleBlock(u"ab\ncd");
  b.counts[2] = 2;
  b.counts[3] = 2;
  b.sections[qo::kSecParagraphs] = W().Add(fx::Paragraph(1, 1, 3)).Add(fx::Paragraph(2, 4, 6)).b;
  b.sections[qo::kSecParaFormats] = W().Add(first).Add(second).b;
  return fx::MakeBlock(b);
}

qo::dom::NodePtr SettingsOf(const Bytes& doc) {
  ExpectValidHostDocument(doc);
  const Exported e = ExportToMemory(doc);
  EXPECT_EQ(e.code, 0);
  return Package(e.package).Dom("word/settings.xml");
}

TEST(SettingsPart, APlainDocumentGetsTheTabStopCompatibilityAndVersion) {
  auto settings = SettingsOf(SkeletonDoc());
  ASSERT_TRUE(settings);
  const auto root = All(*settings, u"w:settings");
  ASSERT_EQ(root.size(), 1u);
  std::vector<std::string> children;
  for (const auto* c : Children(*root[0])) children.push_back(Utf8(c->qualifiedName));
  const std::vector<std::string> expected = {"w:defaultTabStop", "w:compat", "zv24:zvVer"};
  EXPECT_EQ(children, expected);
  EXPECT_EQ(Attr(*All(*settings, u"w:defaultTabStop")[0], u"w:val"), "1134");
  const auto setting = All(*settings, u"w:compatSetting");
  ASSERT_EQ(setting.size(), 1u);
  EXPECT_EQ(Attr(*setting[0], u"w:name"), "compatibilityMode");
  EXPECT_EQ(Attr(*setting[0], u"w:val"), "15");
  EXPECT_EQ(Attr(*All(*settings, u"zv24:zvVer")[0], u"zv24:val"), "32.0.434.500");
}

TEST(SettingsPart, TheDefaultTabStop) {
  const Bytes noStops = fx::ParaFormat();  // every stop {1, 32767}: unused
  const Bytes leftStop = FormatWithFirstStop(1, 720);
  const Bytes marginStop = FormatWithFirstStop(5, 32767);  // a right tab at the margin
  struct Case {
    const char* name;
    std::vector<Bytes> blocks;
    std::string expected;
  };
  const Case cases[] = {
      {"one format without stops", {fx::MakeBlock(fx::SimpleBlock(u"x"))}, "1134"},
      {"two formats, one without stops", {TwoFormatBlock(leftStop, noStops)}, "0"},
      {"two formats, both without stops", {TwoFormatBlock(noStops, noStops)}, "0"},
      {"two formats with stops", {TwoFormatBlock(leftStop, FormatWithFirstStop(2, 1440))}, "1134"},
      {"a right tab at the margin counts as a stop", {TwoFormatBlock(leftStop, marginStop)}, "1134"},
      {"only the first block is looked at",
       {fx::MakeBlock(fx::SimpleBlock(u"x")), TwoFormatBlock(leftStop, noStops)}, "1134"},
  };
  for (const Case& c : cases) {
    fx::DocLayout d;
    d.blocks = c.blocks;
    auto settings = SettingsOf(fx::MakeDoc(d));
    ASSERT_TRUE(settings) << c.name;
    const auto stop = All(*settings, u"w:defaultTabStop");
    ASSERT_EQ(stop.size(), 1u) << c.name;
    EXPECT_EQ(Attr(*stop[0], u"w:val"), c.expected) << c.name;
  }
}

}  // namespace
