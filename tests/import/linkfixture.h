// What a host reader finds of bookmarks, table-of-contents ranges and editable ranges in
// an imported document: a story's text with the position records, character ranges,
// named ranges and editable ranges of its blocks, and the document data's editable
// ranges; packages with a header and a footer. The host fields are hostfields.h's.
#pragma once

#include <string>
#include <vector>

#include "hostdoc/blockreader.h"
#include "hostdoc/docdataview.h"
#include "hostdoc/hostdoc.h"
#include "tests/import/hostfields.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"
#include "tests/import/scriptedfonts.h"
#include "zvdocx.h"

namespace zvtest {

struct NamedRange {
  uint32_t start = 0, end = 0;
  std::u16string name;
};

struct TocRangeView {
  uint32_t start = 0, end = 0;
  uint32_t flags = 0, color = 0, value = 0;
  uint32_t number = 0, firstLevel = 0, lastLevel = 0, options = 0;
  std::u16string name;
};

struct StoryView {
  std::u16string text;  // the blocks' characters, each block's closing one included
  std::vector<NamedRange> positions;  // bookmarks kept as positions: start only
  std::vector<NamedRange> charRanges;  // bookmarks kept as ranges
  std::vector<TocRangeView> tocs;
  std::vector<NamedRange> editable;  // the name is the editor's
  uint32_t blocks = 0;

