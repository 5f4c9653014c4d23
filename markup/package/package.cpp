// Saving the output package: "[Content_Types].xml", the relationship parts, the XML parts
// from their trees and the byte parts, each as a deflated ZIP entry.
#include "markup/package/package.h"

#include <cstdio>
#include <cstring>

#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"

namespace qo {

namespace {

// Never reset: ids stay unique across the packages of the process and its threads.
std::atomic<u32> g_relationshipCounter{0};

constexpr u32 kRowCustomProperties =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.custom-properties+xml");
constexpr u32 kRowExtendedProperties =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.extended-properties+xml");
constexpr u32 kRowFirstWordprocessing =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml");
constexpr u32 kRowRelationships = ContentTypeRow(u"application/vnd.openxmlformats-package.relationships+xml");
constexpr u32 kRowXml = ContentTypeRow(u"application/xml");
constexpr u32 kRowTextXml = ContentTypeRow(u"text/xml");
constexpr u32 kRowPng = ContentTypeRow(u"image/png");
constexpr u32 kRowOleObject = ContentTypeRow(u"application/vnd.openxmlformats-officedocument.oleObject");

// The rows a Default entry covers once folded.
constexpr u32 kDefaultCoveredRows[] = {
    kRowOleObject,
    ContentTypeRow(u"image/gif"),
    ContentTypeRow(u"image/heic"),
    ContentTypeRow(u"image/jpeg"),
    ContentTypeRow(u"image/pict"),
    kRowPng,
    ContentTypeRow(u"image/svg+xml"),
    ContentTypeRow(u"image/tiff"),
    ContentTypeRow(u"image/vnd.ms-dds"),
    ContentTypeRow(u"image/vnd.ms-photo"),
    ContentTypeRow(u"image/x-bmp"),
    ContentTypeRow(u"image/x-emf"),
    ContentTypeRow(u"image/x-wmf"),
};

struct DefaultEntry {
  const char16_t* extension;
  u32 contentType;
};
// In the order written; the extra extensions follow, then "bin".
constexpr DefaultEntry kDefaults[] = {
    {u"rels", kRowRelationships},
    {u"xml", kRowXml},
    {u"jpeg", ContentTypeRow(u"image/jpeg")},
    {u"jpg", ContentTypeRow(u"image/jpeg")},
    {u"bmp", ContentTypeRow(u"image/x-bmp")},
    {u"gif", ContentTypeRow(u"image/gif")},
    {u"png", kRowPng},
    {u"tiff", ContentTypeRow(u"image/tiff")},
    {u"tif", ContentTypeRow(u"image/tiff")},
    {u"wmf", ContentTypeRow(u"image/x-wmf")},
    {u"emf", ContentTypeRow(u"image/x-emf")},
    {u"wdp", ContentTypeRow(u"image/vnd.ms-photo")},
    {u"jxr", ContentTypeRow(u"image/vnd.ms-photo")},
    {u"dds", ContentTypeRow(u"image/vnd.ms-dds")},
    {u"heic", ContentTypeRow(u"image/heic")},
    {u"svg", ContentTypeRow(u"image/svg+xml")},
};
constexpr DefaultEntry kLastDefault = {u"bin", kRowOleObject};
static_assert(std::size(kDefaults) + 1 == 17);

bool HasTreeRow(u32 row) {
  return row == kRowCustomProperties || row == kRowExtendedProperties ||
         (row >= kRowFirstWordprocessing && row <= kRowRelationships);
}

bool IsDefaultCovered(u32 row) {
  const u32 folded = static_cast<u32>(NormalizeContentType(static_cast<i32>(row)));
  for (u32 covered : kDefaultCoveredRows)
    if (folded == covered) return true;
  return false;
}

bool IsLowerAlnum(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }

bool IsLowerAlnumText(const std::u16string& s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (!IsLowerAlnum(c)) return false;
  return true;
}

// A part that holds bytes but would be left out: no data although its row is written
// only with data. Its Override is left out with it.
bool IsOmittedBytePart(const CZelPackagePart& part) {
  return !part.tree && (part.contentType == kRowXml || part.contentType == kRowTextXml) && !part.HasData();
}

bool AddEntry(ZipPackage& archive, Part entry, const std::u16string& name) {
  if (!entry.SetName(name)) return false;
  return archive.AddPart(std::move(entry));
}

std::shared_ptr<CZelPackageRelation> MakeRelation(CZelPackage* owner, const PartRef& source, const PartRef& target,
                                                  i32 targetMode, i32 type, u32 id) {
  // A relationship without a type could never be written.
  if (targetMode < -1 || targetMode > static_cast<i32>(kTargetInternal) || type < 0 ||
      type >= static_cast<i32>(kRelationshipTypeRows))
    return nullptr;
  auto r = CZelPackageRelation::Create(id);
  r->owner = owner;
  r->type = type;
  r->targetMode = targetMode;
  r->source = source;
  r->target = target;
  return r;
}

}  // namespace

u32 NewRelationshipId() { return g_relationshipCounter.fetch_add(1, std::memory_order_relaxed) + 1; }

std::u16string MakeRelationshipId(u32 number) {
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "rId%05u", number);
  return std::u16string(buf, buf + n);
}

