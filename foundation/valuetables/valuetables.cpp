// The small value tables, with their rows taken from the vocabulary's word tables.
#include "foundation/valuetables/valuetables.h"

#include <iterator>

#include "foundation/keywords.h"
#include "foundation/vocabulary/vocabulary.h"
#include "foundation/vocabulary/wordtables.h"

namespace qo {

namespace {

// Translates between table rows and other codings through constant tables built at compile time.
// Most of them are keyed by row number, so they depend on the order of the word tables. Namespace
// conversion goes from URI to row, then to the partner row, then to that row's URI. The leader
// functions map host codes to rows and back, and the border test reads one flag per row. The
// bit-string parser stands alone and uses no table.
static_assert(IsStrictlySorted(TabLeaderTable, kTabLeaderRows));

// Both members are row numbers in NamespaceTable, not URIs, so a pair can be matched without
// comparing text.
struct NamespacePair {
  u32 strict;
  u32 transitional;
};

// By role, in the order of the Strict rows.
constexpr NamespacePair kNamespacePairs[] = {
    {kNsStrictChart, kNsChart},
    {kNsStrictChartDrawing, kNsChartDrawing},
    {kNsStrictDiagram, kNsDiagram},
    {kNsStrictLockedCanvas, kNsLockedCanvas},
    {kNsStrictA, kNsA},
    {kNsStrictPic, kNsPic},
    {kNsStrictSpreadsheetDrawing, kNsSpreadsheetDrawing},
    {kNsStrictWp, kNsWp},
    {kNsStrictBibliography, kNsBibliography},
    {kNsStrictCharacteristics, kNsCharacteristics},
    {kNsStrictCustomProperties, kNsCustomProperties},
    {kNsStrictCustomXml, kNsCustomXml},
    {kNsStrictCustomXmlDataProps, kNsCustomXmlDataProps},
    {kNsStrictVt, kNsVt},
    {kNsStrictExtendedProperties, kNsExtendedProperties},
    {kNsStrictMath, kNsMath},
    {kNsStrictR, kNsR},
    {kNsStrictS, kNsS},
    {kNsStrictPresentationml, kNsPresentationml},
    {kNsStrictSchemaLibrary, kNsSchemaLibrary},
    {kNsStrictSpreadsheetml, kNsSpreadsheetml},
    {kNsStrictW, kNsW},
};
static_assert(std::size(kNamespacePairs) == 22);

// Rows are looked up by word, so the list does not depend on where the border table places each
// style.
constexpr u32 kLineBorderRows[] = {
    BorderStyleRow(u"dashDotStroked"),         BorderStyleRow(u"dashSmallGap"),
    BorderStyleRow(u"dashed"),                 BorderStyleRow(u"dotDash"),
    BorderStyleRow(u"dotDotDash"),             BorderStyleRow(u"dotted"),
    BorderStyleRow(u"double"),                 BorderStyleRow(u"doubleWave"),
    BorderStyleRow(u"inset"),                  BorderStyleRow(u"outset"),
    BorderStyleRow(u"single"),                 BorderStyleRow(u"thick"),
    BorderStyleRow(u"thickThinLargeGap"),      BorderStyleRow(u"thickThinMediumGap"),
    BorderStyleRow(u"thickThinSmallGap"),      BorderStyleRow(u"thinThickLargeGap"),
    BorderStyleRow(u"thinThickMediumGap"),     BorderStyleRow(u"thinThickSmallGap"),
    BorderStyleRow(u"thinThickThinLargeGap"),  BorderStyleRow(u"thinThickThinMediumGap"),
    BorderStyleRow(u"thinThickThinSmallGap"),  BorderStyleRow(u"threeDEmboss"),
    BorderStyleRow(u"threeDEngrave"),          BorderStyleRow(u"triple"),
    BorderStyleRow(u"wave"),
};
static_assert(std::size(kLineBorderRows) == 25);

// Spreads the row list into one flag per border row, which lets IsLineBorderStyle answer with a
// single index. Since the object is constexpr, a row outside the array would stop the build.
struct LineBorderSet {
  bool line[kBorderStyleRows] = {};
  constexpr LineBorderSet() {
    for (u32 row : kLineBorderRows) line[row] = true;
  }
};
constexpr LineBorderSet kLineBorders;

// Host code by ST_TabTlc row: "heavy" has no code of its own and becomes the underscore.
constexpr u8 kHostLeaderByRow[kTabLeaderRows] = {kHostLeaderDots,      kHostLeaderUnderscore,
                                                 kHostLeaderHyphens,   kHostLeaderMiddleDots,
                                                 kHostLeaderNone,      kHostLeaderUnderscore};
// ST_TabTlc row by host code.
constexpr i32 kRowByHostLeader[] = {
    FindKeyword(u"none", TabLeaderTable, kTabLeaderRows),
    FindKeyword(u"dot", TabLeaderTable, kTabLeaderRows),
    FindKeyword(u"middleDot", TabLeaderTable, kTabLeaderRows),
    FindKeyword(u"hyphen", TabLeaderTable, kTabLeaderRows),
    FindKeyword(u"underscore", TabLeaderTable, kTabLeaderRows),
};

}  // namespace

i32 TransitionalPartnerRow(u32 strictRow) {
  for (const NamespacePair& p : kNamespacePairs) {
    if (p.strict == strictRow) return static_cast<i32>(p.transitional);
  }
  return -1;
}

// Fails both for an unknown URI and for a known one that is not Strict, such as a Transitional
// URI; out is left unchanged then.
bool StrictToTransitionalNamespace(const std::u16string& uri, std::u16string* out) {
  i32 row = FindNamespaceRow(uri);
  if (row < 0) return false;
  i32 partner = TransitionalPartnerRow(static_cast<u32>(row));
  if (partner < 0) return false;
  *out = NamespaceTable[partner].uri;
  return true;
}

// Codes above 4 are treated as no leader and give row 4, "none". Code 3, hyphens, gives row 2.
i32 TabLeaderToIndex(u8 hostLeader) {
  if (hostLeader >= std::size(kRowByHostLeader)) return kRowByHostLeader[kHostLeaderNone];
  return kRowByHostLeader[hostLeader];
}

// Not a full inverse of TabLeaderToIndex: row 1, "heavy", becomes code 4, which maps back to row
// 5, "underscore". A -1 converted to u32 is beyond the table and gives no leader.
u8 TabLeaderFromIndex(u32 row) {
  return row < kTabLeaderRows ? kHostLeaderByRow[row] : kHostLeaderNone;
}

// The sign is tested before the cast, so a -1 row is simply false.
bool IsLineBorderStyle(i32 row) {
  return row >= 0 && static_cast<u32>(row) < kBorderStyleRows && kLineBorders.line[row];
}

// Text longer than n is accepted and the rest is not examined. out is written only after all n
// units have proved to be digits.
bool ParseBinaryDigits(const std::u16string& text, u32* out, i32 n) {
  // n is checked for being positive first, so its conversion to size_t cannot turn a negative into
  // a huge length; 32 is the width of value.
  if (n < 1 || n > 32 || text.size() < static_cast<size_t>(n)) return false;
  u32 value = 0;
  for (i32 i = 0; i < n; ++i) {
    if (text[i] != u'0' && text[i] != u'1') return false;
    // For "1010" with n = 3, value goes 1, 2, 5.
    value = (value << 1) | static_cast<u32>(text[i] - u'0');
  }
  *out = value;
  return true;
}

}  // namespace qo
