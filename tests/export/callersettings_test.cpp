// What the export takes from the caller's settings and the document record: the
// title, the six property strings, the custom properties and the hyperlink base, as
// the property parts will write them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "export/exporter.h"
#include "export/settingsrecord.h"
#include "tests/export/exportfixtures.h"

namespace {

using namespace efx;
namespace fs = qo::filter_settings;

// Wide strings back to back, each with its terminator unless the last is left open.
Bytes Strings(const std::vector<std::u16string>& list, bool lastOpen = false) {
  W w;
  for (size_t i = 0; i < list.size(); ++i) {
    for (char16_t c : list[i]) w.U16(c);
    if (!(lastOpen && i + 1 == list.size())) w.U16(0);
  }
  return w.b;
}

// A document whose record holds a title and a hyperlink base.
Bytes RecordDoc(const std::u16string& title, const std::u16string& base) {
  qo::CDocData data;
  if (!title.empty()) data.SetApplicationName(title);
  if (!base.empty()) data.SetHyperlinkBase(base);
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(fx::SimpleBlock(u"x"))};
  d.docData = data.Serialize();
  return fx::MakeDoc(d);
}

// The exporter after it opened the document, read the settings and loaded the
// document data: the state the property parts are written from.
struct Loaded {
  Loaded(const Bytes& document, FilterSettings* settings) : doc(document) {
    ExpectValidHostDocument(doc);
    h = ToGlobal(doc);
    exporter = std::make_unique<qo::CExport>(h, ZV_INVALID_HANDLE, &result, settings, nullptr);
    exporter->CreateMainDocumentPart();
    exporter->LoadDocumentData();
  }
  ~Loaded() {
    exporter.reset();
    EXPECT_EQ(FromGlobal(h), doc) << "the caller's host document changed";
    ZV_GlobalFree(h);
  }
  Bytes doc;
  ZV_HGLOBAL h = nullptr;
  ZV_HGLOBAL result = nullptr;
  std::unique_ptr<qo::CExport> exporter;
};

TEST(CallerSettings, TheTitle) {
  struct Case {
    const char* name;
    Bytes doc;
    std::optional<Bytes> callerTitle;  // the block at the title offset
    bool flag;                         // bit 7 of the settings flags
    std::u16string expected;           // empty: no title
  };
  const Case cases[] = {
      {"the caller's title wins over the record's", RecordDoc(u"Record", u""), Strings({u"Caller"}), true, u"Caller"},
      {"without the flag the block is not read", RecordDoc(u"Record", u""), Strings({u"Caller"}), false, u"Record"},
      {"the record's title alone", RecordDoc(u"Record", u""), std::nullopt, true, u"Record"},
      {"a caller's title without its terminator is ignored", RecordDoc(u"Record", u""), Strings({u"Caller"}, true),
       true, u"Record"},
      {"no title anywhere", RecordDoc(u"", u""), std::nullopt, true, u""},
  };
  for (const Case& c : cases) {
    HeldBlocks blocks;
    Settings s;
    s.U32(fs::kFlags, c.flag ? fs::kFlagTitle : 0);
    if (c.callerTitle) s.Ptr(fs::kTitle, blocks.Add(*c.callerTitle));
    Loaded l(c.doc, s.get());
    EXPECT_EQ(Utf8(l.exporter->title), Utf8(c.expected)) << c.name;
    EXPECT_EQ((l.exporter->propertyFlags & qo::kPropertyTitle) != 0, !c.expected.empty()) << c.name;
  }
}

TEST(CallerSettings, ThePropertyStrings) {
  struct Case {
    const char* name;
    Bytes block;
    bool flag;  // bit 25 of the settings flags
    u32 flags;  // the property bits expected
    std::array<std::u16string, 6> strings;
  };
  const Case cases[] = {
      {"an empty creator leaves its bit clear, the rest is read",
       Strings({u"2021-01-02T03:04:05Z", u"2022-06", u"", u"Subject", u"App", u"one\ttwo\tthree"}), true,
       0x1 | 0x2 | 0x8 | 0x10 | 0x20, {u"", u"", u"", u"Subject", u"App", u"one,two,three"}},
      {"a date that does not parse leaves its bit clear", Strings({u"yesterday", u"", u"Ann"}), true, 0x4,
       {u"", u"", u"Ann", u"", u"", u""}},
      {"a string without its terminator ends the walk", Strings({u"", u"", u"Ann", u"Subj"}, true), true, 0x4,
       {u"", u"", u"Ann", u"", u"", u""}},
      {"without the flag nothing is read", Strings({u"", u"", u"Ann", u"Subject", u"App", u"k"}), false, 0, {}},
  };
  for (const Case& c : cases) {
    HeldBlocks blocks;
    Settings s;
    s.U32(fs::kFlags, c.flag ? fs::kFlagPropertyStrings : 0);
    s.Ptr(fs::kPropertyStrings, blocks.Add(c.block));
    Loaded l(SkeletonDoc(), s.get());
    EXPECT_EQ(l.exporter->propertyFlags, c.flags) << c.name;
    for (u32 k = 0; k < 6; ++k)
      EXPECT_EQ(Utf8(l.exporter->propertyStrings[k]), Utf8(c.strings[k])) << c.name << ", string " << k;
  }
  // The two dates as parsed: to the second in UTC, and a year and month.
  HeldBlocks blocks;
  Settings s;
  s.U32(fs::kFlags, fs::kFlagPropertyStrings);
  s.Ptr(fs::kPropertyStrings, blocks.Add(Strings({u"2021-01-02T03:04:05Z", u"2022-06"})));
  Loaded l(SkeletonDoc(), s.get());
  const qo::W3CDTFDate& created = l.exporter->created;
  EXPECT_EQ(created.precision, 5u);
  EXPECT_EQ(created.time.wYear, 2021);
  EXPECT_EQ(created.time.wDay, 2);
  EXPECT_EQ(created.time.wHour, 3);
  EXPECT_EQ(created.time.wSecond, 5);
  EXPECT_EQ(l.exporter->modified.precision, 2u);
  EXPECT_EQ(l.exporter->modified.time.wMonth, 6);
}