u32 CRIdOwner::GetId(size_t index) const {
  if (ids.empty()) throw ErrBadIDCount();
  if (index >= ids.size()) throw ErrBadIDIndex();
  return ids[index];
}

std::shared_ptr<CZelPackageRelation> CZelPackageRelation::Create(u32 id) {
  auto r = std::make_shared<CZelPackageRelation>();
  r->id.ids.push_back(id != 0 ? id : NewRelationshipId());
  return r;
}

std::shared_ptr<CZelPackageRelation> CZelPackagePart::AddRelationship(const PartRef& target, i32 targetMode,
                                                                      i32 type, u32 id) {
  auto r = MakeRelation(owner, name, target, targetMode, type, id);
  if (r) relationships.push_back(r);
  return r;
}

bool CZelPackagePart::HasRelationshipId(u32 number) const {
  if (number == 0) return false;
  for (const auto& r : relationships)
    if (r->Id() == number) return true;
  return false;
}

bool CZelPackagePart::SetBuffer(const CByteBuffer& source) {
  if (data || source.size > 0xFFFFFFFFu) return false;
  buffer.ShareFrom(source);
  data = buffer.data;
  size = static_cast<u32>(buffer.size);
  return true;
}

bool CZelPackagePart::SetData(const u8* bytes, u32 byteCount, bool copy) {
  if (data || !bytes || byteCount == 0) return false;
  if (copy) {
    u8* p = buffer.Resize(byteCount, u32{kResizeNoCarry});
    std::memcpy(p, bytes, byteCount);
    data = p;
  } else {
    data = bytes;
  }
  size = byteCount;
  return true;
}

bool CZelPackagePart::HasDefaultContentType() const { return IsDefaultCovered(contentType); }

bool IsSafePartName(const std::u16string& fullName) {
  if (fullName.size() < 2 || fullName[0] != u'/' || fullName.back() == u'.' || fullName.back() == u'/') return false;
  if (fullName.find(u'\\') != std::u16string::npos) return false;
  size_t start = 1;
  while (start <= fullName.size()) {
    size_t end = fullName.find(u'/', start);
    if (end == std::u16string::npos) end = fullName.size();
    const std::u16string segment = fullName.substr(start, end - start);
    if (segment.empty() || segment == u"." || segment == u"..") return false;
    for (char16_t c : segment)
      if (c < 0x20) return false;
    if (end == fullName.size()) {
      const size_t dot = segment.rfind(u'.');
      if (dot != std::u16string::npos && !IsLowerAlnumText(segment.substr(dot + 1))) return false;
    }
    start = end + 1;
  }
  return true;
}

std::shared_ptr<CZelPackage> CZelPackage::Create() {
  auto p = std::make_shared<CZelPackage>();
  p->archive = std::make_unique<ZipPackage>();
  return p;
}

std::shared_ptr<CZelPackagePart> CZelPackage::AddPart(const PartRef& name, u32 contentType) {
  if (contentType >= kContentTypeRows || !IsSafePartName(name.fullName)) return nullptr;
  auto part = std::make_shared<CZelPackagePart>();
  part->owner = this;
  part->name = name;
  part->contentType = contentType;
  if (HasTreeRow(contentType)) part->tree = CZelDomTree::Create(part.get());
  parts.push_back(part);
  return part;
}

std::shared_ptr<CZelPackageRelation> CZelPackage::AddPackageRelationship(const PartRef& target, i32 targetMode,
                                                                        i32 type, u32 id) {
  auto r = MakeRelation(this, PartRef(u"/", kPartInPackage), target, targetMode, type, id);
  if (r) relationships.push_back(r);
  return r;
}

void CZelPackage::AddImageExtension(const std::u16string& extension) {
  // The extension becomes a Default entry's Extension: keep it to plain name characters.
  if (!IsLowerAlnumText(extension)) return;
  for (const auto& e : extraExtensions)
    if (e == extension) return;
  extraExtensions.push_back(extension);
}

std::shared_ptr<CZelDomTree> CZelPackage::BuildContentTypesDom() const {
  if (parts.empty()) return nullptr;
  auto tree = CZelDomTree::Create(nullptr);
  BeginPartRoot(*tree, ElementRow(u"Types"), nullptr, NamespaceTable[kNsContentTypes].uri, {}, nullptr);
  auto addDefault = [&](const char16_t* extension, u32 row) {
    DomNode* d = AppendElement(&tree->root, ElementRow(u"Default"), nullptr, nullptr);
    SetAttribute(*d->element, AttributeNameTable[AttributeRow(u"Extension")], extension);
    SetAttribute(*d->element, AttributeNameTable[AttributeRow(u"ContentType")], ContentTypeTable[row]);
  };
  for (const DefaultEntry& d : kDefaults) addDefault(d.extension, d.contentType);
  for (const auto& e : extraExtensions) addDefault(e.c_str(), kRowPng);
  addDefault(kLastDefault.extension, kLastDefault.contentType);
  for (const auto& part : parts) {
    if (IsDefaultCovered(part->contentType) || IsOmittedBytePart(*part)) continue;
    DomNode* o = AppendElement(&tree->root, ElementRow(u"Override"), nullptr, nullptr);
    SetAttribute(*o->element, AttributeNameTable[AttributeRow(u"PartName")], part->name.fullName);
    SetAttribute(*o->element, AttributeNameTable[AttributeRow(u"ContentType")], ContentTypeTable[part->contentType]);
  }
  return tree;
}

