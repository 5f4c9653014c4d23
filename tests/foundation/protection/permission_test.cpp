// The permission string and the two exports, called directly and through the shared
// library as the host calls them.
#include "foundation/protection/permission.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "platform/crypto.h"
#include "tests/foundation/protection/permission_text.h"
#include "zvdocx.h"

namespace qo {
namespace {

// Takes the permission record around its full circle: FormatPermissionString writes a
// ProtectionInfo as delimited text, ParsePermissionString reads it back, EncryptPassword makes the
// text for a new password and VerifyPassword judges a password against it. Fields are known by
// position alone, 23 of them with the markers, so many checks split the text with Fields and
// compare by index. Fresh records carry a random salt, so their hash and salt are checked by
// length, while fixed texts serve where exact values matter. The closing fixture repeats the main
// path through the loaded library, whose own functions must lock and release the blocks it
// returns.
constexpr char16_t kDefault[] = u"__ZV_PERM__;__ZV_ZEL_Begin__;none;0;1;;;;0;;hash;typeAny;;;;;;;;;;0;__ZV_ZEL_End__;";

// The published SHA-512 vector: the hash of "12345" itself, salted, 100000 rounds.
std::u16string Sha512Vector(const std::u16string& name = u"SHA-512", const std::u16string& sid = u"14",
                            const std::u16string& spin = u"100000", const std::u16string& algId = u"32782",
                            const std::u16string& legacy = u"") {
  // The arguments land in fields 5 (name), 8 (spin), 12 (SID), 19 (algorithm id) and 20 (legacy
  // key). With the defaults the legacy key is empty, so only the salted hash can accept the
  // password. Field 21 stays 0 even when a legacy key is given.
  return u"__ZV_PERM__;__ZV_ZEL_Begin__;readOnly;0;1;" + name +
         u";E+qAhyIg/HM0dUrPaENfimFOZp7wlOkJsf/sdG+AGHOA9grOv7VLb1ik2vuYohljI9G36e0ea9wnixCK0MMuyQ==;"
         u"aVvPw1DNH3evPqRAd/y3UQ==;" +
         spin + u";rsaAES;hash;typeAny;" + sid + u";;;;;;24;" + algId + u";" + legacy + u";0;__ZV_ZEL_End__;";
}

// Each delimiter closes a field, so empty fields keep their index: "a;;b;" gives a, an empty text
// and b. Text after the last delimiter is dropped. The parser's special treatment of LF is not
// copied here.
std::vector<std::u16string> Fields(const std::u16string& s) {
  std::vector<std::u16string> out;
  size_t at = 0;
  for (size_t end; (end = s.find(u';', at)) != std::u16string::npos; at = end + 1)
    out.push_back(s.substr(at, end - at));
  return out;
}

// The legacy key of a password in decimal, as the permission string keeps it.
std::u16string KeyText(const char16_t* password) {
  // The result is returned as a string of its own, so it does not depend on this local buffer.
  char16_t buffer[kIntTextSize];
  return FormatUInt(buffer, LegacyPasswordHash(password));
}

// Keeps one char per code unit, which is enough for the ASCII texts in failure messages.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(PermissionString, DefaultRecordText) {
  ProtectionInfo info;
  std::u16string text;
  ASSERT_EQ(FormatPermissionString(info, text), S_OK);
  EXPECT_EQ(text, kDefault);
  // An empty and a null password both mean no protection data: the text is that of an untouched
  // record.
  EXPECT_EQ(TakeString(EncryptPassword(u"")), kDefault);
  EXPECT_EQ(TakeString(EncryptPassword(nullptr)), kDefault);
}

void ExpectEncryptedFields(const std::u16string& text, const char16_t* password) {
  const std::vector<std::u16string> f = Fields(text);
  // A fatal failure leaves only this helper, and the calling test goes on; it also keeps the
  // indexing below within range.
  ASSERT_EQ(f.size(), 23u) << Narrow(text);
  EXPECT_EQ(f[0], u"__ZV_PERM__");
  EXPECT_EQ(f[1], u"__ZV_ZEL_Begin__");
  const std::vector<std::u16string> expected = {u"none", u"0", u"1", u"SHA-512"};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(f[2 + i], expected[i]) << i;
  // A SHA-512 digest has 64 bytes, and Base64 turns them into 22 groups of 4 characters, 88 in
  // all. The salt's 24 characters are six groups.
  EXPECT_EQ(f[6].size(), 88u);
  EXPECT_EQ(f[7].size(), 24u);
  const std::vector<std::u16string> rest = {u"100000", u"rsaAES", u"hash", u"typeAny", u"14", u"",
                                            u"",       u"",       u"",     u"",        u"24", u"32782"};
  for (size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(f[8 + i], rest[i]) << 8 + i;
  char16_t key[kIntTextSize];
  // The legacy key depends on the password alone, without the salt, so its exact text can be
  // computed here.
  EXPECT_EQ(f[20], FormatUInt(key, LegacyPasswordHash(password)));
  EXPECT_EQ(f[21], u"1");
  EXPECT_EQ(f[22], u"__ZV_ZEL_End__");
}

// Each field's text as the record holds it: words by row (empty when negative), the
// flags, "%d" for the spin count, the SID only above 0, the unsigned numbers only when
// not 0, and the last flag only for a legacy key with hashOk.
TEST(PermissionString, FieldTextsByValue) {
  // Each row changes a freshly constructed record. The lambdas capture nothing, which lets them
  // convert to the plain function pointer.
  struct Case {
    const char* name;
    void (*set)(ProtectionInfo&);
    const char16_t* text;
  } cases[] = {
      {"negative rows and zero numbers",
       [](ProtectionInfo& i) {
         // Negative rows leave their words empty but keep the delimiters, so the later fields do
         // not move.
         i.edit = -1;
         i.classRow = -1;
         i.typeRow = -1;
         i.providerTypeRow = -1;
       },
       u"__ZV_PERM__;__ZV_ZEL_Begin__;;0;1;;;;0;;;;;;;;;;;;;0;__ZV_ZEL_End__;"},
      {"every field set",
       [](ProtectionInfo& i) {
         i.edit = 4;
         i.formatting = 1;
         i.enforcement = 0;
         i.algorithmName = u"SHA-1";
         i.hashText = u"aGFzaA==";
         i.saltText = u"c2FsdA==";
         i.spinCount = 50000;
         i.providerTypeRow = 2;
         i.classRow = 0;
         i.typeRow = 0;
         i.sid = 4;
         i.cryptProvider = u"P";
         i.algIdExtText = u"E";
         i.algIdExtSource = u"S";
         i.providerTypeExtText = u"T";
         i.providerTypeExtSource = u"U";
         i.providerType = 1;
         i.algId = 32772;
         // Above 2^31, so it must be written unsigned: 3405691582, not a negative number.
         i.legacyKey = 0xCAFEBABE;
         i.hashOk = 1;
       },
       u"__ZV_PERM__;__ZV_ZEL_Begin__;trackedChanges;1;0;SHA-1;aGFzaA==;c2FsdA==;50000;rsaFull;custom;custom;4;"
       u"P;E;S;T;U;1;32772;3405691582;1;__ZV_ZEL_End__;"},
      {"legacy key without hashOk",
       [](ProtectionInfo& i) {
         i.edit = 0;
         i.providerTypeRow = 0;
         i.legacyKey = 1;
         // The key is still written, as 1, while the flag after it stays 0. The next row is the
         // reverse: hashOk without a key is written as 0, which gives the default text.
         i.hashOk = 0;
       },
       u"__ZV_PERM__;__ZV_ZEL_Begin__;comments;0;1;;;;0;custom;hash;typeAny;;;;;;;;;1;0;__ZV_ZEL_End__;"},
      {"hashOk without legacy key", [](ProtectionInfo& i) { i.hashOk = 1; }, kDefault},
  };
  for (const Case& c : cases) {
    ProtectionInfo info;
    c.set(info);
    // The old contents must be replaced, not added to.
    std::u16string text = u"old";
    ASSERT_EQ(FormatPermissionString(info, text), S_OK) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

// A free text read from a document (a provider name and the like) that holds ";" or
// begins with LF cannot be carried: it is written empty, and every later field keeps its
// place, so the legacy key and hashOk still verify the password. Other texts keep their
// bytes, LF inside a text included.
TEST(PermissionString, FreeTextThatWouldCutItsFieldIsWrittenEmpty) {
  // The member pointer lets one loop body put its value into a different text field for each row.
  struct Case {
    const char* name;
    std::u16string ProtectionInfo::*field;
    std::u16string value;
    std::u16string back;  // as read back
  } cases[] = {
      {"provider with a delimiter", &ProtectionInfo::cryptProvider, u"A;B", u""},
      {"provider beginning with LF", &ProtectionInfo::cryptProvider, u"\nAB", u""},
      {"provider with LF inside", &ProtectionInfo::cryptProvider, u"A\nB", u"A\nB"},
      {"plain provider", &ProtectionInfo::cryptProvider, u"Microsoft Enhanced RSA and AES Cryptographic Provider",
       u"Microsoft Enhanced RSA and AES Cryptographic Provider"},
      {"extension source with a delimiter", &ProtectionInfo::algIdExtSource, u"x;y", u""},
      {"provider type source with a delimiter", &ProtectionInfo::providerTypeExtSource, u";", u""},
      // Left out, the name is completed from the algorithm's SID again.
      {"algorithm name with a delimiter", &ProtectionInfo::algorithmName, u"SHA;512", u"SHA-512"},
  };
  for (const Case& c : cases) {
    ProtectionInfo info;
    // Starts from a real record with hash, salt and legacy key, so that a shifted field would
    // damage something the checks below can see.
    ASSERT_EQ(ParsePermissionString(info, TakeString(EncryptPassword(u"secret")), false), S_OK) << c.name;
    const u32 key = info.legacyKey;
    ASSERT_NE(key, 0u) << c.name;
    info.*c.field = c.value;
    std::u16string text;
    ASSERT_EQ(FormatPermissionString(info, text), S_OK) << c.name;
    // A delimiter let through inside a text would make 24 fields.
    EXPECT_EQ(Fields(text).size(), 23u) << c.name;
    ProtectionInfo back;
    ASSERT_EQ(ParsePermissionString(back, text, false), S_OK) << c.name;
    EXPECT_EQ(back.*c.field, c.back) << c.name;
    EXPECT_EQ(back.legacyKey, key) << c.name;
    EXPECT_EQ(back.hashOk, 1) << c.name;
    EXPECT_EQ(back.hashText, info.hashText) << c.name;
    EXPECT_EQ(VerifyPassword(u"secret", text.c_str()), 1u) << c.name;
    // A record that had lost both hash and key would accept any password; refusing a wrong one
    // shows that they are still there.
    EXPECT_EQ(VerifyPassword(u"secreT", text.c_str()), 0u) << c.name;
  }
}

// The block holds the text and its terminator, nothing more.
TEST(PermissionString, EncryptPasswordBlockSize) {
  HGLOBAL block = EncryptPassword(nullptr);
  ASSERT_NE(block, nullptr);
  const size_t units = std::char_traits<char16_t>::length(kDefault);
  // Sizes are in bytes, two for each code unit, plus two for the terminator.
  ASSERT_EQ(GlobalSize(block), 2 * units + 2);
  const auto* p = static_cast<const char16_t*>(GlobalLock(block));
  EXPECT_EQ(std::u16string(p, units), kDefault);
  EXPECT_EQ(p[units], 0);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST(PermissionString, EncryptPasswordFields) {
  const std::u16string a = TakeString(EncryptPassword(u"12345"));
  const std::u16string b = TakeString(EncryptPassword(u"12345"));
  ExpectEncryptedFields(a, u"12345");
  ExpectEncryptedFields(b, u"12345");
  // Each call draws a new salt, so the same password gives a different hash every time.
  EXPECT_NE(Fields(a)[7], Fields(b)[7]);  // salts
  EXPECT_NE(Fields(a)[6], Fields(b)[6]);  // hashes
}

TEST(PermissionString, ParseAndFormatRoundTrip) {
  ProtectionInfo info;
  ASSERT_EQ(SetProtectionPassword(info, u"round trip", true), S_OK);
  info.edit = 3;
  info.formatting = 1;
  info.cryptProvider = u"Microsoft Enhanced RSA and AES Cryptographic Provider";
  std::u16string text;
  ASSERT_EQ(FormatPermissionString(info, text), S_OK);
  ProtectionInfo back;
  ASSERT_EQ(ParsePermissionString(back, text, false), S_OK);
  std::u16string again;
  ASSERT_EQ(FormatPermissionString(back, again), S_OK);
  // Equal text alone would not show that the parser also fills the decoded bytes, so hashBytes and
  // saltBytes are compared as well.
  EXPECT_EQ(again, text);
  EXPECT_EQ(back.hashBytes, info.hashBytes);
  EXPECT_EQ(back.saltBytes, info.saltBytes);
}

TEST(PermissionString, BrokenMarkersFail) {
  const std::u16string cases[] = {
      u"",  // empty text is S_OK: tested below
      u"__ZV_PERMX__;__ZV_ZEL_Begin__;none;__ZV_ZEL_End__;",
      u"__ZV_ZEL_Begin__;__ZV_PERM__;none;__ZV_ZEL_End__;",
      u"__ZV_PERM__;none;__ZV_ZEL_End__;",
      u"__ZV_PERM__;__ZV_ZEL_End__;__ZV_ZEL_Begin__;none;",
      u"__ZV_PERM__;__ZV_ZEL_Begin__;none;__ZV_ZEL_End__",  // the end marker has no delimiter
      u"no delimiter at all",
  };
  ProtectionInfo info;
  EXPECT_EQ(ParsePermissionString(info, cases[0], true), S_OK);
  for (size_t i = 1; i < std::size(cases); ++i) {
    // Set to a value other than kEditNone before each parse, so that the reset on failure becomes
    // visible.
    info.edit = 4;
    EXPECT_EQ(ParsePermissionString(info, cases[i], true), E_FAIL) << Narrow(cases[i]);
    EXPECT_EQ(info.edit, kEditNone) << "cleared: " << Narrow(cases[i]);
    // A text that cannot be parsed refuses the password; it is not treated like a record without
    // protection data.
    EXPECT_EQ(VerifyPassword(u"x", cases[i].c_str()), 0u) << Narrow(cases[i]);
  }
}

TEST(PermissionString, LineFeedFields) {
  ProtectionInfo info;
  // A field opening with LF is empty and takes the unit after it along.
  ASSERT_EQ(ParsePermissionString(info, u"__ZV_PERM__;__ZV_ZEL_Begin__;\n;1;0;__ZV_ZEL_End__;", false), S_OK);
  // The LF swallows the delimiter after it, so the edit field is empty and 1 and 0 go to the next
  // two fields. The record may also end early: the end marker follows straight after enforcement.
  EXPECT_EQ(info.edit, kEditNone);
  EXPECT_EQ(info.formatting, 1);
  EXPECT_EQ(info.enforcement, 0);
  // An LF as the very last unit stops at the end.
  std::u16string text = kDefault;
  // Here no unit follows the LF, so the parser must not step past the end of the text.
  text += u'\n';
  EXPECT_EQ(ParsePermissionString(info, text, false), S_OK);
  EXPECT_EQ(ParsePermissionString(info, u"__ZV_PERM__;\n", false), E_FAIL);
}

TEST(PermissionString, FieldDefaultsAndWordFallbacks) {
  ProtectionInfo info;
  ASSERT_EQ(
      ParsePermissionString(
          info, u"__ZV_PERM__;x;__ZV_ZEL_Begin__;bogus;maybe;off;;;;-5;nope;hash;typeAny;8;;;;;;;;;;__ZV_ZEL_End__;",
          false),
      S_OK);
  // The stray x before the begin marker is skipped. Unknown words fall back instead of failing:
  // bogus to kEditNone, nope to row -1. The spin count -5 and the SID 8 both read as 0.
  EXPECT_EQ(info.edit, kEditNone);
  EXPECT_EQ(info.formatting, 1);  // not an ST_OnOff word: true
  EXPECT_EQ(info.enforcement, 0);
  EXPECT_EQ(info.spinCount, 0u);
  EXPECT_EQ(info.providerTypeRow, -1);
  EXPECT_EQ(info.sid, 0u);
}

// A match of either the salted hash or the legacy key is enough. With neither present, any
// password passes, but a wholly empty permission text accepts only an empty or null password.
TEST(VerifyPassword, TruthTable) {
  const std::u16string made = TakeString(EncryptPassword(u"open sesame"));
  // Leaves name, hash and salt empty, so only the key in field 20 can decide.
  const std::u16string legacyOnly = u"__ZV_PERM__;__ZV_ZEL_Begin__;readOnly;0;1;;;;0;;hash;typeAny;;;;;;;;;" +
                                    KeyText(u"password") + u";1;__ZV_ZEL_End__;";
  // Seventeen characters, two more than the legacy key tells apart, for the last row of the table.
  const std::u16string long1 = TakeString(EncryptPassword(u"abcdefghijklmnopq"));
  struct Case {
    const char* name;
    const char16_t* password;
    std::u16string permission;
    u32 expected;
  };
  const Case cases[] = {
      {"empty, empty", u"", u"", 1},
      {"null, null", nullptr, u"", 1},
      {"empty, string", u"", made, 0},
      {"password, empty", u"open sesame", u"", 0},
      {"right password", u"open sesame", made, 1},
      {"wrong password", u"open sesam", made, 0},
      {"no hash, no key: any password", u"anything", kDefault, 1},
      {"legacy key only, right", u"password", legacyOnly, 1},
      {"legacy key only, wrong", u"passwort", legacyOnly, 0},
      {"salted vector, right", u"12345", Sha512Vector(), 1},
      {"salted vector, wrong", u"12346", Sha512Vector(), 0},
      {"name repaired from the SID", u"12345", Sha512Vector(u"sha-512"), 1},
      {"no SID: no salted hash", u"12345", Sha512Vector(u"sha-512", u"", u"100000", u""), 0},
      {"no SID, legacy key still matches", u"12345", Sha512Vector(u"sha-512", u"", u"100000", u"", KeyText(u"12345")),
       1},
      // Kept for compatibility: a legacy-key match is accepted beside a salted hash.
      {"same legacy key after 15 characters", u"abcdefghijklmnoZZ", long1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VerifyPassword(c.password, c.permission.c_str()), c.expected) << c.name;
  }
  // A null permission text acts like an empty one.
  EXPECT_EQ(VerifyPassword(u"x", nullptr), 0u);
  EXPECT_EQ(VerifyPassword(nullptr, nullptr), 1u);
}

// The password is the right one for this hash, yet the answer is 0, since a count this large is
// refused instead of being shortened, which would give a different hash. 10000001 is already
// refused.
TEST(VerifyPassword, HugeSpinCountIsNotRun) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(VerifyPassword(u"12345", Sha512Vector(u"SHA-512", u"14", u"2000000000").c_str()), 0u);
  EXPECT_EQ(VerifyPassword(u"12345", Sha512Vector(u"SHA-512", u"14", u"10000001").c_str()), 0u);
  // The legacy key still decides.
  EXPECT_EQ(
      VerifyPassword(u"12345", Sha512Vector(u"SHA-512", u"14", u"2000000000", u"32782", KeyText(u"12345")).c_str()),
      1u);
  // Two billion rounds could not finish in this time, so the limit would catch a loop that runs
  // after all.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The record and its text keep the count as read.
  ProtectionInfo info;
  ASSERT_EQ(ParsePermissionString(info, Sha512Vector(u"SHA-512", u"14", u"2000000000"), false), S_OK);
  EXPECT_EQ(info.spinCount, 2000000000u);
  std::u16string text;
  ASSERT_EQ(FormatPermissionString(info, text), S_OK);
  EXPECT_EQ(Fields(text)[8], u"2000000000");
}

// Reports failure as getrandom does, with -1 and the reason in errno.
long FailingRandom(void*, size_t, unsigned) {
  errno = EIO;
  return -1;
}

TEST(EncryptPassword, RandomFailureGivesNothing) {
  // The replacement affects every later random request, so it is taken back before the results are
  // checked and following tests draw real salts again.
  SetRandomSourceForTesting(&FailingRandom);
  ProtectionInfo info;
  // A non-null start value shows that the failing call itself clears the output.
  HGLOBAL block = reinterpret_cast<HGLOBAL>(1);
  const HRESULT hr = BuildPermissionGlobal(info, u"secret", &block, true);
  HGLOBAL exported = EncryptPassword(u"secret");
  SetRandomSourceForTesting(nullptr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(exported, nullptr);
  // The failure must not leave a half-set password: the key stays 0 although it needs no random
  // bytes.
  EXPECT_EQ(info.legacyKey, 0u);
}

// ---- Through the shared library ----

class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test. RTLD_LOCAL
    // keeps the library's symbols from being used to resolve those of libraries loaded later.
    handle = dlopen(ZV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    // dlsym looks up the exact name, so these functions must be exported unmangled, and the casts
    // must match their real signatures because nothing checks them.
    encrypt = reinterpret_cast<ZV_HGLOBAL (*)(const zv_char16*)>(dlsym(handle, "EncryptPassword"));
    verify = reinterpret_cast<uint32_t (*)(const zv_char16*, const zv_char16*)>(dlsym(handle, "VerifyPassword"));
    lock = reinterpret_cast<void* (*)(ZV_HGLOBAL)>(dlsym(handle, "ZV_GlobalLock"));
    unlock = reinterpret_cast<int (*)(ZV_HGLOBAL)>(dlsym(handle, "ZV_GlobalUnlock"));
    size = reinterpret_cast<size_t (*)(ZV_HGLOBAL)>(dlsym(handle, "ZV_GlobalSize"));
    release = reinterpret_cast<ZV_HGLOBAL (*)(ZV_HGLOBAL)>(dlsym(handle, "ZV_GlobalFree"));
    // A fatal failure in SetUp skips the test body, so no test calls through a null pointer.
    ASSERT_TRUE(encrypt && verify && lock && unlock && size && release);
  }
  void TearDown() override {
    // TearDown runs even after a failed SetUp, when handle may still be null.
    if (handle) dlclose(handle);
  }
  // Copies the text and then frees the block, so a block can be taken only once. Reading stops at
  // the NUL or at the block's size, whichever comes first, and a null result from release means
  // that the block is gone.
  std::u16string Take(ZV_HGLOBAL block) {
    std::u16string s;
    const auto* p = static_cast<const char16_t*>(lock(block));
    for (size_t i = 0; i < size(block) / 2 && p[i] != 0; ++i) s.push_back(p[i]);
    unlock(block);
    EXPECT_EQ(release(block), nullptr);
    return s;
  }
  void* handle = nullptr;
  ZV_HGLOBAL (*encrypt)(const zv_char16*) = nullptr;
  uint32_t (*verify)(const zv_char16*, const zv_char16*) = nullptr;
  void* (*lock)(ZV_HGLOBAL) = nullptr;
  int (*unlock)(ZV_HGLOBAL) = nullptr;
  size_t (*size)(ZV_HGLOBAL) = nullptr;
  ZV_HGLOBAL (*release)(ZV_HGLOBAL) = nullptr;
};

TEST_F(Library, EncryptThenVerify) {
  ZV_HGLOBAL block = encrypt(u"hunter2");
  ASSERT_NE(block, nullptr);
  const std::u16string text = Take(block);
  ExpectEncryptedFields(text, u"hunter2");
  EXPECT_EQ(verify(u"hunter2", text.c_str()), 1u);
  EXPECT_EQ(verify(u"hunter3", text.c_str()), 0u);
  // A fixed record made elsewhere shows that the library can verify more than the texts it has
  // just produced itself.
  EXPECT_EQ(verify(u"12345", Sha512Vector().c_str()), 1u);
  EXPECT_EQ(Take(encrypt(u"")), kDefault);
  EXPECT_EQ(verify(u"", u""), 1u);
  EXPECT_EQ(verify(u"a", u""), 0u);
}

}  // namespace
}  // namespace qo