TEST(CallerSettings, TheCustomProperties) {
  std::vector<qo::CustomProperty> list(2);
  list[0].SetName(u"Checked");
  list[0].SetTypeName(u"Boolean");
  list[0].SetValueText(u"True");
  list[1].SetName(u"Count");
  list[1].SetTypeName(u"Int32");
  list[1].SetValueText(u"12");
  struct Case {
    const char* name;
    Bytes block;
    bool flag;  // bit 27
    size_t count;
  };
  const Case cases[] = {
      {"two properties", qo::CustomPropertyListBytes(list), true, 2},
      {"an empty list sets no bit", Bytes{0, 0}, true, 0},
      {"without the flag nothing is read", qo::CustomPropertyListBytes(list), false, 0},
  };
  for (const Case& c : cases) {
    HeldBlocks blocks;
    Settings s;
    s.U32(fs::kFlags, c.flag ? fs::kFlagCustomProperties : 0);
    s.Ptr(fs::kCustomProperties, blocks.Add(c.block));
    Loaded l(SkeletonDoc(), s.get());
    ASSERT_EQ(l.exporter->customProperties.size(), c.count) << c.name;
    EXPECT_EQ((l.exporter->propertyFlags & qo::kPropertyCustom) != 0, c.count != 0) << c.name;
    if (c.count == 2) {
      EXPECT_EQ(Utf8(l.exporter->customProperties[0].name), "Checked");
      EXPECT_EQ(l.exporter->customProperties[0].typeIndex, qo::kPropertyBoolean);
      EXPECT_EQ(Utf8(l.exporter->customProperties[1].name), "Count");
      EXPECT_EQ(l.exporter->customProperties[1].typeIndex, qo::kPropertyInt32);
      EXPECT_EQ(Utf8(l.exporter->customProperties[1].valueText), "12");
    }
  }
}

TEST(CallerSettings, TheHyperlinkBase) {
  struct Case {
    const char* name;
    std::u16string location;  // the caller's, at offset 12; empty: none
    std::u16string recordBase;
    std::u16string expected;  // empty: no hyperlink base
  };
  const Case cases[] = {
      {"a web address stays as it is", u"http://example.com/docs/", u"", u"http://example.com/docs/"},
      {"a local path takes backslashes", u"C:/Docs/Letters/", u"", u"C:\\Docs\\Letters\\"},
      {"a file address of a drive becomes its path", u"file:///C:/My%20Docs/", u"", u"C:\\My Docs\\"},
      {"a file address of a share becomes its path", u"file://///server/share/a%20b/", u"",
       u"\\\\server\\share\\a b\\"},
      {"a network path", u"\\\\server\\share\\", u"", u"\\\\server\\share\\"},
      {"the caller's location wins over the record's base", u"http://caller/", u"http://record/", u"http://caller/"},
      {"the record's base without a caller's location", u"", u"http://record/", u"http://record/"},
      {"no location at all", u"", u"", u""},
  };
  for (const Case& c : cases) {
    Settings s;
    const std::u16string location = c.location;  // NUL-terminated by the string
    if (!c.location.empty()) s.Ptr(fs::kLocation, location.c_str());
    Loaded l(RecordDoc(u"", c.recordBase), s.get());
    EXPECT_EQ(Utf8(l.exporter->hyperlinkBase), Utf8(c.expected)) << c.name;
    EXPECT_EQ((l.exporter->propertyFlags & qo::kPropertyHyperlinkBase) != 0, !c.expected.empty()) << c.name;
  }
  // Without a settings record the record's base is taken as well.
  Loaded l(RecordDoc(u"", u"http://record/"), nullptr);
  EXPECT_EQ(Utf8(l.exporter->hyperlinkBase), "http://record/");
}

}  // namespace
