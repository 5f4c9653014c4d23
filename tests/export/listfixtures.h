// List paragraphs for the list table and numbering tests: the 32-byte list extension of
// a host paragraph format, a paragraph format that carries it, and an exporter whose
// list table is driven request by request, with a font service the test scripts.
#pragma once

#include <list>
#include <map>
#include <memory>

#include "export/exporter.h"
#include "export/paraprops.h"
#include "markup/domtree.h"
#include "tests/export/stylefixtures.h"

namespace efx {

// The host's list attributes of one paragraph format.
struct ListAttrs {
  u16 kind = 3;  // 2 bullet, 3 decimal, 4 lower letter, ...
  u16 level = 1;  // 1..9
  u8 suffix = 9;  // after the number: 9 tab, 32 space
  u16 flags = 0;  // 0x1 restart, 0x8 outline numbering
  u16 start = 1;
  u16 prefixChar = 0;
  u16 suffixChar = u'.';
  u8 bulletSymbol = 0;
  i16 bulletSize = 0;
  u16 prefixText = 0;
  u16 suffixText = 0;
  u16 bulletChar = 0;
  u16 bulletFont = 0;
  // The block form: 32 bytes.
  Bytes Extension() const {
    return W().U16(kind).U16(level).U8(suffix).U16(flags).U16(start).U16(prefixChar).U16(suffixChar).U8(bulletSymbol)
        .U16(static_cast<u16>(bulletSize)).U16(prefixText).U16(suffixText).U16(bulletChar).U16(bulletFont)
        .U32(qo::kColorAuto).U32(qo::kColorNoBackground).b;
  }
};

inline ListAttrs Decimal(u16 level = 1) {
  ListAttrs a;
  a.level = level;
  return a;
}
inline ListAttrs Bullet(u16 level = 1) {
  ListAttrs a;
  a.kind = 2;
  a.level = level;
  a.suffixChar = 0;
  return a;
}

// A block paragraph format (62 bytes) with the given indents.
inline Bytes IndentedParaFormat(i16 left, i16 first) {
  Bytes b = fx::ParaFormat();
  qo::StoreU16(b.data() + qo::host_para_format::kLeftIndent, static_cast<u16>(left));
  qo::StoreU16(b.data() + qo::host_para_format::kFirstLineIndent, static_cast<u16>(first));
  return b;
}

// Faces by request name: a listed name resolves to itself with its charset, any other
// to a fallback face.
class ListFonts : public FontService {
 public:
  ListFonts() {
    for (const auto& [name, charset] : std::map<std::u16string, u8>{
             {u"Arial", 0}, {u"Times New Roman", 0}, {u"Symbol", 2}, {u"Wingdings", 2}, {u"Courier New", 0}})
      charsets[name] = charset;
  }
  bool Resolve(const FontRequest& request, FontFace& face) override {
    auto it = charsets.find(request.faceName);
    face = FontFace{};
    face.faceName = it != charsets.end() ? it->first : std::u16string(u"Fallback");
    face.charset = it != charsets.end() ? it->second : 0;
    face.pitchAndFamily = 0x22;
    return true;
  }
  bool GetTable(const FontFace&, u32, std::vector<u8>&) override { return false; }
  bool HasGlyph(const FontFace&, char32_t) override { return false; }
  std::map<std::u16string, u8> charsets;
};

// One list paragraph as the story writer asks for it: its list attributes and indents,
// and the character format of its first run.
struct ListParagraph {
  ListAttrs list;
  i16 left = 720;
  i16 first = -360;
  CharSpec run;
};

// An exporter on the skeleton document with its main part made, so that the font table
// and the list texts are set up as for a real export.
struct ListExporter {
  ListExporter() {
    doc = SkeletonDoc();
    ExpectValidHostDocument(doc);
    h = ToGlobal(doc);
    x = std::make_unique<qo::CExport>(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
    x->fonts = &fonts;
    x->CreateMainDocumentPart();
  }
  ~ListExporter() {
    x.reset();
    ZV_GlobalFree(h);
  }
  ListExporter(const ListExporter&) = delete;
  ListExporter& operator=(const ListExporter&) = delete;

  // The in-memory paragraph format of a list paragraph; it lives as long as the exporter.
  const u8* Format(const ListParagraph& p) {
    formats.emplace_back(qo::para_format_record::kSize, 0);
    Bytes& f = formats.back();
    const Bytes block = IndentedParaFormat(p.left, p.first);
    const Bytes ext = p.list.Extension();
    qo::BlockParagraphFormat(f.data(), block.data(), ext.data(), nullptr, 0);
    return f.data();
  }
  const u8* CharFormat(const CharSpec& c) {
    charFormats.push_back(CharFormatBytes(c));
    return charFormats.back().data();
  }
  // Fills the request as the story writer does and registers it: {numId, ilvl}.
  std::pair<u32, u32> Register(const ListParagraph& p, qo::StyleTableEntry* style = nullptr, u32 styleIndex = 0) {
    const u8* f = Format(p);
    std::memcpy(x->paragraphFormat.data(), f, qo::para_format_record::kSize);
    x->listRequest = qo::ListRequest{};
    x->listRequest.ownerStyle = style;
    x->listRequest.styleIndex = styleIndex;
    x->listRequest.paragraphFormat = f;
    x->listRequest.charFormat = CharFormat(p.run);
    x->listRequest.colour = p.run.textColour;
    x->listRequest.shading = qo::kColorNoBackground;
    x->listRequest.fontIndex = 1;
    x->listNames = &names;
    x->RegisterListParagraph();
    return {x->paragraphNumId, x->paragraphListLevel};
  }
  const qo::ListDefinition& DefinitionOf(u32 numId) const {
    return x->listDefinitions.at(x->listInstances.at(numId - 1).definition - 1);
  }
  // The numbering part as written, read back; null when none was written.
  qo::dom::NodePtr NumberingPart() {
    x->WriteNumberingPart();
    for (const auto& p : x->package->parts)
      if (p->name.fullName == u"/word/numbering.xml" && p->tree) {
        std::string xml;
        qo::SaveDomToStream(*p->tree, xml);
        return qo::dom::LoadXmlBytes(reinterpret_cast<const u8*>(xml.data()), xml.size(), true);
      }
    return nullptr;
  }

  ListFonts fonts;
  Bytes doc;
  ZV_HGLOBAL h = nullptr;
  ZV_HGLOBAL result = nullptr;
  std::unique_ptr<qo::CExport> x;
  std::vector<std::u16string> names;  // the story's name list
  std::list<Bytes> formats;
  std::list<Bytes> charFormats;
};

}  // namespace efx
