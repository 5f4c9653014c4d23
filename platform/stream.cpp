// The memory stream: bytes in a global-memory block, a logical size and a position.
#include "platform/stream.h"

#include <algorithm>
#include <new>

#include "platform/globalmem.h"
#include "platform/lasterror.h"

namespace {

// Gives callers an IStream whose bytes live in a moveable global block, locked only around each
// copy or fill. Reads stop at the logical size, while writes and SetSize first have Reserve secure
// the capacity and then zero any gap, so bytes past the size may hold old data but are cleared or
// overwritten before they become readable. Growing replaces an owned block, so a handle from
// GetHGlobalFromStream goes stale at that point.
constexpr u64 kMinimumGrowth = 256;

class MemoryStream final : public IStream {
 public:
  MemoryStream(HGLOBAL block, bool owned, u64 size) : block_(block), owned_(owned), size_(size) {}

  HRESULT Read(void* buffer, u32 n, u32* got) override {
    if (got) *got = 0;
    if (n != 0 && buffer == nullptr) return STG_E_INVALIDPOINTER;
    // A seek may leave the position past the end; testing first keeps the unsigned subtraction
    // from wrapping and makes such a read return 0 bytes.
    const u64 available = position_ < size_ ? size_ - position_ : 0;
    const u32 count = static_cast<u32>(std::min<u64>(n, available));
    if (count != 0) {
      const u8* data = static_cast<const u8*>(GlobalLock(block_));
      if (data == nullptr) return E_OUTOFMEMORY;
      std::memcpy(buffer, data + position_, count);
      GlobalUnlock(block_);
      position_ += count;
    }
    if (got) *got = count;
    return S_OK;
  }

  HRESULT Write(const void* buffer, u32 n, u32* written) override {
    if (written) *written = 0;
    if (n == 0) return S_OK;
    if (buffer == nullptr) return STG_E_INVALIDPOINTER;
    const u64 end = position_ + n;
    if (end > size_) {
      const HRESULT hr = Reserve(end);
      if (FAILED(hr)) return hr;
    }
    u8* data = static_cast<u8*>(GlobalLock(block_));
    if (data == nullptr) return E_OUTOFMEMORY;
    // After a seek past the end the gap must read as zeros: size 10 and position 15 clear bytes 10
    // to 14.
    if (position_ > size_) std::memset(data + size_, 0, position_ - size_);
    std::memcpy(data + position_, buffer, n);
    GlobalUnlock(block_);
    position_ = end;
    size_ = std::max(size_, end);
    if (written) *written = n;
    return S_OK;
  }

  HRESULT Seek(i64 move, u32 origin, u64* newPosition) override {
    // SeekTarget stores its result only on success, so a refused seek leaves the position as it
    // was.
    const HRESULT hr = SeekTarget(position_, size_, move, origin, &position_);
    if (SUCCEEDED(hr) && newPosition) *newPosition = position_;
    return hr;
  }

  HRESULT SetSize(u64 size) override {
    if (size > size_) {
      const HRESULT hr = Reserve(size);
      if (FAILED(hr)) return hr;
      u8* data = static_cast<u8*>(GlobalLock(block_));
      if (data == nullptr) return E_OUTOFMEMORY;
      std::memset(data + size_, 0, size - size_);
      GlobalUnlock(block_);
    }
    // Shrinking keeps the block and the position; only the logical end moves.
    size_ = size;
    return S_OK;
  }

  HRESULT Stat(STATSTG* stat, u32) override {
    if (stat == nullptr) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->size = size_;
    stat->mode = STGM_READWRITE;
    return S_OK;
  }

  HRESULT Commit(u32) override { return S_OK; }

  HGLOBAL Block() const { return block_; }

 private:
  ~MemoryStream() override {
    if (owned_) GlobalFree(block_);
  }

  // Makes room for at least `needed` bytes; an owned block moves to a bigger one.
  HRESULT Reserve(u64 needed) {
    const u64 capacity = GlobalSize(block_);
    if (needed <= capacity) return S_OK;
    if (!owned_) return STG_E_MEDIUMFULL;
    // Growing by half spares a run of small appends a copy each time: capacity 1000 with 1001
    // needed gives 1500, capacity 0 with 10 needed gives 256.
    const u64 grown = std::max({needed, capacity + capacity / 2, kMinimumGrowth});
    if (grown > SIZE_MAX / 2) return E_OUTOFMEMORY;
    HGLOBAL bigger = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(grown));
    if (bigger == nullptr) return E_OUTOFMEMORY;
    if (size_ != 0) {
      u8* to = static_cast<u8*>(GlobalLock(bigger));
      const u8* from = static_cast<const u8*>(GlobalLock(block_));
      std::memcpy(to, from, size_);
      GlobalUnlock(block_);
      GlobalUnlock(bigger);
    }
    GlobalFree(block_);
    block_ = bigger;
    return S_OK;
  }

  HGLOBAL block_;
  bool owned_;
  u64 size_;
  u64 position_ = 0;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  u64 size = 0;
  bool owned = deleteOnRelease != 0;
  const bool made = block == nullptr;
  if (made) {
    block = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (block == nullptr) return E_OUTOFMEMORY;
    // The stream must free a block made here even when deleteOnRelease is 0.
    owned = true;
  } else {
    if (!GlobalIsBlock(block)) return E_INVALIDARG;
    size = GlobalSize(block);
  }
  auto* stream = new (std::nothrow) MemoryStream(block, owned, size);
  if (stream == nullptr) {
    // A block passed in stays the caller's on failure, even with deleteOnRelease set.
    if (made) GlobalFree(block);
    return E_OUTOFMEMORY;
  }
  *out = stream;
  return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  // The cast yields null for a null stream as well as for another stream class.
  auto* memory = dynamic_cast<MemoryStream*>(stream);
  if (memory == nullptr) return E_INVALIDARG;
  *out = memory->Block();
  return S_OK;
}

// Finds the target without signed overflow: a negative move is compared as an unsigned magnitude,
// and the final unsigned sum wraps to the right value. From base 10, a move of -4 gives 6, while
// -11 is refused because 11 exceeds 10.
HRESULT SeekTarget(u64 position, u64 size, i64 move, u32 origin, u64* target) {
  i64 base = 0;
  switch (origin) {
    case STREAM_SEEK_SET:
      break;
    case STREAM_SEEK_CUR:
      base = static_cast<i64>(position);
      break;
    case STREAM_SEEK_END:
      base = static_cast<i64>(size);
      break;
    default:
      return STG_E_INVALIDFUNCTION;
  }
  if (move < 0) {
    if (static_cast<u64>(base) < 0 - static_cast<u64>(move)) return STG_E_INVALIDFUNCTION;  // no negation of INT64_MIN
  } else if (base > INT64_MAX - move) {
    return STG_E_INVALIDFUNCTION;
  }
  *target = static_cast<u64>(base) + static_cast<u64>(move);
  return S_OK;
}
