// Per-thread last error, as Windows keeps it, fed from errno where a Linux call fails.
#include "platform/lasterror.h"

#include <cerrno>

namespace {
thread_local u32 lastError = 0;
}

u32 GetLastError() { return lastError; }

void SetLastError(u32 error) { lastError = error; }

u32 Win32ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_GEN_FAILURE;
  }
}

u32 SetLastErrorFromErrno() {
  const u32 code = Win32ErrorFromErrno(errno);
  lastError = code;
  return code;
}
