// The built-in style table against the list of built-in styles by number (names, display
// names, ids, types), and its three lookups.
#include "foundation/vocabulary/builtinstyles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace qo {
namespace {

// The style names as a styles part writes them, by built-in style number.
const char16_t* const kExpectedNames[] = {
    u"Normal", u"heading 1", u"heading 2", u"heading 3", u"heading 4", u"heading 5", u"heading 6",
    u"heading 7", u"heading 8", u"heading 9", u"index 1", u"index 2", u"index 3", u"index 4",
    u"index 5", u"index 6", u"index 7", u"index 8", u"index 9", u"toc 1", u"toc 2", u"toc 3",
    u"toc 4", u"toc 5", u"toc 6", u"toc 7", u"toc 8", u"toc 9", u"Normal Indent", u"footnote text",
    u"annotation text", u"header", u"footer", u"index heading", u"caption", u"table of figures",
    u"envelope address", u"envelope return", u"footnote reference", u"annotation reference",
    u"line number", u"page number", u"endnote reference", u"endnote text", u"table of authorities",
    u"macro", u"toa heading", u"List", u"List Bullet", u"List Number", u"List 2", u"List 3",
    u"List 4", u"List 5", u"List Bullet 2", u"List Bullet 3", u"List Bullet 4", u"List Bullet 5",
    u"List Number 2", u"List Number 3", u"List Number 4", u"List Number 5", u"Title", u"Closing",
    u"Signature", u"Default Paragraph Font", u"Body Text", u"Body Text Indent", u"List Continue",
    u"List Continue 2", u"List Continue 3", u"List Continue 4", u"List Continue 5",
    u"Message Header", u"Subtitle", u"Salutation", u"Date", u"Body Text First Indent",
    u"Body Text First Indent 2", u"Note Heading", u"Body Text 2", u"Body Text 3",
    u"Body Text Indent 2", u"Body Text Indent 3", u"Block Text", u"Hyperlink", u"FollowedHyperlink",
    u"Strong", u"Emphasis", u"Document Map", u"Plain Text", u"E-mail Signature",
    u"HTML Top of Form", u"HTML Bottom of Form", u"Normal (Web)", u"HTML Acronym", u"HTML Address",
    u"HTML Cite", u"HTML Code", u"HTML Definition", u"HTML Keyboard", u"HTML Preformatted",
    u"HTML Sample", u"HTML Typewriter", u"HTML Variable", u"Normal Table", u"annotation subject",
    u"No List ", u"Outline List 1", u"Outline List 2", u"Outline List 3", u"Table Simple 1",
    u"Table Simple 2", u"Table Simple 3", u"Table Classic 1", u"Table Classic 2",
    u"Table Classic 3", u"Table Classic 4", u"Table Colorful 1", u"Table Colorful 2",
    u"Table Colorful 3", u"Table Columns 1", u"Table Columns 2", u"Table Columns 3",
    u"Table Columns 4", u"Table Columns 5", u"Table Grid 1", u"Table Grid 2", u"Table Grid 3",
    u"Table Grid 4", u"Table Grid 5", u"Table Grid 6", u"Table Grid 7", u"Table Grid 8",
    u"Table List 1", u"Table List 2", u"Table List 3", u"Table List 4", u"Table List 5",
    u"Table List 6", u"Table List 7", u"Table List 8", u"Table 3D effects 1", u"Table 3D effects 2",
    u"Table 3D effects 3", u"Table Contemporary", u"Table Elegant", u"Table Professional",
    u"Table Subtle 1", u"Table Subtle 2", u"Table Web 1", u"Table Web 2", u"Table Web 3",
    u"Balloon Text", u"Table Grid", u"Table Theme", u"Placeholder Text", u"No Spacing",
    u"Light Shading", u"Light List", u"Light Grid", u"Medium Shading 1 ", u"Medium Shading 2",
    u"Medium List 1", u"Medium List 2 ", u"Medium Grid 1", u"Medium Grid 2", u"Medium Grid 3",
    u"Dark List", u"Colorful Shading", u"Colorful List", u"Colorful Grid",
    u"Light Shading Accent 1 ", u"Light List Accent 1", u"Light Grid Accent 1",
    u"Medium Shading 1 Accent 1 ", u"Medium Shading 2 Accent 1", u"Medium List 1 Accent 1",
    u"Revision", u"List Paragraph", u"Quote", u"Intense Quote", u"Medium List 2 Accent 1",
    u"Medium Grid 1 Accent 1", u"Medium Grid 2 Accent 1", u"Medium Grid 3 Accent 1",
    u"Dark List Accent 1", u"Colorful Shading Accent 1", u"Colorful List Accent 1",
    u"Colorful Grid Accent 1", u"Light Shading Accent 2", u"Light List Accent 2",
    u"Light Grid Accent 2", u"Medium Shading 1 Accent 2", u"Medium Shading 2 Accent 2",
    u"Medium List 1 Accent 2", u"Medium List 2 Accent 2", u"Medium Grid 1 Accent 2",
    u"Medium Grid 2 Accent 2", u"Medium Grid 3 Accent 2", u"Dark List Accent 2",
    u"Colorful Shading Accent 2", u"Colorful List Accent 2", u"Colorful Grid Accent 2",
    u"Light Shading Accent 3", u"Light List Accent 3", u"Light Grid Accent 3",
    u"Medium Shading 1 Accent 3", u"Medium Shading 2 Accent 3", u"Medium List 1 Accent 3",
    u"Medium List 2 Accent 3", u"Medium Grid 1 Accent 3", u"Medium Grid 2 Accent 3",
    u"Medium Grid 3 Accent 3", u"Dark List Accent 3", u"Colorful Shading Accent 3",
    u"Colorful List Accent 3", u"Colorful Grid Accent 3", u"Light Shading Accent 4",
    u"Light List Accent 4", u"Light Grid Accent 4", u"Medium Shading 1 Accent 4",
    u"Medium Shading 2 Accent 4", u"Medium List 1 Accent 4", u"Medium List 2 Accent 4",
    u"Medium Grid 1 Accent 4", u"Medium Grid 2 Accent 4", u"Medium Grid 3 Accent 4",
    u"Dark List Accent 4", u"Colorful Shading Accent 4", u"Colorful List Accent 4",
    u"Colorful Grid Accent 4", u"Light Shading Accent 5", u"Light List Accent 5",
    u"Light Grid Accent 5", u"Medium Shading 1 Accent 5", u"Medium Shading 2 Accent 5",
    u"Medium List 1 Accent 5", u"Medium List 2 Accent 5", u"Medium Grid 1 Accent 5",
    u"Medium Grid 2 Accent 5", u"Medium Grid 3 Accent 5", u"Dark List Accent 5",
    u"Colorful Shading Accent 5", u"Colorful List Accent 5", u"Colorful Grid Accent 5",
    u"Light Shading Accent 6", u"Light List Accent 6", u"Light Grid Accent 6",
    u"Medium Shading 1 Accent 6", u"Medium Shading 2 Accent 6", u"Medium List 1 Accent 6",
    u"Medium List 2 Accent 6", u"Medium Grid 1 Accent 6", u"Medium Grid 2 Accent 6",
    u"Medium Grid 3 Accent 6", u"Dark List Accent 6", u"Colorful Shading Accent 6",
    u"Colorful List Accent 6", u"Colorful Grid Accent 6", u"Subtle Emphasis", u"Intense Emphasis",
    u"Subtle Reference", u"Intense Reference", u"Book Title", u"Bibliography", u"TOC Heading",
    u"Plain Table 1", u"Plain Table 2", u"Plain Table 3", u"Plain Table 4", u"Plain Table 5",
    u"Grid Table Light", u"Grid Table 1 Light", u"Grid Table 2", u"Grid Table 3", u"Grid Table 4",
    u"Grid Table 5 Dark", u"Grid Table 6 Colorful", u"Grid Table 7 Colorful",
    u"Grid Table 1 Light Accent 1", u"Grid Table 2 Accent 1", u"Grid Table 3 Accent 1",
    u"Grid Table 4 Accent 1", u"Grid Table 5 Dark Accent 1", u"Grid Table 6 Colorful Accent 1",
    u"Grid Table 7 Colorful Accent 1", u"Grid Table 1 Light Accent 2", u"Grid Table 2 Accent 2",
    u"Grid Table 3 Accent 2", u"Grid Table 4 Accent 2", u"Grid Table 5 Dark Accent 2",
    u"Grid Table 6 Colorful Accent 2", u"Grid Table 7 Colorful Accent 2",
    u"Grid Table 1 Light Accent 3", u"Grid Table 2 Accent 3", u"Grid Table 3 Accent 3",
    u"Grid Table 4 Accent 3", u"Grid Table 5 Dark Accent 3", u"Grid Table 6 Colorful Accent 3",
    u"Grid Table 7 Colorful Accent 3", u"Grid Table 1 Light Accent 4", u"Grid Table 2 Accent 4",
    u"Grid Table 3 Accent 4", u"Grid Table 4 Accent 4", u"Grid Table 5 Dark Accent 4",
    u"Grid Table 6 Colorful Accent 4", u"Grid Table 7 Colorful Accent 4",
    u"Grid Table 1 Light Accent 5", u"Grid Table 2 Accent 5", u"Grid Table 3 Accent 5",
    u"Grid Table 4 Accent 5", u"Grid Table 5 Dark Accent 5", u"Grid Table 6 Colorful Accent 5",
    u"Grid Table 7 Colorful Accent 5", u"Grid Table 1 Light Accent 6", u"Grid Table 2 Accent 6",
    u"Grid Table 3 Accent 6", u"Grid Table 4 Accent 6", u"Grid Table 5 Dark Accent 6",
    u"Grid Table 6 Colorful Accent 6", u"Grid Table 7 Colorful Accent 6", u"List Table 1 Light",
    u"List Table 2", u"List Table 3", u"List Table 4", u"List Table 5 Dark",
    u"List Table 6 Colorful", u"List Table 7 Colorful", u"List Table 1 Light Accent 1",
    u"List Table 2 Accent 1", u"List Table 3 Accent 1", u"List Table 4 Accent 1",
    u"List Table 5 Dark Accent 1", u"List Table 6 Colorful Accent 1",
    u"List Table 7 Colorful Accent 1", u"List Table 1 Light Accent 2", u"List Table 2 Accent 2",
    u"List Table 3 Accent 2", u"List Table 4 Accent 2", u"List Table 5 Dark Accent 2",
    u"List Table 6 Colorful Accent 2", u"List Table 7 Colorful Accent 2",
    u"List Table 1 Light Accent 3", u"List Table 2 Accent 3", u"List Table 3 Accent 3",
    u"List Table 4 Accent 3", u"List Table 5 Dark Accent 3", u"List Table 6 Colorful Accent 3",
    u"List Table 7 Colorful Accent 3", u"List Table 1 Light Accent 4", u"List Table 2 Accent 4",
    u"List Table 3 Accent 4", u"List Table 4 Accent 4", u"List Table 5 Dark Accent 4",
    u"List Table 6 Colorful Accent 4", u"List Table 7 Colorful Accent 4",
    u"List Table 1 Light Accent 5", u"List Table 2 Accent 5", u"List Table 3 Accent 5",
    u"List Table 4 Accent 5", u"List Table 5 Dark Accent 5", u"List Table 6 Colorful Accent 5",
    u"List Table 7 Colorful Accent 5", u"List Table 1 Light Accent 6", u"List Table 2 Accent 6",
    u"List Table 3 Accent 6", u"List Table 4 Accent 6", u"List Table 5 Dark Accent 6",
    u"List Table 6 Colorful Accent 6", u"List Table 7 Colorful Accent 6", u"Mention",
    u"Smart Hyperlink", u"Hashtag", u"Unresolved Mention", u"Smart Link",
};
// The array takes its size from its entries, so a name left out or added stops the build. So does
// a missing comma, which would silently join two neighbouring literals into one. The tests below
// rely on this equality when they index both tables with the same number.
static_assert(std::size(kExpectedNames) == kBuiltinStyleCount);

// Makes text printable for failure messages. Null is accepted because rows without an id are
// printed too, and units outside ASCII become a question mark.
std::string Narrow(const char16_t* s) {
  if (s == nullptr) return "(none)";
  std::string out;
  for (; *s; ++s) out += static_cast<char>(*s < 0x80 ? *s : '?');
  return out;
}

// Building a string from a null pointer is undefined, so null becomes the empty string here. A
// comparison through this helper therefore cannot tell null from empty, and a test that cares must
// look at the pointer itself.
std::u16string Text(const char16_t* s) { return s == nullptr ? std::u16string() : s; }

// Both ends of a range are included, so a single row is written as {65, 65}. An index that lies in
// none of the ranges gives false.
bool InRanges(u32 i, std::initializer_list<std::pair<u32, u32>> ranges) {
  for (const auto& [first, last] : ranges) {
    if (i >= first && i <= last) return true;
  }
  return false;
}

// A name without its trailing blank, each blank-separated word capitalised, and " -"
// before a final "Accent <digit>".
std::u16string DisplayNameByRule(std::u16string name) {
  // Has to happen before the split, or the blank would leave an empty last word and come back when
  // the words are joined. "No List " becomes "No List".
  if (!name.empty() && name.back() == u' ') name.pop_back();
  std::vector<std::u16string> words;
  size_t start = 0;
  // Each pass stores the word before the next blank and then moves start past that blank. The loop
  // ends when no blank is left, with start at the last word.
  for (size_t blank; (blank = name.find(u' ', start)) != std::u16string::npos; start = blank + 1) {
    words.push_back(name.substr(start, blank - start));
  }
  // The last word has no blank after it, so the loop does not store it. For a name of one word,
  // such as "Normal", this is the whole name.
  words.push_back(name.substr(start));
  for (std::u16string& w : words) {
    // Only a first letter from a to z changes, by the fixed ASCII distance of 32, so "3D" and
    // "(Web)" stay as they are. The rest of the word is kept too, which is why "toc 1" comes out
    // as "Toc 1" and needs an exception below.
    if (!w.empty() && w[0] >= u'a' && w[0] <= u'z') w[0] = static_cast<char16_t>(w[0] - 32);
  }
  const size_t n = words.size();
  // The size test comes first because n is unsigned, and n - 2 would wrap around for a single
  // word. The last word must be exactly one digit.
  if (n >= 2 && words[n - 2] == u"Accent" && words[n - 1].size() == 1 && words[n - 1][0] >= u'0' &&
      words[n - 1][0] <= u'9') {
    // Inserts the hyphen as a word of its own, so the join puts blanks on both sides. "Light List
    // Accent 1" has the words Light, List, Accent and 1, and ends up as "Light List - Accent 1".
    words.insert(words.end() - 2, u"-");
  }
  std::u16string out;
  // The separator goes before each word but the first, so the result has no blank at either end.
  for (size_t i = 0; i < words.size(); ++i) out += (i ? u" " : u"") + words[i];
  return out;
}

TEST(BuiltinStyles, NamesAreTheListByNumber) {
  for (u32 i = 0; i < kBuiltinStyleCount; ++i) {
    // The position in the list is the style number, so two swapped rows fail here even when both
    // names are right.
    EXPECT_EQ(Text(BuiltinStyleTable[i].name), kExpectedNames[i]) << i;
  }
  std::vector<u32> trailingBlank;
  for (u32 i = 0; i < kBuiltinStyleCount; ++i) {
    if (Text(BuiltinStyleTable[i].name).ends_with(u' ')) trailingBlank.push_back(i);
  }
  // These five names really end in a blank: "No List ", "Medium Shading 1 ", "Medium List 2 ",
  // "Light Shading Accent 1 " and "Medium Shading 1 Accent 1 ". Lookups by name are exact, so
  // trimming one of them in the table would change which text finds its row.
  EXPECT_EQ(trailingBlank, (std::vector<u32>{107, 161, 164, 172, 175}));
}

TEST(BuiltinStyles, DisplayNamesFollowTheRuleSaveTheirExceptions) {
  struct Exception {
    u32 number;
    const char16_t* displayName;
  };
  // Rows whose display name cannot be derived from the name. Some use another word, as "annotation
  // text" does with "Comment Text". Others differ only in case or blanks: the rule would turn
  // "Table 3D effects 1" into "Table 3D Effects 1", and would leave the blank in "Smart Link".
  const Exception exceptions[] = {
      {19, u"TOC 1"}, {20, u"TOC 2"}, {21, u"TOC 3"}, {22, u"TOC 4"}, {23, u"TOC 5"},
      {24, u"TOC 6"}, {25, u"TOC 7"}, {26, u"TOC 8"}, {27, u"TOC 9"},
      {30, u"Comment Text"}, {35, u"Table of Figures"}, {39, u"Comment Reference"},
      {44, u"Table of Authorities"}, {45, u"Macro Text"}, {46, u"TOA Heading"},
      {92, u"z-Top of Form"}, {93, u"z-Bottom of Form"}, {105, u"Table Normal"},
      {106, u"Comment Subject"}, {108, u"1 / a / i"}, {109, u"1 / 1.1 / 1.1.1"},
      {110, u"Article / Section"}, {142, u"Table 3D effects 1"}, {143, u"Table 3D effects 2"},
      {144, u"Table 3D effects 3"}, {272, u"Table Grid Light"}, {375, u"SmartLink"},
  };
  std::vector<std::u16string> expected;
  // Starts from the expected names and not from the table's own, so a wrong name in the table
  // cannot carry over into the expected display name.
  for (const char16_t* name : kExpectedNames) expected.push_back(DisplayNameByRule(name));
  // Runs after the rule has filled the whole vector, because the style number is used as an index
  // and the exception must overwrite the derived text.
  for (const Exception& e : exceptions) expected[e.number] = e.displayName;
  for (u32 i = 0; i < kBuiltinStyleCount; ++i) {
    EXPECT_EQ(Text(BuiltinStyleTable[i].displayName), expected[i])
        << i << " " << Narrow(BuiltinStyleTable[i].displayName);
  }
  // Two results written out by hand, which hold whatever DisplayNameByRule does: one with the
  // hyphen before "Accent" and one with a capitalised first word.
  EXPECT_EQ(Text(BuiltinStyleTable[173].displayName), u"Light List - Accent 1");
  EXPECT_EQ(Text(BuiltinStyleTable[1].displayName), u"Heading 1");
}

TEST(BuiltinStyles, IdsAreDisplayNamesWithoutBlanksWhereARowHasOne) {
  struct Exception {
    u32 number;
    const char16_t* id;
  };
  // Rows where dropping the blanks is not enough. "Normal (Web)" also loses its brackets, and the
  // three outline lists lose their slashes and dots: "1 / 1.1 / 1.1.1" becomes "111111".
  const Exception exceptions[] = {
      {94, u"NormalWeb"}, {108, u"1ai"}, {109, u"111111"}, {110, u"ArticleSection"}};
  u32 withId = 0;
  for (u32 i = 0; i < kBuiltinStyleCount; ++i) {
    const BuiltinStyle& row = BuiltinStyleTable[i];
    // The rows without an id: 20, 4 and 97 of them, 121 in all.
    if (InRanges(i, {{158, 177}, {268, 271}, {274, 370}})) {
      // Compares the pointer itself, since Text would make a null id and an empty one look the
      // same.
      EXPECT_EQ(row.id, nullptr) << i << " " << Narrow(row.id);
      continue;
    }
    ++withId;
    std::u16string expected = Text(row.displayName);
    // Removes blanks and nothing else, so the hyphen of the accent styles stays in the id, as in
    // "MediumList2-Accent1".
    std::erase(expected, u' ');
    for (const Exception& e : exceptions) {
      // Replaces the derived id completely; a row that is not listed keeps it.
      if (e.number == i) expected = e.id;
    }
    EXPECT_EQ(Text(row.id), expected) << i << " " << Narrow(row.id);
  }
  // 376 rows less the 121 without an id leave 255. The constant checked next must agree with this
  // count, so giving a row an id or taking one away means changing both, along with the ranges
  // above.
  EXPECT_EQ(withId, 255u);
  EXPECT_EQ(kBuiltinStyleIdCount, 255u);
  EXPECT_EQ(Text(BuiltinStyleTable[1].id), u"Heading1");
  EXPECT_EQ(Text(BuiltinStyleTable[19].id), u"TOC1");
  EXPECT_EQ(Text(BuiltinStyleTable[182].id), u"MediumList2-Accent1");
}

TEST(BuiltinStyles, TypesByRange) {
  // Indexed by the style type value, so there is one slot for each value from 0 to 4.
  u32 counts[5] = {};
  for (u32 i = 0; i < kBuiltinStyleCount; ++i) {
    // Paragraph is the starting assumption; the branches below replace it for the other three
    // types.
    u32 expected = kStyleTypeParagraph;
    if (InRanges(i, {{38, 42}, {65, 65}, {85, 88}, {95, 95}, {97, 100}, {102, 104}, {156, 156},
                     {260, 264}, {371, 375}})) {
      expected = kStyleTypeCharacter;
    } else if (InRanges(i, {{105, 105}, {111, 152}, {154, 155}, {158, 177}, {182, 259},
                            {267, 370}})) {
      expected = kStyleTypeTable;
    } else if (InRanges(i, {{107, 110}})) {
      expected = kStyleTypeNumbering;
    } else {
      // A row that matched none of the other lists must be named here as a paragraph style.
      // Without this check, a number forgotten in every list would pass unnoticed as a paragraph
      // whenever the table agreed.
      EXPECT_TRUE(InRanges(i, {{0, 37}, {43, 64}, {66, 84}, {89, 94}, {96, 96}, {101, 101},
                               {106, 106}, {153, 153}, {157, 157}, {178, 181}, {265, 266}}))
          << i;
    }
    EXPECT_EQ(BuiltinStyleTable[i].type, expected) << i << " " << Narrow(BuiltinStyleTable[i].name);
    // The bound keeps a bad type value from writing past the array; the comparison just above has
    // already reported such a row.
    if (BuiltinStyleTable[i].type < 5) ++counts[BuiltinStyleTable[i].type];
  }
  // The four totals add up to 376, the number of rows, so each row is counted under exactly one
  // type.
  EXPECT_EQ(counts[kStyleTypeParagraph], 96u);
  EXPECT_EQ(counts[kStyleTypeCharacter], 29u);
  EXPECT_EQ(counts[kStyleTypeTable], 247u);
  EXPECT_EQ(counts[kStyleTypeNumbering], 4u);
}

TEST(BuiltinStyles, EveryRowIsFoundByItsNameIdAndDisplayName) {
  // Looking up a row's own text must give back its own number. This also proves that names,
  // display names and ids are each unique within their column, because a text shared by two rows
  // could return only one of the two numbers. The length 0 makes each lookup read up to the
  // terminator.
  for (u32 i = 0; i < kBuiltinStyleCount; ++i) {
    const BuiltinStyle& row = BuiltinStyleTable[i];
    EXPECT_EQ(FindBuiltinStyleByName(row.name, 0), static_cast<i32>(i)) << Narrow(row.name);
    EXPECT_EQ(FindBuiltinStyleByDisplayName(row.displayName, 0), static_cast<i32>(i))
        << Narrow(row.displayName);
    // Rows with a null id are skipped, as a lookup of null finds nothing and returns -1.
    if (row.id != nullptr) {
      EXPECT_EQ(FindBuiltinStyleById(row.id, 0), static_cast<i32>(i)) << Narrow(row.id);
    }
  }
}

using Lookup = i32 (*)(const char16_t*, size_t);
// The three lookups share one signature, so a case in the table below can name the one it calls.
const Lookup kByName = FindBuiltinStyleByName;
const Lookup kById = FindBuiltinStyleById;
const Lookup kByDisplayName = FindBuiltinStyleByDisplayName;

TEST(BuiltinStyles, LookupsAreExactAndCounted) {
  struct Case {
    const char* what;
    Lookup find;
    const char16_t* text;
    // 0 means the text runs to its terminator; any other value is the number of units to compare.
    size_t length;
    i32 expected;
  };
  // Several cases turn on the length. "Medium Shading 1 Accent 1 " has 26 units, so 26 finds row
  // 175, while 25 drops the final blank and misses. "heading 10" cut to 9 units is "heading 1" and
  // finds row 1. With 10 units, "heading 1" followed by a NUL misses, because the terminator then
  // counts as part of the text. Null and empty texts give -1 in each of the three lookups.
  const Case cases[] = {
      {"name of a heading", kByName, u"heading 1", 0, 1},
      {"a name is no display name", kByDisplayName, u"heading 1", 0, -1},
      {"display name of a heading", kByDisplayName, u"Heading 1", 0, 1},
      {"a display name is no name", kByName, u"Heading 1", 0, -1},
      {"id of a heading", kById, u"Heading1", 0, 1},
      {"ids keep their case", kById, u"heading1", 0, -1},
      {"name with its trailing blank", kByName, u"Medium Shading 1 ", 0, 161},
      {"name without its trailing blank", kByName, u"Medium Shading 1", 0, -1},
      {"display name has no blank", kByDisplayName, u"Medium Shading 1", 0, 161},
      {"display name with a blank", kByDisplayName, u"Medium Shading 1 ", 0, -1},
      {"counted name keeps the blank", kByName, u"Medium Shading 1 Accent 1 ", 26, 175},
      {"counted name cut before the blank", kByName, u"Medium Shading 1 Accent 1 ", 25, -1},
      {"a row without id", kById, u"LightShading", 0, -1},
      {"no list by id", kById, u"NoList", 0, 107},
      {"smart link by name", kByName, u"Smart Link", 0, 375},
      {"smart link by display name", kByDisplayName, u"SmartLink", 0, 375},
      {"an outline list by id", kById, u"1ai", 0, 108},
      {"a prefix of a name", kByName, u"heading", 0, -1},
      {"a name longer than a row", kByName, u"heading 10", 0, -1},
      {"length cuts the text", kByName, u"heading 10", 9, 1},
      {"length cuts an id", kById, u"Heading1xyz", 8, 1},
      {"a terminator inside the length", kByName, u"heading 1\0", 10, -1},
      {"null name", kByName, nullptr, 0, -1},
      {"null id with a length", kById, nullptr, 5, -1},
      {"null display name", kByDisplayName, nullptr, 0, -1},
      {"empty name", kByName, u"", 0, -1},
      {"empty id", kById, u"", 0, -1},
      {"empty display name", kByDisplayName, u"", 0, -1},
  };
  // The description is printed on failure, since many cases share the same text and differ only in
  // the lookup or the length.
  for (const Case& c : cases) EXPECT_EQ(c.find(c.text, c.length), c.expected) << c.what;
}

// Checked by the compiler, so BuiltinStyleNumber has to stay usable in constant expressions.
// "Normal" gives 0, which makes 0 a valid style number and not a sign of failure.
static_assert(BuiltinStyleNumber(u"toc 1") == 19 && BuiltinStyleNumber(u"Normal") == 0);

TEST(BuiltinStyles, TheTableIsWhatItsGeneratorWrites) {
  // Needs Python at this fixed path, and a build that defines ZV_SOURCE_DIR as the root of the
  // source tree.
  const std::string command =
      std::string("/usr/bin/python3 ") + ZV_SOURCE_DIR + "/scripts/gen-builtin-styles.py --check";
  // The command passes only with exit status 0. A missing interpreter or script gives another
  // status, so it fails the test and does not skip it.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
}  // namespace qo
