// Reads border elements (w:top ... w:insideV of w:pBdr, w:tblBorders, w:tcBorders and
// w:pgBorders) into BorderSpec records, and border groups of token lists back.
#include <algorithm>

#include "foundation/strings.h"
#include "import/import.h"
#include "import/propertylists.h"
#include "markup/corenames.h"
#include "markup/measures.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval u32 Attr(std::u16string_view name) { return AttributeRow(name); }

// Matches the row number of an attribute or element as the parser gives it; both the transitional
// and the strict namespace count, so callers never tell them apart.
bool IsWordNamespace(i32 ns) { return ns == kWordTransitional || ns == kWordStrict; }
bool IsWordId(u32 id) { return IdNamespace(id) == kNsW || IdNamespace(id) == kNsStrictW; }

// Sizes are eighths of a point and never negative.
u32 BorderSize(i32 parsed) { return parsed < 0 ? 0 : static_cast<u32>(parsed); }

// Token values are unchecked numbers, so a row past the theme colour table becomes the none marker
// and cannot serve as an index later.
u32 ThemeRowOrNone(u32 row) { return row < kThemeColorRows ? row : kThemeColorNone; }

}  // namespace

// A point is 20 twips, so 4 points give 80. Zero and negative input give 0. The product is formed
// in 64 bits and capped at 0x7FFFFFFF, which takes effect from 107,374,183 points upwards.
u32 BorderSpaceTwips(i64 points) {
  if (points <= 0) return 0;
  return static_cast<u32>(std::min<i64>(points * 20, 0x7FFFFFFF));
}

// Several element names share one slot: start is left, end is right, insideH lies in the between
// slot and insideV in the bar slot. Whoever reads a set must therefore know which kind of element
// filled it. Returns -1 for a row that names no side.
i32 BorderSideOf(i32 elementRow) {
  struct SideOf {
    i32 row;
    BorderSide side;
  };
  static constexpr SideOf kSides[] = {
      {Row(u"top"), kBorderTop},          {Row(u"left"), kBorderLeft},       {Row(u"start"), kBorderLeft},
      {Row(u"bottom"), kBorderBottom},    {Row(u"right"), kBorderRight},     {Row(u"end"), kBorderRight},
      {Row(u"between"), kBorderBetween},  {Row(u"insideH"), kBorderBetween}, {Row(u"bar"), kBorderBar},
      {Row(u"insideV"), kBorderBar},
  };
  for (const SideOf& s : kSides) {
    if (s.row == elementRow) return static_cast<i32>(s.side);
  }
  return -1;
}

void CopyBorderSet(BorderSet& to, const BorderSet& from) { to = from; }

// Starts from a default record, so nothing of an earlier border in the same slot survives. The
// cursor reference is bound once and shows whichever attribute NextAttribute has moved to.
void CImport::ReadBorder(BorderSpec& out) {
  out = BorderSpec{};
  const AttributeCursor& a = attributeCursor;
  while (NextAttribute()) {
    if (!IsWordNamespace(a.namespaceRow)) continue;
    const u32 at = static_cast<u32>(a.attributeRow);
    u32 v = 0;
    if (at == static_cast<u32>(kAttrVal)) {
      // An unknown style name gives the none style rather than leaving the default in place.
      const i32 row = FindBorderStyle(a.value);
      out.style = row < 0 ? kBorderStyleNone : static_cast<u32>(row);
    } else if (at == Attr(u"sz")) {
      out.size = BorderSize(ParseWideInt(a.value.c_str(), true));
    } else if (at == Attr(u"space")) {
      out.space = BorderSpaceTwips(ParseWideInt(a.value.c_str(), true));
    } else if (at == Attr(u"color")) {
      // Unlike style and theme colour, a colour that fails to parse changes nothing and the
      // default stays.
      if (ReadHexColorOrAuto(a.value, &v)) out.colour = v;
    } else if (at == Attr(u"themeColor")) {
      const i32 row = FindThemeColor(a.value);
      out.themeColor = row < 0 ? kThemeColorNone : static_cast<u32>(row);
    } else if (at == Attr(u"themeShade")) {
      out.themeShade = ParseHex(a.value, &v, 2) ? v : kThemeShadeUnset;
    } else if (at == Attr(u"themeTint")) {
      out.themeTint = ParseHex(a.value, &v, 2) ? v : kThemeShadeUnset;
    } else if (at == Attr(u"shadow")) {
      if (ParseValOnOff(a.value)) out.flags |= kBorderShadow;
    } else if (at == Attr(u"frame")) {
      if (ParseValOnOff(a.value)) out.flags |= kBorderFrame;
    }
  }
}

