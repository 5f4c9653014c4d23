// The fixed record with which the filter describes itself to the host.
#pragma once

#include "platform/winapi.h"

namespace qo {

// The host gives the fields after the size their meaning; the filter writes fixed
// values into them (the versions, two u32 words, the flags and a u16), zeros after.
constexpr size_t kFilterInfoSize = 56;
constexpr size_t kFilterInfoSizeOffset = 0;            // u32: the bytes written
constexpr size_t kFilterInfoFormatVersionOffset = 4;   // u32: the host format version
constexpr size_t kFilterInfoSecondVersionOffset = 8;   // u32
constexpr size_t kFilterInfoFirstHostWordOffset = 12;  // u32
constexpr size_t kFilterInfoSecondHostWordOffset = 16;  // u32
constexpr size_t kFilterInfoFlagsOffset = 20;          // u32
constexpr size_t kFilterInfoHostShortOffset = 24;      // u16
static_assert(kFilterInfoHostShortOffset + 2 + 30 == kFilterInfoSize);
constexpr u32 kHostFormatVersion = 1800;

struct FilterInfoRecord {
  u8 bytes[kFilterInfoSize];
};

// The record as the filter fills it, with the size field set to 56.
FilterInfoRecord MakeFilterInfo();

}  // namespace qo
