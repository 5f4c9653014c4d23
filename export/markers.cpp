// Range markers: the sorted list with the order of markers at one position, its drains,
// the writer of each kind, bookmark names, and the bookmark and editable-range builders.
#include "export/markers.h"

#include <cstddef>
#include <type_traits>

#include "export/exporter.h"
#include "foundation/vocabulary/bookmarknames.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/docdataview.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// Holds a story's pending range markers in a linked list sorted by position and turns them into
// bookmark, comment, permission and TOC markup as the story's position reaches them. The builders
// read range records into vectors of start and end pairs, give the pairs their ids and then link
// the vector elements themselves into the list, so those vectors must not grow while linked. The
// drains look at the list head alone and pass it to WriteRangeMarker, which unlinks it whether or
// not anything was written; that is what ends their loops.
const char16_t* const kW = NamespaceTable[kNsW].uri;
constexpr std::u16string_view kGeneratedPrefix = u"zvbm_";

// The tail link is the last marker's next field, which is where the marker begins.
static_assert(std::is_standard_layout_v<RangeMarker> && offsetof(RangeMarker, next) == 0);
RangeMarker* TailMarker(const StoryState& story) {
  return story.markerTail ? reinterpret_cast<RangeMarker*>(story.markerTail) : nullptr;
}

u32 ClassOf(const RangeMarker& m) { return RangeMarkerClass(m.kind); }

// Whether the new marker goes before the marker at the same position.
bool GoesBefore(const RangeMarker& marker, const RangeMarker& at) {
  // At one position the order comes out as ends, then the other kinds, then starts, so [0,5]
  // closes before [5,9] opens. A full tie returns false, which puts the new marker after the old
  // one.
  const u32 mine = ClassOf(marker), theirs = ClassOf(at);
  switch (mine) {
    case kMarkerClassEnd:
      // The range that started later closes first.
      if (theirs != kMarkerClassEnd) return true;
      // With the end of [2,10] in the list, the end of [5,10] goes before it, since 2 < 5: the
      // inner range closes first.
      if (at.rangeStart != marker.rangeStart) return at.rangeStart < marker.rangeStart;
      return at.kind > marker.kind;
    case kMarkerClassStart:
      // The range that ends later opens first.
      if (theirs != kMarkerClassStart) return false;
      // The start of [5,20] goes before that of [5,10], since 10 < 20.
      if (at.rangeEnd != marker.rangeEnd) return at.rangeEnd < marker.rangeEnd;
      return at.kind > marker.kind;
    default:
      if (theirs == kMarkerClassEnd) return false;
      if (theirs == kMarkerClassStart) return true;
      return at.kind > marker.kind;
  }
}

void LinkBefore(RangeMarker* marker, RangeMarker* at) {
  // The previous field is the address of the link that points at a marker, either markerHead or
  // the next field before it, so inserting at the head needs no case of its own. The tail stays,
  // as at still follows.
  marker->previous = at->previous;
  *at->previous = marker;
  marker->next = at;
  at->previous = &marker->next;
}

void Append(StoryState& story, RangeMarker* marker) {
  RangeMarker** link = story.markerTail ? story.markerTail : &story.markerHead;
  *link = marker;
  marker->previous = link;
  marker->next = nullptr;
  story.markerTail = &marker->next;
}

// A block's name at a 1-based index; 0 or beyond the list: the empty name.
const std::u16string& BlockName(const StoryState& story, const CBlockReader& r, u32 index) {
  return index >= 1 && index <= r.names.size() ? r.names[index - 1] : story.emptyName;
}

RangeMarker MakePairHead(u32 kind, u32 start, u32 end, const u8* source) {
  RangeMarker m;
  m.kind = kind;
  // Both markers of a pair carry the whole range, since GoesBefore ranks a start by its end and an
  // end by its start; position alone says where the marker stands.
  m.position = kind == marker_kind::kBookmarkStart || kind == marker_kind::kPermStart ? start : end;
  m.rangeStart = start;
  m.rangeEnd = end;
  m.source = source;
  return m;
}

