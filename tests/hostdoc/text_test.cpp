// Block text: the repair option and 8-bit text.
#include <gtest/gtest.h>

#include "fixtures.h"

namespace {

using namespace qo;

// The same block is parsed twice, with and without kParseRepairText: the first text must equal
// out, the second must give in back untouched.
TEST(BlockText, RepairTable) {
  struct Case {
    const char* name;
    std::u16string in;
    std::u16string out;
  };
  // One U+FDD0 replaces one UTF-16 unit, so the length does not change. 0xDBFF 0xDFFF is a
  // well-formed pair, but it encodes the noncharacter 0x10FFFF, so both units go. In "two highs"
  // the first has no low surrogate after it, while the second pairs with 0xDC00 and stays.
  // Literals are split where a following B or a would be read as one more hex digit.
  const Case cases[] = {
      {"lone high surrogate", u"A\xD83D" u"B", u"A\xFDD0" u"B"},
      {"valid pair", u"A\xD83D\xDE00" u"B", u"A\xD83D\xDE00" u"B"},
      {"pair for U+10FFFF", u"\xDBFF\xDFFF", u"\xFDD0\xFDD0"},
      {"pair for U+1FFFE", u"\xD83F\xDFFE" u"x", u"\xFDD0\xFDD0" u"x"},
      {"lone low surrogate", u"\xDC00" u"a", u"\xFDD0" u"a"},
      {"high surrogate last", u"ab\xD800", u"ab\xFDD0"},
      {"two highs", u"\xD800\xD801\xDC00", u"\xFDD0\xD801\xDC00"},
      {"U+FFFE and U+FFFF", u"\xFFFE\xFFFF", u"\xFDD0\xFDD0"},
      {"U+FDEF", u"a\xFDEF", u"a\xFDD0"},
      {"U+FDD1 note mark", u"\xFDD1", u"\xFDD0"},
      {"U+FDF0 kept", u"\xFDF0", u"\xFDF0"},
  };
  for (const Case& c : cases) {
    const auto block = fx::MakeBlock(fx::SimpleBlock(c.in));
    const auto before = block;
    CBlockReader r;
    r.Parse(block.data(), block.data() + block.size(), kParseRepairText);
    EXPECT_EQ(std::u16string(r.text, r.charCount), c.out) << c.name;
    // The terminating zero lies just past charCount and is not counted in it.
    EXPECT_EQ(r.text[r.charCount], 0) << c.name;
    EXPECT_EQ(block, before) << c.name << ": the block's own bytes stay as they were";
    CBlockReader plain;
    plain.Parse(block.data(), block.data() + block.size(), 0);
    EXPECT_EQ(std::u16string(plain.text, plain.charCount), c.in) << c.name;
  }
}

}  // namespace

namespace {

using namespace qo;

// The placeholder has one x per byte, so a length taken from it also fits the 8-bit text that
// replaces it.
fx::BlockLayout EightBit(const std::string& bytes, i64 codePage) {
  fx::BlockLayout s = fx::SimpleBlock(std::u16string(bytes.size(), u'x'));
  s.eightBit = true;
  s.text8.assign(bytes.begin(), bytes.end());
  if (codePage >= 0) {
    s.F |= section_flag::kCodePage;
    s.sections[kSecCodePage] = fx::W().Zeros(16).U32(static_cast<u32>(codePage)).b;
  }
  return s;
}

TEST(BlockText, EightBitWithItsCodePage) {
  struct Case {
    const char* name;
    std::string bytes;
    i64 codePage;  // -1: no code page record
    std::u16string text;
    u32 readerCodePage;
  };
  // Without a record, 0x80 is still decoded as in 1252 but codePage stays 0. A record holding 0 or
  // 12345 falls back to 1252 and reports 1252.
  const Case cases[] = {
      {"1252", "a\x80\x81", 1252, u"a\x20AC\x0081", 1252},
      {"1250", "\x8A", 1250, u"\x0160", 1250},
      {"1251", "\xC0", 1251, u"\x0410", 1251},
      {"no record", "\x80", -1, u"\x20AC", 0},
      {"code page 0", "\x80", 0, u"\x20AC", 1252},
      {"invalid code page", "\x80", 12345, u"\x20AC", 1252},
      {"empty text", "", 1250, u"", 1250},
  };
  for (const Case& c : cases) {
    const auto block = fx::MakeBlock(EightBit(c.bytes, c.codePage));
    CBlockReader r;
    r.Parse(block.data(), block.data() + block.size(), 0);
    EXPECT_EQ(r.charWidth, 1u) << c.name;
    EXPECT_EQ(std::u16string(r.text, r.charCount), c.text) << c.name;
    EXPECT_EQ(r.codePage, c.readerCodePage) << c.name;
    EXPECT_EQ(r.parsedSize, block.size()) << c.name;
  }
}

// In code page 932 these two bytes are one character, so the decoded text is shorter than the two
// characters the block declares.
TEST(BlockText, DoubleByteTextThatShrinksIsRefused) {
  const auto block = fx::MakeBlock(EightBit("\x82\xA0", 932));
  CBlockReader r;
  try {
    r.Parse(block.data(), block.data() + block.size(), 0);
    ADD_FAILURE() << "accepted";
  } catch (const exception& e) {
    EXPECT_EQ(e.code, kResultGeneralError);
  }
}

TEST(BlockText, AnsiFaceNameWithoutWideName) {
  auto layout = fx::SimpleBlock(u"a");
  layout.sections[kSecCharFormats] = fx::CharFormat(-200, "Caf\xE9");
  layout.sections[kSecCharFormatExt] = fx::CharFormatExt(u"");
  const auto block = fx::MakeBlock(layout);
  CBlockReader r;
  r.Parse(block.data(), block.data() + block.size(), 0);
  u8 font[char_format_record::kSize];
  ASSERT_TRUE(r.GetCharFormatFont(0, font));
  std::u16string face;
  // The face name is read as 16-bit units up to the first zero unit.
  for (size_t i = char_format_record::kFaceName; LoadU16(font + i); i += 2) face.push_back(LoadU16(font + i));
  EXPECT_EQ(face, u"Caf\xE9");
}

}  // namespace
