// Reads w:sectPr in the pre-scan: one section record per element, with its page size,
// margins, columns, page numbering, title page and header and footer part names.
#include <algorithm>

#include "foundation/errors.h"
#include "foundation/vocabulary/reltypes.h"
#include "import/import.h"
#include "markup/corenames.h"
#include "markup/measures.h"

namespace qo {

namespace {

// Signed, unlike the helpers of the same name in run_props, to compare directly with the i32 rows
// of frames and cursors.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// A word's position in these tables is the value stored in the section, so nextPage is break type
// 3 and portrait is orientation 1. Inserting a word renumbers those after it.
constexpr const char16_t* kReferenceTypes[] = {u"default", u"even", u"first"};
constexpr const char16_t* kBreakTypes[] = {u"continuous", u"evenPage", u"nextColumn", u"nextPage", u"oddPage"};
constexpr const char16_t* kOrientations[] = {u"landscape", u"portrait"};
constexpr const char16_t* kBorderDisplays[] = {u"allPages", u"firstPage", u"notFirstPage"};
constexpr const char16_t* kBorderOffsets[] = {u"page", u"text"};
constexpr const char16_t* kBorderZOrders[] = {u"back", u"front"};
static_assert(IsStrictlySorted(kReferenceTypes, 3) && IsStrictlySorted(kBreakTypes, 5) &&
              IsStrictlySorted(kOrientations, 2) && IsStrictlySorted(kBorderDisplays, 3) &&
              IsStrictlySorted(kBorderOffsets, 2) && IsStrictlySorted(kBorderZOrders, 2));
// The border constants are compared with table positions here because OnPageBorders stores the
// position found and uses the constants as its defaults.
static_assert(kBorderDisplayAll == 0 && kBorderDisplayFirstPage == 1 && kBorderDisplayNotFirstPage == 2 &&
              kBorderFromPage == 0 && kBorderFromTextEdge == 1);

// Header kinds by reference type row, then footer kinds.
constexpr u32 kHeaderKinds[] = {header_footer::kDefaultHeader, header_footer::kEvenHeader, header_footer::kFirstHeader};
// Both kind tables run parallel to kReferenceTypes: position 0 is default, 1 even and 2 first.
constexpr u32 kFooterKinds[] = {header_footer::kDefaultFooter, header_footer::kEvenFooter, header_footer::kFirstFooter};

// A document may use the transitional or the strict relationship types, so the reference check
// accepts either row.
constexpr i32 kHeaderT = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"header"));
constexpr i32 kHeaderS = static_cast<i32>(RelationshipTypeRow(kStrictRelationshipBase, u"header"));
constexpr i32 kFooterT = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"footer"));
constexpr i32 kFooterS = static_cast<i32>(RelationshipTypeRow(kStrictRelationshipBase, u"footer"));

bool IsWord(i32 ns) { return ns == kWordTransitional || ns == kWordStrict; }
bool IsRelationshipNs(i32 ns) { return ns == static_cast<i32>(kNsR) || ns == static_cast<i32>(kNsStrictR); }

i32 Lookup(const std::u16string& value, const char16_t* const* table, u32 rows) {
  return FindKeywordN(value, table, rows, false);
}

void SetPageNumberFormat(SectionRecord& s, u32 row) {
  // Formats without a usable page number fall back to decimal. The first test also catches the
  // 0xFFFFFFFF that the caller passes for an unknown word.
  const bool plain = row > NumberFormatRow(u"vietnameseCounting") || row == NumberFormatRow(u"bullet") ||
                     row == NumberFormatRow(u"none");
  s.pageNumberFormat = plain ? NumberFormatRow(u"decimal") : row;
}

void SetFlag(SectionRecord& s, u64 flag, bool on) {
  if (on) {
    s.sectionFlags |= flag;
  } else {
    s.sectionFlags &= ~flag;
  }
}

}  // namespace

SectionRecord* CImport::CurrentSection() {
  // The pointer leads into a vector that AddSectionRecord grows, so it must be fetched again after
  // a section is added; the handlers here look it up on entry.
  return currentSectionIndex < assembly.sections.size() ? &assembly.sections[currentSectionIndex] : nullptr;
}

void CImport::AddSectionRecord() {
  auto& list = assembly.sections;
  // Taken before the record is appended, so it is the new record's index: the first section has
  // index 0 and number 1.
  currentSectionIndex = static_cast<u32>(list.size());
  list.emplace_back();
  SectionRecord& s = list.back();
  s.number = currentSectionIndex + 1;
  s.elementOrdinal = elementStartCount;
  importFlags |= import_flag::kSectionBreak;
  // The start number carries over from the previous section without kPageNumberStartGiven, which
  // w:pgNumType sets when the section has a start of its own.
  if (currentSectionIndex > 0) s.pageNumberStart = list[currentSectionIndex - 1].pageNumberStart;
  s.noteProperties = footnoteProperties;
}

void CImport::BeginSectionProperties() {
  // The record has to exist before the handlers run, because they find it through CurrentSection.
  AddSectionRecord();
  InstallChildHandlers(AsChildHandler(&CImport::OnSectionPropChild), AsEndHandler(&CImport::EndSectionProperties));
}

