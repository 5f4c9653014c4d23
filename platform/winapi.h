// The Windows types, result values and constants that the filter's code is written
// against, defined for Linux. Everything above platform/ uses these names only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zvdocx.h"

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

using HRESULT = std::int32_t;
using HGLOBAL = ZV_HGLOBAL;
using HANDLE = ZV_HANDLE;  // a file descriptor
using HMODULE = void*;
using HWND = void*;
using BOOL = int;

inline const HANDLE INVALID_HANDLE_VALUE = ZV_INVALID_HANDLE;

constexpr HRESULT MakeHResult(u32 value) { return static_cast<HRESULT>(value); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001u);
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);
constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005u);
constexpr HRESULT STG_E_FILENOTFOUND = MakeHResult(0x80030002u);
constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHResult(0x80030001u);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = MakeHResult(0x80030008u);
constexpr HRESULT STG_E_INVALIDPOINTER = MakeHResult(0x80030009u);
constexpr HRESULT STG_E_READFAULT = MakeHResult(0x8003001Eu);
constexpr HRESULT STG_E_WRITEFAULT = MakeHResult(0x8003001Du);
constexpr HRESULT STG_E_FILEALREADYEXISTS = MakeHResult(0x80030050u);
constexpr HRESULT STG_E_INVALIDHEADER = MakeHResult(0x800300FBu);
constexpr HRESULT STG_E_DOCFILECORRUPT = MakeHResult(0x80030109u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Win32 error codes that last-error values are translated to.
constexpr u32 ERROR_SUCCESS = 0;
constexpr u32 ERROR_FILE_NOT_FOUND = 2;
constexpr u32 ERROR_ACCESS_DENIED = 5;
constexpr u32 ERROR_INVALID_HANDLE = 6;
constexpr u32 ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr u32 ERROR_GEN_FAILURE = 31;
constexpr u32 ERROR_INVALID_PARAMETER = 87;
constexpr u32 ERROR_DISK_FULL = 112;

constexpr u32 GMEM_FIXED = ZV_GMEM_FIXED;
constexpr u32 GMEM_MOVEABLE = ZV_GMEM_MOVEABLE;
constexpr u32 GMEM_ZEROINIT = ZV_GMEM_ZEROINIT;
constexpr u32 GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr u32 GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Global memory under the Windows names the code above is written against. The
// exported ZV_ calls (platform/globalmem.cpp) are the one implementation; these
// names are inline C++ functions and never leave the library.
inline HGLOBAL GlobalAlloc(u32 flags, size_t bytes) { return ZV_GlobalAlloc(flags, bytes); }
inline void* GlobalLock(HGLOBAL block) { return ZV_GlobalLock(block); }
inline BOOL GlobalUnlock(HGLOBAL block) { return ZV_GlobalUnlock(block); }
inline size_t GlobalSize(HGLOBAL block) { return ZV_GlobalSize(block); }
inline HGLOBAL GlobalFree(HGLOBAL block) { return ZV_GlobalFree(block); }

constexpr u32 HEAP_ZERO_MEMORY = 0x00000008;
