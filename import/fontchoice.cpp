// The font of the character being stored. Until the font table and the per-character
// font slots are read, every character takes the ascii slot of one default font
// record, "Times New Roman"; this file is the only place that knows it.
#include "import/import.h"

namespace qo {

namespace {

constexpr char16_t kDefaultFace[] = u"Times New Roman";
constexpr i16 kCreatedHeight = -200;
constexpr u16 kCreatedWeight = 400;
constexpr u8 kProofQuality = 2;

CharacterFormatRecord DefaultFontFormat() {
  CharacterFormatRecord rec;
  rec.SetU16(host_char_format::kHeight, static_cast<u16>(kCreatedHeight));
  rec.SetU16(host_char_format::kWeight, kCreatedWeight);
  rec.SetU8(host_char_format::kQuality, kProofQuality);
  for (size_t i = 0; kDefaultFace[i] != 0; ++i) {
    rec.SetU8(host_char_format::kFaceName + i, static_cast<u8>(kDefaultFace[i]));
    rec.SetU16(char_format_record::kFaceName + 2 * i, kDefaultFace[i]);
  }
  return rec;
}

}  // namespace

void CImport::ImportFontTable() {
  CheckNoParse();
  currentFontFormat = DefaultFontFormat();
}

char16_t CImport::SelectFontForChar(char16_t ch) {
  if (ch == 1) currentFontFormat = DefaultFontFormat();
  return ch;
}

}  // namespace qo
