// The object pre-pass: every host object record of the document (document frame,
// headers and footers, footnotes, main text, text frames) becomes an export record in
// the story object lists before any story is written.
#include <algorithm>
#include <sstream>

#include "export/exporter.h"
#include "export/objects/hostobjects.h"
#include "foundation/errors.h"
#include "hostdoc/cursor.h"
#include "hostdoc/objectrecord.h"
#include "hostdoc/template.h"
#include "platform/bytes.h"
#include "platform/utf.h"

namespace qo {

namespace {

// Walks the host document's object tables story by story and files a record for each entry it
// keeps, extracting pictures, data parts and OLE embeddings on the way. CollectObjects sets the
// story order and ends with numbering. The work is done in CollectStoryObjects, which reads one
// table of one block and is called directly or through CollectBlockObjects for a run of blocks. A
// text frame leads back into CollectBlockObjects for its own blocks, one level deep. Names,
// descriptions and the stacking flag are kept on the root export, while documentEnd is the read
// limit that nested walks narrow for a time.
constexpr u32 kTableCharacter = object_form::kAtCharacter;
constexpr u32 kTableFrame = object_form::kFrame;
constexpr u32 kTablePageItem = object_form::kPageItem;
// Where each head form keeps its payload length.
constexpr size_t kPayloadLengthAt[object_form::kCount] = {block_object::kDataLength, block_frame::kDataLength,
                                                         page_item::kBodyBytes};
// Story kinds of the collection: the export's three and a text frame's.
constexpr u32 kStoryFrame = 6;
// Slots count from 0, so within a section 5 is the highest accepted. Stories that belong to no
// section pass slot -1 and section number 0.
constexpr i32 kLastSlot = 5;

constexpr u16 kHostPicture = 0x8000;
constexpr u16 kHostOle = 0x8001;
constexpr u16 kHostTextFrame = kKindTextFrame;
constexpr u16 kHostChart = 0x8009;
constexpr u16 kHostBarcode = 0x8010;
constexpr u16 kHostDrawing = 0x8011;
constexpr u16 kHostSignature = 0x8018;

// The read limit goes back whichever way a nested walk ends.
struct LimitScope {
  CExport& x;
  const u8* saved;
  // The old limit is taken before the body overwrites it, so scopes can nest and unwind in reverse
  // order, also when a bad read throws.
  LimitScope(CExport& exporter, const u8* limit) : x(exporter), saved(exporter.documentEnd) { x.documentEnd = limit; }
  ~LimitScope() { x.documentEnd = saved; }
};

// The record for a host kind; bare heads keep their place only.
ObjectPtr MakeRecord(u16 kind, bool frameAllowed, bool& nested) {
  // A text frame gets a full CEFrame only where the story kind allows it and the walk is not
  // already inside a frame. Elsewhere it becomes a bare head, and that is what stops the recursion
  // after one level. Unknown kinds get a bare head too.
  switch (kind) {
    case kHostPicture:
    case kHostChart:
    case kHostBarcode:
    case kHostDrawing:
    case kHostSignature:
      return ObjectPtr(new CEObject(kind));
    case kHostOle:
      return ObjectPtr(new CEOleObject());
    case kHostTextFrame:
      if (frameAllowed && !nested) return ObjectPtr(new CEFrame());
      nested = true;
      return ObjectPtr(new CEObjectHead());
    default:
      return ObjectPtr(new CEObjectHead());
  }
}

std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) AppendUtf8(out, c);  // names are shown, never parsed back
  return out;
}

