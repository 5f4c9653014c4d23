// Running an import the way the host does (ZV_Import over a global block) and reading
// the result back: the verifier's findings, the main story's text and paragraphs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostdoc/blockreader.h"
#include "hostdoc/docdataview.h"
#include "hostdoc/examine/dump.h"
#include "hostdoc/examine/verify.h"
#include "hostdoc/hostdoc.h"
#include "import/entry.h"
#include "zvdocx.h"

namespace zvtest {

struct ImportResult {
  uint16_t code = 0;
  uint64_t cell = 0;
  std::vector<uint8_t> doc;  // the host document, empty on failure
};

// A moveable global block holding the package's bytes.
inline ZV_HGLOBAL PackageBlock(const std::string& package) {
  ZV_HGLOBAL block = ZV_GlobalAlloc(ZV_GMEM_MOVEABLE, package.size());
  std::memcpy(ZV_GlobalLock(block), package.data(), package.size());
  ZV_GlobalUnlock(block);
  return block;
}

// The host document of an import's result cell, its block freed; read back with the
// verifier.
inline std::vector<uint8_t> TakeHostDocument(uint64_t cell) {
  auto h = reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(cell));
  const auto* p = static_cast<const uint8_t*>(ZV_GlobalLock(h));
  std::vector<uint8_t> doc(p, p + ZV_GlobalSize(h));
  ZV_GlobalUnlock(h);
  ZV_GlobalFree(h);
  for (const auto& f : qo::VerifyHostDocument(doc.data(), doc.size())) ADD_FAILURE() << f.Text();
  return doc;
}

// A block of the package's bytes, imported and freed; the host document comes back
// verified.
inline ImportResult ImportBlock(const std::string& package, uint8_t* settings = nullptr, uint16_t version = 1800,
                                const qo::ImportHooks* hooks = nullptr) {
  ImportResult r;
  ZV_HGLOBAL block = PackageBlock(package);
  r.cell = version;
  r.code = qo::RunImport(block, ZV_INVALID_HANDLE, nullptr, &r.cell, settings, nullptr, hooks);
  EXPECT_EQ(ZV_GlobalSize(block), package.size()) << "the caller's block is unchanged";
  EXPECT_EQ(std::memcmp(ZV_GlobalLock(block), package.data(), package.size()), 0);
  ZV_GlobalUnlock(block);
  ZV_GlobalFree(block);
  if (r.code == 0 && r.cell != 0) r.doc = TakeHostDocument(r.cell);
  return r;
}

struct MainStory {
  std::u16string text;  // every block's characters, the closing one included
  std::vector<std::pair<uint32_t, uint32_t>> paragraphs;  // story positions
  uint32_t blocks = 0;
  uint32_t sections = 0;
};

// visit(reader) for each main-story block of the host document in order, parsed with
// the options; the view of the document.
template <typename Visit>
qo::HostDocView ForEachMainBlock(const std::vector<uint8_t>& doc, uint8_t options, Visit visit) {
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  for (size_t at : view.blocks) {
    qo::CBlockReader r;
    r.Parse(doc.data() + at, doc.data() + doc.size(), options);
    visit(r);
  }
  return view;
}

inline MainStory ReadMainStory(const std::vector<uint8_t>& doc) {
  MainStory m;
  const qo::HostDocView view = ForEachMainBlock(doc, 1, [&](const qo::CBlockReader& r) {
    const uint32_t base = static_cast<uint32_t>(m.text.size());
    m.text.append(r.text, r.TextLength() + 1);
    for (uint32_t i = 0; i < r.paragraphCount; ++i) {
      const uint8_t* p = r.Section(qo::kSecParagraphs) + i * qo::host_paragraph::kSize;
      m.paragraphs.push_back({base + qo::LoadU16(p + qo::host_paragraph::kStart),
                              base + qo::LoadU16(p + qo::host_paragraph::kEnd)});
    }
  });
  m.blocks = view.blockCount;
  m.sections = view.sectionCount;
  return m;
}

inline std::string Dump(const std::vector<uint8_t>& doc) {
  return qo::DumpHostDocument(doc.data(), doc.size(), qo::DumpOptions{});
}

// The host document's document data record (null, and a failure, when it does not parse).
inline const uint8_t* HostDocData(const std::vector<uint8_t>& doc, qo::DocDataView& d) {
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  const uint8_t* p = doc.data() + view.docDataOffset + 4;
  if (!qo::ParseDocDataRecord(p, view.docDataSize, &d)) {
    ADD_FAILURE() << "document data";
    return nullptr;
  }
  return p;
}

// The host style records, each whole, in order.
inline std::vector<std::vector<uint8_t>> HostStyleRecords(const std::vector<uint8_t>& doc) {
  std::vector<std::vector<uint8_t>> out;
  qo::DocDataView d;
  const uint8_t* p = HostDocData(doc, d);
  if (!p) return out;
  const uint8_t* at = d.styles;
  for (u32 i = 0; i < qo::LoadU16(p + qo::doc_data::kStyleCount); ++i) {
    const u32 size = qo::LoadU32(at);
    out.emplace_back(at, at + size);
    at += size;
  }
  return out;
}

// A style record's name.
inline std::u16string HostStyleName(const std::vector<uint8_t>& r) {
  std::u16string s;
  for (size_t at = qo::style_record::kName; at + 1 < r.size() && qo::LoadU16(r.data() + at) != 0; at += 2) {
    s.push_back(static_cast<char16_t>(qo::LoadU16(r.data() + at)));
  }
  return s;
}

}  // namespace zvtest
