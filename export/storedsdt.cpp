// Stored content controls: finds the block's kept w:sdt records one after the other,
// places each around runs, paragraphs and tables, a table row or a table cell, and
// rebuilds its w:sdt and w:sdtPr from the filtered token stream where it opens.
#include <algorithm>
#include <vector>

#include "export/exporter.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

namespace {

constexpr u32 kScopeCell = sdt_scope::kCell;
constexpr u32 kScopeRun = sdt_scope::kRun;
constexpr u32 kScopeBlock = sdt_scope::kBlock;
constexpr u32 kScopeRow = sdt_scope::kRow;
static_assert(kScopeCell == kContentControlCodeFirst && kScopeRow == kContentControlCodeLast);

constexpr u32 kNotPlaced = 0;
constexpr u32 kGoesOn = 0xFFFFFFFF;  // sdtEnd of a control that the next block continues

// The filter writes sdt, sdtPr, rPr, rPrChange, rPr and their leaves; a stream nested
// deeper than this was not made by it.
constexpr u32 kMaxReplayDepth = 32;

constexpr u32 kStateFlags =
    kExportStoredSdtOpen | kExportStoredSdtToBlockEnd | kExportStoredSdtContinues | kExportPlaceholderBlanks;
constexpr u32 kSearchFlags = kExportStoredSdtToBlockEnd | kExportStoredSdtContinues | kExportPlaceholderBlanks;

struct ParagraphSpan {
  u32 start;
  u32 end;
};

std::vector<ParagraphSpan> Paragraphs(const CBlockReader& r) {
  std::vector<ParagraphSpan> out;
  const u8* e = r.Section(kSecParagraphs);
  for (u32 i = 0; e && i < r.paragraphCount; ++i, e += host_paragraph::kSize)
    out.push_back({LoadU16(e + host_paragraph::kStart), LoadU16(e + host_paragraph::kEnd)});
  return out;
}

// The first paragraph from `from` on whose end is at or after position; size() for none.
size_t ParagraphEndingAtOrAfter(const std::vector<ParagraphSpan>& paragraphs, size_t from, u32 position) {
  for (size_t k = from; k < paragraphs.size(); ++k)
    if (paragraphs[k].end >= position) return k;
  return paragraphs.size();
}

// One pass over the items of an element (attributes and child elements) up to its end
// mark; with a null parent it only checks the stream. The cursor stops after the mark.
bool ReplayItems(DomNode* parent, const u16*& cursor, const u16* end, u32 depth, DomNode** first) {
  if (depth > kMaxReplayDepth) return false;
  for (;;) {
    if (cursor >= end) return false;
    const u16 token = *cursor++;
    if (token == sdt_token::kEnd) return true;
    if (end - cursor < 2) return false;
    const u32 row = cursor[0];
    const u32 ns = cursor[1];
    cursor += 2;
    if (token == sdt_token::kElement) {
      if (row >= kElementNameRows || !NamespacePrefix(ns)) return false;
      DomNode* element = nullptr;
      if (parent) {
        element = AppendElement(parent, row, NamespaceTable[ns].prefix, NamespaceTable[ns].uri);
        if (!element) return false;
        if (first && !*first) *first = element;
      }
      if (!ReplayItems(element, cursor, end, depth + 1, nullptr)) return false;
    } else if (token == sdt_token::kAttribute) {
      if (row >= kAttributeNameRows || cursor >= end) return false;
      const u16 length = *cursor++;
      std::u16string name;
      if (const char16_t* prefix = NamespacePrefix(ns)) {
        name = prefix;
        name += u':';
      }
      name += AttributeNameTable[row];
      if (length == sdt_token::kEnd) {
        if (parent) AddEmptyAttribute(*parent->element, name);
        continue;
      }
      // n + 1, the n characters, a NUL and the closing mark.
      if (length == 0 || length > sdt_token::kMaxValueLength + 1 || end - cursor < static_cast<ptrdiff_t>(length) + 1)
        return false;
      const size_t n = length - 1u;
      if (cursor[n] != 0 || cursor[n + 1] != sdt_token::kEnd) return false;
      if (parent) SetAttribute(*parent->element, name, std::u16string_view(reinterpret_cast<const char16_t*>(cursor), n));
      cursor += length + 1u;
    } else {
      return false;
    }
  }
}

}  // namespace

