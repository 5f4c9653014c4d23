// Byte layout of one host object record: the three head forms (20 bytes at a character,
// a 60-byte frame record, a 36-byte page item), then by kind the picture record, the OLE
// item or the data block; and the 42-byte object extension entry of a block. The heads
// are the block_object, block_frame and page_item records of hostdoc/records.h; this
// header adds the fields only the object writer and the payload reader use.
#pragma once

#include <cstddef>

#include "hostdoc/records.h"
#include "platform/winapi.h"

namespace qo {

// Head forms, by the place the record takes.
namespace object_form {
constexpr u32 kAtCharacter = 0;  // block_object: the block's object section
constexpr u32 kFrame = 1;        // block_frame: the block's frame-record section
constexpr u32 kPageItem = 2;     // page_item: a section's or the document's item list
constexpr u32 kCount = 3;
constexpr size_t kHeadSize[kCount] = {block_object::kHeadSize, block_frame::kHeadSize, page_item::kHeadSize};
static_assert(kHeadSize[kAtCharacter] == 20 && kHeadSize[kFrame] == 60 && kHeadSize[kPageItem] == 36);
}  // namespace object_form

// The fields of form 0 that block_object leaves unnamed.
namespace block_object {
constexpr size_t kRecordFlags = 4;  // u16
constexpr size_t kReserved = 14;    // u16 0
// A reader takes a non-zero u16 here as both scales.
constexpr size_t kCommonScale = kReserved;
static_assert(kRecordFlags + 2 == kScaleX && kReserved + 2 == kDataLength);
}  // namespace block_object

// The fields of form 1 that block_frame leaves unnamed.
namespace block_frame {
constexpr size_t kHeadWord = 0;      // u32
constexpr size_t kExtraValue = 40;   // u32, kept by readers
static_assert(kWrapDistances + 8 == kExtraValue && kExtraValue + 4 == kNameIndex);
}  // namespace block_frame

// The fields of form 2's tail that page_item_ext leaves unnamed.
namespace page_item_ext {
constexpr size_t kExtraValue = 4;  // u32, kept by readers
static_assert(kExtraValue + 4 == kNameChars);
}  // namespace page_item_ext

// The extension entry's field that block_object_ext leaves unnamed.
namespace block_object_ext {
constexpr size_t kExtraValue = 4;  // u32, kept by readers
static_assert(kExtraValue + 4 == kNameIndex);
}  // namespace block_object_ext

// Record flags: form 0 writes them, forms 1 and 2 or them into the frame flags.
namespace record_flag {
constexpr u16 kNoMove = 0x100;
constexpr u16 kNoResize = 0x200;
constexpr u16 kOleObject = 0x4000;  // alone, for an OLE object shown as its picture
}  // namespace record_flag

// The head's width and height fields (16 bits in forms 0 and 2) hold at most this.
constexpr i32 kMaxObjectExtent = 32767;

// Picture record: a 26-byte head, then the picture; or, linked, the name from 24.
namespace picture_record {
constexpr size_t kReserved0 = 0;      // u16 0
constexpr size_t kMagic = 2;          // u16 kMagicValue
constexpr size_t kLength = 4;         // u32: the whole record, head included
constexpr size_t kScaleX = 8;
constexpr size_t kScaleY = 10;
constexpr size_t kReserved12 = 12;    // u32 0
constexpr size_t kLinkNameBytes = 16; // u16: the linked name's bytes in the code page
constexpr size_t kReserved18 = 18;    // u16 0
// Readers take the u16 at 18 as a count of bytes between the name and the picture.
constexpr size_t kExtraBytes = kReserved18;  // i16
constexpr size_t kFileType = 20;      // three lower-case letters and 0, or four 0
constexpr size_t kFileTypeBytes = 4;
constexpr size_t kReserved24 = 24;    // u16 0 (embedded form)
constexpr size_t kHeadSize = 26;
// The head bytes a writer stores last: all but kReserved24, where a linked name starts.
constexpr size_t kLeadBytes = 24;
static_assert(kFileType + kFileTypeBytes == kLeadBytes && kLeadBytes + 2 == kHeadSize);
constexpr u16 kMagicValue = 220;

// Embedded form: a Windows metafile without its own placeable header gets one.
constexpr size_t kPlaceableHeader = kHeadSize;  // 22 bytes
constexpr size_t kPlaceableHeaderSize = 22;
constexpr size_t kBytesAfterHeader = kPlaceableHeader + kPlaceableHeaderSize;  // 48

// Linked form, from kLeadBytes: the name (n bytes in the document code page), u16 0,
// u32 kLinkOne, u32 2L + 2, u32 0, the UTF-16 name and its terminator, 12 zero bytes.
constexpr size_t kLinkName = kLeadBytes;
constexpr size_t kLinkFieldsAfterName = 2 + 4 + 4 + 4;  // after the n name bytes
constexpr size_t kLinkTrailingZeros = 12;
constexpr u32 kLinkOne = 1;
// The record's length is n + 2L + kLinkFixedBytes.
constexpr size_t kLinkFixedBytes = kLinkName + kLinkFieldsAfterName + 2 + kLinkTrailingZeros;
static_assert(kLinkFixedBytes == 52);

// A record may end in a 56-byte trailer that starts with the marker bytes; it moves
// the picture's end E and describes a tagged tail at E.
constexpr size_t kTrailerSize = 56;
constexpr size_t kTrailerMarkerBytes = 16;
inline constexpr u8 kTrailerMarker[kTrailerMarkerBytes] = {0xBB, 0x2D, 0xD7, 0x90, 0x98, 0x61, 0x46, 0x42,
                                                           0xAA, 0x76, 0x34, 0x0D, 0x0A, 0x98, 0x39, 0xF1};
constexpr size_t kTrailerEnd = 16;         // u32 E, from the record's start
constexpr size_t kTrailerTailLength = 20;  // u32: the tagged tail's bytes from E
static_assert(kTrailerMarkerBytes == kTrailerEnd && kTrailerTailLength + 4 <= kTrailerSize);

// Tagged record: u32 tag, u32 length m, u32 reserved, then m bytes.
constexpr size_t kTagId = 0;
constexpr size_t kTagLength = 4;
constexpr size_t kTagHeadSize = 12;
namespace tag {
constexpr u32 kEnd = 0;
constexpr u32 kFileName = 1;          // UTF-16: replaces the 8-bit linked name
constexpr u32 kExtension = 3;         // UTF-16: the picture's type
constexpr u32 kFallbackExtension = 7; // UTF-16: the SVG fallback's type
constexpr u32 kFallbackBytes = 8;     // the SVG fallback's bytes
constexpr u32 kFallbackLink = 9;      // UTF-16: the SVG fallback's linked name
}  // namespace tag
static_assert(kLinkOne == tag::kFileName);
}  // namespace picture_record

// OLE item (payload of kind 32769) around P bytes of compound storage.
namespace ole_item {
constexpr size_t kLength = 0;           // u32: 54 + P, the bytes after this field
constexpr size_t kClassTag = 4;         // u16 kNewClassTag
constexpr size_t kSchema = 6;           // u16 0
constexpr size_t kClassNameLength = 8;  // u16
constexpr size_t kClassName = 10;       // ASCII, no terminator
constexpr size_t kClassNameBytes = 10;
constexpr size_t kValue = 20;       // u32 kValueWord
constexpr size_t kItemNumber = 24;  // u32: 1 for the import's first item
constexpr size_t kOne = 28;         // u32 1
constexpr size_t kWord32 = 32;      // u16 0
constexpr size_t kWord34 = 34;      // u16 1
constexpr size_t kWord36 = 36;      // u16 0
constexpr size_t kStorageSize = 38; // u32 P
constexpr size_t kStorage = 42;
static_assert(kClassName + kClassNameBytes == kValue && kStorageSize + 4 == kStorage);
// After the storage: u32 0, u32 0, width and height in device pixels.
constexpr size_t kTailWidth = 8;
constexpr size_t kTailHeight = 12;
constexpr size_t kTailSize = 16;
// The item's bytes are P + kFixedBytes; its length field counts all but itself.
constexpr size_t kFixedBytes = kStorage + kTailSize;
static_assert(kFixedBytes == 58);
constexpr u16 kNewClassTag = 0xFFFF;
constexpr u32 kValueWord = 256;
inline constexpr char kClassNameText[kClassNameBytes + 1] = "CZvobjItem";
}  // namespace ole_item

// Data block (kinds 32777, 32784, 32785): a 16-byte head, then the data.
namespace data_block {
constexpr size_t kVersion = 0;     // u32, kPlainVersion for plain data
constexpr size_t kHeadBytes = 4;   // u32 kHeadSize
constexpr size_t kDataLength = 8;  // u32
constexpr size_t kReserved = 12;   // u32 0
constexpr size_t kHeadSize = 16;
static_assert(kReserved + 4 == kHeadSize);
constexpr u32 kPlainVersion = 100;
}  // namespace data_block

// The object extension entry is block_object_ext (42 bytes): the writer zero-fills it
// and sets the name, the size, the head-only mark and the description.
static_assert(block_object_ext::kSize == 42);

}  // namespace qo
