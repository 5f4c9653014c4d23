// What the assembly of a host document reads of the import: the result holder, the
// main story's blocks, the section records, the footnotes, the object entries, the
// document data, the host window and the import's settings and shared tables. The
// import object fills one of these; the host document layer never sees the import.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/buffers.h"
#include "foundation/stringtable.h"
#include "hostdoc/blockwriter.h"
#include "hostdoc/docdata.h"
#include "hostdoc/numbersep.h"
#include "hostdoc/objectentries.h"
#include "hostdoc/records.h"
#include "hostdoc/sections.h"
#include "hostdoc/story.h"
#include "platform/winapi.h"

namespace qo {


// Flags of a footnote record.
constexpr u32 kNoteCustomMark = 0x1;
constexpr u32 kNoteReferenced = 0x2;
constexpr u32 kNoteDuplicate = 0x4;  // duplicate or invalid id
constexpr u32 kNoteXmlKept = 0x8;
constexpr u32 kNoteDropped = 0x10;   // never imported

// A footnote as the assembly sees it: its one host block once its story is closed.
struct NoteRecord {
  std::shared_ptr<TBlock> block;
  u64 blockSize = 0;  // the block's byte size
  u32 id = 0;
  u32 flags = 0;
};

struct AssemblyContext {
  AssemblyContext() = default;
  AssemblyContext(const AssemblyContext&) = delete;
  AssemblyContext& operator=(const AssemblyContext&) = delete;

  // The first record with that id not marked duplicate; null when there is none.
  NoteRecord* FindNote(u32 id);

  CGlobalMem result;  // the finished host document
  u16 interfaceVersion = kHostDocVersion;
  std::vector<std::shared_ptr<TBlock>> mainBlocks;
  std::vector<SectionRecord> sections;
  u32 currentSection = 0;  // 0-based into sections
  std::vector<NoteRecord> notes;
  u32 liveNoteCount = 0;
  std::vector<std::shared_ptr<COleObject>> pendingOleObjects;
  ObjectEntryList objectEntries;
  CDocData docData;
  HWND hostWindow = nullptr;  // the handle FilterSettings names; null without one
  u32 textWidth = 0;          // twips
  bool evenAndOddHeaders = false;
  u32 producerFlags = 0;
  u16 blockFlags = kImportSectionFlags;    // F that every block carries
  u16 blockFlags2 = kImportSectionFlags2;  // G likewise
  CStringTable names;         // the shared name table
  CStringTable editorNames;   // editors of permissions
  CStringTable userNames;
  CStringTable commentTexts;
  // Formula, name and number-format texts of cells, the formulas included: a cell's
  // ids are resolved through this one table.
  CStringTable cellTexts;
  NumberSeparators separators;
  // The two object string tables: names, and descriptions (signature-line texts).
  CStringTable objectNames;
  CStringTable objectDescriptions;
  u32 options = 0;  // the caller's option word (ZV_FS_ bits)
  u32 dpiX = 96, dpiY = 96;  // the host window's, 96 without one
  // The import's object code; null while it has none (a story with objects is then an
  // internal failure, code 9).
  IBlockObjectWriter* objectWriter = nullptr;
  // The text-frame measurement sent its once-per-import message to the host window.
  bool framesPrepared = false;
  // Limits the placeholder widths of a text frame's block to a width (the import's
  // form-field code); null: they stay as they are.
  std::function<void(TBlock& block, u32 maxWidth)> limitPlaceholderWidths;
};

// What the block writer reads of the context: the block flags, the tables, the number
// separators and the object code. Valid while the context lives.
BlockWriteContext MakeBlockWriteContext(AssemblyContext& context);
// What settling the sections reads of it. A kind's blocks are finished as a story
// other than the main one, their page items going to the section's lists, which the
// header and footer placement then sizes and places.
SectionContext MakeSectionContext(AssemblyContext& context);

// The import's object-entry operations at assembly and while the main story is edited.
// The caller says whether the deletion is in the main story; the editable ranges of
// the document data move first.
void AddObjectEntry(AssemblyContext& context, const CByteBuffer& record);
void ShiftObjectsOnCharInsert(AssemblyContext& context, u32 p);
void ShiftObjectsOnCharDelete(AssemblyContext& context, u32 p, bool mainStory);
void ShiftObjectsOnRangeDelete(AssemblyContext& context, u32 from, u32 to, bool mainStory);

}  // namespace qo
