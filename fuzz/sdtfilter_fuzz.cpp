// A stored content control's XML text through the property filter: the filter either
// refuses it, with nothing left in the stream, or leaves a token stream that a replay
// reads within its bounds, with element and attribute rows of the tables and only the
// namespaces w, w14 and w15.
//
// Input: byte 0 = shape (bit 0: the payload starts with a field name, bit 1: no closing
// NUL, bit 7: the rest is UTF-16LE, else bytes widened one to one); the rest is the text.
#include <cstdint>
#include <string>
#include <vector>

#include "export/exporter.h"
#include "export/sdtfilter.h"
#include "foundation/vocabulary/vocabulary.h"
#include "fuzz/fuzztext.h"
#include "zvdocx.h"

namespace {

constexpr uint8_t kWithName = 0x01, kNoClosingNul = 0x02, kUtf16 = 0x80;

bool NamespaceOk(u16 ns) { return ns == qo::kNsW || ns == qo::kNsW14 || ns == qo::kNsW15; }

// Reads one element after its 0xFFFE; false when the stream leaves its shape.
bool ReadElement(const qo::SdtTokenStream& t, size_t& at, int depth) {
  if (depth > 16 || at + 2 > t.size()) return false;
  if (t[at] >= qo::kElementNameRows || !NamespaceOk(t[at + 1])) return false;
  at += 2;
  while (at < t.size()) {
    const u16 token = t[at++];
    if (token == qo::sdt_token::kEnd) return true;
    if (token == qo::sdt_token::kElement) {
      if (!ReadElement(t, at, depth + 1)) return false;
    } else if (token == qo::sdt_token::kAttribute) {
      if (at + 3 > t.size() || t[at] >= qo::kAttributeNameRows || !NamespaceOk(t[at + 1])) return false;
      const u16 length = t[at + 2];
      at += 3;
      if (length == qo::sdt_token::kEnd) continue;
      if (length == 0 || length >= qo::sdt_token::kAttribute) return false;
      // length - 1 characters, a NUL and the end mark.
      if (at + length + 1 > t.size() || t[at + length - 1] != 0 || t[at + length] != qo::sdt_token::kEnd) return false;
      at += length + 1;
    } else {
      return false;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t shape = data[0];
  const std::u16string text = zvfuzz::Text(data + 1, size - 1, shape & kUtf16);
  std::u16string units = (shape & kWithName) ? u"SDTRUN" : u"";
  const u32 nameLength = static_cast<u32>(units.size());
  units += u'\0';
  units += text;
  if (!(shape & kNoClosingNul)) units += u'\0';
  std::vector<u8> payload;
  payload.reserve(units.size() * 2);
  for (char16_t c : units) {
    payload.push_back(static_cast<u8>(c & 0xFF));
    payload.push_back(static_cast<u8>(c >> 8));
  }

  HGLOBAL result = nullptr;
  qo::CExport e(nullptr, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
  qo::FieldRecord rec;
  rec.data = payload.data();
  rec.dataLength = static_cast<u32>(units.size());
  rec.payloadBytes = static_cast<u32>(payload.size());
  rec.nameLength = nameLength;
  const bool ok = e.EncodeStoredSdt(0, rec);
  if (!ok) {
    if (!e.sdtTokens.empty() || e.sdtCursor) __builtin_trap();
    return 0;
  }
  const qo::SdtTokenStream& t = e.sdtTokens;
  if (e.sdtCursor != t.data() || t.size() < 5 || t[0] != qo::sdt_token::kElement) __builtin_trap();
  if (t[1] != qo::ElementRow(u"sdt") || t[2] != qo::kNsW) __builtin_trap();
  size_t at = 1;
  if (!ReadElement(t, at, 0) || at + 1 != t.size() || t[at] != qo::sdt_token::kEnd) __builtin_trap();
  if (e.sdtType >= qo::kElementNameRows) __builtin_trap();
  return 0;
}
