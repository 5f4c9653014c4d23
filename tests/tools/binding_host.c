/* A host that defines the global-memory names itself, both the Windows ones and the
   library's, and is linked with -rdynamic: its definitions are in its dynamic symbol
   table, where they would take the place of the library's for any call the library
   made by name. The library must use its own allocator all the same.
   Exits with 0 when it did; prints what went wrong otherwise. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "zvdocx.h"

static const char* hostCalled; /* the first of the host's own functions that ran */

static void Called(const char* name) {
  if (hostCalled == NULL) hostCalled = name;
}

/* The Windows names, which the library spells the same way inside. */
ZV_HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);
void* GlobalLock(ZV_HGLOBAL block);
int GlobalUnlock(ZV_HGLOBAL block);
size_t GlobalSize(ZV_HGLOBAL block);
ZV_HGLOBAL GlobalFree(ZV_HGLOBAL block);

ZV_HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) {
  (void)flags;
  (void)bytes;
  Called("GlobalAlloc");
  return NULL;
}
void* GlobalLock(ZV_HGLOBAL block) {
  (void)block;
  Called("GlobalLock");
  return NULL;
}
int GlobalUnlock(ZV_HGLOBAL block) {
  (void)block;
  Called("GlobalUnlock");
  return 0;
}
size_t GlobalSize(ZV_HGLOBAL block) {
  (void)block;
  Called("GlobalSize");
  return 0;
}
ZV_HGLOBAL GlobalFree(ZV_HGLOBAL block) {
  Called("GlobalFree");
  return block;
}

ZV_HGLOBAL ZV_GlobalAlloc(uint32_t flags, size_t bytes) {
  (void)flags;
  (void)bytes;
  Called("ZV_GlobalAlloc");
  return NULL;
}
void* ZV_GlobalLock(ZV_HGLOBAL block) {
  (void)block;
  Called("ZV_GlobalLock");
  return NULL;
}
int ZV_GlobalUnlock(ZV_HGLOBAL block) {
  (void)block;
  Called("ZV_GlobalUnlock");
  return 0;
}
size_t ZV_GlobalSize(ZV_HGLOBAL block) {
  (void)block;
  Called("ZV_GlobalSize");
  return 0;
}
ZV_HGLOBAL ZV_GlobalFree(ZV_HGLOBAL block) {
  Called("ZV_GlobalFree");
  return block;
}

int main(void) {
  /* The host's names shadow the library's, so the library's own calls are looked up
     in the library itself: the file that holds EncryptPassword. */
  Dl_info where;
  if (dladdr((void*)&EncryptPassword, &where) == 0 || where.dli_fname == NULL) {
    printf("EncryptPassword is in no loaded file\n");
    return 1;
  }
  void* library = dlopen(where.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (library == NULL) {
    printf("the library is not loaded: %s\n", dlerror());
    return 1;
  }
  size_t (*librarySize)(ZV_HGLOBAL) = (size_t (*)(ZV_HGLOBAL))dlsym(library, "ZV_GlobalSize");
  void* (*libraryLock)(ZV_HGLOBAL) = (void* (*)(ZV_HGLOBAL))dlsym(library, "ZV_GlobalLock");
  ZV_HGLOBAL (*libraryFree)(ZV_HGLOBAL) = (ZV_HGLOBAL (*)(ZV_HGLOBAL))dlsym(library, "ZV_GlobalFree");
  if (librarySize == NULL || libraryLock == NULL || libraryFree == NULL || librarySize == &ZV_GlobalSize) {
    printf("the library's global-memory calls cannot be reached\n");
    return 1;
  }

  static const zv_char16 password[] = {'s', 'e', 'c', 'r', 'e', 't', 0};
  ZV_HGLOBAL block = EncryptPassword(password);
  int failed = 0;
  if (block == NULL) {
    printf("EncryptPassword gave no block\n");
    failed = 1;
  } else {
    const zv_char16* text = (const zv_char16*)libraryLock(block);
    size_t units = 0;
    while (text != NULL && text[units] != 0) ++units;
    if (text == NULL || units == 0 || librarySize(block) != 2 * units + 2) {
      printf("the block is not the library's: %lu bytes for %lu units\n", (unsigned long)librarySize(block),
             (unsigned long)units);
      failed = 1;
    } else if (VerifyPassword(password, text) != 1) {
      printf("the permission string does not verify\n");
      failed = 1;
    }
    if (libraryFree(block) != NULL) {
      printf("the library does not free the block\n");
      failed = 1;
    }
  }
  if (hostCalled != NULL) {
    printf("the library called the host's %s\n", hostCalled);
    failed = 1;
  }
  dlclose(library);
  if (!failed) printf("the library used its own global memory\n");
  return failed;
}
