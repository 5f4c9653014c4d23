// The helpers of the note blocks: a block parsed into a reader of its own, the 50-byte
// character format copied, and the heights a note takes from the default style.
#pragma once

#include <memory>

#include "foundation/errors.h"
#include "hostdoc/blockreader.h"
#include "platform/winapi.h"

namespace qo {

// A reader over the block at block, every read bounded by end (an overrun raises
// failCode); the caller owns it.
std::unique_ptr<CBlockReader> NewBlockReader(const u8* block, const u8* end, u8 options,
                                             u32 failCode = kResultBadInput);

// Copies a HostCharFormat field by field.
void CopyCharFormat50(u8* destination, const u8* source);

// A note written in the default paragraph style gets a smaller height (negative
// twentieths of a point): below -240 -240, to -201 -200, to -181 -180, else -160.
constexpr i16 NoteHeightFromDefault(i32 height) {
  return height < -240 ? -240 : height <= -201 ? -200 : height <= -181 ? -180 : -160;
}

}  // namespace qo
