// Reading the host fields of an imported document back: per block, the runs that carry
// a field id and the field data records, and the text the runs of one field cover.
#pragma once

#include <string>
#include <vector>

#include "tests/import/importfixture.h"

namespace zvtest {

struct FieldRun {
  uint32_t start = 0, length = 0;  // 1-based block positions
  uint16_t id = 0;
  uint8_t kind = 0, flags = 0;  // the run's field kind and flag byte
  uint8_t attrA = 0, attrB = 0;
  uint32_t attrC = 0;
};

struct HostField {
  uint16_t id = 0;
  uint8_t kind = 0;
  uint32_t value = 0;
  std::u16string data;  // the data as UTF-16 units, NULs included
};

struct BlockFields {
  std::u16string text;  // the block's characters without the final one
  std::vector<FieldRun> runs;  // only those with a field id
  std::vector<HostField> fields;  // both data lists, kind 0 first

  const HostField* Find(uint16_t id) const {
    for (const HostField& f : fields) {
      if (f.id == id) return &f;
    }
    return nullptr;
  }
  // The characters of the runs that carry id, in run order.
  std::u16string TextOf(uint16_t id) const {
    std::u16string out;
    for (const FieldRun& r : runs) {
      if (r.id == id && r.start >= 1 && r.start - 1 + r.length <= text.size()) out += text.substr(r.start - 1, r.length);
    }
    return out;
  }
  std::vector<uint16_t> Ids() const {
    std::vector<uint16_t> ids;
    for (const FieldRun& r : runs) {
      if (ids.empty() || ids.back() != r.id) ids.push_back(r.id);
    }
    return ids;
  }
};

inline void ReadFieldRecords(const uint8_t* at, uint32_t count, std::vector<HostField>& out) {
  for (uint32_t i = 0; at && i < count; ++i) {
    HostField f;
    f.id = qo::LoadU16(at + qo::field_data::kFieldId);
    f.kind = at[qo::field_data::kKind];
    f.value = qo::LoadU32(at + qo::field_data::kValue);
    const uint32_t bytes = qo::LoadU32(at + qo::field_data::kDataLength);
    for (uint32_t k = 0; k + 1 < bytes; k += 2) f.data.push_back(qo::LoadU16(at + qo::field_data::kHeadSize + k));
    out.push_back(f);
    at += qo::field_data::kHeadSize + bytes;
  }
}

inline BlockFields ReadBlockFields(const std::vector<uint8_t>& doc, size_t offset) {
  BlockFields b;
  qo::CBlockReader r;
  r.Parse(doc.data() + offset, doc.data() + doc.size(), 1);
  b.text.assign(r.text, r.TextLength());
  for (uint32_t i = 0; i < r.runCount; ++i) {
    const uint8_t* p = r.Section(qo::kSecRuns) + i * qo::char_run::kSize;
    FieldRun run;
    run.id = qo::LoadU16(p + qo::char_run::kFieldId);
    if (run.id == 0) continue;
    run.start = qo::LoadU16(p + qo::char_run::kStart);
    run.length = qo::LoadU16(p + qo::char_run::kLength);
    run.kind = p[qo::char_run::kFieldKind];
    run.flags = p[qo::char_run::kFieldFlags];
    if (const uint8_t* e = r.Section(qo::kSecRunExt)) {
      e += i * qo::char_run_ext::kSize;
      run.attrA = e[qo::char_run_ext::kFieldAttrA];
      run.attrB = e[qo::char_run_ext::kFieldAttrB];
      run.attrC = qo::LoadU32(e + qo::char_run_ext::kFieldAttrC);
    }
    b.runs.push_back(run);
  }
  ReadFieldRecords(r.Section(qo::kSecFieldDataKind0), r.kind0FieldCount, b.fields);
  ReadFieldRecords(r.Section(qo::kSecFieldDataOther), r.otherFieldCount, b.fields);
  return b;
}

// The main story's blocks.
inline std::vector<BlockFields> MainBlockFields(const std::vector<uint8_t>& doc) {
  std::vector<BlockFields> out;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  for (size_t at : view.blocks) out.push_back(ReadBlockFields(doc, at));
  return out;
}

// The block of a section's header or footer (a section_record part bit), if it has one.
inline bool SectionBlockFields(const std::vector<uint8_t>& doc, size_t section, uint16_t bit, BlockFields& out) {
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  if (section >= view.sections.size()) return false;
  for (const qo::SectionPart& part : view.sections[section].parts) {
    if (part.kind == qo::SectionPartKind::kBlock && part.bit == bit) {
      out = ReadBlockFields(doc, part.offset);
      return true;
    }
  }
  return false;
}

// A field data text from its items: each item and its NUL, then the final NUL.
inline std::u16string FieldItems(const std::vector<std::u16string>& items) {
  std::u16string out;
  for (const std::u16string& item : items) {
    out += item;
    out.push_back(0);
  }
  out.push_back(0);
  return out;
}

}  // namespace zvtest
