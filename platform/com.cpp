// No apartments exist on Linux: initialisation always succeeds and balances itself.
#include "platform/com.h"

#include <cstdlib>

#include "platform/crypto.h"

HRESULT CoInitialize(void*) { return S_OK; }

void CoUninitialize() {}

void CoTaskMemFree(void* p) { std::free(p); }

namespace qo {

void ThrowNullInterface() { throw com_error(E_POINTER); }

}  // namespace qo

HRESULT CoCreateGuid(GUID* out) {
  if (out == nullptr) return E_POINTER;
  u8 b[16];
  const HRESULT hr = CryptRandomBytes(b, sizeof b);
  if (FAILED(hr)) {
    *out = GUID{};
    return hr;
  }
  out->data1 = u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24;
  out->data2 = u16(b[4] | b[5] << 8);
  // RFC 4122: version 4 in the top nibble of data3, variant 10 in the top bits of data4[0].
  out->data3 = u16(((b[6] | b[7] << 8) & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) out->data4[i] = b[8 + i];
  out->data4[0] = u8((out->data4[0] & 0x3F) | 0x80);
  return S_OK;
}

int StringFromGUID2(const GUID& guid, char16_t* out, int size) {
  constexpr int kLength = 39;  // 38 characters and the terminator
  if (out == nullptr || size < kLength) return 0;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char16_t* p = out;
  const auto hex = [&p](u32 value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *p++ = char16_t(kDigits[(value >> shift) & 15]);
  };
  *p++ = u'{';
  hex(guid.data1, 8);
  *p++ = u'-';
  hex(guid.data2, 4);
  *p++ = u'-';
  hex(guid.data3, 4);
  *p++ = u'-';
  hex(guid.data4[0], 2);
  hex(guid.data4[1], 2);
  *p++ = u'-';
  for (int i = 2; i < 8; ++i) hex(guid.data4[i], 2);
  *p++ = u'}';
  *p = 0;
  return kLength;
}
