// The keyword tables of VML: fill types, line styles, wrap types, the edit forms of a
// group and the words and properties of the style attribute. Each table is sorted for
// the exact, case-sensitive binary search; a word's code sits beside it.
#pragma once

#include <string>
#include <string_view>

#include "foundation/keywords.h"
#include "platform/winapi.h"

namespace qo::vml_words {

// "f" and "false" are false, "t" and "true" true; any other text is the fallback.
inline bool ParseVmlBoolean(const std::u16string& text, bool fallback) {
  if (text == u"f" || text == u"false") return false;
  if (text == u"t" || text == u"true") return true;
  return fallback;
}

// v:fill type -> vmlFillType.
inline constexpr u32 kFillTypeRows = 9;
inline constexpr const char16_t* FillTypeWords[kFillTypeRows] = {
    u"background", u"frame",   u"gradient", u"gradientCenter", u"gradientRadial",
    u"gradientUnscaled", u"pattern", u"solid", u"tile"};
inline constexpr u32 FillTypeCodes[kFillTypeRows] = {9, 3, 7, 5, 6, 4, 1, 0, 2};

// v:stroke linestyle -> lineStyle.
inline constexpr u32 kLineStyleRows = 5;
inline constexpr const char16_t* LineStyleWords[kLineStyleRows] = {u"single", u"thickBetweenThin", u"thickThin",
                                                                   u"thinThick", u"thinThin"};
inline constexpr u32 LineStyleCodes[kLineStyleRows] = {0, 4, 2, 3, 1};

// w10:wrap and v:wrap type -> wrapType.
inline constexpr u32 kWrapTypeRows = 5;
inline constexpr const char16_t* WrapTypeWords[kWrapTypeRows] = {u"none", u"square", u"through", u"tight",
                                                                 u"topAndBottom"};
inline constexpr u32 WrapTypeCodes[kWrapTypeRows] = {3, 2, 5, 4, 1};

// v:group o:editas: only a canvas keeps its group.
inline constexpr u32 kEditAsRows = 7;
inline constexpr const char16_t* EditAsWords[kEditAsRows] = {u"bullseye", u"canvas",  u"cycle", u"orgchart",
                                                             u"radial",   u"stacked", u"venn"};

// The words a style declaration's value may be.
inline constexpr u32 kStyleValueRows = 29;
inline constexpr const char16_t* StyleValueWords[kStyleValueRows] = {
    u"absolute",  u"auto",   u"bottom",   u"bottom-margin-area", u"center",     u"char",
    u"from-left", u"from-top", u"hidden", u"inherit",            u"inner-margin-area", u"inside",
    u"left",      u"left-margin-area", u"line", u"margin",       u"none",       u"outer-margin-area",
    u"outside",   u"page",   u"relative", u"right",              u"right-margin-area", u"square",
    u"static",    u"text",   u"top",      u"top-margin-area",    u"visible"};

// The style properties the reader knows; any other name is ignored.
inline constexpr u32 kStylePropertyRows = 26;
inline constexpr const char16_t* StylePropertyWords[kStylePropertyRows] = {
    u"height",
    u"left",
    u"margin-bottom",
    u"margin-left",
    u"margin-right",
    u"margin-top",
    u"mso-height-percent",
    u"mso-height-relative",
    u"mso-left-percent",
    u"mso-position-horizontal",
    u"mso-position-horizontal-relative",
    u"mso-position-vertical",
    u"mso-position-vertical-relative",
    u"mso-top-percent",
    u"mso-width-percent",
    u"mso-width-relative",
    u"mso-wrap-distance-bottom",
    u"mso-wrap-distance-left",
    u"mso-wrap-distance-right",
    u"mso-wrap-distance-top",
    u"mso-wrap-style",
    u"position",
    u"top",
    u"visibility",
    u"width",
    u"z-index"};

static_assert(IsStrictlySorted(FillTypeWords, kFillTypeRows) && IsStrictlySorted(LineStyleWords, kLineStyleRows) &&
              IsStrictlySorted(WrapTypeWords, kWrapTypeRows) && IsStrictlySorted(EditAsWords, kEditAsRows) &&
              IsStrictlySorted(StyleValueWords, kStyleValueRows) &&
              IsStrictlySorted(StylePropertyWords, kStylePropertyRows));

// Rows by their words, so that no row is written as a number.
consteval i32 StyleValue(std::u16string_view word) {
  const i32 row = FindKeywordN(word, StyleValueWords, kStyleValueRows, false);
  if (row < 0) throw "not a style value";
  return row;
}
consteval i32 StyleProperty(std::u16string_view word) {
  const i32 row = FindKeywordN(word, StylePropertyWords, kStylePropertyRows, false);
  if (row < 0) throw "not a style property";
  return row;
}
consteval i32 EditAs(std::u16string_view word) {
  const i32 row = FindKeywordN(word, EditAsWords, kEditAsRows, false);
  if (row < 0) throw "not an edit form";
  return row;
}

// A style value's code for one property: the value's row and what it gives.
struct StyleCode {
  i32 value;
  i32 code;
};

inline constexpr StyleCode SizeRelHCodes[] = {
    {StyleValue(u"margin"), 0},           {StyleValue(u"page"), 1},
    {StyleValue(u"left-margin-area"), 2}, {StyleValue(u"right-margin-area"), 3},
    {StyleValue(u"inner-margin-area"), 4}, {StyleValue(u"outer-margin-area"), 5}};
inline constexpr StyleCode SizeRelVCodes[] = {
    {StyleValue(u"margin"), 0},            {StyleValue(u"page"), 1},
    {StyleValue(u"top-margin-area"), 2},   {StyleValue(u"bottom-margin-area"), 3},
    {StyleValue(u"inner-margin-area"), 4}, {StyleValue(u"outer-margin-area"), 5}};
inline constexpr StyleCode HorzAlignCodes[] = {
    {StyleValue(u"absolute"), 0}, {StyleValue(u"left"), 1},  {StyleValue(u"from-left"), 1},
    {StyleValue(u"center"), 2},   {StyleValue(u"right"), 3}, {StyleValue(u"inside"), 4},
    {StyleValue(u"outside"), 5}};
inline constexpr StyleCode VertAlignCodes[] = {
    {StyleValue(u"absolute"), 0}, {StyleValue(u"top"), 1},    {StyleValue(u"from-top"), 1},
    {StyleValue(u"center"), 2},   {StyleValue(u"bottom"), 3}, {StyleValue(u"inside"), 4},
    {StyleValue(u"outside"), 5}};
inline constexpr StyleCode HorzRelationCodes[] = {
    {StyleValue(u"margin"), 0},           {StyleValue(u"page"), 1},
    {StyleValue(u"text"), 2},             {StyleValue(u"char"), 3},
    {StyleValue(u"left-margin-area"), 4}, {StyleValue(u"right-margin-area"), 5},
    {StyleValue(u"inner-margin-area"), 6}, {StyleValue(u"outer-margin-area"), 7}};
inline constexpr StyleCode VertRelationCodes[] = {
    {StyleValue(u"margin"), 0},          {StyleValue(u"page"), 1},
    {StyleValue(u"text"), 2},            {StyleValue(u"char"), 3},
    {StyleValue(u"line"), 3},            {StyleValue(u"top-margin-area"), 4},
    {StyleValue(u"bottom-margin-area"), 5}, {StyleValue(u"inner-margin-area"), 6},
    {StyleValue(u"outer-margin-area"), 7}};

// The code of value in the table, or -1 when the property has none for it.
template <size_t N>
constexpr i32 StyleCodeOf(const StyleCode (&table)[N], i32 value) {
  for (const StyleCode& c : table) {
    if (c.value == value) return c.code;
  }
  return -1;
}

}  // namespace qo::vml_words
