// Blocks held in TBlocks for the tests of the in-place editors and the assembly steps,
// and the verifier run over every block they produce.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "hostdoc/examine/verify.h"
#include "hostdoc/story.h"

namespace efx {

using namespace qo;

inline std::shared_ptr<TBlock> Held(const fx::Bytes& bytes, u32 specialCount = 0) {
  auto b = MakeTBlock(0, LoadU32(bytes.data()) & 0xFFFF, specialCount);
  std::memcpy(b->bytes.Resize(bytes.size(), 0u), bytes.data(), bytes.size());
  return b;
}
inline std::shared_ptr<TBlock> Held(const fx::BlockLayout& layout, u32 specialCount = 0) {
  return Held(fx::MakeBlock(layout), specialCount);
}

inline fx::Bytes BytesOf(const TBlock& b) { return fx::Bytes(b.bytes.data, b.bytes.data + b.bytes.size); }

// The verifier's findings on a document of these blocks and its section records (one
// unless told), which also walks nested frame documents and note payloads.
inline std::vector<std::string> Findings(const std::vector<const TBlock*>& blocks, size_t sections = 1) {
  fx::DocLayout d;
  for (const TBlock* b : blocks) d.blocks.push_back(BytesOf(*b));
  d.sections.assign(sections, fx::SectionRecord());
  const fx::Bytes doc = fx::MakeDoc(d);
  std::vector<std::string> out;
  for (const auto& f : VerifyHostDocument(doc.data(), doc.size())) out.push_back(f.Text());
  return out;
}
inline std::vector<std::string> Findings(const TBlock& b, size_t sections = 1) {
  return Findings(std::vector<const TBlock*>{&b}, sections);
}

// A view of the block with its names; valid while the block is unchanged.
inline CBlockReader View(const TBlock& b) {
  CBlockReader r;
  r.Parse(b.bytes.data, b.bytes.data + b.bytes.size, kParseNames);
  EXPECT_EQ(r.parsedSize, b.bytes.size) << "one block, nothing after it";
  return r;
}

inline std::u16string Text(const CBlockReader& r) { return std::u16string(r.text, r.charCount); }

// {start, end} or {start, length} pairs read from a section's entries.
inline std::vector<std::pair<u32, u32>> Pairs16(const u8* p, u32 count, size_t size, size_t a, size_t b) {
  std::vector<std::pair<u32, u32>> out;
  for (u32 i = 0; i < count; ++i) out.emplace_back(LoadU16(p + i * size + a), LoadU16(p + i * size + b));
  return out;
}
inline std::vector<std::pair<u32, u32>> Pairs32(const u8* p, u32 count, size_t size) {
  std::vector<std::pair<u32, u32>> out;
  for (u32 i = 0; i < count; ++i) out.emplace_back(LoadU32(p + i * size), LoadU32(p + i * size + 4));
  return out;
}
inline std::vector<std::pair<u32, u32>> Runs(const CBlockReader& r) {
  return Pairs16(r.Section(kSecRuns), r.runCount, char_run::kSize, char_run::kStart, char_run::kLength);
}
inline std::vector<std::pair<u32, u32>> Paragraphs(const CBlockReader& r) {
  return Pairs16(r.Section(kSecParagraphs), r.paragraphCount, host_paragraph::kSize, host_paragraph::kStart,
                 host_paragraph::kEnd);
}
inline std::vector<std::pair<u32, u32>> Cells(const CBlockReader& r) {
  std::vector<std::pair<u32, u32>> out;
  const u8* t = r.Section(kSecTables);
  for (u32 i = 0; i < r.tableCount; ++i) {
    const u32 cells = static_cast<u32>(LoadU16(t + host_table::kRows)) * LoadU16(t + host_table::kColumns);
    for (const auto& c : Pairs16(t + host_table::kHeadSize, cells, host_table_cell::kSize, host_table_cell::kStart,
                                 host_table_cell::kEnd))
      out.push_back(c);
    t += host_table::kHeadSize + cells * host_table_cell::kSize;
  }
  return out;
}
inline std::vector<std::pair<u32, u32>> Notes(const CBlockReader& r) {
  std::vector<std::pair<u32, u32>> out;
  const u8* p = r.Section(kSecNoteEntries);
  for (u32 i = 0; i < r.noteCount; ++i) {
    out.emplace_back(LoadU32(p + block_note::kStart), LoadU32(p + block_note::kEnd));
    p += block_note::kHeadSize + LoadU32(p + block_note::kDataLength);
  }
  return out;
}

using fx::CodeOf;

}  // namespace efx
