// Opening a host field, until the field reader's own routines replace these.
#include "import/import.h"

namespace qo {

u32 CImport::BeginField(u8 kind, u8 flagByte) {
  if (deferredFieldId != 0) EndDeferredField(false, 0, 0);
  if (fieldCounter >= kMaxHostFieldId) return 0;
  fieldKind = kind;
  fieldFlagByte = flagByte;
  fieldId = ++fieldCounter;
  return fieldId;
}

u32 CImport::BeginFieldWithResult(u8 kind, u8 flagByte) {
  const u32 id = BeginField(kind, flagByte);
  pendingEntry = FieldDataEntry{};
  pendingEntry.id = static_cast<u16>(id);
  pendingEntry.kind = kind;
  return id;
}

}  // namespace qo
