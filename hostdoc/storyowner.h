// What a story builder asks of the import that owns it: the current story kind, the
// shared name tables, and the import's own position lists that follow a deletion.
#pragma once

#include "platform/winapi.h"

namespace qo {

class CStringTable;
struct BlockWriteContext;

class IStoryOwner {
 public:
  virtual ~IStoryOwner() = default;

  // The story kind at the time a builder is made: 0 main text, 1 note, 2 header or
  // footer, 4 comment, 6 and 7 text boxes.
  virtual u32 CurrentStoryKind() const = 0;
  // The import's bookmark names (ids held by open bookmarks).
  virtual CStringTable& BookmarkNames() = 0;
  // The import's editor names (ids held by range permissions).
  virtual CStringTable& EditorNames() = 0;
  // A note reference character was deleted: the note is no longer referenced.
  virtual void DropNoteReference(u32 noteId) = 0;
  // The characters from..to (story positions) were deleted.
  virtual void ShiftFieldPositionsOnDelete(u32 from, u32 to) = 0;
  virtual void ShiftObjectsOnRangeDelete(u32 from, u32 to) = 0;
  // The import's name tables and number separators that a cell's formula is read with;
  // null while the import has none (the formula is then left in the cell's text).
  virtual const BlockWriteContext* BlockContext() const { return nullptr; }
};

}  // namespace qo
