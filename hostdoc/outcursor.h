// A bounded write cursor over a buffer the writer measured: every step is checked against
// the end, a field refuses a value its width would wrap, and the writer checks at the end
// that it wrote exactly what it measured. Each failure is an internal failure (code 9).
#pragma once

#include <cstring>

#include "foundation/errors.h"
#include "platform/bytes.h"
#include "platform/winapi.h"

namespace qo {

// v as a 16-bit field; a value that would wrap is refused.
inline u16 Narrow16(u64 v) {
  if (v > 0xFFFF) ThrowGeneralError();
  return static_cast<u16>(v);
}
inline u32 Narrow32(u64 v) {
  if (v > 0xFFFFFFFFu) ThrowGeneralError();
  return static_cast<u32>(v);
}

class OutCursor {
 public:
  OutCursor(u8* begin, const u8* end) : pos_(begin), end_(end) {
    if (begin > end) ThrowGeneralError();
  }

  u8* Pos() const { return pos_; }
  u64 Remaining() const { return static_cast<u64>(end_ - pos_); }

  // The current position, after checking that n more bytes fit; steps over them.
  u8* Take(u64 n) {
    if (n > Remaining()) ThrowGeneralError();
    u8* p = pos_;
    pos_ += n;
    return p;
  }
  void U8(u64 v) {
    if (v > 0xFF) ThrowGeneralError();
    *Take(1) = static_cast<u8>(v);
  }
  void U16(u64 v) { StoreU16(Take(2), Narrow16(v)); }
  void U32(u64 v) { StoreU32(Take(4), Narrow32(v)); }
  void Bytes(const void* p, size_t n) {
    if (n) std::memcpy(Take(n), p, n);
  }
  // The buffer is zero-filled: reserved bytes are stepped over.
  void Skip(u64 n) { Take(n); }
  // Fails unless the cursor stands exactly at the measured end.
  void Finish() const {
    if (pos_ != end_) ThrowGeneralError();
  }

 private:
  u8* pos_;
  const u8* end_;
};

}  // namespace qo