// Inserts the pairs in the order made, each with the start inserted last as hint.
void InsertPairs(StoryState& story, std::vector<RangeMarker>& pairs) {
  RangeMarker* hint = nullptr;
  for (RangeMarker& m : pairs) {
    // The list takes the address of the vector's element, so pairs must be complete before this
    // runs; a later reallocation would leave the links dangling.
    InsertRangeMarker(story, &m, hint);
    if (ClassOf(m) == kMarkerClassStart) hint = &m;
  }
}

// One start and end per range record of a block section (F 0x1000 bookmarks, F 0x2000
// editable ranges), with a range cut at a block end and going on at 0 in the next
// block joined into one pair. nameOf interns the record's name and tells whether it
// was new; the pair's name or editor field holds that id.
template <typename NameOf>
void BuildBlockPairs(StoryState& story, BlockSection section, u32 CBlockView::*count, u32 startKind,
                     u32 RangeMarker::*nameField, std::vector<RangeMarker>& pairs, NameOf nameOf) {
  CBlockList& list = *story.blocks;
  const u64 total = list.SectionTotal(section, count);
  if (total == 0) return;
  pairs.reserve(2 * total);
  const u32 endKind = startKind == marker_kind::kBookmarkStart ? marker_kind::kBookmarkEnd : marker_kind::kPermEnd;
  bool previousReachedEnd = false;
  for (u32 b = 0; b < list.Count(); ++b) {
    const CBlockReader& r = list.At(b);
    const u8* rec = r.Section(section);
    const u32 n = rec ? r.*count : 0;
    const u32 base = r.firstPosition;
    bool reachesEnd = false;
    for (u32 i = 0; i < n; ++i, rec += block_char_range::kSize) {
      const u32 offset = LoadU32(rec + block_char_range::kStart);
      const u32 recordEnd = LoadU32(rec + block_char_range::kEnd);
      const u32 start = base + offset, end = base + recordEnd;
      // A range that ends at the block's last character may go on in the next block. A block
      // without such a range, or without records, ends the chain.
      if (recordEnd == r.charCount) reachesEnd = true;
      bool added = false;
      const u32 id = nameOf(r, LoadU16(rec + block_char_range::kNameIndex), added);
      // A name just interned cannot belong to an earlier pair, so the search is skipped.
      if (offset == 0 && previousReachedEnd && !added) {
        const u16 join = LoadU16(rec + block_char_range::kJoinWord);
        bool joined = false;
        // Searches from the newest pair back. With a block at 100 of 50 characters, a record 40 to
        // 50 makes 140 to 150; in the next block, at 150, a record 0 to 10 with the same name and
        // join word finds rangeEnd 150 and stretches the pair to 140 to 160.
        for (size_t k = pairs.size(); k >= 2 && !joined; k -= 2) {
          RangeMarker& s = pairs[k - 2];
          RangeMarker& e = pairs[k - 1];
          if (s.rangeEnd != base || s.*nameField != id) continue;
          if (LoadU16(static_cast<const u8*>(s.source) + block_char_range::kJoinWord) != join) continue;
          s.rangeEnd = e.rangeEnd = e.position = end;
          joined = true;
        }
        if (joined) continue;
      }
      RangeMarker s = MakePairHead(startKind, start, end, rec);
      s.*nameField = id;
      pairs.push_back(s);
      RangeMarker e = s;
      e.kind = endKind;
      e.position = end;
      pairs.push_back(e);
    }
    previousReachedEnd = reachesEnd;
  }
}

// The ids of a bookmark pair: its name as written and its w:id.
void NameBookmarkPairs(StoryState& story, std::vector<RangeMarker>& pairs) {
  CExport& root = *story.exporter->root;
  // Runs after joining, so a range cut over several blocks gets one name and one w:id. localNameId
  // refers to the story's own table, nameId to the root's table of written names.
  for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
    RangeMarker& s = pairs[k];
    const std::u16string name(story.localNames.GetString(s.localNameId));
    s.nameId = MakeBookmarkName(name, root.bookmarkNames, root.bookmarkNameCounter, true, true);
    s.markerId = ++root.markupId;
    pairs[k + 1].nameId = s.nameId;
    pairs[k + 1].markerId = s.markerId;
  }
}

}  // namespace

