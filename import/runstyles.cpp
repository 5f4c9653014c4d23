// Styles as the run properties see them: a style found by its id, its run property
// list and its host style number. Without a styles reader no style exists.
#include "import/import.h"

namespace qo {

u32 CImport::FindStyleById(const std::u16string&) const { return 0; }

const TokenList* CImport::StyleRunProperties(u32) const { return nullptr; }

u32 CImport::StyleHostNumber(u32) const { return 0; }

u32 CImport::DefaultCharacterStyle() const { return 0; }

}  // namespace qo
