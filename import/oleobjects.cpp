// OLE objects: o:OLEObject read into a record that waits for, or joins, the shape that
// shows it; and the conversion that caches the preview as the embedded storage's
// content presentation and hands the storage to the OLE item. A conversion that fails
// anywhere leaves the object the picture it was.
#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/errors.h"
#include "foundation/keywords.h"
#include "foundation/streams.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/objectrecord.h"
#include "hostdoc/placement.h"
#include "import/drawing/imagetypes.h"
#include "import/import.h"
#include "platform/muldiv.h"
#include "platform/olepreview.h"
#include "platform/olestorage.h"
#include "platform/wmf.h"
#include "zvdocx.h"

namespace qo {

namespace {

consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsRelationshipNs(i32 ns) { return ns == static_cast<i32>(kNsR) || ns == static_cast<i32>(kNsStrictR); }

constexpr i32 kOleObjectRelT = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"oleObject"));
constexpr i32 kOleObjectRelS = static_cast<i32>(RelationshipTypeRow(kStrictRelationshipBase, u"oleObject"));
constexpr i32 kOleObjectContentType =
    static_cast<i32>(ContentTypeRow(u"application/vnd.openxmlformats-officedocument.oleObject"));

// Objects of these programs convert only when their "Contents" stream passes the check.
constexpr const char16_t* kCheckedProgIds[] = {u"Msxml2.SAXXMLReader.5.0", u"Msxml2.SAXXMLReader.6.0"};
constexpr u32 kCheckedProgIdRows = 2;
static_assert(IsStrictlySorted(kCheckedProgIds, kCheckedProgIdRows));

constexpr const char16_t* kOleTypes[] = {u"Embed", u"Link"};
constexpr const char16_t* kOleAspects[] = {u"Content", u"Icon"};
static_assert(IsStrictlySorted(kOleTypes, 2) && IsStrictlySorted(kOleAspects, 2));

constexpr u32 kPlaceableHeaderBytes = 22;

// The storage goes into an OLE item behind the largest record head; its u32 lengths
// must hold both.
constexpr u64 kMaxStorageBytes =
    u64{0xFFFFFFFF} - ole_item::kFixedBytes - object_form::kHeadSize[object_form::kFrame];

struct MetafileHolder {
  HMETAFILE handle = nullptr;
  ~MetafileHolder() {
    if (handle) DeleteMetaFile(handle);
  }
};

// Twips to HIMETRIC, as MulDiv(twips, 254, 144).
u32 Himetric(i32 twips) { return static_cast<u32>(std::max(MulDiv(twips, 254, 144), 0)); }

}  // namespace

void CImport::OnOleObject() {
  if (settingsFlags & ZV_FS_NO_OLE_OBJECTS) return;
  auto ole = std::make_shared<COleObject>();
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    const i32 row = c.attributeRow;
    if (row == Attr(u"DrawAspect")) {
      ole->drawAspect = FindKeyword(c.value.c_str(), kOleAspects, 2);
    } else if (row == Attr(u"ProgID")) {
      ole->progIdClass = FindKeywordNoCase(c.value.c_str(), kCheckedProgIds, kCheckedProgIdRows);
    } else if (row == Attr(u"ShapeID")) {
      ole->shapeId = assembly.objectNames.Intern(c.value);
    } else if (row == Attr(u"Type")) {
      ole->kind = FindKeyword(c.value.c_str(), kOleTypes, 2);
    } else if (row == Attr(u"id") && IsRelationshipNs(c.namespaceRow) && !c.value.empty()) {
      const RelationshipRecord* rel = nullptr;
      if (!FindRelationship(c.value, rel) || !rel || rel->targetMode != kTargetModeInternal) continue;
      ole->relType = rel->type >= 0 && rel->type < static_cast<i32>(kRelationshipTypeRows) ? rel->type : -1;
      if ((rel->type == kOleObjectRelT || rel->type == kOleObjectRelS) && !rel->target.empty()) {
        std::u16string name = rel->target;
        ResolveTargetName(name);
        if (GetPartContentType(name) == kOleObjectContentType) ole->partName = std::move(name);
      }
    }
  }
  const bool keep = (ole->shapeId != 0 || ole->isDrawingML) && ole->kind == 0 && ole->drawAspect == 0 &&
                    (ole->relType == kOleObjectRelT || ole->relType == kOleObjectRelS) && !ole->partName.empty();
  if (!keep) return;
  if (story) {
    CFIShape* item = FindShapeItem(story->items, ole->shapeId, false);
    if (item && item->objectCopy && !item->objectCopy->oleObject) {
      item->objectCopy->oleObject = std::move(ole);
      return;
    }
  }
  assembly.pendingOleObjects.push_back(std::move(ole));
}