void Describe(std::ostringstream& out, const char* listName, const ObjectList& list, const CStringTable& names,
              const std::string& indent) {
  for (size_t i = 0; i < list.size(); ++i) {
    const CEObjectHead& r = *list[i];
    out << indent << listName << '[' << i << "] kind=0x" << std::hex << r.hostKind << std::dec
        << " record=" << r.recordKind << " anchor=" << r.anchorKind << " section=" << r.section << " slot=" << r.slot
        << " position=" << r.position << " nameId=" << r.nameId << " name=" << Narrow(names.GetString(r.nameId))
        << " z=" << r.zValue;
    // The casts below rely on recordKind matching the class that MakeRecord built, which is why
    // CollectStoryObjects restores that field after copying the head.
    if (r.recordKind == record_kind::kPicture || r.recordKind == record_kind::kSignatureLine) {
      const auto& o = static_cast<const CEObject&>(r);
      // A picture may carry a chain of fallback records; the first pass prints the object itself
      // and the later ones its fallbacks, until the link is null.
      for (const CEObject* x = &o; x; x = x->fallback) {
        if (x != &o) out << " fallback:";
        out << " picture=" << Narrow(x->picturePart.fullName) << " type=" << x->contentType
            << " rel=" << x->partIds[0];
      }
      out << " data=" << Narrow(o.dataPart.fullName) << " dataRel=" << o.partIds[1]
          << " blob=" << (o.dataBlob ? 1 : 0);
    } else if (r.recordKind == record_kind::kOleObject) {
      const auto& o = static_cast<const CEOleObject&>(r);
      out << " preview=" << Narrow(o.previewPart.fullName) << " rel=" << o.partIds[0]
          << " embedding=" << Narrow(o.embeddingPart.fullName) << " embeddingRel=" << o.partIds[1];
    }
    out << '\n';
    if (r.recordKind == record_kind::kTextFrame)
      Describe(out, "frame.char", static_cast<const CEFrame&>(r).characterObjects, names, indent + "  ");
  }
}

// Character objects keep the order in which they are read. Frames and page items are inserted in
// sorted place, but only from firstIndex on, so records filed by earlier stories stay ahead of
// them.
void File(ObjectList& list, u32 firstIndex, u32 tableKind, ObjectPtr record) {
  if (tableKind == kTableCharacter) list.push_back(std::move(record));
  else InsertObjectSorted(list, firstIndex, std::move(record));
}

}  // namespace

void CExport::CollectObjects() {
  const u8* items = objectRecordCount != 0 ? header + objectRecordOffset : nullptr;
  PrepareDocumentFrame(items, objectRecordCount);
  // The document frame's pictures are the frame's own: its nested writer takes them.
  if (documentFrame.firstBlock && documentFrame.blockCount != 0) {
    // A document frame with a size of its own is read within its own bytes; with size 0 the limit
    // of the whole document stays in force.
    const u8* end = documentFrame.documentSize != 0 ? documentFrame.document + documentFrame.documentSize : documentEnd;
    LimitScope scope(*this, end);
    // With nested set and no paragraph list, only the character objects of the frame's blocks are
    // gathered, and a text frame among them keeps its place as a bare head.
    CollectBlockObjects(documentFrame.firstBlock, documentFrame.blockCount, documentFrame.characterObjects, nullptr,
                        kStoryFrame, true, nullptr, 0);
  }

  ObjectList& hfCharacters = characterObjects[kObjectListHeaderFooter];
  ObjectList& hfParagraphs = paragraphObjects[kObjectListHeaderFooter];
  for (u32 n = 1; n <= sectionCount; ++n) {
    for (u32 k = 0; k < slot::kCount; ++k) {
      const HeaderFooterSlot& sl = sections[n - 1].slots[k];
      if (!sl.story) continue;
      // A blank slot's block is the template, which lies outside the host document.
      const bool blank = sl.story == EmptyBlockTemplate();
      CBlockReader reader;
      reader.SetLimit(blank ? EmptyBlockTemplate() + kEmptyBlockSize : documentEnd, kResultBadInput);
      reader.Parse(sl.story, kParseNames);
      // Taken once per slot, before the frame and page item passes, so both sort into the same
      // stretch of the list. If earlier slots left 4 records, this slot's start at index 4 and
      // cannot move in among them.
      const u32 firstIndex = static_cast<u32>(hfParagraphs.size());
      const i32 slotIndex = static_cast<i32>(k);
      CollectStoryObjects(&reader, hfCharacters, 0, n, kExportStoryHeaderFooter, slotIndex, kTableCharacter, false,
                          nullptr, 0);
      CollectStoryObjects(&reader, hfParagraphs, firstIndex, n, kExportStoryHeaderFooter, slotIndex, kTableFrame,
                          false, nullptr, 0);
      // Page items come from the slot and not from its block, but the reader is still passed
      // because the item offsets are worked out with the slot's block.
      CollectStoryObjects(&reader, hfParagraphs, firstIndex, n, kExportStoryHeaderFooter, slotIndex, kTablePageItem,
                          false, sl.objects, sl.objectCount);
    }
  }

  for (const u8* record : footnoteRecords) {
    const u32 payload = LoadU32(record + block_note::kDataLength);
    // A note without payload has no block to parse. For the others the limit is the end of the
    // note's own payload, so a damaged note cannot read into the next record.
    if (payload == 0) continue;
    const u8* block = record + block_note::kHeadSize;
    CBlockReader reader;
    reader.SetLimit(block + payload, kResultBadInput);
    reader.Parse(block, kParseNames);
    CollectStoryObjects(&reader, characterObjects[kObjectListFootnotes], 0, 0, kExportStoryFootnotes, -1,
                        kTableCharacter, false, nullptr, 0);
  }

  // The main text comes last, and its page items are the same records that PrepareDocumentFrame
  // was given above.
  CollectBlockObjects(header + firstBlockOffset, blockCount, characterObjects[kObjectListMain],
                      &paragraphObjects[kObjectListMain], kExportStoryMain, false, items, objectRecordCount);
  NumberObjects();
}

