// Tables of contents: a "Table of Contents" content control around a TOC field, with a
// PAGEREF field around each entry's page number and the entries' links tied to the
// headings' bookmarks.
#include "export/toc.h"

#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/bookmarknames.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/bytes.h"

namespace qo {

namespace {

const char16_t* const kW = NamespaceTable[kNsW].uri;

// The least field data that holds a link target.
constexpr u32 kMinLinkTargetBytes = 3;

void AppendDecimal(std::u16string& out, u32 v) {
  char16_t digits[10];
  u32 n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n != 0) out.push_back(digits[--n]);
}

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A link of the piece tied to a bookmark: its last block position and the bookmark.
struct TocLink {
  u32 last = 0;
  u32 nameId = 0;
  bool heading = false;  // the bookmark is one of the table's heading bookmarks (written)
};

const NumberedMarker* HeadingByNameId(const TocRecord& toc, u32 nameId) {
  for (const NumberedMarker* m : toc.bookmarks)
    if (m->nameId == nameId) return m;
  return nullptr;
}

// The link's stored target: the first string of its field data, bounded by the data.
std::u16string StoredLinkTarget(const CBlockReader& reader, u16 fieldId) {
  std::u16string target;
  const u8* entry = FindVariableRecord(reader, fieldId, export_field_kind::kLocalLink);
  if (!entry) return target;
  const u8* data = entry + field_data::kHeadSize;
  const u8* end = reader.sectionEnd[kSecFieldDataOther];
  const u32 bytes = LoadU32(entry + field_data::kDataLength);
  if (bytes < kMinLinkTargetBytes || (end && static_cast<u64>(end - data) < bytes)) return target;
  for (u32 k = 0; k + 1 < bytes; k += 2) {
    const char16_t c = LoadU16(data + k);
    if (c == 0) break;
    target.push_back(c);
  }
  return target;
}

// The bookmark a link of the table points to: 0 when none is known.
TocLink FindLinkBookmark(const TocRecord& toc, CExport& exporter, const CStringTable& names,
                         const std::vector<std::pair<u32, u32>>& linkTargets, const CBlockReader& reader, u16 fieldId) {
  TocLink link;
  // The field tied last, whose runs go on here from the previous block.
  if (!linkTargets.empty() && linkTargets.back().first == fieldId) {
    link.nameId = linkTargets.back().second;
    link.heading = HeadingByNameId(toc, link.nameId) != nullptr;
    return link;
  }
  const std::u16string target = StoredLinkTarget(reader, fieldId);
  if (target.empty()) return link;
  if (const u32 id = names.Find(target)) {
    for (const NumberedMarker* m : toc.bookmarks) {
      if (m->ownNameId != id) continue;
      link.nameId = m->nameId;
      link.heading = true;
      return link;
    }
  }
  if (IsReservedBookmark(target) != kReservedNone) {
    CExport& root = *exporter.root;
    link.nameId = MakeBookmarkName(target, root.bookmarkNames, root.bookmarkNameCounter, false, false);
  }
  return link;
}

}  // namespace

bool BuildTocInstruction(TocRecord& toc) {
  toc.instruction.clear();
  if (!toc.range) return false;
  const u8 first = toc.range[block_named_range::kFirstLevel];
  const u8 last = toc.range[block_named_range::kLastLevel];
  const u16 options = LoadU16(toc.range + block_named_range::kOptions);
  if (first == 0 || first > last) return false;
  const u32 to = last < kTocMaxLevel ? last : kTocMaxLevel;
  const u32 from = first < to ? first : to;
  std::u16string& s = toc.instruction;
  s = u"\\o \"";
  AppendDecimal(s, from);
  s.push_back(u'-');
  AppendDecimal(s, to);
  s.push_back(u'"');
  if (options & kTocOptionLinks) s += u" \\h";
  if (options & kTocOptionPageNumbers) {
    if (!(options & kTocOptionRightAligned)) s += u" \\p \" \"";
    s += u" \\z";
  } else {
    s += u" \\n";
  }
  s += u" \\u";
  return true;
}

