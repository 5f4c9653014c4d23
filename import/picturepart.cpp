// The picture of an object record: its relationship resolved to a part name or a link,
// the part checked and typed (placeholder when it is missing), and the export's id
// prefix taken off object names. The part's bytes stay in the package until the record
// is written; only the signatures are read here.
#include <algorithm>

#include "foundation/errors.h"
#include "foundation/gdi.h"
#include "foundation/signatureimage.h"
#include "foundation/vocabulary/reltypes.h"
#include "hostdoc/objectrecord.h"
#include "import/drawing/imagetypes.h"
#include "import/drawing/objectnames.h"
#include "import/import.h"
#include "platform/bytes.h"

namespace qo {

namespace {

constexpr i32 kImageRelTransitional =
    static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"image"));
constexpr i32 kImageRelStrict = static_cast<i32>(RelationshipTypeRow(kStrictRelationshipBase, u"image"));

// The largest picture a record can carry: its u32 lengths hold the biggest head, the
// data block's head, the picture record's head and a placeable header besides.
constexpr u64 kMaxPictureBytes = u64{0xFFFFFFFF} - object_form::kHeadSize[object_form::kFrame] -
                                 data_block::kHeadSize - picture_record::kBytesAfterHeader;

// The directory's size only when the entry can give it: a lying size plans nothing.
u64 PartSize(const Part& part) { return part.ReadableSize(); }

}  // namespace

void CImport::LoadPicturePart(CObject& o) {
  Part part;
  const u64 size = !o.partName.empty() && OpenPart(o.partName, part) ? PartSize(part) : 0;
  // A part too large for the record's lengths counts as one that cannot be opened.
  if (size == 0 || size > kMaxPictureBytes) {
    // Bytes of an earlier part are gone with its name.
    if (!o.pictureData) {
      o.pictureSize = 0;
      o.flags &= ~object_flag::kPlaceableHeader;
    }
    if (o.linkName.empty() && !o.oleObject) MakePlaceholderPicture(o);
    o.partName.clear();
    return;
  }
  // The part replaces whatever picture the object held.
  o.picture.Release();
  o.pictureData = nullptr;
  o.flags &= ~object_flag::kPlaceableHeader;
  const bool ownDocument = (importFlags & import_flag::kProducerVersionTaken) != 0;
  if (ownDocument && o.imageType == kImageRowPng && size == kSignatureImageSize) {
    std::vector<u8> bytes;
    ReadPartBytes(part, bytes);
    if (IsSignatureImage(bytes.data(), bytes.size())) o.flags |= object_flag::kPlaceholderImage;
  }
  if (o.imageType == kImageRowWmf || o.imageType == kImageRowUnknown) {
    std::vector<u8> bytes;
    ReadPartBytes(part, bytes);
    // The bytes decide before the metafile rule: a PNG typed as a metafile must not get
    // a placeable header in front.
    const i32 sniffed = SniffImageRow(bytes.data(), bytes.size());
    if (sniffed >= 0) {
      o.imageType = sniffed;
    } else if (bytes.size() >= kPlaceableHeaderSize && CheckPlaceableHeader(bytes.data(), bytes.size(), true)) {
      std::copy_n(bytes.data(), kPlaceableHeaderSize, o.wmfHeader.bytes);
      o.imageType = kImageRowWmf;
      o.flags |= object_flag::kPlaceableHeader;
    } else if (IsEnhMetafileHeader(bytes.data(), bytes.size())) {
      o.imageType = kImageRowEmf;
    }
  }
  o.pictureSize = static_cast<u32>(size);
  o.linkName.clear();
}

bool CImport::ResolvePictureTarget(CObject& o, const std::u16string& id, i32 mode) {
  const RelationshipRecord* r = nullptr;
  if (id.empty() || !FindRelationship(id, r)) return false;
  if (r->type != kImageRelTransitional && r->type != kImageRelStrict) return false;
  if (r->targetMode == kTargetModeInternal && mode != 0) {
    o.partName = r->target;
    if (!o.partName.empty()) {
      ResolveTargetName(o.partName);
      const i32 row = GetPartContentType(o.partName);
      if (IsImageRow(row) && o.imageType == -1) o.imageType = row;
    }
    return true;
  }
  if (r->targetMode == kTargetModeExternal && mode != 1) {
    // Only the name is kept; the target is never opened.
    o.linkName = r->target;
    if (o.linkName == kUnknownFormatLink) {
      o.flags |= object_flag::kNoPicture;
    } else {
      o.flags &= ~object_flag::kNoPicture;
      ResolveLinkTarget(o.linkName);
    }
    return !o.linkName.empty();
  }
  return false;
}

bool CImport::StripObjectNamePrefix(u32& nameIndex) {
  if (nameIndex == 0) return false;
  std::u16string name(assembly.objectNames.GetString(nameIndex));
  if (!StripIdPrefix(name)) return false;
  nameIndex = assembly.objectNames.Intern(name);
  return true;
}

}  // namespace qo
