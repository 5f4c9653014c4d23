#include "platform/olepreview.h"

HMETAFILE RenderImageToMetafile(const u8*, size_t) { return nullptr; }
HMETAFILE ConvertMetafilePresentation(const u8*, size_t) { return nullptr; }
