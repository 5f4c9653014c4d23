/* zvdocx: the DOCX filter of the host word processor.
   The whole contract with the host: five entry points and the global-memory
   functions with which the host allocates what it passes in and frees what it
   receives. Text is UTF-16; a file handle is a descriptor in a pointer-size
   integer, all ones meaning "no handle". */
#ifndef ZVDOCX_H
#define ZVDOCX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
typedef char16_t zv_char16;
#else
typedef uint_least16_t zv_char16;
#endif

#define ZV_API __attribute__((visibility("default")))

typedef void* ZV_HGLOBAL;
typedef intptr_t ZV_HANDLE;
#define ZV_INVALID_HANDLE ((ZV_HANDLE)-1)

/* The caller's settings record; its layout belongs to the import. */
typedef struct FilterSettings FilterSettings;

/* Result codes of ZV_Import and ZV_Export. */
enum {
  ZV_OK = 0,
  ZV_BAD_INPUT = 1,
  ZV_CORRUPT_DATA = 2,
  ZV_OUT_OF_MEMORY = 3,
  ZV_READ_ERROR = 4,
  ZV_WRITE_ERROR = 5,
  ZV_GENERAL_ERROR = 9,
  ZV_VERSION_TOO_NEW = 10
};

/* Global-memory flags. */
#define ZV_GMEM_FIXED 0x0000u
#define ZV_GMEM_MOVEABLE 0x0002u
#define ZV_GMEM_ZEROINIT 0x0040u

ZV_API uint16_t ZV_Import(ZV_HGLOBAL package, ZV_HANDLE file, const void* bytes,
                          uint64_t* versionAndResult, FilterSettings* settings,
                          void* reserved);
ZV_API uint16_t ZV_Export(ZV_HGLOBAL hostDocument, ZV_HANDLE outputHandle,
                          ZV_HGLOBAL* resultBlock, FilterSettings* settings,
                          uint32_t* sizeOut);
ZV_API void GetFilterInfo(void* info);
ZV_API ZV_HGLOBAL EncryptPassword(const zv_char16* password);
ZV_API uint32_t VerifyPassword(const zv_char16* password, const zv_char16* permission);

ZV_API ZV_HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);
ZV_API void* GlobalLock(ZV_HGLOBAL block);
ZV_API int GlobalUnlock(ZV_HGLOBAL block);
ZV_API size_t GlobalSize(ZV_HGLOBAL block);
ZV_API ZV_HGLOBAL GlobalFree(ZV_HGLOBAL block);

#ifdef __cplusplus
}
#endif
#endif
