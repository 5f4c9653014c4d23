// The charset table, decoding by code page, symbol characters and locale names.
#include "foundation/codepages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qo {
namespace {

struct Row {
  u32 codePage;
  u32 bit;
  u8 charset;
  // A string and not a pointer, so that the suffixes are compared by their characters.
  std::u16string suffix;
};

TEST(Charsets, TableRows) {
  // The order is part of what is checked, because the searches report row numbers and take the
  // first match: charset 77 is row 15 and charset 1 is row 17.
  const Row rows[] = {
      {1252, 0x00000001, 0, u" Western"},    {1250, 0x00000002, 238, u" CE"},
      {1251, 0x00000004, 204, u" Cyr"},      {1253, 0x00000008, 161, u" Greek"},
      {1254, 0x00000010, 162, u" Tur"},      {1255, 0x00000020, 177, u" (Hebrew)"},
      {1256, 0x00000040, 178, u" (Arabic)"}, {1257, 0x00000080, 186, u" Baltic"},
      {1258, 0x00000100, 163, u" (Vietnamese)"}, {874, 0x00010000, 222, u" (Thai)"},
      {932, 0x00020000, 128, u""},  {936, 0x00040000, 134, u""},  {949, 0x00080000, 129, u""},
      {950, 0x00100000, 136, u""},  {1361, 0x00200000, 130, u""}, {10000, 0x20000000, 77, u""},
      {42, 0x80000000, 2, u""},     {0, 0, 1, u""},
  };
  // Stops the test on a mismatch, since the loop would otherwise index past the end of rows.
  ASSERT_EQ(kCharsetRowCount, std::size(rows));
  for (u32 i = 0; i < kCharsetRowCount; ++i) {
    EXPECT_EQ(kCharsetTable[i].codePage, rows[i].codePage) << "row " << i;
    EXPECT_EQ(kCharsetTable[i].signatureBit, rows[i].bit) << "row " << i;
    EXPECT_EQ(kCharsetTable[i].charset, rows[i].charset) << "row " << i;
    EXPECT_EQ(std::u16string(kCharsetTable[i].suffix), rows[i].suffix) << "row " << i;
  }
}

TEST(Charsets, Searches) {
  EXPECT_EQ(CharsetToCodePage(2), 42u);
  EXPECT_EQ(CharsetToCodePage(1), 0u);
  EXPECT_EQ(CharsetToCodePage(204), 1251u);
  // An unknown charset gives 0, the same answer as charset 1, so a caller cannot tell the two
  // apart by the result.
  EXPECT_EQ(CharsetToCodePage(99), 0u);
  // Row 42 does have a bit in the table, 0x80000000, but this direction does not report it. The
  // search by signature further down does find that row.
  EXPECT_EQ(CodePageToSignatureBit(42), 0u);
  EXPECT_EQ(CodePageToSignatureBit(0), 0u);
  EXPECT_EQ(CodePageToSignatureBit(0xFFFFFFFF), 0u);
  EXPECT_EQ(CodePageToSignatureBit(10000), 0x20000000u);

  u32 codePage = 0, bit = 0, row = 0;
  u8 charset = 0;
  // The mask holds the bits of 932 (0x00020000) and 1251 (0x00000004). 1251 comes first in the
  // table and wins, and bit receives only the matching bit 4, not the whole mask.
  ASSERT_TRUE(FindCharsetBySignature(0x00020004, &codePage, &charset, &bit));
  EXPECT_EQ(codePage, 1251u);
  EXPECT_EQ(charset, 204);
  EXPECT_EQ(bit, 4u);
  ASSERT_TRUE(FindCharsetBySignature(0x80000000, &codePage, &charset, nullptr));
  EXPECT_EQ(charset, 2);
  // The last row has the signature bit 0, which must not count as a match for an empty mask.
  EXPECT_FALSE(FindCharsetBySignature(0, &codePage, &charset, &bit));
  // 0x200 belongs to no row. The output pointers may be null here, as some are in the successful
  // searches.
  EXPECT_FALSE(FindCharsetBySignature(0x00000200, nullptr, nullptr, nullptr));

  ASSERT_TRUE(LookupCharsetRow(77, &codePage, &row));
  EXPECT_EQ(codePage, 10000u);
  EXPECT_EQ(row, 15u);
  ASSERT_TRUE(LookupCharsetRow(1, nullptr, &row));
  EXPECT_EQ(row, 17u);
  EXPECT_FALSE(LookupCharsetRow(3, &codePage, &row));
}

TEST(Charsets, InstalledBitsCoverEveryCodePageRow) {
  u32 all = 0;
  for (u32 i = 0; i < kCodePageRowCount; ++i) all |= kCharsetTable[i].signatureBit;
  EXPECT_EQ(GetInstalledCodePageBits(), all);
}

TEST(Charsets, RightToLeftRanges) {
  // Mostly values on both sides of a range's edge: 0x058F is outside and 0x0590 inside, 0x077F
  // inside and 0x0780 outside, 0xFEFE inside and 0xFEFF outside. 0 means that the character is in
  // no right-to-left range.
  const struct {
    char16_t c;
    u8 charset;
  } cases[] = {{0x0041, 0},   {0x058F, 0},   {0x0590, 177}, {0x05D0, 177}, {0x05FF, 177}, {0x0627, 178},
               {0x077F, 178}, {0x0780, 0},   {0x08A0, 178}, {0xFB1D, 177}, {0xFDCF, 178}, {0xFDD0, 0},
               {0xFDF0, 178}, {0xFEFE, 178}, {0xFEFF, 0},   {0xFFFF, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetRtlCharset(c.c), c.charset) << std::hex << static_cast<u32>(c.c);
}

TEST(Charsets, UnicodeToCp1252) {
  EXPECT_EQ(UnicodeToCp1252(0x20AC), 0x80);
  EXPECT_EQ(UnicodeToCp1252(0x0178), 0x9F);
  EXPECT_EQ(UnicodeToCp1252(0x00E9), 0xE9);
  // 0x81 is a hole in the page and maps to itself. A character that the page lacks, such as
  // 0x0100, gives 0.
  EXPECT_EQ(UnicodeToCp1252(0x0081), 0x81);
  EXPECT_EQ(UnicodeToCp1252(0x0100), 0);
  // Every one of the 27 agrees with the decoding table.
  const char16_t* table = Windows1252Table();
  // The loop covers all 32 positions. For the five holes the table holds b itself, and the way
  // back must return b as well.
  for (int b = 0x80; b < 0xA0; ++b) EXPECT_EQ(UnicodeToCp1252(table[b]), b) << b;
}

// Outside 0x80..0x9F the page is Latin-1, and its five holes keep their own values.
TEST(Charsets, Windows1252TableOutsideTheHighControls) {
  const char16_t* table = Windows1252Table();
  for (int b = 0; b < 256; ++b) {
    // 32 positions less the five holes leaves the 27 that stand for characters above 0xFF.
    if (b >= 0x80 && b < 0xA0 && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) {
      EXPECT_GT(table[b], 0xFF) << b;
    } else {
      EXPECT_EQ(table[b], b) << b;
    }
  }
}

std::u16string Decode(const std::string& bytes, i32 length, u32 codePage, bool* ok) {
  // Starts with text in it, so a failed or empty decode that does not clear the output shows up in
  // the comparison.
  std::u16string out = u"junk";
  CHeapBuffer scratch;
  *ok = MultiByteToWideByCodePage(scratch, out, reinterpret_cast<const u8*>(bytes.data()), length, codePage);
  return out;
}

TEST(CodePages, Decodes) {
  const struct {
    const char* name;
    // Inputs with a NUL inside are built with an explicit length, because a plain literal would
    // end at the first NUL.
    std::string bytes;
    // -1 reads up to the terminator, which is not part of the result. An empty text fails that way
    // but succeeds with length 0. For page 1200 the length is in bytes: 5 gives two units, and the
    // odd byte is dropped.
    i32 length;
    u32 codePage;
    bool ok;
    std::u16string expected;
  } cases[] = {
      {"1252 euro and hole", "\x80\x81", 2, 1252, true, u"\u20AC\u0081"},
      {"42 as 1252", "\x80\x81", 2, 42, true, u"\u20AC\u0081"},
      {"932", "\x82\xA0", 2, 932, true, u"\u3042"},
      {"unknown page", "abc", 3, 12345, false, u""},
      {"1250 undefined byte", "\x81", 1, 1250, true, u"\uFFFD"},
      {"ANSI page 0", "\x80", 1, 0, true, u"\u20AC"},
      {"NUL-terminated", std::string("ab\0c", 4), -1, 1252, true, u"ab"},
      {"NUL-terminated empty fails", std::string("\0", 1), -1, 1252, false, u""},
      {"length 0", "ab", 0, 1250, true, u""},
      {"1200 odd length", std::string("A\0B\0C", 5), 5, 1200, true, u"AB"},
      {"1200 NUL-terminated", std::string("A\0B\0\0\0", 6), -1, 1200, true, u"AB"},
      {"utf-8", "\xC3\xA9", 2, 65001, true, u"\u00E9"},
  };
  for (const auto& c : cases) {
    bool ok = false;
    EXPECT_EQ(Decode(c.bytes, c.length, c.codePage, &ok), c.expected) << c.name;
    EXPECT_EQ(ok, c.ok) << c.name;
  }
}

TEST(CodePages, UnalignedUtf16) {
  // With the array aligned to 4, bytes + 1 is certain to be an odd address. From there the units
  // are h, i and a terminator, low byte first.
  alignas(4) u8 bytes[8] = {0, 'h', 0, 'i', 0, 0, 0, 0};
  std::u16string out;
  CHeapBuffer scratch;
  ASSERT_TRUE(MultiByteToWideByCodePage(scratch, out, bytes + 1, -1, 1200));
  EXPECT_EQ(out, u"hi");
}

TEST(CodePages, DecodeCodePageRefusesLengthsBeyondSigned) {
  std::u16string out = u"x";
  const u8 bytes[2] = {'a', 0};
  // 0x80000000 does not fit the signed length of the decoder and would turn negative. It must be
  // refused, and the old text in out is still cleared.
  EXPECT_FALSE(DecodeCodePage(out, bytes, 0x80000000u, 1252));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(DecodeCodePage(out, bytes, 1, 1252));
  EXPECT_EQ(out, u"a");
}

TEST(SymbolChars, Encodes) {
  const struct {
    char16_t c;
    u32 codePage;
    // A character with a byte in the page becomes 0xF000 plus that byte: 0x0410 is 0xC0 in 1251
    // and gives 0xF0C0. Without one it becomes 0xF020, as 0x0410 does in 1252. 0x00FF keeps its
    // low byte even though 1251 has another character there. Values ending in a control code lose
    // the 0xF000, so 0xF005 gives 0x0005.
    char16_t expected;
  } cases[] = {
      {u'A', 0, 0xF041},     {0xF0A7, 1252, 0xF0A7}, {0x20AC, 1252, 0xF080}, {0x00E9, 1252, 0xF0E9},
      {0x0100, 1252, 0xF020}, {0x0100, 0, 0xF020},   {0xF005, 0, 0x0005},   {0xF100, 0, 0xF020},
      {0xF000, 0, 0xF020},   {0x0005, 0, 0x0005},    {0x0000, 0, 0xF020},   {0x0410, 1251, 0xF0C0},
      {0x0410, 1252, 0xF020}, {0x3042, 932, 0xF020}, {0x00FF, 1251, 0xF0FF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeSymbolChar(c.c, c.codePage), c.expected) << std::hex << static_cast<u32>(c.c) << " in " << std::dec << c.codePage;
  }
}

TEST(CodePages, EncodeCutsAtWholeCharacters) {
  const struct {
    std::u16string text;
    u32 codePage;
    // The limit counts encoded bytes, not characters. In 932 the letter and two kana need 1 + 2 +
    // 2 = 5 bytes, so a limit of 4 stops after 3. In UTF-8 the surrogate pair takes 4 bytes, so
    // with the letter it fits into 5 but not into 4.
    size_t maxBytes;
    std::string expected;
  } cases[] = {
      {u"a.png", 1252, 0xFFFF, "a.png"},
      {u"caf\u00E9", 1252, 0xFFFF, "caf\xE9"},
      {u"\u0410", 1252, 0xFFFF, "?"},
      {u"abcdef", 1252, 4, "abcd"},
      {u"a\u3042\u3044", 932, 4, "a\x82\xA0"},  // the second kana would pass 4 bytes
      {u"a\U0001F600b", 65001, 4, "a"},           // a surrogate pair is not split
      {u"a\U0001F600b", 65001, 5, "a\xF0\x9F\x98\x80"},
      {u"", 1252, 10, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCodePage(c.text, c.codePage, c.maxBytes), c.expected) << c.codePage << " " << c.maxBytes;
  }
}

TEST(Locales, Names) {
  const struct {
    u16 id;
    std::u16string name;
  } cases[] = {{0x0409, u"en-US"}, {0x0804, u"zh-CN"}, {0x0404, u"zh-TW"}, {0x081A, u"sr-Latn-CS"}};
  for (const auto& c : cases) {
    std::u16string out;
    EXPECT_TRUE(LcidToLocaleName(c.id, out)) << std::hex << c.id;
    EXPECT_EQ(out, c.name);
    EXPECT_EQ(LocaleNameToLcid(c.name), c.id);
  }
  std::u16string out = u"x";
  // No name exists for this id. The call fails and clears the x that out held before.
  EXPECT_FALSE(LcidToLocaleName(0x7C09, out));
  EXPECT_TRUE(out.empty());
  // 0 is the answer for a name without an id.
  EXPECT_EQ(LocaleNameToLcid(u"x-none"), 0u);
}

}  // namespace
}  // namespace qo
