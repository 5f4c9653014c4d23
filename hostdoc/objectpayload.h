// Reads the payload of one host object record within its stated length: the picture
// record (head, embedded bytes or linked name), the OLE item and the data block. The
// verifier, the dump and the export read object payloads through this alone.
#pragma once

#include <string>

#include "hostdoc/objectrecord.h"
#include "platform/winapi.h"

namespace qo {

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
