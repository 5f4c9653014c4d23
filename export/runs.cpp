// Runs of a block, cut at the host's character runs and at revision boundaries; how a
// run opens (its w:ins and w:del wrappers and w:rPr), how collected text becomes w:t or
// w:delText, and the revision elements with their author table.
#include <algorithm>

#include "export/exporter.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/bookmarknames.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// Builds the list of runs for a block and opens the elements that hold their text. BuildRunList
// loads the host's character runs, cuts them at revision boundaries and gives each piece its
// insertion and deletion state. BeginRun, WriteTextElement and Flush then work on currentRun,
// turning that state into nested revision wrappers around the run and choosing the text element to
// match. Author names go through the root's table, so a run carries a number that
// AppendRevisionElement turns back into a name.
const char16_t* const kW = NamespaceTable[kNsW].uri;

// A tracked range as the half-open interval start to end over 1-based block positions; an author
// of 0 stands for nobody known.
struct Revision {
  u32 start;
  u32 end;  // exclusive
  u16 flags;
  u32 author;
  u64 time;
};

}  // namespace

u8 NormalizeRunEffects(u8 effects) {
  u8 e = effects & 0x7F;
  // Bit 0 or bit 2 collapses the low group to superscript, otherwise bit 1 or 3 collapses it to
  // subscript. The next step folds bit 5 or 6 into small caps and drops all caps, so 0x54 ends as
  // 0x21.
  if (e & 0x0F) e = (e & 0x05) ? static_cast<u8>((e & 0xF1) | 1) : static_cast<u8>((e & 0xF2) | 2);
  if (e & 0x60) e = static_cast<u8>((e & 0xAF) | 0x20);
  return e;
}

// A missing, unreadable, empty or unknown name gives 0, which AppendRevisionElement later writes
// as "Unknown".
u32 CExport::AuthorNumber(const CBlockReader& reader, u32 nameIndex) {
  std::u16string name;
  if (nameIndex == 0 || !reader.GetName(nameIndex, name) || name.empty()) return 0;
  if (IsUnknownName(name)) return 0;
  if (name.size() > 255) {
    name.resize(255);
    // The cut can leave a blank at the new end, so trimming comes after it and before the name is
    // interned.
    TrimBlanks(name);
  }
  return root->authors.Intern(name);
}

