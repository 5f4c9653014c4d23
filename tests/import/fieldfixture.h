// Field markup for import tests: complex-field marks, instruction and text runs, and an
// import with option flags and a kept-field list that reads the host fields back.
#pragma once

#include <string>
#include <vector>

#include "tests/import/hostfields.h"
#include "tests/import/packages.h"

namespace zvtest {

inline std::string Mark(const char* type) { return std::string("<w:r><w:fldChar w:fldCharType=\"") + type + "\"/></w:r>"; }
inline std::string Begin() { return Mark("begin"); }
inline std::string Separate() { return Mark("separate"); }
inline std::string End() { return Mark("end"); }
inline std::string Instr(const std::string& t) {
  return "<w:r><w:instrText xml:space=\"preserve\">" + t + "</w:instrText></w:r>";
}
inline std::string Text(const std::string& t) { return "<w:r><w:t xml:space=\"preserve\">" + t + "</w:t></w:r>"; }
inline std::string Field(const std::string& instruction, const std::string& result) {
  return Begin() + Instr(instruction) + Separate() + Text(result) + End();
}
inline std::string Simple(const std::string& instruction, const std::string& result) {
  return "<w:fldSimple w:instr=\"" + instruction + "\">" + Text(result) + "</w:fldSimple>";
}
inline std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }

inline const std::string kHeaderRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";

// The main document's body, and a default header's paragraphs when given.
inline std::string FieldPackage(const std::string& body, const std::string& header = "") {
  if (header.empty()) return Package(Document(body));
  return Package(Document(body + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>"),
                 {{"word/_rels/document.xml.rels", Relationships(Relationship("rIdH", kHeaderRelType, "header1.xml"))},
                  {"word/header1.xml", std::string("<w:hdr xmlns:w=\"") + kWordNs + "\">" + header + "</w:hdr>"}});
}

struct FieldImport {
  ImportResult result;
  BlockFields main;    // the first block of the main story
  BlockFields header;  // the first section's default header, when there is one
  bool hasHeader = false;
};

// Imports with the option word (ZV_FS_OPTIONS_OFFSET) and the kept-field list (null:
// the default list); every other setting is zero.
inline FieldImport ImportFields(const std::string& package, uint32_t options = 0, const char16_t* keptList = nullptr,
                                const qo::ImportHooks* hooks = nullptr) {
  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  qo::StoreU32(settings.data() + ZV_FS_OPTIONS_OFFSET, options);
  qo::StoreU64(settings.data() + ZV_FS_KEPT_FIELDS_OFFSET, reinterpret_cast<uintptr_t>(keptList));
  FieldImport f;
  f.result = ImportBlock(package, settings.data(), 1800, hooks);
  EXPECT_EQ(f.result.code, 0);
  if (f.result.doc.empty()) return f;
  const std::vector<BlockFields> blocks = MainBlockFields(f.result.doc);
  if (!blocks.empty()) f.main = blocks.front();
  f.hasHeader = SectionBlockFields(f.result.doc, 0, qo::section_record::kDefaultHeaderBlock, f.header);
  return f;
}

// One expected host field: its id, kind, the text its runs cover and its data.
struct ExpectedField {
  uint16_t id;
  uint8_t kind;
  std::u16string text;
  std::u16string data;
};

inline void ExpectFields(const BlockFields& b, const std::vector<ExpectedField>& expected) {
  std::vector<uint16_t> ids;
  for (const ExpectedField& e : expected) ids.push_back(e.id);
  EXPECT_EQ(b.Ids(), ids) << "the fields the runs carry, in order";
  EXPECT_EQ(b.fields.size(), expected.size()) << "data records";
  for (const ExpectedField& e : expected) {
    SCOPED_TRACE(::testing::Message() << "field " << e.id);
    EXPECT_EQ(b.TextOf(e.id), e.text);
    for (const FieldRun& r : b.runs) {
      if (r.id == e.id) {
        EXPECT_EQ(r.kind, e.kind);
      }
    }
    const HostField* f = b.Find(e.id);
    if (qo::IsFieldKindWithData(e.kind)) {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->kind, e.kind);
      EXPECT_EQ(f->data, e.data);
    }
  }
}

}  // namespace zvtest
