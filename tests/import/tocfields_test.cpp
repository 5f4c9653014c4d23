// Table-of-contents, page-number and symbol fields: the argument and switch readers,
// the TOC switches and heading text, the SYMBOL code, and what each field gives a host
// reader in the main text, a header and a footer.
#include "import/links.h"
#include "tests/import/linkfixture.h"

namespace zvtest {
namespace {

TEST(FieldArguments, ArgumentsAndSwitches) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> expected;  // "\x" for a switch, else an argument
  };
  // Reads switches while there are, else an argument, to the end.
  auto read = [](const std::u16string& text) {
    std::vector<std::u16string> out;
    const char16_t* p = text.c_str();
    std::u16string s;
    for (int guard = 0; guard < 20; ++guard) {
      if (qo::ReadFieldSwitch(p, s) != 0) {
        out.push_back(u"\\" + s);
      } else if (qo::ReadFieldArgument(p, s) != 0) {
        out.push_back(s);
      } else {
        if (*p == 0) break;
        ++p;  // a lone backslash
      }
    }
    return out;
  };
  const Case cases[] = {
      {u"  \"a b\" c", {u"a b", u"c"}},
      {u"'it\"s' x", {u"it\"s", u"x"}},
      {u"\"open", {u"open"}},
      {u"\\o \"1-3\" \\h", {u"\\o", u"1-3", u"\\h"}},
      {u"\\* MERGEFORMAT", {u"\\*", u"MERGEFORMAT"}},
      {u"\\#\"0.00\"", {u"\\#", u"0.00"}},
      {u"\\ab\"x\"", {u"\\ab", u"x"}},
      {u"\t\\l\x01x", {u"\\l", u"x"}},
      {u"a\\b c", {u"a\\b", u"c"}},
      {u"\\ ", {}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text), c.expected) << Shown(c.text);
}

TEST(TocSwitches, LevelsAndOptions) {
  struct Case {
    std::u16string arguments;
    bool accepted;
    uint32_t first, last, options;
  };
  constexpr uint32_t kDefault = qo::kTocPageNumbers | qo::kTocAfterTab;
  const Case cases[] = {
      {u"", true, 1, 9, kDefault},
      {u"\\o \"2-4\" \\h \\z \\u", true, 2, 4, kDefault | qo::kTocHyperlinks},
      {u"\\o \" 3 - 5 \"", true, 3, 5, kDefault},
      {u"\\o \"4-2\"", true, 1, 9, kDefault},
      {u"\\o 3", true, 1, 9, kDefault},
      {u"\\o \"3-3\"", true, 3, 3, kDefault},
      {u"\\o \"0-3\"", true, 1, 9, kDefault},
      {u"\\o", true, 1, 9, kDefault},
      {u"\\O \"1-2\" \\H", true, 1, 2, kDefault | qo::kTocHyperlinks},
      {u"\\n", true, 1, 9, 0},
      {u"\\n 1-1", true, 1, 9, kDefault},
      {u"\\p \" \"", true, 1, 9, qo::kTocPageNumbers},
      {u"\\p \"\t\"", true, 1, 9, kDefault},
      {u"\\c \"Figure\"", false, 0, 0, 0},
      {u"\\t \"Heading,1\" \\c", false, 0, 0, 0},
      {u"\\o \"1-3\" stray \\h", true, 1, 3, kDefault},  // an argument where a switch stood ends them
      {u"\\hz \\h", true, 1, 9, kDefault},              // so does a switch of two letters
  };
  for (const Case& c : cases) {
    qo::TocRange record;
    const bool accepted = qo::ReadTocSwitches(record, c.arguments);
    EXPECT_EQ(accepted, c.accepted) << Shown(c.arguments);
    if (!accepted || !c.accepted) continue;
    EXPECT_EQ(record.U8(qo::block_named_range::kFirstLevel), c.first) << Shown(c.arguments);
    EXPECT_EQ(record.U8(qo::block_named_range::kLastLevel), c.last) << Shown(c.arguments);
    EXPECT_EQ(record.U16(qo::block_named_range::kOptions), c.options) << Shown(c.arguments);
  }
}

