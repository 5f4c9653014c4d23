// Tracked changes: w:ins, w:del, w:moveTo and w:moveFrom around runs, on paragraph marks
// and on table rows become the story's revision ranges. Deleted and moved-away text is
// written to the story like any other, under a deletion range, so a reader that leaves
// out the deletions reads each moved text once.
#include "foundation/vocabulary/values.h"
#include "import/import.h"
#include "import/tablemodel.h"
#include "markup/corenames.h"
#include "markup/dates.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

constexpr u32 kEmptyRevisionId = 0x80000000;

// An insertion (w:ins, w:moveTo) or a deletion (w:del, w:moveFrom); neither: -1.
i32 RevisionKindOf(i32 row) {
  if (row == Row(u"ins") || row == Row(u"moveTo")) return static_cast<i32>(revision_record::kInsertion);
  if (row == Row(u"del") || row == Row(u"moveFrom")) return static_cast<i32>(revision_record::kDeletion);
  return -1;
}

u64 FileTimeOf(const std::u16string& text, u32 flags, bool& ok) {
  W3CDTFDate d;
  ok = ParseW3CDTF(d, text, flags);
  return ok ? FileTimeToU64(d.fileTime) : 0;
}

}  // namespace

RevisionRecord EmptyRevision() {
  RevisionRecord r;
  r.SetU32(revision_record::kId, kEmptyRevisionId);
  return r;
}

bool IsRevisionElement(i32 row) { return RevisionKindOf(row) >= 0; }

bool CImport::ReadRevisionAttributes(RevisionRecord& r) {
  r = EmptyRevision();
  bool idRead = false;
  bool utcDate = false;  // a w16du:dateUtc was read: w:date no longer counts
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    bool ok = false;
    if (a.namespaceRow == static_cast<i32>(kNsW16du) && a.attributeRow == Attr(u"dateUtc")) {
      const u64 when = FileTimeOf(a.value, 0, ok);
      if (ok) {
        r.SetU64(revision_record::kDate, when);
        utcDate = true;
      }
      continue;
    }
    if (!IsWordNamespace(a.namespaceRow)) continue;
    if (a.attributeRow == Attr(u"id")) {
      i32 id = 0;
      idRead = ParseInteger(a.value, &id);
      if (idRead) r.SetU32(revision_record::kId, static_cast<u32>(id));
    } else if (a.attributeRow == Attr(u"author")) {
      r.SetU32(revision_record::kAuthor, InternUserName(a.value));
    } else if (a.attributeRow == Attr(u"date") && !utcDate) {
      // The producer writes its local time here, whatever zone letter follows.
      const u64 when = FileTimeOf(a.value, kW3CDTFLocalText, ok);
      if (ok) r.SetU64(revision_record::kDate, when);
    }
  }
  return idRead;
}

bool CImport::RevisionIdParses() {
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    i32 id = 0;
    if (IsWordNamespace(a.namespaceRow) && a.attributeRow == Attr(u"id")) return ParseInteger(a.value, &id);
  }
  return false;
}

// The children of a revision go back to the handler of its own level; at its end the
// open record of its kind is again what it was around the element.
void CImport::BeginRunRevision(i32 row) {
  eventFlags |= kEventConsumed;
  const i32 kind = RevisionKindOf(row);
  const bool insertion = kind == static_cast<i32>(revision_record::kInsertion);
  if (kind < 0) return;
  if (InCommentMode()) {
    // A comment's text keeps its insertions and leaves its deletions out.
    if (insertion) PassChildrenOn();
    return;
  }
  RevisionRecord r;
  if (!ReadRevisionAttributes(r)) {
    // Without an id an insertion is plain text, and a deletion counts as accepted.
    if (insertion) PassChildrenOn();
    return;
  }
  r.SetU32(revision_record::kKind, static_cast<u32>(kind));
  RevisionRecord& open = insertion ? openInsertion : openDeletion;
  revisionStack.push_back(OuterRevision{open, insertion});
  open = r;
  InstallChildHandlers(childHandler, AsEndHandler(&CImport::EndRunRevision));
}

void CImport::EndRunRevision(u32) {
  if (revisionStack.empty()) return;
  const OuterRevision& outer = revisionStack.back();
  (outer.insertion ? openInsertion : openDeletion) = outer.record;
  revisionStack.pop_back();
}

bool CImport::OnParagraphMarkRevision() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return false;
  const i32 kind = RevisionKindOf(f.elementRow);
  if (kind < 0) return false;
  eventFlags |= kEventConsumed;
  if (InCommentMode() || (importFlags & import_flag::kReadingStyles)) return true;
  const bool insertion = kind == static_cast<i32>(revision_record::kInsertion);
  RevisionRecord& pending = insertion ? markInsertion : markDeletion;
  if (ReadRevisionAttributes(pending)) {
    pending.SetU32(revision_record::kKind, static_cast<u32>(kind));
    paragraphState |= insertion ? para_state::kMarkInserted : para_state::kMarkDeleted;
  }
  return true;
}

bool CImport::OpenMarkRevisions() {
  const u32 bits = paragraphState & (para_state::kMarkInserted | para_state::kMarkDeleted);
  if (bits == 0) return false;
  paragraphState |= para_state::kKeepMark;
  markOuter[0] = openInsertion;
  markOuter[1] = openDeletion;
  if (bits & para_state::kMarkInserted) openInsertion = markInsertion;
  if (bits & para_state::kMarkDeleted) openDeletion = markDeletion;
  return true;
}

void CImport::CloseMarkRevisions(bool opened) {
  if (opened) {
    openInsertion = markOuter[0];
    openDeletion = markOuter[1];
  }
  markInsertion = markDeletion = EmptyRevision();
}

void CImport::BeginRowRevision(i32 row) {
  TableModel* t = ReadingTable();
  const i32 kind = RevisionKindOf(row);
  // Only w:ins and w:del mark a row.
  if (!t || (row != Row(u"ins") && row != Row(u"del"))) return;
  RevisionRecord r;
  if (!ReadRevisionAttributes(r)) return;
  r.SetU32(revision_record::kKind, static_cast<u32>(kind));
  (row == Row(u"ins") ? t->pendingInsertion : t->pendingDeletion) = r;
}

bool CImport::DeletedTextOpen() const {
  if (openDeletion.Kind() != 0) return true;
  const TableModel* t = ReadingTable();
  return t && t->pendingDeletion.Kind() != 0;
}

void CImport::StretchRevisions(u32 from, u32 to) {
  if (to <= from) return;
  for (const RevisionRecord* open : {&openInsertion, &openDeletion}) {
    if (open->Kind() == 0) continue;
    RevisionRecord r = *open;
    r.SetStart(from);
    r.SetEnd(to);
    story->revisions.push_back(r);
  }
}

void CImport::ResetRevisions() {
  openInsertion = openDeletion = markInsertion = markDeletion = EmptyRevision();
  revisionStack.clear();
}

}  // namespace qo
