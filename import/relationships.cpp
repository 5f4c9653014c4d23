// Reads the package relationships (pass 2) and a part's relationships (pass 3),
// resolves targets to part names and fills the table of the 14 known parts.
#include <algorithm>
#include <numeric>

#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/values.h"
#include "import/import.h"
#include "markup/package/uri.h"

namespace qo {

namespace {

constexpr i32 kRowRelationships = static_cast<i32>(ElementRow(u"Relationships"));
constexpr i32 kRowRelationship = static_cast<i32>(ElementRow(u"Relationship"));
constexpr i32 kAttrId = static_cast<i32>(AttributeRow(u"Id"));
constexpr i32 kAttrTarget = static_cast<i32>(AttributeRow(u"Target"));
constexpr i32 kAttrTargetMode = static_cast<i32>(AttributeRow(u"TargetMode"));
constexpr i32 kAttrType = static_cast<i32>(AttributeRow(u"Type"));
constexpr i32 kRelationshipsNs = static_cast<i32>(kNsPackageRelationships);

// Relationship types of the three newer comment parts, each under its own base; kPartRules gives
// those parts no strict form.
constexpr std::u16string_view kOffice2011 = u"http://schemas.microsoft.com/office/2011/relationships/";
constexpr std::u16string_view kOffice2016 = u"http://schemas.microsoft.com/office/2016/09/relationships/";
constexpr std::u16string_view kOffice2018 = u"http://schemas.microsoft.com/office/2018/08/relationships/";

// T and S turn a relationship name into its table row under the transitional or strict base, and C
// does so for a content type. Being consteval, they leave kPartRules with plain row numbers that
// can be compared directly with RelationshipRecord::type.
consteval i32 T(std::u16string_view name) {
  return static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, name));
}
consteval i32 S(std::u16string_view name) {
  return static_cast<i32>(RelationshipTypeRow(kStrictRelationshipBase, name));
}
consteval i32 C(std::u16string_view type) { return static_cast<i32>(ContentTypeRow(type)); }

// How LocateParts recognises one known part: by relationship type in either form, else by content
// type. The two forms may spell a name differently, as with extended-properties and
// extendedProperties, so each has its own field.
struct PartRule {
  i32 transitional;
  i32 strict;  // -1 none
  i32 contentType;
};

