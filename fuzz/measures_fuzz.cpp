// The typed attribute readers for lengths, percentages, angles, fractions and colours.
#include <cstdint>

#include "fuzztext.h"
#include "markup/measures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 256) return 0;
  const u8 options = data[0];
  const std::u16string text = zvfuzz::Text(data + 1, size - 1, options & 0x80);
  const bool percentOnly = options & 1;
  u64 emu = 0;
  u32 u = 0, type = 0;
  i32 i = 0;
  i64 c = 0;
  qo::ParseUniversalMeasure(text.c_str(), &emu, options & 2 ? 12700 : 0);
  qo::UniversalMeasureToTwips(text, &u, 635);
  qo::SignedUniversalMeasureToTwips(text, &i, 0);
  qo::ReadTwipsMeasure(text, &u);
  qo::ReadSignedTwipsMeasure(text, &i);
  qo::ReadHalfPointsOrMeasure(text, &u);
  qo::ReadSignedHalfPointsMeasure(text, &i);
  qo::ParseIntegerOrMeasure(text, &i);
  qo::ReadNonNegativeInteger(text, &u);
  qo::ReadCoordinate(text, &c);
  qo::ReadPositiveCoordinate(text, &u);
  qo::ReadPositiveCoordinate64(text, &emu);
  qo::ReadAngle(text, &u);
  qo::ReadPercentage(text, &i, percentOnly);
  qo::ReadFixedPercentage(text, &i, percentOnly);
  qo::ReadPositivePercentage(text, &u, percentOnly);
  qo::ReadNonNegativePercentage(text, &u, percentOnly);
  qo::ParseMeasurementOrPercent(text, &u, &type);
  qo::ReadMeasurementOrPercent(text, &u, &type);
  qo::ReadZoomPercent(text, &u, percentOnly);
  qo::VmlFractionToFixed(text, &u);
  qo::ReadHexColorOrAuto(text, &u);
  qo::ParseHexColor(text, &u);
  return 0;
}
