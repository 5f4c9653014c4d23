// Small mappings shared by import and export: Strict to Transitional namespaces, host
// tab leaders and ST_TabTlc words, the plain-line border styles, and cnfStyle bit strings.
#pragma once

#include <string>

#include "foundation/tableaders.h"
#include "platform/winapi.h"

namespace qo {

// The ST_TabTlc words, sorted; rows 0 "dot" .. 5 "underscore".
inline constexpr const char16_t* TabLeaderTable[] = {u"dot",  u"heavy", u"hyphen",
                                                     u"middleDot", u"none", u"underscore"};
inline constexpr u32 kTabLeaderRows = 6;

// For one of the 22 Strict namespaces, the Transitional namespace of the same role.
bool StrictToTransitionalNamespace(const std::u16string& uri, std::u16string* out);
// The row of a Strict namespace's Transitional partner, or -1 for any other row.
i32 TransitionalPartnerRow(u32 strictRow);

i32 TabLeaderToIndex(u8 hostLeader);
u8 TabLeaderFromIndex(u32 row);

// True for the 25 ST_Border rows that are plain lines (not art borders, "none", "nil").
bool IsLineBorderStyle(i32 row);

// The first n units (1..32) as "0"/"1" bits, the first the most significant.
bool ParseBinaryDigits(const std::u16string& text, u32* out, i32 n);

}  // namespace qo