void CExport::InitStoredSdtState() {
  sdtType = 0xFFFFFFFF;
  sdtNode = sdtContentNode = nullptr;
  sdtScope = sdtFieldId = sdtNextRecord = sdtDepth = sdtStart = sdtEnd = 0;
  sdtTokens.clear();
  sdtCursor = nullptr;
  flags &= ~kStateFlags;
}

bool CExport::FindNextStoredSdt(bool blockStart) {
  const bool carried = blockStart && (flags & kExportStoredSdtContinues);
  bool reachesEnd = false;
  bool placeholder = false;
  if (blockStart) {
    // Only a control that goes on here may still be open; any other ends before the block.
    if (!carried && (flags & kExportStoredSdtOpen)) LeaveStoredSdt();
    if (!carried) InitStoredSdtState();
    sdtNextRecord = 0;
    flags &= ~kExportStoredSdtToBlockEnd;
  } else {
    sdtTokens.clear();
    sdtCursor = nullptr;
    sdtScope = sdtFieldId = 0;
    sdtType = 0xFFFFFFFF;
    sdtStart = sdtEnd = 0;
    if ((flags & kExportStoredSdtToBlockEnd) || sdtNextRecord == 0) {
      flags &= ~kSearchFlags;
      return true;
    }
  }

  bool settled = false;  // start, end and depth came with the record
  if (carried) {
    sdtNextRecord = 1;  // past the carried control's own record
  } else {
    size_t k = sdtNextRecord;
    sdtNextRecord = 0;  // nothing further unless a record is taken
    for (; k < fieldRecords.size(); ++k) {
      const FieldRecord& rec = fieldRecords[k];
      if (rec.kind == host_field_kind::kFieldCode && rec.fieldCode >= kScopeCell && rec.fieldCode <= kScopeRow) break;
    }
    // A record the filter cannot encode ends the search in this block.
    if (k == fieldRecords.size() || !EncodeStoredSdt(0, fieldRecords[k])) {
      sdtTokens.clear();
      sdtCursor = nullptr;
      flags &= ~kSearchFlags;
      return true;
    }
    const FieldRecord& rec = fieldRecords[k];
    sdtScope = rec.fieldCode;
    sdtFieldId = rec.fieldId;
    sdtNextRecord = static_cast<u32>(k + 1);
    placeholder = rec.flags & field_record_flag::kPlaceholder;
    if (rec.flags & field_record_flag::kConverted) {
      sdtStart = rec.start;
      sdtEnd = rec.end;
      sdtDepth = rec.tableDepth;
      reachesEnd = rec.flags & field_record_flag::kReachesBlockEnd;
      settled = true;
    }
  }

  if (!settled) {
    const CBlockReader& r = *blockReader;
    const u8* runs = r.Section(kSecRuns);
    u32 start = kNotPlaced, end = kNotPlaced;
    bool found = false;
    for (u32 i = 0; runs && i < r.runCount; ++i) {
      const u8* run = runs + i * char_run::kSize;
      const bool carries = LoadU16(run + char_run::kFieldId) == sdtFieldId;
      if (!found) {
        if (!carries) continue;
        found = true;
        start = LoadU16(run + char_run::kStart);
      } else if (!carries) {
        break;
      }
      const u32 length = LoadU16(run + char_run::kLength);
      end = length ? LoadU16(run + char_run::kStart) + length - 1 : LoadU16(run + char_run::kStart);
      reachesEnd = i + 1 == r.runCount;
    }
    PlaceStoredSdt(found ? start : kNotPlaced, end, reachesEnd);
  }

  if (carried) {
    sdtStart = 0;  // it is open already
    if (sdtScope != kScopeBlock || sdtDepth != 0) {
      // Only a block control at the top level can stay open across the block boundary.
      sdtScope = kScopeBlock;
      sdtDepth = sdtEnd = 0;
      flags &= ~kSearchFlags;
      return false;
    }
  }
  flags &= ~kSearchFlags;
  if (placeholder) flags |= kExportPlaceholderBlanks;
  if (reachesEnd && sdtScope == kScopeBlock && sdtDepth == 0 && sdtEnd != kNotPlaced) {
    flags |= kExportStoredSdtToBlockEnd;
    if (!blockReader->isLast && storyBlocks && IsFieldContinued(storyBlocks->nextReader, sdtFieldId)) {
      flags |= kExportStoredSdtContinues;
      sdtEnd = kGoesOn;
    }
  }
  return true;
}

