// The check of an OLE item before its storage is embedded. The class name is looked at
// once per export; the flags keep the outcome for the later items.
#include <cstring>

#include "export/objects/hostobjects.h"
#include "hostdoc/objectrecord.h"
#include "platform/bytes.h"

namespace qo {

u32 CheckOleItemData(u32& exporterFlags, const u8* payload, u32 length) {
  using namespace ole_item;
  if (payload == nullptr || length <= kStorage) {
    exporterFlags &= ~kExportOlePassed;
    return 0;
  }
  const u64 counted = LoadU32(payload + kLength);
  const u64 storage = LoadU32(payload + kStorageSize);
  if (counted + 4 != length || storage >= counted || kStorage + storage > length) {
    exporterFlags &= ~kExportOlePassed;
    return 0;
  }
  if (exporterFlags & kExportOleChecked) return (exporterFlags & kExportOlePassed) ? static_cast<u32>(storage) : 0;
  exporterFlags |= kExportOleChecked;
  if (LoadU16(payload + kClassNameLength) != kClassNameBytes ||
      std::memcmp(payload + kClassName, kClassNameText, kClassNameBytes) != 0) {
    return 0;
  }
  exporterFlags |= kExportOlePassed;
  return static_cast<u32>(storage);
}

}  // namespace qo
