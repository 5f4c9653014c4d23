// Legacy form fields: the host's check boxes, drop-down lists, text and date inputs and
// its kept FORMTEXT, FORMCHECKBOX and FORMDROPDOWN fields, each written as a complex
// field whose begin carries w:ffData.
#include <algorithm>

#include "export/exporter.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/fieldnames.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"
#include "platform/dateformat.h"

namespace qo {

namespace {

const char16_t* const kW = NamespaceTable[kNsW].uri;

constexpr u32 kFormText = FieldTypeFromName(u"FORMTEXT");
constexpr u32 kFormCheckBox = FieldTypeFromName(u"FORMCHECKBOX");
constexpr u32 kFormDropDown = FieldTypeFromName(u"FORMDROPDOWN");

constexpr u32 kMaxEntryLength = 50;
constexpr u32 kMaxDateFormatLength = 64;
constexpr int kMaxDateTextLength = 256;
constexpr u32 kDefaultResultRuns = 5;
constexpr char16_t kEnSpace = 0x2002;
constexpr char16_t kEmptyDropDownName[] = u"ZVDDEmpty";
// A date without a picture of its own is written year first: the import reads that
// form back as the same day in every language, where a short date such as "3/14/2024"
// would be read day first in many.
constexpr char16_t kFixedDatePicture[] = u"yyyy-MM-dd";

// The height of the character format of run index (1-based) of the block, when there is
// such a run with a format; the host keeps it as an i16 at the format's start.
bool RunHeight(const CBlockReader& r, u32 index, i32& height) {
  const u8* runs = r.Section(kSecRuns);
  const u8* formats = r.Section(kSecCharFormats);
  if (!runs || !formats || index == 0 || index > r.runCount) return false;
  const u32 format = LoadU16(runs + (index - 1) * char_run::kSize + char_run::kFormatIndex);
  if (format == 0 || format > r.charFormatCount) return false;
  height = LoadI16(formats + (format - 1) * host_char_format::kSize + host_char_format::kHeight);
  return true;
}

// A check box's size in half-points for a negative height: (5 - h) / 10, at least 1.
u32 BoxSize(i32 height) {
  const i32 s = 5 - height;
  return s >= 20 ? static_cast<u32>(s / 10) : 1;
}

// The data of a field-data entry and its length in bytes.
struct EntryData {
  const u8* data = nullptr;
  u32 bytes = 0;
};

// end: the limit of the reader that holds the block.
EntryData DataOf(const u8* entry, const u8* end) {
  if (!entry) return {};
  const u32 n = LoadU32(entry + field_data::kDataLength);
  const u8* data = entry + field_data::kHeadSize;
  if (end && (data > end || static_cast<u64>(end - data) < n)) return {};
  return {data, n};
}

}  // namespace

// ---- the field and its default result

bool CExport::WriteFormField(DomNode* parent) {
  if (DomNode* fldChar = WriteFieldBegin(parent, kFieldBegin)) WriteFormFieldData(fldChar);
  if (!WriteInstrText(parent, std::u16string(FieldTypeName(currentFieldCode)))) return false;
  if (currentFieldCode == kFormText) {
    WriteFieldSeparate(parent);
  } else {
    // A box or list shows no result of its own: its characters are not written.
    flags |= kExportFieldOpen | kExportSuppressChars;
  }
  return true;
}

void CExport::WriteFormTextDefaultResult(DomNode* parent) {
  if (!parent) return;
  const std::u16string space(1, kEnSpace);
  for (u32 i = 0; i < kDefaultResultRuns; ++i) {
    DomNode* r = AppendElement(parent, ElementRow(u"r"), u"w", kW);
    AppendElement(AppendElement(r, ElementRow(u"rPr"), u"w", kW), ElementRow(u"noProof"), u"w", kW);
    AppendText(AppendElement(r, ElementRow(u"t"), u"w", kW), space);
  }
}

// ---- host form fields (kinds 14 to 17)

void CExport::WriteCheckBoxField(const u8* entry, DomNode* parent) {
  FormFieldData& f = *(formField = std::make_unique<FormFieldData>());
  f.InitForType(kFormCheckBox);
  currentFieldCode = kFormCheckBox;
  f.result = kFormFieldUnset;
  std::u16string shown;
  const u32 firstRun = CollectFieldText(currentFieldId, shown);
  const u16 tick = entry ? LoadU16(entry + field_data::kValue) : 0;
  f.defaultValue = entry && !shown.empty() && shown[0] == tick ? 1 : 0;

  // Sized automatically unless the box's text has a size of its own that differs from
  // the text before it.
  i32 height = 0;
  if (RunHeight(*blockReader, firstRun, height) && height < 0) {
    f.size = BoxSize(height);
    f.options &= ~form_field_flag::kSizeAuto;
    i32 before = 0;
    if (firstRun > 1 && RunHeight(*blockReader, firstRun - 1, before) && before < 0 && BoxSize(before) == f.size) {
      f.options |= form_field_flag::kSizeAuto;
    }
  } else {
    f.options |= form_field_flag::kSizeAuto;
  }
  if (currentFieldFlags & kFieldDisabled) f.options &= ~form_field_flag::kEnabled;
  WriteFormField(parent);
}

void CExport::WriteDropDownField(const u8* entry, bool placeholder, DomNode* parent) {
  FormFieldData& f = *(formField = std::make_unique<FormFieldData>());
  f.InitForType(kFormDropDown);
  currentFieldCode = kFormDropDown;
  f.result = kFormFieldUnset;
  f.defaultValue = kFormFieldUnset;
  std::u16string shown;
  if (!placeholder) CollectFieldText(currentFieldId, shown);

  // NUL-terminated entries back to back; a string not ended inside the data is none.
  const EntryData d = DataOf(entry, blockReader ? blockReader->limit : nullptr);
  const u32 n = d.bytes / 2;
  if (n >= 3) {
    std::u16string item;
    for (u32 at = 0; f.entries.size() < kFormFieldMaxEntries && n - at >= 3;) {
      u32 nul = at;
      while (nul < n && LoadU16(d.data + 2 * nul) != 0) ++nul;
      if (nul == n) break;
      if (nul > at) {
        item.clear();
        for (u32 i = at; i < nul; ++i) item += static_cast<char16_t>(LoadU16(d.data + 2 * i));
        if (f.result == kFormFieldUnset && item == shown) f.result = static_cast<u32>(f.entries.size());
        item.resize(std::min<size_t>(item.size(), kMaxEntryLength));
        f.entries.push_back(item);
      }
      at = nul + 1;
    }
  }
  if (f.entries.empty()) {
    f.name = kEmptyDropDownName;
    AppendUnsigned(f.name, ++root->emptyDropDownCounter);
    f.options |= form_field_flag::kNameGenerated;
  }
  // A host drop-down list is written as enabled whatever its run says.
  WriteFormField(parent);
}

void CExport::WriteTextInputField(bool placeholder, DomNode* parent) {
  FormFieldData& f = *(formField = std::make_unique<FormFieldData>());
  f.InitForType(kFormText);
  currentFieldCode = kFormText;
  if (currentFieldFlags & kFieldDisabled) f.options &= ~form_field_flag::kEnabled;
  WriteFormField(parent);
  if (placeholder) WriteFormTextDefaultResult(parent);
}

void CExport::WriteDateFormField(const u8* entry, bool placeholder, DomNode* parent) {
  FormFieldData& f = *(formField = std::make_unique<FormFieldData>());
  f.InitForType(kFormText);
  currentFieldCode = kFormText;
  f.inputType = text_input_type::kDate;

  // A FILETIME, taken as the date it reads (no zone), then the NUL-terminated picture.
  const EntryData d = DataOf(entry, blockReader ? blockReader->limit : nullptr);
  if (d.bytes >= 10) {
    const u32 chars = (d.bytes - 8) / 2;
    for (u32 i = 0; i < chars && f.format.size() < kMaxDateFormatLength; ++i) {
      const char16_t c = LoadU16(d.data + 8 + 2 * i);
      if (c == 0) break;
      f.format += c;
    }
    const FILETIME time = U64ToFileTime(LoadU64(d.data));
    SYSTEMTIME date{};
    if (!placeholder && FileTimeToU64(time) != 0 && FileTimeToSystemTime(&time, &date)) {
      const LCID locale = currentRun.extensionWord != 0 ? currentRun.extensionWord : LOCALE_SYSTEM_DEFAULT;
      char16_t text[kMaxDateTextLength];
      const int written = GetDateFormatW(locale, 0, &date, f.format.empty() ? kFixedDatePicture : f.format.c_str(),
                                         text, kMaxDateTextLength);
      if (written > 0) f.defaultText.assign(text, static_cast<size_t>(written - 1));
    }
  }
  if (currentFieldFlags & kFieldDisabled) f.options &= ~form_field_flag::kEnabled;
  WriteFormField(parent);
  if (placeholder) WriteFormTextDefaultResult(parent);
}

// ---- kept fields with their property text (kind 7): begin..end holds the property
// strings that follow the field's name

bool CExport::WriteFormTextField(const char16_t* begin, const char16_t* end, DomNode* parent) {
  FormFieldData& f = *(formField = std::make_unique<FormFieldData>());
  f.InitForType(kFormText);
  ReadFormFieldProperties(f, kFormText, begin, end);
  currentFieldCode = kFormText;
  if (currentFieldFlags & kFieldDisabled) f.options &= ~form_field_flag::kEnabled;
  return WriteFormField(parent);
}

bool CExport::WriteFormCheckBoxField(const char16_t* begin, const char16_t* end, DomNode* parent) {
  FormFieldData& f = *(formField = std::make_unique<FormFieldData>());
  f.InitForType(kFormCheckBox);
  ReadFormFieldProperties(f, kFormCheckBox, begin, end);
  currentFieldCode = kFormCheckBox;
  if (f.size == 0) {
    // The size of the box's text; whether it is automatic stays as the text says.
    std::u16string shown;
    i32 height = 0;
    const u32 firstRun = CollectFieldText(currentFieldId, shown);
    f.size = RunHeight(*blockReader, firstRun, height) && height < 0 ? BoxSize(height) : 1;
  }
  if (currentFieldFlags & kFieldDisabled) f.options &= ~form_field_flag::kEnabled;
  return WriteFormField(parent);
}

bool CExport::WriteFormDropDownField(const char16_t* begin, const char16_t* end, DomNode* parent) {
  FormFieldData& f = *(formField = std::make_unique<FormFieldData>());
  f.InitForType(kFormDropDown);
  ReadFormFieldProperties(f, kFormDropDown, begin, end);
  currentFieldCode = kFormDropDown;
  std::u16string shown;
  CollectFieldText(currentFieldId, shown);
  if (!shown.empty() && shown[0] != host_char::kControlPlaceholder && !f.entries.empty()) {
    const size_t n = std::min<size_t>(f.entries.size(), kFormFieldMaxEntries);
    const auto hit = std::find(f.entries.begin(), f.entries.begin() + static_cast<std::ptrdiff_t>(n), shown);
    if (hit != f.entries.begin() + static_cast<std::ptrdiff_t>(n)) f.result = static_cast<u32>(hit - f.entries.begin());
  } else {
    f.result = kFormFieldUnset;
    f.defaultValue = kFormFieldUnset;
    if (f.entries.empty() && f.name.empty()) {
      f.name = kEmptyDropDownName;
      AppendUnsigned(f.name, ++root->emptyDropDownCounter);
      f.options |= form_field_flag::kNameGenerated;
    }
  }
  if (currentFieldFlags & kFieldDisabled) f.options &= ~form_field_flag::kEnabled;
  return WriteFormField(parent);
}

}  // namespace qo