bool BuildRelationshipsDom(const RelationshipList& list, std::string& stream) {
  stream.clear();
  auto tree = CZelDomTree::Create(nullptr);
  BeginPartRoot(*tree, ElementRow(u"Relationships"), nullptr, NamespaceTable[kNsPackageRelationships].uri, {},
                nullptr);
  for (const auto& r : list) {
    const std::u16string target = MakeRelativeTarget(r->source, r->target, static_cast<u32>(r->targetMode));
    if (target.empty()) return false;
    DomNode* n = AppendElement(&tree->root, ElementRow(u"Relationship"), nullptr, nullptr);
    SetAttribute(*n->element, AttributeNameTable[AttributeRow(u"Id")], MakeRelationshipId(r->Id()));
    SetAttribute(*n->element, AttributeNameTable[AttributeRow(u"Type")], RelationshipTypeTable[r->type]);
    SetAttribute(*n->element, AttributeNameTable[AttributeRow(u"Target")], target);
    if (r->targetMode == static_cast<i32>(kTargetExternal))
      SetAttribute(*n->element, AttributeNameTable[AttributeRow(u"TargetMode")], u"External");
  }
  tree->Finish();
  SaveDomToStream(*tree, stream);
  return true;
}

void StoreStreamInPart(const std::string* stream, Part& entry) {
  if (!stream) ThrowGeneralError();
  if (stream->empty()) return;  // an empty stored entry
  if (stream->size() > 0xFFFFFFFFu) ThrowGeneralError();
  const u32 code = entry.SetData(reinterpret_cast<const u8*>(stream->data()), static_cast<u32>(stream->size()));
  if (code == zip::kEntryNoMemory) ThrowOutOfMemory();
  if (code != zip::kEntryOk) ThrowGeneralError();
}

bool CZelPackage::WriteRelationshipParts() {
  if (relationships.empty()) return false;
  auto write = [&](const RelationshipList& list, const std::u16string& entryName) {
    std::string stream;
    const bool built = BuildRelationshipsDom(list, stream);
    Part entry;
    // A Target that came out empty leaves no stream: the export fails with code 9.
    StoreStreamInPart(built ? &stream : nullptr, entry);
    return AddEntry(*archive, std::move(entry), entryName);
  };
  if (!write(relationships, u"_rels/.rels")) return false;
  for (const auto& part : parts) {
    if (part->relationships.empty()) continue;
    // Without a file name the relationship part has no name; say so instead of
    // dropping it and every one after it.
    if (part->name.fileName.empty()) return false;
    if (!write(part->relationships, part->name.GetZipDirectory() + u"_rels/" + part->name.fileName + u".rels"))
      return false;
  }
  return true;
}

bool CZelPackage::Save() {
  if (saved || !archive) return false;
  auto types = BuildContentTypesDom();
  if (!types) return false;
  types->Finish();
  std::string stream;
  SaveDomToStream(*types, stream);
  Part typesEntry;
  StoreStreamInPart(&stream, typesEntry);
  if (!AddEntry(*archive, std::move(typesEntry), u"[Content_Types].xml")) return false;

  if (!WriteRelationshipParts()) return false;

  for (const auto& part : parts) {
    if (!part->tree) continue;
    SaveDomToStream(*part->tree, stream);
    Part entry;
    StoreStreamInPart(&stream, entry);
    if (!AddEntry(*archive, std::move(entry), part->name.GetZipName())) return false;
  }

  for (const auto& part : parts) {
    if (part->tree || IsOmittedBytePart(*part)) continue;
    // A byte part no Default covers and without an Override of its own would be
    // written without a content type.
    const bool listed = part->contentType == kRowXml || part->contentType == kRowTextXml;
    if (!part->HasDefaultContentType() && !listed) return false;
    if (!part->HasData()) return false;
    Part entry;
    const u32 code = entry.SetData(part->data, part->size);
    if (code == zip::kEntryNoMemory) ThrowOutOfMemory();
    if (code != zip::kEntryOk) return false;
    if (!AddEntry(*archive, std::move(entry), part->name.GetZipName())) return false;
  }
  saved = true;
  return true;
}

u32 CZelPackage::GetArchive(HGLOBAL* out) {
  if (!out || *out || !saved || !archive) return 0;
  return archive->SaveToGlobal(out);
}

}  // namespace qo