void CExport::BuildRunList() {
  runs.clear();
  if (!blockReader || !blockReader->Section(kSecRuns)) return;
  const CBlockReader& r = *blockReader;
  const u8* run = r.Section(kSecRuns);
  const u8* ext = r.Section(kSecRunExt);
  for (u32 i = 0; i < r.runCount; ++i, run += char_run::kSize) {
    ExportRun x;
    x.start = LoadU16(run + char_run::kStart);
    x.length = LoadU16(run + char_run::kLength);
    x.formatIndex = LoadU16(run + char_run::kFormatIndex);
    x.hostValue = LoadU16(run + char_run::kBaselineShift);
    x.fieldId = LoadU16(run + char_run::kFieldId);
    // The two bytes fill bits 0 to 15; the extension below adds bits 16 to 31, where
    // CurrentRunAttributes looks for its proofing bit.
    x.fieldFlags = run[char_run::kFieldFlags] | (run[char_run::kFieldKind] << 8);
    x.color = LoadU32(run + char_run::kTextColor);
    x.color2 = LoadU32(run + char_run::kBackgroundColor);
    // Without an extension section the run keeps the defaults of ExportRun, such as a scale of
    // 100.
    if (ext) {
      const u8* e = ext + i * char_run_ext::kSize;
      x.styleEntry = MapStyleNumber(LoadU16(e + char_run_ext::kStyleNumber));
      x.fieldFlags |= (e[char_run_ext::kFieldAttrA] << 16) | (e[char_run_ext::kFieldAttrB] << 24);
      x.extensionWord = LoadU16(e + char_run_ext::kLanguageId);
      x.extensionValue = LoadU32(e + char_run_ext::kFieldAttrC);
      x.scale = ClampRunScale(LoadU16(e + char_run_ext::kScale));
      x.spacing = ClampRunSpacing(LoadI16(e + char_run_ext::kSpacing));
      x.effects = NormalizeRunEffects(e[char_run_ext::kRunFlags]);
    }
    runs.push_back(x);
  }

  std::vector<Revision> revisions;
  const u8* rec = r.Section(kSecRangeRecords);
  for (u32 i = 0; rec && i < r.rangeRecordCount; ++i, rec += block_range_record::kSize) {
    const u16 f = LoadU16(rec + block_range_record::kFlags);
    if (!(f & (kRevisionInsertion | kRevisionDeletion))) continue;
    // Like the note entries, a range counts the characters before it and up to its
    // end: it covers the 1-based positions start + 1 to end.
    const u64 first = static_cast<u64>(LoadU32(rec + block_range_record::kStart)) + 1;
    // A record from 4 to 9 becomes start 5 and exclusive end 10. Adding in 64 bits keeps
    // 0xFFFFFFFF from wrapping to 0 before it is clamped.
    const u64 end = static_cast<u64>(LoadU32(rec + block_range_record::kEnd)) + 1;
    revisions.push_back({static_cast<u32>(std::min<u64>(first, 0xFFFFFFFF)), static_cast<u32>(std::min<u64>(end, 0xFFFFFFFF)),
                         f, AuthorNumber(r, LoadU16(rec + block_range_record::kNameIndex)),
                         LoadU64(rec + block_range_record::kDate)});
  }
  if (revisions.empty()) return;
  root->flags |= kExportTrackedChanges;

  // Cut the runs at every boundary that falls inside one.
  std::vector<u32> bounds;
  for (const Revision& v : revisions) {
    bounds.push_back(v.start);
    bounds.push_back(v.end);
  }
  // The cutting loop moves each piece forward as it goes, so it needs the boundaries in ascending
  // order and without repeats.
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  std::vector<ExportRun> cut;
  cut.reserve(runs.size() + bounds.size());
  for (const ExportRun& x : runs) {
    ExportRun piece = x;
    const u64 end = static_cast<u64>(x.start) + x.length;
    for (u32 b : bounds) {
      // A boundary on the piece's start or at the run's end cuts nothing, so no empty piece
      // arises. A run at 1 with length 10 and boundaries 5 and 10 becomes pieces of 4, 5 and 1
      // characters, each with the run's formatting.
      if (b <= piece.start || b >= end) continue;
      ExportRun head = piece;
      head.length = b - piece.start;
      cut.push_back(head);
      piece.length -= head.length;
      piece.start = b;
    }
    cut.push_back(piece);
  }
  runs.swap(cut);

  // The most recently started active record decides; a deletion that started right
  // after an active insertion keeps that insertion too.
  for (ExportRun& x : runs) {
    const Revision* top = nullptr;
    const Revision* below = nullptr;
    const Revision* deletion = nullptr;  // the most recently started active deletion
    for (const Revision& v : revisions) {
      // Testing the first position is enough, because after the cutting no range begins or ends
      // inside a run.
      if (x.start < v.start || x.start >= v.end) continue;
      if (!(v.flags & kRevisionInsertion) && (!deletion || v.start >= deletion->start)) deletion = &v;
      // With equal starts the later record wins. The former top moves to below, so below holds the
      // record directly under the deciding one.
      if (!top || v.start >= top->start) {
        below = top;
        top = &v;
      } else if (!below || v.start >= below->start) {
        below = &v;
      }
    }
    if (!top) continue;
    if (top->flags & kRevisionInsertion) {
      x.revisionKind = kRunInserted;
      x.insertAuthor = top->author;
      x.insertTime = top->time;
      // An insertion that started inside a deletion does not bring the deleted text
      // back: it stays deleted text of that insertion.
      if (deletion) {
        x.revisionKind |= kRunDeleted;
        x.deleteAuthor = deletion->author;
        x.deleteTime = deletion->time;
      }
    } else {
      x.revisionKind = kRunDeleted;
      x.deleteAuthor = top->author;
      x.deleteTime = top->time;
      // Just the record directly beneath the deletion is considered; an insertion further down
      // does not mark the run.
      if (below && (below->flags & kRevisionInsertion)) {
        x.revisionKind |= kRunInserted;
        x.insertAuthor = below->author;
        x.insertTime = below->time;
      }
    }
  }
}

