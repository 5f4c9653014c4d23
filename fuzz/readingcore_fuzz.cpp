// The reading core: dispatch by depth, attribute reading, markup compatibility and
// subtree capture, driven by the probe of the markup tests with captures requested
// for the elements that the import captures.
#include <cstdint>

#include "tests/markup/probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const u8 options = data[0];
  zvtest::Probe p;
  auto capture = [&p] { p.eventFlags |= qo::kEventCaptureRequest; };
  p.hooks["footnote"] = capture;
  p.hooks["sdt"] = capture;
  p.hooks["txbxContent"] = capture;
  p.hooks["t"] = [&p] { p.textHandler = qo::SaxReadingCore::AsTextHandler(&zvtest::Probe::OnText); };
  p.hooks["r"] = [&p] {
    while (p.NextAttribute()) {
    }
    p.ReadValInteger(0);
    p.ReadValUnsigned(0);
    p.ReadValOnOff();
    u32 colour = 0;
    p.ReadValHexColor(colour);
  };
  if (options & 1) p.skip = {"footnote", "txbxContent"};
  if (options & 8) {
    p.hooks["p"] = capture;  // a capture the sink does not expect
    p.hooks["AlternateContent"] = capture;
  }
  p.nesting = options >> 4;
  const u32 pass = options & 2 ? qo::kPrescanPass : qo::kImportPass;
  if (options & 4) {
    std::u16string text((size - 1) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
    p.Parse(std::u16string_view(text), pass);
  } else {
    p.Parse(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), pass);
  }
  return 0;
}
