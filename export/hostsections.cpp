// The host section list reader: one fixed entry per section record, walked once before
// the sections are built. Only the fixed part is copied; the rest stays addresses into
// the host document.
#include "export/hostsections.h"

#include <algorithm>
#include <cstring>

#include "foundation/errors.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/cursor.h"
#include "platform/bytes.h"

namespace qo {

namespace {

constexpr size_t kObjectHeadSize = 36;
constexpr size_t kObjectBodyBytes = 22;  // u32 in the head: the bytes that follow it

// The bytes of one host block at p; its end may not pass docEnd (code 1).
const u8* SkipOneBlock(const u8* p, const u8* docEnd) { return SkipBlocks(p, 1, docEnd, kResultBadInput); }

// An object list at the cursor: u16 count, then the records, all inside the record.
void ReadObjectList(ByteCursor& c, HostStoryRef& ref, u32& total) {
  const u32 count = c.U16();
  if (count == 0) return;
  ref.objects = c.Pos();
  ref.objectCount = count;
  total += count;
  for (u32 i = 0; i < count; ++i) {
    const u8* head = c.Take(kObjectHeadSize);
    c.Take(LoadU32(head + kObjectBodyBytes));
  }
}

}  // namespace

std::array<u8, host_section::kSize> DefaultHostSectionFixedPart() {
  std::array<u8, host_section::kSize> f{};
  StoreU32(f.data() + host_section::kRecordSize, host_section::kSize);
  StoreU32(f.data() + host_section::kFixedSize, host_section::kSize);
  // Distances "not given", page size 0 (the document's), margins "not given".
  std::fill(f.begin() + host_section::kHeaderDistances, f.begin() + host_section::kPageWidth, 0xFF);
  std::fill(f.begin() + host_section::kMargins, f.begin() + host_section::kSectionFlags, 0xFF);
  return f;
}

const u8* ReadHostSectionList(std::vector<HostSection>& out, const u8* first, u32 count, const u8* end) {
  out.clear();
  out.reserve(std::min<u32>(count, 4096));
  const u8* p = first;
  for (u32 n = 0; n < count; ++n) {
    ByteCursor head(p, end, kResultBadInput);
    head.Need(8);
    const u32 totalSize = LoadU32(p + host_section::kRecordSize);
    const u32 fixedSize = LoadU32(p + host_section::kFixedSize);
    head.Need(totalSize);  // the record claims bytes the document lacks: code 1
    const u8* recordEnd = p + totalSize;

    HostSection s;
    s.fixed = DefaultHostSectionFixedPart();
    const size_t copied = std::min<size_t>({fixedSize, host_section::kSize, totalSize});
    std::memcpy(s.fixed.data(), p, copied);
    for (u32 k = 0; k < 4; ++k) s.stories[k].link = LoadU16(s.fixed.data() + host_section::kLinks + 2 * k);
    const u16 partFlags = LoadU16(s.fixed.data() + host_section::kPartFlags);
    if (fixedSize > totalSize) ThrowGeneralError();

    ByteCursor c(p + fixedSize, recordEnd, kResultGeneralError);
    // The four stories with their own block, then their object lists.
    for (u32 k = 0; k < 4; ++k) {
      if (!(partFlags & kHostStoryBlockBits[k])) continue;
      s.stories[k].story = c.Pos();
      const u8* after = SkipOneBlock(c.Pos(), end);
      c.Take(static_cast<u64>(after - c.Pos()));
    }
    for (u32 k = 0; k < 4; ++k)
      if (partFlags & kHostStoryObjectBits[k]) ReadObjectList(c, s.stories[k], s.totalObjectCount);

    bool done = false;
    if (c.Remaining() < host_section::kColumnPartSize) {
      StoreU32(s.columns.data() + host_section::kColumnCount, 1);
      StoreU32(s.fixed.data() + host_section::kSectionFlags,
               LoadU32(s.fixed.data() + host_section::kSectionFlags) | host_section::kEqualColumns);
      done = true;
    }
    if (!done) {
      std::memcpy(s.columns.data(), c.Take(host_section::kColumnPartSize), host_section::kColumnPartSize);
      const u64 columns = LoadU32(s.columns.data() + host_section::kColumnCount);
      if ((partFlags & host_section::kColumnWidthsBit) && columns != 0) {
        s.columnWidths = c.Pos();
        c.Take(4 * columns);
      }
      if ((partFlags & host_section::kColumnSpacingsBit) && columns >= 2) {
        s.columnSpacings = c.Pos();
        c.Take(4 * (columns - 1));
      }
      if (partFlags & host_section::kPageBorderBit) {
        const u64 size = c.Remaining() >= 2 ? LoadU16(c.Pos()) : 0;
        if (c.Remaining() < host_section::kPageBorderSize || size < host_section::kPageBorderSize ||
            size > c.Remaining()) {
          StoreU16(s.fixed.data() + host_section::kPartFlags, partFlags & ~host_section::kPageBorderBit);
          done = true;
        } else {
          s.pageBorder = c.Take(size);
        }
      }
    }
    if (!done) {
      for (u32 k = host_story::kEvenHeader; k <= host_story::kEvenFooter; ++k) {
        if (!(partFlags & kHostStoryBlockBits[k])) continue;
        s.stories[k].link = c.U16();
        if (s.stories[k].link != 0) continue;
        s.stories[k].story = c.Pos();
        const u8* after = SkipOneBlock(c.Pos(), end);
        c.Take(static_cast<u64>(after - c.Pos()));
      }
      for (u32 k = host_story::kEvenHeader; k <= host_story::kEvenFooter; ++k)
        if (partFlags & kHostStoryObjectBits[k]) ReadObjectList(c, s.stories[k], s.totalObjectCount);
    }
    out.push_back(s);
    p = recordEnd;  // whatever the cursor says
  }
  return p;
}

}  // namespace qo
