// w:bookmarkStart and w:bookmarkEnd into the story's position records, w:permStart and
// w:permEnd into its editable ranges; the main story's ranges go to the document data.
#include "foundation/vocabulary/bookmarknames.h"
#include "foundation/vocabulary/values.h"
#include "import/import.h"
#include "import/links.h"
#include "import/propertylists.h"

namespace qo {

namespace {

consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// The attributes of a bookmark or permission marker the handlers read.
struct MarkerAttributes {
  bool hasId = false;
  i32 id = 0;
  std::u16string name;
  bool hasFirstColumn = false, hasLastColumn = false;
  i32 firstColumn = -1, lastColumn = -1;
  std::u16string editor;
};

MarkerAttributes ReadMarker(CImport& imp) {
  MarkerAttributes m;
  while (imp.NextAttribute()) {
    const AttributeCursor& a = imp.attributeCursor;
    if (!IsWordNamespace(a.namespaceRow)) continue;
    const i32 at = a.attributeRow;
    if (at == Attr(u"id")) {
      m.hasId = ParseInteger(a.value, &m.id);
    } else if (at == Attr(u"name")) {
      m.name = a.value;
    } else if (at == Attr(u"colFirst")) {
      m.hasFirstColumn = ParseInteger(a.value, &m.firstColumn);
      if (!m.hasFirstColumn) m.firstColumn = -1;
    } else if (at == Attr(u"colLast")) {
      m.hasLastColumn = ParseInteger(a.value, &m.lastColumn);
      if (!m.hasLastColumn) m.lastColumn = -1;
    } else if (at == Attr(u"ed")) {
      m.editor = a.value;
    }
    // w:edGrp names a group the host does not tell apart: recognised, no effect.
  }
  return m;
}

}  // namespace

void CImport::OnBookmarkStart() {
  FlushCharFormat(0);  // the position falls between format runs
  const MarkerAttributes m = ReadMarker(*this);
  StoryBuilder& s = *story;
  if (!m.hasId || m.name.empty() || s.FindPositionRecord(m.id)) return;
  // Every start takes the name checks of its own story: a name met before (in another
  // story, or dropped as reserved) is still reserved, "_TOC" still main-story only,
  // and a generated prefix still stripped.
  const u32 reserved = IsReservedBookmark(m.name);
  if (reserved != kReservedNone && (reserved != kReservedToc || storyKind != kStoryMain)) return;
  using namespace position_record;
  PositionRecord rec;
  rec.SetU32(kId, static_cast<u32>(m.id));
  rec.SetU32(kName, bookmarkNames.Intern(m.name));
  u32 flags = kOpen;
  if (!(settingsFlags & ZV_FS_BOOKMARK_RANGES)) flags |= kEmpty;
  if (m.hasFirstColumn) flags |= kFirstColumn;
  if (m.hasLastColumn) flags |= kLastColumn;
  if (reserved == kReservedToc) flags |= kWaitsForName | kEmpty;
  rec.SetFlags(flags);
  rec.SetU32(kPrefixLength, BookmarkSuffixLength(m.name));
  if (const CTbl* table = s.tables.current.get()) table->GetPosition(tablePosition, s.TextLength());
  for (size_t i = 0; i < table_position::kCount; ++i) rec.SetU32(kTablePosition + 4 * i, tablePosition[i]);
  s.AddPositionRecord(rec);
}

void CImport::OnBookmarkEnd() {
  const MarkerAttributes m = ReadMarker(*this);
  if (m.hasId) story->ClosePositionRecord(m.id);
}

void CImport::OnPermStart() {
  MarkerAttributes m = ReadMarker(*this);
  if (!m.hasId) return;
  // An empty w:ed names nobody: the range stays open to everyone, as without one.
  u32 editor = m.editor.empty() ? kNoEditor : editorNames.Intern(m.editor);
  const i32 first = m.firstColumn, last = m.lastColumn;
  const bool columnsKept = (first < 0 && (last < 0 || last == first)) || first == last;
  if (!columnsKept) editor = 0;
  if (columnsKept && editor != 0) {
    story->BeginRangePermission(m.id, editor, first, last);
  } else {
    story->BeginRangePermission(m.id, editor, -1, -1);
  }
}

void CImport::OnPermEnd() {
  const MarkerAttributes m = ReadMarker(*this);
  if (m.hasId) story->EndRangePermission(m.id);
}

void CImport::MoveEditableRangesToDocData() {
  StoryBuilder& s = *story;
  if (storyKind == kStoryNote || storyKind == kStoryHeaderFooter) return;
  // The main story's ranges go to the document's data, a text box's to its frame's.
  CDocData* target = nullptr;
  if (storyKind == kStoryMain) {
    target = &assembly.docData;
  } else if ((storyKind == kStoryTextBoxMain || storyKind == kStoryTextBoxHeaderFooter) && textFrameShape) {
    target = textFrameShape->docData.get();
  }
  if (target && !s.permissions.empty()) {
    std::vector<DocDataRange> ranges;
    ranges.reserve(s.permissions.size());
    for (const auto& p : s.permissions) {
      const u32 name = p->editor != kNoEditor && p->editor <= editorNames.Count() ? p->editor : 0;
      const CharRange r = MakePermissionRange(*p, name);
      DocDataRange out{};
      std::copy(r.bytes.begin(), r.bytes.end(), out.begin());
      ranges.push_back(out);
    }
    target->SetEditableRanges(ranges, editorNames.strings);
  }
  s.permissions.clear();
}

}  // namespace qo
