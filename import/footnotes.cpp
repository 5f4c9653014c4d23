// Footnotes: the footnotes part read ahead and kept as XML per note, the references of
// the main text, the referenced notes imported as stories of their own after the main
// document, and the numbering properties of w:footnotePr. Endnotes are never read.
#include "foundation/errors.h"
#include "import/import.h"
#include "import/numberformats.h"
#include "markup/corenames.h"

namespace qo {

namespace {

// Turns footnotes into stories in two stages, with the main text read in between. ReadNotesParts
// files the notes, OnNoteReference marks the ones the text uses, CountMainNoteEntries settles
// whether any are needed, and ImportNotes parses the kept XML twice, a prescan and then the story.
// The vectors assembly.notes and noteSources run in parallel, noteIndexById maps an id to a
// position in both, and currentNote is the position being worked on or -1. liveNoteCount tracks
// the notes not dropped, and zero skips the later work.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

constexpr u32 kNotesPass = 18;
constexpr i32 kRelsFootnotes = 1;
constexpr u32 kNoStory = 0xFFFFFFFF;
constexpr u32 kInvalidNoteId = 0xFFFFFFFF;
constexpr u32 kLastNoteStart = 65534;

constexpr const char16_t* kNoteTypes[] = {u"continuationNotice", u"continuationSeparator", u"normal", u"separator"};
static_assert(IsStrictlySorted(kNoteTypes, 4));
// The position of "normal" in the sorted table above; a type added before it must move this
// number.
constexpr i32 kNoteTypeNormal = 2;

bool IsWord(const ElementFrame& f) { return IsWordNamespace(f.namespaceRow); }

}  // namespace

// ---- the part, pass 18

void CImport::ReadNotesParts() {
  CheckNoParse();
  const PartEntry& entry = parts[part_entry::kFootnotes];
  if (entry.name.empty()) return;
  storyKind = kStoryNote;
  Part part;
  if (OpenPart(entry.name, part)) {
    std::vector<u8> xml;
    ReadPartBytes(part, xml);
    ParsePart(xml, kNotesPass, AsChildHandler(&CImport::OnNotesRoot));
  }
  // A part that holds nothing but separators, or that could not be opened, leaves no live note,
  // and its records are let go.
  if (assembly.liveNoteCount == 0) ReleaseNotes();
  storyKind = kNoStory;
}

void CImport::OnNotesRoot() {
  const ElementFrame& f = CurrentFrame();
  // The flag lets one root element through per parse.
  if (!IsWord(f) || f.elementRow != Row(u"footnotes") || (eventFlags & kEventRootAccepted)) return;
  eventFlags |= kEventRootAccepted;
  // Read past, so that the declarations are in scope for every note's capture.
  while (NextAttribute()) {
  }
  InstallChildHandlers(AsChildHandler(&CImport::OnNoteRoot), AsEndHandler(&CImport::EndNotesRoot));
}

// Leaves no note current, so that TakeFootnoteXml and TakeNoteBlocks have nothing to file under.
void CImport::EndNotesRoot(u32) { currentNote = -1; }

// Serves as the note handler for three passes. The notes pass records the note; the prescan and
// story passes run over the XML of the one note in currentNote, and kEventBodySeen stops a second
// footnote element from being read in the same parse.
void CImport::OnNoteRoot() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f) || f.elementRow != Row(u"footnote")) return;
  if (pass == kNotesPass) {
    BeginKeptNote();
    return;
  }
  if (currentNote < 0 || (eventFlags & kEventBodySeen)) return;
  eventFlags |= kEventBodySeen;
  NoteSource& source = noteSources[static_cast<size_t>(currentNote)];
  // The section where the main text referred to the note, as OnNoteReference stored it.
  currentSectionIndex = source.sectionIndex;
  if (pass == import_pass::kPrescan) {
    UpdateTextAreaWidth();
    tablePrescans.clear();
    currentTablePrescan = -1;
    prescanTableDepth = 0;
    InstallChildHandlers(AsChildHandler(&CImport::PrescanBlockContent), AsEndHandler(&CImport::EndNotePrescan));
    return;
  }
  // The story pass takes over the tables and end ordinal that EndNotePrescan saved, so the prescan
  // of the same note must come first.
  tablePrescans = std::move(source.tablePrescans);
  source.tablePrescans.clear();
  storyEndOrdinal = source.endOrdinal;
  paragraphState = 0;
  ResetStoryFormatting();
  // Host field ids run on from the note before.
  const u32 counter = fieldCounter;
  NewStory();
  fieldCounter = counter;
  InstallChildHandlers(AsChildHandler(&CImport::OnStoryBlockContent), AsEndHandler(&CImport::EndNoteStory));
}

