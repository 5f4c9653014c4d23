// One host block and its chain: parse with the options of the leading byte, then run
// every lookup, the copies, the block list and the block verifier over the result.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/examine/verify.h"

namespace {

// Asks a reader for runs, paragraphs, cells, names, fonts and variable records, going past its own
// counts on purpose. The entry point applies it to the parsed reader, a copy, a reader moved from
// that copy, and each block of a list.
void Lookups(const qo::CBlockReader& r) {
  // With 10 characters this tries positions 0 to 11, two beyond the last; from 64 characters on it
  // stops at position 65.
  const u32 positions = r.charCount < 64 ? r.charCount + 2 : 66;
  for (u32 p = 0; p < positions; ++p) {
    qo::RunView run;
    qo::ParagraphView paragraph;
    qo::CellView cell;
    r.GetRunAt(p, run);
    r.GetParagraphAt(p, paragraph);
    r.GetTableCellAt(p, cell);
  }
  std::u16string name;
  for (u32 i = 0; i <= r.nameCount && i < 64; ++i) r.GetName(i, name);
  u8 font[130];
  for (u32 i = 0; i <= r.charFormatCount && i < 64; ++i) r.GetCharFormatFont(i, font);
  for (u16 id = 0; id < 4; ++id) {
    qo::FindVariableRecord(r, id, 0);
    qo::FindVariableRecord(r, id, 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const u8 options = data[0] & 7;
  // The low two bits give a chain of 1 to 4 blocks.
  const u32 chain = (data[1] & 3) + 1;
  const u8* block = data + 2;
  const u8* end = data + size;
  try {
    qo::CBlockReader r;
    // The end of the input is set before Parse, which is given no size.
    r.SetLimit(end);
    r.Parse(block, options);
    Lookups(r);
    qo::CBlockReader copy(r);
    Lookups(copy);
    qo::CBlockReader moved(std::move(copy));
    Lookups(moved);
    if (r.sectionRangeCount > 0) {
      u32 first = 0, last = 0;
      qo::AdjustListLevels(moved, 0, r.endPosition, first, last);
    }
    if (options & qo::kParseNames) {
      std::vector<qo::VerifyFinding> findings;
      qo::VerifyBlock(r, "block 1", 0xFFFFFFFF, findings);
    }
  } catch (const qo::exception&) {
  }
  // A separate try, so a block that failed above still reaches the list.
  try {
    qo::CBlockList list;
    if (list.Build(block, chain, options, end)) {
      for (qo::CBlockReader* r = list.First(); r != nullptr; r = list.Next()) Lookups(*r);
    }
  } catch (const qo::exception&) {
  }
  try {
    (void)qo::SkipBlocks(block, chain, end);
  } catch (const qo::exception&) {
  }
  return 0;
}
