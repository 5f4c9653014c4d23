// The DrawingML records of the drawing import (qo::ooxml): what the elements of a
// wp:inline or wp:anchor and their graphic said, kept as read so that stored shape
// markup can write them back. Values not given keep their unset markers.
#pragma once

#include <memory>

#include "hostdoc/objects.h"
#include "platform/winapi.h"

namespace qo::ooxml {

struct CT_Inline;
struct CT_Anchor;
struct CT_WordprocessingShape;
struct CT_WordprocessingGroup;
struct CT_WordprocessingCanvas;
struct CT_Picture;

// The one owning slot of a shape item.
struct ItemRecords {
  std::shared_ptr<CT_Anchor> anchor;
  std::shared_ptr<CT_Inline> inlineRecord;
  std::shared_ptr<CT_WordprocessingShape> shapeRecord;
  std::shared_ptr<CT_WordprocessingGroup> groupRecord;
  std::shared_ptr<CT_WordprocessingCanvas> canvasRecord;
  std::shared_ptr<CT_Picture> pictureRecord;
};

}  // namespace qo::ooxml
