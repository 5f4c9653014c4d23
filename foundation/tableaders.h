// The host's tab-leader codes, one byte per tab stop of a paragraph format. The host
// format and the OOXML leader mappings both take them from here.
#pragma once

#include "platform/winapi.h"

namespace qo {

constexpr u8 kHostLeaderNone = 0;
constexpr u8 kHostLeaderDots = 1;
constexpr u8 kHostLeaderMiddleDots = 2;
constexpr u8 kHostLeaderHyphens = 3;
constexpr u8 kHostLeaderUnderscore = 4;  // also the heavy line

}  // namespace qo
