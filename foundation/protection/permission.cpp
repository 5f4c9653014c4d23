// The permission string in both directions, the password check, and the two exports
// EncryptPassword and VerifyPassword.
#include "foundation/protection/permission.h"

#include <iterator>
#include <new>
#include <span>
#include <vector>

#include "foundation/buffers.h"
#include "foundation/module.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/values.h"
#include "platform/bytes.h"

namespace qo {

namespace {

constexpr char16_t kDelimiter = u';';
constexpr char16_t kLineFeed = u'\n';

bool OnOffOrTrue(const std::u16string& field) {
  bool value = true;
  if (!ParseOnOff(field, &value)) value = true;
  return value;
}

// Splits at ";". A field beginning with LF is empty, and the LF and the unit after it
// are passed over; text after the last delimiter is ignored.
std::vector<std::u16string> SplitFields(const std::u16string& text) {
  std::vector<std::u16string> fields;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == kLineFeed) {
      fields.emplace_back();
      at = std::min(at + 2, text.size());  // an LF at the very end stops there
      continue;
    }
    const size_t end = text.find(kDelimiter, at);
    if (end == std::u16string::npos) break;
    fields.emplace_back(text, at, end - at);
    at = end + 1;
  }
  return fields;
}

// How a field of the permission string is read and written.
enum class FieldKind : u8 {
  kWord,       // a row of a word table; written as its word, read back by exact match
  kFlag,       // "1" or "0"; anything that is not an on/off value reads as on
  kText,       // kept as written; read through its setter when it has one
  kSpinCount,  // a non-negative decimal, 0 when unreadable; written signed
  kSid,        // a decimal through SetAlgorithmSid; written only when above 0
  kNumber,     // a decimal written only when not 0; read as text through its setter
  kLegacyKey,  // decimal digits, 0 when unreadable; written only when not 0
  kHashOk,     // a flag written as on only when a legacy key is kept
};

// One field: its kind and the members it reads into and writes from.
struct PermissionField {
  FieldKind kind;
  i32 ProtectionInfo::*row = nullptr;
  std::span<const char16_t* const> words{};
  i32 unknownRow = -1;  // the row a word outside the table reads as
  u8 ProtectionInfo::*flag = nullptr;
  std::u16string ProtectionInfo::*text = nullptr;
  u32 ProtectionInfo::*number = nullptr;
  void (ProtectionInfo::*parse)(const std::u16string&) = nullptr;
  // Text read from a document as it stood: it may hold what ends or empties a field.
  bool freeText = false;
};

using K = FieldKind;
using Info = ProtectionInfo;

// The fields between the begin and end markers, in their order in the string.
constexpr PermissionField kPermissionFields[] = {
    {.kind = K::kWord, .row = &Info::edit, .words = kEditWords, .unknownRow = kEditNone},
    {.kind = K::kFlag, .flag = &Info::formatting},
    {.kind = K::kFlag, .flag = &Info::enforcement},
    {.kind = K::kText, .text = &Info::algorithmName, .parse = &Info::SetAlgorithmName, .freeText = true},
    {.kind = K::kText, .text = &Info::hashText, .parse = &Info::SetHashValue},
    {.kind = K::kText, .text = &Info::saltText, .parse = &Info::SetSaltValue},
    {.kind = K::kSpinCount, .number = &Info::spinCount},
    {.kind = K::kWord, .row = &Info::providerTypeRow, .words = kProviderTypeWords},
    {.kind = K::kWord, .row = &Info::classRow, .words = kAlgorithmClassWords},
    {.kind = K::kWord, .row = &Info::typeRow, .words = kAlgorithmTypeWords},
    {.kind = K::kSid, .number = &Info::sid},
    {.kind = K::kText, .text = &Info::cryptProvider, .freeText = true},
    {.kind = K::kText, .text = &Info::algIdExtText, .parse = &Info::SetAlgIdExt},
    {.kind = K::kText, .text = &Info::algIdExtSource, .freeText = true},
    {.kind = K::kText, .text = &Info::providerTypeExtText, .parse = &Info::SetProviderTypeExt},
    {.kind = K::kText, .text = &Info::providerTypeExtSource, .freeText = true},
    {.kind = K::kNumber, .number = &Info::providerType, .parse = &Info::SetProviderTypeNumber},
    {.kind = K::kNumber, .number = &Info::algId, .parse = &Info::SetAlgIdText},
    {.kind = K::kLegacyKey, .number = &Info::legacyKey},
    {.kind = K::kHashOk, .flag = &Info::hashOk},
};
static_assert(std::size(kPermissionFields) == kPermissionValueFields);