void CImport::EndSectionProperties(u32) {
  // Margins are clamped at the end of the element, once page size, margins and borders have been
  // read in whatever order they came.
  if (SectionRecord* s = CurrentSection()) ClampSectionMargins(*s, settingsBorderFlags);
}

void CImport::OnSectionPropChild() {
  SectionRecord* sp = CurrentSection();
  const ElementFrame& f = CurrentFrame();
  if (!sp) return;
  SectionRecord& s = *sp;
  const i32 row = f.elementRow;
  if (f.namespaceRow == static_cast<i32>(kNsW15)) {
    if (row == Row(u"footnoteColumns") && FindAttribute(kAttrVal)) {
      i32 v = 0;
      // Out-of-range counts are held at the ends: 60 becomes 45 and -1 becomes 0.
      if (ParseInteger(attributeCursor.value, &v)) s.footnoteColumns = static_cast<u32>(std::clamp(v, 0, 45));
    }
    return;
  }
  if (!IsWord(f.namespaceRow)) return;
  const AttributeCursor& a = attributeCursor;
  if (row == Row(u"headerReference") || row == Row(u"footerReference")) {
    const bool header = row == Row(u"headerReference");
    std::u16string id;
    i32 type = -1;
    while (NextAttribute()) {
      if (IsRelationshipNs(a.namespaceRow) && a.attributeRow == Attr(u"id")) id = a.value;
      if (IsWord(a.namespaceRow) && a.attributeRow == Attr(u"type")) type = Lookup(a.value, kReferenceTypes, 3);
    }
    const bool defaulted = type < 0;
    if (defaulted) type = 0;
    const u32 kind = (header ? kHeaderKinds : kFooterKinds)[type];
    // A reference with a missing or unknown type counts as default but gives way to a default
    // already stored. One typed default overwrites, so it wins whichever comes first.
    if (defaulted && !s.partNames[kind].empty()) return;
    // Even-page references are dropped here for good, so the evenAndOddHeaders setting must be
    // known before the sections are read.
    if (type == 1 && !assembly.evenAndOddHeaders) return;
    if (id.empty()) return;
    const RelationshipRecord* r = nullptr;
    // Relationship ids have meaning within one part, so the lookup requires the main document's
    // relationships to be the loaded ones.
    if (relsPart != kRelsMainDocument || !FindRelationship(id, r)) return;
    const bool typeOk = header ? (r->type == kHeaderT || r->type == kHeaderS) : (r->type == kFooterT || r->type == kFooterS);
    if (!typeOk || r->targetMode != kTargetModeInternal) return;
    // A copy, because ResolveTargetName rewrites the name in place and the relationship record
    // must keep its target.
    std::u16string name = r->target;
    ResolveTargetName(name);
    s.partNames[kind] = std::move(name);
  } else if (row == Row(u"type")) {
    while (NextAttribute()) {
      if (IsWord(a.namespaceRow) && a.attributeRow == kAttrVal) {
        const i32 t = Lookup(a.value, kBreakTypes, 5);
        if (t >= 0) s.breakType = static_cast<u32>(t);
      }
    }
  } else if (row == Row(u"pgSz")) {
    while (NextAttribute()) {
      u32 v = 0;
      // A zero or unreadable size keeps the value the record already has. Orientation is stored
      // separately and does not swap width and height.
      if (a.attributeRow == Attr(u"w") && ReadTwipsMeasure(a.value, &v) && v != 0) s.pageWidth = v;
      if (a.attributeRow == Attr(u"h") && ReadTwipsMeasure(a.value, &v) && v != 0) s.pageHeight = v;
      if (a.attributeRow == Attr(u"orient")) {
        const i32 o = Lookup(a.value, kOrientations, 2);
        if (o >= 0) s.orientation = static_cast<u32>(o);
      }
    }
  } else if (row == Row(u"pgMar")) {
    while (NextAttribute()) {
      i32 v = 0;
      u32 u = 0;
      const i32 at = a.attributeRow;
      if (at == Attr(u"top") && ReadSignedTwipsMeasure(a.value, &v)) s.top = v;
      if (at == Attr(u"right") && ReadSignedTwipsMeasure(a.value, &v)) s.right = v;
      if (at == Attr(u"bottom") && ReadSignedTwipsMeasure(a.value, &v)) s.bottom = v;
      if (at == Attr(u"left") && ReadSignedTwipsMeasure(a.value, &v)) s.left = v;
      // An unreadable header or footer distance becomes 0, while the four margins above keep their
      // old value.
      if (at == Attr(u"header")) s.headerDistance = ReadTwipsMeasure(a.value, &u) ? u : 0;
      if (at == Attr(u"footer")) s.footerDistance = ReadTwipsMeasure(a.value, &u) ? u : 0;
    }
  } else if (row == Row(u"cols")) {
    while (NextAttribute()) {
      const i32 at = a.attributeRow;
      if (at == Attr(u"num")) {
        i32 n = 0;
        if (ParseInteger(a.value, &n)) s.columnCount = static_cast<u32>(std::clamp<i32>(n, 1, kMaxColumns));
      } else if (at == Attr(u"space")) {
        u32 v = 0;
        s.columnGaps[0] = ReadTwipsMeasure(a.value, &v) ? v : 0;
      } else if (at == Attr(u"equalWidth")) {
        SetFlag(s, section_props::kEqualWidth, ParseValOnOff(a.value));
      } else if (at == Attr(u"sep")) {
        SetFlag(s, section_props::kColumnLine, ParseValOnOff(a.value));
      }
    }
    // Tested after the loop because equalWidth may follow num. With unequal columns num is
    // discarded and OnColumn counts from 0, so num 3 with two usable w:col children gives 2
    // columns.
    if (!(s.sectionFlags & section_props::kEqualWidth)) {
      s.columnCount = 0;
      InstallChildHandlers(AsChildHandler(&CImport::OnColumn), &SaxReadingCore::RestoreParentHandler);
    }
  } else if (row == Row(u"pgNumType")) {
    while (NextAttribute()) {
      if (a.attributeRow == Attr(u"fmt")) {
        const i32 r = FindNumberFormat(a.value);
        SetPageNumberFormat(s, r < 0 ? 0xFFFFFFFF : static_cast<u32>(r));
      } else if (a.attributeRow == Attr(u"start")) {
        i32 v = 0;
        if (ParseInteger(a.value, &v)) {
          // A start below 1 is raised to 1 and still counts as given.
          s.pageNumberStart = static_cast<u32>(std::max(v, 1));
          s.sectionFlags |= section_props::kPageNumberStartGiven;
        }
      }
    }
  } else if (row == Row(u"titlePg")) {
    SetFlag(s, section_props::kTitlePage, ReadValOnOff());
  } else if (row == Row(u"noEndnote")) {
    SetFlag(s, section_props::kNoEndnotes, ReadValOnOff());
  } else if (row == Row(u"pgBorders")) {
    OnPageBorders(s);
  } else if (row == Row(u"footnotePr")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnNotePropsInSection), &SaxReadingCore::RestoreParentHandler);
  }
}

