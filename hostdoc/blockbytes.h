// Byte-level edits of one block held in a qo::TBlock, shared by the in-place editors:
// bounded parses, insertions and removals of byte ranges, and checked field updates.
// New bytes are written through OutCursor (hostdoc/outcursor.h).
// A block the library edits is its own: every inconsistency is an internal failure.
#pragma once

#include <cstring>

#include "foundation/errors.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/story.h"
#include "platform/bytes.h"

namespace qo::blockbytes {

[[noreturn]] inline void Fail() { ThrowFilterError(kResultGeneralError); }

// Parses the block the TBlock holds, bounded by its buffer.
inline void Parse(const TBlock& b, CBlockReader& r, u8 options) {
  if (!b.bytes.data || b.bytes.size == 0) Fail();
  r.SetLimit(b.bytes.data + b.bytes.size, kResultGeneralError);
  r.Parse(b.bytes.data, options);
}

// Parses and checks that the buffer holds exactly one block, as after every edit.
inline void Reparse(const TBlock& b, CBlockReader& r, u8 options) {
  Parse(b, r, options);
  if (r.parsedSize != b.bytes.size || r.next != b.bytes.data + b.bytes.size) Fail();
}

// An editor writes into the block, so the TBlock must not share its bytes.
inline void MakeUnique(TBlock& b) {
  if (b.bytes.IsUnique()) return;
  CByteBuffer copy;
  copy.Assign(b.bytes);
  b.bytes = std::move(copy);
}

inline size_t Offset(const TBlock& b, const u8* p) { return static_cast<size_t>(p - b.bytes.data); }
// The writable byte behind a reader's pointer into the block.
inline u8* At(TBlock& b, const u8* p) { return b.bytes.data + Offset(b, p); }

// Opens n zero bytes at offset; the bytes from there move on.
inline u8* Insert(TBlock& b, size_t offset, size_t n) {
  CByteBuffer& buf = b.bytes;
  if (offset > buf.size) Fail();
  if (n == 0) return buf.data + offset;
  const size_t old = buf.size;
  if (n > SIZE_MAX - old) Fail();
  buf.Resize(old + n, 0u);
  std::memmove(buf.data + offset + n, buf.data + offset, old - offset);
  std::memset(buf.data + offset, 0, n);
  return buf.data + offset;
}

// Removes n bytes at offset; the bytes after them move back.
inline void Remove(TBlock& b, size_t offset, size_t n) {
  CByteBuffer& buf = b.bytes;
  if (offset > buf.size || n > buf.size - offset) Fail();
  if (n == 0) return;
  std::memmove(buf.data + offset, buf.data + offset + n, buf.size - offset - n);
  buf.Resize(buf.size - n, 0u);
}

// A u16 field set to v, refused when v does not fit.
inline void SetU16Checked(u8* p, i64 v) {
  if (v < 0 || v > 0xFFFF) Fail();
  StoreU16(p, static_cast<u32>(v));
}
inline void AddU16Checked(u8* p, i64 delta) { SetU16Checked(p, LoadU16(p) + delta); }
inline void AddU32Checked(u8* p, i64 delta) {
  const i64 v = static_cast<i64>(LoadU32(p)) + delta;
  if (v < 0 || v > 0xFFFFFFFF) Fail();
  StoreU32(p, static_cast<u32>(v));
}

// BlockHeader fields of the parsed block.
inline u8* Header(TBlock& b, const CBlockReader& r, size_t field) { return At(b, r.blockHeader) + field; }
inline void AddLength(TBlock& b, const CBlockReader& r, i64 delta) {
  AddU32Checked(Header(b, r, block_header::kLength), delta);
}

}  // namespace qo::blockbytes
