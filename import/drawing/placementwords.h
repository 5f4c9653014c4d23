// The keyword tables of wp:anchor's placement children and the host codes they give.
// Each table is sorted for the exact binary search; a record keeps the keyword's index
// and the frame takes the code of that row.
#pragma once

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo::placement_words {

constexpr i32 kIgnored = -1;  // a keyword the host has no code for

// wp:positionH relativeFrom; codes 0 margin, 1 page, 2 column, 3 character, 4 left
// margin, 5 right margin, 6 inside margin, 7 outside margin.
inline constexpr u32 kHorzRelationRows = 8;
inline constexpr const char16_t* HorzRelationWords[kHorzRelationRows] = {
    u"character", u"column", u"insideMargin", u"leftMargin",
    u"margin",    u"outsideMargin", u"page", u"rightMargin"};
inline constexpr i32 HorzRelationCodes[kHorzRelationRows] = {3, 2, 6, 4, 0, 7, 1, 5};

// wp:positionV relativeFrom; codes 0 margin, 1 page, 2 paragraph, 3 line, 4 top
// margin, 5 bottom margin, 6 inside margin, 7 outside margin.
inline constexpr u32 kVertRelationRows = 8;
inline constexpr const char16_t* VertRelationWords[kVertRelationRows] = {
    u"bottomMargin",  u"insideMargin", u"line",      u"margin",
    u"outsideMargin", u"page",         u"paragraph", u"topMargin"};
inline constexpr i32 VertRelationCodes[kVertRelationRows] = {5, 6, 3, 0, 7, 1, 2, 4};

// wp:align per axis; code 0 (offset places the object) is no keyword.
inline constexpr u32 kAlignRows = 5;
inline constexpr const char16_t* HorzAlignWords[kAlignRows] = {u"center", u"inside", u"left",
                                                               u"outside", u"right"};
inline constexpr i32 HorzAlignCodes[kAlignRows] = {2, 4, 1, 5, 3};
inline constexpr const char16_t* VertAlignWords[kAlignRows] = {u"bottom", u"center", u"inside",
                                                               u"outside", u"top"};
inline constexpr i32 VertAlignCodes[kAlignRows] = {3, 2, 4, 5, 1};

// wp14:sizeRelH / wp14:sizeRelV relativeFrom.
inline constexpr u32 kSizeRelRows = 7;
inline constexpr const char16_t* SizeRelHWords[kSizeRelRows] = {
    u"insideMargin", u"leftMargin", u"margin", u"outsideMargin",
    u"page",         u"parentContainer", u"rightMargin"};
inline constexpr i32 SizeRelHCodes[kSizeRelRows] = {4, 2, 0, 5, 1, kIgnored, 3};
inline constexpr const char16_t* SizeRelVWords[kSizeRelRows] = {
    u"bottomMargin", u"insideMargin", u"keepAspectRatio", u"margin",
    u"outsideMargin", u"page",        u"topMargin"};
inline constexpr i32 SizeRelVCodes[kSizeRelRows] = {3, 4, kIgnored, 0, 5, 1, 2};

// wrapText of the wrap elements, kept in the record only.
inline constexpr u32 kWrapTextRows = 4;
inline constexpr const char16_t* WrapTextWords[kWrapTextRows] = {u"bothSides", u"largest", u"left",
                                                                 u"right"};

static_assert(IsStrictlySorted(HorzRelationWords, kHorzRelationRows));
static_assert(IsStrictlySorted(VertRelationWords, kVertRelationRows));
static_assert(IsStrictlySorted(HorzAlignWords, kAlignRows));
static_assert(IsStrictlySorted(VertAlignWords, kAlignRows));
static_assert(IsStrictlySorted(SizeRelHWords, kSizeRelRows));
static_assert(IsStrictlySorted(SizeRelVWords, kSizeRelRows));
static_assert(IsStrictlySorted(WrapTextWords, kWrapTextRows));

// The code of a keyword index, or -1 for an index outside the table.
constexpr i32 CodeOf(const i32* codes, u32 rows, i32 index) {
  return index >= 0 && static_cast<u32>(index) < rows ? codes[index] : kIgnored;
}

}  // namespace qo::placement_words