void ReadField(const PermissionField& f, const std::u16string& field, ProtectionInfo& info) {
  i32 number = 0;
  switch (f.kind) {
    case K::kWord: {
      const i32 row = FindKeyword(field.c_str(), f.words.data(), static_cast<u32>(f.words.size()));
      info.*f.row = row >= 0 ? row : f.unknownRow;
      break;
    }
    case K::kFlag:
    case K::kHashOk:
      info.*f.flag = OnOffOrTrue(field) ? 1 : 0;
      break;
    case K::kText:
      if (f.parse != nullptr) {
        (info.*f.parse)(field);
      } else {
        info.*f.text = field;
      }
      break;
    case K::kSpinCount:
      info.*f.number = (ParseInteger(field, &number) && number >= 0) ? static_cast<u32>(number) : 0;
      break;
    case K::kSid:
      info.SetAlgorithmSid(ParseInteger(field, &number) ? number : 0);
      break;
    case K::kNumber:
      (info.*f.parse)(field);
      break;
    case K::kLegacyKey:
      if (!ParseUnsignedDigits(field, &(info.*f.number))) info.*f.number = 0;
      break;
  }
}

void AppendSigned(std::u16string& out, i32 value) {
  char16_t buffer[kIntTextSize];
  out += FormatInt(buffer, value);
}

void AppendUnsigned(std::u16string& out, u32 value) {
  char16_t buffer[kIntTextSize];
  out += FormatUInt(buffer, value);
}

bool CutsField(const std::u16string& text) {
  return text.find(kDelimiter) != std::u16string::npos || (!text.empty() && text[0] == kLineFeed);
}

// The field's text followed by its delimiter.
void WriteField(const PermissionField& f, const ProtectionInfo& info, std::u16string& out) {
  switch (f.kind) {
    case K::kWord: {
      const i32 row = info.*f.row;
      if (row >= 0 && static_cast<size_t>(row) < f.words.size()) out += f.words[static_cast<size_t>(row)];
      break;
    }
    case K::kFlag:
      out += info.*f.flag != 0 ? u'1' : u'0';
      break;
    case K::kHashOk:
      out += info.legacyKey != 0 && info.*f.flag != 0 ? u'1' : u'0';
      break;
    case K::kText:
      // A free text that would end its field early or read as empty cannot be carried:
      // it would move every later field, the legacy key among them. It is left out.
      if (!f.freeText || !CutsField(info.*f.text)) out += info.*f.text;
      break;
    case K::kSpinCount:
      AppendSigned(out, static_cast<i32>(info.*f.number));
      break;
    case K::kSid:
      if (static_cast<i32>(info.*f.number) > 0) AppendSigned(out, static_cast<i32>(info.*f.number));
      break;
    case K::kNumber:
    case K::kLegacyKey:
      if (info.*f.number != 0) AppendUnsigned(out, info.*f.number);
      break;
  }
  out += kDelimiter;
}

bool SameBytes(const std::vector<u8>& hash, const ProtectionInfo& info, bool checkLength) {
  if (checkLength && hash.size() != info.hashLength) return false;
  return hash.size() == info.hashBytes.size() && std::equal(hash.begin(), hash.end(), info.hashBytes.begin());
}

}  // namespace

HRESULT FormatPermissionString(const ProtectionInfo& info, std::u16string& out) {
  try {
    SecureClearString(out);
    out += kPermissionMarker;
    out += kDelimiter;
    out += kPermissionBegin;
    out += kDelimiter;
    for (const PermissionField& f : kPermissionFields) WriteField(f, info, out);
    out += kPermissionEnd;
    out += kDelimiter;
    return S_OK;
  } catch (...) {
    SecureClearString(out);
    return HResultFromCurrentException();
  }
}

HGLOBAL PermissionStringToGlobal(const ProtectionInfo& info) {
  std::u16string text;
  if (FAILED(FormatPermissionString(info, text))) return nullptr;
  HGLOBAL block = StringToGlobal(text, true);
  SecureClearString(text);
  return block;
}