void CExport::PlaceStoredSdt(u32 start, u32 end, bool reachesEnd) {
  sdtDepth = 0;
  auto unplaced = [&] { sdtStart = sdtEnd = kNotPlaced; };
  const std::vector<ParagraphSpan> paragraphs = Paragraphs(*blockReader);
  size_t p = start == kNotPlaced ? paragraphs.size() : ParagraphEndingAtOrAfter(paragraphs, 0, start);
  if (p == paragraphs.size()) return unplaced();

  const bool hasTables = rootTable && rootTable->firstChild;
  bool placed = false;
  if (sdtScope == kScopeRun) {
    end = std::min(end, paragraphs[p].end);
    placed = true;
  } else {
    if (!hasTables) sdtScope = kScopeBlock;
    if (start != paragraphs[p].start) {
      // Paragraphs are whole inside a block control: one that starts inside one is a
      // run control there, or starts with the next paragraph.
      if (end <= paragraphs[p].end) {
        sdtScope = kScopeRun;
        placed = true;
      } else if (p + 1 == paragraphs.size()) {
        end = paragraphs[p].end;
        sdtScope = kScopeRun;
        placed = true;
      } else if (end >= paragraphs[p + 1].end) {
        ++p;
        start = paragraphs[p].start;
      }
    }
    if (!placed) {
      const size_t q = ParagraphEndingAtOrAfter(paragraphs, p, end);
      if (q == paragraphs.size()) return unplaced();
      if (paragraphs[q].end != end) {
        if (reachesEnd && paragraphs[q].end == end + 1) {
          end = paragraphs[q].end;
        } else if (q == p) {
          sdtScope = kScopeRun;
          placed = true;
        } else {
          end = paragraphs[q - 1].end;
        }
      }
      if (!hasTables) placed = true;
    }
  }

  if (!placed) {
    exp::CETable* level = rootTable;
    u32 depth = 0;
    for (;;) {
      exp::CETable* table = nullptr;
      const int where = FindTableAt(level, start, &table);
      if (where == 1) {
        ++depth;
        u32 row = 0, column = 0;
        ExportCell* rowFirst = nullptr;
        ExportCell* cell = nullptr;
        if (!FindCellAt(table, start, &row, &column, &rowFirst, &cell)) return unplaced();
        if (sdtScope == kScopeCell) {
          end = std::min<u32>(end, cell->end);
          if (start == cell->start && end == cell->end) break;
        } else if (sdtScope == kScopeRow) {
          const u32 rowEnd = rowFirst[table->columns - 1].end;
          end = std::min(end, rowEnd);
          if (start == rowFirst->start && end == rowEnd) break;
          end = std::min<u32>(end, cell->end);
        } else {
          if (start <= table->firstPosition && end >= table->lastPosition) {
            --depth;  // around the whole table, at the level of the table itself
            break;
          }
          if (start > cell->start) end = std::min<u32>(end, cell->end);
        }
        level = table;
        continue;
      }
      sdtScope = kScopeBlock;
      if (where == 3 && depth >= 1) {
        end = std::min(end, level->lastPosition);
      } else if (where == 2 || where == 4) {
        // A control that ends inside a later table, short of its end, stops before it.
        for (exp::CETable* t = where == 2 ? table : table->nextSibling; t && t->firstPosition <= end; t = t->nextSibling) {
          if (end > t->lastPosition) continue;
          if (end != t->lastPosition) end = t->firstPosition - 1;
          break;
        }
      }
      break;
    }
    sdtDepth = depth;
  }
  if (start > end) return unplaced();
  sdtStart = start;
  sdtEnd = end;
}