void InsertRangeMarker(StoryState& story, RangeMarker* marker, RangeMarker* hint) {
  if (!marker) return;
  marker->next = nullptr;
  marker->previous = nullptr;
  // The builders' hint is the start they inserted last. At its own position it serves
  // only the end of its own pair; another marker there is ordered from the head, so
  // that the order at one position holds whatever order the host's records came in.
  if (hint && (!hint->previous || hint->position > marker->position ||
               (hint->position == marker->position &&
                !(ClassOf(*marker) == kMarkerClassEnd && ClassOf(*hint) == kMarkerClassStart))))
    hint = nullptr;
  RangeMarker* tail = TailMarker(story);
  // Markers that arrive in ascending order take this path and need no walk. An equal position does
  // not, since the marker may belong before the tail.
  if (!tail || marker->position > tail->position) {
    Append(story, marker);
    return;
  }
  // Starting behind its own start keeps an empty range in order: for [5,5] a walk from the head
  // would put the end before its start, because ends come first at a position.
  RangeMarker* at = hint ? hint->next : story.markerHead;
  if (hint && !at) {
    Append(story, marker);
    return;
  }
  for (; at; at = at->next) {
    if (at->position > marker->position) break;
    if (at->position == marker->position && GoesBefore(*marker, *at)) break;
  }
  if (at) LinkBefore(marker, at);
  else Append(story, marker);
}

void RemoveRangeMarker(StoryState& story, RangeMarker* marker) {
  if (!marker || marker->kind == marker_kind::kWritten || !marker->previous) return;
  *marker->previous = marker->next;
  // When the last marker goes, the link before it becomes the tail. If that link is markerHead,
  // the list is now empty and the tail must be null, because TailMarker would take the address of
  // markerHead for a marker.
  if (marker->next) marker->next->previous = marker->previous;
  else story.markerTail = marker->previous == &story.markerHead ? nullptr : marker->previous;
  marker->next = nullptr;
  marker->previous = nullptr;
}

bool WriteRangeMarker(StoryState& story, RangeMarker* head, DomNode* parent) {
  if (!head) return false;
  CExport& x = *story.exporter;
  bool wrote = false;
  switch (head->kind) {
    case marker_kind::kPoint:
    case marker_kind::kNumbered:
      // These two kinds keep the bookmark id in rangeEnd and the name id in rangeStart, not a
      // range. The end is written after a successful start, so no lone end results.
      if (parent && WriteBookmarkStart(x, parent, head->rangeEnd, head->rangeStart))
        wrote = WriteBookmarkEnd(x, parent, head->rangeEnd);
      break;
    case marker_kind::kTocSdt:
      wrote = x.WriteTocSdt(*head, parent);
      break;
    case marker_kind::kPermStart:
      wrote = WritePermStart(x, *head, parent);
      if (wrote) x.root->flags |= kExportPermissionWritten;
      break;
    case marker_kind::kBookmarkStart:
      wrote = parent && WriteBookmarkStart(x, parent, head->markerId, head->nameId);
      break;
    case marker_kind::kCommentStart:
      wrote = x.WriteCommentRangeStart(*head, parent);
      break;
    case marker_kind::kTocField:
      wrote = x.WriteTocField(*head, parent);
      break;
    case marker_kind::kTocPageRef:
      wrote = x.WriteTocPageRef(*head, parent);
      break;
    case marker_kind::kTocPageRefEnd:
    case marker_kind::kTocFieldEnd:
      wrote = x.WriteTocFieldEnd(*head, parent);
      break;
    case marker_kind::kCommentEnd:
      wrote = WriteCommentRangeEnd(x, *head, parent);
      break;
    case marker_kind::kBookmarkEnd:
      wrote = parent && WriteBookmarkEnd(x, parent, head->markerId);
      break;
    case marker_kind::kPermEnd:
      wrote = WritePermEnd(x, *head, parent);
      break;
    case marker_kind::kTocSdtEnd:
      wrote = x.CloseTocSdt();
      break;
    default:
      break;
  }
  // Unlinking comes after the writers have used the marker and before the kind changes, because
  // RemoveRangeMarker ignores a marker of kind kWritten. It happens on failure too; otherwise a
  // drain would keep meeting the same head.
  RemoveRangeMarker(story, head);
  head->kind = marker_kind::kWritten;
  return wrote;
}

