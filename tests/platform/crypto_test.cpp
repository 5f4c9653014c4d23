// Digests by CryptoAPI algorithm id and the random source, including its failures.
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

std::string Hex(const u8* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

TEST(Crypto, DigestsOfAbc) {
  struct Case {
    u32 algId;
    const char* digest;
  };
  const Case cases[] = {
      {CALG_MD2, "da853b0d3f88d99b30283a69e6ded6bb"},
      {CALG_MD4, "a448017aaf21d8525fc10ae87aa6729d"},
      {CALG_MD5, "900150983cd24fb0d6963f7d28e17f72"},
      {CALG_SHA1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {CALG_SHA_256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {CALG_SHA_384,
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {CALG_SHA_512,
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
  };
  for (const Case& c : cases) {
    const u32 length = CryptHashLength(PROV_RSA_AES, c.algId);
    ASSERT_EQ(length * 2, std::string(c.digest).size()) << c.algId;
    u8 out[64];
    ASSERT_EQ(CryptHashBytes(PROV_RSA_AES, c.algId, "abc", 3, out, length), S_OK) << c.algId;
    EXPECT_EQ(Hex(out, length), c.digest) << c.algId;
  }
}

TEST(Crypto, ProvidersOfferWhatWindowsOffers) {
  u8 out[64];
  EXPECT_EQ(CryptHashLength(PROV_RSA_FULL, CALG_SHA1), 20u);
  EXPECT_EQ(CryptHashLength(PROV_RSA_FULL, CALG_SHA_512), 0u);
  EXPECT_EQ(CryptHashBytes(PROV_RSA_FULL, CALG_SHA_512, "abc", 3, out, 64), NTE_BAD_ALGID);
  EXPECT_EQ(CryptHashBytes(7, CALG_SHA1, "abc", 3, out, 20), NTE_BAD_PROV_TYPE);
  EXPECT_EQ(CryptHashBytes(PROV_RSA_AES, 0x8009, "abc", 3, out, 20), NTE_BAD_ALGID);  // HMAC
  EXPECT_EQ(CryptHashBytes(PROV_RSA_AES, CALG_SHA1, "abc", 3, out, 16), NTE_BAD_LEN);
}

TEST(Crypto, RandomBytesDiffer) {
  u8 a[16] = {}, b[16] = {};
  ASSERT_EQ(CryptRandomBytes(a, sizeof a), S_OK);
  ASSERT_EQ(CryptRandomBytes(b, sizeof b), S_OK);
  EXPECT_NE(Hex(a, 16), Hex(b, 16));
}

int calls = 0;

// Two bytes at a time, with an interruption before each.
long Stingy(void* buffer, size_t n, unsigned) {
  if (++calls % 2 == 1) {
    errno = EINTR;
    return -1;
  }
  const size_t count = n < 2 ? n : 2;
  for (size_t i = 0; i < count; ++i) static_cast<u8*>(buffer)[i] = 0xA5;
  return static_cast<long>(count);
}
long Broken(void*, size_t, unsigned) {
  errno = ENOSYS;
  return -1;
}
long Dry(void*, size_t, unsigned) { return 0; }

TEST(Crypto, RandomSourceLoopsOverShortReadsAndFailsAsAFailure) {
  u8 out[7] = {};
  SetRandomSourceForTesting(&Stingy);
  EXPECT_EQ(CryptRandomBytes(out, sizeof out), S_OK);
  for (u8 b : out) EXPECT_EQ(b, 0xA5);
  SetRandomSourceForTesting(&Broken);
  EXPECT_EQ(CryptRandomBytes(out, sizeof out), E_FAIL);
  for (u8 b : out) EXPECT_EQ(b, 0);  // nothing half-filled is left behind
  SetRandomSourceForTesting(&Dry);   // a source that gives nothing must not loop forever
  EXPECT_EQ(CryptRandomBytes(out, sizeof out), E_FAIL);
  SetRandomSourceForTesting(nullptr);
  EXPECT_EQ(CryptRandomBytes(out, sizeof out), S_OK);
}

}  // namespace
