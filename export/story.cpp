// The story writer: walks a story's blocks, their paragraphs and characters, cuts runs,
// maps the host's control characters to elements or drops them, opens and advances the
// block's tables around its paragraphs, has the story's objects written at their marks
// and anchors, and writes section breaks; and the document part around the main story.
#include <algorithm>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

namespace {

const char16_t* const kW = NamespaceTable[kNsW].uri;
constexpr i32 kNoStyleHeight = -240;
constexpr u16 kListKindFirst = 2;  // bullet; 3..7 numbered
constexpr u16 kListKindLast = 7;

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

const char16_t kRootIgnorable[] = u"w14 wpc wpg wps w15 w16du zv19 zv23 zv26";

void BuildRootNamespaces(std::vector<u32>& list) {
  list = {kNsR, kNsWp, kNsV, kNsO, kNsW10, kNsMc, kNsW14, kNsWpc, kNsWpg, kNsWps, kNsW15, kNsW16du, kNsZv19,
          kNsZv23, kNsZv26};
}

bool CanContainRun(u32 elementRow, bool fallback) {
  switch (elementRow) {
    case ElementRow(u"p"):
    case ElementRow(u"ins"):
    case ElementRow(u"del"):
    case ElementRow(u"hyperlink"):
    case ElementRow(u"fldSimple"):
    case ElementRow(u"moveFrom"):
    case ElementRow(u"moveTo"):
    case ElementRow(u"smartTag"):
      return true;
    case ElementRow(u"customXml"):
    case ElementRow(u"sdtContent"):
      return fallback;
    default:
      return false;
  }
}

void CExport::WriteDocumentPart(DomNode* element, u32 objectList) {
  DomNode* parent = element;
  std::shared_ptr<CZelDomTree> tree;
  // A nested exporter writes its frame's document only, into the element it is given.
  if (this->parent && (!frame || !element)) return;
  if (!element) {
    tree = documentPart ? documentPart->GetDomTree() : nullptr;
    if (!tree) return;
    std::vector<u32> rows;
    BuildRootNamespaces(rows);
    BeginPartRoot(*tree, ElementRow(u"document"), u"w", kW, rows, kRootIgnorable);
    if (pageColor != kColorNoPage) {
      DomNode* background = AppendElement(&tree->root, ElementRow(u"background"), u"w", kW);
      SetAttribute(*background->element, u"w:color", FormatColor(pageColor));
    }
    parent = AppendElement(&tree->root, ElementRow(u"body"), u"w", kW);
  }
  if (blockCount == 0) ThrowGeneralError();
  BeginStory(header + firstBlockOffset, blockCount, docRecord, &userNames);
  WriteStory(parent, objectList, 0, 0xFFFFFFFF);
  EndStory(parent);
  if (tree) tree->Finish();
}

void CExport::BeginStory(const u8* firstBlock, u32 count, const u8* record, const std::vector<std::u16string>* names) {
  // Numbers and stored content controls run on within one story only.
  ResetListCounters();
  InitStoredSdtState();
  storyBlocks = std::make_unique<CBlockList>();
  storyBlocks->Build(firstBlock, count, kParseNames | kParseRepairText, documentEnd, kResultBadInput);
  if (storyKind == kExportStoryMain && firstBlock == header + firstBlockOffset) ApplyNoteAnchors(*storyBlocks);
  storyState = std::make_unique<StoryState>();
  markerList = storyState.get();
  storyState->blocks = storyBlocks.get();
  storyState->exporter = this;
  currentFieldId = currentFieldCode = 0;
  currentFieldKind = currentFieldFlags = 0;
  flags &= ~(kExportFieldOpen | kExportSuppressChars);
  blockReader = BuildStoryMarkers(*storyState, firstBlock, count, record, names);
  storyPosition = 0;
}

void CExport::EndStory(DomNode* element) {
  if (storyState) WritePendingRangeMarkers(*storyState, element);
  storyState.reset();
  markerList = nullptr;
  storyBlocks.reset();
  blockReader = nullptr;
}

void CExport::ApplyNoteAnchors(CBlockList& list) {
  for (const NoteAnchor& a : noteAnchors) {
    if (a.block >= list.Count()) continue;
    CBlockReader& r = list.At(a.block);
    if (r.text != r.textStore.data()) continue;
    for (u32 p = a.first; p <= a.last && p <= r.charCount; ++p)
      r.textStore[p - 1] = p == a.first ? host_char::kNoteReference : host_char::kPending;
  }
}

void CExport::WriteStory(DomNode* parent, u32 objectList, u32 sectionNumber, u32 slotIndex) {
  currentParent = parent;
  sectionCursor = 0;
  previousEntrySection = 0;
  storyObjectList = objectList;
  storyObjectSection = sectionNumber;
  storyObjectSlot = static_cast<i32>(slotIndex);
  nextObjectPosition = -1;
  for (CBlockReader* r = blockReader; r; r = storyBlocks->Next()) {
    blockReader = r;
    WriteStoryBlock(parent, objectList, storyBlocks->nextReader == nullptr);
  }
  PassStoryObjects();
  nextObjectPosition = -1;
  currentParent = nullptr;
}

void CExport::WriteStoryBlock(DomNode* parent, u32, bool lastBlock) {
  CBlockReader& r = *blockReader;
  position = 1;
  runEnd = 1;
  runIndex = 0;
  skipBreakPosition = 0;
  lastFormatIndex = 0;
  blankForNext = false;
  currentRun = ExportRun{};
  currentCharFormat.fill(0);
  RegisterBlockFonts();
  BuildRunList();
  LoadBlockTables();
  WriteDueBlockMarkers(currentParent);
  CollectFields();
  if (!FindNextStoredSdt(true)) CloseStoredSdt();

  const u32 paragraphs = r.paragraphCount;
  const u8* entry = r.Section(kSecParagraphs);
  u32 lastParagraphEnd = 1;
  if (entry && paragraphs)
    lastParagraphEnd = LoadU16(entry + (paragraphs - 1) * host_paragraph::kSize + host_paragraph::kEnd);
  if (storyKind == kExportStoryMain) {
    sectionEntries.clear();
    const u8* e = (flags & kExportNoSectionList) ? nullptr : r.Section(kSecSectionRanges);
    for (u32 i = 0; e && i < r.sectionRangeCount; ++i, e += block_section_range::kSize)
      sectionEntries.push_back({LoadU16(e + block_section_range::kSectionNumber),
                                LoadU16(e + block_section_range::kStart), LoadU16(e + block_section_range::kEnd)});
    // Without entries the block continues one section, which the story's last block ends.
    if (sectionEntries.empty())
      sectionEntries.push_back({1, 1, static_cast<u16>(lastBlock ? lastParagraphEnd : 0)});
    sectionEntryIndex = 0;
    nextSectionStart = 1;
    sectionEnd = 0;
  }

  const u32 written = lastBlock ? paragraphs : (paragraphs ? paragraphs - 1 : 0);
  for (u32 i = 0; i < written && entry; ++i, entry += host_paragraph::kSize) {
    inLastParagraph = i + 1 == written;
    u32 start = LoadU16(entry + host_paragraph::kStart);
    const u32 end = LoadU16(entry + host_paragraph::kEnd);
    paragraphFormatIndex = LoadU16(entry + host_paragraph::kFormatIndex);
    // A paragraph that a table starts inside is written in two: up to the table, then
    // from the table's first character on, inside its first cell.
    for (;;) {
      paragraphStart = start;
      paragraphEnd = end;
      WriteParagraph(parent, lastBlock, i);
      if (!(flags & kExportTableSplit)) break;
      flags &= ~kExportTableSplit;
      if (position <= start) break;
      start = position;
    }
  }
  CloseOpenTables();
  WriteDueBlockMarkers(currentParent);

  if (storyKind == kExportStoryMain && lastBlock && !sectionEntries.empty()) {
    while (storyState->markerHead) WriteRangeMarker(*storyState, storyState->markerHead, currentParent);
    WriteSectionProperties(currentParent, sectionCount);
  }
  blockFontIndexes.clear();
}

bool CExport::IsFieldContinued(const CBlockReader* next, u32 fieldId) const {
  if (!next || next->runCount == 0 || !next->Section(kSecRuns)) return false;
  const u32 id = fieldId != 0 ? fieldId : currentFieldId;
  return id != 0 && LoadU16(next->Section(kSecRuns) + char_run::kFieldId) == id;
}

void CExport::ChangeRun() {
  Flush(container, nullptr);
  if (IsStoredSdtRunPassed()) CloseStoredSdt();
  if (runIndex >= runs.size()) {
    // No further boundary in this block. A field that the next block goes on with stays
    // open across the block end.
    runEnd = 0;
    if (currentRun.fieldId != 0 && inLastParagraph && !blockReader->isLast &&
        IsFieldContinued(storyBlocks->nextReader, currentRun.fieldId))
      return;
    currentRun.fieldId = 0;
    currentRun.fieldFlags = 0;
    currentRun.revisionKind = 0;
    currentRun.insertAuthor = currentRun.deleteAuthor = 0;
    currentRun.insertTime = currentRun.deleteTime = 0;
    return;
  }
  currentRun = runs[runIndex++];
  const CBlockReader& r = *blockReader;
  if (currentRun.formatIndex >= 1 && currentRun.formatIndex <= r.charFormatCount)
    r.GetCharFormatFont(currentRun.formatIndex - 1, currentCharFormat.data());
  else
    currentCharFormat.fill(0);
  runEnd = currentRun.start + currentRun.length;

  if (currentRun.fieldId != currentFieldId) {
    if (currentFieldId != 0 || currentFieldKind != 0) WriteFieldEnd(container);
    SyncStoryPosition();
    WriteDueInlineMarkers(*storyState, container);
    currentFieldId = currentRun.fieldId;
    currentFieldKind = static_cast<u8>(currentRun.fieldFlags >> 8);
    currentFieldFlags = static_cast<u8>(currentRun.fieldFlags);
    if (currentFieldId != 0) {
      const bool placeholder = currentRun.start >= 1 && currentRun.start <= r.charCount + 1 &&
                               r.text[currentRun.start - 1] == host_char::kControlPlaceholder;
      WriteField(container, placeholder);
    }
  }
  if (IsStoredSdtRunDue())
    if (DomNode* content = OpenStoredSdt(container)) container = content;
  SyncStoryPosition();
  WriteDueInlineMarkers(*storyState, container);
}

void CExport::SyncStoryPosition() {
  storyPosition = blockReader->firstPosition + position - 1;
  if (storyState) storyState->position = storyPosition;
}

void CExport::WriteParagraph(DomNode* parent, bool lastBlock, u32 index) {
  CBlockReader& r = *blockReader;
  const u32 textEnd = r.charCount + 1;  // the block's closing character is the last position
  // Positions are 1-based: an entry that claims to start before the text starts at its
  // first character, so that nothing before the text is read.
  position = std::max<u32>(paragraphStart, 1);

  if (storyKind == kExportStoryMain && nextSectionStart != 0 && position == nextSectionStart &&
      sectionEntryIndex < sectionEntries.size()) {
    const auto& e = sectionEntries[sectionEntryIndex++];
    sectionEnd = e[2];
    nextSectionStart = e[2] + 1u;
    if (e[0] != previousEntrySection || position > 1) {
      do {
        if (++sectionCursor > sectionCount) ThrowGeneralError();
      } while (sections[sectionCursor - 1].sectionFlags & kSectionDropped);
    }
    previousEntrySection = e[0];
    if (sectionEntryIndex == sectionEntries.size()) {
      nextSectionStart = 0;
      const CBlockReader* next = storyBlocks->nextReader;
      if (!lastBlock && next && next->sectionRangeCount && next->Section(kSecSectionRanges) &&
          LoadU16(next->Section(kSecSectionRanges) + block_section_range::kSectionNumber) == e[0])
        sectionEnd = 0;
    }
  }

  const u8* ext = r.Section(kSecParagraphExt);
  paragraphStyleNumber = ext ? ParagraphStyleNumber(ext + index * host_paragraph_ext::kSize) : 0;
  currentStyle = MapStyleNumber(paragraphStyleNumber);
  if (currentStyle == 0 && !styleTable.empty() && paragraphStyleNumber != 1) currentStyle = MapStyleNumber(1);
  if (paragraphFormatIndex != lastFormatIndex || paragraphFormatIndex == 0) LoadParagraphFormat(paragraphFormatIndex);
  lastFormatIndex = paragraphFormatIndex;

  // A list paragraph's number is drawn like the run at the paragraph's start (an empty
  // paragraph at the block's end: like the run before it).
  paragraphNumId = 0;
  paragraphListLevel = 0;
  const u16 listKind = LoadU16(paragraphFormat.data() + para_format_record::kExtension + host_para_format_ext::kListKind);
  if (listKind >= kListKindFirst && listKind <= kListKindLast) {
    listRequest = ListRequest{};
    listRequest.paragraphFormat = paragraphFormat.data();
    RunView run;
    if ((!r.GetRunAt(position, run) || !run.run) && position > 1) r.GetRunAt(position - 1, run);
    if (run.run) {
      listRequest.charFormat = run.format;
      listRequest.charFormatExtension = run.formatExt;
      const u32 formatIndex = LoadU16(run.run + char_run::kFormatIndex);
      if (formatIndex >= 1 && formatIndex <= blockFontIndexes.size()) listRequest.fontIndex = blockFontIndexes[formatIndex - 1];
      listRequest.colour = LoadU32(run.run + char_run::kTextColor);
      listRequest.shading = LoadU32(run.run + char_run::kBackgroundColor);
    }
    listNames = &r.names;
    RegisterListParagraph();
  }

  // A table cell starting in the paragraph opens here, or cuts the paragraph before it;
  // a block control opens around the paragraph, or inside the cell.
  BeginStoredSdtBlock();
  if (nextTableStart != 0 && nextTableStart >= position && nextTableStart <= paragraphEnd) {
    paragraphStart = position;
    OpenTables();
  }
  BeginStoredSdtBlock();

  // Without a style entry the paragraph is written without w:pStyle.
  DomNode* p = AppendElement(currentParent, ElementRow(u"p"), u"w", kW);
  DomNode* pPr = AppendElement(p, ElementRow(u"pPr"), u"w", kW);
  if (const StyleTableEntry* style = StyleEntry(currentStyle))
    SetAttribute(*AppendElement(pPr, ElementRow(u"pStyle"), u"w", kW)->element, u"w:val", StyleId(*style));
  WriteParagraphProperties(pPr, kNoStyleHeight);
  WriteDocumentFrameOnce(p);
  container = p;
  SyncStoryPosition();
  WriteDuePointBookmarks(*storyState, p);
  const u32 lastInside = blockReader->firstPosition + paragraphEnd;
  WriteParagraphObjects(p, ObjectAnchorPosition(), lastInside);
  // At a run boundary the run change opens it, after the field that ends there.
  if (!(runEnd != 0 && position >= runEnd) && IsStoredSdtRunDue())
    if (DomNode* content = OpenStoredSdt(p)) container = content;

  while (position <= paragraphEnd && position <= textEnd) {
    // The character a table starts at ends the paragraph before it, as its mark would;
    // it is read again in the cell, with the run change due there.
    const bool atSplit = (flags & kExportTableSplit) && position == paragraphEnd;
    while (!atSplit && runEnd != 0 && position >= runEnd) ChangeRun();
    if (atSplit) break;
    // The markers due before this character.
    SyncStoryPosition();
    if (IsInlineMarkerDue(*storyState)) {
      Flush(container, nullptr);
      WriteDueInlineMarkers(*storyState, container);
    }
    if (nextObjectPosition >= 0 && ObjectAnchorPosition() >= nextObjectPosition) {
      Flush(container, nullptr);
      WriteParagraphObjects(container ? container : p, ObjectAnchorPosition(), lastInside);
    }
    const char16_t c = r.text[position - 1];
    ++position;
    ++storyPosition;
    if (flags & kExportSuppressChars) {
      if (c == host_char::kObject) TakeCharacterObject(container, true);
      continue;
    }

    if (blankForNext) {
      blankForNext = false;
      if (c != host_char::kParagraphEnd && c != 0) {
        pendingText.push_back(u' ');
        // A mark taken as the blank still passes its record: later marks keep theirs.
        if (c == host_char::kObject) TakeCharacterObject(container, true);
        continue;
      }
    }
    DomNode* last = nullptr;
    auto breakRun = [&](std::u16string_view type) {
      Flush(container, &last);
      if (!last) last = BeginRun(container);
      DomNode* br = AppendElement(last, ElementRow(u"br"), u"w", kW);
      if (!type.empty()) SetAttribute(*br->element, u"w:type", type);
    };
    switch (c) {
      case host_char::kObject:
        Flush(container, nullptr);
        TakeCharacterObject(container, false);
        break;
      case host_char::kControlPlaceholder:  // a control showing its placeholder: five blanks
        if (flags & kExportPlaceholderBlanks) pendingText.append(u"     ");
        break;
      case host_char::kTab:
        pendingText.push_back(c);
        break;
      case host_char::kLineBreak:
        if (skipBreakPosition != 0 && position - 1 == skipBreakPosition) {
          skipBreakPosition = 0;
          break;
        }
        breakRun(u"textWrapping");
        break;
      case host_char::kPageBreak:
        breakRun(u"page");
        break;
      case 14:
        breakRun(u"column");
        break;
      case 30:
      case 31: {
        Flush(container, &last);
        if (!last) last = BeginRun(container);
        AppendElement(last, ElementRow(u"softHyphen"), u"w", kW);
        break;
      }
      case host_char::kPending:
        break;
      case host_char::kNoteReference: {
        // The main text's k-th reference names the k-th note; a note's own mark is its
        // number. A mark beyond the notes would name none and is dropped.
        const bool reference = storyKind == kExportStoryMain && noteNumber < footnoteCount;
        if (!reference && storyKind != kExportStoryFootnotes) break;
        Flush(container, &last);
        if (!last) last = BeginRun(container);
        DomNode* mark = AppendElement(last, reference ? ElementRow(u"footnoteReference") : ElementRow(u"footnoteRef"),
                                      u"w", kW);
        if (reference && mark) SetAttributeUInt(*mark->element, u"w:id", ++noteNumber);
        break;
      }
      default:
        if (c < 32 || (c >= 0x202A && c <= 0x202E)) break;
        if (IsSurrogate(c)) {
          const bool runGoesOn = runEnd == 0 || position < runEnd;
          // The pair never takes the paragraph mark with it.
          if (runGoesOn && position < paragraphEnd && position <= r.charCount) {
            pendingText.push_back(c);
            pendingText.push_back(r.text[position - 1]);
            ++position;
          } else if (!runGoesOn) {
            blankForNext = true;
          }
          break;
        }
        pendingText.push_back(c);
    }
  }
  blankForNext = false;

  // The paragraph mark: its revision and run properties.
  DomNode* rPr = AppendElement(pPr, ElementRow(u"rPr"), u"w", kW);
  if (currentRun.revisionKind & kRunInserted)
    AppendRevisionElement(rPr, ElementRow(u"ins"), currentRun.insertAuthor, currentRun.insertTime);
  if (currentRun.revisionKind & kRunDeleted)
    AppendRevisionElement(rPr, ElementRow(u"del"), currentRun.deleteAuthor, currentRun.deleteTime);
  WriteRunProperties(rPr, currentCharFormat.data());
  DiscardIfEmpty(rPr);
  SyncStoryPosition();
  if (IsInlineMarkerPassed(*storyState)) {
    Flush(container, nullptr);
    WritePassedInlineMarkers(*storyState, container);
  }

  // A run control stands inside this w:p: it ends with the paragraph at the latest.
  if (IsStoredSdtRunEnd() || IsStoredSdtOpen(sdt_scope::kRun)) {
    Flush(container, nullptr);
    CloseStoredSdt();
  }
  if (IsStoredSdtBlockEnd()) CloseStoredSdt();
  if (tableLevel != 0 && !(flags & kExportTableSplit) && cellEnd <= paragraphEnd) AdvanceTableCell();
  if (IsStoredSdtBlockEnd()) CloseStoredSdt();

  if (storyKind == kExportStoryMain && sectionEnd != 0 && paragraphEnd == sectionEnd && sectionCursor < sectionCount) {
    DomNode* breakParagraph = AppendElement(parent, ElementRow(u"p"), u"w", kW);
    DomNode* breakPr = AppendElement(breakParagraph, ElementRow(u"pPr"), u"w", kW);
    if (currentParent == parent) {
      // Its properties are differences from the current style, so it names that style.
      if (const StyleTableEntry* style = StyleEntry(currentStyle))
        SetAttribute(*AppendElement(breakPr, ElementRow(u"pStyle"), u"w", kW)->element, u"w:val", StyleId(*style));
      // The break paragraph is no list item: a number on it would show as one more.
      paragraphNumId = 0;
      paragraphListLevel = 0;
      WriteParagraphProperties(breakPr, kNoStyleHeight);
      DomNode* markPr = AppendElement(breakPr, ElementRow(u"rPr"), u"w", kW);
      WriteRunProperties(markPr, currentCharFormat.data());
      DiscardIfEmpty(markPr);
    }
    WriteSectionProperties(breakPr, sectionCursor);
  }
  Flush(container, nullptr);
  // An open field ends with the block's last paragraph unless the next block goes on
  // with it. At the story's end it always ends, so that no field stays open.
  if (inLastParagraph && !(flags & kExportStoredSdtContinues) &&
      !(!lastBlock && IsFieldContinued(storyBlocks->nextReader, 0)) &&
      (runEnd != 0 || currentRun.length != 1 || lastBlock) && (currentFieldId != 0 || currentFieldKind != 0))
    WriteFieldEnd(container);
  container = nullptr;
  if (flags & kExportTableSplit) position = paragraphEnd;
  WriteDueBlockMarkers(currentParent);
}

void CExport::WriteDueBlockMarkers(DomNode* parent) {
  if (!storyState || !blockReader) return;
  SyncStoryPosition();
  // A table of contents' control moves currentParent; the markers after it follow.
  const bool follow = parent == currentParent;
  while (IsBlockMarkerDue(*storyState))
    WriteRangeMarker(*storyState, storyState->markerHead, follow ? currentParent : parent);
}

void CExport::WriteSizedParagraph(DomNode* parent, DomNode** pOut, DomNode** pPrOut, i32 runHeight, i32 styleHeight) {
  if (!parent || !pOut || !pPrOut) return;
  *pOut = AppendElement(parent, ElementRow(u"p"), u"w", kW);
  *pPrOut = AppendElement(*pOut, ElementRow(u"pPr"), u"w", kW);
  // Its properties are differences from the current style, so it names that style.
  if (const StyleTableEntry* style = StyleEntry(currentStyle))
    SetAttribute(*AppendElement(*pPrOut, ElementRow(u"pStyle"), u"w", kW)->element, u"w:val", StyleId(*style));
  // It is no list item: a number on it would show as one more.
  const u32 numId = paragraphNumId, level = paragraphListLevel;
  paragraphNumId = paragraphListLevel = 0;
  WriteParagraphProperties(*pPrOut, styleHeight);
  paragraphNumId = numId;
  paragraphListLevel = level;
  WriteRunSize(*pPrOut, runHeight);
}

void CExport::WriteStyledEmptyParagraph(DomNode* parent) {
  i32 height = kNoStyleHeight;
  if (!styleTable.empty() && defaultStyleIndex != 0) {
    currentStyle = defaultStyleIndex;
    if (const StyleTableEntry* style = StyleEntry(currentStyle))
      height = LoadI16(style->charFormat.data() + host_char_format::kHeight);
  }
  DomNode* p = nullptr;
  DomNode* pPr = nullptr;
  WriteSizedParagraph(parent, &p, &pPr, height, height);
}

}  // namespace qo
