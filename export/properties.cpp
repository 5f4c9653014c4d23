// Run and paragraph properties: the colour text every colour attribute of the export
// uses; the property writers themselves come with the formatting and write nothing yet.
#include <iomanip>

#include "export/exporter.h"
#include "hostdoc/records.h"

namespace qo {

std::u16string CExport::FormatColor(u32 colour, bool withHash) {
  if (colour == kColorAuto || colour == kColorNoBackground || colour == kColorNoPage || colour == 0xFF000000)
    return u"auto";
  ResetStream(L'0');
  if (withHash) numberStream << L'#';
  // Host colours keep red in the low byte; the text is red, green, blue.
  const u32 rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  numberStream << std::uppercase << std::hex << std::setw(6) << rgb;
  const std::wstring text = numberStream.str();
  return std::u16string(text.begin(), text.end());
}

void CExport::WriteRunProperties(DomNode*, const u8*) {
  // The run formatting comes with its writer: nothing is written yet, so w:rPr stays
  // empty and is removed.
}

void CExport::WriteParagraphProperties(DomNode*, i32) {
  // The paragraph formatting comes with its writer: nothing is written yet.
}

}  // namespace qo
