// Reads the custom properties part into the custom property list handed to the caller:
// each property of the custom property set with a Boolean, Double, Int32 or String value.
#include "foundation/strings.h"
#include "import/import.h"
#include "markup/corenames.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsCustomNs(i32 ns) {
  return ns == static_cast<i32>(kNsCustomProperties) || ns == static_cast<i32>(kNsStrictCustomProperties);
}
bool IsVariantNs(i32 ns) { return ns == static_cast<i32>(kNsVt) || ns == static_cast<i32>(kNsStrictVt); }

constexpr std::u16string_view kCustomPropertySet = u"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

// The value elements read, with the type each gives; any other value drops its property.
struct ValueType {
  i32 row;
  i32 type;
};
constexpr ValueType kValueTypes[] = {
    {Row(u"bool"), kPropertyBoolean}, {Row(u"r4"), kPropertyDouble}, {Row(u"r8"), kPropertyDouble},
    {Row(u"i1"), kPropertyInt32},     {Row(u"i2"), kPropertyInt32},  {Row(u"i4"), kPropertyInt32},
    {Row(u"lpstr"), kPropertyString}, {Row(u"lpwstr"), kPropertyString},
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string UpperAscii(std::u16string s) {
  for (char16_t& c : s) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return s;
}

}  // namespace

void CImport::OnCustomPropertiesRoot() {
  const ElementFrame& f = CurrentFrame();
  if (!IsCustomNs(f.namespaceRow) || f.elementRow != Row(u"Properties")) return;
  eventFlags |= kEventRootAccepted;
  InstallChildHandlers(AsChildHandler(&CImport::OnCustomProperty), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnCustomProperty() {
  const ElementFrame& f = CurrentFrame();
  if (!IsCustomNs(f.namespaceRow) || f.elementRow != Row(u"property")) return;
  customProperty.ClearStrings();
  customProperty.ResetValue();
  std::u16string fmtid;
  while (NextAttribute()) {
    if (attributeCursor.namespaceRow != f.namespaceRow) continue;
    if (attributeCursor.attributeRow == Attr(u"name")) AssignTrimmed(customProperty.name, attributeCursor.value);
    if (attributeCursor.attributeRow == Attr(u"fmtid")) AssignTrimmed(fmtid, attributeCursor.value);
  }
  if (customProperty.name.empty() || UpperAscii(fmtid) != kCustomPropertySet) return;
  InstallChildHandlers(AsChildHandler(&CImport::OnCustomPropertyValue), AsEndHandler(&CImport::EndCustomProperty));
}

void CImport::OnCustomPropertyValue() {
  const ElementFrame& f = CurrentFrame();
  if (!IsVariantNs(f.namespaceRow)) return;
  for (const ValueType& v : kValueTypes) {
    if (v.row != f.elementRow) continue;
    customProperty.typeIndex = v.type;
    CollectElementText(AsEndHandler(&CImport::EndCustomPropertyValue));
    return;
  }
  // Another value type leaves the type unset, and the property is dropped at its end.
  customProperty.typeIndex = -1;
}

void CImport::EndCustomPropertyValue(u32) {
  customProperty.valueText = std::move(collectedText);
  collectedText.clear();
  ClearTextHandler();
}

void CImport::EndCustomProperty(u32) {
  CustomProperty& p = customProperty;
  std::u16string text = p.valueText;
  TrimBlanks(text);
  bool accepted = false;
  switch (p.typeIndex) {
    case kPropertyBoolean: {
      bool on = false;
      // Only the words of xsd:boolean; "on" and "off" are refused.
      if (text == u"0" || text == u"1" || text == u"false" || text == u"true") {
        ParseOnOff(text, &on);
        p.SetBool(on);
        accepted = true;
      }
      break;
    }
    case kPropertyDouble:
      if (text.empty()) break;
      for (char16_t& c : text) {
        if (c == u',') c = u'.';
      }
      p.valueText = text;
      accepted = p.SetTypeIndex(kPropertyDouble);
      break;
    case kPropertyInt32: {
      size_t digits = text.size() > 0 && text[0] == u'-' ? 1 : 0;
      if (digits >= text.size() || !IsDigit(text[digits])) break;
      while (digits < text.size() && IsDigit(text[digits])) ++digits;
      p.valueText = text.substr(0, digits);
      accepted = p.SetTypeIndex(kPropertyInt32);
      break;
    }
    case kPropertyString:
      accepted = p.SetStringValue();
      // The list cannot carry U+0000 ("_x0000_" decoded): the value ends there.
      if (const size_t nul = p.valueText.find(char16_t{0}); nul != std::u16string::npos) p.valueText.resize(nul);
      break;
    default:
      break;
  }
  if (accepted) {
    customProperties.push_back(p);
    propertyFlags |= property_string::kCustomPropertiesRead;
  }
  p.ClearStrings();
  p.ResetValue();
}

}  // namespace qo
