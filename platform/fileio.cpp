// Descriptor-backed file calls in the shape the filter's code expects.
#include "platform/fileio.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/lasterror.h"

namespace {

// Windows-shaped file calls are carried out on POSIX descriptors, with the handle narrowed to int
// once BadHandle has checked its range. A call returns 1 on success, or 0 with the last error set.
// Reads and writes share TransferOnce, and SetEndOfFile learns where to cut from SetFilePointerEx.
bool BadHandle(HANDLE h) {
  if (h == INVALID_HANDLE_VALUE || h < 0 || h > INT32_MAX) {
    SetLastError(ERROR_INVALID_HANDLE);
    return true;
  }
  return false;
}

// One read or write of at most n bytes, retried when a signal interrupts it.
template <typename Call>
BOOL TransferOnce(HANDLE h, u32 n, u32* done, Call call) {
  // Cleared ahead of the handle check, so a failed call also reports 0 bytes.
  if (done) *done = 0;
  if (BadHandle(h)) return 0;
  // A request for 0xFFFFFFFF bytes asks for 0x7FFFF000, so even a successful call can move less
  // than n; callers go by the count.
  const size_t ask = n > 0x7FFFF000u ? 0x7FFFF000u : n;  // the kernel's own per-call limit
  for (;;) {
    const ssize_t r = call(static_cast<int>(h), ask);
    if (r >= 0) {
      if (done) *done = static_cast<u32>(r);
      return 1;
    }
    if (errno == EINTR) continue;
    SetLastErrorFromErrno();
    return 0;
  }
}

}  // namespace

BOOL ReadFile(HANDLE h, void* buffer, u32 n, u32* got) {
  return TransferOnce(h, n, got, [buffer](int fd, size_t ask) { return ::read(fd, buffer, ask); });
}

BOOL WriteFile(HANDLE h, const void* buffer, u32 n, u32* put) {
  return TransferOnce(h, n, put, [buffer](int fd, size_t ask) { return ::write(fd, buffer, ask); });
}

BOOL SetFilePointerEx(HANDLE h, i64 distance, i64* newPosition, u32 method) {
  if (BadHandle(h)) return 0;
  int whence = SEEK_SET;
  if (method == FILE_CURRENT) whence = SEEK_CUR;
  else if (method == FILE_END) whence = SEEK_END;
  else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const off_t r = ::lseek(static_cast<int>(h), static_cast<off_t>(distance), whence);
  if (r < 0) {
    SetLastErrorFromErrno();
    return 0;
  }
  if (newPosition) *newPosition = static_cast<i64>(r);
  return 1;
}

BOOL GetFileSizeEx(HANDLE h, i64* size) {
  if (BadHandle(h)) return 0;
  struct stat st {};
  if (::fstat(static_cast<int>(h), &st) != 0) {
    SetLastErrorFromErrno();
    return 0;
  }
  if (size) *size = static_cast<i64>(st.st_size);
  return 1;
}

BOOL SetEndOfFile(HANDLE h) {
  i64 position = 0;
  // Moving by 0 from the current place only reports the position.
  if (!SetFilePointerEx(h, 0, &position, FILE_CURRENT)) return 0;
  for (;;) {
    // A position past the end lengthens the file instead, and the gap reads as zeros.
    if (::ftruncate(static_cast<int>(h), static_cast<off_t>(position)) == 0) return 1;
    if (errno == EINTR) continue;
    SetLastErrorFromErrno();
    return 0;
  }
}
