// Unique object names, the name markers and the linked picture's file name.
#include <gtest/gtest.h>

#include "export/objects/hostobjects.h"

namespace {

using namespace qo;

// A free, unmarked name is kept; otherwise a numbered prefix goes before the whole name. With
// _zv_id_1_ taken as id 1, the first Logo keeps its name as id 2 and the second becomes
// _zv_id_2_Logo, id 3.
TEST(ObjectNames, UniqueNames) {
  struct Call {
    std::u16string name;
    std::u16string made;
    u32 id;
  };
  struct Case {
    const char* name;
    u32 counter;
    std::vector<std::u16string> taken;
    std::vector<Call> calls;
  };
  const Case cases[] = {
      {"two unnamed objects", 0, {}, {{u"", u"_zv_id_1_", 1}, {u"", u"_zv_id_2_", 2}}},
      {"a second object named Logo", 1, {u"_zv_id_1_"}, {{u"Logo", u"Logo", 2}, {u"Logo", u"_zv_id_2_Logo", 3}}},
      {"an id name is never kept", 0, {}, {{u"_zv_id_7_x", u"_zv_id_1__zv_id_7_x", 1}}},
      {"an ignore name is never kept", 0, {}, {{u"_zv_ignoreA", u"_zv_id_1__zv_ignoreA", 1}}},
      {"made names skip taken ones", 0, {u"_zv_id_1_", u"_zv_id_2_"}, {{u"", u"_zv_id_3_", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStringTable names;
    // Interned first, so these names both block reuse and take up the lowest ids.
    for (const auto& t : c.taken) names.Intern(t);
    // One counter and one table serve the whole row, so a later call meets the names made before
    // it.
    u32 counter = c.counter;
    for (const Call& call : c.calls) {
      const u32 id = MakeUniqueObjectName(call.name, names, counter);
      EXPECT_EQ(id, call.id);
      EXPECT_EQ(names.GetString(id), call.made);
    }
  }
}

// An id name needs the exact lower-case prefix, at least one digit and a closing underscore. The
// ignore prefix is enough by itself.
TEST(ObjectNames, IdNames) {
  struct Row {
    std::u16string s;
    bool isId;
  };
  const Row rows[] = {
      {u"_zv_id_1_", true},     {u"_zv_id_12_Logo", true}, {u"_zv_ignore", true},
      {u"_zv_ignoreX", true},   {u"_zv_id__", false},      {u"_zv_id_1", false},
      {u"_zv_id_x_", false},    {u"_zv_id_", false},       {u"_zv_igno", false},
      {u"zv_id_1_", false},     {u"Logo", false},          {u"", false},
      {u"_ZV_ID_1_", false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsObjectIdName(r.s), r.isId) << std::string(r.s.begin(), r.s.end());
}

// The marker is put in front, in place, and the result counts as an id name even when the original
// was empty.
TEST(ObjectNames, IgnoreMarker) {
  std::u16string s = u"Logo";
  AddIgnoreMarker(s);
  EXPECT_EQ(s, u"_zv_ignoreLogo");
  EXPECT_TRUE(IsObjectIdName(s));
  std::u16string empty;
  AddIgnoreMarker(empty);
  EXPECT_EQ(empty, u"_zv_ignore");
}

// Only a backslash separates: a/b.png stays whole, and a path ending in a backslash gives an empty
// name.
TEST(ObjectNames, FileNameAfterLastBackslash) {
  struct Row {
    std::u16string in, out;
  };
  const Row rows[] = {
      {u"C:\\pics\\logo.png", u"logo.png"}, {u"logo.png", u"logo.png"}, {u"", u""},
      {u"dir\\", u""},                      {u"a/b.png", u"a/b.png"},
  };
  for (const Row& r : rows) {
    CEObject record(0x8000);
    record.fileName = r.in;
    EXPECT_EQ(ExtractFileName(record), r.out);
  }
}

}  // namespace
