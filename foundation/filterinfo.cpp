// GetFilterInfo: copies at most the caller's size of the fixed record, and nothing
// at all unless the caller's memory can be read and written.
#include "foundation/filterinfo.h"

#include <cstring>

#include "foundation/buffers.h"
#include "platform/bytes.h"

namespace qo {

FilterInfoRecord MakeFilterInfo() {
  FilterInfoRecord r{};
  StoreU32(r.bytes + kFilterInfoSizeOffset, kFilterInfoSize);
  StoreU32(r.bytes + kFilterInfoFormatVersionOffset, kHostFormatVersion);
  StoreU32(r.bytes + kFilterInfoSecondVersionOffset, kHostFormatVersion);
  StoreU32(r.bytes + kFilterInfoFirstHostWordOffset, 1);
  StoreU32(r.bytes + kFilterInfoSecondHostWordOffset, 4);
  StoreU32(r.bytes + kFilterInfoFlagsOffset, 0x002000FF);
  StoreU16(r.bytes + kFilterInfoHostShortOffset, 300);
  return r;
}

}  // namespace qo

extern "C" ZV_API void GetFilterInfo(void* info) {
  try {
    if (qo::IsBadReadRange(info, 4)) return;
    u32 n = qo::LoadU32(static_cast<const u8*>(info));
    if (n > qo::kFilterInfoSize) n = qo::kFilterInfoSize;
    if (n < 4) return;
    if (qo::IsBadWriteRange(info, n)) return;
    qo::FilterInfoRecord record = qo::MakeFilterInfo();
    qo::StoreU32(record.bytes + qo::kFilterInfoSizeOffset, n);
    std::memcpy(info, record.bytes, n);
  } catch (...) {
  }
}