u32 CImport::ConvertOleObject(CObject& o) {
  // The object is shown as the picture it came with.
  auto stayPicture = [&o]() -> u32 {
    if (o.hostKind == host_kind::kOlePicture) o.hostKind = host_kind::kPicture;
    return 0;
  };
  auto release = [&o, &stayPicture]() -> u32 {
    o.oleObject.reset();
    return stayPicture();
  };
  if (!o.oleObject) return stayPicture();

  // The embedded part: a compound file of more than one sector's worth of bytes.
  std::vector<u8> storageBytes;
  {
    Part part;
    if (o.oleObject->partName.empty() || !OpenPart(o.oleObject->partName, part)) return stayPicture();
    const u32 code = part.GetData(storageBytes);
    if (code == zip::kEntryNoMemory) ThrowOutOfMemory();
    if (code != zip::kEntryOk) return stayPicture();
  }
  if (!IsCompoundFile(storageBytes.data(), storageBytes.size())) return stayPicture();

  ComPtr<IStorage> storage;
  if (o.oleObject->progIdClass == 0 || o.oleObject->progIdClass == 1) {
    if (!OpenOleStorage(storageBytes.data(), storageBytes.size(), storage.Receive()) ||
        !CheckContentsStream(storage.Get())) {
      return release();
    }
  }

  // The preview as a Windows metafile, when it is one of the three kinds drawn.
  MetafileHolder metafile;
  const bool drawable = o.imageType == kImageRowWmf || o.imageType == kImageRowEmf || o.imageType == kImageRowPng;
  if (drawable && o.pictureSize != 0 && !o.partName.empty()) {
    std::vector<u8> preview;
    Part part;
    if (OpenPart(o.partName, part)) {
      const u32 code = part.GetData(preview);
      if (code == zip::kEntryNoMemory) ThrowOutOfMemory();
      if (code != zip::kEntryOk) preview.clear();
    }
    if (!preview.empty()) {
      if (o.imageType == kImageRowPng) {
        metafile.handle = RenderImageToMetafile(preview.data(), preview.size());
      } else if (o.imageType == kImageRowEmf) {
        metafile.handle = ConvertMetafilePresentation(preview.data(), preview.size());
      } else {
        const size_t skip = (o.flags & object_flag::kPlaceableHeader) ? kPlaceableHeaderBytes : 0;
        if (preview.size() > skip && preview.size() - skip <= 0xFFFFFFFFu) {
          metafile.handle = SetMetaFileBitsEx(static_cast<u32>(preview.size() - skip), preview.data() + skip);
        }
      }
    }
  }

  // A storage that does not open is never kept: the export could not read it back.
  if (!storage && !OpenOleStorage(storageBytes.data(), storageBytes.size(), storage.Receive())) return release();

  std::vector<u8> payload;
  if (metafile.handle) {
    if (FAILED(CacheMetafilePresentation(storage.Get(), metafile.handle, Himetric(o.widthTwips),
                                         Himetric(o.heightTwips))) ||
        FAILED(StgSaveToBytes(storage.Get(), &payload))) {
      return stayPicture();
    }
  } else {
    payload = std::move(storageBytes);
  }
  // Only the payload's bytes are needed from here on.
  storage.Reset();
  std::vector<u8>().swap(storageBytes);
  if (payload.empty() || payload.size() > kMaxStorageBytes) return stayPicture();

  o.picture.Release();
  std::copy(payload.begin(), payload.end(), o.picture.Resize(payload.size(), u32{kResizeNoCarry}));
  o.pictureData = o.picture.data;
  o.pictureSize = static_cast<u32>(payload.size());
  o.hostKind = host_kind::kOlePicture;
  return o.pictureSize + static_cast<u32>(ole_item::kFixedBytes);
}

}  // namespace qo
