// Reads the payload of one host object record within its stated length: the picture
// record (head, embedded bytes or linked name), the OLE item and the data block. The
// verifier, the dump and the export read object payloads through this alone.
#pragma once

#include <string>

#include "platform/winapi.h"

namespace qo {

// Picture record: a 26-byte head (24 in the linked form), then the picture.
namespace picture_record {
constexpr size_t kZero = 0;           // u16 0
constexpr size_t kTag = 2;            // u16 kTagValue
constexpr size_t kRecordLength = 4;   // u32, head included
constexpr size_t kScaleX = 8;
constexpr size_t kScaleY = 10;
constexpr size_t kReserved = 12;      // u32 0
constexpr size_t kLinkNameBytes = 16; // u16: the linked name's bytes in the code page; 0 embedded
constexpr size_t kReserved2 = 18;     // u16 0
constexpr size_t kFileType = 20;      // three lower-case letters and a 0, or four 0 bytes
constexpr size_t kLinkedHeadSize = 24;
constexpr size_t kEmbeddedHeadSize = 26;  // u16 0 at 24, then the picture bytes
constexpr u16 kTagValue = 220;
static_assert(kFileType + 4 == kLinkedHeadSize && kLinkedHeadSize + 2 == kEmbeddedHeadSize);
// Linked form after the code-page name: two 0 bytes, u32 1, u32 UTF-16 bytes with the
// terminator, u32 0, the UTF-16 text, 12 zero bytes.
constexpr size_t kLinkGap = 2;
constexpr size_t kLinkFieldsSize = 12;
constexpr size_t kLinkTrailerSize = 12;
constexpr u32 kLinkMarker = 1;
}  // namespace picture_record

// OLE item, the payload of an OLE object shown as a picture: 42 bytes, the storage of
// P bytes, 16 bytes.
namespace ole_item {
constexpr size_t kFollowing = 0;       // u32 54 + P: the bytes after this field
constexpr size_t kClassTag = 4;        // u16 0xFFFF
constexpr size_t kSchema = 6;          // u16 0
constexpr size_t kClassNameLength = 8; // u16 10
constexpr size_t kClassName = 10;      // "CZvobjItem"
constexpr size_t kVersion = 20;        // u32 256
constexpr size_t kItemNumber = 24;
constexpr size_t kStorageSize = 38;    // u32 P
constexpr size_t kStorage = 42;
constexpr size_t kTailSize = 16;       // u32 0, u32 0, width and height in device pixels
constexpr size_t kTailWidth = 8;
constexpr size_t kTailHeight = 12;
constexpr size_t kFixedSize = kStorage + kTailSize;  // 58 + P in all
constexpr u16 kClassTagValue = 0xFFFF;
constexpr char kClassNameText[] = "CZvobjItem";
static_assert(kClassName + sizeof kClassNameText - 1 == kVersion && kFixedSize == 58);
}  // namespace ole_item

// Data block of charts, barcodes and drawings: a 16-byte head, then the data.
namespace data_block {
constexpr size_t kVersion = 0;
constexpr size_t kHeadSizeField = 4;  // u32 16
constexpr size_t kDataSize = 8;
constexpr size_t kReserved = 12;      // u32 0
constexpr size_t kHeadSize = 16;
static_assert(kReserved + 4 == kHeadSize);
}  // namespace data_block

// What a payload of a host kind holds.
enum class PayloadForm : u8 {
  kNone,            // no payload (a signature line kept as its head)
  kPicture,         // a picture record
  kOleItem,         // an OLE item
  kDataAndPicture,  // a data block, then a picture record
  kDocument,        // a nested host document (text frames)
  kUnknown,         // a kind that carries no payload of this model
};

struct PictureRecordView {
  u32 recordLength = 0;  // head included
  u16 scaleX = 0;
  u16 scaleY = 0;
  char fileType[4] = {};  // the letters, NUL-terminated; empty without a type
  bool linked = false;
  const u8* bytes = nullptr;  // embedded form: the picture bytes
  u32 byteCount = 0;
  const u8* linkCodePage = nullptr;  // linked form: the name in the document code page
  u32 linkCodePageBytes = 0;
  std::u16string linkName;  // linked form: the UTF-16 name
};

struct OleItemView {
  u32 itemNumber = 0;
  const u8* storage = nullptr;
  u32 storageSize = 0;
  u32 widthPixels = 0;
  u32 heightPixels = 0;
};

struct DataBlockView {
  u32 version = 0;
  const u8* data = nullptr;
  u32 size = 0;
};

struct ObjectPayloadView {
  u32 kind = 0;
  PayloadForm form = PayloadForm::kUnknown;
  bool hasPicture = false;
  PictureRecordView picture;
  OleItemView ole;
  DataBlockView data;
};

// The form a payload of this kind and length takes (a signature line's payload may be
// empty).
PayloadForm PayloadFormOf(u32 kind, size_t length);

// Reads the payload of an object of the host kind in [p, p + length); nothing outside
// it is read. Empty when the payload is sound; else what is wrong with it, and the view
// holds what was read before.
std::string ReadObjectPayload(u32 kind, const u8* p, size_t length, ObjectPayloadView& view);

// As ReadObjectPayload; a payload that is not sound raises failCode.
void TakeObjectPayload(u32 kind, const u8* p, size_t length, ObjectPayloadView& view, u32 failCode);

}  // namespace qo
