// The settings part: its children for a plain document, the default tab stop, which is
// 0 when the first block's paragraph formats include one without tab stops, and the
// document protection, footnote options and protection state that the caller's
// settings and the document give.
#include <gtest/gtest.h>

#include <functional>

#include "export/settingsrecord.h"
#include "foundation/protection/permission.h"
#include "foundation/strings.h"
#include "tests/export/sectionfixtures.h"
#include "tests/foundation/protection/permission_text.h"
#include "tests/import/packages.h"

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

// The caller's protection flags and text (a password or a permission string).
struct Protection {
  explicit Protection(u32 f = 0, std::u16string t = {}) : flags(f), text(std::move(t)) {}
  u32 flags;
  std::u16string text;  // empty: none given
};

qo::dom::NodePtr SettingsWith(const Bytes& doc, const Protection& p) {
  ExpectValidHostDocument(doc);
  Settings s;
  for (u32 k = 0; k < 4; ++k) s.I16(qo::filter_settings::kMargins + 2 * k, -1);
  s.U32(qo::filter_settings::kPageColor, 0x80000000u);
  s.U32(qo::filter_settings::kProtectionFlags, p.flags);
  if (!p.text.empty()) s.Ptr(qo::filter_settings::kProtectionText, p.text.c_str());
  const Exported e = ExportToMemory(doc, s.get());
  EXPECT_EQ(e.code, 0);
  return Package(e.package).Dom("word/settings.xml");
}

// "name=value" for each attribute in order; a value that is random (hash, salt) as "*".
std::string AttributeList(const qo::dom::Node* e, const std::vector<std::string>& random = {"w:hash", "w:salt"}) {
  if (!e) return "-";
  std::string out;
  for (const auto& a : e->attributes) {
    const std::string name = Utf8(a.qualifiedName);
    if (name.rfind("xmlns", 0) == 0) continue;
    const bool isRandom = std::find(random.begin(), random.end(), name) != random.end();
    out += (out.empty() ? "" : " ") + name + "=" + (isRandom && !a.value.empty() ? "*" : Utf8(a.value));
  }
  return out;
}

const qo::dom::Node* Only(const qo::dom::Node& root, const std::u16string& name) {
  const auto found = All(root, name);
  EXPECT_LE(found.size(), 1u);
  return found.empty() ? nullptr : found[0];
}

std::string Decimal(u32 v) {
  char16_t buffer[qo::kIntTextSize];
  return Utf8(qo::FormatUInt(buffer, v));
}

// The fields of a permission string between its delimiters.
std::vector<std::u16string> Fields(const std::u16string& s) {
  std::vector<std::u16string> out;
  size_t at = 0;
  for (size_t end; (end = s.find(u';', at)) != std::u16string::npos; at = end + 1) out.push_back(s.substr(at, end - at));
  return out;
}

// A permission string as the import hands it over for a document whose protection
// names the provider "A;B": the record of a password with that provider.
std::u16string ImportedWithProvider(const std::u16string& permission) {
  qo::ProtectionInfo info;
  EXPECT_EQ(qo::ParsePermissionString(info, permission, false), S_OK);
  info.cryptProvider = u"A;B";
  std::u16string text;
  EXPECT_EQ(qo::FormatPermissionString(info, text), S_OK);
  return text;
}

// A document with one editable range, as the import makes it from w:permStart.
Bytes EditableRangeDoc() {
  std::string why;
  const Bytes doc = ImportWithTool(
      zvtest::Package(zvtest::Document("<w:p><w:permStart w:id=\"1\" w:edGrp=\"everyone\"/><w:r><w:t>free</w:t></w:r>"
                                       "<w:permEnd w:id=\"1\"/><w:r><w:t> fixed</w:t></w:r></w:p>")),
      &why, "4000000");
  EXPECT_FALSE(doc.empty()) << why;
  return doc;
}

