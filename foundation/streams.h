// Exact-size reading and writing over a stream or a memory block, the plain callbacks
// that pull and push bytes through it, and the compound-file tests the import uses.
#pragma once

#include "platform/compoundfile.h"
#include "platform/stream.h"
#include "platform/winapi.h"

namespace qo {

constexpr u32 kOpenStreamMayBeMissing = 1;  // OpenStream flags bit 0
constexpr u64 kStreamChunk = 0xFFFFFFFE;    // the most one stream read is asked for

class CStreamIO {
 public:
  explicit CStreamIO(IStream* s = nullptr);
  // Reads a memory block (not owned) in place of a stream.
  CStreamIO(const void* data, u32 n);
  ~CStreamIO();
  CStreamIO(const CStreamIO&) = delete;
  CStreamIO& operator=(const CStreamIO&) = delete;

  // True at once when a stream or memory is already held (or has been used). A storage
  // without the stream gives false with kOpenStreamMayBeMissing, else raises code 1.
  bool OpenStream(IStorage* storage, const char16_t* name, u32 flags);
  u32 Read(void* buffer, u32 n);
  // Raises code 4 when fewer than n bytes come, after copying what came.
  void ReadExact(void* buffer, u64 n);
  void WriteExact(const void* buffer, u64 n);
  u64 GetSize();
  // Commits and lets the stream go.
  void Close();

  IStream* stream = nullptr;
  i64 position = -1;  // bytes moved since first use; -1 while unused
  const u8* memory = nullptr;
  u32 size = 0;
  u32 offset = 0;

 private:
  void Touch() {
    if (position < 0) position = 0;
  }
};

// The context the callbacks receive: the CStreamIO is its second pointer field.
struct StreamCallbackContext {
  void* owner;
  CStreamIO* io;
};

// Returns the bytes read (0 for n = 0); a failure raises as CStreamIO::Read does.
u32 StreamReadCallback(void* context, void* buffer, u32 n);
// Returns n once all is written, 0 when anything was raised.
u32 StreamWriteCallback(void* context, const void* buffer, u32 n) noexcept;

// At least 513 bytes that begin with the compound-file signature.
bool IsCompoundFile(const void* p, u64 n);

// Whether an OLE object's "Contents" stream may serve as its presentation source:
// false when it is unreadable or starts with "CPT".
bool CheckContentsStream(IStorage* storage) noexcept;

template <typename T>
void ReleaseComPtr(T*& p) noexcept {
  if (p != nullptr) p->Release();
  p = nullptr;
}

}  // namespace qo
