// The runs of one block: stretches of text with one character format, one field and one
// revision state, cut from the block's character runs and revision ranges.
#pragma once

#include <vector>

#include "platform/systime.h"
#include "platform/winapi.h"

namespace qo {

// Revision kinds of a run.
constexpr u32 kRunInserted = 0x1;
constexpr u32 kRunDeleted = 0x2;

// Revision-range flags.
constexpr u16 kRevisionInsertion = 0x1000;
constexpr u16 kRevisionDeletion = 0x2000;

struct ExportRun {
  u32 start = 0;   // 1-based position in the block
  u32 length = 0;
  u32 formatIndex = 0;  // 1-based; 0 or beyond the block's count: no format
  u32 hostValue = 0;
  u32 fieldId = 0;
  u32 fieldFlags = 0;  // the run's two flag bytes, then the extension's two
  u32 color = 0;
  u32 color2 = 0;
  u32 styleEntry = 0;
  u16 extensionWord = 0;
  u32 extensionValue = 0;
  u16 scale = 100;  // percent, 1..600
  i16 spacing = 0;  // twips, clamped to +-31680
  u8 extensionFlags = 0;
  u8 effects = 0;
  u32 insertAuthor = 0;
  u64 insertTime = 0;  // FILETIME, UTC
  u32 deleteAuthor = 0;
  u64 deleteTime = 0;
  u32 revisionKind = 0;
};

// The scale a run is written with: 0 means 100, at most 600.
constexpr u16 ClampRunScale(u32 scale) { return scale == 0 ? 100 : scale > 600 ? 600 : static_cast<u16>(scale); }
constexpr i16 ClampRunSpacing(i32 spacing) {
  return static_cast<i16>(spacing < -31680 ? -31680 : spacing > 31680 ? 31680 : spacing);
}
// Bit 7 cleared; the underline and emphasis groups each keep one member.
u8 NormalizeRunEffects(u8 effects);

inline FILETIME ToFileTime(u64 t) { return FILETIME{static_cast<u32>(t), static_cast<u32>(t >> 32)}; }

}  // namespace qo
