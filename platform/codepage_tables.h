// The checked-in byte tables of the single-byte code pages the platform decodes itself.
#pragma once

#include <span>

#include "platform/winapi.h"

struct SingleByteCodePage {
  u32 codePage;
  const char16_t* table;  // 256 entries; U+FFFD marks an undefined byte
};

// 1250-1258, 874 and 10000, in no promised order.
std::span<const SingleByteCodePage> SingleByteCodePages();

// The table of one of those pages, 1252 included; null for any other page.
const char16_t* SingleByteTable(u32 codePage);
