// The footnotes part: the two separator notes, then one w:footnote per host footnote,
// each note's block written by the story writer as a story of its own.
#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

namespace {

const char16_t* const kW = NamespaceTable[kNsW].uri;
constexpr u32 kRowFootnotes =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml");
constexpr u32 kFootnoteObjects = 2;  // the story object list of the footnotes
constexpr i32 kSeparatorId = -1;
constexpr i32 kContinuationSeparatorId = 0;

// A separator note: one paragraph without spacing after it, holding the separator run.
void WriteSeparator(DomNode* root, const char16_t* type, i32 id, u32 contentRow) {
  DomNode* note = AppendElement(root, ElementRow(u"footnote"), u"w", kW);
  SetAttribute(*note->element, u"w:type", type);
  SetAttributeInt(*note->element, u"w:id", id);
  DomNode* p = AppendElement(note, ElementRow(u"p"), u"w", kW);
  DomNode* pPr = AppendElement(p, ElementRow(u"pPr"), u"w", kW);
  DomNode* spacing = AppendElement(pPr, ElementRow(u"spacing"), u"w", kW);
  SetAttribute(*spacing->element, u"w:after", u"0");
  SetAttribute(*spacing->element, u"w:line", u"240");
  SetAttribute(*spacing->element, u"w:lineRule", u"auto");
  AppendElement(AppendElement(p, ElementRow(u"r"), u"w", kW), contentRow, u"w", kW);
}

}  // namespace

void CExport::WriteFootnotesPart() {
  if (footnoteRecords.empty()) {
    storyKind = kExportStoryMain;
    return;
  }
  if (!package) ThrowGeneralError();
  // The story kind and the read limit go back whichever way the notes end.
  struct NotesScope {
    CExport& x;
    const u8* documentEnd;
    ~NotesScope() {
      x.storyKind = kExportStoryMain;
      x.documentEnd = documentEnd;
    }
  } scope{*this, documentEnd};
  storyKind = kExportStoryFootnotes;
  auto tree = CreatePart(u"/word/footnotes.xml", kRowFootnotes, nullptr);
  if (!tree) return;
  std::vector<u32> namespaces;
  BuildRootNamespaces(namespaces);
  BeginPartRoot(*tree, ElementRow(u"footnotes"), u"w", kW, namespaces, kRootIgnorable);
  DomNode* root = &tree->root;
  WriteSeparator(root, u"separator", kSeparatorId, ElementRow(u"separator"));
  WriteSeparator(root, u"continuationSeparator", kContinuationSeparatorId, ElementRow(u"continuationSeparator"));

  // The main text numbered its references in this order: the k-th note gets id k.
  noteNumber = 0;
  for (const u8* record : footnoteRecords) {
    DomNode* note = AppendElement(root, ElementRow(u"footnote"), u"w", kW);
    SetAttributeUInt(*note->element, u"w:id", ++noteNumber);
    const u32 payload = LoadU32(record + block_note::kDataLength);
    documentEnd = scope.documentEnd;
    const u8* block = payload != 0 ? PrepareNoteBlock(record + block_note::kHeadSize, payload) : MakeEmptyNoteBlock();
    // The note's block lies in the scratch buffer: it is read within its own bytes.
    documentEnd = noteBuffer.data + noteBuffer.size;
    BeginStory(block, 1, nullptr, nullptr);
    // The reader's text repair took the mark in front for a stray non-character.
    if (storyBlocks && storyBlocks->Count() != 0) {
      CBlockReader& r = storyBlocks->At(0);
      if (r.charCount != 0 && r.text == r.textStore.data()) r.textStore[0] = host_char::kNoteReference;
    }
    WriteStory(note, kFootnoteObjects, 0, 0xFFFFFFFF);
    EndStory(note);
  }
  documentEnd = scope.documentEnd;
  noteBuffer.Resize(0, u32{0});
  tree->Finish();
}

}  // namespace qo
