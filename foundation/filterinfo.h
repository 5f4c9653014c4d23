// The fixed record with which the filter describes itself to the host.
#pragma once

#include "platform/winapi.h"

namespace qo {

constexpr size_t kFilterInfoSize = 56;
constexpr size_t kFilterInfoSizeOffset = 0;
constexpr size_t kFilterInfoVersionOffset = 4;
constexpr size_t kFilterInfoVersion2Offset = 8;
constexpr size_t kFilterInfoValue1Offset = 12;
constexpr size_t kFilterInfoValue4Offset = 16;
constexpr size_t kFilterInfoFlagsOffset = 20;
constexpr size_t kFilterInfoValue300Offset = 24;
constexpr u32 kHostFormatVersion = 1800;

struct FilterInfoRecord {
  u8 bytes[kFilterInfoSize];
};

// The record as the filter fills it, with the size field set to 56.
FilterInfoRecord MakeFilterInfo();

}  // namespace qo