TEST(SettingsPart, ProtectionFootnotesAndTheProtectionState) {
  const std::u16string encrypted = TakeString(EncryptPassword(u"secret"));
  const std::vector<std::u16string> field = Fields(encrypted);
  ASSERT_EQ(field.size(), 23u);
  const std::string key = Decimal(qo::LegacyPasswordHash(u"secret"));
  std::u16string notConfirmed = encrypted;
  notConfirmed.replace(notConfirmed.rfind(u";1;"), 3, u";0;");
  const std::string algorithm =
      " w:cryptProviderType=rsaAES w:cryptAlgorithmClass=hash w:cryptAlgorithmType=typeAny w:cryptAlgorithmSid=14"
      " w:cryptSpinCount=100000";
  const std::string kept = " w:hash=" + Utf8(field[6]) + " w:salt=" + Utf8(field[7]);
  const Bytes plain = SkeletonDoc();
  struct Case {
    const char* name;
    Bytes doc;
    Protection protection;
    std::string children;    // of w:settings, by local order
    std::string protect;     // the attributes of w:documentProtection, "-" for none
    std::string state;       // the attributes of zv25:zvProtect, "-" for none
    std::string footnotePr;  // its children with their values, "-" for none
    std::vector<std::string> exact = {};  // attributes compared by value rather than as "*"
  };
  const std::string base = "w:defaultTabStop w:compat zv24:zvVer";
  const std::string guarded = "w:documentProtection w:defaultTabStop w:compat zv24:zvVer zv25:zvProtect";
  const Case cases[] = {
      {"no protection, footnotes or page colour", plain, Protection(), base, "-", "-", "-"},
      {"a plain password with flags 0", plain, Protection(0, u"secret"), guarded,
       "w:edit=readOnly w:formatting=1 w:enforcement=1" + algorithm + " w:hash=* w:salt=*",
       "zv25:perm=0 zv25:doch=" + key, "-"},
      {"flags 0x120: not enforced", plain, Protection(0x120, u"secret"), guarded, "w:edit=none" + algorithm + " w:hash=* w:salt=*",
       "zv25:none=1 zv25:perm=288 zv25:doch=" + key, "-"},
      {"flag 0x2: forms", plain, Protection(0x2, u"secret"), guarded,
       "w:edit=forms w:formatting=1 w:enforcement=1" + algorithm + " w:hash=* w:salt=*", "zv25:perm=2 zv25:doch=" + key,
       "-"},
      {"flag 0x20 with formatting restricted: no edit restriction", plain, Protection(0x20, u"secret"), guarded,
       "w:edit=none w:formatting=1 w:enforcement=1" + algorithm + " w:hash=* w:salt=*", "zv25:perm=32 zv25:doch=" + key,
       "-"},
      {"flag 0x800 without 0x400: nothing loaded", plain, Protection(0x800, u"secret"), base, "-", "-", "-"},
      {"flag 0x400 with EncryptPassword's string", plain, Protection(0x400, encrypted), guarded,
       "w:edit=readOnly w:formatting=1 w:enforcement=1" + algorithm + kept, "zv25:perm=0 zv25:doch=" + key, "-",
       {"w:hash", "w:salt"}},
      {"flags 0x400 and 0x800: the string is read", plain, Protection(0xC00, encrypted), guarded,
       "w:edit=readOnly w:formatting=1 w:enforcement=1" + algorithm + kept, "zv25:perm=0 zv25:doch=" + key, "-",
       {"w:hash", "w:salt"}},
      {"a legacy key without confirmation", plain, Protection(0x400, notConfirmed), guarded,
       "w:edit=readOnly w:formatting=1 w:enforcement=1" + algorithm + kept,
       "zv25:perm=0 zv25:doch=" + key + " zv25:doceh=0", "-", {"w:hash", "w:salt"}},
      {"flag 0x400 with a text that is no permission string", plain, Protection(0x400, u"secret"), base, "-", "-", "-"},
      {"a record whose cryptProvider is \"A;B\", as the import hands it over", plain,
       Protection(0x400, ImportedWithProvider(encrypted)), guarded,
       "w:edit=readOnly w:formatting=1 w:enforcement=1" + algorithm + kept, "zv25:perm=0 zv25:doch=" + key, "-",
       {"w:hash", "w:salt"}},
      {"an editable range without protection", EditableRangeDoc(), Protection(),
       "w:documentProtection w:defaultTabStop w:compat zv24:zvVer", "w:edit=readOnly w:enforcement=0", "-", "-"},
      {"footnote format 5, first number 3", sfx::Doc({sfx::Rec{}}, sfx::BodyWithFootnote(), sfx::DocDataWithNotes(5, 3)),
       Protection(), "w:defaultTabStop w:footnotePr w:compat zv24:zvVer", "-", "-",
       "w:numFmt=upperLetter w:numStart=3 w:footnote=-1 w:footnote=0"},
      {"footnote format 3", sfx::Doc({sfx::Rec{}}, sfx::BodyWithFootnote(), sfx::DocDataWithNotes(3, 1)), Protection(),
       "w:defaultTabStop w:footnotePr w:compat zv24:zvVer", "-", "-", "w:footnote=-1 w:footnote=0"},
  };
  for (const Case& c : cases) {
    auto settings = SettingsWith(c.doc, c.protection);
    ASSERT_TRUE(settings) << c.name;
    const auto roots = All(*settings, u"w:settings");
    ASSERT_EQ(roots.size(), 1u) << c.name;
    std::string children;
    for (const auto* n : Children(*roots[0])) children += (children.empty() ? "" : " ") + Utf8(n->qualifiedName);
    EXPECT_EQ(children, c.children) << c.name;
    std::vector<std::string> random = {"w:hash", "w:salt"};
    for (const std::string& e : c.exact) random.erase(std::find(random.begin(), random.end(), e));
    EXPECT_EQ(AttributeList(Only(*settings, u"w:documentProtection"), random), c.protect) << c.name;
    EXPECT_EQ(AttributeList(Only(*settings, u"zv25:zvProtect")), c.state) << c.name;
    std::string notes = "-";
    if (const auto* pr = Only(*settings, u"w:footnotePr")) {
      notes.clear();
      for (const auto* n : Children(*pr)) {
        const std::string value = Attr(*n, u"w:val") != "<none>" ? Attr(*n, u"w:val") : Attr(*n, u"w:id");
        notes += (notes.empty() ? "" : " ") + Utf8(n->qualifiedName) + "=" + value;
      }
    }
    EXPECT_EQ(notes, c.footnotePr) << c.name;
  }
}

}  // namespace
