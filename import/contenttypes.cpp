// Reads "[Content_Types].xml" (pass 1) into the Override and Default lists and answers
// the content type of a part name.
#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/values.h"
#include "import/import.h"

namespace qo {

namespace {

// Turns the package's content type declarations into two lists, one keyed by lowercased extension
// and one by part name, and resolves names and types against them. Parsing runs through handlers:
// the root handler installs the child handler, which adds at most one entry per element. The
// lookups scan these lists in declaration order and return the first match, so they find nothing
// until the read has run.
constexpr i32 kRowTypes = static_cast<i32>(ElementRow(u"Types"));
constexpr i32 kRowDefault = static_cast<i32>(ElementRow(u"Default"));
constexpr i32 kRowOverride = static_cast<i32>(ElementRow(u"Override"));
constexpr i32 kAttrContentType = static_cast<i32>(AttributeRow(u"ContentType"));
constexpr i32 kAttrExtension = static_cast<i32>(AttributeRow(u"Extension"));
constexpr i32 kAttrPartName = static_cast<i32>(AttributeRow(u"PartName"));
constexpr i32 kContentTypesNs = static_cast<i32>(kNsContentTypes);

// Folds A to Z alone and leaves other characters as they are, so stored and looked-up extensions
// compare equal whatever the locale.
std::u16string LowerAscii(std::u16string s) {
  for (char16_t& c : s) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return s;
}

// The text after the last "." of the file name; empty when there is none.
std::u16string ExtensionOf(const std::u16string& name) {
  // Scans backwards and stops at a separator, so a dot in a folder name is not taken:
  // "/word/image1.PNG" gives "png", "/a.b/c" gives an empty string.
  for (size_t i = name.size(); i-- > 0;) {
    const char16_t c = name[i];
    if (c == u'.') return LowerAscii(name.substr(i + 1));
    if (c == u'/' || c == u'\\' || c == u':') break;
  }
  return {};
}

}  // namespace

void CImport::ReadContentTypes() {
  CheckNoParse();
  Part part;
  if (!OpenPart(u"[Content_Types].xml", part)) ThrowBadInput();
  std::vector<u8> xml;
  ReadPartBytes(part, xml);
  ParsePart(xml, import_pass::kContentTypes, AsChildHandler(&CImport::OnTypesRoot));
}

void CImport::OnTypesRoot() {
  const ElementFrame& f = CurrentFrame();
  // With another root no child handler is installed, so both lists gain nothing.
  if (f.elementRow != kRowTypes || f.namespaceRow != kContentTypesNs) return;
  InstallChildHandlers(AsChildHandler(&CImport::OnTypesChild), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnTypesChild() {
  const ElementFrame& f = CurrentFrame();
  if (f.namespaceRow != kContentTypesNs) return;
  const bool isDefault = f.elementRow == kRowDefault;
  if (!isDefault && f.elementRow != kRowOverride) return;
  ContentTypeEntry entry;
  bool typeRead = false;
  bool named = false;
  while (NextAttribute()) {
    const i32 row = attributeCursor.attributeRow;
    const std::u16string& value = attributeCursor.value;
    if (row == kAttrContentType && !typeRead) {
      // Set even when the type is not recognised, which leaves -1 and drops the entry after the
      // loop.
      typeRead = true;
      const i32 found = FindContentType(value);
      entry.contentType = found < 0 ? -1 : NormalizeContentType(found);
    } else if (isDefault && row == kAttrExtension && !named && !value.empty()) {
      named = true;
      std::u16string ext = LowerAscii(value);
      bool known = false;
      // Only stored entries count: a declaration dropped for its unknown type does not block a
      // later one for the same extension.
      for (const ContentTypeEntry& d : defaults) known = known || d.name == ext;
      if (known) return;  // the first declaration of an extension wins
      entry.name = std::move(ext);
    } else if (!isDefault && row == kAttrPartName && !named) {
      named = true;
      // Kept as written, case included, because overrides are matched by exact comparison.
      entry.name = value;
    }
  }
  // Tested after the loop because the attributes may come in either order.
  if (entry.contentType < 0 || entry.name.empty()) return;
  (isDefault ? defaults : overrides).push_back(std::move(entry));
}

i32 CImport::FindOverrideContentType(const std::u16string& partName) const {
  const ContentTypeEntry* e = FindOverrideByName(partName);
  return e ? e->contentType : kNoOverride;
}

const ContentTypeEntry* CImport::FindDefaultContentType(const std::u16string& partName) const {
  const std::u16string ext = ExtensionOf(partName);
  if (ext.empty()) return nullptr;
  for (const ContentTypeEntry& d : defaults) {
    if (d.name == ext) return &d;
  }
  return nullptr;
}

// An override beats a default. "word/a.xml" is tried as written, then as "/word/a.xml", and only
// then by its extension "xml".
i32 CImport::GetPartContentType(const std::u16string& partName) const {
  if (partName.empty()) return kNoOverride;
  if (const ContentTypeEntry* o = FindOverrideByName(partName)) return o->contentType;
  if (partName[0] != u'/') {
    if (const ContentTypeEntry* o = FindOverrideByName(u"/" + partName)) return o->contentType;
  }
  const ContentTypeEntry* d = FindDefaultContentType(partName);
  return d ? d->contentType : kNoContentType;
}

// Entries hold normalized rows, so the row passed must be normalized too. Several extensions may
// share a type; the earliest declared is returned.
const ContentTypeEntry* CImport::FindDefaultByContentType(i32 row) const {
  for (const ContentTypeEntry& d : defaults) {
    if (d.contentType == row) return &d;
  }
  return nullptr;
}

const ContentTypeEntry* CImport::FindOverrideByContentType(i32 row) const {
  for (const ContentTypeEntry& o : overrides) {
    if (o.contentType == row) return &o;
  }
  return nullptr;
}

const ContentTypeEntry* CImport::FindOverrideByName(const std::u16string& partName) const {
  for (const ContentTypeEntry& o : overrides) {
    if (o.name == partName) return &o;
  }
  return nullptr;
}

}  // namespace qo
