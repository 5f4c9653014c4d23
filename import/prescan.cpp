// The pre-scan of a story (pass 4): section records, table records and paragraph
// ordinals, collected over the same paragraphs the content pass will see.
#include "foundation/errors.h"
#include "import/import.h"
#include "markup/corenames.h"

namespace qo {

namespace {

// Follows a story's nesting through a chain of child handlers: body, table, row, cell, paragraph
// and run. Start handlers open records and counters and the matching end handlers close them, so
// the two must stay paired. currentTablePrescan and prescanTableDepth tell which table the row and
// cell handlers write to, and paragraphOrdinal carries the latest paragraph into cell ends and the
// story end. PrescanStoryEnd comes last; for the main story it settles the section list and copies
// the first section's page setup to the document data.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }

bool IsWord(const ElementFrame& f) {
  return f.namespaceRow == kWordTransitional || f.namespaceRow == kWordStrict;
}

}  // namespace

void CImport::PrescanBodyChild() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && f.elementRow == Row(u"sectPr")) {
    eventFlags |= kEventConsumed;
    if (storyKind == kStoryMain) BeginSectionProperties();
    return;
  }
  if (IsWord(f) && f.elementRow == Row(u"altChunk")) return;
  PrescanBlockContent();
}

// Serves body children and cell children alike, so a table inside a cell comes back here and
// nests. An altChunk or tcPr is left alone; other Word elements go to PassContainerOn.
void CImport::PrescanBlockContent() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"p")) {
    eventFlags |= kEventConsumed;
    // An ordinal is the parser's count of started elements, so paragraph ordinals rise but need
    // not be consecutive.
    paragraphOrdinal = elementStartCount;
    InstallChildHandlers(AsChildHandler(&CImport::PrescanParagraphChild), AsEndHandler(&CImport::EndPrescanParagraph));
  } else if (row == Row(u"tbl")) {
    eventFlags |= kEventConsumed;
    TablePrescan t;
    t.ordinal = elementStartCount;
    // Read before currentTablePrescan moves to the new record: a nested table notes the enclosing
    // table's ordinal, an outermost one notes 0.
    t.parentOrdinal = prescanTableDepth > 0 && currentTablePrescan >= 0 ? tablePrescans[currentTablePrescan].ordinal : 0;
    t.depth = ++prescanTableDepth;
    tablePrescans.push_back(std::move(t));
    currentTablePrescan = static_cast<i32>(tablePrescans.size()) - 1;
    InstallChildHandlers(AsChildHandler(&CImport::PrescanTableContent), AsEndHandler(&CImport::EndPrescanTable));
  } else if (row == Row(u"altChunk") || row == Row(u"tcPr")) {
    return;
  } else {
    PassContainerOn(true);
  }
}

void CImport::PrescanTableContent() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && f.elementRow == Row(u"tr")) {
    eventFlags |= kEventConsumed;
    if (currentTablePrescan >= 0) {
      TablePrescan& t = tablePrescans[currentTablePrescan];
      ++t.rowCount;
      // cellCount belongs to the row being read, so it starts again here; EndPrescanRow uses it
      // before the next row resets it.
      t.cellCount = 0;
    }
    InstallChildHandlers(AsChildHandler(&CImport::PrescanRowContent), AsEndHandler(&CImport::EndPrescanRow));
    return;
  }
  if (IsWord(f) && f.elementRow == kRowSdt) return PrescanContentControl(control_level::kRow);
  PassContainerOn(true);
}

void CImport::PrescanRowContent() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && f.elementRow == Row(u"tc")) {
    eventFlags |= kEventConsumed;
    if (currentTablePrescan >= 0) ++tablePrescans[currentTablePrescan].cellCount;
    InstallChildHandlers(AsChildHandler(&CImport::PrescanBlockContent), AsEndHandler(&CImport::EndPrescanCell));
    return;
  }
  if (IsWord(f) && f.elementRow == kRowSdt) return PrescanContentControl(control_level::kCell);
  PassContainerOn(true);
}

void CImport::PrescanParagraphChild() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && f.elementRow == Row(u"pPr")) {
    InstallChildHandlers(AsChildHandler(&CImport::PrescanParagraphPropChild), &SaxReadingCore::RestoreParentHandler);
  } else if (IsWord(f) && f.elementRow == Row(u"r")) {
    // Runs matter while a section break is pending in this paragraph; EndPrescanParagraph drops
    // the flag so that it does not reach the next one.
    if (importFlags & import_flag::kSectionBreak) {
      InstallChildHandlers(AsChildHandler(&CImport::PrescanSectionRun), &SaxReadingCore::RestoreParentHandler);
    }
  } else {
    PrescanInlineContainer();
  }
}

void CImport::PrescanParagraphPropChild() {
  const ElementFrame& f = CurrentFrame();
  // Section properties inside a table, or outside the main story, start no section.
  if (IsWord(f) && f.elementRow == Row(u"sectPr") && storyKind == kStoryMain && prescanTableDepth == 0) {
    BeginSectionProperties();
  }
}

