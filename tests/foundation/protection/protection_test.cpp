// The protection record: legacy keys, salted hashes, setters and completion.
#include "foundation/protection/protection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/strings.h"
#include "platform/crypto.h"

namespace qo {
namespace {

// Checks the protection record from the bottom up: the 32-bit legacy key made from a password, the
// salted and repeated hash over that key's text, and the record operations that fill, complete,
// clear or set fields. The record tests compute their expected values with LegacyPasswordHash and
// HashLegacyKeyText, so a change in either shows first in the tests with fixed values. Salts are
// random unless a test supplies one, so fixed hash texts appear just where the salt is given.
std::u16string Base64(const std::vector<u8>& bytes) {
  std::u16string s;
  Base64EncodeWide(bytes.data(), static_cast<u32>(bytes.size()), s);
  return s;
}

TEST(LegacyPasswordHash, PublishedVectors) {
  struct Case {
    const char16_t* password;
    u32 key;
  };
  const Case cases[] = {
      {u"12345", 0x4560CA9C},
      {u"x", 0x1E6FCEBA},
      {u"a", 0x9D77CE88},
      {u"password", 0x147A83AF},
      {u"abcdefghijklmnopq", 0x5A05C6BC},  // only 15 characters count
      {u"abcdefghijklmnoZZ", 0x5A05C6BC},
      {u"", 0},
      {nullptr, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LegacyPasswordHash(c.password), c.key)
        << (c.password ? std::string(c.password, c.password + std::char_traits<char16_t>::length(c.password)) : "null");
  }
  // A unit whose low byte is 0 counts with its high byte.
  EXPECT_EQ(LegacyPasswordHash(u"\u4100"), LegacyPasswordHash(u"A"));
  // The low byte of 0x0141 is 0x41, not 0, so it is the byte that counts and the high byte 0x01 is
  // dropped.
  EXPECT_EQ(LegacyPasswordHash(u"\u0141"), LegacyPasswordHash(u"A"));
}

// Units with all seven low bits set fold every key entry of their row in, so the 15
// lengths together reach each initial code and every entry of the encryption matrix.
TEST(LegacyPasswordHash, EveryKeyEntryCounts) {
  const u32 keys[15] = {
      0x6E88CEB4, 0x8A10CF4B, 0xAFBACCB2, 0x717DCB45, 0x9CCEC4A4,
      0x034DDB67, 0xF21BE4E6, 0x5B259BE9, 0x41E6E5E9, 0x319D99E9,
      0x340AE1EF, 0xF3AF91E7, 0xFF04F1F9, 0x9588B1C5, 0xD464B1BB,
  };
  for (u32 n = 1; n <= 15; ++n) {
    const std::u16string password(n, u'\x7F');
    EXPECT_EQ(LegacyPasswordHash(password.c_str()), keys[n - 1]) << "length " << n;
  }
}

TEST(HashLegacyKeyText, SaltedSha512OfTheKeyText) {
  ProtectionInfo info;
  info.algorithmRow = kAlgorithmSha512;
  info.spinCount = 100000;
  // The salt is the bytes 0 to 15. The completion test below gives the same salt as Base64 text
  // and expects the same hash.
  for (u8 i = 0; i < 16; ++i) info.saltBytes.push_back(i);
  info.saltLength = 16;
  std::vector<u8> out;
  ASSERT_EQ(HashLegacyKeyText(info, out, LegacyPasswordHash(u"password")), S_OK);
  EXPECT_EQ(Base64(out), u"4rOTG/MwYlSJ4565z4hrF8V/7lr1APYteXrflsxTHLojytNOf6N6lINftoVjzehQpL6IZBhd3SdxNAqIXd/mAQ==");
  // Key 0 is what an empty or null password yields, so there is nothing to hash. The output still
  // holds the digest from the call above, which makes the next check prove that a refusal empties
  // it.
  EXPECT_EQ(HashLegacyKeyText(info, out, 0), E_INVALIDARG);
  EXPECT_TRUE(out.empty());
}

TEST(HashSaltedText, RowsWithoutAComputableHashAreRefused) {
  std::vector<u8> out{1, 2, 3};
  const u8 text[2] = {'a', 0};
  for (const char16_t* name : {u"RIPEMD-160", u"RIPEMD-128", u"HMAC", u"MAC", u"WHIRLPOOL"}) {
    // Refilled for each name, since the previous refusal has already emptied it and the check
    // would otherwise prove nothing.
    out = {1, 2, 3};
    EXPECT_EQ(HashSaltedText(HashAlgorithmRow(name), nullptr, 0, text, 2, 1, out), E_INVALIDARG);
    EXPECT_TRUE(out.empty());
  }
  // Row -1 stands for an algorithm that was not found, so a failed name lookup can be passed
  // straight in and is refused here.
  EXPECT_EQ(HashSaltedText(-1, nullptr, 0, text, 2, 1, out), E_INVALIDARG);
  // H0 = H(salt || text), H1 = H(H0 || LE32 0): spin 1 of SHA-1 over "a\0".
  ASSERT_EQ(HashSaltedText(HashAlgorithmRow(u"SHA-1"), nullptr, 0, text, 2, 0, out), S_OK);
  // With no salt and a spin count of 0 the result is one plain SHA-1 of the text.
  u8 h0[20];
  ASSERT_EQ(CryptHashBytes(PROV_RSA_FULL, CALG_SHA1, text, 2, h0, 20), S_OK);
  EXPECT_EQ(out, std::vector<u8>(h0, h0 + 20));
  u8 next[24];
  // The round number follows the digest, so a round hashes 20 + 4 = 24 bytes.
  std::memcpy(next, h0, 20);
  std::memset(next + 20, 0, 4);
  u8 h1[20];
  ASSERT_EQ(CryptHashBytes(PROV_RSA_FULL, CALG_SHA1, next, 24, h1, 20), S_OK);
  ASSERT_EQ(HashSaltedText(HashAlgorithmRow(u"SHA-1"), nullptr, 0, text, 2, 1, out), S_OK);
  EXPECT_EQ(out, std::vector<u8>(h1, h1 + 20));
}

TEST(ProtectionInfo, NewPasswordFillsEveryField) {
  ProtectionInfo info;
  ASSERT_EQ(SetProtectionPassword(info, u"secret", true), S_OK);
  EXPECT_EQ(info.algorithmName, u"SHA-512");
  EXPECT_EQ(info.saltLength, 16u);
  EXPECT_EQ(info.saltBytes.size(), 16u);
  // Base64 turns each started group of 3 bytes into 4 characters: 16 bytes give 6 * 4 = 24, and
  // the 64-byte hash gives 22 * 4 = 88.
  EXPECT_EQ(info.saltText.size(), 24u);
  EXPECT_EQ(info.spinCount, 100000u);
  EXPECT_EQ(info.providerTypeRow, kProviderRsaAes);
  EXPECT_EQ(info.sid, 14u);
  EXPECT_EQ(info.providerType, 24u);
  // 32782 is 0x800E: the hash class 0x8000 plus the sid 14.
  EXPECT_EQ(info.algId, 32782u);
  EXPECT_EQ(info.legacyKey, LegacyPasswordHash(u"secret"));
  EXPECT_EQ(info.hashBytes.size(), 64u);
  EXPECT_EQ(info.hashLength, 64u);
  EXPECT_EQ(info.hashText.size(), 88u);
  EXPECT_EQ(info.hashOk, 1);
  std::vector<u8> expected;
  // The salt is random, so the expected hash is recomputed from the record's own salt and spin
  // count.
  ASSERT_EQ(HashLegacyKeyText(info, expected, info.legacyKey), S_OK);
  EXPECT_EQ(info.hashBytes, expected);

  ProtectionInfo again;
  ASSERT_EQ(SetProtectionPassword(again, u"secret", true), S_OK);
  // The same password must give a new salt, and so a new hash, each time it is set.
  EXPECT_NE(again.saltText, info.saltText);
  EXPECT_NE(again.hashText, info.hashText);
}

TEST(ProtectionInfo, EmptyPasswordClearsTheRecord) {
  // Removing the password counts as success, and null acts like empty text. The fields are filled
  // first so that the clearing can be seen.
  for (const char16_t* password : {u"", static_cast<const char16_t*>(nullptr)}) {
    ProtectionInfo info;
    info.edit = 3;
    info.legacyKey = 7;
    info.SetHashValue(u"QUJD");
    EXPECT_EQ(SetProtectionPassword(info, password, true), S_OK);
    EXPECT_EQ(info.edit, kEditNone);
    EXPECT_EQ(info.legacyKey, 0u);
    EXPECT_TRUE(info.hashText.empty());
    EXPECT_TRUE(info.hashBytes.empty());
  }
}

// Stands in for a system random call that fails, with -1 as the result and the reason in errno.
long FailingRandom(void*, size_t, unsigned) {
  errno = EIO;
  return -1;
}

TEST(ProtectionInfo, RandomFailureIsAFailureAndClearsTheRecord) {
  ProtectionInfo info;
  SetRandomSourceForTesting(&FailingRandom);
  const HRESULT hr = SetProtectionPassword(info, u"secret", true);
  // The override is removed before the checks, because later tests need working random bytes for
  // their salts.
  SetRandomSourceForTesting(nullptr);
  EXPECT_EQ(hr, E_FAIL);
  // A password that cannot be salted must leave no half-filled record, not even the legacy key.
  EXPECT_EQ(info.legacyKey, 0u);
  EXPECT_TRUE(info.saltBytes.empty());
  EXPECT_TRUE(info.algorithmName.empty());
}

TEST(ProtectionInfo, CompleteFromASidAlone) {
  ProtectionInfo info;
  // Sid 4 is enough to find the SHA-1 row, from which the name, the 20-byte length, the provider
  // and 0x8000 + 4 = 32772 follow.
  info.SetAlgorithmSid(4);
  info.Complete(false);
  EXPECT_EQ(info.algorithmName, u"SHA-1");
  EXPECT_EQ(info.hashLength, 20u);
  EXPECT_EQ(info.providerTypeRow, kProviderRsaFull);
  EXPECT_EQ(info.providerType, 1u);
  EXPECT_EQ(info.algId, 32772u);
}

TEST(ProtectionInfo, CompleteGivesALegacyKeyASaltedHash) {
  ProtectionInfo info;
  info.legacyKey = LegacyPasswordHash(u"password");
  info.Complete(true);
  EXPECT_EQ(info.algorithmRow, kAlgorithmSha512);
  EXPECT_EQ(info.saltLength, 16u);
  EXPECT_EQ(info.spinCount, 100000u);
  EXPECT_EQ(info.hashLength, 64u);
  EXPECT_EQ(info.algId, 0x800Eu);
  EXPECT_EQ(info.hashOk, 1);

  // A 16-byte salt already given is kept and hashed.
  ProtectionInfo salted;
  salted.legacyKey = LegacyPasswordHash(u"password");
  salted.SetAlgorithmName(u"SHA-512");
  salted.SetSaltValue(u"AAECAwQFBgcICQoLDA0ODw==");
  salted.Complete(true);
  EXPECT_EQ(salted.saltText, u"AAECAwQFBgcICQoLDA0ODw==");
  // The spin count was not set here, yet the text equals the one made with 100000 spins, so
  // completion supplied that default.
  EXPECT_EQ(salted.hashText,
            u"4rOTG/MwYlSJ4565z4hrF8V/7lr1APYteXrflsxTHLojytNOf6N6lINftoVjzehQpL6IZBhd3SdxNAqIXd/mAQ==");
}

TEST(ProtectionInfo, Setters) {
  ProtectionInfo info;
  // Starting from -1 shows that the setter writes both rows; after Clear the same call must give
  // the same result.
  info.classRow = -1;
  info.typeRow = -1;
  info.SetAlgId(0x800C);
  EXPECT_EQ(info.sid, 12u);
  EXPECT_EQ(info.classRow, kClassHash);
  EXPECT_EQ(info.typeRow, kTypeAny);

  info.Clear();
  info.SetAlgId(0x800C);
  EXPECT_EQ(info.sid, 12u);
  EXPECT_EQ(info.classRow, kClassHash);
  EXPECT_EQ(info.typeRow, kTypeAny);

  // Sid 8 is a gap in the table, so it replaces the earlier 12 with 0 instead of leaving the old
  // value. Negative numbers are treated the same way.
  info.SetAlgorithmSid(8);
  EXPECT_EQ(info.sid, 0u);
  info.SetAlgorithmSid(-4);
  EXPECT_EQ(info.sid, 0u);
  info.SetAlgorithmSid(9);
  EXPECT_EQ(info.sid, 9u);

  info.SetAlgIdExt(u"0000800E");
  EXPECT_EQ(info.algIdExt, 0x800Eu);
  EXPECT_EQ(info.algIdExtText, u"0000800E");
  // A bad digit unsets the number and drops the earlier text, so the two cannot disagree.
  info.SetAlgIdExt(u"80zz");
  EXPECT_EQ(info.algIdExt, kUnsetHex);
  EXPECT_TRUE(info.algIdExtText.empty());
  info.SetProviderTypeExt(u"nothex!!");
  EXPECT_EQ(info.providerTypeExt, kUnsetHex);

  info.SetProviderTypeNumber(u"24");
  EXPECT_EQ(info.providerType, 24u);
  EXPECT_EQ(info.providerTypeRow, kProviderRsaAes);
  info.SetProviderTypeNumber(u"x");
  EXPECT_EQ(info.providerType, 0u);

  info.SetAlgorithmName(u"SHA-256");
  EXPECT_EQ(info.algorithmRow, HashAlgorithmRow(u"SHA-256"));
  info.SetAlgorithmName(u"sha-256");  // names match exactly
  EXPECT_EQ(info.algorithmRow, -1);

  info.SetHashValue(u"QUJD");
  EXPECT_EQ(info.hashLength, 3u);
  info.SetHashValue(u"");
  EXPECT_EQ(info.hashLength, 0u);
  EXPECT_TRUE(info.hashBytes.empty());
}

TEST(HashAlgorithms, SidMapMatchesTheTable) {
  const std::pair<u32, const char16_t*> map[] = {
      {1, u"MD2"},        {2, u"MD4"},  {3, u"MD5"},      {4, u"SHA-1"},    {5, u"MAC"},     {6, u"RIPEMD-128"},
      {7, u"RIPEMD-160"}, {9, u"HMAC"}, {12, u"SHA-256"}, {13, u"SHA-384"}, {14, u"SHA-512"}};
  for (const auto& [sid, name] : map) EXPECT_EQ(HashAlgorithmRowOfSid(sid), HashAlgorithmRow(name)) << sid;
  // 8, 10 and 11 are gaps inside the range; 0 and 15 lie just outside its ends.
  for (u32 sid : {0u, 8u, 10u, 11u, 15u}) EXPECT_EQ(HashAlgorithmRowOfSid(sid), -1) << sid;
}

}  // namespace
}  // namespace qo