// Runs once per child of a border set. Children that name no side are skipped; if a side occurs
// twice, the later element replaces the earlier one whole.
void CImport::OnBorderSetChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  const i32 side = BorderSideOf(f.elementRow);
  if (side >= 0) ReadBorder(workingBorders[static_cast<u32>(side)]);
}

// Picks the reader by the root element and leaves the result in a working member: workingBorders,
// fragmentShading or fragmentWidth. Any other word-processing element is taken as a property list.
void CImport::OnPropertyFragmentRoot() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"pBdr") || row == Row(u"tblBorders") || row == Row(u"tcBorders") || row == Row(u"pgBorders")) {
    // Must come before the children are read: sides the element leaves out stay marked as not
    // given instead of keeping values from the previous set.
    InitBorderSet(workingBorders, kBorderNotGiven);
    InstallChildHandlers(AsChildHandler(&CImport::OnBorderSetChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"shd")) {
    ReadShading(fragmentShading);
  } else if (row == Row(u"tblW") || row == Row(u"tblInd") || row == Row(u"tcW") || row == Row(u"wBefore") ||
             row == Row(u"wAfter")) {
    ReadWidth(fragmentWidth);
  } else if (row == Row(u"tblCellMar") || row == Row(u"tcMar")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnCellMarginChild), &SaxReadingCore::RestoreParentHandler);
  } else {
    BeginPropertyList(&SaxReadingCore::RestoreParentHandler);
  }
}

// Reads id and value pairs up to kTokenEnd, which stands alone and is consumed. For the words sz,
// 8, kTokenEnd the cursor moves on by three and the size is 8, one point. On false the cursor
// rests on the id that could not be read, and out holds whatever came before it.
bool ReadBorderTokens(BorderSpec& out, const u32*& cursor, const u32* end) {
  out = BorderSpec{};
  while (cursor < end) {
    const u32 id = *cursor;
    if (id == kTokenEnd) {
      ++cursor;
      return true;
    }
    // This test guards the read of cursor[1]: an id that is the last word has no value and ends
    // the read as a failure.
    if (end - cursor < 2 || !IsWordId(id)) return false;
    const u32 v = cursor[1];
    const u32 at = IdRow(id);
    if (at == static_cast<u32>(kAttrVal)) {
      out.style = v < kBorderStyleRows ? v : kBorderStyleNone;
    } else if (at == Attr(u"sz")) {
      out.size = v;
    } else if (at == Attr(u"space")) {
      // Tokens carry the space in points, as the attribute does, so it takes the same conversion;
      // the size is already in eighths.
      out.space = BorderSpaceTwips(v);
    } else if (at == Attr(u"color")) {
      out.colour = v;
    } else if (at == Attr(u"themeColor")) {
      out.themeColor = ThemeRowOrNone(v);
    } else if (at == Attr(u"themeShade")) {
      out.themeShade = v;
    } else if (at == Attr(u"themeTint")) {
      out.themeTint = v;
    } else if (at == Attr(u"shadow")) {
      if (v != 0) out.flags |= kBorderShadow;
    } else if (at == Attr(u"frame")) {
      if (v != 0) out.flags |= kBorderFrame;
    } else {
      return false;
    }
    cursor += 2;
  }
  // Running out of words right after a complete pair also counts as success, so the end token is
  // optional.
  return true;
}

}  // namespace qo
