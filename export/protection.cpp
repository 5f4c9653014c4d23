// Document protection: the caller's password or permission string turned into the
// protection record, and that record written as w:documentProtection.
#include <string>

#include "export/exporter.h"
#include "export/settingsrecord.h"
#include "foundation/protection/permission.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// Turns the caller's text into the protection record and writes that record as one settings
// element. LoadProtection lets protectionFlags choose between parsing a permission string,
// ignoring the text and setting a password, then derives the edit and formatting restrictions from
// the same flags. WriteDocumentProtection reads the record and protectionEnforced, so loading has
// to come first when it is called with fromRecord. Without fromRecord it writes fixed values and
// does not touch the record.
const char16_t* const kW = NamespaceTable[kNsW].uri;

// Protection flags of the caller.
constexpr u32 kProtectFormsAllowed = 0x2;
constexpr u32 kProtectNoEditRestriction = 0x20;
constexpr u32 kProtectFormattingFree = 0x100;
constexpr u32 kProtectPermissionString = 0x400;
constexpr u32 kProtectIgnoreText = 0x800;
constexpr u32 kProtectKeptBits = 0x3FF;

const i32 kEditForms = WordRow(kEditWords, u"forms");
const i32 kEditReadOnly = WordRow(kEditWords, u"readOnly");

// The word of a row, or null for a row outside the table or at or below minRow.
template <size_t N>
const char16_t* WordOf(const char16_t* const (&table)[N], i32 row, i32 minRow) {
  // A minRow of -1 admits row 0, while 0 treats row 0 as having no word. Either way a negative row
  // fails before the cast could turn it into a huge index.
  return row > minRow && static_cast<size_t>(row) < N ? table[row] : nullptr;
}

void SetW(DomNode* e, std::u16string_view name, std::u16string_view value) {
  SetAttributeNS(*e->element, name, u"w", value);
}

}  // namespace

void CExport::LoadProtection() {
  const auto* text = reinterpret_cast<const char16_t*>(
      LoadU64(reinterpret_cast<const u8*>(settings) + filter_settings::kProtectionText));
  // Null or empty text leaves the record and the flags as they were.
  if (!text || !*text) return;
  HRESULT hr = S_OK;
  if (protectionFlags & kProtectPermissionString) {
    hr = ParsePermissionString(protection, std::u16string(text, static_cast<size_t>(WideLength(text))), true);
  } else if (protectionFlags & kProtectIgnoreText) {
    return;
  } else {
    hr = SetProtectionPassword(protection, text, true);
  }
  if (FAILED(hr)) {
    protection.Clear();
    return;
  }
  // The bits that say how to read the text have done their work and are dropped: 0x522 becomes
  // 0x122, which keeps 0x20 and 0x100 for the tests below.
  protectionFlags &= kProtectKeptBits;
  if (protection.hashBytes.empty()) return;
  // With neither editing nor formatting restricted there is nothing to enforce, so the record
  // keeps its hash but is marked unenforced.
  if ((protectionFlags & kProtectNoEditRestriction) && (protectionFlags & kProtectFormattingFree)) {
    protectionUnenforced = true;
    return;
  }
  protectionEnforced = true;
  protection.enforcement = 1;
  if (!(protectionFlags & kProtectFormattingFree)) protection.formatting = 1;
  // The no-restriction flag wins over the forms flag: 0x22 gives kEditNone, 0x2 gives forms, and
  // neither bit gives read-only.
  if (protectionFlags & kProtectNoEditRestriction) protection.edit = kEditNone;
  else if (protectionFlags & kProtectFormsAllowed) protection.edit = kEditForms;
  else protection.edit = kEditReadOnly;
}

void CExport::WriteDocumentProtection(DomNode* settingsElement, bool fromRecord) {
  DomNode* e = AppendElement(settingsElement, ElementRow(u"documentProtection"), u"w", kW);
  if (!fromRecord) {
    // An editable range needs a protected document around it; this one enforces nothing.
    SetW(e, u"edit", u"readOnly");
    SetW(e, u"enforcement", u"0");
    return;
  }
  const ProtectionInfo& p = protection;
  if (const char16_t* edit = WordOf(kEditWords, p.edit, -1)) SetW(e, u"edit", edit);
  if (p.formatting) SetW(e, u"formatting", u"1");
  if (protectionEnforced) SetW(e, u"enforcement", u"1");
  if (const char16_t* w = WordOf(kProviderTypeWords, p.providerTypeRow, 0)) SetW(e, u"cryptProviderType", w);
  if (const char16_t* w = WordOf(kAlgorithmClassWords, p.classRow, 0)) SetW(e, u"cryptAlgorithmClass", w);
  if (const char16_t* w = WordOf(kAlgorithmTypeWords, p.typeRow, 0)) SetW(e, u"cryptAlgorithmType", w);
  char16_t number[kIntTextSize];
  if (p.sid != 0) SetW(e, u"cryptAlgorithmSid", FormatUInt(number, p.sid));
  // Written even when zero, unlike the algorithm number above.
  SetW(e, u"cryptSpinCount", FormatUInt(number, p.spinCount));
  const struct {
    const char16_t* name;
    const std::u16string* text;
  } texts[] = {
      {u"cryptProvider", &p.cryptProvider},
      {u"algIdExt", &p.algIdExtText},
      {u"algIdExtSource", &p.algIdExtSource},
      {u"cryptProviderTypeExt", &p.providerTypeExtText},
      {u"cryptProviderTypeExtSource", &p.providerTypeExtSource},
      {u"hash", &p.hashText},
      {u"salt", &p.saltText},
  };
  for (const auto& t : texts)
    if (!t.text->empty()) SetW(e, t.name, *t.text);
}

}  // namespace qo
