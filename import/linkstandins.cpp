// Stand-ins for the field types whose readers come later (links, tables of contents,
// page numbers, symbols): each gives its own answer for "nothing made", so the field's
// result stays plain text.
#include "import/import.h"

namespace qo {

bool CImport::ImportHyperlinkField(const std::u16string&) { return false; }
bool CImport::ImportGotoButton(const std::u16string&) { return false; }
void CImport::ImportTocField(const std::u16string&) {}
void CImport::EndTocField() { importFlags &= ~(import_flag::kTocEntry | import_flag::kTocRange); }
void CImport::ImportPageCountField(u8) {}
void CImport::ImportPageNumberField(u8, bool, bool) {}
void CImport::ImportSymbolField(const std::u16string&) {}

}  // namespace qo
