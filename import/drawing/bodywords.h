// The keyword tables of wps:bodyPr. The text body reader keeps a word's index in the
// record and the stored-markup writer writes the word of that index back, so both use
// these tables. Each table is sorted for the exact binary search.
#pragma once

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo::body_words {

inline constexpr u32 kTextAnchorRows = 5;
inline constexpr const char16_t* TextAnchorWords[kTextAnchorRows] = {u"b", u"ctr", u"dist", u"just", u"t"};
inline constexpr u32 kHorzOverflowRows = 2;
inline constexpr const char16_t* HorzOverflowWords[kHorzOverflowRows] = {u"clip", u"overflow"};
inline constexpr u32 kVertOverflowRows = 3;
inline constexpr const char16_t* VertOverflowWords[kVertOverflowRows] = {u"clip", u"ellipsis", u"overflow"};
inline constexpr u32 kTextVerticalRows = 7;
inline constexpr const char16_t* TextVerticalWords[kTextVerticalRows] = {
    u"eaVert", u"horz", u"mongolianVert", u"vert", u"vert270", u"wordArtVert", u"wordArtVertRtl"};
inline constexpr u32 kTextWrapRows = 2;
inline constexpr const char16_t* TextWrapWords[kTextWrapRows] = {u"none", u"square"};

static_assert(IsStrictlySorted(TextAnchorWords, kTextAnchorRows) &&
              IsStrictlySorted(HorzOverflowWords, kHorzOverflowRows) &&
              IsStrictlySorted(VertOverflowWords, kVertOverflowRows) &&
              IsStrictlySorted(TextVerticalWords, kTextVerticalRows) &&
              IsStrictlySorted(TextWrapWords, kTextWrapRows));

}  // namespace qo::body_words
