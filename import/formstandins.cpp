// Stand-ins for the form-field reader: w:ffData is skipped and no form field is made,
// so a form field's result stays plain text and a kept one carries no attribute text.
#include "import/import.h"

namespace qo {

void CImport::OnFormFieldData() {}
void CImport::ResetFormFieldData() {}
void CImport::BeginCheckBoxField() {}
void CImport::BeginDropDownField() {}
void CImport::BeginTextInputField() {}
void CImport::EndCheckBoxField() {}
void CImport::EndDropDownField(bool) {}
void CImport::EndTextInputField(bool) {}
void CImport::EndDateInputField() {}
void CImport::EndDeferredField(bool, u32, u32) { deferredFieldId = 0; }
void CImport::SerializeFormFieldData(u32) {}

}  // namespace qo