void CExport::CollectBlockObjects(const u8* firstBlock, u32 count, ObjectList& characterList,
                                  ObjectList* paragraphList, u32 kind, bool nested, const u8* items, u32 itemCount) {
  // Measured before the first block, so frames from all blocks of the run and the page items after
  // them are sorted as one group.
  const u32 firstIndex = paragraphList ? static_cast<u32>(paragraphList->size()) : 0;
  if (firstBlock && count != 0) {
    CBlockList blocks;
    blocks.Build(firstBlock, count, kParseNames, documentEnd, kResultBadInput);
    for (CBlockReader* r = blocks.First(); r; r = blocks.Next()) {
      CollectStoryObjects(r, characterList, 0, 0, kind, -1, kTableCharacter, nested, nullptr, 0);
      if (!nested && paragraphList)
        CollectStoryObjects(r, *paragraphList, firstIndex, 0, kind, -1, kTableFrame, nested, nullptr, 0);
    }
  }
  // Page items belong to the document and not to a block, so they are read once after the block
  // loop, with a null block. This also works when the run has no blocks.
  if (!nested && itemCount != 0 && paragraphList)
    CollectStoryObjects(nullptr, *paragraphList, firstIndex, 0, kind, -1, kTablePageItem, nested, items, itemCount);
}