DomNode* CExport::AppendRevisionElement(DomNode* parent, u32 elementRow, u32 author, u64 time) {
  DomNode* e = AppendElement(parent, elementRow, u"w", kW);
  if (!e) return nullptr;
  // The counter lives in the root and is raised before use, so elements written by exporters
  // sharing that root get different identifiers.
  SetAttributeUInt(*e->element, u"w:id", ++root->markupId);
  const std::u16string name =
      author >= 1 && author <= root->authors.Count() ? std::u16string(root->authors.GetString(author)) : u"Unknown";
  SetAttribute(*e->element, u"w:author", name);
  // A zero time leaves out both date attributes. Otherwise the same moment is written once as
  // local time and once as UTC.
  if (time != 0) {
    const W3CDTFDate date = W3CDTFDate::FromFileTime(ToFileTime(time), 0, 5);
    std::u16string text;
    if (FormatW3CDTF(date, text, kW3CDTFToLocal)) SetAttribute(*e->element, u"w:date", text);
    if (FormatW3CDTF(date, text, 0)) SetAttribute(*e->element, u"w16du:dateUtc", text);
  }
  return e;
}

// The deletion wrapper goes inside the insertion wrapper when a run has both. If a wrapper cannot
// be created, the run is attached one level higher instead of being lost.
DomNode* CExport::BeginRun(DomNode* container) {
  if (!container) return nullptr;
  if (currentRun.revisionKind & kRunInserted) {
    if (DomNode* ins = AppendRevisionElement(container, ElementRow(u"ins"), currentRun.insertAuthor,
                                             currentRun.insertTime))
      container = ins;
  }
  if (currentRun.revisionKind & kRunDeleted) {
    if (DomNode* del = AppendRevisionElement(container, ElementRow(u"del"), currentRun.deleteAuthor,
                                             currentRun.deleteTime))
      container = del;
  }
  DomNode* r = AppendElement(container, ElementRow(u"r"), u"w", kW);
  DomNode* rPr = AppendElement(r, ElementRow(u"rPr"), u"w", kW);
  WriteRunProperties(rPr, currentCharFormat.data());
  DiscardIfEmpty(rPr);
  return r;
}

// Empty text counts as success and creates no run. Without a container the result is 0 and the
// text stays in the buffer; after writing, the buffer is cleared so the caller can collect into it
// again.
u32 CExport::WriteTextElement(DomNode* container, std::u16string& text, DomNode** runOut) {
  if (runOut) *runOut = nullptr;
  if (text.empty()) return 1;
  if (!container) return 0;
  DomNode* r = BeginRun(container);
  const bool deleted = currentRun.revisionKind & kRunDeleted;
  // Deleted text needs its own element name, chosen from the same state that made BeginRun add the
  // deletion wrapper.
  DomNode* t = AppendElement(r, deleted ? ElementRow(u"delText") : ElementRow(u"t"), u"w", kW);
  SetAttribute(*t->element, u"xml:space", u"preserve");
  AppendText(t, text);
  text.clear();
  if (runOut) *runOut = r;
  return 1;
}

void CExport::Flush(DomNode* container, DomNode** runOut) { WriteTextElement(container, pendingText, runOut); }

}  // namespace qo
