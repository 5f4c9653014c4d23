// Shape items and object records: the item tree and the object record's defaults.
#include "hostdoc/objects.h"

#include "platform/bytes.h"

namespace qo {

void CFIShape::SetAnchorPosTree(CFIShape& item, u32 p) {
  // An explicit stack: group depth comes from the document.
  std::vector<CFIShape*> pending{&item};
  while (!pending.empty()) {
    CFIShape* s = pending.back();
    pending.pop_back();
    s->anchorPosition = p;
    for (const auto& child : s->children) {
      if (child) pending.push_back(child.get());
    }
  }
}

}  // namespace qo

namespace qo {

void CObject::InitPictureRecord(CObject& o) {
  o.id = 0;
  o.hostKind = 0;
  o.imageType = -1;
  o.nameId = 0;
  o.descrId = 0;
  o.scaleX = o.scaleY = 100;
  o.dataVersion = 100;
  o.dataHeaderSize = 16;
  o.dataSize = 0;
  o.dataReserved = 0;
  o.wmfHeader = PlaceableMetafileHeader{};
  StoreU32(o.wmfHeader.bytes, kPlaceableKey);
  o.pictureData = nullptr;
  o.pictureSize = 0;
  o.anchorPosition = 0;
  o.placeholderFill = 0;
  o.placeholderColor = 0xFF000000;
  o.widthTwips = o.heightTwips = 0;
  o.flags = 0;
  o.oleConverted = false;
}

void CObject::Reset() {
  partName.clear();
  hyperlink.clear();
  data.Release();
  picture.Release();
  oleObject.reset();
  linkName.clear();
  InitPictureRecord(*this);
}

}  // namespace qo
