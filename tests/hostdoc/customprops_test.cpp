// The custom property list: its text form in both directions and the setters' rules.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "hostdoc/customprops.h"

namespace {

using namespace qo;
using fx::Bytes;

// Builds one entry in the order the setters demand: SetValueText refuses a value while the
// property has no type, so the type name goes in first. The two checks are EXPECTs, so a refused
// type or value is reported and the half-filled property is still returned to the caller.
CustomProperty Property(const std::u16string& name, const std::u16string& type, const std::u16string& value) {
  CustomProperty p;
  p.SetName(name);
  EXPECT_TRUE(p.SetTypeName(type));
  EXPECT_TRUE(p.SetValueText(value));
  return p;
}

// name U+0001 type U+0001 U+0001 value U+0000, for each entry, then what follows.
Bytes ListText(const std::vector<std::u16string>& entries, bool terminated = true) {
  fx::W w;
  for (const auto& e : entries) {
    for (char16_t c : e) w.U16(c);
    // This terminator belongs to the entry and is written even when terminated is false. That
    // argument drops just the second U+0000, the one that closes the list.
    w.U16(0);
  }
  if (terminated) w.U16(0);
  return w.b;
}

TEST(CustomProperties, GoldenBytes) {
  const Bytes expected = {0x41, 0, 0x75, 0, 0x74, 0, 0x68, 0, 0x6F, 0, 0x72, 0, 0x32, 0, 0x01, 0, 0x53, 0,
                          0x74, 0, 0x72, 0, 0x69, 0, 0x6E, 0, 0x67, 0, 0x01, 0, 0x01, 0, 0x78, 0, 0, 0, 0, 0};
  // Seven units of name, one separator, six of type, two separators and one of value make 17
  // units. The entry's terminator and the list's bring that to 19, which is 38 bytes.
  EXPECT_EQ(CustomPropertyListBytes({Property(u"Author2", u"String", u"x")}), expected);
  CGlobalMem block;
  WriteCustomPropertyList({Property(u"Author2", u"String", u"x")}, block);
  // This has to be an ASSERT because the comparison below reads 38 bytes from the locked pointer.
  ASSERT_EQ(block.Size(), 38u);
  const u8* p = static_cast<const u8*>(block.Lock(true));
  EXPECT_EQ(Bytes(p, p + 38), expected);
  block.Unlock();
  std::vector<CustomProperty> read;
  // The same block goes back through the reader, so writer and reader are held to one layout. The
  // reader must restore the typed value as well as its text.
  ParseCustomPropertyList(read, block.handle);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].name, u"Author2");
  EXPECT_EQ(read[0].typeIndex, kPropertyString);
  EXPECT_EQ(read[0].value.vt, kVtLpwstr);
  EXPECT_EQ(read[0].valueText, u"x");
}

// Several entries back to back, each closed by U+0000, one more U+0000 at the end; a
// String value is written in its escaped form and a Boolean as its word.
TEST(CustomProperties, SeveralEntriesInOrder) {
  // U+0001 is also the separator, so a raw one inside a value would be read as a field boundary.
  // The escape turns that single unit into the seven units _x0001_. The three entries take 16, 14
  // and 18 units, and the closing U+0000 makes 49 units or 98 bytes.
  const Bytes expected = {'A', 0, 1, 0, 'B', 0, 'o', 0, 'o', 0, 'l', 0, 'e', 0, 'a', 0, 'n', 0, 1, 0, 1, 0,
                          'T', 0, 'r', 0, 'u', 0, 'e', 0, 0, 0,
                          'N', 0, 1, 0, 'D', 0, 'o', 0, 'u', 0, 'b', 0, 'l', 0, 'e', 0, 1, 0, 1, 0,
                          '1', 0, '.', 0, '5', 0, 0, 0,
                          'S', 0, 1, 0, 'S', 0, 't', 0, 'r', 0, 'i', 0, 'n', 0, 'g', 0, 1, 0, 1, 0,
                          '_', 0, 'x', 0, '0', 0, '0', 0, '0', 0, '1', 0, '_', 0, 0, 0, 0, 0};
  CGlobalMem block;
  WriteCustomPropertyList({Property(u"A", u"Boolean", u"True"), Property(u"N", u"Double", u"1.5"),
                           Property(u"S", u"String", u"\u0001")},
                          block);
  ASSERT_EQ(block.Size(), expected.size());
  const u8* p = static_cast<const u8*>(block.Lock(true));
  EXPECT_EQ(Bytes(p, p + expected.size()), expected);
  block.Unlock();
}

TEST(CustomProperties, EmptyListGivesNoBlock) {
  CGlobalMem block;
  WriteCustomPropertyList({}, block);
  // An empty list leaves the handle null; it does not yield a block holding a lone terminator.
  EXPECT_EQ(block.handle, nullptr);
}

