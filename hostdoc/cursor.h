// A bounded read cursor over caller bytes: every step is checked against the end in
// 64-bit arithmetic and an overrun raises the code the caller names.
#pragma once

#include "foundation/errors.h"
#include "platform/bytes.h"
#include "platform/winapi.h"

namespace qo {

class ByteCursor {
 public:
  ByteCursor(const u8* begin, const u8* end, u32 failCode) : pos_(begin), end_(end), code_(failCode) {
    if (begin > end) ThrowFilterError(failCode);
  }

  const u8* Pos() const { return pos_; }
  const u8* End() const { return end_; }
  u64 Remaining() const { return static_cast<u64>(end_ - pos_); }
  u32 Code() const { return code_; }

  // Fails unless n more bytes are inside the range.
  void Need(u64 n) const {
    if (n > Remaining()) ThrowFilterError(code_);
  }
  // Returns the current position and steps over n bytes.
  const u8* Take(u64 n) {
    Need(n);
    const u8* p = pos_;
    pos_ += n;
    return p;
  }
  u16 U16() { return LoadU16(Take(2)); }
  u32 U32() { return LoadU32(Take(4)); }

 private:
  const u8* pos_;
  const u8* end_;
  u32 code_;
};

}  // namespace qo