void CExport::CollectStoryObjects(const CBlockReader* block, ObjectList& list, u32 firstIndex, u32 sectionNumber,
                                  u32 kind, i32 slot, u32 tableKind, bool nested, const u8* items, u32 itemCount) {
  // The table kind indexes the head size and payload length arrays, so a larger value must not get
  // further. Inside a frame only the character table is read.
  if (tableKind > kTablePageItem || (nested && tableKind != kTableCharacter)) return;
  // A nested export shares the root's name table and counter, which keeps object names unique over
  // the whole output and not just within one export.
  CExport& top = *root;

  const u8* entries = nullptr;
  const u8* end = documentEnd;
  const u8* extension = nullptr;
  u32 count = 0;
  if (tableKind == kTableCharacter) {
    if (!block) return;
    entries = block->Section(kSecObjects);
    count = block->objectCount;
    if (block->sectionFlags & section_flag::kObjectExt) extension = block->Section(kSecObjectExt);
    // Without a recorded section end, the limit stays at documentEnd.
    if (block->sectionEnd[kSecObjects]) end = block->sectionEnd[kSecObjects];
  } else if (tableKind == kTableFrame) {
    if (!block || !(block->sectionFlags & section_flag::kFrames)) return;
    entries = block->Section(kSecFrames);
    count = block->frameCount;
    if (block->sectionEnd[kSecFrames]) end = block->sectionEnd[kSecFrames];
  } else {
    entries = items;
    count = itemCount;
  }
  if (!entries || count == 0) return;

  i32 xOffset = 0;
  i32 yOffset = 0;
  // Only page items of a header or footer slot are shifted. Document-level items, with slot -1,
  // keep offsets of zero.
  if (tableKind == kTablePageItem && slot >= 0 && sectionNumber >= 1 && sectionNumber <= sectionCount)
    HeaderFooterItemOffsets(sections[sectionNumber - 1], static_cast<u32>(slot), block ? block->block : nullptr,
                            xOffset, yOffset);

  const bool frameAllowed = kind == kExportStoryMain || kind == kExportStoryHeaderFooter;
  ByteCursor c(entries, end, kResultBadInput);
  const u64 headSize = object_form::kHeadSize[tableKind];
  for (u32 i = 0; i < count; ++i) {
    // Head and payload are both taken before any test, so each continue below leaves the cursor on
    // the next entry. The cursor reports an entry that runs past the end as bad input.
    const u8* entry = c.Take(headSize);
    const u32 payloadLength = LoadU32(entry + kPayloadLengthAt[tableKind]);
    const u8* payload = c.Take(payloadLength);

    CEObjectHead head;
    std::u16string name;
    std::u16string description;
    if (tableKind == kTableCharacter) {
      ReadHostObjectPlacement(head, entry, extension ? extension + static_cast<size_t>(i) * block_object_ext::kSize
                                                     : nullptr);
    } else if (tableKind == kTableFrame) {
      InitObjectDescriptor(head, entry, block->firstPosition);
      if (head.zOrder != 0) top.flags |= kObjectStackingFlag;
    } else {
      u32 position = 1;
      if (slot < 0) {
        if (!HasItemTail(entry)) continue;  // a document-level item places itself by its tail
        const u32 tailBytes = LoadU32(entry + page_item::kTailBytes);
        // The tail fills the last tailBytes of the payload. With a payload of 100 and a tail of
        // 24, the tail starts at byte 76 and the anchor is read from there. Items in a slot skip
        // this and keep position 1.
        position = LoadU32(payload + payloadLength - tailBytes + page_item_ext::kAnchor);
      }
      ReadHostObjectInfo(head, entry, position, xOffset, yOffset, &name, &description);
      if (slot < 0 && kind == kExportStoryMain) PlacePageItem(head);
      if (head.zOrder != 0) top.flags |= kObjectStackingFlag;
    }
    if (tableKind != kTablePageItem && block) {
      // Character and frame entries hold only name indexes, which the block's name table resolves;
      // page items had their strings filled in above.
      block->GetName(head.nameIndex, name);
      if (head.isSignatureLine) block->GetName(head.descrIndex, description);
    }
    if (sectionNumber > sectionCount || (sectionNumber != 0 && slot > kLastSlot)) continue;

    ObjectPtr record = MakeRecord(head.hostKind, frameAllowed, nested);
    const i32 recordKind = record->recordKind;
    // The copy overwrites the whole base part, including the recordKind set by the constructor, so
    // that value is saved before and put back after. The fields set next must also follow the copy
    // or they would be lost.
    static_cast<CEObjectHead&>(*record) = head;
    record->recordKind = recordKind;
    record->anchorKind = tableKind;
    record->section = sectionNumber;
    record->slot = slot;
    record->nameId = MakeUniqueObjectName(name, top.objectNames, top.objectNameCounter);
    if (!description.empty()) record->descrId = top.objectDescriptions.Intern(description);

    // Readers of the payload see the object's data only: an item's tail is not data.
    const u32 dataSize = std::min(head.dataSize, payloadLength);
    switch (recordKind) {
      case record_kind::kPicture:
      case record_kind::kSignatureLine: {
        auto& object = static_cast<CEObject&>(*record);
        if (object.objectType != object_type::kPicture) {
          DataBlockInfo data;
          ReadDataBlock(payload, dataSize, data);
          // Empty data is not kept, nor is a drawing's data in stories that allow no frames, such
          // as footnotes. A kept drawing only remembers its block here, without a data part, while
          // other kinds get their part at once. The picture is collected in either case.
          const bool keep = data.present && data.size != 0 &&
                            !(object.objectType == object_type::kDrawing && !frameAllowed);
          if (keep) {
            object.dataBlob = data.block;
            if (object.objectType != object_type::kDrawing) WriteObjectDataPart(object, data.data, data.size);
          }
          CollectPicture(object, data.picture, data.pictureLength, false);
        } else if (object.recordKind == record_kind::kSignatureLine && object.noOwnPicture) {
          CByteBuffer picture;
          const u32 size = MakeDefaultPicture(picture);
          CollectPicture(object, picture.data, size, true);
        } else {
          CollectPicture(object, payload, dataSize, false);
        }
        break;
      }
      case record_kind::kOleObject: {
        const u32 storage = CheckOleItemData(top.flags, payload, dataSize);
        if (storage != 0) {
          // The record is moved away together with the list and firstIndex, so the loop must go on
          // without touching it or reaching File. With a storage size of 0 the record is filed as
          // it stands, without an embedding.
          if (!WriteOleEmbedding(std::move(record), payload + ole_item::kStorage, storage, list, firstIndex))
            ThrowGeneralError();
          continue;
        }
        break;
      }
      case record_kind::kTextFrame: {
        auto& frameRecord = static_cast<CEFrame&>(*record);
        // The frame's document is read within its data.
        ByteCursor doc(payload, payload + dataSize, kResultBadInput);
        doc.Need(hostdoc_header::kSize);
        const u32 blocks = LoadU16(payload + hostdoc_header::kBlockCount);
        const u32 first = LoadU32(payload + hostdoc_header::kFirstBlockOffset);
        // The first block's offset comes from the payload itself, so it is checked against the
        // frame's data before a pointer is built from it.
        doc.Need(first);
        {
          // The block list reads up to documentEnd, so the limit is lowered to the end of this
          // frame's data for the nested walk. The scope closes before the frame's own fields are
          // filled.
          LimitScope scope(*this, payload + dataSize);
          CollectBlockObjects(payload + first, blocks, frameRecord.characterObjects, nullptr, kStoryFrame, true,
                              nullptr, 0);
        }
        frameRecord.document = payload;
        frameRecord.documentSize = dataSize;
        frameRecord.blockCount = blocks;
        frameRecord.firstBlock = payload + first;
        // Runs after the four fields above are set, since the frame record is all it is given.
        // Failure ends the export.
        if (!ReadFrameDocumentData(frameRecord)) ThrowGeneralError();
        break;
      }
      default:
        break;
    }
    File(list, firstIndex, tableKind, std::move(record));
  }
}

std::string CExport::DescribeObjectLists() const {
  // Indexed by the object list constants, so the order here has to follow theirs.
  static constexpr const char* kListNames[kObjectListCount] = {"main", "headerfooter", "footnotes"};
  const CStringTable& names = root->objectNames;
  std::ostringstream out;
  Describe(out, "document.char", documentFrame.characterObjects, names, "");
  for (u32 n = 0; n < kObjectListCount; ++n) {
    Describe(out, (std::string(kListNames[n]) + ".char").c_str(), characterObjects[n], names, "");
    Describe(out, (std::string(kListNames[n]) + ".para").c_str(), paragraphObjects[n], names, "");
  }
  return out.str();
}

}  // namespace qo
