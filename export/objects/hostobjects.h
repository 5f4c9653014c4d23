// Readers of the host's object records for the export: the three head forms, the item
// tail, the data block, the picture record with its trailer and tagged records, the OLE
// item check; and the object names. Every read stays inside the bytes it is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/objects/records.h"
#include "foundation/buffers.h"
#include "foundation/stringtable.h"
#include "platform/winapi.h"

namespace qo {

// The head of a character object: the 20-byte entry and its 42-byte extension entry
// (null when the block has none). The head is cleared first. In every head reader a
// host kind of 0 is read as 0x8000, and one that does not fit 16 bits as 0xFFFF (no
// kind of the tables).
void ReadHostObjectPlacement(CEObjectHead& head, const u8* entry, const u8* extension);

// The head of a frame record (60 bytes), field by field into a cleared head;
// position = the anchor offset + blockBase, the anchor offset cleared.
void InitObjectDescriptor(CEObjectHead& head, const u8* record, u32 blockBase);

// Whether the 36-byte item entry has a tail: 44 <= T <= payload length.
bool HasItemTail(const u8* entry);

// The head of an item: the 36-byte entry, its payload after it (the u32 at 22 bytes,
// readable by the caller's check). dataSize is the payload without its tail. With a
// tail, hasTail is set and horzCode/vertCode hold its placement words; the tail's text
// position (page_item_ext::kAnchor) is the caller's to read. A tail longer than the
// payload, or a name or description without its terminator within its length, raises
// code 2; a name or description that does not fit in the tail is left empty.
void ReadHostObjectInfo(CEObjectHead& head, const u8* entry, u32 position, i32 xOffset, i32 yOffset,
                        std::u16string* name, std::u16string* description);

// The data block at the start of a data object's payload; nothing is present when its
// head or data do not fit in length bytes.
struct DataBlockInfo {
  bool present = false;  // 16 <= H and H + S fit in the payload
  u32 version = 0;
  const u8* block = nullptr;  // the block's start (its version)
  const u8* data = nullptr;
  u32 size = 0;
  // The picture record after the block, when H + S is less than the payload length.
  const u8* picture = nullptr;
  u32 pictureLength = 0;
};
void ReadDataBlock(const u8* payload, u32 length, DataBlockInfo& out);

enum class PictureForm : u8 {
  kPlaceholder,  // no usable record: a metafile of the object's size stands in
  kLinked,
  kEmbedded,
};

// What a picture record gives the export.
struct PictureRecordInfo {
  PictureForm form = PictureForm::kPlaceholder;
  i32 contentType = -1;      // row of the picture's type, -1 without one
  std::u16string extension;  // lower case, checked; empty without a type
  const u8* bytes = nullptr;  // embedded form: D..E inside the record
  u32 byteCount = 0;
  std::u16string fileName;  // linked form
  // An SVG picture's fallback, from its tagged records.
  i32 fallbackType = -1;
  std::u16string fallbackExtension;
  const u8* fallbackBytes = nullptr;
  u32 fallbackByteCount = 0;
  std::u16string fallbackLink;
};
// Reads a picture record within [record, record + available); a record of version 220
// must have its length L inside them. contentType is the row of the checked type (file
// type at 20, or tag 3 of the linked form); a type without a row gives -1 and keeps its
// text in extension (the caller registers it and uses row 63). An embedded picture
// without a type takes the format its bytes show; none gives the placeholder. The
// fallback fields come from tags 7, 8 and 9: read between D and E in the linked form,
// and from the trailer's tail (12 bytes or more) for an embedded SVG. The linked name
// ends at its first NUL byte, bytes 0x80-0xFF read in code page 1252. Whatever lies
// outside the record, or a trailer whose E and tail are not between D and L - 56,
// gives the placeholder form.
void ReadPictureRecord(const u8* record, u32 available, PictureRecordInfo& out);

// A file extension taken from host bytes: 1 to 16 ASCII letters or digits, lower-cased;
// anything else gives the empty text.
std::u16string CheckedExtension(std::u16string_view text);

// The row of the picture format the bytes begin with (PNG, JPEG, GIF, BMP, TIFF, EMF,
// WMF) and its extension; -1 when none.
i32 SniffPictureFormat(const u8* bytes, u32 count, std::u16string& extension);

// Exporter flags the OLE item check keeps between items.
constexpr u32 kExportOleChecked = 0x2;
constexpr u32 kExportOlePassed = 0x4;
// The storage byte count P of an OLE item's data (length bytes: for an item, its
// payload without the tail), 0 when the item is not usable; the storage must end
// inside the data.
u32 CheckOleItemData(u32& exporterFlags, const u8* payload, u32 length);

// The 1-based id of the object's unique name, made up when it is empty or taken.
u32 MakeUniqueObjectName(std::u16string name, CStringTable& names, u32& counter);
bool IsObjectIdName(std::u16string_view s);
void AddIgnoreMarker(std::u16string& s);

// The default picture record (the placeholder signature image); its length.
constexpr u32 kDefaultPictureSize = 550;
u32 MakeDefaultPicture(CByteBuffer& buffer);

// The part of fileName after its last backslash.
std::u16string ExtractFileName(const CEObject& record);

// Stacking values of the paragraph-list records: headerFooter first, then main (the
// main list and the document frame); changes nothing when no key is set.
void NumberObjectSet(const std::vector<CEObjectHead*>& headerFooter, const std::vector<CEObjectHead*>& main);

}  // namespace qo
