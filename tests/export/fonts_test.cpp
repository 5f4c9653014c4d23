// The font table against a scripted font service: case variants, substitutes,
// alternate names, PANOSE and charsets, and the font table part.
#include <gtest/gtest.h>

#include <map>

#include "export/exporter.h"
#include "foundation/strings.h"
#include "tests/export/exportfixtures.h"

namespace {

using namespace efx;

// A 'name' table with the given family names {name, language}.
std::vector<u8> NameTable(const std::vector<std::pair<std::u16string, u16>>& names) {
  std::vector<u8> t;
  // Appends the low 16 bits of v, high byte first, because font tables are big-endian; higher bits
  // are dropped.
  auto be16 = [&](u32 v) {
    t.push_back(static_cast<u8>(v >> 8));
    t.push_back(static_cast<u8>(v));
  };
  be16(0);
  be16(static_cast<u32>(names.size()));
  // String storage starts after the 6-byte header and one 12-byte record per name: two names give
  // 6 + 24 = 30.
  be16(static_cast<u32>(6 + 12 * names.size()));
  u32 offset = 0;
  for (const auto& [name, language] : names) {
    be16(3);
    be16(1);
    be16(language);
    be16(1);
    be16(static_cast<u32>(2 * name.size()));
    // Offsets count bytes from the start of string storage, not of the table. For "MS Mincho"
    // followed by a three-character name the records hold offset 0, length 18 and offset 18,
    // length 6.
    be16(offset);
    offset += static_cast<u32>(2 * name.size());
  }
  // The strings follow in record order with no terminators, since each record's length and offset
  // already delimit its string.
  for (const auto& [name, language] : names)
    for (char16_t c : name) be16(c);
  return t;
}

// Faces by request name (ASCII case folded); a request without a face gets the default.
class ScriptedFonts : public FontService {
 public:
  struct Font {
    FontFace face;
    std::vector<u8> nameTable;
  };
  // Always succeeds, as a system that substitutes fonts does. The caller can recognise a
  // substitute only by comparing the returned faceName with the name it asked for. An entry under
  // the empty name must exist, or at() throws.
  bool Resolve(const FontRequest& request, FontFace& face) override {
    std::u16string key = request.faceName;
    qo::ToLowerAscii(key);
    auto it = fonts.find(key);
    const Font& f = it != fonts.end() ? it->second : fonts.at(u"");
    face = f.face;
    face.file = std::string(f.face.faceName.begin(), f.face.faceName.end());
    return true;
  }
  // Looks up by the face's own name, not by the request that led to it. Requests sharing a face
  // therefore share one table: an entry added without names is skipped, and the search goes on to
  // one that has them.
  bool GetTable(const FontFace& face, u32 tag, std::vector<u8>& bytes) override {
    for (const auto& [k, f] : fonts)
      if (f.face.faceName == face.faceName && tag == kNameTableTag && !f.nameTable.empty()) {
        bytes = f.nameTable;
        return true;
      }
    return false;
  }
  bool HasGlyph(const FontFace&, char32_t) override { return false; }
  // The request is the name asked for and the face is the name answered, so a differing pair
  // scripts an alias. Adding the same request again, in any ASCII case, replaces the earlier
  // entry.
  void Add(const std::u16string& request, const std::u16string& face, u8 charset, u32 csb0,
           const std::vector<std::pair<std::u16string, u16>>& names, bool panose = true) {
    Font f;
    f.face.faceName = face;
    // Differs from the 400 expected of a substituted font, so a weight copied from the fallback
    // face would show.
    f.face.weight = 700;
    f.face.charset = charset;
    // The font table part is expected to write this value as family swiss and pitch variable.
    f.face.pitchAndFamily = 0x21;
    f.face.signature.fsUsb[0] = 0xA00002FF;
    f.face.signature.fsCsb[0] = csb0;
    f.face.outline = true;
    if (panose)
      for (u8 i = 0; i < 10; ++i) f.face.panose[i] = static_cast<u8>(i + 1);
    if (!names.empty()) f.nameTable = NameTable(names);
    std::u16string key = request;
    qo::ToLowerAscii(key);
    fonts[key] = f;
  }
  std::map<std::u16string, Font> fonts;
};

struct Fixture {
  Fixture() {
    // The default face for every request not scripted below.
    fonts.Add(u"", u"Fallback Sans", 0, 1, {{u"Fallback Sans", 1033}});
    fonts.Add(u"Arial", u"Arial", 0, 1, {{u"Arial", 1033}});
    fonts.Add(u"Times New Roman", u"Times New Roman", 0, 1, {{u"Times New Roman", 1033}});
    fonts.Add(u"Symbol", u"Symbol", 2, 0x80000000u, {{u"Symbol", 1033}});
    fonts.Add(u"MS Mincho", u"MS Mincho", 128, 0x20001, {{u"MS Mincho", 1033}, {u"\u00FF\u660E\u671D", 1041}});
    // The alternate name resolves to the same face as "MS Mincho"; its table comes from the entry
    // above.
    fonts.Add(u"\u00FF\u660E\u671D", u"MS Mincho", 128, 0x20001, {});
    fonts.Add(u"Plain", u"Plain", 0, 1, {}, false);
    doc = SkeletonDoc();
    h = ToGlobal(doc);
    exporter = std::make_unique<qo::CExport>(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
    // Set before the main document part is created, so that font lookups from there on reach the
    // scripted service.
    exporter->fonts = &fonts;
    exporter->CreateMainDocumentPart();
  }
  ~Fixture() {
    // The exporter was built on h, so it goes first; left to member destruction, it would outlive
    // the freed handle.
    exporter.reset();
    ZV_GlobalFree(h);
  }
  // Font indexes count from 1, and 0 means no font; passing 0 wraps around and at() throws.
  const qo::FontTableEntry& Entry(u32 index) { return exporter->fontTable.entries.at(index - 1); }
  // The font table part as written.
  qo::dom::NodePtr Part() {
    exporter->WriteFontTablePart();
    for (const auto& p : exporter->package->parts)
      if (p->name.fullName == u"/word/fontTable.xml") {
        // Saved and parsed again, so the tests read the serialised XML rather than the exporter's
        // own tree.
        std::string xml;
        qo::SaveDomToStream(*p->tree, xml);
        return qo::dom::LoadXmlBytes(reinterpret_cast<const u8*>(xml.data()), xml.size(), false);
      }
    return nullptr;
  }
  ScriptedFonts fonts;
  Bytes doc;
  ZV_HGLOBAL h = nullptr;
  ZV_HGLOBAL result = nullptr;
  std::unique_ptr<qo::CExport> exporter;
};

TEST(ExportFonts, DefaultFontsAndCaseVariants) {
  Fixture f;
  ASSERT_EQ(f.exporter->fontTable.entries.size(), 3u);
  EXPECT_EQ(f.exporter->symbolFontIndex, 3u);
  const u32 arial = f.exporter->AddFont(u"ARIAL", 0, 0, false);
  EXPECT_EQ(arial, 1u) << "a case variant is the same font";
  EXPECT_EQ(f.exporter->fontTable.names.count(u"ARIAL"), 1u) << "the spelling becomes a further key";
  EXPECT_EQ(f.exporter->fontTable.entries.size(), 3u);
  // The service would answer an empty name with its default face, so the 0 shows that AddFont does
  // not take that answer.
  EXPECT_EQ(f.exporter->AddFont(u"", 0, 0, false), 0u) << "no name, no font";
}

TEST(ExportFonts, ASubstituteKeepsTheHostsValues) {
  Fixture f;
  // The service answers with Fallback Sans, weight 700 and csb0 1. The entry keeps the requested
  // name and the 0x12 passed in, and takes neither of those values.
  const u32 k = f.exporter->AddFont(u"Nowhere Font", 0x12, 0, false);
  const auto& e = f.Entry(k);
  EXPECT_EQ(e.name, u"Nowhere Font");
  EXPECT_EQ(e.weight, 400u);
  EXPECT_EQ(e.pitchFamily, 0x12);
  EXPECT_EQ(e.signature.fsCsb[0], 0u) << "no signature for a face the system does not have";
  // Had the substitution registered the fallback's name for entry k, this call would return k;
  // instead it adds the next entry.
  EXPECT_EQ(f.exporter->AddFont(u"Fallback Sans", 0, 0, false), k + 1) << "the substitute is not its own name";
}

TEST(ExportFonts, TheFontTablePart) {
  Fixture f;
  f.exporter->AddFont(u"MS Mincho", 0, 128, false);
  f.exporter->AddFont(u"Plain", 0, 0, false);
  auto part = f.Part();
  ASSERT_TRUE(part);
  std::map<std::string, const qo::dom::Node*> byName;
  for (const auto* n : All(*part, u"w:font")) byName[Attr(*n, u"w:name")] = n;
  // The three default fonts and the two added here.
  ASSERT_EQ(byName.size(), 5u);
  auto child = [&](const std::string& font, const std::u16string& name, const std::u16string& attr) {
    auto c = All(*byName.at(font), name);
    return c.empty() ? std::string("<none>") : Attr(*c[0], attr);
  };
  EXPECT_EQ(child("MS Mincho", u"w:altName", u"w:val"), Utf8(u"\u00FF\u660E\u671D"));
  // Charsets are written as two hexadecimal digits: 128 becomes 80, and 2 becomes 02.
  EXPECT_EQ(child("MS Mincho", u"w:charset", u"w:val"), "80");
  EXPECT_EQ(child("Symbol", u"w:charset", u"w:val"), "02");
  EXPECT_EQ(child("Arial", u"w:panose1", u"w:val"), "0102030405060708090A");
  EXPECT_EQ(child("Plain", u"w:panose1", u"w:val"), "<none>") << "no 'name' table, no PANOSE";
  EXPECT_EQ(child("Arial", u"w:family", u"w:val"), "swiss");
  EXPECT_EQ(child("Arial", u"w:pitch", u"w:val"), "variable");
  EXPECT_EQ(child("Arial", u"w:sig", u"w:usb0"), "A00002FF");
  EXPECT_EQ(child("Arial", u"w:sig", u"w:csb0"), "00000001");
  // Children in their fixed order.
  std::vector<std::string> order;
  // MS Mincho has an alternate name and PANOSE bytes, so all six children appear and their whole
  // order can be compared.
  for (const auto* c : Children(*byName.at("MS Mincho"))) order.push_back(Utf8(c->qualifiedName));
  const std::vector<std::string> expected = {"w:altName", "w:panose1", "w:charset", "w:family", "w:pitch", "w:sig"};
  EXPECT_EQ(order, expected);
}

}  // namespace
