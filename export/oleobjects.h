// The bitmap presentation of an OLE object drawn into a Windows metafile.
#pragma once

#include "foundation/buffers.h"
#include "platform/olestorage.h"

namespace qo {

// The byte count of a metafile (into out) that stretches the object's cached DIB over a
// window of its size; 0, with out empty, when the object offers no usable DIB.
u32 RenderOleDibToMetafile(IDataObject* data, CByteBuffer& out);

}  // namespace qo
