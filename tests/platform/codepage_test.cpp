// Byte decoding and encoding through the code-page calls.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/codepage_tables.h"
#include "platform/lasterror.h"

namespace {

// Asks for the length first with a null buffer, then converts into exactly that many UTF-16 units,
// so the two calls are also checked against each other. A result of zero or less becomes the
// marker "<fail>", which no case expects as decoded text. Empty input gives zero as well, so it
// comes back as the marker and not as an empty string.
std::u16string Decode(u32 codePage, const std::string& bytes, u32 flags = 0) {
  const int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return u"<fail>";
  std::u16string out(static_cast<size_t>(n), u'\0');
  EXPECT_EQ(n, MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n));
  return out;
}

// The strings are built from plain literals, which end at the first NUL, so a row with a zero byte
// would need an explicit length.
struct DecodeCase {
  const char* name;
  u32 codePage;
  std::string bytes;
  std::u16string expected;
};

TEST(CodePage, DecodesByPage) {
  // A literal is split, as in "\x82" "A", where the next letter would otherwise be read as another
  // hex digit. In the UTF-8 rows C3 lacks its continuation byte, so it becomes one U+FFFD and the
  // "(" after it survives, while the cut pair E2 82 becomes a single U+FFFD. For ED A0 80 the
  // second byte is not allowed after ED, so each of the three bytes is replaced separately.
  const DecodeCase cases[] = {
      {"1252 euro and hole", 1252, "\x80\x81\x8D\x8F\x90\x9D", u"\u20AC\u0081\u008D\u008F\u0090\u009D"},
      {"symbol is 1252", 42, "\x80\x81", u"\u20AC\u0081"},
      {"ACP is 1252", 0, "\x80\xE9", u"\u20AC\u00E9"},
      {"1250 defined", 1250, "\x8A\xB9", u"\u0160\u0105"},
      {"1250 undefined substituted", 1250, "a\x81z", u"a\uFFFDz"},
      {"1251", 1251, "\xC0\xFF", u"\u0410\u044F"},
      {"1253", 1253, "\xC1", u"\u0391"},
      {"1255 marks not composed", 1255, "\xE0\xC8", u"\u05D0\u05B8"},
      {"1258 marks not composed", 1258, "a\xEC", u"a\u0301"},
      {"874", 874, "\xA1", u"\u0E01"},
      {"mac roman", 10000, "\x80\xA5", u"\u00C4\u2022"},
      {"mac roman increment and logo", 10000, "\xC6\xF0\xDB", u"\u2206\uF8FF\u20AC"},
      {"932 hiragana", 932, "\x82\xA0", u"\u3042"},
      {"932 bad trail substituted", 932, "\x82" "A", u"\uFFFDA"},
      {"932 cut lead at end", 932, "a\x82", u"a\uFFFD"},
      {"936", 936, "\xC4\xE3", u"\u4F60"},
      {"949", 949, "\xB0\xA1", u"\uAC00"},
      {"950", 950, "\xA4\xA4", u"\u4E2D"},
      {"utf-8 supplementary", 65001, "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"utf-8 bad bytes", 65001, "a\xC3(\xE2\x82", u"a\uFFFD(\uFFFD"},
      {"utf-8 surrogate encoded", 65001, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(Decode(c.codePage, c.bytes), c.expected) << c.name;
}

// ASCII decodes eight bytes at a time: a multi-byte or a bad sequence at every offset
// of the stretches before and after it.
TEST(CodePage, Utf8AsciiStretchesEndAnywhere) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string expected;
  };
  const Case inserts[] = {{"two bytes", "\xC3\xA9", u"\u00E9"},
                          {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
                          {"a bad byte", "\xFF", u"\uFFFD"},
                          {"a cut sequence", "\xE2\x82", u"\uFFFD"}};
  for (const Case& c : inserts) {
    // Twenty lengths cover every offset within an eight-byte block at least twice, with up to two
    // whole blocks before the insert.
    for (size_t before = 0; before < 20; ++before) {
      // The lengths lie around the block size: nothing, one byte, one short of a block, a whole
      // block, one more, and two blocks plus one.
      for (size_t after : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{17}}) {
        std::string bytes;
        std::u16string expected;
        for (size_t i = 0; i < before; ++i) {
          bytes.push_back(static_cast<char>('a' + i % 26));
          expected.push_back(static_cast<char16_t>('a' + i % 26));
        }
        bytes += c.bytes;
        expected += c.expected;
        // These are the highest ASCII values, right below the 0x80 that ends a stretch. 0x7F is
        // not a continuation byte either, so the cut sequence before it still gives just one
        // U+FFFD.
        for (size_t i = 0; i < after; ++i) {
          bytes.push_back(static_cast<char>(0x7F - i));  // DEL and down
          expected.push_back(static_cast<char16_t>(0x7F - i));
        }
        EXPECT_EQ(Decode(65001, bytes), expected) << c.name << ", " << before << " bytes before, " << after << " after";
      }
    }
  }
}

TEST(CodePage, JohabDecodes) {
  // 0x8861 is the first Hangul syllable in Johab.
  EXPECT_EQ(Decode(1361, "\x88\x61"), u"\uAC00");
}

TEST(CodePage, UnknownPageFails) {
  // Cleared first so that an error left by an earlier call cannot satisfy the check below.
  SetLastError(0);
  // Filled with a marker so that a write to the buffer by the failing call would show.
  char16_t out[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(0, MultiByteToWideChar(12345, 0, "abc", 3, out, 4));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(out[0], u'x');
  EXPECT_FALSE(IsValidCodePage(12345));
  EXPECT_FALSE(IsValidCodePage(1200));
  // Page 0 is accepted for decoding, where it means the ANSI page, but it does not count as a
  // valid page number.
  EXPECT_FALSE(IsValidCodePage(0));
}

TEST(CodePage, ValidPages) {
  for (u32 cp : {1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 874u, 932u, 936u, 949u, 950u, 1361u,
                 10000u, 42u, 65001u}) {
    EXPECT_TRUE(IsValidCodePage(cp)) << cp;
  }
  EXPECT_EQ(GetACP(), 1252u);
}

TEST(CodePage, StrictFlagRefusesBadBytes) {
  // Without the flag the undefined byte 0x81 turns into U+FFFD; with it the whole call fails. The
  // defined byte 0x8A must pass under the same flag.
  EXPECT_EQ(Decode(1250, "\x81", MB_ERR_INVALID_CHARS), u"<fail>");
  EXPECT_EQ(Decode(1250, "\x8A", MB_ERR_INVALID_CHARS), u"\u0160");
}

// Found by fuzzing: glibc's CP949 consumes the pair A2 E8 before refusing it, and
// the step over the bad byte then sent iconv past the end of the input.
TEST(CodePage, BadPairConsumedByTheConverterEndsTheInput) {
  const unsigned char bytes[] = {0xA2, 0xE8};
  // A private copy of exactly the input's size, so that the sanitizer sees an overread.
  std::unique_ptr<char[]> exact(new char[sizeof bytes]);
  std::memcpy(exact.get(), bytes, sizeof bytes);
  const std::string input(exact.get(), sizeof bytes);
  // This call has to read the heap block itself, since the string made from it has its own storage
  // with a terminator after the data. Both bytes together give one replacement character, hence
  // the length 1.
  EXPECT_EQ(MultiByteToWideChar(949, 0, exact.get(), sizeof bytes, nullptr, 0), 1);
  EXPECT_EQ(Decode(949, input), u"\uFFFD");
  EXPECT_EQ(Decode(949, input, MB_ERR_INVALID_CHARS), u"<fail>");
  // A valid pair in front makes sure that the bad pair is also handled when it is not at the
  // start, and that the text before it is kept.
  EXPECT_EQ(Decode(949, "\xB0\xA1" + input), u"\uAC00\uFFFD");
}

TEST(CodePage, NulTerminatedAndBufferRules) {
  char16_t out[8] = {};
  // Length -1 means up to and including the terminator, so "ab" gives three units.
  EXPECT_EQ(3, MultiByteToWideChar(1252, 0, "ab", -1, out, 8));
  // The length is explicit on both sides because a string built from the bare literal would stop
  // before the NUL.
  EXPECT_EQ(std::u16string(out, 3), std::u16string(u"ab\0", 3));
  SetLastError(0);
  EXPECT_EQ(0, MultiByteToWideChar(1252, 0, "abc", 3, out, 2));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // A length of zero is refused even with a buffer supplied.
  EXPECT_EQ(0, MultiByteToWideChar(1252, 0, "abc", 0, out, 8));
}

// The checked-in tables are exactly what their generator writes, so a hand edit or a
// stale table is caught.
TEST(CodePage, TablesMatchTheirGenerator) {
  // An empty program shows whether the interpreter runs at all, so a machine without it skips the
  // test and does not report stale tables.
  if (std::system("/usr/bin/python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const std::string command = std::string("/usr/bin/python3 ") + ZV_SOURCE_DIR + "/scripts/gen-codepage-tables.py --check";
  // The value is the raw wait status, which is zero only if the command ran and exited with 0.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(CodePage, SingleBytePagesKeepAsciiBelow0x80) {
  for (const SingleByteCodePage& page : SingleByteCodePages()) {
    for (int b = 0; b < 0x80; ++b) EXPECT_EQ(page.table[b], b) << page.codePage;
  }
}

// The flag in the last field is what the call must report about having put in the default
// character.
struct EncodeCase {
  const char* name;
  u32 codePage;
  std::u16string text;
  std::string expected;
  bool usedDefault;
};

TEST(CodePage, Encodes) {
  // U+0100 has no place in 1252 and must become "?", not the similar letter "A". The lone
  // surrogate gives a single "?" and leaves both neighbours as they are.
  const EncodeCase cases[] = {
      {"1252 euro", 1252, u"\u20AC", "\x80", false},
      {"1252 no best fit", 1252, u"\u0100", "?", true},
      {"1250", 1250, u"\u0160", "\x8A", false},
      {"932", 932, u"\u3042", "\x82\xA0", false},
      {"932 unmappable", 932, u"\u0E01", "?", true},
      {"936 lone surrogate", 936, u"a\xD800" u"b", "a?b", true},
  };
  for (const EncodeCase& c : cases) {
    // Reset for each row so that a flag set by one case cannot carry over to the next.
    BOOL used = 0;
    char out[16] = {};
    const int n = WideCharToMultiByte(c.codePage, 0, c.text.data(), static_cast<int>(c.text.size()), out, 16,
                                      nullptr, &used);
    // A failed call gives an empty string here, which no row expects, and a negative count never
    // becomes a huge size.
    EXPECT_EQ(std::string(out, n > 0 ? static_cast<size_t>(n) : 0), c.expected) << c.name;
    EXPECT_EQ(used != 0, c.usedDefault) << c.name;
  }
}

TEST(CodePage, EncodesUtf8) {
  // The text has a two-byte character, a surrogate pair and a lone low surrogate. They encode to
  // 2, 4 and 3 bytes, the last being U+FFFD as EF BF BD.
  const std::u16string text = u"\u00E9\U0001F600\xDC00";
  char out[16] = {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out, 16, nullptr, nullptr);
  EXPECT_EQ(std::string(out, static_cast<size_t>(n)), "\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD");
  BOOL used = 0;
  // UTF-8 has no default character to report, so asking for the flag makes the call fail even for
  // text that encodes well.
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, text.data(), 1, out, 16, nullptr, &used));
}

TEST(CodePage, TranslatesCharsetInfo) {
  CHARSETINFO info{};
  ASSERT_TRUE(TranslateCharsetInfo(128, &info, TCI_SRCCHARSET));
  EXPECT_EQ(info.ciACP, 932u);
  EXPECT_EQ(info.fs.fsCsb[0], 0x20000u);
  ASSERT_TRUE(TranslateCharsetInfo(1256, &info, TCI_SRCCODEPAGE));
  EXPECT_EQ(info.ciCharset, 178u);
  // Bits 2 and 17 are both set. Bit 17 alone would stand for charset 128, as the first lookup
  // shows, so 204 proves that bit 2 won.
  ASSERT_TRUE(TranslateCharsetInfo(0x00020004, &info, TCI_SRCFONTSIG));
  EXPECT_EQ(info.ciCharset, 204u);  // the lowest bit decides
  // The output is not checked after a refusal; the last three calls only need to return false for
  // values without an entry.
  EXPECT_FALSE(TranslateCharsetInfo(77, &info, TCI_SRCCHARSET));
  EXPECT_FALSE(TranslateCharsetInfo(1, &info, TCI_SRCCHARSET));
  EXPECT_FALSE(TranslateCharsetInfo(0x200, &info, TCI_SRCFONTSIG));
}

}  // namespace
