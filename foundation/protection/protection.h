// The document-protection record of w:documentProtection and w:writeProtection, its
// completion rules, the legacy 32-bit password key and the salted, iterated hashes.
#pragma once

#include <string>
#include <vector>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo {

// Word tables, sorted; records keep the row.
inline constexpr const char16_t* kEditWords[] = {u"comments", u"forms", u"none", u"readOnly", u"trackedChanges"};
inline constexpr const char16_t* kProviderTypeWords[] = {u"custom", u"rsaAES", u"rsaFull"};
inline constexpr const char16_t* kAlgorithmClassWords[] = {u"custom", u"hash"};
inline constexpr const char16_t* kAlgorithmTypeWords[] = {u"custom", u"typeAny"};

template <size_t N>
constexpr i32 WordRow(const char16_t* const (&table)[N], const char16_t* word) {
  return FindKeyword(word, table, static_cast<u32>(N));
}

inline constexpr i32 kEditNone = WordRow(kEditWords, u"none");
inline constexpr i32 kProviderRsaAes = WordRow(kProviderTypeWords, u"rsaAES");
inline constexpr i32 kProviderRsaFull = WordRow(kProviderTypeWords, u"rsaFull");
inline constexpr i32 kClassHash = WordRow(kAlgorithmClassWords, u"hash");
inline constexpr i32 kTypeAny = WordRow(kAlgorithmTypeWords, u"typeAny");

// One row of the hash-algorithm table. algId 0: the library cannot compute it.
struct HashAlgorithm {
  const char16_t* name;
  u32 length;       // bytes of hash
  i32 providerRow;  // row of kProviderTypeWords, -1 for none
  u32 sid;          // w:cryptAlgorithmSid
  u32 algId;        // CryptoAPI ALG_ID
};

inline constexpr HashAlgorithm kHashAlgorithms[] = {
    {u"HMAC", 0, -1, 9, 0},
    {u"MAC", 0, -1, 5, 0},
    {u"MD2", 16, kProviderRsaFull, 1, 0x8001},
    {u"MD4", 16, kProviderRsaFull, 2, 0x8002},
    {u"MD5", 16, kProviderRsaFull, 3, 0x8003},
    {u"RIPEMD-128", 16, -1, 6, 0},
    {u"RIPEMD-160", 20, -1, 7, 0},
    {u"SHA-1", 20, kProviderRsaFull, 4, 0x8004},
    {u"SHA-256", 32, kProviderRsaAes, 12, 0x800C},
    {u"SHA-384", 48, kProviderRsaAes, 13, 0x800D},
    {u"SHA-512", 64, kProviderRsaAes, 14, 0x800E},
    {u"WHIRLPOOL", 64, -1, 0, 0},
};
inline constexpr u32 kHashAlgorithmRows = sizeof kHashAlgorithms / sizeof kHashAlgorithms[0];

// The row of an algorithm name (exact), or -1.
i32 HashAlgorithmRow(const std::u16string& name);
constexpr i32 HashAlgorithmRowConst(const char16_t* name) {
  for (u32 i = 0; i < kHashAlgorithmRows; ++i) {
    if (keyword_detail::Compare(name, kHashAlgorithms[i].name) == 0) return static_cast<i32>(i);
  }
  return -1;
}
inline constexpr i32 kAlgorithmSha512 = HashAlgorithmRowConst(u"SHA-512");

// The row of an algorithm SID, -1 for a SID that is not valid (valid: 1-7, 9, 12-14).
constexpr i32 HashAlgorithmRowOfSid(u32 sid) {
  if (sid == 0) return -1;
  for (u32 i = 0; i < kHashAlgorithmRows; ++i) {
    if (kHashAlgorithms[i].sid == sid) return static_cast<i32>(i);
  }
  return -1;
}

constexpr u32 kUnsetHex = 0xFFFFFFFF;
constexpr u32 kDefaultSpinCount = 100000;
constexpr u32 kSaltLength = 16;
constexpr u32 kLegacyPasswordLimit = 15;  // characters that count for the legacy key
// A check runs no more iterations than this; real documents use 100,000.
constexpr u32 kMaxVerifySpinCount = 10000000;

struct ProtectionInfo {
  ProtectionInfo() = default;
  ~ProtectionInfo() { Clear(); }
  ProtectionInfo(const ProtectionInfo&) = delete;
  ProtectionInfo& operator=(const ProtectionInfo&) = delete;

  // Wipes every secret and returns to the defaults.
  void Clear();

  void SetAlgorithmName(const std::u16string& text);
  void SetHashValue(const std::u16string& text);
  void SetSaltValue(const std::u16string& text);
  void SetAlgorithmSid(i32 value);
  void SetAlgIdExt(const std::u16string& text);
  void SetProviderTypeExt(const std::u16string& text);
  void SetProviderTypeNumber(const std::u16string& text);
  void SetAlgIdText(const std::u16string& text);
  void SetAlgId(u32 id);

  // Fills what the given fields imply, and with computeHash the hash of a legacy key.
  void Complete(bool computeHash);

  i32 edit = kEditNone;
  u8 enforcement = 1;
  u8 formatting = 0;
  std::u16string algorithmName;
  std::u16string hashText;
  std::u16string saltText;
  u32 spinCount = 0;
  i32 providerTypeRow = -1;
  i32 classRow = kClassHash;
  i32 typeRow = kTypeAny;
  u32 sid = 0;
  std::u16string cryptProvider;
  std::u16string algIdExtText;
  u32 algIdExt = kUnsetHex;
  std::u16string algIdExtSource;
  std::u16string providerTypeExtText;
  u32 providerTypeExt = kUnsetHex;
  std::u16string providerTypeExtSource;
  u32 providerType = 0;
  u32 algId = 0;
  u32 legacyKey = 0;
  u8 hashOk = 1;
  i32 algorithmRow = -1;
  std::vector<u8> hashBytes;
  std::vector<u8> saltBytes;
  u32 hashLength = 0;
  u32 saltLength = 0;
};

bool HasLegacySha512(const ProtectionInfo& info);

// The legacy key of ECMA-376's w:documentProtection; 0 for a null or empty password.
u32 LegacyPasswordHash(const char16_t* password);

HRESULT GenerateRandomBytes(u8* out, u32 n);
HRESULT HashData(const u8* data, u32 n, u8* out, u32 outLength, u32 providerType, u32 algId);
// buffer holds inputLength bytes and room for hashLength + 4; it receives the hash.
HRESULT HashPasswordIterated(u8* buffer, u32 providerType, u32 algId, u32 hashLength, u32 inputLength, u32 spinCount);
HRESULT HashSaltedText(i32 algorithmRow, const u8* salt, u32 saltLength, const u8* text, u32 textLength, u32 spinCount,
                       std::vector<u8>& out);
HRESULT HashLegacyKeyText(const ProtectionInfo& info, std::vector<u8>& out, u32 key);
HRESULT ComputeProtectionHash(ProtectionInfo& info);
HRESULT NewProtectionSalt(ProtectionInfo& info, bool computeHash, bool complete);
HRESULT SetProtectionPassword(ProtectionInfo& info, const char16_t* password, bool computeHash);

// Wipes and empties a byte vector.
void SecureClearBytes(std::vector<u8>& bytes);

}  // namespace qo
