// The protection record's setters and completion, the legacy key, and the salted
// iterated hashes over the platform's digests.
#include "foundation/protection/protection.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <tuple>

#include "foundation/module.h"
#include "foundation/strings.h"
#include "platform/bytes.h"
#include "platform/crypto.h"

namespace qo {

namespace {

// Fills a protection record, derives its missing values and computes the hashes that stand for its
// password. The setters take a field's text and keep the decoded value beside it; Complete then
// works out what is unset from the algorithm table. A new password is reduced to a 32-bit legacy
// key, and it is that key's hex text, not the password, that NewProtectionSalt and
// ComputeProtectionHash salt and hash. Both hashing routes meet in HashSaltedText, which runs
// HashPasswordIterated. The record must be cleared before it is filled, because later steps keep
// values they find set.
static_assert(IsStrictlySorted(kEditWords, 5));
// FindKeyword bisects these tables, so a row out of order would make some words impossible to
// find; the build stops instead.
static_assert(IsStrictlySorted(kProviderTypeWords, 3));
static_assert(IsStrictlySorted(kAlgorithmClassWords, 2));
static_assert(IsStrictlySorted(kAlgorithmTypeWords, 2));
static_assert(kHashAlgorithmRows == 12);

// The names sit inside records, which IsStrictlySorted cannot walk, yet HashAlgorithmRow needs the
// same order for its search.
constexpr bool AlgorithmNamesSorted() {
  for (u32 i = 1; i < kHashAlgorithmRows; ++i) {
    if (keyword_detail::Compare(kHashAlgorithms[i - 1].name, kHashAlgorithms[i].name) >= 0) return false;
  }
  return true;
}
static_assert(AlgorithmNamesSorted());
static_assert(HashAlgorithmRowOfSid(14) == kAlgorithmSha512);
// Ids without a row must give -1, which the setters and Complete test for; 0 has to stay among
// them because a sid of 0 means unset.
static_assert(HashAlgorithmRowOfSid(0) == -1 && HashAlgorithmRowOfSid(8) == -1 && HashAlgorithmRowOfSid(11) == -1);

// An algorithm id packs its class in the top three of 16 bits, its type in the next four and its
// sid in the low nine. 0x800E splits into class 0x8000, type 0 and sid 14, which is SHA-512.
constexpr u32 kAlgIdClassMask = 0xE000;
constexpr u32 kAlgIdClassHash = 0x8000;
constexpr u32 kAlgIdTypeMask = 0x1E00;
constexpr u32 kAlgIdSidMask = 0x1FF;
constexpr u32 kProvRsaFull = 1;
constexpr u32 kProvRsaAes = 24;

// The tables ECMA-376 publishes for the legacy hash of w:documentProtection:
// InitialCodeArray, indexed by the password length less one, and EncryptionMatrix, one
// row per character place.
constexpr u16 kInitialCodeArray[15] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                       0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
constexpr u16 kEncryptionMatrix[15][7] = {
    {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09}, {0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF},
    {0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0}, {0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40},
    {0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5}, {0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A},
    {0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9}, {0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0},
    {0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC}, {0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10},
    {0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168}, {0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C},
    {0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD}, {0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC},
    {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4},
};
constexpr u16 kLegacyLowWordKey = 0xCE4B;

// 0 stands for no known provider: HashSaltedText refuses it, and Complete leaves providerType
// unset.
u32 ProviderTypeOfRow(i32 row) {
  if (row == kProviderRsaAes) return kProvRsaAes;
  if (row == kProviderRsaFull) return kProvRsaFull;
  return 0;
}

// Wipes the old text first, since a plain assignment could release or partly keep it unwiped. The
// new text must not be the field itself.
void ReplaceText(std::u16string& field, const std::u16string& text) {
  SecureClearString(field);
  field = text;
}

}  // namespace

void SecureClearBytes(std::vector<u8>& bytes) {
  // The wipe has to precede clear(), which drops the size but leaves the bytes in memory.
  if (!bytes.empty()) SecureZero(bytes.data(), bytes.size());
  bytes.clear();
}

i32 HashAlgorithmRow(const std::u16string& name) {
  if (name.empty()) return -1;
  return FindKeywordInRecords(name.c_str(), kHashAlgorithms, sizeof(HashAlgorithm), kHashAlgorithmRows);
}

// The defaults are not all zero. Class and type start as hash and any, so a record that names no
// algorithm still counts as generic in Complete; rows use -1 and the hex ids kUnsetHex as their
// unset marks.
void ProtectionInfo::Clear() {
  // A text member added to the record must join this list, or its old value survives into the next
  // use.
  for (std::u16string* s : {&algorithmName, &hashText, &saltText, &cryptProvider, &algIdExtText, &algIdExtSource,
                            &providerTypeExtText, &providerTypeExtSource}) {
    SecureClearString(*s);
  }
  SecureClearBytes(hashBytes);
  SecureClearBytes(saltBytes);
  edit = kEditNone;
  enforcement = 1;
  formatting = 0;
  spinCount = 0;
  providerTypeRow = -1;
  classRow = kClassHash;
  typeRow = kTypeAny;
  sid = 0;
  algIdExt = kUnsetHex;
  providerTypeExt = kUnsetHex;
  providerType = 0;
  algId = 0;
  legacyKey = 0;
  hashOk = 1;
  algorithmRow = -1;
  hashLength = 0;
  saltLength = 0;
}

void ProtectionInfo::SetAlgorithmName(const std::u16string& text) {
  // The length belongs to the former algorithm. Zero lets Complete take it from the table, but it
  // also means the name has to be set before the hash value, as the permission string's field
  // order does.
  hashLength = 0;
  ReplaceText(algorithmName, text);
  algorithmRow = HashAlgorithmRow(algorithmName);
}

// Text, bytes and length change together. The length comes from the decoded bytes, so 88
// characters of Base64 for a SHA-512 hash give 64; empty text leaves 0, which Complete may fill
// from the table.
void ProtectionInfo::SetHashValue(const std::u16string& text) {
  SecureClearString(hashText);
  SecureClearBytes(hashBytes);
  hashLength = 0;
  if (text.empty()) return;
  hashText = text;
  Base64DecodeWide(hashText.c_str(), static_cast<u32>(hashText.size()), hashBytes);
  hashLength = static_cast<u32>(hashBytes.size());
}

void ProtectionInfo::SetSaltValue(const std::u16string& text) {
  SecureClearString(saltText);
  SecureClearBytes(saltBytes);
  // A length of 0 means no salt, and the hashing callers then pass a null pointer.
  saltLength = 0;
  if (text.empty()) return;
  saltText = text;
  Base64DecodeWide(saltText.c_str(), static_cast<u32>(saltText.size()), saltBytes);
  saltLength = static_cast<u32>(saltBytes.size());
}

void ProtectionInfo::SetAlgorithmSid(i32 value) {
  // Anything without a table row becomes 0, so that Complete can still supply the sid: 14 is kept,
  // while 8 and negative values are dropped.
  sid = (value > 0 && HashAlgorithmRowOfSid(static_cast<u32>(value)) >= 0) ? static_cast<u32>(value) : 0;
}

void ProtectionInfo::SetAlgIdExt(const std::u16string& text) {
  algIdExtText = text;
  // Number and text are dropped together when the text is unreadable. A number that is kept turns
  // off the generic rules in Complete.
  if (!ParseHex(algIdExtText, &algIdExt, 8)) {
    algIdExt = kUnsetHex;
    algIdExtText.clear();
  }
}

void ProtectionInfo::SetProviderTypeExt(const std::u16string& text) {
  providerTypeExtText = text;
  if (!ParseHex(providerTypeExtText, &providerTypeExt, 8)) {
    providerTypeExt = kUnsetHex;
    providerTypeExtText.clear();
  }
}

void ProtectionInfo::SetProviderTypeNumber(const std::u16string& text) {
  if (!ParseUnsignedDigits(text, &providerType)) providerType = 0;
  // A provider word read earlier wins; the number sets the row only while that is unset, 24 giving
  // kProviderRsaAes.
  if (providerTypeRow < 0) {
    if (providerType == kProvRsaFull) providerTypeRow = kProviderRsaFull;
    if (providerType == kProvRsaAes) providerTypeRow = kProviderRsaAes;
  }
}

void ProtectionInfo::SetAlgIdText(const std::u16string& text) {
  u32 id = 0;
  if (!ParseUnsignedDigits(text, &id)) id = 0;
  SetAlgId(id);
}

// Stores the id, then fills class, type and sid from its bits where they are unset. With 0x800E
// and sid 0, the sid becomes 14; a sid already set is not replaced.
void ProtectionInfo::SetAlgId(u32 id) {
  algId = id;
  if (classRow < 0 && (id & kAlgIdClassMask) == kAlgIdClassHash) classRow = kClassHash;
  if (typeRow < 0 && (id & kAlgIdTypeMask) == 0) typeRow = kTypeAny;
  if (sid == 0 && HashAlgorithmRowOfSid(id & kAlgIdSidMask) >= 0) sid = id & kAlgIdSidMask;
}

// SHA-512 is the one algorithm for which Complete derives a missing hash from the legacy key.
bool HasLegacySha512(const ProtectionInfo& info) {
  return info.legacyKey != 0 && info.algorithmRow == kAlgorithmSha512;
}

// Repeats its rules because one may supply what an earlier one lacked. A cleared record given just
// sid 14 gets its algorithm row, name, hash length and provider row in the first round, then algId
// 0x800E; the second round changes nothing and ends the loop.
void ProtectionInfo::Complete(bool computeHash) {
  auto fromTable = [this] {
    const HashAlgorithm& a = kHashAlgorithms[algorithmRow];
    if (hashLength == 0) hashLength = a.length;
    if (providerTypeRow < 0) providerTypeRow = a.providerRow;
    if (sid == 0) sid = a.sid;
  };
  // Each rule only fills what is unset, so a few rounds always settle.
  for (int round = 0; round < 4; ++round) {
    // The values that decide whether another round runs. A rule that fills some other field must
    // add it to both tuples, or the loop may stop too early.
    const auto before = std::make_tuple(algorithmRow, hashLength, providerTypeRow, sid, providerType, algId,
                                        hashText.size(), saltLength, spinCount);
    // The sid may be read as a plain hash id only when no extension id is given and class and type
    // are the standard ones.
    const bool generic = algIdExt == kUnsetHex && classRow == kClassHash && typeRow == kTypeAny;
    if (algorithmRow >= 0) {
      fromTable();
    } else if (generic) {
      if (sid != 0) {
        algorithmRow = HashAlgorithmRowOfSid(sid);
        if (algorithmRow >= 0) {
          ReplaceText(algorithmName, kHashAlgorithms[algorithmRow].name);
          fromTable();
        }
      } else if (hashText.empty() && legacyKey != 0) {
        // Only a legacy key is known, so SHA-512 and a fresh salt are chosen. Passing false for
        // complete keeps NewProtectionSalt from calling back into this method; a failure clears
        // computeHash so that the hash is not tried again.
        if (FAILED(NewProtectionSalt(*this, computeHash, false))) computeHash = false;
        if (algorithmRow >= 0) fromTable();
      }
    }
    if (computeHash && hashText.empty() && legacyKey != 0 && algorithmRow == kAlgorithmSha512) {
      spinCount = kDefaultSpinCount;
      // A salt of the expected length is kept and hashed with; one of another length is replaced,
      // and the hash is made in the same call.
      if (saltLength != kSaltLength) {
        if (FAILED(NewProtectionSalt(*this, true, false))) computeHash = false;
      } else if (FAILED(ComputeProtectionHash(*this))) {
        computeHash = false;
      }
    }
    if (providerType == 0 && providerTypeExtText.empty()) providerType = ProviderTypeOfRow(providerTypeRow);
    if (algId == 0 && sid != 0 && algIdExt == kUnsetHex && classRow == kClassHash && typeRow == kTypeAny) {
      // Sid 14 gives 0x8000 | 14 = 0x800E.
      SetAlgId(kAlgIdClassHash | sid);
    }
    if (before == std::make_tuple(algorithmRow, hashLength, providerTypeRow, sid, providerType, algId, hashText.size(),
                                  saltLength, spinCount)) {
      break;
    }
  }
}

// Builds the two 16-bit halves separately: the high word from the matrix, the low word from a
// rotating sum. Units past kLegacyPasswordLimit do not count, and 0 is returned for a null or
// empty password, which callers read as no key.
u32 LegacyPasswordHash(const char16_t* password) {
  if (password == nullptr || password[0] == 0) return 0;
  u8 bytes[kLegacyPasswordLimit];
  u32 n = 0;
  for (; n < kLegacyPasswordLimit && password[n] != 0; ++n) {
    const u8 low = static_cast<u8>(password[n]);
    // One byte stands for each unit: the low one, or the high one when the low is zero. U+0041
    // gives 0x41 and U+0100 gives 0x01.
    bytes[n] = low != 0 ? low : static_cast<u8>(password[n] >> 8);
  }
  // The early return guarantees n is at least 1, so this index cannot fall below zero.
  u32 high = kInitialCodeArray[n - 1];
  for (u32 i = 0; i < n; ++i) {
    // Rows are aligned to the end of the password: the last character meets row
    // kLegacyPasswordLimit - 1 whatever the length, and shorter passwords skip the first rows.
    const u16* row = kEncryptionMatrix[kLegacyPasswordLimit - n + i];
    for (u32 bit = 0; bit < 7; ++bit) {
      if (bytes[i] & (1u << bit)) high ^= row[bit];
    }
  }
  u32 low = 0;
  // Rotates left by one within 15 bits, so 0x4000 becomes 1.
  auto rotate = [](u32 w) { return ((w >> 14) & 1) | ((w << 1) & 0x7FFF); };
  // Runs from the last character to the first. For the one-letter password "a" the sum is 0x61,
  // rotated to 0xC2; with the length 1 and the key 0xCE4B the low word becomes 0xCE88.
  for (u32 i = n; i-- > 0;) low = rotate(low) ^ bytes[i];
  low = rotate(low) ^ n ^ kLegacyLowWordKey;
  SecureZero(bytes, sizeof bytes);
  return (high << 16) | (low & 0xFFFF);
}

HRESULT GenerateRandomBytes(u8* out, u32 n) { return CryptRandomBytes(out, n); }

HRESULT HashData(const u8* data, u32 n, u8* out, u32 outLength, u32 providerType, u32 algId) {
  return CryptHashBytes(providerType, algId, data, n, out, outLength);
}

// Works in place: the buffer holds the input and ends with the digest in its first hashLength
// bytes. It needs room for the input and for hashLength + 4 bytes, as each round hashes the last
// digest followed by its round number. Bytes past the digest are left for the caller to wipe.
HRESULT HashPasswordIterated(u8* buffer, u32 providerType, u32 algId, u32 hashLength, u32 inputLength, u32 spinCount) {
  if (CryptHashLength(providerType, algId) == 0)
    return providerType == kProvRsaFull || providerType == kProvRsaAes ? NTE_BAD_ALGID : NTE_BAD_PROV_TYPE;
  u8 digest[64];
  if (hashLength > sizeof digest) return E_INVALIDARG;
  HRESULT hr = HashData(buffer, inputLength, digest, hashLength, providerType, algId);
  if (SUCCEEDED(hr)) std::memcpy(buffer, digest, hashLength);
  // The count starts at 0 and excludes the first hash, so a spin count of 2 makes three hashes.
  // The first failure stops the rounds.
  for (u32 i = 0; SUCCEEDED(hr) && i < spinCount; ++i) {
    StoreU32(buffer + hashLength, i);
    hr = HashData(buffer, hashLength + 4, digest, hashLength, providerType, algId);
    if (SUCCEEDED(hr)) std::memcpy(buffer, digest, hashLength);
  }
  SecureZero(digest, sizeof digest);
  return hr;
}

HRESULT HashSaltedText(i32 algorithmRow, const u8* salt, u32 saltLength, const u8* text, u32 textLength, u32 spinCount,
                       std::vector<u8>& out) {
  SecureClearBytes(out);
  if (algorithmRow < 0 || static_cast<u32>(algorithmRow) >= kHashAlgorithmRows) return E_INVALIDARG;
  const HashAlgorithm& a = kHashAlgorithms[algorithmRow];
  const u32 providerType = ProviderTypeOfRow(a.providerRow);
  if (a.length == 0 || a.algId == 0 || providerType == 0) return E_INVALIDARG;
  // Added in 64 bits so that two large lengths cannot wrap round before the check.
  const u64 input = static_cast<u64>(saltLength) + textLength;
  if (input > 0xFFFFFFFFull) return E_INVALIDARG;
  // The buffer serves both input and rounds, so the larger need decides. A 16-byte salt and 16
  // bytes of text need 32, but a 64-byte digest with its counter needs 68.
  out.resize(static_cast<size_t>(std::max<u64>(input, a.length + 4)));
  if (saltLength) std::memcpy(out.data(), salt, saltLength);
  if (textLength) std::memcpy(out.data() + saltLength, text, textLength);
  const HRESULT hr =
      HashPasswordIterated(out.data(), providerType, a.algId, a.length, static_cast<u32>(input), spinCount);
  if (FAILED(hr)) {
    SecureClearBytes(out);
    return hr;
  }
  // Wiped before the resize, which would leave the rest of the salted input in the vector's spare
  // capacity.
  SecureZero(out.data() + a.length, out.size() - a.length);
  out.resize(a.length);
  return S_OK;
}

HRESULT HashLegacyKeyText(const ProtectionInfo& info, std::vector<u8>& out, u32 key) {
  if (key == 0) {
    SecureClearBytes(out);
    return E_INVALIDARG;
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  u8 text[16];
  // Writes the key as eight hex digits, lowest byte first, in two-byte characters: 0x9D77CE88
  // becomes 88CE779D. The byte order is part of the hash input, so changing it would stop stored
  // hashes from matching.
  for (u32 i = 0; i < 4; ++i) {
    const u8 byte = static_cast<u8>(key >> (8 * i));
    text[4 * i] = static_cast<u8>(kDigits[byte >> 4]);
    text[4 * i + 1] = 0;
    text[4 * i + 2] = static_cast<u8>(kDigits[byte & 15]);
    text[4 * i + 3] = 0;
  }
  const u8* salt = info.saltLength ? info.saltBytes.data() : nullptr;
  const HRESULT hr =
      HashSaltedText(info.algorithmRow, salt, salt ? info.saltLength : 0, text, sizeof text, info.spinCount, out);
  SecureZero(text, sizeof text);
  return hr;
}

// Hashes into a local vector, so a failure leaves the former hash text and bytes in place; hashOk
// is updated either way.
HRESULT ComputeProtectionHash(ProtectionInfo& info) {
  std::vector<u8> hash;
  const HRESULT hr = HashLegacyKeyText(info, hash, info.legacyKey);
  if (SUCCEEDED(hr)) {
    SecureClearString(info.hashText);
    SecureClearBytes(info.hashBytes);
    info.hashBytes = hash;
    Base64EncodeWide(hash.data(), static_cast<u32>(hash.size()), info.hashText);
    info.hashLength = static_cast<u32>(hash.size());
  }
  SecureClearBytes(hash);
  info.hashOk = hr == S_OK;
  return hr;
}

HRESULT NewProtectionSalt(ProtectionInfo& info, bool computeHash, bool complete) {
  u8 salt[kSaltLength];
  // Drawn before the record is touched, so a failure here leaves it unchanged.
  const HRESULT random = GenerateRandomBytes(salt, kSaltLength);
  if (FAILED(random)) return random;
  SecureClearString(info.saltText);
  SecureClearBytes(info.saltBytes);
  info.saltBytes.assign(salt, salt + kSaltLength);
  info.saltLength = kSaltLength;
  Base64EncodeWide(salt, kSaltLength, info.saltText);
  SecureZero(salt, sizeof salt);
  info.spinCount = kDefaultSpinCount;
  ReplaceText(info.algorithmName, kHashAlgorithms[kAlgorithmSha512].name);
  // The former algorithm's length must not stay beside the new row; Complete or
  // ComputeProtectionHash sets it again.
  info.hashLength = 0;
  info.algorithmRow = kAlgorithmSha512;
  // Passes false because the next line computes the hash itself when it is wanted.
  if (complete) info.Complete(false);
  return computeHash ? ComputeProtectionHash(info) : S_OK;
}

// An empty password succeeds and leaves a cleared record without a key. On failure the record is
// cleared again, so no key remains without its salt.
HRESULT SetProtectionPassword(ProtectionInfo& info, const char16_t* password, bool computeHash) {
  HRESULT hr = S_OK;
  try {
    info.Clear();
    if (password == nullptr || password[0] == 0) return S_OK;
    info.legacyKey = LegacyPasswordHash(password);
    hr = NewProtectionSalt(info, computeHash, true);
  } catch (...) {
    hr = HResultFromCurrentException();
  }
  if (FAILED(hr)) info.Clear();
  return hr;
}

}  // namespace qo
