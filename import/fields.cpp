// Fields while a story is read: the stack of open fields, their instructions and
// states, and the one current host field that the runs closed while it is current carry.
#include "import/import.h"

namespace qo {

void CImport::ResetFieldState() {
  fieldId = 0;
  fieldKind = 0;
  fieldFlagByte = 0;
  runAttrA = 0;
  runAttrB = 0;
  runAttrC = 0;
  fieldStateFlags = 0;
}

void CImport::DiscardOpenFields() {
  FieldStack& st = fieldStack;
  for (u32 i = 1; i <= st.depth && i < st.records.size(); ++i) st.records[i].Clear();
  st.depth = 0;
  st.top = nullptr;
}

}  // namespace qo
