// The stored markup of a drawing object: its shape, group or canvas written back as a
// small WordprocessingML document, which the object's data holds for the export.
#pragma once

#include "hostdoc/objects.h"

namespace qo {

// The document of the item's graphic (graphicElement: wsp, wgp or wpc) into the
// object's data; false for any other item, and nothing is stored.
bool StoreShapeMarkup(CFIShape& item, CObject& object);

}  // namespace qo
