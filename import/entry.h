// The import entry with its hooks: ZV_Import is this with none.
#pragma once

#include "import/import.h"

namespace qo {

// One import as ZV_Import runs it. A failure after the hand-over (the object's
// destruction) takes back the blocks handed out: the result cell and the result
// offsets of FilterSettings are 0 again when the code is not 0.
u16 RunImport(HGLOBAL package, HANDLE file, const void* bytes, u64* versionAndResult, u8* settings, void* reserved,
              const ImportHooks* hooks);

}  // namespace qo