u32 CollectTocEntries(TocRecord& toc, CExport& exporter, CStringTable& names,
                      std::vector<std::pair<u32, u32>>& linkTargets, const CBlockReader& reader, u32 start, u32 end) {
  const u16 options = LoadU16(toc.range + block_named_range::kOptions);
  const u32 base = reader.firstPosition;

  // 1. The links of the piece and the bookmarks they point to.
  std::vector<TocLink> links;
  const u8* runs = reader.Section(kSecRuns);
  if ((options & kTocOptionLinks) && runs) {
    for (u32 i = 0; i < reader.runCount; ++i) {
      const u8* run = runs + i * char_run::kSize;
      const u16 fieldId = LoadU16(run + char_run::kFieldId);
      if (fieldId == 0 || run[char_run::kFieldKind] != export_field_kind::kLocalLink) continue;
      // Run starts are 1-based; the range counts the characters before it.
      const u32 runStart = LoadU16(run + char_run::kStart);
      const u32 runLength = LoadU16(run + char_run::kLength);
      if (runStart == 0 || runStart - 1 >= end || runStart - 1 + runLength <= start) continue;
      TocLink link = FindLinkBookmark(toc, exporter, names, linkTargets, reader, fieldId);
      if (link.nameId == 0) continue;
      if (linkTargets.empty() || linkTargets.back().first != fieldId) linkTargets.emplace_back(fieldId, link.nameId);
      link.last = runStart + runLength - 1;
      while (i + 1 < reader.runCount && LoadU16(runs + (i + 1) * char_run::kSize + char_run::kFieldId) == fieldId) {
        ++i;
        const u8* next = runs + i * char_run::kSize;
        link.last = LoadU16(next + char_run::kStart) + LoadU16(next + char_run::kLength) - 1;
      }
      links.push_back(link);
    }
  }

  // 2. One entry per paragraph of the piece.
  u32 pageRefs = 0;
  const u8* paragraphs = reader.Section(kSecParagraphs);
  const u8* extensions = reader.Section(kSecParagraphExt);
  for (u32 k = 0; paragraphs && k < reader.paragraphCount; ++k) {
    const u8* p = paragraphs + k * host_paragraph::kSize;
    const u32 pStart = LoadU16(p + host_paragraph::kStart);
    const u32 pEnd = LoadU16(p + host_paragraph::kEnd);
    if (pStart < start + 1) continue;
    TocEntry entry;
    entry.start = base + pStart;
    entry.end = base + pEnd;
    const u32 styleNumber = extensions ? ParagraphStyleNumber(extensions + k * host_paragraph_ext::kSize) : 0;
    if (const StyleTableEntry* style = exporter.StyleEntry(exporter.MapStyleNumber(styleNumber))) {
      const i32 kind = style->reservedKind;
      if (kind >= kTocEntryLevelFirst && kind <= kTocEntryTitle) entry.level = kind;
    }
    if (entry.level >= kTocEntryLevelFirst && entry.level <= kTocEntryLevelLast && pEnd > pStart) {
      for (const TocLink& link : links) {
        if (link.last < pStart || link.last >= pEnd) continue;
        entry.bookmarkId = link.nameId;
        if ((options & kTocOptionPageNumbers) && link.heading) {
          ++pageRefs;
          u32 first = pEnd;
          while (first > pStart && first - 2 <= reader.charCount && IsDecimalDigit(reader.text[first - 2])) --first;
          entry.pageStart = base + first;
        }
        break;
      }
    }
    toc.entries.push_back(entry);
    if (pEnd >= end) break;
  }
  toc.pageRefCount += pageRefs;
  return pageRefs;
}

