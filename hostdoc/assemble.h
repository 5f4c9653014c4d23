// The assembly of the host document at the end of an import: the main story's blocks,
// the document's object records, the document data and the section records, laid out
// back to back in one new global-memory block.
#pragma once

#include "hostdoc/assembly.h"
#include "hostdoc/docdata.h"
#include "hostdoc/outcursor.h"

namespace qo {

// Builds the document into context.result: footnote blocks joined to their note
// entries (while footnotes are live; the footnote records then go), the main story's
// blocks finished, the sections settled, the object entries copied after the blocks.
// Every part is measured first and the whole is written through a cursor that must end
// exactly at the measured size (else code 9). The header counts the blocks that hold
// bytes; a main story without any is code 9. On any failure the result holds nothing
// new. The pending OLE objects and the object entries are emptied.
void BuildHostDocument(AssemblyContext& context);

// The parts of a document that frame its blocks and object records. The header names
// the first block at 14; the object-record offset is 0 without records.
void WriteHostDocHeader(OutCursor& out, u16 version, u64 blockCount, u64 objectCount, u64 objectOffset);
// The u32 0, the document data and the section count, after the object records.
void WriteDocDataPart(OutCursor& out, const CDocData& docData, u64 sectionCount);
// The bytes WriteDocDataPart writes.
inline u64 DocDataPartSize(const CDocData& docData) { return 4 + static_cast<u64>(docData.SerializedSize()) + 2; }

}  // namespace qo