void CImport::BeginKeptNote() {
  const size_t place = assembly.notes.size();
  // Both vectors grow for dropped notes as well, otherwise their positions would drift apart.
  assembly.notes.emplace_back();
  noteSources.emplace_back();
  currentNote = static_cast<i32>(place);
  i32 type = kNoteTypeNormal;
  bool idGiven = false;
  i32 id = 0;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.attributeRow == Attr(u"type")) {
      // An unknown type gives no match and so differs from normal: the note is dropped just like a
      // separator. A note without a type attribute stays normal.
      type = FindKeywordN(a.value, kNoteTypes, 4, false);
    } else if (a.attributeRow == Attr(u"id")) {
      idGiven = ParseInteger(a.value, &id);
    }
  }
  NoteRecord& note = assembly.notes[place];
  if (type != kNoteTypeNormal) note.flags |= kNoteDropped;
  // The first note with an id owns it, even if that note is a dropped separator. A later one with
  // the same id, or one without a readable id, is dropped and cannot be found by reference.
  if (idGiven && !FindNote(static_cast<u32>(id))) {
    note.id = static_cast<u32>(id);
    noteIndexById.emplace(note.id, static_cast<u32>(place));
  } else {
    note.id = kInvalidNoteId;
    note.flags |= kNoteDuplicate | kNoteDropped;
  }
  if (!(note.flags & kNoteDropped)) {
    ++assembly.liveNoteCount;
    // A dropped note's markup would be discarded at once: it is not captured.
    if (!Capturing()) eventFlags |= kEventCaptureRequest;
  }
  // With no child handler the content goes unread in this pass; it is wanted as captured XML.
  InstallChildHandlers(nullptr, &SaxReadingCore::RestoreParentHandler);
}

// The statistics count each capture delivered, before the checks that may discard it.
void CImport::TakeFootnoteXml(std::u16string&& xml) {
  if (hooks.statistics) {
    hooks.statistics->noteMarkupUnits += xml.size();
    ++hooks.statistics->noteCaptures;
  }
  if (currentNote < 0) return;
  NoteRecord& note = assembly.notes[static_cast<size_t>(currentNote)];
  if (note.flags & kNoteDropped) return;
  noteSources[static_cast<size_t>(currentNote)].xml = std::move(xml);
  note.flags |= kNoteXmlKept;
}

// Dropped notes are found too, so callers test the flag themselves. The pointer leads into
// assembly.notes and holds until that vector grows or is cleared.
NoteRecord* CImport::FindNote(u32 id) {
  const auto at = noteIndexById.find(id);
  if (at == noteIndexById.end() || at->second >= assembly.notes.size()) return nullptr;
  return &assembly.notes[at->second];
}

// Clears the records, sources and id map together, since positions in one mean nothing without the
// others.
void CImport::ReleaseNotes() {
  assembly.notes.clear();
  noteSources.clear();
  noteIndexById.clear();
  assembly.liveNoteCount = 0;
  currentNote = -1;
}

// ---- references in the main text