// Looks at the head alone, so a marker with another placement holds back those behind it and the
// order is kept. kPlaceAnywhere satisfies this test and the inline one.
bool IsBlockMarkerDue(const StoryState& story) {
  const RangeMarker* m = story.markerHead;
  return m && m->position <= story.position && m->placement >= kPlaceAnywhere;
}

bool IsInlineMarkerDue(const StoryState& story) {
  const RangeMarker* m = story.markerHead;
  return m && m->position <= story.position && m->placement <= kPlaceAnywhere;
}

bool IsInlineMarkerPassed(const StoryState& story) {
  const RangeMarker* m = story.markerHead;
  // Strictly before the position: markers at the current position stay in the list.
  return m && m->position < story.position && m->placement <= kPlaceAnywhere;
}

void WriteDueBlockMarkers(StoryState& story, DomNode* parent) {
  while (IsBlockMarkerDue(story)) WriteRangeMarker(story, story.markerHead, parent);
}

void WriteDuePointBookmarks(StoryState& story, DomNode* parent) {
  while (IsInlineMarkerDue(story) &&
         (story.markerHead->kind == marker_kind::kPoint || story.markerHead->kind == marker_kind::kNumbered))
    WriteRangeMarker(story, story.markerHead, parent);
}

void WriteDueInlineMarkers(StoryState& story, DomNode* parent) {
  while (IsInlineMarkerDue(story)) WriteRangeMarker(story, story.markerHead, parent);
}

void WritePassedInlineMarkers(StoryState& story, DomNode* parent) {
  while (IsInlineMarkerPassed(story)) WriteRangeMarker(story, story.markerHead, parent);
}

void WritePendingRangeMarkers(StoryState& story, DomNode* parent) {
  while (story.markerHead) WriteRangeMarker(story, story.markerHead, parent);
}

u32 MakeBookmarkName(const std::u16string& name, CStringTable& table, u32& counter, bool requireUnique,
                     bool avoidReserved) {
  // A host name that looks generated is prefixed once more: the import drops one prefix.
  const bool generated = BookmarkSuffixLength(name) != 0;
  // The host's name is kept if it is not empty, does not look generated, is not reserved where
  // that matters, and is new to the table or need not be unique. The counter moves just for names
  // built below.
  if (!name.empty() && !generated && !(avoidReserved && IsReservedBookmark(name) != kReservedNone)) {
    bool added = false;
    const u32 id = table.InternEx(name, &added);
    if (added || !requireUnique) return id;
  }
  // Tries numbers until the table reports a new name. With the counter at 6, a second bookmark
  // named intro becomes zvbm_7_intro; the caller's counter keeps its place, so later calls go on
  // from there.
  for (;;) {
    char16_t number[16];
    u32 n = ++counter, digits = 0;
    do {
      // Digits come out lowest first and are copied back reversed: 42 is stored as 2, 4. A u32 has
      // at most ten digits, which fit.
      number[digits++] = static_cast<char16_t>(u'0' + n % 10);
      n /= 10;
    } while (n != 0);
    std::u16string text(kGeneratedPrefix);
    while (digits) text.push_back(number[--digits]);
    text.push_back(u'_');
    text += name;
    bool added = false;
    const u32 id = table.InternEx(text, &added);
    if (added) return id;
  }
}

bool WriteBookmarkStart(CExport& exporter, DomNode* parent, u32 id, u32 nameId) {
  const CStringTable& names = exporter.root->bookmarkNames;
  if (!parent || nameId == 0 || nameId > names.Count()) return false;
  DomNode* e = AppendElement(parent, ElementRow(u"bookmarkStart"), u"w", kW);
  SetAttributeUInt(*e->element, u"w:id", id);
  SetAttribute(*e->element, u"w:name", names.GetString(nameId));
  return true;
}

