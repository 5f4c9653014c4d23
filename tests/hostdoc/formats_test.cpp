// The story's in-memory format records: interning, tab stops and defaults.
#include <gtest/gtest.h>

#include "platform/bytes.h"
#include "hostdoc/formats.h"

namespace {

using namespace qo;

// Checks the format records a story keeps in memory. The interning tests pass a record to the
// AddUnique functions, which answer with a 1-based index into the caller's vector, or 0 when a
// find-only search misses. The tab stop test holds a list of packed values to the same contract,
// with the list kept in order of position. The default tests then compare fields and raw bytes,
// both those a writer must set and those it must leave alone.
CharacterFormatRecord Font(i32 height) {
  CharacterFormatRecord f;
  // The cast turns -240 into 0xFFFFFF10, and the 16-bit field keeps the low half 0xFF10, which is
  // -240 again when read as signed.
  f.SetU16(host_char_format::kHeight, static_cast<u32>(height));
  f.SetU16(host_char_format::kWeight, 400);
  return f;
}

TEST(FormatInterning, EqualRecordsShareOneIndexAndAnyByteMakesANewEntry) {
  std::vector<CharacterFormatRecord> list;
  EXPECT_EQ(AddUniqueCharFormat(list, Font(-240), false), 1u);
  EXPECT_EQ(AddUniqueCharFormat(list, Font(-200), false), 2u);
  // Repeating the first record must give index 1 again and leave the list as it is, since indexes
  // handed out earlier have to stay valid.
  EXPECT_EQ(AddUniqueCharFormat(list, Font(-240), false), 1u);
  CharacterFormatRecord reserved = Font(-240);
  reserved.SetU8(char_format_record::kExt + 3, 1);  // a reserved byte of the extension
  // One differing reserved byte is enough for a miss, so the comparison covers bytes that carry no
  // named value. The adding call below then puts the record in the third slot.
  EXPECT_EQ(AddUniqueCharFormat(list, reserved, true), 0u);
  EXPECT_EQ(AddUniqueCharFormat(list, reserved, false), 3u);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(AddUniqueCharFormat(list, Font(-200), true), 2u) << "findOnly still finds";
}

TEST(FormatInterning, FindOnlyOnAnEmptyListGivesZeroAndAddsNothing) {
  std::vector<ParagraphFormatRecord> paras;
  ParagraphFormatRecord p;
  InitParagraphFormat(&p, nullptr);
  EXPECT_EQ(AddUniqueParagraphFormat(paras, p, true), 0u);
  EXPECT_TRUE(paras.empty());
  EXPECT_EQ(AddUniqueParagraphFormat(paras, p, false), 1u);

  std::vector<CellFormatRecord> cells;
  EXPECT_EQ(AddUniqueCellFormat(cells, DefaultCellFormat(), true), 0u);
  EXPECT_EQ(AddUniqueCellFormat(cells, DefaultCellFormat(), false), 1u);
  // The import default differs from the plain one in its row flags, so it needs an entry of its
  // own; the plain one must still resolve to 1 afterwards.
  EXPECT_EQ(AddUniqueCellFormat(cells, ImportDefaultCellFormat(), false), 2u);
  EXPECT_EQ(AddUniqueCellFormat(cells, DefaultCellFormat(), false), 1u);
}

// The position fills the high half and the kind the low half: Stop(720, 1) is 0x02D00001.
// Comparing packed values therefore orders stops by position first.
u32 Stop(u32 position, u32 kind) { return (position << 16) | kind; }

TEST(TabStops, AddTabStopReplacesInsertsOrAppendsByPosition) {
  struct Case {
    const char* name;
    u32 stop;
    bool findOnly;
    // The 1-based place of the stop in the list after the call, or 0 when a find-only search
    // misses.
    u32 expected;
    std::vector<u32> after;
  };
  // Sorted by position, as the insertion cases need. A stop at 1440 with kind 2 overwrites the one
  // with kind 1, because a position holds one stop.
  const std::vector<u32> base = {Stop(720, 1), Stop(1440, 1)};
  const Case cases[] = {
      {"same position, other kind", Stop(1440, 2), false, 2, {Stop(720, 1), Stop(1440, 2)}},
      {"between", Stop(1000, 1), false, 2, {Stop(720, 1), Stop(1000, 1), Stop(1440, 1)}},
      {"after the last", Stop(2000, 1), false, 3, {Stop(720, 1), Stop(1440, 1), Stop(2000, 1)}},
      {"before the first", Stop(100, 3), false, 1, {Stop(100, 3), Stop(720, 1), Stop(1440, 1)}},
      {"equal entry", Stop(720, 1), false, 1, base},
      {"equal entry, find only", Stop(1440, 1), true, 2, base},
      {"absent, find only", Stop(1000, 1), true, 0, base},
  };
  for (const Case& c : cases) {
    // AddTabStop edits the list in place, so each case starts from a new copy.
    std::vector<u32> list = base;
    EXPECT_EQ(AddTabStop(list, c.stop, c.findOnly), c.expected) << c.name;
    EXPECT_EQ(list, c.after) << c.name;
  }
  std::vector<u32> empty;
  EXPECT_EQ(AddTabStop(empty, Stop(5, 1), false), 1u);
}

TEST(ParagraphFormatDefaults, InitParagraphFormatWritesTheNamedBytesOnly) {
  ParagraphFormatRecord p;
  p.SetU16(para_format_record::kFlags, 0x8000);  // the caller's own field stays
  InitParagraphFormat(&p, nullptr);
  EXPECT_EQ(p.U16(para_format_record::kFlags), 0x8000u);
  EXPECT_EQ(p.U16(para_format_record::kLineSpacing), 100u);
  EXPECT_EQ(p.U16(para_format_record::kBorderFlags), 0x0220u);
  EXPECT_EQ(p.U8(para_format_record::kBorderWidth), 15u);
  EXPECT_EQ(p.U32(para_format_record::kExtension), 1u);
  EXPECT_EQ(p.U32(para_format_record::kBorderColor), kColorAuto);
  EXPECT_EQ(p.U32(para_format_record::kBackgroundColor), kColorNoBackground);
  // A stop is checked byte by byte: 00, the kind 01, then FF 7F, which is position 0x7FFF with its
  // low byte first.
  for (size_t k = 0; k < para_format_record::kTabCount; ++k) {
    const u8* t = p.data() + para_format_record::kTabs + 4 * k;
    EXPECT_EQ(t[0], 0x00) << "stop " << k;
    EXPECT_EQ(t[1], 0x01) << "stop " << k;
    EXPECT_EQ(t[2], 0xFF) << "stop " << k;
    EXPECT_EQ(t[3], 0x7F) << "stop " << k;
  }
  EXPECT_EQ(p.U8(para_format_record::kOutlineLevel), 0u);

  u8 tabs[para_format_record::kTabBytes];
  // A different value in each byte makes a shifted or shortened copy visible. The second Init call
  // must replace the default stops written by the first.
  for (size_t i = 0; i < sizeof tabs; ++i) tabs[i] = static_cast<u8>(i);
  InitParagraphFormat(&p, tabs);
  EXPECT_EQ(std::memcmp(p.data() + para_format_record::kTabs, tabs, sizeof tabs), 0);
}

TEST(ParagraphFormatDefaults, InitHostParagraphFormatUsesThreeByteStops) {
  u8 host[host_para_format::kSize] = {};
  InitHostParagraphFormat(host, nullptr);
  // Two fields read as one word: the low half 0x0064 is the line spacing of 100 and the high half
  // 0x0220 the border flags.
  EXPECT_EQ(LoadU32(host + host_para_format::kLineSpacing), 0x02200064u);
  EXPECT_EQ(host[host_para_format::kBorderWidth], 15);
  for (size_t k = 0; k < host_para_format::kTabCount; ++k) {
    // The host's stop is the kind byte followed by a 16-bit position. It lacks the leading zero
    // byte of the in-memory stop, hence the step of 3 instead of 4.
    const u8* t = host + host_para_format::kTabs + 3 * k;
    EXPECT_EQ(t[0], 1) << "stop " << k;
    EXPECT_EQ(LoadU16(t + 1), 0x7FFFu) << "stop " << k;
  }
}

TEST(ParagraphFormatDefaults, CopyParagraphFormatCopiesAndASelfCopyKeepsOnlyTheDefaults) {
  ParagraphFormatRecord from;
  // Bytes 0 to 31 become 0xA0 to 0xBF, so none of the bytes expected to be zero below starts out
  // as zero.
  for (size_t i = 0; i < from.bytes.size(); ++i) from.bytes[i] = static_cast<u8>(0xA0 + i);
  ParagraphFormatRecord to;
  EXPECT_EQ(CopyParagraphFormat(&to, &from), &to);
  EXPECT_EQ(to, from);

  ParagraphFormatRecord self = from;
  // With one record as source and destination, the defaults overwrite values that would otherwise
  // be copied. Bytes 0 to 11 and 24 to 31 end as zero, the line and border fields hold their
  // defaults, and bytes 18 to 23 and those from 32 on keep their old values.
  CopyParagraphFormat(&self, &self);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(self.bytes[i], 0) << "byte " << i;
  EXPECT_EQ(self.U32(para_format_record::kLineAndBorder), 0x02200064u);
  EXPECT_EQ(self.U16(para_format_record::kBorderWidth), 15u);
  for (size_t i = 24; i < 32; ++i) EXPECT_EQ(self.bytes[i], 0) << "byte " << i;
  for (size_t i = 18; i < 24; ++i) EXPECT_EQ(self.bytes[i], from.bytes[i]) << "byte " << i;
  for (size_t i = 32; i < self.bytes.size(); ++i) EXPECT_EQ(self.bytes[i], from.bytes[i]) << "byte " << i;
}

TEST(CellFormatDefaults, GrowthDefaultAndImportDefaultDifferInRowFlagsOnly) {
  const CellFormatRecord d = DefaultCellFormat();
  EXPECT_EQ(d.U32(cell_format::kShading), kColorNoBackground);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(d.U32(cell_format::kBorderColors + 4 * k), kColorAuto);
  EXPECT_EQ(d.U8(cell_format::kRowFlags), 0u);
  // The shading and the four border colours each hold a marker with a single non-zero byte, which
  // makes five. A stray value in any other field would raise the count.
  size_t nonZero = 0;
  for (u8 b : d.bytes) nonZero += b != 0;
  EXPECT_EQ(nonZero, 5u) << "one byte per colour marker";
  CellFormatRecord i = ImportDefaultCellFormat();
  EXPECT_EQ(i.U8(cell_format::kRowFlags), 5u);
  // With the row flags cleared the two records must be equal, which proves that no other byte
  // differs.
  i.SetU8(cell_format::kRowFlags, 0);
  EXPECT_EQ(i, d);
}

TEST(FormatRuns, ClearFieldAttributesZeroesExactlyTheFieldBytes) {
  FormatRun run;
  run.bytes.fill(0xEE);
  run.ClearFieldAttributes();
  for (size_t i = 0; i < run.bytes.size(); ++i) {
    // Twelve bytes in three groups. The filler 0xEE must survive right beside them, for example at
    // 15, 20, 25, 27, 29 and 37.
    const bool field = (i >= 16 && i <= 19) || i == 26 || (i >= 30 && i <= 36);
    EXPECT_EQ(run.bytes[i], field ? 0 : 0xEE) << "byte " << i;
  }
}

}  // namespace
