// The shared library as a host meets it: loaded with dlopen, only its exports visible.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "zvdocx.h"

namespace {

// Loads the library with dlopen for each test and reaches its functions through dlsym, so calls go
// through pointers whose signatures are restated here by hand. Two tests hand GetFilterInfo a
// record whose first four bytes state its size, then look at which bytes changed. The last one
// takes the global-memory exports from the same handle.
class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    handle = dlopen(ZV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    getFilterInfo = reinterpret_cast<void (*)(void*)>(dlsym(handle, "GetFilterInfo"));
    ASSERT_NE(getFilterInfo, nullptr);
  }
  void TearDown() override {
    // gtest calls TearDown even when an ASSERT in SetUp failed, so the handle may still be null.
    if (handle) dlclose(handle);
  }
  void* handle = nullptr;
  void (*getFilterInfo)(void*) = nullptr;
};

uint32_t U32(const unsigned char* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }

TEST_F(Library, FilterInfoFillsAtMostTheCallersSize) {
  unsigned char record[128];
  std::memset(record, 0xEE, sizeof record);
  // A size of 100, low byte first, exceeds the 56 bytes that get filled: the size comes back as 56
  // and bytes 56 to 127 keep the 0xEE fill.
  record[0] = 100; record[1] = record[2] = record[3] = 0;
  getFilterInfo(record);
  EXPECT_EQ(U32(record), 56u);
  EXPECT_EQ(U32(record + 4), 1800u);
  EXPECT_EQ(U32(record + 8), 1800u);
  EXPECT_EQ(U32(record + 12), 1u);
  EXPECT_EQ(U32(record + 16), 4u);
  EXPECT_EQ(U32(record + 20), 0x002000FFu);
  EXPECT_EQ(record[24] | (record[25] << 8), 300);
  for (int i = 26; i < 56; ++i) EXPECT_EQ(record[i], 0) << i;
  for (int i = 56; i < 128; ++i) EXPECT_EQ(record[i], 0xEE) << i;

  std::memset(record, 0xEE, sizeof record);
  record[0] = 12; record[1] = record[2] = record[3] = 0;
  getFilterInfo(record);
  EXPECT_EQ(U32(record), 12u);
  EXPECT_EQ(U32(record + 4), 1800u);
  EXPECT_EQ(U32(record + 8), 1800u);
  for (int i = 12; i < 128; ++i) EXPECT_EQ(record[i], 0xEE) << i;
}

TEST_F(Library, FilterInfoLeavesBadMemoryAlone) {
  getFilterInfo(nullptr);
  // A size of 3 does not even cover the four-byte size field.
  unsigned char small[8] = {3, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
  getFilterInfo(small);
  EXPECT_EQ(small[0], 3);
  EXPECT_EQ(small[4], 0xEE);

  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // One usable page and an inaccessible guard page after it.
  void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  auto* p = static_cast<unsigned char*>(map);
  ASSERT_EQ(mprotect(p + page, page, PROT_NONE), 0);
  // Set while the page is still writable. The rest of an anonymous mapping reads as zero, so a
  // write of 1800 would show as 0x08 in p[4].
  p[0] = 56;
  ASSERT_EQ(mprotect(p, page, PROT_READ), 0);
  getFilterInfo(p);  // readable but not writable: nothing written, no fault
  EXPECT_EQ(p[4], 0);
  ASSERT_EQ(mprotect(p, page, PROT_NONE), 0);
  getFilterInfo(p);  // not even readable
  ASSERT_EQ(mprotect(p, page, PROT_READ | PROT_WRITE), 0);
  // A record that ends past the mapping is not written either.
  unsigned char* tail = p + page - 20;
  // The record claims 56 bytes but 20 remain before the guard page; tail[4] staying zero shows
  // that the part that would fit is not filled either.
  tail[0] = 56;
  getFilterInfo(tail);
  EXPECT_EQ(tail[4], 0);
  munmap(map, 2 * page);
}

TEST_F(Library, GlobalMemoryIsSharedWithTheHost) {
  auto alloc = reinterpret_cast<ZV_HGLOBAL (*)(uint32_t, size_t)>(dlsym(handle, "ZV_GlobalAlloc"));
  auto size = reinterpret_cast<size_t (*)(ZV_HGLOBAL)>(dlsym(handle, "ZV_GlobalSize"));
  auto release = reinterpret_cast<ZV_HGLOBAL (*)(ZV_HGLOBAL)>(dlsym(handle, "ZV_GlobalFree"));
  ASSERT_TRUE(alloc && size && release);
  ZV_HGLOBAL h = alloc(ZV_GMEM_MOVEABLE, 10);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(size(h), 10u);
  EXPECT_EQ(release(h), nullptr);
}

}  // namespace
