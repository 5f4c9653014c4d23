// The attribute cursor: one attribute at a time, forward only, as namespace row,
// attribute row and value; the val readers and prefix resolution in scope.
#include <limits>

#include "markup/corenames.h"
#include "markup/readingcore.h"

namespace qo {

// Walks one element's attributes with a single shared cursor holding index, namespace row,
// attribute row and value. BindAttributes points it at an element, ReadAttribute decodes one
// entry, and NextAttribute passes on only those a handler should see. The find and val readers all
// pull from NextAttribute, so each search goes on from where the last stopped and uses up what it
// passes. Prefixes resolve through the declarations kept in the element frames.
void SaxReadingCore::ResetAttributeCursor(AttributeCursor& c) {
  c.index = -1;
  c.attributeRow = -2;
  c.namespaceRow = c.defaultNamespace;
  c.value.clear();
  c.unknownUri.clear();
  c.declarationsRecorded = false;
  c.resumeIndex = -1;
}

void SaxReadingCore::BindAttributes(AttributeCursor& c, const ElementFrame& frame,
                                    const SaxAttributes* attributes) {
  c.defaultNamespace = frame.namespaceRow;
  ResetAttributeCursor(c);
  c.count = 0;
  c.attributes = attributes;
  if (attributes) {
    size_t n = attributes->Count();
    constexpr size_t kMax = static_cast<size_t>(std::numeric_limits<i32>::max());
    c.count = static_cast<i32>(n < kMax ? n : kMax);
  }
}

bool SaxReadingCore::ReadAttributeAt(AttributeCursor& c, std::u16string& qualifiedName) {
  try {
    return ReadAttribute(c, qualifiedName);
  } catch (...) {
    // Attribute reading never raises: the element's attributes end here.
    c.index = c.count;
    c.attributeRow = -2;
    return false;
  }
}

bool SaxReadingCore::ReadAttribute(AttributeCursor& c, std::u16string& qualifiedName) {
  c.attributeRow = -2;
  c.namespaceRow = c.defaultNamespace;
  c.value.clear();
  c.unknownUri.clear();
  qualifiedName.clear();
  if (!c.attributes || c.count <= 0 || c.index + 1 >= c.count) {
    c.index = c.count;
    return false;
  }
  ++c.index;
  SaxName name;
  if (!c.attributes->GetName(static_cast<size_t>(c.index), name)) return false;
  // An attribute without a namespace keeps the element's own row, so an unprefixed val on a w:
  // element reads like w:val.
  if (!name.uri.empty()) {
    c.namespaceRow = NamespaceRowOf(name.uri, name.uriId);
    if (c.namespaceRow < 0) c.unknownUri.assign(name.uri);
  }
  if (!name.localName.empty()) {
    c.attributeRow = LookupAttributeRow(name.localName);
    // An unrecognised name loses its namespace too, so NextAttribute skips it and an unlisted mc:
    // name does not count as special.
    if (c.attributeRow < 0) c.namespaceRow = kUnknownNamespaceRow;
  } else if (IsDeclarationName(name.qName)) {
    c.attributeRow = kAttrXmlns;
  }
  if (c.attributeRow >= 0) {
    std::u16string_view value;
    if (c.attributes->GetValue(static_cast<size_t>(c.index), value)) c.value.assign(value);
  }
  qualifiedName.assign(name.qName);
  return true;
}

namespace {

bool IsDeclaration(const AttributeCursor& c) { return c.attributeRow == kAttrXmlns; }
// An unprefixed attribute of an mc element counts as well, since it takes the element's row;
// Requires on mc:Choice is seen this way.
bool IsMarkupCompatibility(const AttributeCursor& c) {
  return !IsDeclaration(c) && c.namespaceRow == kMcNamespace;
}

}  // namespace

// Declarations are in the frame already (recorded when the element started), so the
// sweep only looks for Requires. Every ordinary attribute is still delivered once, in
// document order: reading resumes at the first one the sweep passed.
bool SaxReadingCore::NextAttribute() {
  AttributeCursor& c = attributeCursor;
  std::u16string& qName = attributeQName;
  while (ReadAttributeAt(c, qName)) {
    bool special = IsDeclaration(c) || IsMarkupCompatibility(c);
    if (!special) {
      if (c.namespaceRow == kUnknownNamespaceRow || c.attributeRow == -2) continue;
      return true;
    }
    // The sweep runs once per element; after the cursor has moved back, the special attributes it
    // meets again are just skipped.
    if (c.declarationsRecorded) continue;
    c.declarationsRecorded = true;
    i32 firstOrdinary = c.count;
    bool haveRequires = false;
    std::u16string requiresValue;
    for (;;) {
      if (IsMarkupCompatibility(c)) {
        if (c.attributeRow == kAttrRequires && !haveRequires) {
          haveRequires = true;
          requiresValue = c.value;
        }
      } else if (!IsDeclaration(c) && firstOrdinary == c.count) {
        firstOrdinary = c.index;
      }
      if (!ReadAttributeAt(c, qName)) break;
    }
    // With xmlns:a, id, mc:Ignorable and val at 0 to 3, the sweep finds id at 1 and sets index to
    // 0, so id is read next, 2 is skipped and val follows. With no ordinary attribute, index
    // becomes count - 1 and the next read ends the list.
    c.index = firstOrdinary - 1;
    c.resumeIndex = firstOrdinary;
    if ((importFlags & kImportChoiceScan) && haveRequires) {
      // The sweep has overwritten the cursor, so Requires is rebuilt from the saved copy and
      // delivered before the ordinary attributes that remain.
      c.attributeRow = kAttrRequires;
      c.namespaceRow = kMcNamespace;
      c.value = std::move(requiresValue);
      c.unknownUri.clear();
      return true;
    }
  }
  return false;
}

bool SaxReadingCore::FindAttribute(i32 attributeRow) {
  while (NextAttribute()) {
    if (attributeCursor.attributeRow == attributeRow) return true;
  }
  return false;
}

// Rows 3 and 5 give 0x00030005. The mask keeps a negative attribute row from spilling into the
// namespace half.
u32 SaxReadingCore::CurrentAttributeId() const {
  return static_cast<u32>(attributeCursor.namespaceRow) << 16 |
         (static_cast<u32>(attributeCursor.attributeRow) & 0xFFFF);
}

bool SaxReadingCore::FindQualifiedAttribute(u32 id) {
  while (NextAttribute()) {
    if (CurrentAttributeId() == id) return true;
  }
  return false;
}

// True says only that val was present; the result of the parse is not checked.
bool SaxReadingCore::ReadValInteger(i32 defaultValue) {
  valInt = defaultValue;
  if (!FindAttribute(kAttrVal)) return false;
  ParseValInteger(attributeCursor.value, valInt);
  return true;
}

bool SaxReadingCore::ReadValUnsigned(u32 defaultValue) {
  valUnsigned = defaultValue;
  if (!FindAttribute(kAttrVal)) return false;
  ParseValUnsigned(attributeCursor.value, valUnsigned);
  return true;
}

bool SaxReadingCore::ReadValOnOff() {
  // A missing val means on, as in a bare w:b.
  if (!FindAttribute(kAttrVal)) return true;
  return ParseValOnOff(attributeCursor.value);
}

bool SaxReadingCore::ReadValHexColor(u32& colour) {
  if (!FindAttribute(kAttrVal)) return false;
  u32 rgb = 0;
  if (!ParseValHexRgb(attributeCursor.value, rgb)) return false;
  // Red and blue change places, so 112233 becomes 0x332211. On a false return colour is left as it
  // was.
  colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  return true;
}

bool SaxReadingCore::HasWordValAttribute() {
  if (!FindAttribute(kAttrVal)) return false;
  return attributeCursor.namespaceRow == kWordStrict ||
         attributeCursor.namespaceRow == kWordTransitional;
}

void SaxReadingCore::CollectNamespaceDeclarations(
    std::map<std::u16string, std::u16string>& out) const {
  out.clear();
  if (depth < 1) return;
  // Frames count from 1, outermost first; going inward, a redeclared prefix replaces the outer
  // one.
  out = frames[1].declarations;
  for (u32 d = 2; d <= depth; ++d) {
    for (const auto& [key, uri] : frames[d].declarations) out.insert_or_assign(key, uri);
  }
}

// For w:p this looks up xmlns:w. The result is -1 when the prefix is absent, empty or undeclared;
// colon receives the position of the first colon, npos if there is none.
i32 SaxReadingCore::ResolveQualifiedValue(size_t& colon) const {
  const std::u16string& v = attributeCursor.value;
  colon = v.find(u':');
  if (colon == std::u16string::npos || colon == 0) return -1;
  std::u16string key = u"xmlns:";
  key.append(v, 0, colon);
  // The innermost declaration wins.
  for (u32 d = depth; d >= 1; --d) {
    auto it = frames[d].declarations.find(key);
    if (it != frames[d].declarations.end()) return LookupNamespaceRow(it->second);
  }
  return -1;
}

}  // namespace qo
