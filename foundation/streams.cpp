// CStreamIO and the compound-file tests over the platform's streams and storages.
#include "foundation/streams.h"

#include <algorithm>
#include <cstring>

#include "foundation/errors.h"
#include "platform/com.h"

namespace qo {

namespace {

// One byte more than the 512-byte header of a compound file, so a header with nothing behind it
// does not pass.
constexpr u64 kCompoundFileMinimum = 513;
constexpr char16_t kContentsStreamName[] = u"Contents";
constexpr u8 kContentsRefused[3] = {'C', 'P', 'T'};
constexpr u32 kContentsProbe = 32;
constexpr u64 kContentsMinimum = 4;             // shorter streams are accepted unread
constexpr u64 kContentsLimit = 0x100000000ull;  // 4 GB

}  // namespace

// Takes its own reference, so the caller still owns and releases the one it passed in. Close or
// the destructor gives this one back.
CStreamIO::CStreamIO(IStream* s) : stream(s) {
  if (stream) stream->AddRef();
}

// A null block counts as empty whatever n says. The block is not copied, so it must outlive this
// object.
CStreamIO::CStreamIO(const void* data, u32 n) : memory(static_cast<const u8*>(data)), size(data ? n : 0) {}

CStreamIO::~CStreamIO() { ReleaseComPtr(stream); }

bool CStreamIO::OpenStream(IStorage* storage, const char16_t* name, u32 flags) {
  // After the first transfer position stays at 0 or above, so an object that was used and then
  // closed also answers true here and opens nothing.
  if (stream != nullptr || memory != nullptr || position != -1) return true;
  if (storage != nullptr) {
    IStream* opened = nullptr;
    if (SUCCEEDED(storage->OpenStream(name, nullptr, STGM_SHARE_EXCLUSIVE, 0, &opened)) && opened != nullptr) {
      // The reference handed out by the storage is adopted as it is; an extra AddRef here would
      // leak the stream.
      stream = opened;
      return true;
    }
  }
  if (flags & kOpenStreamMayBeMissing) return false;
  ThrowBadInput();
}

u32 CStreamIO::Read(void* buffer, u32 n) {
  if (n == 0) return 0;
  Touch();
  if (stream != nullptr) {
    u32 got = 0;
    const HRESULT hr = stream->Read(buffer, n, &got);
    if (FAILED(hr)) ThrowHResultError(hr, kResultReadError);
    // The reported count is capped at the request, so position and the return value never claim
    // more than the buffer can hold.
    got = std::min(got, n);
    position += got;
    return got;
  }
  if (memory == nullptr) return 0;
  const u32 count = std::min(n, size - offset);
  std::memcpy(buffer, memory + offset, count);
  offset += count;
  position += count;
  return count;
}

void CStreamIO::ReadExact(void* buffer, u64 n) {
  if (n == 0) return;
  Touch();
  u64 total = 0;
  if (stream != nullptr) {
    u8* out = static_cast<u8*>(buffer);
    while (total < n) {
      // One stream call takes a 32-bit count, so large requests are split: 5,000,000,000 bytes are
      // asked for as 4,294,967,294 and then 705,032,706. A chunk that comes back short is taken as
      // the end of the data.
      const u32 ask = static_cast<u32>(std::min(n - total, kStreamChunk));
      u32 got = 0;
      const HRESULT hr = stream->Read(out + total, ask, &got);
      if (FAILED(hr)) ThrowHResultError(hr, kResultReadError);
      got = std::min(got, ask);
      total += got;
      position += got;
      if (got < ask || got == 0) break;
    }
  } else if (memory != nullptr) {
    // Compared in 64 bits because n may exceed 32; the result fits u32 since size - offset does.
    const u32 count = static_cast<u32>(std::min<u64>(n, size - offset));
    std::memcpy(buffer, memory + offset, count);
    offset += count;
    position += count;
    total = count;
  }
  if (total < n) ThrowReadError();
}

void CStreamIO::WriteExact(const void* buffer, u64 n) {
  if (n == 0) return;
  // A memory block is a source for reading, so writing needs a stream even when memory is held.
  if (stream == nullptr) throw com_error(E_POINTER);
  Touch();
  const u8* in = static_cast<const u8*>(buffer);
  u64 total = 0;
  while (total < n) {
    const u32 ask = static_cast<u32>(std::min(n - total, kStreamChunk));
    u32 written = 0;
    const HRESULT hr = stream->Write(in + total, ask, &written);
    if (FAILED(hr)) ThrowHResultError(hr, kResultWriteError);
    written = std::min(written, ask);
    total += written;
    position += written;
    // A short write raises at once instead of being retried. The bytes already accepted stay
    // written and are counted in position.
    if (written < ask) ThrowWriteError();
  }
}

u64 CStreamIO::GetSize() {
  if (stream == nullptr) return 0;
  STATSTG stat;
  // STATFLAG_NONAME keeps Stat from allocating a name that would have to be freed here.
  const HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
  if (FAILED(hr)) ThrowHResultError(hr, kResultGeneralError);
  return stat.size;
}

void CStreamIO::Close() {
  if (stream == nullptr) return;
  const HRESULT hr = stream->Commit(STGC_DEFAULT);
  if (FAILED(hr)) {
    // Released before the raise, so a failed commit still leaves the object without a stream and a
    // second Close returns at once.
    ReleaseComPtr(stream);
    ThrowHResultError(hr, kResultWriteError);
  }
  ReleaseComPtr(stream);
}

u32 StreamReadCallback(void* context, void* buffer, u32 n) {
  if (n == 0) return 0;
  return static_cast<StreamCallbackContext*>(context)->io->Read(buffer, n);
}

u32 StreamWriteCallback(void* context, const void* buffer, u32 n) noexcept {
  // An exception leaving a noexcept function would end the process, so each failure becomes a
  // count of 0.
  try {
    static_cast<StreamCallbackContext*>(context)->io->WriteExact(buffer, n);
    return n;
  } catch (...) {
    return 0;
  }
}

bool IsCompoundFile(const void* p, u64 n) {
  return p != nullptr && n >= kCompoundFileMinimum &&
         std::memcmp(p, kCompoundFileSignature, sizeof kCompoundFileSignature) == 0;
}

bool CheckContentsStream(IStorage* storage) noexcept {
  try {
    if (storage == nullptr) return true;
    ComPtr<IStream> contents;
    // An object without this stream has nothing to object to, so failing to open it is an
    // acceptance, while failures after this point are refusals.
    if (FAILED(storage->OpenStream(kContentsStreamName, nullptr, STGM_SHARE_EXCLUSIVE, 0, contents.Receive())) ||
        !contents) {
      return true;
    }
    STATSTG stat;
    if (FAILED(contents->Stat(&stat, STATFLAG_NONAME)) || stat.size >= kContentsLimit) return false;
    if (stat.size < kContentsMinimum) return true;
    u8 head[kContentsProbe] = {};
    const u32 ask = static_cast<u32>(std::min<u64>(stat.size, kContentsProbe));
    u32 got = 0;
    if (FAILED(contents->Read(head, ask, &got))) return false;
    // The prefix is compared when at least three bytes arrived.
    return !(got >= sizeof kContentsRefused && std::memcmp(head, kContentsRefused, sizeof kContentsRefused) == 0);
  } catch (...) {
    return false;
  }
}

}  // namespace qo
