// The export records of host objects (one per object record of the document) and the
// story object lists that hold them. Plain structures: the kind of a record is read
// from its head, and every operation switches on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "markup/package/uri.h"
#include "platform/winapi.h"

namespace qo {

// recordKind.
namespace record_kind {
constexpr i32 kBare = -1;  // kept for its place in its list, never written
constexpr i32 kPicture = 0;
constexpr i32 kTextFrame = 1;
constexpr i32 kOleObject = 2;
constexpr i32 kSignatureLine = 3;
}  // namespace record_kind

// anchorKind, the table kind the record was read under.
namespace anchor_kind {
constexpr u32 kCharacter = 0;  // inline, at an object mark
constexpr u32 kParagraph = 1;  // a frame record of a block
constexpr u32 kPage = 2;       // an item of a header or footer, or of the document
}  // namespace anchor_kind

// CEObjectHead::flags.
namespace head_flag {
constexpr u16 kAlignLeft = 0x2;
constexpr u16 kAlignRight = 0x4;
constexpr u16 kCentred = 0x8;
constexpr u16 kAlignMask = kAlignLeft | kAlignRight | kCentred;
constexpr u16 kBehindText = 0x20;
constexpr u16 kNoMove = 0x100;
constexpr u16 kNoResize = 0x200;
constexpr u16 kAbsoluteTop = 0x1000;  // items: the top is the u16 at 10
constexpr u16 kHidden = 0x4000;
}  // namespace head_flag

// objectType of a CEObject.
namespace object_type {
constexpr i32 kPicture = -1;
constexpr i32 kBarcode = 0;
constexpr i32 kChart = 1;
constexpr i32 kDrawing = 2;  // a drawing with stored shape markup
}  // namespace object_type

// The common head. Its first fields follow the host's 60-byte frame record, which the
// readers decode field by field; the export's own fields come after them.
struct CEObjectHead {
  u32 headWord = 0;
  u16 hostKind = 0;
  u16 wrap = 0;
  u16 anchorOffset = 0;
  i32 left = 0;
  i32 top = 0;
  i32 width = 0;
  i32 height = 0;
  u16 scaleX = 0;
  u16 scaleY = 0;
  u16 flags = 0;
  u16 distLeft = 0;
  u16 distTop = 0;
  u16 distRight = 0;
  u16 distBottom = 0;
  u32 extraValue = 0;
  u16 nameIndex = 0;
  i32 zOrder = 0;
  u16 transparency = 0;
  u16 frameFlags = 0;
  u16 descrIndex = 0;
  u32 dataSize = 0;
  // End of the host frame record's fields.
  u32 position = 0;
  u32 nameId = 0;
  u32 descrId = 0;
  u8 isSignatureLine = 0;
  u8 noOwnPicture = 0;
  i32 recordKind = record_kind::kBare;
  u32 anchorKind = anchor_kind::kCharacter;
  u32 section = 0;
  i32 slot = -1;
  u32 zValue = 0;
  u8 isDocumentFrame = 0;
  // A document-level item's placement words (its tail's u16 at 30 and 32); hasTail
  // says they were read.
  u8 hasTail = 0;
  u16 horzCode = 0;
  u16 vertCode = 0;
};

struct CEObject : CEObjectHead {
  explicit CEObject(u16 kind);
  ~CEObject();
  CEObject(const CEObject&) = delete;
  CEObject& operator=(const CEObject&) = delete;

  std::vector<u32> partIds = std::vector<u32>(2, 0);  // [0] the picture, [1] the data part
  CEObject* fallback = nullptr;  // owned: an SVG picture's fallback bitmap
  PartRef picturePart;
  std::u16string fileName;  // not empty only for an external picture
  const u8* dataBlob = nullptr;  // the data block inside the host document
  PartRef dataPart;
  i32 objectType = object_type::kPicture;
  i32 contentType = -1;
};

struct CEOleObject : CEObjectHead {
  CEOleObject();
  std::vector<u32> partIds = std::vector<u32>(2, 0);  // [0] the preview, [1] the embedding
  PartRef previewPart;
  PartRef embeddingPart;
  std::u16string progId;
};

struct ObjectDeleter {
  void operator()(CEObjectHead* record) const;
};
using ObjectPtr = std::unique_ptr<CEObjectHead, ObjectDeleter>;
using ObjectList = std::vector<ObjectPtr>;

struct CEFrame : CEObjectHead {
  CEFrame();
  // The frame's nested host document: from its header, documentSize bytes.
  const u8* document = nullptr;
  size_t documentSize = 0;
  u32 blockCount = 0;
  const u8* firstBlock = nullptr;
  const u8* docRecord = nullptr;  // the record's fixed part
  const u8* docRecordView = nullptr;
  u32 docRecordSize = 0;
  const u8* noteSettings = nullptr;
  ObjectList paragraphObjects;  // never filled
  ObjectList characterObjects;
  u32 insetLeft = 144;
  u32 insetTop = 72;
  u32 insetRight = 144;
  u32 insetBottom = 72;
  u32 fillColor = 0x40000000;
  u32 strokeWeight = 0;
  u32 strokeColor = 0;
  u32 doubleLine = 0;
};

// Frees a record by its recordKind.
void DestroyObjectByKind(CEObjectHead* record);
// Destroys every record of both lists of a frame (frames inside it too) and empties them.
void ClearFrameObjects(CEFrame& frame);
// A frame back to the defaults of a new record, its lists emptied.
void ResetFrame(CEFrame& frame);

// Inserts record by position; records before firstIndex are never passed, equal
// positions keep collection order.
void InsertObjectSorted(ObjectList& list, u32 firstIndex, ObjectPtr record);

// Story object lists: 0 main text, 1 headers and footers, 2 footnotes.
constexpr u32 kObjectListCount = 3;
constexpr u32 kObjectListMain = 0;
constexpr u32 kObjectListHeaderFooter = 1;
constexpr u32 kObjectListFootnotes = 2;

}  // namespace qo
