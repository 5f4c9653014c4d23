// The permission string, the one-line text in which the host keeps a document's
// protection settings, and the password check against a protection record.
#pragma once

#include <string>

#include "foundation/protection/protection.h"
#include "platform/winapi.h"

namespace qo {

inline constexpr char16_t kPermissionMarker[] = u"__ZV_PERM__";
inline constexpr char16_t kPermissionBegin[] = u"__ZV_ZEL_Begin__";
inline constexpr char16_t kPermissionEnd[] = u"__ZV_ZEL_End__";
constexpr u32 kPermissionValueFields = 20;

HRESULT FormatPermissionString(const ProtectionInfo& info, std::u16string& out);
// The permission string in a new global block that becomes the caller's; null on failure.
HGLOBAL PermissionStringToGlobal(const ProtectionInfo& info);
HRESULT ParsePermissionString(ProtectionInfo& info, const std::u16string& text, bool computeHash);

HRESULT BuildPermissionGlobal(ProtectionInfo& info, const char16_t* password, HGLOBAL* out, bool computeHash);
// S_OK when the password matches the record; length is the password's in units.
HRESULT VerifyProtectionHash(ProtectionInfo& info, const char16_t* password, i32 length);

}  // namespace qo
