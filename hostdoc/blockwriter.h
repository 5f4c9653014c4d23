// The block writer: a closed story becomes one or more host blocks (qo::TBlock), each
// sized before it is written and written through a cursor that must end exactly there.
// Also the table-cell formulas a story reads when a cell's text closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hostdoc/numbersep.h"
#include "hostdoc/records.h"
#include "hostdoc/story.h"

namespace qo {

class CStringTable;

// What the writer asks of the import's object code (object records at a character of
// the text, form 0).
class IBlockObjectWriter {
 public:
  virtual ~IBlockObjectWriter() = default;
  // One record's bytes, head included, in head form 0 (20 bytes, at a character), 1 (a
  // 60-byte frame record) or 2 (a 36-byte page item); 0 when its kind has no record.
  virtual u32 MeasureObjectRecord(CObject& object, u32 form) = 0;
  // Writes the record measured above at record (for forms 1 and 2 the caller laid out
  // the head); the end.
  virtual u8* WriteObjectRecord(u8* record, CObject& object, u32 form) = 0;
  // The bytes of the objects' form-0 records; empty entries count 0. Summed in 64 bits:
  // one small part may be named by thousands of pictures.
  virtual u64 MeasureObjectRecords(std::vector<std::shared_ptr<CObject>>& objects) = 0;
  // Writes the records measured above from out; the end.
  virtual u8* WriteObjectRecords(u8* out, std::vector<std::shared_ptr<CObject>>& objects) = 0;
  // One 42-byte BlockObjectExt per entry from out (zeroed by the writer); the end.
  virtual u8* WriteObjectExtensions(u8* out, std::vector<std::shared_ptr<CObject>>& objects) = 0;
  // Renames the objects' two string ids into the block's names, once per object.
  virtual void RemapObjectStrings(std::vector<std::shared_ptr<CObject>>& objects, CStringTable& blockNames) = 0;
};

// The import's state the writer reads. The assembly fills it from the import object;
// a missing table counts as empty (its ids give no name).
struct BlockWriteContext {
  u16 sectionFlags = kImportSectionFlags;
  u16 sectionFlags2 = kImportSectionFlags2;
  const CStringTable* sharedNames = nullptr;   // numbering texts and fonts of paragraph formats
  const CStringTable* editorNames = nullptr;   // editors of permissions
  const CStringTable* userNames = nullptr;     // authors of revisions and comments
  const CStringTable* commentTexts = nullptr;  // the plain text of comments
  // Formula, name and number-format texts of cells. The cell formulas are interned here
  // too: a cell's three ids are resolved through this one table.
  CStringTable* cellTexts = nullptr;
  NumberSeparators separators;
  // Null: a story with objects is an internal failure (code 9).
  IBlockObjectWriter* objects = nullptr;
};

using BlockList = std::vector<std::shared_ptr<TBlock>>;

// Appends the story's blocks in order: one for at most 20000 characters (the closing
// one included), else the story is cut at table boundaries, row ends and paragraph ends.
void ConvertStoryToBlocks(StoryBuilder& story, BlockList& blocks, const BlockWriteContext& context);
// Writes the whole builder as one block and appends it.
void WriteStoryBlock(StoryBuilder& story, BlockList& blocks, const BlockWriteContext& context);

// The direction bits (kCellRefersAbove ...) that a formula such as SUM(ABOVE) names.
u32 ParseTableFormula(const std::u16string& expression);

}  // namespace qo
