// Embedded objects' storages: opened from their bytes, and their cached presentation.
#pragma once

#include "platform/compoundfile.h"
#include "platform/gditypes.h"

// The compound file in bytes opened read-write (a copy); false for one that breaks the format.
bool OpenOleStorage(const void* bytes, u64 size, IStorage** out);
// Writes the storage's content presentation "\2OlePres000" (replacing one of that name) as
// a Windows metafile of cx by cy HIMETRIC, and commits.
HRESULT CacheMetafilePresentation(IStorage* storage, HMETAFILE metafile, u32 cx, u32 cy);
