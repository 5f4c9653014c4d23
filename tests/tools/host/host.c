/* A host written against the installed library alone: it reads the filter
   information record, makes a permission string, checks the right and a wrong
   password against it and frees the block it received. Prints what it found; exits
   with 0 only when every step gave what the header promises. */
#include <stdio.h>
#include <string.h>
#include <zvdocx.h>

static unsigned long Load32(const unsigned char* p) {
  return (unsigned long)p[0] | ((unsigned long)p[1] << 8) | ((unsigned long)p[2] << 16) |
         ((unsigned long)p[3] << 24);
}

int main(void) {
  unsigned char info[ZV_FILTER_INFO_SIZE];
  memset(info, 0, sizeof info);
  info[ZV_FILTER_INFO_SIZE_OFFSET] = ZV_FILTER_INFO_SIZE;
  GetFilterInfo(info);
  printf("info size %lu version %lu flags 0x%08lX\n", Load32(info + ZV_FILTER_INFO_SIZE_OFFSET),
         Load32(info + ZV_FILTER_INFO_VERSION_OFFSET), Load32(info + ZV_FILTER_INFO_FLAGS_OFFSET));
  if (Load32(info + ZV_FILTER_INFO_VERSION_OFFSET) != ZV_HOST_FORMAT_VERSION) return 1;

  static const zv_char16 password[] = {'o', 'p', 'e', 'n', ' ', 's', 'e', 's', 'a', 'm', 'e', 0};
  static const zv_char16 wrong[] = {'c', 'l', 'o', 's', 'e', ' ', 's', 'e', 's', 'a', 'm', 'e', 0};
  ZV_HGLOBAL block = EncryptPassword(password);
  if (block == NULL) return 2;
  const zv_char16* permission = (const zv_char16*)ZV_GlobalLock(block);
  const size_t bytes = ZV_GlobalSize(block);
  if (permission == NULL || bytes < 2 || permission[bytes / 2 - 1] != 0) return 3;
  printf("permission %lu bytes\n", (unsigned long)bytes);
  printf("right password %u\n", (unsigned)VerifyPassword(password, permission));
  printf("wrong password %u\n", (unsigned)VerifyPassword(wrong, permission));
  ZV_GlobalUnlock(block);
  if (ZV_GlobalFree(block) != NULL) return 4;
  /* A second free is refused: the handle comes back. */
  if (ZV_GlobalFree(block) != block) return 5;
  printf("freed\n");
  return 0;
}
