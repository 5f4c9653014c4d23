// Legacy form fields: check boxes, drop-down lists, text and date inputs.
#include "export/exporter.h"

namespace qo {

bool CExport::WriteFormField(DomNode*) { return false; }
void CExport::WriteFormTextDefaultResult(DomNode*) {}
void CExport::WriteCheckBoxField(const u8*, DomNode*) {}
void CExport::WriteDropDownField(const u8*, bool, DomNode*) {}
void CExport::WriteTextInputField(bool, DomNode*) {}
void CExport::WriteDateFormField(const u8*, bool, DomNode*) {}
bool CExport::WriteFormTextField(const char16_t*, const char16_t*, DomNode*) { return false; }
bool CExport::WriteFormCheckBoxField(const char16_t*, const char16_t*, DomNode*) { return false; }
bool CExport::WriteFormDropDownField(const char16_t*, const char16_t*, DomNode*) { return false; }

}  // namespace qo
