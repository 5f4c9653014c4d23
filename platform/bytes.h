// Little-endian loads and stores at byte offsets: every binary record, in every layer,
// is read and written through these, never through a cast to a packed struct. They are
// constexpr so that fixed records can be built at compile time.
#pragma once

#include "platform/winapi.h"

namespace qo {

constexpr u16 LoadU16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
constexpr u32 LoadU32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}
constexpr u64 LoadU64(const u8* p) { return static_cast<u64>(LoadU32(p)) | (static_cast<u64>(LoadU32(p + 4)) << 32); }
constexpr i16 LoadI16(const u8* p) { return static_cast<i16>(LoadU16(p)); }
constexpr i32 LoadI32(const u8* p) { return static_cast<i32>(LoadU32(p)); }

constexpr void StoreU16(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
constexpr void StoreU32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}
constexpr void StoreU64(u8* p, u64 v) {
  StoreU32(p, static_cast<u32>(v));
  StoreU32(p + 4, static_cast<u32>(v >> 32));
}
constexpr void StoreI16(u8* p, i32 v) { StoreU16(p, static_cast<u32>(v)); }
constexpr void StoreI32(u8* p, i32 v) { StoreU32(p, static_cast<u32>(v)); }

// Big-endian forms, for font tables and other network-order data.
constexpr u16 LoadU16BE(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }
constexpr u32 LoadU32BE(const u8* p) {
  return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) | (static_cast<u32>(p[2]) << 8) |
         static_cast<u32>(p[3]);
}

}  // namespace qo
