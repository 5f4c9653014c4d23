// The fixed record with which the filter describes itself to the host.
#pragma once

#include "platform/winapi.h"
#include "zvdocx.h"

namespace qo {

// The host gives the fields after the size their meaning; the filter writes fixed
// values into them (the versions, two u32 words, the flags and a u16), zeros after.
// The layout is the public header's, which the host compiles against.
constexpr size_t kFilterInfoSize = ZV_FILTER_INFO_SIZE;
constexpr size_t kFilterInfoSizeOffset = ZV_FILTER_INFO_SIZE_OFFSET;                // u32: the bytes written
constexpr size_t kFilterInfoFormatVersionOffset = ZV_FILTER_INFO_VERSION_OFFSET;    // u32
constexpr size_t kFilterInfoSecondVersionOffset = ZV_FILTER_INFO_SECOND_VERSION_OFFSET;      // u32
constexpr size_t kFilterInfoFirstHostWordOffset = ZV_FILTER_INFO_FIRST_HOST_WORD_OFFSET;     // u32
constexpr size_t kFilterInfoSecondHostWordOffset = ZV_FILTER_INFO_SECOND_HOST_WORD_OFFSET;   // u32
constexpr size_t kFilterInfoFlagsOffset = ZV_FILTER_INFO_FLAGS_OFFSET;              // u32
constexpr size_t kFilterInfoHostShortOffset = ZV_FILTER_INFO_HOST_SHORT_OFFSET;     // u16
static_assert(kFilterInfoHostShortOffset + 2 + 30 == kFilterInfoSize);
constexpr u32 kHostFormatVersion = ZV_HOST_FORMAT_VERSION;

struct FilterInfoRecord {
  u8 bytes[kFilterInfoSize];
};

// The record as the filter fills it, with the size field set to 56.
FilterInfoRecord MakeFilterInfo();

}  // namespace qo