void CImport::OnNoteReference() {
  // Only in the main story: a note's own story must keep its note to close into.
  if (storyKind != kStoryMain) return;
  currentNote = -1;
  bool custom = false;
  bool idGiven = false;
  i32 id = 0;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.attributeRow == Attr(u"customMarkFollows")) {
      ParseOnOff(a.value, &custom);
    } else if (a.attributeRow == Attr(u"id")) {
      idGiven = ParseInteger(a.value, &id);
    }
  }
  // Without a readable id nothing is written to the story, and the same goes for an unknown or
  // dropped note.
  if (!idGiven) return;
  NoteRecord* note = FindNote(static_cast<u32>(id));
  if (!note || (note->flags & kNoteDropped)) return;
  // The pointer's distance from the start of assembly.notes is the note's position, which serves
  // for noteSources as well. If a note is referred to twice, the later section wins.
  noteSources[static_cast<size_t>(note - assembly.notes.data())].sectionIndex = currentSectionIndex;
  // The old custom-mark bit is cleared first so that the latest reference decides it.
  note->flags = (note->flags & ~kNoteCustomMark) | (custom ? kNoteCustomMark : 0) | kNoteReferenced;
  StoryBuilder& s = *story;
  // Taken before the append, so that the entry spans just the text added for this reference.
  const u32 start = s.TextLength();
  AppendStoryChar(SelectFontForChar(u'1'), flush_kind::kNoteReference);
  s.noteEntries.push_back(MakeNoteEntry(start, s.TextLength(), note->id));
}

void CImport::DropNoteReference(u32 noteId) {
  NoteRecord* note = FindNote(noteId);
  // A second call for the same note stops here, so the live count is lowered once per note.
  if (!note || (note->flags & kNoteDropped)) return;
  note->flags = (note->flags & ~kNoteReferenced) | kNoteDropped;
  if (assembly.liveNoteCount > 0) --assembly.liveNoteCount;
}

void CImport::CountMainNoteEntries() {
  if (assembly.liveNoteCount == 0) return;
  if (story->noteEntries.empty()) {
    // Notes exist but the finished main story refers to none; the zero makes ImportNotes return at
    // once.
    assembly.liveNoteCount = 0;
  } else {
    story->forceNoteSection = 1;
  }
}

// ---- the note stories, after the main document

void CImport::ImportNotes() {
  if (assembly.liveNoteCount == 0) {
    storyKind = kNoStory;
    return;
  }
  CheckNoParse();
  storyKind = kStoryNote;
  const PartEntry& entry = parts[part_entry::kFootnotes];
  // Relationship ids are local to a part, so those of the footnotes part must be loaded before its
  // notes are parsed.
  if (relsPart != kRelsFootnotes) ReadPartRelationships(entry.name, kRelsFootnotes);
  // Set once before the loop; OnNoteRoot and EndNoteStory carry the counter from note to note.
  fieldCounter = hooks.firstFieldCounter;
  for (size_t i = 0; i < assembly.notes.size(); ++i) {
    if (assembly.notes[i].flags & kNoteDropped) continue;
    NoteSource& source = noteSources[i];
    if (assembly.notes[i].flags & kNoteReferenced) {
      currentNote = static_cast<i32>(i);
      // Moved to a local that outlives both parses and is freed at the end of this round.
      const std::u16string xml = std::move(source.xml);
      source.xml.clear();
      ParseNoteXml(xml, import_pass::kPrescan);
      // Tested again because the parse just done can change the count. Breaking out still runs the
      // resets after the loop.
      if (assembly.liveNoteCount == 0) break;
      ParseNoteXml(xml, import_pass::kStory);
      assembly.notes[i].flags &= ~kNoteXmlKept;
      source.tablePrescans.clear();
    } else {
      // A note nobody refers to is dropped here, and its markup is freed without being parsed.
      assembly.notes[i].flags |= kNoteDropped;
      source.xml.clear();
      source.tablePrescans.clear();
      if (assembly.liveNoteCount > 0 && --assembly.liveNoteCount == 0) {
        // This empties noteSources, which leaves source dangling, so the loop must end right after
        // it.
        ReleaseNotes();
        break;
      }
    }
  }
  currentSectionIndex = 0;
  currentNote = -1;
  fieldCounter = 0;
  storyKind = kNoStory;
}

