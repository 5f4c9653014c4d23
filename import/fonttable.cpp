// The driver's font-table step: the font table part fills the font list, then
// "Times New Roman" becomes the default font of every slot of the default run format.
#include "foundation/errors.h"
#include "import/import.h"

namespace qo {

void CImport::ImportFontTable() {
  CheckNoParse();
  fontList.service = hooks.fontService ? hooks.fontService : &SystemFontService();
  const PartEntry& entry = parts[part_entry::kFontTable];
  Part part;
  // A font table named but not in the package reads as no font table.
  if (!entry.name.empty() && OpenPart(entry.name, part)) {
    std::vector<u8> xml;
    ReadPartBytes(part, xml);
    if (hooks.parse) hooks.parse(hooks.context, FontTableReader::kFontTablePass);
    FontTableReader(fontList).Read(xml.data(), xml.size());
  }
  const u32 index = fontList.SettleDefaultFonts();
  for (CharFormat* f : {&defaultCharFormat, &charFormat}) {
    f->fonts.ascii = f->fonts.eastAsia = f->fonts.hAnsi = f->fonts.cs = index;
  }
}

}  // namespace qo