void CImport::OnPageBorders(SectionRecord& s) {
  // Defaults are restored first, so a repeated w:pgBorders does not inherit from an earlier one;
  // the z-order of 1 is "front".
  InitBorderSet(s.pageBorders, kBorderStyleNone);
  s.borderOffsetFrom = kBorderFromTextEdge;
  s.borderDisplay = kBorderDisplayAll;
  s.borderZOrder = 1;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    i32 v = -1;
    // An unknown word makes v negative, so the branch is not taken and the default stays.
    if (a.attributeRow == Attr(u"display") && (v = Lookup(a.value, kBorderDisplays, 3)) >= 0) {
      s.borderDisplay = static_cast<u32>(v);
    } else if (a.attributeRow == Attr(u"offsetFrom") && (v = Lookup(a.value, kBorderOffsets, 2)) >= 0) {
      s.borderOffsetFrom = static_cast<u32>(v);
    } else if (a.attributeRow == Attr(u"zOrder") && (v = Lookup(a.value, kBorderZOrders, 2)) >= 0) {
      s.borderZOrder = static_cast<u32>(v);
    }
  }
  // Sides the element does not name stay not given.
  InitBorderSet(workingBorders, kBorderNotGiven);
  // The children fill the shared workingBorders, which is why it is reset before they start;
  // EndPageBorders then copies the result into the section.
  InstallChildHandlers(AsChildHandler(&CImport::OnBorderSetChild), AsEndHandler(&CImport::EndPageBorders));
}

void CImport::EndPageBorders(u32) {
  SectionRecord* s = CurrentSection();
  if (!s) return;
  s->pageBorders = workingBorders;
  for (BorderSpec& b : s->pageBorders) {
    u32 colour = 0;
    // The colour goes through a local, so a side whose theme colour does not resolve keeps its own
    // colour.
    if (ResolveThemeColor(b.themeColor, b.themeShade, b.themeTint, colour)) b.colour = colour;
  }
}

void CImport::OnColumn() {
  SectionRecord* s = CurrentSection();
  const ElementFrame& f = CurrentFrame();
  if (!s || !IsWord(f.namespaceRow) || f.elementRow != Row(u"col")) return;
  u32 width = 0;
  u32 gap = 0;
  while (NextAttribute()) {
    u32 v = 0;
    if (attributeCursor.attributeRow == Attr(u"w") && ReadTwipsMeasure(attributeCursor.value, &v)) width = v;
    if (attributeCursor.attributeRow == Attr(u"space") && ReadTwipsMeasure(attributeCursor.value, &v)) gap = v;
  }
  // The count is also the next index, so a skipped column leaves no gap: widths 3000, 0 and 4000
  // fill entries 0 and 1. The limit keeps the index below kMaxColumns.
  if (width == 0 || s->columnCount >= kMaxColumns) return;
  s->columnWidths[s->columnCount] = width;
  // The first accepted column replaces the gap that w:cols stored in entry 0 from its space
  // attribute, with 0 if it names none.
  s->columnGaps[s->columnCount] = gap;
  ++s->columnCount;
}

}  // namespace qo