bool WriteBookmarkEnd(CExport&, DomNode* parent, u32 id) {
  if (DomNode* e = AppendElement(parent, ElementRow(u"bookmarkEnd"), u"w", kW))
    SetAttributeUInt(*e->element, u"w:id", id);
  return true;
}

void CExport::WriteBookmarkField(DomNode* parent, const u8* entry) {
  if (!parent || !entry || !blockReader) return;
  // The entry stands in the block's field data, which the reader has bounded.
  const u8* first = blockReader->Section(kSecFieldData);
  const u8* end = blockReader->sectionEnd[kSecFieldData];
  if (!first || entry < first || end - entry < static_cast<std::ptrdiff_t>(field_data::kHeadSize)) return;
  const u32 bytes = LoadU32(entry + field_data::kDataLength);
  // The length is compared with what is left after the head; the check above keeps that difference
  // from wrapping.
  if (bytes == 0 || bytes > static_cast<u64>(end - entry) - field_data::kHeadSize) return;
  const u8* data = entry + field_data::kHeadSize;
  std::u16string name;
  for (u32 i = 0; i < bytes / 2; ++i) {
    const char16_t c = static_cast<char16_t>(LoadU16(data + 2 * i));
    if (c == 0) break;
    name.push_back(c);
  }
  // A name without a terminating zero is refused. Of 10 bytes, or 5 units, a name of four units
  // and a zero passes, while five units without one do not.
  if (name.empty() || name.size() >= bytes / 2) return;
  BeginRun(parent);
  fieldBookmarkId = ++root->markupId;
  const u32 nameId = MakeBookmarkName(name, root->bookmarkNames, root->bookmarkNameCounter, true, true);
  WriteBookmarkStart(*this, parent, fieldBookmarkId, nameId);
}

bool CExport::WriteCommentRangeStart(RangeMarker& marker, DomNode* parent) {
  if (!parent) return false;
  const auto* comment = static_cast<const exp::CommentRecord*>(marker.source);
  DomNode* e = AppendElement(parent, ElementRow(u"commentRangeStart"), u"w", kW);
  // WriteCommentRangeEnd picks the id by the same rule, so both ends agree when they share a
  // comment record.
  SetAttributeUInt(*e->element, u"w:id", comment ? comment->number : marker.markerId);
  startedComments.push_back(&marker);
  return true;
}

bool WriteCommentRangeEnd(CExport&, const RangeMarker& marker, DomNode* parent) {
  if (!parent) return false;
  const auto* comment = static_cast<const exp::CommentRecord*>(marker.source);
  const u32 id = comment ? comment->number : marker.markerId;
  DomNode* e = AppendElement(parent, ElementRow(u"commentRangeEnd"), u"w", kW);
  SetAttributeUInt(*e->element, u"w:id", id);

  // The reference run goes where runs may stand: the parent, a run-level control or
  // custom markup, or else the nearest paragraph before.
  DomNode* holder = nullptr;
  if (CanContainRun(parent->elementId, false)) {
    holder = parent;
  } else if (parent->elementId == ElementRow(u"customXml") || parent->elementId == ElementRow(u"sdtContent")) {
    // Climbs out of nested controls and custom markup to the element that holds them. For
    // sdtContent in sdt in p it reaches p, which takes runs, so the run goes into sdtContent
    // itself and not beside it.
    DomNode* up = parent->parent;
    while (up) {
      if (up->elementId == ElementRow(u"sdt")) up = up->parent;
      else if (up->elementId == ElementRow(u"customXml") || up->elementId == ElementRow(u"sdtContent")) up = up->parent;
      else break;
    }
    if (up && CanContainRun(up->elementId, false)) holder = parent;
  }
  if (!holder) holder = FindElementById(parent, ElementRow(u"p"));
  if (!holder) return false;
  DomNode* r = AppendElement(holder, ElementRow(u"r"), u"w", kW);
  DomNode* reference = AppendElement(r, ElementRow(u"commentReference"), u"w", kW);
  SetAttributeUInt(*reference->element, u"w:id", id);
  return true;
}

