// Previews of embedded objects drawn as Windows metafiles.
#pragma once

#include <cstddef>

#include "platform/gditypes.h"

// A PNG drawn into a Windows metafile of its pixel size; null on any failure.
HMETAFILE RenderImageToMetafile(const u8* bytes, size_t size);
// An enhanced metafile as a Windows metafile: no converter here, always null.
HMETAFILE ConvertMetafilePresentation(const u8* bytes, size_t size);