void CExport::ResetStoredSdt() {
  flags &= ~kExportStoredSdtOpen;
  sdtNode = sdtContentNode = nullptr;
  sdtDepth = sdtEnd = 0;
  FindNextStoredSdt(false);
}

void CExport::LeaveStoredSdt() {
  // The writers went on inside the control's content; they go on after its w:sdt. A
  // writer that already left it (a table cell that ended first) stays where it is.
  if (!sdtNode || !sdtNode->parent) return;
  if (currentParent == sdtContentNode) currentParent = sdtNode->parent;
  if (container == sdtContentNode) container = sdtNode->parent;
}

void CExport::CloseStoredSdt() {
  LeaveStoredSdt();
  ResetStoredSdt();
}

void CExport::DropStoredSdt() {
  sdtNode = sdtContentNode = nullptr;
  sdtDepth = sdtEnd = 0;
  FindNextStoredSdt(false);
}

void CExport::BeginStoredSdtBlock() {
  while (!(flags & kExportStoredSdtOpen) && sdtScope != 0) {
    if (sdtScope == kScopeBlock && sdtStart == position && sdtDepth == tableLevel) {
      DomNode* content = OpenStoredSdt(currentParent);
      if (content) {
        currentParent = content;
        return;
      }
      DropStoredSdt();
      continue;
    }
    // A control whose start is behind can no longer open; the one at this position may
    // still open inside a table or cell that starts here.
    if (sdtStart >= position) return;
    DropStoredSdt();
  }
}

bool CExport::IsStoredSdtRunDue() {
  while (!(flags & kExportStoredSdtOpen) && sdtScope == kScopeRun && sdtStart <= position) {
    if (sdtStart == position) return true;
    DropStoredSdt();
  }
  return false;
}

DomNode* CExport::OpenStoredSdt(DomNode* parent) {
  sdtStart = 0;
  if (!parent) return nullptr;
  DomNode* sdt = nullptr;
  if (!ReplaySdtTokens(parent, &sdt) || !sdt) return nullptr;
  flags |= kExportStoredSdtOpen;
  sdtNode = sdt;
  const u32 ns = sdtDefaultNs;
  sdtContentNode = AppendElement(sdt, ElementRow(u"sdtContent"), NamespaceTable[ns].prefix, NamespaceTable[ns].uri);
  return sdtContentNode;
}

bool CExport::IsStoredSdtRunEnd() const {
  return (flags & kExportStoredSdtOpen) && sdtScope == kScopeRun && position >= sdtEnd;
}

bool CExport::IsStoredSdtRunPassed() const {
  return (flags & kExportStoredSdtOpen) && sdtScope == kScopeRun && position > sdtEnd;
}

bool CExport::IsStoredSdtBlockEnd() const {
  return (flags & kExportStoredSdtOpen) && sdtScope == kScopeBlock && sdtEnd <= paragraphEnd && sdtDepth == tableLevel;
}

bool CExport::IsStoredSdtOpen(u32 scope) const { return (flags & kExportStoredSdtOpen) && sdtScope == scope; }

bool CExport::IsStoredSdtDue(u32 scope, u32 depth) const {
  return !(flags & kExportStoredSdtOpen) && sdtScope == scope && sdtStart == position && sdtDepth == depth;
}

bool CExport::ReplaySdtTokens(DomNode* parent, DomNode** first) {
  if (first) *first = nullptr;
  if (!sdtCursor || sdtTokens.empty() || sdtCursor < sdtTokens.data()) return false;
  const u16* end = sdtTokens.data() + sdtTokens.size();
  // The whole stream is checked before anything is built, so that a damaged one adds
  // nothing to the part.
  const u16* check = sdtCursor;
  if (!ReplayItems(nullptr, check, end, 0, nullptr)) return false;
  const u16* cursor = sdtCursor;
  const bool built = ReplayItems(parent, cursor, end, 0, first);
  sdtCursor = cursor;
  return built;
}

}  // namespace qo