bool WritePermStart(CExport& exporter, const RangeMarker& marker, DomNode* parent) {
  const CStringTable& editors = exporter.root->editorNames;
  // Checked before the element is made, so a refused marker leaves nothing in the tree. Id 0
  // passes and stands for no named editor.
  if (marker.editorId != 0 && marker.editorId > editors.Count()) return false;
  if (!parent) return false;
  DomNode* e = AppendElement(parent, ElementRow(u"permStart"), u"w", kW);
  SetAttributeUInt(*e->element, u"w:id", marker.markerId);
  const std::u16string_view editor = editors.GetString(marker.editorId);
  if (!editor.empty()) SetAttribute(*e->element, u"w:ed", editor);
  else SetAttribute(*e->element, u"w:edGrp", u"everyone");
  return true;
}

bool WritePermEnd(CExport&, const RangeMarker& marker, DomNode* parent) {
  if (!parent) return false;
  DomNode* e = AppendElement(parent, ElementRow(u"permEnd"), u"w", kW);
  SetAttributeUInt(*e->element, u"w:id", marker.markerId);
  return true;
}

void BuildDocumentRanges(StoryState& story, const u8* docRecord, u32 docRecordSize,
                         const std::vector<std::u16string>& names) {
  DocDataView view;
  if (!docRecord || !story.exporter || !ParseDocDataRecord(docRecord, docRecordSize, &view) || !view.ranges) return;
  const u32 count = LoadU16(docRecord + doc_data::kRangeCount);
  if (count == 0) return;
  CExport& root = *story.exporter->root;
  std::vector<RangeMarker>& pairs = story.documentRanges;
  pairs.reserve(2u * count);
  const u8* rec = view.ranges;
  for (u32 i = 0; i < count; ++i, rec += doc_data::kRangeSize) {
    // These positions are used as they stand, with no block base added, and ranges are not joined.
    const u32 start = LoadU32(rec + block_char_range::kStart);
    const u32 end = LoadU32(rec + block_char_range::kEnd);
    const u32 index = LoadU16(rec + block_char_range::kNameIndex);
    RangeMarker s = MakePairHead(marker_kind::kPermStart, start, end, rec);
    s.editorId = index >= 1 && index <= names.size() ? root.editorNames.Intern(names[index - 1]) : 0;
    s.markerId = ++root.markupId;
    pairs.push_back(s);
    RangeMarker e = s;
    e.kind = marker_kind::kPermEnd;
    e.position = end;
    pairs.push_back(e);
  }
  InsertPairs(story, pairs);
}

void BuildBlockBookmarks(StoryState& story) {
  if (!story.blocks || !story.exporter) return;
  // The steps depend on each other: records are joined by the story's local name ids, then the
  // finished pairs get their written names and ids, and last they are linked.
  BuildBlockPairs(story, kSecCharRanges, &CBlockView::charRangeCount, marker_kind::kBookmarkStart,
                  &RangeMarker::localNameId, story.bookmarks,
                  [&](const CBlockReader& r, u32 index, bool& added) {
                    return story.localNames.InternEx(BlockName(story, r, index), &added);
                  });
  NameBookmarkPairs(story, story.bookmarks);
  InsertPairs(story, story.bookmarks);
}

void BuildEditableRanges(StoryState& story) {
  if (!story.blocks || !story.exporter) return;
  CExport& root = *story.exporter->root;
  BuildBlockPairs(story, kSecEditableRanges, &CBlockView::editableRangeCount, marker_kind::kPermStart,
                  &RangeMarker::editorId, story.editableRanges,
                  [&](const CBlockReader& r, u32 index, bool& added) {
                    // A record without an editor name keeps id 0 with added false, so its pieces
                    // can still be joined across blocks by their join word.
                    added = false;
                    return index >= 1 && index <= r.names.size() ? root.editorNames.InternEx(r.names[index - 1], &added)
                                                                 : 0u;
                  });
  // Numbered after joining, so a range cut at block ends uses one id for its pair.
  for (size_t k = 0; k + 1 < story.editableRanges.size(); k += 2) {
    story.editableRanges[k].markerId = story.editableRanges[k + 1].markerId = ++root.markupId;
  }
  InsertPairs(story, story.editableRanges);
}

}  // namespace qo
