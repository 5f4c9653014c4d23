// W3CDTF dates: parse outside text under each flag, then format and convert the result.
#include <cstdint>

#include "fuzztext.h"
#include "markup/dates.h"

// Drives date text through parsing, two formattings and a file time round trip, which run only
// when the step before succeeds; FromText gets the same text either way.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 256) return 0;
  const u8 options = data[0];
  const std::u16string text = zvfuzz::Text(data + 1, size - 1, options & 0x80);
  // One byte holds all choices: 0x91 means UTF-16 text, local time and parse flags 1.
  const u32 flags = options & 3;
  qo::W3CDTFDate d;
  if (qo::ParseW3CDTF(d, text, flags)) {
    std::u16string out;
    qo::FormatW3CDTF(d, out, options & 0x10 ? qo::kW3CDTFToLocal : 0);
    qo::FormatW3CDTF(d, out, qo::kW3CDTFSecondsNoZone);
    FILETIME ft;
    if (d.ToFileTime(&ft, options & 0x10 ? qo::kW3CDTFToLocal : 0)) {
      qo::W3CDTFDate back = qo::W3CDTFDate::FromFileTime(ft, 0, static_cast<i32>(d.precision));
      (void)back;
    }
  }
  (void)qo::W3CDTFDate::FromText(text, flags);
  return 0;
}
