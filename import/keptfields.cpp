// Kept fields: in keep-fields mode a field of a kept type becomes a host field of kind 7
// whose data is its instruction cut into NUL-ended items. The export parses that text
// again, so it is written byte for byte as the tokenizer below states.
#include "import/import.h"

namespace qo {

namespace {

// Never kept by the default list: fields the import turns into something of its own or
// whose result is an object.
constexpr u32 kDefaultUnkept[] = {
    field_type::kToc,    field_type::kNumPages, field_type::kPage,  field_type::kPageRef,         field_type::kSymbol,
    field_type::kEmbed, field_type::kIncludePicture, field_type::kHyperlink, field_type::kShape,
};
constexpr u32 kFormFieldTypes[] = {field_type::kFormText, field_type::kFormCheckBox, field_type::kFormDropDown};

bool IsLetterAscii(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::u16string StripSpaces(std::u16string_view s) {
  const size_t first = s.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return std::u16string();
  const size_t last = s.find_last_not_of(u' ');
  return std::u16string(s.substr(first, last - first + 1));
}

// Writes the items of a field's arguments (after its name) into out.
class KeptFieldWriter {
 public:
  explicit KeptFieldWriter(std::u16string& out) : out(out) {}

  void Write(const std::u16string& a) {
    const size_t n = a.size();
    size_t i = 0;
    while (i < n) {
      const char16_t c = a[i];
      if (c >= 1 && c <= 32) {
        ++i;
      } else if (c == u'\\') {
        if (i + 1 >= n) break;  // a backslash that ends the text ends the tokens
        const char16_t d = a[i + 1];
        if (IsLetterAscii(d)) {
          BeginSwitch(false, false);
          out.push_back(c);
          out.push_back(d);
          i += 2;
          if (i < n && IsLetterAscii(a[i])) out.push_back(a[i++]);
        } else if (d == u'!' || d == u'#' || d == u'*' || d == u'@') {
          BeginSwitch(d != u'!', d == u'*');
          out.push_back(c);
          out.push_back(d);
          i += 2;
        } else if (d == u'"' || d == u'\\' || !pending) {
          i = PlainArgument(a, i);
        } else {
          i = PlainArgument(a, i + 1);
        }
      } else if (c == u'"') {
        std::u16string arg;
        size_t k = i + 1;
        for (; k < n && a[k] != u'"'; ++k) {
          if (a[k] >= 32 || a[k] == u'\t') arg.push_back(a[k]);
        }
        i = k < n ? k + 1 : n;
        Argument(arg, true);
      } else {
        i = PlainArgument(a, i);
      }
    }
    EndSwitch();
  }

 private:
  // Runs to the next space or the end; returns the position after it.
  size_t PlainArgument(const std::u16string& a, size_t start) {
    const size_t n = a.size();
    std::u16string arg;
    size_t k = start;
    while (k < n && a[k] != u' ') {
      const char16_t ch = a[k];
      if (ch < 32 && ch != u'\t') {
        ++k;
      } else if (ch == u'\\') {
        if (k + 1 < n && (a[k + 1] == u'\\' || a[k + 1] == u'"')) {
          arg.push_back(ch);
          arg.push_back(a[k + 1]);
          k += 2;
        } else if (k == start) {
          arg.push_back(ch);
          ++k;
        } else {
          break;
        }
      } else {
        arg.push_back(ch);
        ++k;
      }
    }
    Argument(arg, false);
    return k;
  }

  void Argument(std::u16string& arg, bool quoted) {
    if (!quoted && arg.empty()) return;
    if (pending) {
      if (star) ParseNumberFormatSwitch(arg);
      removable = false;
      out.push_back(u' ');
    }
    if (quoted) out.push_back(u'"');
    out += arg;
    if (quoted) out.push_back(u'"');
    if (!pending) out.push_back(0);
  }

  void BeginSwitch(bool needsArgument, bool isStar) {
    EndSwitch();
    pending = true;
    removable = needsArgument;
    star = isStar;
    switchStart = out.size();
  }

  // A format switch still without its argument is cut away; any other gets its end.
  void EndSwitch() {
    if (!pending) return;
    if (removable) {
      out.resize(switchStart);
    } else {
      out.push_back(0);
    }
    pending = removable = star = false;
  }

  std::u16string& out;
  bool pending = false;
  bool removable = false;
  bool star = false;
  size_t switchStart = 0;
};

}  // namespace

bool CImport::IsFieldTypeKept(u32 type) const {
  if (!(settingsFlags & ZV_FS_KEEP_FIELDS) || type >= kFieldTypeCount) return false;
  // NUMPAGES is kept outside headers and footers, where no page-count field is made.
  const bool numPagesOutside =
      type == field_type::kNumPages && storyKind != kStoryHeaderFooter && storyKind != kStoryTextBoxHeaderFooter;
  if (!keptFieldTypes[type] && !numPagesOutside) return false;
  if ((importFlags & import_flag::kTocRange) &&
      (type == field_type::kPageRef || type == field_type::kGotoButton || type == field_type::kHyperlink)) {
    return false;
  }
  return true;
}

void CImport::LoadKeptFieldTypes() {
  keptFieldTypes.fill(false);
  if (!settings || !(settingsFlags & ZV_FS_KEEP_FIELDS)) return;
  const auto* list =
      reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(LoadU64(settings + ZV_FS_KEPT_FIELDS_OFFSET)));
  if (list) {
    for (const char16_t* p = list; *p != 0;) {
      const std::u16string_view name(p);
      p += name.size() + 1;
      const std::u16string stripped = StripSpaces(name);
      if (stripped.empty()) continue;
      const u32 code = FieldTypeFromName(stripped.c_str());
      if (code != kFieldTypeUnknown && code != field_type::kEmbed && code < kFieldTypeCount) keptFieldTypes[code] = true;
    }
    return;
  }
  for (u32 code = 1; code < kFieldTypeCount; ++code) keptFieldTypes[code] = true;
  for (u32 code : kDefaultUnkept) keptFieldTypes[code] = false;
  if (settingsFlags & ZV_FS_FORM_FIELDS_AS_TEXT) {
    for (u32 code : kFormFieldTypes) keptFieldTypes[code] = false;
  }
}

void CImport::SerializeKeptField(u32 type, const std::u16string& arguments) {
  fieldData.clear();
  fieldData += FieldTypeName(type);
  fieldData.push_back(0);
  if (type == field_type::kSet || type == field_type::kAsk) fieldStack.top->flags |= field_flag::kSuppressed;
  if (type == field_type::kFormText || type == field_type::kFormCheckBox || type == field_type::kFormDropDown) {
    SerializeFormFieldData(type);
  } else if (type == field_type::kAddin) {
    fieldData += arguments;
  } else {
    KeptFieldWriter(fieldData).Write(arguments);
  }
  fieldData.push_back(0);
  pendingEntry = FieldDataEntry{};
  pendingEntry.id = static_cast<u16>(fieldId);
  pendingEntry.kind = field_kind::kFieldCode;
  AddPendingFieldEntry(fieldData, type);
}

void CImport::AddPendingFieldEntry(const std::u16string& data, u32 fieldType) {
  std::vector<u8>& bytes = fieldDataBytes;
  bytes.resize(data.size() * 2);
  for (size_t i = 0; i < data.size(); ++i) StoreU16(bytes.data() + 2 * i, data[i]);
  pendingEntry.data = bytes.empty() ? nullptr : bytes.data();
  pendingEntry.dataLength = static_cast<u32>(bytes.size());
  pendingEntry.copyLength = 0;
  story->AddFieldRecord(pendingEntry, fieldType);
}

}  // namespace qo
