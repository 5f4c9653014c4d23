// Random GUIDs from the platform's random source and their registry text form.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/com.h"
#include "platform/crypto.h"

namespace {

std::string Narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out += char(*s);
  return out;
}

std::string Text(const GUID& guid) {
  char16_t buffer[39];
  EXPECT_EQ(StringFromGUID2(guid, buffer, 39), 39);
  return Narrow(buffer);
}

TEST(Guid, RegistryFormIsUpperCaseWithFieldsInTheirOwnWidths) {
  struct Case {
    GUID guid;
    const char* text;
  };
  const Case cases[] = {
      {GUID{}, "{00000000-0000-0000-0000-000000000000}"},
      // data1..data3 are numbers, not byte runs: no byte swapping shows in the text.
      {GUID{0x00020906u, 0x0001, 0x0C00, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
       "{00020906-0001-0C00-C000-000000000046}"},
      {GUID{0xFEDCBA98u, 0xABCD, 0xEF01, {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x6A, 0x7B}},
       "{FEDCBA98-ABCD-EF01-0A1B-2C3D4E5F6A7B}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.guid), c.text) << c.text;
}

TEST(Guid, ShortBufferGetsNothing) {
  char16_t buffer[39];
  std::memset(buffer, 0x55, sizeof buffer);
  EXPECT_EQ(StringFromGUID2(GUID{}, buffer, 38), 0);
  EXPECT_EQ(buffer[0], char16_t(0x5555));  // nothing written, not even a cut text
  EXPECT_EQ(buffer[37], char16_t(0x5555));
  EXPECT_EQ(StringFromGUID2(GUID{}, nullptr, 39), 0);
}

long AllOnes(void* buffer, size_t n, unsigned) {
  std::memset(buffer, 0xFF, n);
  return long(n);
}
long AllZeros(void* buffer, size_t n, unsigned) {
  std::memset(buffer, 0, n);
  return long(n);
}
long Broken(void*, size_t, unsigned) {
  errno = EIO;
  return -1;
}

TEST(Guid, NewGuidsCarryVersionFourAndTheVariantWhateverTheBytes) {
  struct Case {
    RandomSource source;
    const char* text;
  };
  const Case cases[] = {
      {&AllOnes, "{FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF}"},
      {&AllZeros, "{00000000-0000-4000-8000-000000000000}"},
  };
  for (const Case& c : cases) {
    SetRandomSourceForTesting(c.source);
    GUID guid{};
    EXPECT_EQ(CoCreateGuid(&guid), S_OK) << c.text;
    EXPECT_EQ(Text(guid), c.text);
  }
  SetRandomSourceForTesting(nullptr);
}

TEST(Guid, FailingSourceIsTheCallsFailure) {
  SetRandomSourceForTesting(&Broken);
  GUID guid{0x12345678u, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  EXPECT_EQ(CoCreateGuid(&guid), E_FAIL);
  EXPECT_EQ(guid, GUID{});  // no half-random id is left to be used
  SetRandomSourceForTesting(nullptr);
  EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
}

TEST(Guid, TwoNewGuidsDifferAndKeepTheirBits) {
  GUID a{}, b{};
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  EXPECT_NE(Text(a), Text(b));
  for (const GUID& g : {a, b}) {
    EXPECT_EQ(g.data3 >> 12, 4);
    EXPECT_EQ(g.data4[0] >> 6, 2);
  }
}

}  // namespace