void BuildTocMarkers(StoryState& story) {
  CExport& exporter = *story.exporter;
  CExport& root = *exporter.root;
  u32 count = 0;
  if (exporter.storyKind == kExportStoryMain && story.blocks) {
    for (u32 b = 0; b < story.blocks->Count(); ++b) {
      const CBlockReader& r = story.blocks->At(b);
      if (r.Section(kSecNamedRanges)) count += r.namedRangeCount;
    }
  }
  if (count == 0) {
    // Heading bookmarks serve only a table of contents of their story.
    for (NumberedMarker& m : story.numbered) RemoveRangeMarker(story, &m);
    return;
  }

  // The tables of the story; a piece that starts a block where the previous block's
  // last table ended, with the same identifier, goes on with that table.
  story.tocs.clear();
  story.tocs.reserve(count);  // the markers point into it
  std::vector<std::pair<u32, u32>> spans;  // per table: range start and end, story positions
  constexpr size_t kNone = ~size_t{0};
  size_t previous = kNone;
  bool previousReachedEnd = false;
  u16 previousId = 0;
  for (u32 b = 0; b < story.blocks->Count(); ++b) {
    const CBlockReader& reader = story.blocks->At(b);
    const u8* records = reader.Section(kSecNamedRanges);
    const u32 base = reader.firstPosition;
    bool reachedEnd = false;
    size_t last = kNone;
    u16 lastId = 0;
    for (u32 i = 0; records && i < reader.namedRangeCount; ++i) {
      const u8* r = records + i * block_named_range::kSize;
      const u32 start = LoadU32(r + block_named_range::kStart);
      const u32 end = LoadU32(r + block_named_range::kEnd);
      const u16 id = LoadU16(r + block_named_range::kIdentifier);
      size_t current = kNone;
      if (b > 0 && start == 0 && previousReachedEnd && id == previousId) {
        current = previous;
        if (current != kNone) {
          spans[current].second = base + end;
          if (end > start) CollectTocEntries(story.tocs[current], exporter, story.localNames, story.linkTargets, reader, start, end);
        }
      } else {
        TocRecord toc;
        toc.range = r;
        const u32 names = static_cast<u32>(reader.names.size());
        if (LoadU16(r + block_named_range::kReserved) <= names && BuildTocInstruction(toc)) {
          const u32 nameIndex = LoadU16(r + block_named_range::kNameIndex);
          if (nameIndex >= 1 && nameIndex <= names) toc.nameId = story.localNames.Intern(reader.names[nameIndex - 1]);
          toc.sdtId = ++root.markupId;
          for (const NumberedMarker& m : story.numbered)
            if ((m.number >> 16) == id) toc.bookmarks.push_back(&m);
          story.tocs.push_back(std::move(toc));
          spans.emplace_back(base + start, base + end);
          current = story.tocs.size() - 1;
          CollectTocEntries(story.tocs[current], exporter, story.localNames, story.linkTargets, reader, start, end);
        }
      }
      last = current;
      lastId = id;
      reachedEnd = end == reader.charCount;
    }
    previous = last;
    previousId = lastId;
    previousReachedEnd = reachedEnd;
  }

  // The field begins after the title paragraphs of a named table.
  u32 pageRefs = 0;
  for (size_t t = 0; t < story.tocs.size(); ++t) {
    TocRecord& toc = story.tocs[t];
    toc.fieldStart = spans[t].first;
    if (toc.nameId != 0 && toc.entries.size() >= 2) {
      for (const TocEntry& e : toc.entries) {
        if (e.level == kTocEntryTitle) continue;
        toc.fieldStart = e.start - 1;
        break;
      }
    }
    for (const TocEntry& e : toc.entries) pageRefs += e.pageStart != 0 ? 1 : 0;
  }

  // Per table a content-control pair between paragraphs, then the field's begin and end
  // runs inside them; then a PAGEREF pair around each entry's page number. Field runs
  // are written only inside paragraphs.
  story.tocMarkers.assign(4 * story.tocs.size() + 2 * pageRefs, RangeMarker{});
  RangeMarker* m = story.tocMarkers.data();
  auto make = [&](u32 kind, i32 placement, u32 position, u32 rangeStart, u32 rangeEnd, const TocRecord& toc) {
    m->kind = kind;
    m->placement = placement;
    m->position = position;
    m->rangeStart = rangeStart;
    m->rangeEnd = rangeEnd;
    m->source = &toc;
    return m++;
  };
  std::vector<RangeMarker*> order;
  for (size_t t = 0; t < story.tocs.size(); ++t) {
    const auto [start, end] = spans[t];
    order.push_back(make(marker_kind::kTocSdt, kPlaceBetween, start, start, end, story.tocs[t]));
    order.push_back(make(marker_kind::kTocSdtEnd, kPlaceBetween, end, start, end, story.tocs[t]));
  }
  for (size_t t = 0; t < story.tocs.size(); ++t) {
    const TocRecord& toc = story.tocs[t];
    const auto [start, end] = spans[t];
    // A range that takes its last paragraph's mark would end the field between
    // paragraphs; it ends before that mark instead.
    const u32 fieldEnd = !toc.entries.empty() && toc.entries.back().end == end && end > toc.fieldStart ? end - 1 : end;
    order.push_back(make(marker_kind::kTocField, kPlaceInline, toc.fieldStart, toc.fieldStart, end, toc));
    order.push_back(make(marker_kind::kTocFieldEnd, kPlaceInline, fieldEnd, toc.fieldStart, end, toc));
  }
  for (const TocRecord& toc : story.tocs) {
    for (const TocEntry& e : toc.entries) {
      if (e.pageStart == 0) continue;
      RangeMarker* begin = make(marker_kind::kTocPageRef, kPlaceInline, e.pageStart - 1, e.pageStart - 1, e.end - 1, toc);
      begin->nameId = e.bookmarkId;
      RangeMarker* close = make(marker_kind::kTocPageRefEnd, kPlaceInline, e.end - 1, e.pageStart - 1, e.end - 1, toc);
      close->nameId = e.bookmarkId;
      order.push_back(begin);
      order.push_back(close);
    }
  }
  for (RangeMarker* marker : order) InsertRangeMarker(story, marker, nullptr);
}