HRESULT ParsePermissionString(ProtectionInfo& info, const std::u16string& text, bool computeHash) {
  HRESULT hr = S_OK;
  try {
    info.Clear();
    if (text.empty()) return S_OK;
    std::vector<std::u16string> fields = SplitFields(text);
    size_t begin = 0;
    size_t end = 0;
    if (!fields.empty() && fields[0] == kPermissionMarker) {
      for (size_t i = 1; i < fields.size() && begin == 0; ++i) {
        if (fields[i] == kPermissionBegin) begin = i;
      }
      for (size_t i = begin + 1; begin != 0 && i < fields.size() && end == 0; ++i) {
        if (fields[i] == kPermissionEnd) end = i;
      }
    }
    if (end == 0) {
      hr = E_FAIL;
    } else {
      for (size_t i = begin + 1, k = 0; i < end && k < std::size(kPermissionFields); ++i, ++k) {
        if (!fields[i].empty()) ReadField(kPermissionFields[k], fields[i], info);
      }
      info.Complete(computeHash);
    }
    for (std::u16string& f : fields) SecureClearString(f);
  } catch (...) {
    hr = HResultFromCurrentException();
  }
  if (FAILED(hr)) info.Clear();
  return hr;
}

HRESULT BuildPermissionGlobal(ProtectionInfo& info, const char16_t* password, HGLOBAL* out, bool computeHash) {
  *out = nullptr;
  HRESULT hr = SetProtectionPassword(info, password, computeHash);
  if (FAILED(hr)) return hr;
  std::u16string text;
  hr = FormatPermissionString(info, text);
  if (FAILED(hr)) return hr;
  try {
    *out = StringToGlobal(text, true);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  SecureClearString(text);
  return hr;
}

HRESULT VerifyProtectionHash(ProtectionInfo& info, const char16_t* password, i32 length) try {
  if (length < 0) length = 0;
  u32 key = 0;
  HRESULT result = E_FAIL;
  std::vector<u8> hash;
  if (length > 0) {
    key = LegacyPasswordHash(password);
    if (key != 0 && key == info.legacyKey) result = S_OK;
  }
  if (result != S_OK && info.hashText.empty() && !HasLegacySha512(info)) {
    result = info.legacyKey == 0 ? S_OK : E_FAIL;
  } else if (result != S_OK && password != nullptr) {
    // A spin count beyond any real document's is not run: that comparison fails.
    const bool runnable = info.spinCount <= kMaxVerifySpinCount;
    bool decided = false;
    if (key != 0) {
      if (info.legacyKey != 0 && info.hashOk) {
        decided = true;  // the legacy key has already decided
      } else if (runnable && !info.hashText.empty() && SUCCEEDED(HashLegacyKeyText(info, hash, key)) &&
                 SameBytes(hash, info, false)) {
        result = S_OK;
      }
    }
    if (!decided && result != S_OK && runnable) {
      const u8* salt = info.saltLength ? info.saltBytes.data() : nullptr;
      std::vector<u8> text(static_cast<size_t>(length) * 2);
      for (i32 i = 0; i < length; ++i) StoreU16(text.data() + 2 * static_cast<size_t>(i), password[i]);
      if (SUCCEEDED(HashSaltedText(info.algorithmRow, salt, salt ? info.saltLength : 0, text.data(),
                                   static_cast<u32>(text.size()), info.spinCount, hash)) &&
          SameBytes(hash, info, true)) {
        result = S_OK;
      }
      SecureClearBytes(text);
    }
  }
  SecureClearBytes(hash);
  SecureZero(&key, sizeof key);
  return result;
} catch (...) {
  return HResultFromCurrentException();
}

}  // namespace qo

extern "C" ZV_API HGLOBAL EncryptPassword(const char16_t* password) {
  try {
    qo::ProtectionInfo info;
    HGLOBAL block = nullptr;
    const char16_t* given = (password != nullptr && password[0] != 0) ? password : nullptr;
    if (FAILED(qo::BuildPermissionGlobal(info, given, &block, true))) {
      if (block) GlobalFree(block);
      return nullptr;
    }
    return block;
  } catch (...) {
    return nullptr;
  }
}

extern "C" ZV_API uint32_t VerifyPassword(const char16_t* password, const char16_t* permission) {
  try {
    const i64 length = password ? qo::WideLength(password) : 0;
    if (length <= 0) password = nullptr;
    if (permission == nullptr || permission[0] == 0) return password == nullptr ? 1 : 0;
    if (password == nullptr) return 0;
    qo::ProtectionInfo info;
    if (FAILED(qo::ParsePermissionString(info, permission, false))) return 0;
    const i32 units = static_cast<i32>(std::min<i64>(length, INT32_MAX));
    return qo::VerifyProtectionHash(info, password, units) == S_OK ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