  // The names of the bookmarks, positions and ranges alike, in record order.
  std::vector<std::u16string> BookmarkNames() const {
    std::vector<std::u16string> out;
    for (const NamedRange& r : charRanges) out.push_back(r.name);
    for (const NamedRange& r : positions) out.push_back(r.name);
    return out;
  }
  // The text without its last block's closing character.
  std::u16string Text() const { return text.empty() ? text : text.substr(0, text.size() - 1); }
};

inline void ReadStoryBlock(const uint8_t* block, const std::vector<uint8_t>& doc, StoryView& v) {
  qo::CBlockReader r;
  r.Parse(block, doc.data() + doc.size(), qo::kParseNames);
  const uint32_t base = static_cast<uint32_t>(v.text.size());
  v.text.append(r.text, r.TextLength() + 1);
  ++v.blocks;
  auto name = [&](uint32_t index) {
    std::u16string s;
    r.GetName(index, s);
    return s;
  };
  if (const uint8_t* p = r.Section(qo::kSecPositions)) {
    for (uint32_t i = 0; i < r.positionCount; ++i, p += qo::block_position::kSize) {
      v.positions.push_back({base + qo::LoadU32(p), 0, name(qo::LoadU16(p + qo::block_position::kNameIndex))});
    }
  }
  if (const uint8_t* p = r.Section(qo::kSecCharRanges)) {
    for (uint32_t i = 0; i < r.charRangeCount; ++i, p += qo::block_char_range::kSize) {
      v.charRanges.push_back({base + qo::LoadU32(p), base + qo::LoadU32(p + 4),
                              name(qo::LoadU16(p + qo::block_char_range::kNameIndex))});
    }
  }
  if (const uint8_t* p = r.Section(qo::kSecEditableRanges)) {
    for (uint32_t i = 0; i < r.editableRangeCount; ++i, p += qo::block_char_range::kSize) {
      v.editable.push_back({base + qo::LoadU32(p), base + qo::LoadU32(p + 4),
                            name(qo::LoadU16(p + qo::block_char_range::kNameIndex))});
    }
  }
  if (const uint8_t* p = r.Section(qo::kSecNamedRanges)) {
    for (uint32_t i = 0; i < r.namedRangeCount; ++i, p += qo::block_named_range::kSize) {
      TocRangeView t;
      t.start = base + qo::LoadU32(p);
      t.end = base + qo::LoadU32(p + 4);
      t.flags = qo::LoadU16(p + 8);
      t.color = qo::LoadU32(p + 10);
      t.value = p[14];
      t.number = qo::LoadU16(p + qo::block_named_range::kIdentifier);
      t.firstLevel = p[qo::block_named_range::kFirstLevel];
      t.lastLevel = p[qo::block_named_range::kLastLevel];
      t.options = qo::LoadU16(p + qo::block_named_range::kOptions);
      t.name = name(qo::LoadU16(p + qo::block_named_range::kNameIndex));
      v.tocs.push_back(t);
    }
  }
}

inline StoryView MainStoryView(const std::vector<uint8_t>& doc) {
  StoryView v;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  for (size_t at : view.blocks) ReadStoryBlock(doc.data() + at, doc, v);
  return v;
}

// The header or footer block of the first section that has the part bit.
inline StoryView HeaderFooterView(const std::vector<uint8_t>& doc, uint16_t bit) {
  StoryView v;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  for (const auto& s : view.sections) {
    for (const auto& part : s.parts) {
      if (part.kind == qo::SectionPartKind::kBlock && part.bit == bit) {
        ReadStoryBlock(doc.data() + part.offset, doc, v);
        return v;
      }
    }
  }
  return v;
}

// The document data's editable ranges, with their editors' names.
inline std::vector<NamedRange> DocDataEditableRanges(const std::vector<uint8_t>& doc) {
  std::vector<NamedRange> out;
  qo::DocDataView d;
  const uint8_t* p = HostDocData(doc, d);
  if (!p) return out;
  std::vector<std::u16string> strings;
  const uint32_t stringBytes = qo::LoadU32(p + qo::doc_data::kStringBytes);
  for (uint32_t i = 0, at = 0; i < qo::LoadU16(p + qo::doc_data::kStringCount) && at < stringBytes; ++i) {
    std::u16string s;
    for (; at + 1 < stringBytes && qo::LoadU16(d.strings + at) != 0; at += 2) {
      s.push_back(static_cast<char16_t>(qo::LoadU16(d.strings + at)));
    }
    at += 2;
    strings.push_back(s);
  }
  for (uint32_t i = 0; i < qo::LoadU16(p + qo::doc_data::kRangeCount); ++i) {
    const uint8_t* r = d.ranges + i * qo::doc_data::kRangeSize;
    const uint32_t name = qo::LoadU16(r + qo::block_char_range::kNameIndex);
    out.push_back({qo::LoadU32(r), qo::LoadU32(r + 4), name >= 1 && name <= strings.size() ? strings[name - 1] : u""});
  }
  return out;
}

// A zeroed FilterSettings record with the option flags.
inline std::vector<uint8_t> Settings(uint32_t options) {
  std::vector<uint8_t> s(ZV_FILTER_SETTINGS_SIZE, 0);
  qo::StoreU32(s.data() + ZV_FS_OPTIONS_OFFSET, options);
  return s;
}

inline const char* const kHyperlinkRelationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline const char* const kHeaderRelationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline const char* const kFooterRelationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";

// A header or footer part (w:hdr or w:ftr) with the paragraphs as its children.
inline std::string HeaderFooterPart(const char* root, const std::string& body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:") + root + " xmlns:w=\"" + kWordNs +
         "\" xmlns:r=\"" + kRelNs + "\">" + body + "</w:" + root + ">";
}

// A package whose one section has a default header and a default footer; each part
// may have relationships of its own (a relationship list's body, empty for none). The
// main document's relationships get mainRels too, the section sectionProperties.
struct HeaderFooterParts {
  std::string header, footer;  // their bodies
  std::string headerRels, footerRels, mainRels;
  std::string sectionProperties;  // more children of the section's w:sectPr
};
inline std::string HeaderFooterPackage(const std::string& body, const HeaderFooterParts& p) {
  const std::string sect =
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
      "<w:footerReference w:type=\"default\" r:id=\"rIdF\"/>" + p.sectionProperties + "</w:sectPr>";
  std::vector<Entry> more = {
      {"word/_rels/document.xml.rels", Relationships(Relationship("rIdH", kHeaderRelationship, "header1.xml") +
                                                     Relationship("rIdF", kFooterRelationship, "footer1.xml") + p.mainRels)},
      {"word/header1.xml", HeaderFooterPart("hdr", p.header)},
      {"word/footer1.xml", HeaderFooterPart("ftr", p.footer)},
  };
  if (!p.headerRels.empty()) more.push_back({"word/_rels/header1.xml.rels", Relationships(p.headerRels)});
  if (!p.footerRels.empty()) more.push_back({"word/_rels/footer1.xml.rels", Relationships(p.footerRels)});
  return Package(Document(body + sect), more);
}

inline StoryView HeaderView(const std::vector<uint8_t>& doc) {
  return HeaderFooterView(doc, qo::section_record::kDefaultHeaderBlock);
}
inline StoryView FooterView(const std::vector<uint8_t>& doc) {
  return HeaderFooterView(doc, qo::section_record::kDefaultFooterBlock);
}

// Hooks whose font service knows a text face and two symbol faces, so that no import
// of these tests asks the machine's fonts.
inline const qo::ImportHooks* ScriptedHooks() {
  static ScriptedFontService fonts = [] {
    ScriptedFontService f;
    f.Install({u"Times New Roman", Signature(0x1), {}, 0});
    f.Install({u"Symbol", Signature(0x80000000), {}, 2});
    f.Install({u"Wingdings", Signature(0x80000000), {}, 2});
    return f;
  }();
  static qo::ImportHooks hooks = [] {
    qo::ImportHooks h;
    h.fontService = &fonts;
    return h;
  }();
  return &hooks;
}

inline const char* const kStylesRelationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

// A package whose main document has the relationships (a list's body) and, when given,
// a styles part (the children of w:styles).
inline std::string LinkPackage(const std::string& body, const std::string& rels, const std::string& styles = "") {
  std::string all = rels;
  std::vector<Entry> more;
  if (!styles.empty()) {
    all += Relationship("rIdStyles", kStylesRelationship, "styles.xml");
    more.push_back({"word/styles.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles xmlns:w=\"") +
                                           kWordNs + "\">" + styles + "</w:styles>"});
  }
  if (!all.empty()) more.push_back({"word/_rels/document.xml.rels", Relationships(all)});
  return Package(Document(body), more);
}

// An imported document with the option word (and kept-field list) under the scripted
// fonts; the code must be 0.
inline ImportResult ImportLinks(const std::string& package, uint32_t options = 0, const char16_t* keptList = nullptr) {
  std::vector<uint8_t> settings = Settings(options);
  qo::StoreU64(settings.data() + ZV_FS_KEPT_FIELDS_OFFSET, reinterpret_cast<uintptr_t>(keptList));
  ImportResult r = ImportBlock(package, settings.data(), 1800, ScriptedHooks());
  EXPECT_EQ(r.code, 0);
  return r;
}

inline std::string Shown(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

}  // namespace zvtest