TEST(CustomProperties, ReadingTable) {
  struct Case {
    const char* name;
    Bytes text;
    std::vector<std::u16string> names;
  };
  const std::u16string s = u"\x0001";
  // The rows separate two outcomes. An entry with an empty name or value is skipped and reading
  // goes on, while a malformed one ends the reading and keeps what came before it. With "true" in
  // lower case, for instance, a is kept, b is refused and the well-formed c is never reached.
  const Case cases[] = {
      {"two entries", ListText({u"a" + s + u"Int32" + s + s + u"5", u"b" + s + u"Boolean" + s + s + u"True"}), {u"a", u"b"}},
      {"empty name skipped", ListText({u"a" + s + u"Double" + s + s + u"1.5", s + u"String" + s + s + u"v",
                                       u"c" + s + u"String" + s + s + u"w"}),
       {u"a", u"c"}},
      {"empty value skipped", ListText({u"a" + s + u"Int32" + s + s, u"b" + s + u"Int32" + s + s + u"2"}), {u"b"}},
      {"lower-case boolean stops", ListText({u"a" + s + u"Int32" + s + s + u"1", u"b" + s + u"Boolean" + s + s + u"true",
                                             u"c" + s + u"Int32" + s + s + u"3"}),
       {u"a"}},
      {"unknown type stops", ListText({u"a" + s + u"Text" + s + s + u"1", u"b" + s + u"Int32" + s + s + u"3"}), {}},
      {"missing separator stops", ListText({u"a" + s + u"Int32" + s + u"1", u"b" + s + u"Int32" + s + s + u"3"}), {}},
      {"no final terminator", ListText({u"a" + s + u"Int32" + s + s + u"1"}, false), {u"a"}},
      {"cut inside the last entry", [&] {
         // The end of the data closes an entry as well as a terminator does, and a single odd byte
         // cannot form another UTF-16 unit, so both names are expected.
         Bytes b = ListText({u"a" + s + u"Int32" + s + s + u"1", u"b" + s + u"Int32" + s + s + u"23"}, false);
         b.resize(b.size() - 2);  // drops the entry's terminator
         b.push_back(0x41);       // and leaves an odd byte
         return b;
       }(),
       {u"a", u"b"}},
      {"empty block", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<CustomProperty> read;
    // For the empty block, data() of an empty vector may be null, so the reader has to accept a
    // null pointer with a length of zero.
    ParseCustomPropertyList(read, c.text.data(), c.text.size());
    std::vector<std::u16string> names;
    for (const auto& p : read) names.push_back(p.name);
    EXPECT_EQ(names, c.names) << c.name;
  }
}

TEST(CustomProperties, ValueRules) {
  // One object goes through the whole sequence, and a value is judged by the type set last. Moving
  // a line can therefore change the outcome of those after it.
  CustomProperty p;
  EXPECT_FALSE(p.SetValueText(u"x")) << "no type yet";
  // Type names are matched with their case: "String" is a type, "string" is not.
  EXPECT_FALSE(p.SetTypeName(u"string"));
  EXPECT_TRUE(p.SetTypeIndex(0));
  EXPECT_EQ(p.typeWord, u"Boolean");
  // A refused index leaves the earlier type in place, which is why "True" is still taken as a
  // Boolean on the next line.
  EXPECT_FALSE(p.SetTypeIndex(4));
  EXPECT_TRUE(p.SetValueText(u"True"));
  EXPECT_EQ(p.value.vt, kVtBool);
  // True is stored as -1, the VARIANT_TRUE of OLE Automation, and not as 1.
  EXPECT_EQ(p.value.boolVal, -1);
  EXPECT_TRUE(p.SetValueText(u"False"));
  EXPECT_EQ(p.value.boolVal, 0);
  EXPECT_FALSE(p.SetValueText(u"TRUE"));
  EXPECT_TRUE(p.SetTypeName(u"Double"));
  EXPECT_FALSE(p.SetValueText(u""));
  EXPECT_TRUE(p.SetValueText(u"2.5"));
  EXPECT_EQ(p.value.vt, kVtR8);
  EXPECT_TRUE(p.SetTypeName(u"String"));
  // The literal is split before the d because a hexadecimal escape takes in all hex digits that
  // follow it. Written in one piece it would name the character U+001D.
  EXPECT_TRUE(p.SetValueText(std::u16string(u"a\tb\nc\x0001" u"d")));
  EXPECT_EQ(p.valueText, u"a\tb\nc_x0001_d") << "TAB and LF kept, other controls escaped";
  // Turns the escaped text back into the raw characters, so valueText changes from _x0001_ to
  // U+0001.
  EXPECT_TRUE(p.SetStringValue());
  EXPECT_EQ(p.valueText, std::u16string(u"a\tb\nc\x0001" u"d"));
  // SetBool replaces the type together with the value: the property was a String until here and
  // needs no SetTypeName call first.
  p.SetBool(true);
  EXPECT_EQ(p.valueText, u"True");
  EXPECT_EQ(p.typeWord, u"Boolean");
  std::u16string trimmed;
  // Outer blanks go and the one between the letters stays.
  EXPECT_TRUE(AssignTrimmed(trimmed, u"  a b  "));
  EXPECT_EQ(trimmed, u"a b");
}

}  // namespace
