// Custom document properties: which properties reach the caller's list, with what type
// and value text, and that the part is not read unless the caller asks for it.
#include "tests/import/propsfixture.h"

namespace zvtest {
namespace {

// One decoded property in narrow text. The defaulted comparison covers all three strings, which
// lets whole lists be compared in order and a wrong type name fail like a wrong value.
struct Entry3 {
  std::string name, type, value;
  bool operator==(const Entry3&) const = default;
};

// The list block decoded: name U+0001 type U+0001 U+0001 value U+0000 ... U+0000.
std::vector<Entry3> DecodeList(const std::u16string& block) {
  // Walks the block from one U+0000 to the next. An entry is never empty because it holds
  // separators, so a U+0000 found right at the start position is the final one and ends the walk.
  // A block without its terminator leaves the loop early with the position short of the end, which
  // the check after the loop reports, as it does text after the final U+0000.
  std::vector<Entry3> out;
  size_t at = 0;
  while (at < block.size()) {
    const size_t end = block.find(u'\0', at);
    if (end == std::u16string::npos) break;
    if (end == at) {
      at = end + 1;
      break;
    }
    const std::u16string entry = block.substr(at, end - at);
    at = end + 1;
    // For Client, String, Acme the separators stand at 6 and 13, so the type is the 6 units from
    // 7, and the value starts at 15, behind the doubled separator. An empty value starts exactly
    // at the end of the entry, where substr gives an empty string.
    const size_t a = entry.find(u'\1');
    const size_t b = entry.find(u'\1', a + 1);
    EXPECT_EQ(entry[b + 1], u'\1');
    out.push_back({Narrow(entry.substr(0, a)), Narrow(entry.substr(a + 1, b - a - 1)), Narrow(entry.substr(b + 2))});
  }
  EXPECT_EQ(at, block.size()) << "one final U+0000 ends the list";
  return out;
}

std::vector<Entry3> ReadList(const std::string& properties) {
  PropsParts p;
  p.custom = CustomXml(properties);
  const Results r = ImportWithResults(PropsPackage(p), ZV_FS_WANT_CUSTOM_PROPERTIES);
  // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
  EXPECT_EQ(r.code, 0);
  // No block and an empty list look alike to the callers of this helper. The test that must tell
  // them apart reads the custom flag itself.
  if (!r.custom) return {};
  return DecodeList(r.customText);
}

TEST(CustomProperties, EachValueTypeAndItsRules) {
  struct Case {
    const char* name;
    std::string property;
    std::vector<Entry3> expected;
  };
  // An empty expected list means the property is dropped. Several value elements share one type
  // name: i2 and i4 give Int32, r4 and r8 give Double. An integer is read up to the first
  // character that does not fit, so 42abc gives 42, but +5 and a lone minus give nothing. A Double
  // is passed on as text with its comma turned into a point, so even abc survives.
  const Case cases[] = {
      {"lpwstr", CustomProperty("Client", "<vt:lpwstr>Acme</vt:lpwstr>"), {{"Client", "String", "Acme"}}},
      {"lpstr, empty", CustomProperty("E", "<vt:lpstr/>"), {{"E", "String", ""}}},
      {"name escapes decoded", CustomProperty("N", "<vt:lpwstr>_x0041_b</vt:lpwstr>"), {{"N", "String", "Ab"}}},
      {"a decoded U+0000 ends the value", CustomProperty("Z", "<vt:lpwstr>a_x0000_b</vt:lpwstr>"), {{"Z", "String", "a"}}},
      {"bool 1", CustomProperty("B", "<vt:bool>1</vt:bool>"), {{"B", "Boolean", "True"}}},
      {"bool false, blanks", CustomProperty("B", "<vt:bool> false </vt:bool>"), {{"B", "Boolean", "False"}}},
      {"bool on", CustomProperty("B", "<vt:bool>on</vt:bool>"), {}},
      {"i4 with tail", CustomProperty("I", "<vt:i4> 42abc </vt:i4>"), {{"I", "Int32", "42"}}},
      {"i2 negative", CustomProperty("I", "<vt:i2>-7</vt:i2>"), {{"I", "Int32", "-7"}}},
      {"i4 with plus", CustomProperty("I", "<vt:i4>+5</vt:i4>"), {}},
      {"i4 minus alone", CustomProperty("I", "<vt:i4>-</vt:i4>"), {}},
      {"r8 decimal comma", CustomProperty("D", "<vt:r8>3,5</vt:r8>"), {{"D", "Double", "3.5"}}},
      {"r4 letters kept", CustomProperty("D", "<vt:r4>abc</vt:r4>"), {{"D", "Double", "abc"}}},
      {"r8 empty", CustomProperty("D", "<vt:r8> </vt:r8>"), {}},
      {"filetime dropped", CustomProperty("F", "<vt:filetime>2024-01-01T00:00:00Z</vt:filetime>"), {}},
      {"empty name", CustomProperty("  ", "<vt:lpwstr>x</vt:lpwstr>"), {}},
      {"name trimmed", CustomProperty(" Who ", "<vt:lpwstr>x</vt:lpwstr>"), {{"Who", "String", "x"}}},
      {"fmtid in small letters", CustomProperty("L", "<vt:lpwstr>x</vt:lpwstr>", "{d5cdd505-2e9c-101b-9397-08002b2cf9ae}"),
       {{"L", "String", "x"}}},
      {"another property set", CustomProperty("O", "<vt:lpwstr>x</vt:lpwstr>", "{00000000-0000-0000-0000-000000000000}"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadList(c.property), c.expected) << c.name;
}

// A dropped property leaves its neighbours; all four types in one list, in order.
TEST(CustomProperties, AllFourTypesAroundADroppedOne) {
  // The filetime stands second, so a reader that stopped at a dropped property would lose three
  // entries and not just the last.
  const std::vector<Entry3> got = ReadList(
      CustomProperty("S", "<vt:lpwstr>text</vt:lpwstr>") + CustomProperty("When", "<vt:filetime>2024-01-01T00:00:00Z</vt:filetime>") +
      CustomProperty("B", "<vt:bool>true</vt:bool>") + CustomProperty("I", "<vt:i4>12</vt:i4>") +
      CustomProperty("D", "<vt:r8>2.25</vt:r8>"));
  const std::vector<Entry3> want = {
      {"S", "String", "text"}, {"B", "Boolean", "True"}, {"I", "Int32", "12"}, {"D", "Double", "2.25"}};
  EXPECT_EQ(got, want);
}

TEST(CustomProperties, BlockBytes) {
  PropsParts p;
  p.custom = CustomXml(CustomProperty("Author2", "<vt:lpwstr>x</vt:lpwstr>"));
  const Results r = ImportWithResults(PropsPackage(p), ZV_FS_WANT_CUSTOM_PROPERTIES);
  ASSERT_TRUE(r.custom);
  // The two U+0000 are added as a counted string because a literal is measured only up to its
  // first U+0000. The units are 7 + 1 + 6 + 2 + 1 + 2 = 19, hence the 38 bytes below.
  const std::u16string want = u"Author2\1String\1\1x" + std::u16string(2, u'\0');
  EXPECT_EQ(r.customText, want);
  EXPECT_EQ(r.customText.size() * 2, 38u);
}

// Without bit 27 the part is never parsed, and a list of nothing gives no block.
TEST(CustomProperties, OnlyWhenAskedFor) {
  // Collects the number of each parse pass. The hook is a plain function with a context pointer,
  // so the recorder is a static member that casts the context back to this object.
  struct Passes {
    std::vector<uint32_t> seen;
    static void Record(void* c, uint32_t pass) { static_cast<Passes*>(c)->seen.push_back(pass); }
  } passes;
  qo::ImportHooks hooks;
  hooks.parse = &Passes::Record;
  hooks.context = &passes;
  PropsParts p;
  p.custom = CustomXml(CustomProperty("S", "<vt:lpwstr>text</vt:lpwstr>"));
  // Asks for other properties, so the import does run with the custom part in the package, and
  // pass 12 must still be absent.
  Results r = ImportWithResults(PropsPackage(p), ZV_FS_WANT_PROPERTIES, &hooks);
  ASSERT_EQ(r.code, 0);
  EXPECT_FALSE(r.custom);
  EXPECT_EQ(std::count(passes.seen.begin(), passes.seen.end(), 12u), 0);
  // Without clearing, the count below would also include the passes of the first import.
  passes.seen.clear();
  r = ImportWithResults(PropsPackage(p), ZV_FS_WANT_CUSTOM_PROPERTIES, &hooks);
  EXPECT_TRUE(r.custom);
  EXPECT_EQ(std::count(passes.seen.begin(), passes.seen.end(), 12u), 1);
  // A filetime is dropped, so the part is asked for and yields nothing. The flag must then be
  // false, not set with a block that holds only the terminator.
  p.custom = CustomXml(CustomProperty("F", "<vt:filetime>2024-01-01T00:00:00Z</vt:filetime>"));
  r = ImportWithResults(PropsPackage(p), ZV_FS_WANT_CUSTOM_PROPERTIES);
  EXPECT_FALSE(r.custom) << "no property read, no block";
}

}  // namespace
}  // namespace zvtest