TEST(TocHeading, VisibleTextOfAWholeParagraph) {
  const std::u16string text = u"x\nHe\u0001ad\u000Bing\t\uFDD0!\n";
  std::u16string out;
  qo::CollectParagraphText(out, text, 2, static_cast<uint32_t>(text.size()));
  EXPECT_EQ(out, u"Head\u000Bing\t!");
  qo::CollectParagraphText(out, text, 3, static_cast<uint32_t>(text.size()));
  EXPECT_TRUE(out.empty()) << "not from a paragraph's start";
  qo::CollectParagraphText(out, text, 0, 1);
  EXPECT_EQ(Shown(out), "x");
  EXPECT_EQ(qo::TocBookmarkName(3, 5), u"TOC_196613");
  EXPECT_EQ(qo::TocBookmarkName(1, 0x10002), u"TOC_65538") << "the entry keeps its low 16 bits";
}

TEST(SymbolField, CodesSwitchesAndCharacters) {
  struct Case {
    std::u16string arguments;
    bool symbolFont;
    uint32_t fontCodePage;
    uint32_t expected;  // the code point; 0: the field writes nothing
  };
  const Case cases[] = {
      {u"61472 \\f \"Wingdings\"", true, 0, 0xF020},
      {u"300 \\f \"Symbol\"", true, 0, 44},
      {u"0x1F \\f Symbol", true, 0, 32},
      {u"233 \\a", false, 0, 0xE9},
      {u"128", false, 1252, 0x20AC},
      {u"233", false, 0, 0xE9},  // no code page: 1252
      {u"0x263A \\u", false, 0, 0x263A},
      {u"0X263a \\U", false, 0, 0x263A},
      {u"9 \\u", false, 0, 32},
      {u"0x1F600 \\u", false, 0, 0x1F600},
      {u"0x110000 \\u", false, 0, 32},
      {u"0xFDD0 \\u", false, 0, 0xFDD0},  // the text filter makes it a space
      {u"0xB1 \\j", false, 0, 0xFF71},    // a half-width katakana byte
      {u"0x81 \\j", false, 0, 32},        // a lead byte alone
      {u"32", false, 0, 32},
      {u"300", false, 0, 32},
      {u"4294967297 \\u", false, 0, 32},  // wraps to 1
      {u"0", false, 0, 0},
      {u"x65", false, 0, 0},
      {u"\\u 65", false, 0, 0},
      {u"", false, 0, 0},
  };
  for (const Case& c : cases) {
    qo::SymbolArguments a;
    const bool read = qo::ReadSymbolArguments(c.arguments, a);
    EXPECT_EQ(read, c.expected != 0) << Shown(c.arguments);
    if (!read) continue;
    EXPECT_EQ(qo::SymbolCodePoint(a, c.symbolFont, c.fontCodePage), c.expected) << Shown(c.arguments);
  }
  qo::SymbolArguments a;
  ASSERT_TRUE(qo::ReadSymbolArguments(u"70 \\f \"Wing dings\" \\s 12 \\h \\x skipped \\a", a));
  EXPECT_EQ(a.font, u"Wing dings");
  EXPECT_EQ(a.points, 12u);
  EXPECT_EQ(a.codePage, 1252u) << "an unknown switch's argument is passed over";
  ASSERT_TRUE(qo::ReadSymbolArguments(u"70 \\s 0 \\a", a));
  EXPECT_EQ(a.codePage, 0u) << "a zero size ends the switches";
  ASSERT_TRUE(qo::ReadSymbolArguments(u"70 \\ab \\a", a));
  EXPECT_EQ(a.codePage, 0u) << "a longer switch ends them";
}

}  // namespace
}  // namespace zvtest
