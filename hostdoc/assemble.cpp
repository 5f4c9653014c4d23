// The host document assembled from the import's finished stories and records.
#include "hostdoc/assemble.h"

#include <cstdint>

#include "foundation/errors.h"
#include "hostdoc/finishblocks.h"
#include "hostdoc/notepayloads.h"

namespace qo {

void WriteHostDocHeader(OutCursor& out, u16 version, u64 blockCount, u64 objectCount, u64 objectOffset) {
  out.U16(version);
  out.U16(blockCount);
  out.U32(hostdoc_header::kSize);
  out.U16(objectCount);
  out.U32(objectCount ? objectOffset : 0);
}

void WriteDocDataPart(OutCursor& out, const CDocData& docData, u64 sectionCount) {
  out.U32(0);
  const u64 size = docData.SerializedSize();
  u8* at = out.Take(size);
  if (docData.Serialize(at, at + size) != at + size) ThrowGeneralError();
  out.U16(sectionCount);
}

namespace {

bool HasBytes(const std::shared_ptr<TBlock>& b) { return b && b->bytes.size != 0; }

}  // namespace

void BuildHostDocument(AssemblyContext& context) {
  // 1. The header counts the blocks that hold bytes, as the reader walks them.
  u64 blockCount = 0;
  for (const auto& b : context.mainBlocks) blockCount += HasBytes(b) ? 1 : 0;
  if (blockCount == 0) ThrowGeneralError();  // no reader accepts a document without blocks

  // 2. Footnotes travel in the blocks that refer to them.
  if (context.liveNoteCount != 0) {
    AppendBlockFieldData(context, context.mainBlocks);
    context.notes.clear();
    context.liveNoteCount = 0;
  }

  // 3. and 4. The sizes once the blocks and sections are final.
  const u64 blockBytes = hostdoc_header::kSize + FinishBlocks(context, context.mainBlocks, true);
  const u64 sectionBytes = PrepareSections(context.sections, MakeSectionContext(context));
  u64 total = blockBytes + DocDataPartSize(context.docData) + sectionBytes;

  // 5. OLE objects that no shape took are never written.
  context.pendingOleObjects.clear();

  // 6. The object records follow the blocks.
  const std::vector<CByteBuffer>& objects = context.objectEntries.entries;
  const u64 objectCount = objects.size();
  if (objectCount) total += SumChunkSizes(objects);
  // The header's offsets are u32: a larger document cannot be allocated.
  if (total > 0xFFFFFFFFu) ThrowOutOfMemory();

  // 7. to 12. Written into a block of its own, handed to the result once it is whole.
  CGlobalMem doc;
  doc.Alloc(static_cast<size_t>(total), GMEM_MOVEABLE | GMEM_ZEROINIT);
  u8* p = static_cast<u8*>(doc.Lock(true));
  OutCursor out(p, p + total);
  WriteHostDocHeader(out, context.interfaceVersion, blockCount, objectCount, blockBytes);
  for (const auto& b : context.mainBlocks) {
    if (HasBytes(b)) out.Bytes(b->bytes.data, b->bytes.size);
  }
  if (objectCount) {
    CopyChunks(out, objects);
    context.objectEntries.Clear();
  }
  WriteDocDataPart(out, context.docData, context.sections.size());
  if (!context.sections.empty()) {
    u8* at = out.Take(sectionBytes);
    if (WriteSectionRecords(context.sections, at, at + sectionBytes) != at + sectionBytes) ThrowGeneralError();
  }
  out.Finish();
  doc.Unlock();
  context.result.Attach(doc.Release(), 0);
}

}  // namespace qo
