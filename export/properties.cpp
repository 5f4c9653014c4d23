// The colour text every colour attribute of the export uses.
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

}  // namespace qo
