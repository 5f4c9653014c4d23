// Host documents with style records and formatted runs for the property and styles
// tests: a style record written field by field, a one-paragraph block whose run, format
// and styles a test sets, and the export of such a document read back.
#pragma once

#include <optional>

#include "tests/export/exportfixtures.h"

namespace efx {

// A host character format and the colours and baseline shift beside it, as style records
// and runs both carry them.
struct CharSpec {
  i32 height = -240;
  u32 weight = 400;
  u8 italic = 0;
  u8 underline = 0;
  u8 charset = 0;
  std::u16string face = u"Arial";
  i32 baseline = 0;
  u32 textColour = qo::kColorAuto;
};

// One host style record; the defaults are a plain paragraph style.
struct StyleSpec : CharSpec {
  std::u16string name;
  u32 type = 1;
  u32 base = 0;
  u32 next = 0;
  u32 flags = 0;
  u32 builtin = 0;
  u32 shading = qo::kColorNoBackground;
  Bytes paraFormat = fx::ParaFormat();  // 62 bytes: 20 attribute bytes and 14 stops
  Bytes listExtension = fx::ParaFormatExt();  // 32 bytes of list attributes and colours
  u8 outline = 0;
  u32 mask = 0x3FFF;
  u8 effects = 0;
  u16 language = 0;
  u16 scale = 100;
  i32 spacing = 0;
  i64 sizeDelta = 0;  // cut the record short by this many bytes
};

// 50 bytes of a host character format.
inline Bytes CharFormatBytes(const CharSpec& c) {
  return W().U16(static_cast<u32>(c.height)).Zeros(6).U16(c.weight).U8(c.italic).U8(c.underline).U8(0).U8(c.charset)
      .Zeros(2).U8(2).U8(0x12).Zeros(32).b;
}

inline Bytes StyleRecord(const StyleSpec& s) {
  W body;
  body.U16(s.type).U16(s.flags).U16(s.base);
  body.Add(CharFormatBytes(s)).Add(fx::CharFormatExt(s.face));
  body.U16(static_cast<u32>(s.baseline)).U32(s.textColour).U32(s.shading);
  body.Add(s.paraFormat).Add(s.listExtension);
  body.U16(s.next).U16(static_cast<u32>(2 * s.name.size() + 2)).U32(s.mask).Zeros(4).U16(s.builtin).U8(0);
  body.U8(s.effects).U8(s.outline).Zeros(7).U16(s.language).U16(s.scale).U16(static_cast<u32>(s.spacing));
  EXPECT_EQ(body.b.size() + 4, qo::style_record::kName);
  body.Wide(s.name);
  Bytes r = W().U32(static_cast<u32>(body.b.size() + 4 - s.sizeDelta)).Add(body.b).b;
  r.resize(static_cast<size_t>(static_cast<i64>(r.size()) - s.sizeDelta));
  return r;
}

inline Bytes StyledDocData(const std::vector<StyleSpec>& styles) {
  qo::CDocData d;
  d.EnableTail();
  Bytes records;
  for (const StyleSpec& s : styles) {
    const Bytes r = StyleRecord(s);
    records.insert(records.end(), r.begin(), r.end());
  }
  d.SetStyles(static_cast<u16>(styles.size()), records);
  return d.Serialize();
}

// The run of a one-run block: its character format and the host run's attributes.
struct RunSpec : CharSpec {
  u32 background = qo::kColorNoBackground;
  u32 characterStyle = 0;
  u16 language = 0;
  u16 scale = 100;
  u8 effects = 0;
};

// One paragraph over the text with the given style number, one run, one format each.
inline fx::BlockLayout StyledBlock(const std::u16string& text, u32 paragraphStyle, const RunSpec& run = {},
                                   const Bytes& paraFormat = fx::ParaFormat()) {
  fx::BlockLayout s = fx::SimpleBlock(text);
  const u32 n = static_cast<u32>(text.size());
  s.F |= qo::section_flag::kRunExt | qo::section_flag::kParagraphExt;
  s.sections[qo::kSecRuns] = W().U16(1).U16(1).U16(n).U16(static_cast<u32>(run.baseline)).U32(run.textColour)
                                 .U16(0).U8(0).U8(0).U32(run.background).b;
  s.sections[qo::kSecCharFormats] = CharFormatBytes(run);
  s.sections[qo::kSecCharFormatExt] = fx::CharFormatExt(run.face);
  s.sections[qo::kSecRunExt] =
      W().U16(run.characterStyle).Zeros(2).U16(run.language).Zeros(7).U16(run.scale).U16(0).U8(run.effects).b;
  s.sections[qo::kSecParagraphExt] = fx::ParagraphExt(paragraphStyle);
  s.sections[qo::kSecParaFormats] = paraFormat;
  return s;
}

// Paragraphs with the given style numbers, one run each over "p" + its number; the
// last paragraph ends at the closing character.
inline fx::BlockLayout StyledParagraphs(const std::vector<u32>& styles, const std::vector<RunSpec>& runs = {}) {
  std::u16string text;
  W paragraphs, extensions, runEntries, formats, formatExts, runExts;
  for (u32 i = 0; i < styles.size(); ++i) {
    const u32 start = static_cast<u32>(text.size()) + 1;
    text += u"p" + std::u16string(1, static_cast<char16_t>(u'1' + i));
    const RunSpec run = i < runs.size() ? runs[i] : RunSpec{};
    runEntries.U16(i + 1).U16(start).U16(i + 1 == styles.size() ? 2 : 3).U16(static_cast<u32>(run.baseline)).U32(run.textColour).U16(0).U8(0).U8(0)
        .U32(run.background);
    formats.Add(CharFormatBytes(run));
    formatExts.Add(fx::CharFormatExt(run.face));
    runExts.U16(run.characterStyle).Zeros(2).U16(run.language).Zeros(7).U16(run.scale).U16(0).U8(run.effects);
    const bool last = i + 1 == styles.size();
    paragraphs.Add(fx::Paragraph(1, start, start + 2));
    extensions.Add(fx::ParagraphExt(styles[i]));
    if (!last) text += u"\n";
  }
  fx::BlockLayout s = fx::SimpleBlock(text);
  const u32 n = static_cast<u32>(styles.size());
  s.F |= qo::section_flag::kRunExt | qo::section_flag::kParagraphExt;
  s.counts[0] = s.counts[1] = s.counts[2] = n;
  s.sections[qo::kSecRuns] = runEntries.b;
  s.sections[qo::kSecCharFormats] = formats.b;
  s.sections[qo::kSecCharFormatExt] = formatExts.b;
  s.sections[qo::kSecRunExt] = runExts.b;
  s.sections[qo::kSecParagraphs] = paragraphs.b;
  s.sections[qo::kSecParagraphExt] = extensions.b;
  return s;
}

inline Bytes StyledDoc(const std::vector<StyleSpec>& styles, const std::vector<fx::BlockLayout>& blocks) {
  fx::DocLayout d;
  for (const auto& b : blocks) d.blocks.push_back(fx::MakeBlock(b));
  d.docData = styles.empty() ? fx::DefaultDocData() : StyledDocData(styles);
  return fx::MakeDoc(d);
}

// The export of a document the host-format verifier accepts.
struct Written {
  u16 code = 0xFFFF;
  qo::dom::NodePtr document;
  qo::dom::NodePtr styles;  // null without a styles part
  Bytes package;
};
inline Written ExportChecked(const Bytes& doc) {
  ExpectValidHostDocument(doc);
  const Exported e = ExportToMemory(doc);
  Written w;
  w.code = e.code;
  if (e.code != 0) return w;
  Package p(e.package);
  w.document = p.Dom("word/document.xml");
  if (p.Has("word/styles.xml")) w.styles = p.Dom("word/styles.xml");
  w.package = e.package;
  return w;
}

// The children of an element as "name=val" pieces ("name" without w:val).
inline std::string Shape(const qo::dom::Node* n) {
  std::string out;
  if (!n) return "<none>";
  for (const auto* c : Children(*n)) {
    if (!out.empty()) out += " ";
    out += Utf8(c->qualifiedName);
    const std::string v = Attr(*c, u"w:val");
    if (v != "<none>") out += "=" + v;
  }
  return out;
}

// The first element with that name under n, or null.
inline const qo::dom::Node* First(const qo::dom::Node& n, const std::u16string& name) {
  const auto all = All(n, name);
  return all.empty() ? nullptr : all[0];
}

// The w:style with that id.
inline const qo::dom::Node* StyleById(const qo::dom::Node& styles, const std::string& id) {
  for (const auto* s : All(styles, u"w:style"))
    if (Attr(*s, u"w:styleId") == id) return s;
  return nullptr;
}

}  // namespace efx