bool CExport::WriteTocSdt(RangeMarker& marker, DomNode* parent) {
  const auto* toc = static_cast<const TocRecord*>(marker.source);
  if (!parent || !toc) return false;
  DomNode* sdt = AppendElement(parent, ElementRow(u"sdt"), u"w", kW);
  DomNode* sdtPr = AppendElement(sdt, ElementRow(u"sdtPr"), u"w", kW);
  SetAttributeUInt(*AppendElement(sdtPr, ElementRow(u"id"), u"w", kW)->element, u"w:val", toc->sdtId);
  DomNode* part = AppendElement(sdtPr, ElementRow(u"docPartObj"), u"w", kW);
  SetAttribute(*AppendElement(part, ElementRow(u"docPartGallery"), u"w", kW)->element, u"w:val",
               u"Table of Contents");
  AppendElement(part, ElementRow(u"docPartUnique"), u"w", kW);
  currentParent = AppendElement(sdt, ElementRow(u"sdtContent"), u"w", kW);
  return true;
}

bool CExport::CloseTocSdt() {
  // Only out of a control's content: a marker whose control was never opened moves nothing.
  if (!currentParent || currentParent->elementId != ElementRow(u"sdtContent") || !currentParent->parent ||
      !currentParent->parent->parent)
    return false;
  currentParent = currentParent->parent->parent;
  return true;
}

bool CExport::WriteTocField(RangeMarker& marker, DomNode* parent) {
  const auto* toc = static_cast<const TocRecord*>(marker.source);
  if (!parent || !toc) return false;
  WriteFieldBegin(parent, kFieldBegin);
  if (!WriteInstrText(parent, u"TOC " + toc->instruction + u" ")) ThrowGeneralError();
  WriteFieldSeparate(parent);
  return true;
}

bool CExport::WriteTocPageRef(RangeMarker& marker, DomNode* parent) {
  if (!parent) return false;
  WriteFieldBegin(parent, kFieldBegin);
  const std::u16string name(root->bookmarkNames.GetString(marker.nameId));
  if (!WriteInstrText(parent, u"PAGEREF " + name + u" \\h ")) ThrowGeneralError();
  WriteFieldSeparate(parent);
  return true;
}

bool CExport::WriteTocFieldEnd(RangeMarker&, DomNode* parent) {
  if (!parent) return false;
  flags |= kExportFieldOpen;
  WriteFieldBegin(parent, kFieldEnd);
  return true;
}

}  // namespace qo
