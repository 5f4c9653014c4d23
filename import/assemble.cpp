// The host document from the finished stories: the header, the main story's blocks,
// the zero word, the document data and the section records. A minimal assembly of the
// pieces the host format layer offers; the full one also places footnotes and the
// document's object records.
#include <vector>

#include "foundation/errors.h"
#include "hostdoc/finishblocks.h"
#include "import/import.h"
#include "platform/bytes.h"

namespace qo {

void CImport::BuildHostDocument() {
  AssemblyContext& a = assembly;
  if (a.mainBlocks.empty() || a.mainBlocks.size() > 0xFFFF || a.sections.size() > 0xFFFF) ThrowGeneralError();
  const u64 blockBytes = hostdoc_header::kSize + FinishBlocks(a, a.mainBlocks, true);

  std::vector<SectionRecord> sections;
  sections.reserve(a.sections.size());
  for (auto& s : a.sections) sections.push_back(std::move(*s));
  SectionContext ctx;
  ctx.hostWindow = a.hostWindow;
  ctx.interfaceVersion = a.interfaceVersion;
  ctx.textWidth = textAreaWidth > 0 ? static_cast<u32>(textAreaWidth) : 0;
  ctx.docData = &a.docData;
  ctx.evenAndOddHeaders = a.evenAndOddHeaders;
  ctx.finishBlocks = [&a](std::vector<std::shared_ptr<TBlock>>& blocks) {
    return static_cast<u32>(FinishBlocks(a, blocks, false));
  };
  const u64 sectionBytes = PrepareSections(sections, ctx);
  const u64 total = blockBytes + 4 + a.docData.SerializedSize() + 2 + sectionBytes;
  if (total > 0xFFFFFFFFu) ThrowGeneralError();

  a.result.Alloc(static_cast<size_t>(total), GMEM_MOVEABLE | GMEM_ZEROINIT);
  u8* const begin = a.result.Bytes();
  const u8* const end = begin + total;
  StoreU16(begin + hostdoc_header::kVersion, a.interfaceVersion);
  StoreU16(begin + hostdoc_header::kBlockCount, static_cast<u32>(a.mainBlocks.size()));
  StoreU32(begin + hostdoc_header::kFirstBlockOffset, hostdoc_header::kSize);
  u8* at = begin + hostdoc_header::kSize;
  for (const auto& b : a.mainBlocks) {
    if (b->bytes.size == 0) continue;
    if (b->bytes.size > static_cast<size_t>(end - at)) ThrowGeneralError();
    std::memcpy(at, b->bytes.data, b->bytes.size);
    at += b->bytes.size;
  }
  if (end - at < 4) ThrowGeneralError();
  StoreU32(at, 0);
  at = a.docData.Serialize(at + 4, end);
  if (end - at < 2) ThrowGeneralError();
  StoreU16(at, static_cast<u32>(sections.size()));
  at += 2;
  if (!sections.empty()) at = WriteSectionRecords(sections, at, end);
  if (at != end) ThrowGeneralError();
  a.result.Unlock();
}

}  // namespace qo
