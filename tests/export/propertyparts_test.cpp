// The core, application and custom property parts: which parts a document gets, their
// children in order, the date forms, the keywords, and the custom properties' ids and
// values.
#include <gtest/gtest.h>

#include "export/exporter.h"
#include "export/settingsrecord.h"
#include "tests/export/exportfixtures.h"

namespace {

using namespace efx;
namespace fs = qo::filter_settings;

Bytes Strings(const std::vector<std::u16string>& list) {
  W w;
  for (const auto& s : list) {
    for (char16_t c : s) w.U16(c);
    w.U16(0);
  }
  return w.U16(0).b;
}

// The caller's settings: a title (empty: none), the six strings (none when empty) and a
// custom property list (none when empty).
struct Caller {
  std::u16string title;
  std::vector<std::u16string> strings;
  std::vector<qo::CustomProperty> custom;
};

Package ExportWith(const Caller& c) {
  HeldBlocks blocks;
  Settings s;
  for (u32 k = 0; k < 4; ++k) s.I16(fs::kMargins + 2 * k, -1);
  u32 flags = 0;
  if (!c.title.empty()) {
    flags |= fs::kFlagTitle;
    s.Ptr(fs::kTitle, blocks.Add(Strings({c.title})));
  }
  if (!c.strings.empty()) {
    flags |= fs::kFlagPropertyStrings;
    s.Ptr(fs::kPropertyStrings, blocks.Add(Strings(c.strings)));
  }
  if (!c.custom.empty()) {
    flags |= fs::kFlagCustomProperties;
    s.Ptr(fs::kCustomProperties, blocks.Add(qo::CustomPropertyListBytes(c.custom)));
  }
  s.U32(fs::kFlags, flags);
  const Bytes doc = SkeletonDoc();
  ExpectValidHostDocument(doc);
  const Exported e = ExportToMemory(doc, s.get());
  EXPECT_EQ(e.code, 0);
  return Package(e.package);
}

std::vector<std::string> ChildNames(const qo::dom::Node& root) {
  std::vector<std::string> names;
  for (const auto* c : Children(root)) names.push_back(Utf8(c->qualifiedName));
  return names;
}

// The root element of a part, null when the package lacks it.
const qo::dom::Node* Root(const qo::dom::NodePtr& part) {
  if (!part) return nullptr;
  const auto roots = Children(*part);
  return roots.empty() ? nullptr : roots[0];
}

qo::CustomProperty Property(const std::u16string& name, const std::u16string& type, const std::u16string& value) {
  qo::CustomProperty p;
  p.SetName(name);
  p.SetTypeName(type);
  p.SetValueText(value);
  return p;
}

TEST(PropertyParts, ATitleAloneGivesACorePartWithOnlyTheTitle) {
  const Package p = ExportWith({u"Annual <report> & plan", {}, {}});
  auto core = p.Dom("docProps/core.xml");
  const auto* root = Root(core);
  ASSERT_TRUE(root);
  EXPECT_EQ(Utf8(root->qualifiedName), "cp:coreProperties");
  EXPECT_EQ(ChildNames(*root), std::vector<std::string>{"dc:title"});
  EXPECT_EQ(Text(*Children(*root)[0]), "Annual <report> & plan");
  EXPECT_FALSE(p.Has("docProps/app.xml"));
  EXPECT_FALSE(p.Has("docProps/custom.xml"));
  EXPECT_NE(p.Text("_rels/.rels").find("docProps/core.xml"), std::string::npos);
}

TEST(PropertyParts, EveryCoreChildInOrderAndTheApplicationPart) {
  const Package p = ExportWith(
      {u"T", {u"2021-01-02T03:04:05", u"2022-03-04T05:06:07", u"Ann", u"Subj", u"Writer", u"one\ttwo\tthree"}, {}});
  auto core = p.Dom("docProps/core.xml");
  const auto* root = Root(core);
  ASSERT_TRUE(root);
  const std::vector<std::string> order = {"dc:title",   "dc:subject",      "cp:keywords",
                                          "dc:creator", "dcterms:created", "dcterms:modified"};
  EXPECT_EQ(ChildNames(*root), order);
  const auto children = Children(*root);
  ASSERT_EQ(children.size(), order.size());
  EXPECT_EQ(Text(*children[1]), "Subj");
  EXPECT_EQ(Text(*children[2]), "one,two,three");
  EXPECT_EQ(Text(*children[3]), "Ann");
  for (size_t k : {4u, 5u}) EXPECT_EQ(Attr(*children[k], u"xsi:type"), "dcterms:W3CDTF") << k;
  auto app = p.Dom("docProps/app.xml");
  const auto* appRoot = Root(app);
  ASSERT_TRUE(appRoot);
  EXPECT_EQ(ChildNames(*appRoot), std::vector<std::string>{"Application"});
  EXPECT_EQ(Text(*Children(*appRoot)[0]), "Writer");
  EXPECT_FALSE(p.Has("docProps/custom.xml"));
}

// The import hands the dates out in UTC without a zone designator; each is written
// with "Z", to the precision it has.
TEST(PropertyParts, DateForms) {
  struct Case {
    const char* name;
    std::u16string given;
    std::string written;  // empty: no element
  };
  const Case cases[] = {
      {"seconds without a zone, as the import hands them", u"2021-01-02T03:04:05", "2021-01-02T03:04:05Z"},
      {"seconds in UTC", u"2021-01-02T03:04:05Z", "2021-01-02T03:04:05Z"},
      {"another zone becomes UTC", u"2021-01-02T03:04:05+02:00", "2021-01-02T01:04:05Z"},
      {"a date only", u"2021-01-02", "2021-01-02"},
      {"a year and month", u"2022-06", "2022-06"},
      {"a text that is no date", u"yesterday", ""},
  };
  for (const Case& c : cases) {
    const Package p = ExportWith({{}, {c.given, c.given}, {}});
    auto core = p.Dom("docProps/core.xml");
    if (c.written.empty()) {
      EXPECT_FALSE(core) << c.name;
      continue;
    }
    ASSERT_TRUE(core) << c.name;
    for (const char16_t* name : {u"dcterms:created", u"dcterms:modified"}) {
      const auto found = All(*core, name);
      ASSERT_EQ(found.size(), 1u) << c.name;
      EXPECT_EQ(Text(*found[0]), c.written) << c.name;
    }
  }
}

TEST(PropertyParts, CustomPropertiesGetPidsFromTwoAndTypedValues) {
  const Package p = ExportWith({{},
                                {},
                                {Property(u"Checked", u"Boolean", u"True"), Property(u"Off", u"Boolean", u"False"),
                                 Property(u"Count", u"Int32", u"12"), Property(u"Ratio", u"Double", u"0.5"),
                                 Property(u"Client", u"String", u"A & B")}});
  auto custom = p.Dom("docProps/custom.xml");
  const auto* root = Root(custom);
  ASSERT_TRUE(root);
  EXPECT_EQ(Utf8(root->qualifiedName), "Properties");
  const auto props = Children(*root);
  struct Expected {
    const char* name;
    const char* pid;
    const char* element;
    const char* value;
  };
  const Expected expected[] = {{"Checked", "2", "vt:bool", "true"},
                               {"Off", "3", "vt:bool", "false"},
                               {"Count", "4", "vt:i4", "12"},
                               {"Ratio", "5", "vt:r8", "0.5"},
                               {"Client", "6", "vt:lpwstr", "A & B"}};
  ASSERT_EQ(props.size(), std::size(expected));
  for (size_t k = 0; k < props.size(); ++k) {
    const Expected& e = expected[k];
    EXPECT_EQ(Utf8(props[k]->qualifiedName), "property") << e.name;
    EXPECT_EQ(Attr(*props[k], u"fmtid"), "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}") << e.name;
    EXPECT_EQ(Attr(*props[k], u"pid"), e.pid) << e.name;
    EXPECT_EQ(Attr(*props[k], u"name"), e.name) << e.name;
    const auto value = Children(*props[k]);
    ASSERT_EQ(value.size(), 1u) << e.name;
    EXPECT_EQ(Utf8(value[0]->qualifiedName), e.element) << e.name;
    EXPECT_EQ(Text(*value[0]), e.value) << e.name;
  }
  EXPECT_FALSE(p.Has("docProps/core.xml"));
  EXPECT_FALSE(p.Has("docProps/app.xml"));
}

// The host's bits that ask for a part without values give the part with an empty root.
TEST(PropertyParts, APartAskedForWithoutValuesHasAnEmptyRoot) {
  struct Case {
    const char* name;
    u32 propertyFlags;
    std::string part;
  };
  const Case cases[] = {
      {"custom part", 0x2000, "docProps/custom.xml"},
      {"application part, bit 0x100", 0x100, "docProps/app.xml"},
      {"application part, bit 0x200", 0x200, "docProps/app.xml"},
  };
  for (const Case& c : cases) {
    const Bytes doc = SkeletonDoc();
    ExpectValidHostDocument(doc);
    ZV_HGLOBAL h = ToGlobal(doc);
    ZV_HGLOBAL result = nullptr;
    Bytes written;
    {
      qo::CExport exporter(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
      exporter.propertyFlags = c.propertyFlags;
      exporter.Export();
      ASSERT_TRUE(result) << c.name;
      written = FromGlobal(result);
      ZV_GlobalFree(result);
    }
    ZV_GlobalFree(h);
    ExpectSoundPackage(written);
    const Package p(written);
    auto part = p.Dom(c.part);
    const auto* root = Root(part);
    ASSERT_TRUE(root) << c.name;
    EXPECT_EQ(Utf8(root->qualifiedName), "Properties") << c.name;
    EXPECT_TRUE(Children(*root).empty()) << c.name;
    EXPECT_FALSE(p.Has("docProps/core.xml")) << c.name;
  }
}

}  // namespace
