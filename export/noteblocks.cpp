// Note blocks: a footnote's payload made ready for the story writer.
#include "export/exporter.h"

namespace qo {

const u8* CExport::PrepareNoteBlock(const u8*, u32) { return nullptr; }
const u8* CExport::MakeEmptyNoteBlock() { return nullptr; }

}  // namespace qo
