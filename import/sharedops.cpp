// Small operations several handlers share: table widths (reading and twips), the
// cell-margin children, the merge of a border set, theme colour rows and the paragraph
// part of a host style record.
#include <cstring>

#include "foundation/keywords.h"
#include "import/import.h"
#include "import/propertylists.h"
#include "markup/corenames.h"
#include "markup/measures.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

// Turns width attributes into stored values and twips, fills cell margins, overlays border sets,
// maps theme colour names to indexes and packs a paragraph format into a style record. ReadWidth
// gathers the attributes, has WidthValueOf convert them and serves the cell-margin handler, while
// WidthToTwips resolves a stored width against a reference. The remaining functions stand alone
// and work on their arguments.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// The row found here is stored as the width type itself, so the table's order must also agree with
// the kWidth constants.
static_assert(IsStrictlySorted(WidthTypeTable, kWidthTypeRows));

bool IsWordNamespace(i32 ns) { return ns == kWordTransitional || ns == kWordStrict; }

// Style record layout of the paragraph part.
constexpr size_t kParaAttributeBytes = para_format_record::kExtension;
constexpr size_t kParaExtensionBytes = para_format_record::kTabs - para_format_record::kExtension;
// Three bytes of each stop go here; its leader is packed apart, two to a byte.
constexpr size_t kRecordTabSize = 3;
static_assert(style_record::kTabs + para_format_record::kTabCount * kRecordTabSize == style_record::kParaFormatExt);
static_assert(style_record::kLeaders + (para_format_record::kTabCount + 1) / 2 == style_record::kLanguage);

}  // namespace

// Gives twips or fiftieths of a percent, and 0 when type and kind do not fit, such as a percentage
// under dxa. 50% arrives as 50000 and becomes 2500.
u32 WidthValueOf(u32 type, u32 value, u32 kind) {
  constexpr u32 kPlain = 0, kPercent = 2;
  if (type == kWidthDxa && kind != kPercent) return value;
  // A percentage is read in thousandths of a percent; widths count fiftieths.
  if (type == kWidthPct && kind == kPercent) return value / 20;
  if (type == kWidthPct && kind == kPlain) return value;
  return 0;
}

// A percentage is a share of reference: 2500 of 9000 twips gives 4500. With reference 0 it yields
// 0.
i32 WidthToTwips(const TableWidth& width, i32 reference) {
  if (width.value == 0) return 0;
  if (width.type == kWidthDxa) return static_cast<i32>(width.value);
  if (width.type == kWidthPct && reference != 0) return MulDiv(static_cast<i32>(width.value), reference, 5000);
  return 0;
}

void CImport::ReadWidth(TableWidth& out) {
  out = TableWidth{};
  bool unknownType = false;
  bool haveValue = false;
  u32 value = 0, kind = 0;
  const AttributeCursor& a = attributeCursor;
  while (NextAttribute()) {
    if (!IsWordNamespace(a.namespaceRow)) continue;
    if (a.attributeRow == Attr(u"type")) {
      const i32 row = FindKeywordN(a.value, WidthTypeTable, kWidthTypeRows, false);
      unknownType = row < 0;
      out.type = unknownType ? kWidthDxa : static_cast<u32>(row);
    } else if (a.attributeRow == Attr(u"w")) {
      haveValue = ReadMeasurementOrPercent(a.value, &value, &kind);
    }
  }
  // Converted only after the loop, since w may come before type. An unknown type ends as dxa with
  // the initial value.
  if (!unknownType && haveValue) out.value = WidthValueOf(out.type, value, kind);
}

void CImport::OnCellMarginChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  // The left and right spellings count only in the transitional namespace. They share a field with
  // start and end, so the later element wins.
  const bool transitional = f.namespaceRow == kWordTransitional;
  const i32 row = f.elementRow;
  u32* side = nullptr;
  if (row == Row(u"top")) {
    side = &cellMargins.top;
  } else if (row == Row(u"bottom")) {
    side = &cellMargins.bottom;
  } else if (row == Row(u"start") || (transitional && row == Row(u"left"))) {
    side = &cellMargins.left;
  } else if (row == Row(u"end") || (transitional && row == Row(u"right"))) {
    side = &cellMargins.right;
  }
  if (!side) return;
  // Margins hold twips only, so a percentage stores 0 over any earlier value.
  TableWidth width;
  ReadWidth(width);
  *side = width.type == kWidthDxa ? width.value : 0;
}

void MergeBorderSet(BorderSet& to, const BorderSet& from) {
  for (u32 i = 0; i < kBorderSides; ++i) {
    // A given side replaces the whole border; one not given leaves the target's side as it was.
    if (from[i].style != kBorderNotGiven) to[i] = from[i];
  }
}

u32 ThemeColorIndex(std::u16string_view name) {
  const i32 row = FindThemeColor(name);
  return row < 0 ? kThemeColorNone : static_cast<u32>(row);
}

void CopyParaFormatToStyleRecord(StyleRecordHead& record, const ParagraphFormatRecord& format) {
  u8* r = record.data();
  const u8* p = format.data();
  std::memcpy(r + style_record::kParaFormat, p, kParaAttributeBytes);
  std::memcpy(r + style_record::kParaFormatExt, p + para_format_record::kExtension, kParaExtensionBytes);
  for (size_t i = 0; i < para_format_record::kTabCount; ++i) {
    const u8* stop = p + para_format_record::kTabs + i * para_format_record::kTabSize;
    u8* to = r + style_record::kTabs + i * kRecordTabSize;
    to[0] = stop[1];
    to[1] = stop[2];
    to[2] = stop[3];
    // Even stops take the low half of the byte, odd ones the high half: leaders 1 and 3 of stops 0
    // and 1 give 0x31.
    u8& leaders = r[style_record::kLeaders + i / 2];
    const u8 leader = stop[0] & 0x0F;
    leaders = (i % 2 == 0) ? static_cast<u8>((leaders & 0xF0) | leader) : static_cast<u8>((leaders & 0x0F) | leader << 4);
  }
  record.SetU8(style_record::kOutlineLevel, format.U8(para_format_record::kOutlineLevel));
}

}  // namespace qo
