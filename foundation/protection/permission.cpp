// The permission string in both directions, the password check, and the two exports
// EncryptPassword and VerifyPassword.
#include "foundation/protection/permission.h"

#include <new>
#include <vector>

#include "foundation/buffers.h"
#include "foundation/module.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/values.h"

namespace qo {

namespace {

constexpr char16_t kDelimiter = u';';
constexpr char16_t kLineFeed = u'\n';

template <size_t N>
void AppendWord(std::u16string& out, const char16_t* const (&table)[N], i32 row) {
  if (row >= 0 && static_cast<size_t>(row) < N) out += table[row];
  out += kDelimiter;
}

void AppendText(std::u16string& out, const std::u16string& text) {
  out += text;
  out += kDelimiter;
}

void AppendFlag(std::u16string& out, bool on) {
  out += on ? u'1' : u'0';
  out += kDelimiter;
}

void AppendSigned(std::u16string& out, i32 value) {
  char16_t buffer[kIntTextSize];
  out += FormatInt(buffer, value);
  out += kDelimiter;
}

// An unsigned field written only when not 0.
void AppendUnsignedOrEmpty(std::u16string& out, u32 value) {
  if (value != 0) {
    char16_t buffer[kIntTextSize];
    out += FormatUInt(buffer, value);
  }
  out += kDelimiter;
}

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

void ReadValueField(ProtectionInfo& info, u32 position, const std::u16string& field) {
  i32 number = 0;
  switch (position) {
    case 1: {
      const i32 row = FindKeyword(field.c_str(), kEditWords, 5);
      info.edit = row >= 0 ? row : kEditNone;
      break;
    }
    case 2:
      info.formatting = OnOffOrTrue(field) ? 1 : 0;
      break;
    case 3:
      info.enforcement = OnOffOrTrue(field) ? 1 : 0;
      break;
    case 4:
      info.SetAlgorithmName(field);
      break;
    case 5:
      info.SetHashValue(field);
      break;
    case 6:
      info.SetSaltValue(field);
      break;
    case 7:
      info.spinCount = (ParseInteger(field, &number) && number >= 0) ? static_cast<u32>(number) : 0;
      break;
    case 8:
      info.providerTypeRow = FindKeyword(field.c_str(), kProviderTypeWords, 3);
      break;
    case 9:
      info.classRow = FindKeyword(field.c_str(), kAlgorithmClassWords, 2);
      break;
    case 10:
      info.typeRow = FindKeyword(field.c_str(), kAlgorithmTypeWords, 2);
      break;
    case 11:
      info.SetAlgorithmSid(ParseInteger(field, &number) ? number : 0);
      break;
    case 12:
      info.cryptProvider = field;
      break;
    case 13:
      info.SetAlgIdExt(field);
      break;
    case 14:
      info.algIdExtSource = field;
      break;
    case 15:
      info.SetProviderTypeExt(field);
      break;
    case 16:
      info.providerTypeExtSource = field;
      break;
    case 17:
      info.SetProviderTypeNumber(field);
      break;
    case 18:
      info.SetAlgIdText(field);
      break;
    case 19:
      if (!ParseUnsignedDigits(field, &info.legacyKey)) info.legacyKey = 0;
      break;
    case 20:
      info.hashOk = OnOffOrTrue(field) ? 1 : 0;
      break;
    default:
      break;
  }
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
    AppendWord(out, kEditWords, info.edit);
    AppendFlag(out, info.formatting != 0);
    AppendFlag(out, info.enforcement != 0);
    AppendText(out, info.algorithmName);
    AppendText(out, info.hashText);
    AppendText(out, info.saltText);
    AppendSigned(out, static_cast<i32>(info.spinCount));
    AppendWord(out, kProviderTypeWords, info.providerTypeRow);
    AppendWord(out, kAlgorithmClassWords, info.classRow);
    AppendWord(out, kAlgorithmTypeWords, info.typeRow);
    if (static_cast<i32>(info.sid) > 0) {
      AppendSigned(out, static_cast<i32>(info.sid));
    } else {
      out += kDelimiter;
    }
    AppendText(out, info.cryptProvider);
    AppendText(out, info.algIdExtText);
    AppendText(out, info.algIdExtSource);
    AppendText(out, info.providerTypeExtText);
    AppendText(out, info.providerTypeExtSource);
    AppendUnsignedOrEmpty(out, info.providerType);
    AppendUnsignedOrEmpty(out, info.algId);
    AppendUnsignedOrEmpty(out, info.legacyKey);
    AppendFlag(out, info.legacyKey != 0 && info.hashOk != 0);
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
      for (size_t i = begin + 1, position = 1; i < end && position <= kPermissionValueFields; ++i, ++position) {
        if (!fields[i].empty()) ReadValueField(info, static_cast<u32>(position), fields[i]);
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
      for (i32 i = 0; i < length; ++i) {
        text[2 * static_cast<size_t>(i)] = static_cast<u8>(password[i]);
        text[2 * static_cast<size_t>(i) + 1] = static_cast<u8>(password[i] >> 8);
      }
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
