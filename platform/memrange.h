// What the process's memory map says of an address, in place of VirtualQuery.
#pragma once

#include "platform/winapi.h"

struct MemoryRegion {
  const u8* start;
  const u8* end;  // one past the last byte
  bool readable;
  bool writable;
};

// The mapping that holds address; false when the address is not mapped.
bool QueryMemoryRegion(const void* address, MemoryRegion* region);