// Each call is a complete parse of one note; the pass number tells OnNoteRoot which branch to
// take.
void CImport::ParseNoteXml(const std::u16string& xml, u32 passNumber) {
  BeginParse(passNumber, AsChildHandler(&CImport::OnNoteRoot));
  ParseWithSaxReader(xml);
}

void CImport::EndNotePrescan(u32 atDepth) {
  // Finishes the prescan before its results are moved into the note's source for the story pass.
  PrescanStoryEnd(atDepth);
  if (currentNote < 0) return;
  NoteSource& source = noteSources[static_cast<size_t>(currentNote)];
  source.endOrdinal = storyEndOrdinal;
  source.tablePrescans = std::move(tablePrescans);
  tablePrescans.clear();
}

void CImport::EndNoteStory(u32 atDepth) {
  OnStoryEnd(atDepth);
  // Read after OnStoryEnd, so any ids used there are counted, and put back after CloseStory so
  // that the next note goes on from them.
  const u32 counter = fieldCounter;
  CloseStory();
  fieldCounter = counter;
}

// Without a current note the blocks stay with the caller. Otherwise the first block moves into the
// note record and any others are left in the list.
void CImport::TakeNoteBlocks(BlockList& blocks) {
  if (currentNote < 0 || blocks.empty()) return;
  NoteRecord& note = assembly.notes[static_cast<size_t>(currentNote)];
  note.block = std::move(blocks.front());
  note.blockSize = note.block ? note.block->bytes.size : 0;
}

// ---- numbering properties

void CImport::OnNotePropsInSettings() { ReadNoteProperty(footnoteProperties); }

void CImport::OnNotePropsInSection() {
  // Outside a section record the property is ignored.
  if (SectionRecord* s = CurrentSection()) ReadNoteProperty(s->noteProperties);
}

// A value that cannot be read or is not in its table leaves the earlier setting in place. The
// number format is handled first because it fetches its own value.
void CImport::ReadNoteProperty(NoteProperties& into) {
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"numFmt")) {
    const u32 format = ReadValNumberFormat(*this);
    if (format != kNoNumberFormat) into.numberFormat = format;
    return;
  }
  if (row != Row(u"numStart") && row != Row(u"numRestart") && row != Row(u"pos")) return;
  if (!FindValIn(f.namespaceRow)) return;
  const std::u16string& value = attributeCursor.value;
  if (row == Row(u"numStart")) {
    i32 start = 0;
    if (ParseInteger(value, &start)) into.startNumber = static_cast<u32>(start);
  } else if (row == Row(u"numRestart")) {
    const i32 rule = FindKeywordN(value, NoteRestartTable, kNoteRestartRows, false);
    if (rule >= 0) into.restart = static_cast<u32>(rule);
  } else {
    const i32 position = FindKeywordN(value, NotePositionTable, kNotePositionRows, false);
    if (position >= 0) into.position = static_cast<u32>(position);
  }
}

void CImport::ApplyNoteNumbering(const NoteProperties& record) {
  CDocData& d = assembly.docData;
  const i32 start = static_cast<i32>(record.startNumber);
  // A start outside 1 to 65534 is stored as 1. A negative start kept as unsigned turns negative
  // again in the cast above, so -3 also gives 1, while 65534 is kept.
  StoreU16(d.tail.data() + doc_data::kTailNoteStart,
           start >= 1 && start <= static_cast<i32>(kLastNoteStart) ? static_cast<u32>(start) : 1);
  d.tail[doc_data::kTailNoteNumberStyle] = PageNumberStyle(HostNumberFormatCode(record.numberFormat));
}

}  // namespace qo
