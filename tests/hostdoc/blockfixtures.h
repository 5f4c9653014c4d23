// Builders of long stories and tables, an object writer with 20-byte heads, and the
// read-back of written blocks through the block reader and the verifier.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/stringtable.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/blockwriter.h"
#include "hostdoc/examine/verify.h"
#include "storyfixtures.h"

namespace bfx {

using namespace qo;
using namespace sfx;

// Parses a written block (every overrun is the writer's fault, code 9) and reports
// each verifier finding as a failure.
inline CBlockReader ReadBack(const TBlock& block, const std::string& where = "block") {
  CBlockReader r;
  const u8* begin = block.bytes.data;
  r.SetLimit(begin + block.bytes.size, kResultGeneralError);
  r.Parse(begin, kParseNames);
  EXPECT_EQ(r.next, begin + block.bytes.size) << where << ": the block's length reaches its end";
  std::vector<VerifyFinding> findings;
  VerifyBlock(r, where, 0xFFFFFFFF, findings);
  for (const auto& f : findings) ADD_FAILURE() << f.Text();
  return r;
}

inline std::vector<CBlockReader> ReadBackAll(const BlockList& blocks) {
  std::vector<CBlockReader> out;
  for (size_t i = 0; i < blocks.size(); ++i) out.push_back(ReadBack(*blocks[i], "block " + std::to_string(i + 1)));
  return out;
}

// The block's text without its closing character.
inline std::u16string BlockText(const CBlockReader& r) { return std::u16string(r.text, r.charCount); }

// A story of `chars` characters before its closing one: 'x', with a paragraph mark at
// each of marks (1-based, ascending; the last character closes the last paragraph
// unless it is no mark), one run over all of it, then the closing paragraph.
inline void FillStory(StoryBuilder& s, u32 chars, const std::vector<u32>& marks) {
  s.charFormats = {Font(-200)};
  s.text.reserve(chars + 2);
  for (u32 m : marks) {
    s.text.append(m - s.TextLength() - 1, u'x');
    s.text.push_back(u'\n');
    Mark(s);
  }
  s.text.append(chars - s.TextLength(), u'x');
  FormatRun run = Attrs();
  s.AppendFormatRun(run);
  s.FinishLastParagraph();
}

inline std::vector<u32> Every(u32 step, u32 upTo) {
  std::vector<u32> out;
  for (u32 p = step; p <= upTo; p += step) out.push_back(p);
  return out;
}

// A table of rows x columns cells over the given cell spans, row by row.
inline void AddTable(StoryTables& t, u32 rows, u32 columns, const std::vector<std::pair<u32, u32>>& spans,
                     u32 flags = 0) {
  if (t.cellFormats.empty()) t.cellFormats.push_back(DefaultCellFormat());
  StoryTableRecord rec;
  rec.SetU32(story_table::kRowCount, rows);
  rec.SetU32(story_table::kFirstRowCells, columns);
  rec.SetU32(story_table::kFlags, flags);
  t.AddTableRecord(rec);
  for (const auto& [start, end] : spans) {
    StoryCellRecord c;
    c.SetU32(story_cell::kStart, start);
    c.SetU32(story_cell::kEnd, end);
    c.SetU32(story_cell::kWidth, 1440);
    c.SetU16(story_cell::kCellFormatIndex, 1);
    t.cells.push_back(c);
  }
  t.tables.back().SetU32(story_table::kEndCell, static_cast<u32>(t.cells.size()));
}

// Object records of 20-byte heads (kind, scale, size) and extensions with the name.
class HeadOnlyObjects : public IBlockObjectWriter {
 public:
  CStringTable objectNames;
  u32 MeasureObjectRecord(CObject&, u32 form) override {
    return form == 0 ? static_cast<u32>(block_object::kHeadSize) : 0;
  }
  u8* WriteObjectRecord(u8* out, CObject& o, u32 form) override {
    if (form != 0) return out;
    StoreU16(out + block_object::kObjectType, o.hostKind);
    StoreU16(out + block_object::kScaleX, o.scaleX);
    StoreU16(out + block_object::kScaleY, o.scaleY);
    StoreU16(out + block_object::kWidth, static_cast<u32>(o.widthTwips));
    StoreU16(out + block_object::kHeight, static_cast<u32>(o.heightTwips));
    return out + block_object::kHeadSize;
  }
  u64 MeasureObjectRecords(std::vector<std::shared_ptr<CObject>>& objects) override {
    u64 n = 0;
    for (const auto& o : objects) n += o ? MeasureObjectRecord(*o, 0) : 0;
    return n;
  }
  u8* WriteObjectRecords(u8* out, std::vector<std::shared_ptr<CObject>>& objects) override {
    for (const auto& o : objects) {
      if (o) out = WriteObjectRecord(out, *o, 0);
    }
    return out;
  }
  u8* WriteObjectExtensions(u8* out, std::vector<std::shared_ptr<CObject>>& objects) override {
    for (const auto& o : objects) {
      if (o) StoreU16(out + block_object_ext::kNameIndex, o->nameId);
      out += block_object_ext::kSize;
    }
    return out;
  }
  void RemapObjectStrings(std::vector<std::shared_ptr<CObject>>& objects, CStringTable& blockNames) override {
    for (const auto& o : objects) {
      if (!o || (o->flags & 0x80)) continue;
      o->flags |= 0x80;
      o->nameId = o->nameId ? blockNames.Intern(std::u16string(objectNames.GetString(o->nameId))) : 0;
    }
  }
};

}  // namespace bfx