// By part entry; entry 0's content type is the first of the four main types.
constexpr PartRule kPartRules[part_entry::kCount] = {
    {T(u"officeDocument"), S(u"officeDocument"),
     C(u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml")},
    {static_cast<i32>(RelationshipTypeRow(kPackageRelationshipBase, u"metadata/core-properties")), -1,
     C(u"application/vnd.openxmlformats-package.core-properties+xml")},
    {T(u"extended-properties"), S(u"extendedProperties"),
     C(u"application/vnd.openxmlformats-officedocument.extended-properties+xml")},
    {T(u"custom-properties"), S(u"customProperties"),
     C(u"application/vnd.openxmlformats-officedocument.custom-properties+xml")},
    {T(u"styles"), S(u"styles"), C(u"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml")},
    {T(u"theme"), S(u"theme"), C(u"application/vnd.openxmlformats-officedocument.theme+xml")},
    {T(u"settings"), S(u"settings"),
     C(u"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml")},
    {T(u"fontTable"), S(u"fontTable"),
     C(u"application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml")},
    {T(u"numbering"), S(u"numbering"),
     C(u"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml")},
    {T(u"comments"), S(u"comments"),
     C(u"application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml")},
    {static_cast<i32>(RelationshipTypeRow(kOffice2011, u"commentsExtended")), -1,
     C(u"application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml")},
    {static_cast<i32>(RelationshipTypeRow(kOffice2016, u"commentsIds")), -1,
     C(u"application/vnd.openxmlformats-officedocument.wordprocessingml.commentsIds+xml")},
    {static_cast<i32>(RelationshipTypeRow(kOffice2018, u"commentsExtensible")), -1,
     C(u"application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtensible+xml")},
    {T(u"footnotes"), S(u"footnotes"),
     C(u"application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml")},
};

// The main document's content types in the order they are tried.
constexpr i32 kMainTypes[] = {
    C(u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"),
    C(u"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"),
    C(u"application/vnd.ms-word.document.macroEnabled.main+xml"),
    C(u"application/vnd.ms-word.template.macroEnabledTemplate.main+xml"),
};

// OnRelationship stores the row found here as targetMode, and FindByType compares that with
// kTargetModeInternal, so the order of these words must agree with the target mode constants as
// well as stay sorted.
constexpr const char16_t* kTargetModes[] = {u"External", u"Internal"};
static_assert(IsStrictlySorted(kTargetModes, 2));

// The first Internal record of the type with a non-empty Target.
const RelationshipRecord* FindByType(const RelationshipList& list, i32 type) {
  // A rule without a strict type passes -1 here and matches nothing.
  if (type < 0) return nullptr;
  for (const RelationshipRecord& r : list) {
    if (r.type != type) continue;
    // The first record of the type settles the result: if it is not Internal or has no target, the
    // answer is null and later records of the same type are not tried.
    return r.targetMode == kTargetModeInternal && !r.target.empty() ? &r : nullptr;
  }
  return nullptr;
}

// The strict type is tried only when the transitional one yields no usable record.
const RelationshipRecord* FindForRule(const RelationshipList& list, const PartRule& rule) {
  const RelationshipRecord* r = FindByType(list, rule.transitional);
  return r ? r : FindByType(list, rule.strict);
}

// Makes a part name from a target. The directory must end in a slash: "/word/" with "styles.xml"
// gives "/word/styles.xml", and with "../customXml/item1.xml" gives "/customXml/item1.xml". A
// target that starts with a slash ignores the directory, and an empty one gets no directory.
std::u16string Resolve(const std::u16string& directory, std::u16string target) {
  if (!target.empty() && target[0] != u'/') target.insert(0, directory);
  RemoveDotSegments(target);
  return target;
}

bool IsMainType(i32 row) {
  for (i32 t : kMainTypes) {
    if (t == row) return true;
  }
  return false;
}

}  // namespace

// Fills packageRelationships, which LocateParts needs first. If no relationships part opens, the
// list gets nothing and LocateParts can still find parts by their content types.
void CImport::ReadPackageRelationships() {
  CheckNoParse();
  const ContentTypeEntry* d =
      FindDefaultByContentType(C(u"application/vnd.openxmlformats-package.relationships+xml"));
  const std::u16string extension = d ? u"." + d->name : u".rels";
  Part part;
  bool found = OpenPart(u"_rels/.rels", part);
  // The extension declared for relationship parts is a second try, made only if it differs from
  // the usual one. It is kept in relsExtension only once a part has opened under it, because
  // ReadPartRelationships builds its names with it.
  if (!found && extension != u".rels") {
    found = OpenPart(u"_rels/" + extension, part);
    if (found) relsExtension = extension;
  }
  if (!found) return;
  std::vector<u8> xml;
  ReadPartBytes(part, xml);
  ParsePart(xml, import_pass::kPackageRelationships, AsChildHandler(&CImport::OnRelationshipsRoot));
}

// Replaces the current part's relationships. For "/word/document.xml" and the extension ".rels",
// baseDirectory becomes "/word/" and the part opened is "/word/_rels/document.xml.rels". The state
// is reset before the opening, so a part without relationships ends with an empty list and not
// with its predecessor's.
void CImport::ReadPartRelationships(const std::u16string& partName, i32 partNumber) {
  relsPart = partNumber;
  CheckNoParse();
  partRelationships.clear();
  relationshipOrder.clear();
  // The order must be dropped with the list: FindRelationship detects a stale order by size alone,
  // and two parts can have equally many relationships.
  relationshipsOrdered = 0;
  relsPartName = partName;
  const size_t slash = partName.rfind(u'/');
  baseDirectory = slash == std::u16string::npos ? std::u16string() : partName.substr(0, slash + 1);
  const std::u16string fileName = slash == std::u16string::npos ? partName : partName.substr(slash + 1);
  Part part;
  if (!OpenPart(baseDirectory + u"_rels/" + fileName + relsExtension, part)) return;
  std::vector<u8> xml;
  ReadPartBytes(part, xml);
  ParsePart(xml, import_pass::kPartRelationships, AsChildHandler(&CImport::OnRelationshipsRoot));
}

void CImport::OnRelationshipsRoot() {
  const ElementFrame& f = CurrentFrame();
  if (f.elementRow != kRowRelationships || f.namespaceRow != kRelationshipsNs) return;
  InstallChildHandlers(AsChildHandler(&CImport::OnRelationship), &SaxReadingCore::RestoreParentHandler);
}

// Adds one record to the package or the part list, depending on the pass. Attributes may come in
// any order, so the record is judged only after all have been read.
void CImport::OnRelationship() {
  const ElementFrame& f = CurrentFrame();
  if (f.elementRow != kRowRelationship || f.namespaceRow != kRelationshipsNs) return;
  RelationshipRecord r;
  while (NextAttribute()) {
    const i32 row = attributeCursor.attributeRow;
    const std::u16string& value = attributeCursor.value;
    if (row == kAttrId) {
      r.id = value;
    } else if (row == kAttrTarget) {
      r.target = value;
      // Backslashes become slashes here because Resolve and the removal of dot segments work on
      // slashes.
      for (char16_t& c : r.target) {
        if (c == u'\\') c = u'/';
      }
      // A target spelled as the word null counts as no target, which makes FindByType refuse the
      // record.
      if (r.target == u"NULL" || r.target == u"null") r.target.clear();
    } else if (row == kAttrTargetMode) {
      const i32 mode = FindKeywordN(value, kTargetModes, 2, false);
      r.targetMode = mode < 0 ? kTargetModeOther : static_cast<u32>(mode);
    } else if (row == kAttrType) {
      r.type = FindRelationshipType(value);
    }
  }
  // Without a known type or an id the record is dropped, so the lists hold no negative type and no
  // empty id.
  if (r.type < 0 || r.id.empty()) return;
  (pass == import_pass::kPackageRelationships ? packageRelationships : partRelationships).push_back(std::move(r));
}

// Looks an id up in the current part's list by binary search over an index that is sorted on first
// use. The records stay in file order, which FindByType relies on. The pointer handed out goes
// into partRelationships and is valid only until that list changes.
bool CImport::FindRelationship(const std::u16string& id, const RelationshipRecord*& out) const {
  const RelationshipList& list = partRelationships;
  if (relationshipsOrdered != list.size() || relationshipOrder.size() != list.size()) {
    relationshipOrder.resize(list.size());
    std::iota(relationshipOrder.begin(), relationshipOrder.end(), u32{0});
    // Ids compare as text: rId2, rId10, rId1 give the order 2, 1, 0. The sort is stable so that,
    // of duplicate ids, the search lands on the one first in the file.
    std::stable_sort(relationshipOrder.begin(), relationshipOrder.end(),
                     [&](u32 a, u32 b) { return list[a].id < list[b].id; });
    relationshipsOrdered = list.size();
  }
  const auto at = std::lower_bound(relationshipOrder.begin(), relationshipOrder.end(), id,
                                   [&](u32 i, const std::u16string& v) { return list[i].id < v; });
  // lower_bound stops at the first id not less than the wanted one, which may be a greater one,
  // hence the test for equality.
  if (at != relationshipOrder.end() && list[*at].id == id) {
    out = &list[*at];
    return true;
  }
  out = nullptr;
  return false;
}

// Relative targets count from the part last given to ReadPartRelationships.
void CImport::ResolveTargetName(std::u16string& target) const { target = Resolve(baseDirectory, target); }

// Finds the main document first, since the other parts hang on its relationships, then fills the
// remaining entries from their rules. Needs the package relationships and the content types to
// have been read.
void CImport::LocateParts() {
  for (PartEntry& e : parts) e = PartEntry{};
  PartEntry& main = parts[part_entry::kMainDocument];
  if (const RelationshipRecord* r = FindForRule(packageRelationships, kPartRules[part_entry::kMainDocument])) {
    const std::u16string name = Resolve(u"/", r->target);
    // An override for the name has the last word: with a type that is not a main type the target
    // is refused and the search by content type follows. Without an override the target is
    // accepted as an ordinary document.
    if (const ContentTypeEntry* o = FindOverrideByName(name)) {
      if (IsMainType(o->contentType)) main = PartEntry{o->name, o->contentType};
    } else {
      main = PartEntry{name, NormalizeContentType(kMainTypes[0])};
    }
  }
  if (main.name.empty()) {
    for (i32 type : kMainTypes) {
      if (const ContentTypeEntry* o = FindOverrideByContentType(type)) {
        main = PartEntry{o->name, o->contentType};
        break;
      }
    }
  }
  if (main.name.empty()) ThrowBadInput();
  // Must come before the loop, which reads the partRelationships and baseDirectory set here.
  ReadPartRelationships(main.name, kRelsMainDocument);
  for (u32 k = 1; k < part_entry::kCount; ++k) {
    const PartRule& rule = kPartRules[k];
    // The property parts, entries 1 up to kCustomProperties, are related to the package; later
    // entries are related to the main document.
    const bool packageLevel = k <= part_entry::kCustomProperties;
    const RelationshipRecord* r = FindForRule(packageLevel ? packageRelationships : partRelationships, rule);
    if (r) {
      // A package-level target is kept as written, while the others are resolved against the main
      // document's directory.
      parts[k] = PartEntry{packageLevel ? r->target : Resolve(baseDirectory, r->target),
                           NormalizeContentType(rule.contentType)};
    } else if (const ContentTypeEntry* o = FindOverrideByContentType(rule.contentType)) {
      // With no usable relationship the content type alone identifies the part; if that fails too,
      // the entry stays empty, and unlike the main document this is no error.
      parts[k] = PartEntry{o->name, o->contentType};
    }
  }
}

}  // namespace qo
