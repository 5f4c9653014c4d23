// Complex and simple fields through the import: which text a story receives, and the
// host fields (ids on runs plus data records) it holds, with and without keep-fields
// mode; host field ids per story; the "\*" words of a field's number format.
#include <gtest/gtest.h>

#include "import/fields.h"
#include "tests/import/fieldfixture.h"

namespace zvtest {
namespace {

// Builds small packages from field markup, imports them and compares a story's text with the host
// fields found on its runs and in its data records. These tests go through ImportFields with
// option word 0 or keep-fields mode, and mostly end in ExpectFields, which checks ids, kinds,
// covered text and data together. The two FieldFormat tests import nothing and call the switch
// parsers directly.
constexpr uint32_t kKeep = ZV_FS_KEEP_FIELDS;

// An empty field list is a check too: ExpectFields then demands that no run carries an id and that
// the block has no data record.
struct FieldCase {
  const char* name;
  std::string body;
  uint32_t options;
  std::u16string text;  // the main story without its closing character
  std::vector<ExpectedField> fields;
};

TEST(Fields, TextAndHostFields) {
  // The inner field sits before the outer separate, so its result "inner" reaches neither the text
  // nor the kept data, which holds just REF, a and \h.
  const std::string inInstruction = P(Begin() + Instr("REF a ") + Field("AUTHOR", "inner") + Instr(" \\h") +
                                      Separate() + Text("outer") + End());
  // The inner result holds an instruction run "1" and a text run "9". The instruction run is
  // passed up to the outer instruction and the text run is dropped, so the kept data reads =, 1,
  // +, 1.
  const std::string formula = P(Begin() + Instr(" = ") + Begin() + Instr("PAGE") + Separate() + Instr("1") +
                                Text("9") + End() + Instr(" + 1") + Separate() + Text("2") + End());
  const std::string noSeparate = P(Text("a") + Begin() + Instr("EQ \\f(1,2)") + End() + Begin() +
                                   Instr("XE \"entry\"") + End() + Text("b"));
  // Marks that match no open field are ignored, and a second separate inside a result changes
  // nothing: "a" and "b" both stay, and the "c" after the surplus marks is ordinary text.
  const std::string strayMarks = P(Separate() + End() + Begin() + Instr("AUTHOR") + Separate() + Text("a") +
                                   Separate() + Text("b") + End() + End() + Separate() + Text("c"));
  const std::string simpleInInstruction =
      P(Begin() + Instr("REF x ") + Simple("AUTHOR", "in") + Separate() + Text("out") + End());
  // The first paragraph lies wholly in the instruction and leaves no mark, so the text starts with
  // "one". The kept field covers the mark between "one" and "two" but not the one after its end.
  const std::string acrossParagraphs = P(Begin() + Instr("AUTHOR")) + P(Separate() + Text("one")) + P(Text("two") + End());
  // Keep-fields mode does not turn every field into a host field: PAGE in the main text loses its
  // result in both modes, while a blank or malformed instruction leaves its result as plain text
  // without a field.
  const FieldCase cases[] = {
      {"a field in an instruction never shows", inInstruction, 0, u"outer\n", {}},
      {"a field in an instruction, kept", inInstruction, kKeep, u"outer\n",
       {{1, 7, u"outer", FieldItems({u"REF", u"a", u"\\h"})}}},
      {"the formula pass-up", formula, 0, u"2\n", {}},
      {"the formula pass-up, kept", formula, kKeep, u"2\n", {{1, 7, u"2", FieldItems({u"=", u"1", u"+", u"1"})}}},
      {"EQ and XE without a separate", noSeparate, 0, u"ab\n", {}},
      {"a second separate, a stray end and separate", strayMarks, 0, u"abc\n", {}},
      {"w:instrText outside a field", P(Instr("PAGE") + Text("x")), 0, u"PAGEx\n", {}},
      {"w:fldSimple", P(Simple(" AUTHOR ", "me")), 0, u"me\n", {}},
      {"w:fldSimple, kept", P(Simple(" AUTHOR ", "me")), kKeep, u"me\n", {{1, 7, u"me", FieldItems({u"AUTHOR"})}}},
      {"w:fldSimple in an instruction", simpleInInstruction, 0, u"out\n", {}},
      {"SET", P(Field("SET x 5", "5") + Text("after")), 0, u"after\n", {}},
      {"a simple SET", P(Simple("SET x 5", "5") + Text("after")), 0, u"after\n", {}},
      {"PAGE in the main text", P(Text("p") + Field("PAGE \\* roman", "iii")), 0, u"p\n", {}},
      {"PAGE in the main text, keep-fields mode", P(Text("p") + Field("PAGE", "3")), kKeep, u"p\n", {}},
      {"a blank instruction", P(Field("   ", "r")), kKeep, u"r\n", {}},
      {"a lone backslash", P(Field(" \\ ", "r")), kKeep, u"r\n", {}},
      {"a leading quote", P(Field("\"q\" x", "r")), kKeep, u"r\n", {}},
      {"two backslashes", P(Field("\\\\REF x", "r")), kKeep, u"r\n", {}},
      {"one leading backslash is ignored", P(Field("\\ AUTHOR", "r")), kKeep, u"r\n",
       {{1, 7, u"r", FieldItems({u"AUTHOR"})}}},
      {"a result across paragraphs", acrossParagraphs, kKeep, u"one\ntwo\n",
       {{1, 7, u"one\ntwo", FieldItems({u"AUTHOR"})}}},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldImport f = ImportFields(FieldPackage(c.body), c.options);
    EXPECT_EQ(f.main.text, c.text);
    ExpectFields(f.main, c.fields);
  }
}

// The result "5" stays out of the text in keep-fields mode as well, yet the data record remains,
// tied to an id whose runs cover no text. The size is asserted first because the lines after it
// index the record.
TEST(Fields, KeptSetIsSuppressedAndKeepsItsInstruction) {
  const FieldImport f = ImportFields(FieldPackage(P(Text("x") + Field("SET x 5", "5") + Text("after"))), kKeep);
  EXPECT_EQ(f.main.text, u"xafter\n");
  ASSERT_EQ(f.main.fields.size(), 1u);
  EXPECT_EQ(f.main.fields[0].kind, 7);
  EXPECT_EQ(f.main.fields[0].data, FieldItems({u"SET", u"x", u"5"}));
  EXPECT_EQ(f.main.TextOf(f.main.fields[0].id), u"");
}

// A field left open is discarded at its story's end: the result already written stays,
// and the next story starts with no open field.
TEST(Fields, OpenFieldsEndWithTheirStory) {
  struct Case {
    const char* name;
    std::string body;
    std::u16string text;
  };
  // After a separate the rest of the story counts as result and is written. Without one it counts
  // as instruction, so "lost" disappears and a single paragraph mark is left.
  const Case cases[] = {
      {"with a separate", P(Begin() + Instr("AUTHOR") + Separate() + Text("res")) + P(Text("more")), u"res\nmore\n"},
      {"without a separate", P(Text("a") + Begin() + Instr("AUTHOR")) + P(Text("lost")), u"a\n"},
  };
  for (const Case& c : cases) {
    // The text must be the same in both modes; the header's host field is checked in keep-fields
    // mode only. Its id 1 and its plain "Ht" show that the main story's open field did not carry
    // over.
    for (uint32_t options : {0u, kKeep}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", options " << options);
      const FieldImport f = ImportFields(FieldPackage(c.body, P(Text("H") + Field("TITLE", "t"))), options);
      EXPECT_EQ(f.main.text, c.text);
      ASSERT_TRUE(f.hasHeader);
      EXPECT_EQ(f.header.text, u"Ht") << "a header's last mark is its closing one";
      if (options == kKeep) ExpectFields(f.header, {{1, 7, u"t", FieldItems({u"TITLE"})}});
    }
  }
  const FieldImport kept = ImportFields(FieldPackage(cases[0].body), kKeep);
  // An open field runs to the end of the story, so its text includes the last paragraph mark,
  // unlike a closed field, which stops at its end mark.
  ExpectFields(kept.main, {{1, 7, u"res\nmore\n", FieldItems({u"AUTHOR"})}});
}

TEST(Fields, IdsRunFromOneInEachStory) {
  const std::string three = P(Field("AUTHOR", "a") + Field("TITLE", "b") + Field("SUBJECT", "c"));
  // The same three fields go into both stories, so a counter shared between them would give the
  // header ids 4 to 6.
  const FieldImport f = ImportFields(FieldPackage(three, three), kKeep);
  ASSERT_TRUE(f.hasHeader);
  for (const BlockFields* b : {&f.main, &f.header}) {
    ExpectFields(*b, {{1, 7, u"a", FieldItems({u"AUTHOR"})},
                      {2, 7, u"b", FieldItems({u"TITLE"})},
                      {3, 7, u"c", FieldItems({u"SUBJECT"})}});
  }
}

TEST(Fields, AnIdDroppedWhileNewestIsHandedOutAgain) {
  // The second empty kept result finds the first one's empty run last: it is dropped.
  const FieldImport f =
      ImportFields(FieldPackage(P(Text("x") + Field("SET a 1", "") + Field("SET b 2", "") + Field("AUTHOR", "y"))),
                   kKeep);
  EXPECT_EQ(f.main.text, u"xy\n");
  const HostField* author = nullptr;
  for (const HostField& h : f.main.fields) {
    EXPECT_NE(h.data, FieldItems({u"SET", u"b", u"2"})) << "the dropped field's data is gone";
    if (h.data == FieldItems({u"AUTHOR"})) author = &h;
  }
  ASSERT_NE(author, nullptr);
  // SET a takes id 1 and keeps it, SET b takes id 2 and is dropped, so AUTHOR receives 2 and not
  // 3.
  EXPECT_EQ(author->id, 2);
  EXPECT_EQ(f.main.TextOf(2), u"y");
}

TEST(Fields, NoHostFieldPastId65535) {
  qo::ImportHooks hooks;
  // The counter starts one below the largest 16-bit id: AUTHOR takes 65535, and TITLE and SUBJECT
  // find none left.
  hooks.firstFieldCounter = 65534;
  const FieldImport f = ImportFields(
      FieldPackage(P(Field("AUTHOR", "a") + Field("TITLE", "b") + Simple("SUBJECT", "c"))), kKeep, nullptr, &hooks);
  EXPECT_EQ(f.main.text, u"abc\n");
  // The block numbers its fields from 1 again; the two after id 65535 are plain text.
  ExpectFields(f.main, {{1, 7, u"a", FieldItems({u"AUTHOR"})}});
}

struct FormatCase {
  const char16_t* arguments;
  uint8_t code;
};

TEST(FieldFormat, StarSwitchesChooseTheNumberFormat) {
  // No case expects 77 as a real format code, so getting it back proves that the parser fell back
  // to the caller's default.
  constexpr uint8_t kDefault = 77;
  // The first word that names a number format decides. Case words such as Caps and MERGEFORMAT are
  // passed over, so "Caps" then "Arabic" gives 0, but an unknown word ends the search, so "Bogus"
  // then "Roman" gives the default. Words before the first switch do not count.
  const FormatCase cases[] = {
      {u"\\* roman", 2},
      {u"\\* ROMAN", 1},
      {u"\\* r\u00F6misch", 2},
      {u"\\* Caps \\* Arabic", 0},
      {u"\\* Upper", kDefault},
      {u"\\* Bogus \\* Roman", kDefault},
      {u"\\* MERGEFORMAT \\* \"alphabetic\"", 4},
      {u"\\* aLPHABETIC", 4},
      {u"\\* kleinschrift \\* hex", 8},
      {u"\\* alphabetisch", kDefault},
      {u"bookmark \\* Roman", 1},
      {u"\"a b\" \\* Roman", 1},
      {u"\\# 0 \\* Ordinal", 5},
      {u"", kDefault},
      {u"\\*", kDefault},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(qo::ParseFieldFormatSwitches(c.arguments, kDefault), c.code) << std::u16string(c.arguments).size();
  }
}

TEST(FieldFormat, WordsTakeTheirMainSpelling) {
  struct Case {
    const char16_t* word;
    int32_t row;
    const char16_t* spelling;
  };
  // Where two rows differ only in case, the first letter picks the row: "ROMAN" gives row 42 and
  // "roman" row 53. Words with one row match in either case, and German words give the English
  // spelling.
  const Case cases[] = {
      {u"roman", 53, u"roman"},
      {u"ROMAN", 42, u"Roman"},
      {u"R\u00D6MISCH", 42, u"Roman"},
      {u"r\u00F6misch", 53, u"roman"},
      {u"alphabetisch", 38, u"Lower"},  // the table's row as printed
      {u"aLPHABETIC", 52, u"alphabetic"},
      {u"Alphabetic", 1, u"ALPHABETIC"},
      {u"mergeformat", 39, u"MERGEFORMAT"},
      {u"gro\u00DFschrift", 47, u"Upper"},
      {u"arabicdash", 5, u"ArabicDash"},
      {u"initial", 13, u"Caps"},
      {u"Bogus", -1, u"Bogus"},
      {u"", -1, u""},
  };
  for (const Case& c : cases) {
    // The parser rewrites its argument to the row's main spelling, so it gets a copy. An unknown
    // word returns -1 and stays as it was.
    std::u16string word = c.word;
    EXPECT_EQ(qo::ParseNumberFormatSwitch(word), c.row) << std::u16string(c.word).size();
    EXPECT_EQ(word, c.spelling);
  }
}

}  // namespace
}  // namespace zvtest