void CImport::PrescanSectionRun() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f)) return;
  const i32 row = f.elementRow;
  SectionRecord* s = CurrentSection();
  if (row == Row(u"cr") || row == Row(u"noBreakHyphen") || row == Row(u"softHyphen") || row == Row(u"tab")) {
    if (s) s->sectionFlags |= section_props::kTextAfterBreak;
  } else if (row == Row(u"t")) {
    textHandler = AsTextHandler(&CImport::IgnoreRunText);
    InstallChildHandlers(nullptr, AsEndHandler(&CImport::EndSectionText));
  }
}

void CImport::IgnoreRunText(const char16_t*, i32) {}

void CImport::EndSectionText(u32) {
  ClearTextHandler();
  if (SectionRecord* s = CurrentSection()) s->sectionFlags |= section_props::kTextAfterBreak;
}

void CImport::PrescanInlineContainer() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && (f.elementRow == Row(u"subDoc") || f.elementRow == Row(u"fldData"))) return;
  PrescanParagraphContent();
}

void CImport::PrescanParagraphContent() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && (f.elementRow == Row(u"r") || f.elementRow == Row(u"customXmlPr") || f.elementRow == Row(u"smartTagPr"))) {
    return;
  }
  if (IsWord(f) && (f.elementRow == Row(u"dir") || f.elementRow == Row(u"bdo"))) {
    InstallChildHandlers(AsChildHandler(&CImport::PrescanInlineContainer), &SaxReadingCore::RestoreParentHandler);
    return;
  }
  if (!PassContainerOn(false)) PrescanMarkers();
}

// Revisions pass their content on (PassContainerOn); nothing else of the markers
// matters here.
void CImport::PrescanMarkers() {}

void CImport::EndPrescanParagraph(u32) { importFlags &= ~import_flag::kSectionBreak; }

void CImport::EndPrescanCell(u32) {
  // The last paragraph started so far ends the cell, even when it came from a table nested in the
  // cell.
  if (currentTablePrescan >= 0) tablePrescans[currentTablePrescan].cellEnds.push_back(paragraphOrdinal);
}

// Joins neighbouring rows with equal cell counts into one group, rows counted from 1. Rows of 2,
// 2, 3 and 2 cells give {1,2,2}, {3,3,3} and {4,4,2}; the last row does not rejoin the first
// group, as just the newest group is compared.
void CImport::EndPrescanRow(u32) {
  if (currentTablePrescan < 0) return;
  TablePrescan& t = tablePrescans[currentTablePrescan];
  if (!t.rowGroups.empty() && t.rowGroups.back().cellCount == t.cellCount) {
    t.rowGroups.back().lastRow = t.rowCount;
  } else {
    t.rowGroups.push_back({t.rowCount, t.rowCount, t.cellCount});
  }
}

void CImport::EndPrescanTable(u32) {
  if (prescanTableDepth == 0 || currentTablePrescan < 0) ThrowCorruptData();
  --prescanTableDepth;
  if (prescanTableDepth == 0) {
    currentTablePrescan = -1;
    return;
  }
  const u32 parent = tablePrescans[currentTablePrescan].parentOrdinal;
  // Records are appended in document order, so a parent lies before its child. With an outer table
  // at index 0 and nested ones at 1 and 2, the end of table 2 passes over 1 and settles on 0.
  for (i32 i = currentTablePrescan; i-- > 0;) {
    if (tablePrescans[i].ordinal == parent) {
      currentTablePrescan = i;
      return;
    }
  }
  ThrowGeneralError();
}

void CImport::PrescanStoryEnd(u32) {
  // The last paragraph's ordinal, which the content pass compares a paragraph's with.
  storyEndOrdinal = paragraphOrdinal;
  if (storyKind != kStoryMain) return;
  mainStoryEndOrdinal = paragraphOrdinal;
  auto& sections = assembly.sections;
  sectionCount = static_cast<u32>(sections.size());
  if (!sections.empty()) {
    if (sections.back().elementOrdinal != paragraphOrdinal) sections.back().elementOrdinal = paragraphOrdinal;
  } else {
    // A main story without section properties still gets one section, so that front() below has a
    // record to read.
    AddSectionRecord();
    ClampSectionMargins(sections.back(), settingsBorderFlags);
    sectionCount = 1;
  }
  const SectionRecord& first = sections.front();
  CDocData& d = assembly.docData;
  d.SetFixed32(doc_data::kPageWidth, first.pageWidth);
  d.SetFixed32(doc_data::kPageHeight, first.pageHeight);
  const i32 margins[4] = {first.left, first.top, first.right, first.bottom};
  // Writes four neighbouring 16-bit fields, at offsets 0, 2, 4 and 6 from kMargins, in the order
  // of the array above.
  for (size_t k = 0; k < 4; ++k) d.SetFixed16(doc_data::kMargins + 2 * k, static_cast<u32>(margins[k]));
  importFlags &= ~import_flag::kSectionBreak;
  ApplyNoteNumbering(first.noteProperties);
}

}  // namespace qo
