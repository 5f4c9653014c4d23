// Setters of a custom property and the list's text form in both directions.
#include "hostdoc/customprops.h"

#include <cstring>

#include "foundation/keywords.h"
#include "foundation/strings.h"
#include "platform/bytes.h"

namespace qo {
namespace {

// Fills a property's name, type word, value text and tagged value, and turns a list of them into
// NUL-terminated UTF-16 entries and back. The type steers how a value is taken, so a type setter
// has to run before SetValueText, as it does in the parser. A type is a row number in this sorted
// table, and the asserts tie the rows to the kProperty constants, so a new word may renumber them.
// CustomPropertyListBytes and the parser share one layout and have to change together.
constexpr const char16_t* kTypeWords[] = {u"Boolean", u"Double", u"Int32", u"String"};
constexpr u32 kTypeRows = 4;
static_assert(IsStrictlySorted(kTypeWords, kTypeRows));
static_assert(FindKeyword(u"Boolean", kTypeWords, kTypeRows) == kPropertyBoolean);
static_assert(FindKeyword(u"Double", kTypeWords, kTypeRows) == kPropertyDouble);
static_assert(FindKeyword(u"Int32", kTypeWords, kTypeRows) == kPropertyInt32);
static_assert(FindKeyword(u"String", kTypeWords, kTypeRows) == kPropertyString);

constexpr const char16_t* kBoolWords[] = {u"False", u"True"};
static_assert(IsStrictlySorted(kBoolWords, 2));

// Stands between the fields of an entry; NUL is kept for the ends of entries and of the list.
constexpr char16_t kSeparator = 0x0001;

}  // namespace

void CustomProperty::ResetValue() {
  value = PropertyVariant();
  typeIndex = -1;
}

// typeIndex and value stay as they are; ResetValue covers those, so a full reset takes both calls.
void CustomProperty::ClearStrings() {
  name.clear();
  typeWord.clear();
  valueText.clear();
}

bool CustomProperty::SetName(const std::u16string& text) {
  name = text;
  return true;
}

bool CustomProperty::SetTypeName(const std::u16string& word) {
  const i32 row = FindKeywordN(std::u16string_view(word), kTypeWords, kTypeRows, false);
  if (row < 0) return false;
  typeIndex = row;
  // Keeps the caller's spelling, whereas SetTypeIndex stores the table's word.
  typeWord = word;
  return true;
}

bool CustomProperty::SetTypeIndex(u32 index) {
  if (index >= kTypeRows) return false;
  typeIndex = static_cast<i32>(index);
  typeWord = kTypeWords[index];
  return true;
}

// With typeIndex still -1 this returns false, and a refused text leaves value and valueText
// unchanged.
bool CustomProperty::SetValueText(const std::u16string& text) {
  switch (typeIndex) {
    case kPropertyBoolean: {
      const i32 row = FindKeywordN(std::u16string_view(text), kBoolWords, 2, false);
      if (row < 0) return false;
      value.vt = kVtBool;
      value.boolVal = row == 1 ? -1 : 0;
      valueText = text;
      return true;
    }
    case kPropertyDouble:
    case kPropertyInt32:
      // The number is not parsed: any non-empty text passes, and value records just the type.
      if (text.empty()) return false;
      value.vt = typeIndex == kPropertyDouble ? kVtR8 : kVtI4;
      valueText = text;
      return true;
    case kPropertyString:
      value.vt = kVtLpwstr;
      valueText = text;
      // The stored text is the escaped form; SetStringValue turns it back.
      EncodeXmlEscapes(valueText, false);
      return true;
    default:
      return false;
  }
}

void CustomProperty::SetBool(bool v) {
  valueText = v ? u"True" : u"False";
  typeIndex = kPropertyBoolean;
  typeWord = kTypeWords[kPropertyBoolean];
}

// Decodes valueText in place, so a second call could decode text that merely looks like an escape.
bool CustomProperty::SetStringValue() {
  DecodeXmlEscapes(valueText);
  typeIndex = kPropertyString;
  typeWord = kTypeWords[kPropertyString];
  return true;
}

bool AssignTrimmed(std::u16string& to, const std::u16string& from) {
  to = from;
  TrimBlanks(to);
  return true;
}

std::vector<u8> CustomPropertyListBytes(const std::vector<CustomProperty>& list) {
  std::vector<u8> out;
  if (list.empty()) return out;
  size_t size = 2;
  // The 8 bytes are three separators and the entry's NUL; the 2 above are the list's final NUL.
  // For "A", "Int32", "5" that is 2 * 7 + 8 = 22, and 24 with the final NUL.
  for (const auto& p : list) size += 2 * (p.name.size() + p.typeWord.size() + p.valueText.size()) + 8;
  out.resize(size);
  u8* w = out.data();
  auto put = [&w](char16_t c) {
    StoreU16(w, c);
    w += 2;
  };
  auto text = [&put](const std::u16string& s) {
    for (char16_t c : s) put(c);
  };
  for (const auto& p : list) {
    text(p.name);
    put(kSeparator);
    text(p.typeWord);
    put(kSeparator);
    // The second separator in a row leaves an empty field; the parser looks for the value after
    // the third separator.
    put(kSeparator);
    text(p.valueText);
    put(0);
  }
  put(0);
  return out;
}

void WriteCustomPropertyList(const std::vector<CustomProperty>& list, CGlobalMem& out) {
  // Freed before the empty-list return, so that an empty list also removes an earlier block.
  out.Free();
  const std::vector<u8> bytes = CustomPropertyListBytes(list);
  if (bytes.empty()) return;
  out.Alloc(bytes.size(), GMEM_MOVEABLE | GMEM_ZEROINIT);
  u8* p = static_cast<u8*>(out.Lock(true));
  std::memcpy(p, bytes.data(), bytes.size());
  out.Unlock();
}

void ParseCustomPropertyList(std::vector<CustomProperty>& out, const u8* bytes, size_t size) {
  out.clear();
  if (!bytes) return;
  const size_t units = size / 2;  // an odd final byte is no character
  auto at = [bytes](size_t i) { return static_cast<char16_t>(LoadU16(bytes + 2 * i)); };
  size_t pos = 0;
  while (pos < units) {
    size_t end = pos;
    while (end < units && at(end) != 0) ++end;
    if (end == pos) break;  // the final terminator
    std::u16string entry;
    for (size_t i = pos; i < end; ++i) entry.push_back(at(i));
    // Stepped before the checks, so that the continue below reaches the next entry. For an entry
    // cut off by the block's end it passes units and ends the loop.
    pos = end + 1;

    const size_t first = entry.find(kSeparator);
    if (first == std::u16string::npos) break;
    const size_t second = entry.find(kSeparator, first + 1);
    if (second == std::u16string::npos) break;
    const size_t third = entry.find(kSeparator, second + 1);
    if (third == std::u16string::npos) break;
    const std::u16string name = entry.substr(0, first);
    const std::u16string type = entry.substr(first + 1, second - first - 1);
    // The value is all that follows the third separator, so it may hold separators itself.
    const std::u16string valueText = entry.substr(third + 1);
    // An entry with an empty field is skipped, while a malformed one or an unknown type ends the
    // reading; entries read before it are kept.
    if (name.empty() || type.empty() || valueText.empty()) continue;

    CustomProperty p;
    p.SetName(name);
    if (!p.SetTypeName(type)) break;
    if (!p.SetValueText(valueText)) break;
    out.push_back(std::move(p));
  }
}

void ParseCustomPropertyList(std::vector<CustomProperty>& out, HGLOBAL block) {
  out.clear();
  if (!block) return;
  CGlobalMem holder;
  holder.Attach(block, kGlobalNotOwned);
  const u8* p = static_cast<const u8*>(holder.Lock(false));
  if (!p) return;
  ParseCustomPropertyList(out, p, holder.Size());
  holder.Unlock();
}

}  // namespace qo
