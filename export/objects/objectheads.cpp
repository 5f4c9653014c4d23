// The three head forms of a host object record (character entry with its extension,
// frame record, page item with its tail) decoded into the export's record head.
#include <cstring>

#include "export/objects/hostobjects.h"
#include "foundation/errors.h"
#include "hostdoc/objectrecord.h"
#include "platform/bytes.h"

namespace qo {

namespace {

constexpr u16 kKindPicture = 0x8000;
constexpr u16 kKindSignatureLine = 0x8018;
// A kind that does not fit the head's 16 bits must not alias a known one.
constexpr u16 kKindUnknown = 0xFFFF;

// Zero counts as a picture. Without the range test 0x18018 would be cut to 0x8018 and pass for a
// signature line; it becomes 0xFFFF instead.
u16 HostKind(u32 raw) {
  if (raw == 0) return kKindPicture;
  return raw > 0xFFFF ? kKindUnknown : static_cast<u16>(raw);
}

// Sets the kind and the flag derived from it. The readers branch on isSignatureLine, so this has
// to run after the head is reset and before those branches.
void MarkKind(CEObjectHead& head, u32 raw) {
  head.hostKind = HostKind(raw);
  head.isSignatureLine = head.hostKind == kKindSignatureLine ? 1 : 0;
}

// The text of count UTF-16 units at p, up to its terminator; none within them is code 2.
std::u16string TerminatedText(const u8* p, u64 count) {
  // With count 3, the units 'a', 0, 'b' give "a"; with count 2, 'a', 'b' raise, because no
  // terminator lies within the count.
  std::u16string s;
  for (u64 i = 0; i < count; ++i) {
    const char16_t c = LoadU16(p + 2 * i);
    if (c == 0) return s;
    s.push_back(c);
  }
  ThrowCorruptData();
}

// Left, top, right, bottom: four u16 in both head forms.
void ReadWrapDistances(CEObjectHead& head, const u8* d) {
  head.distLeft = LoadU16(d);
  head.distTop = LoadU16(d + 2);
  head.distRight = LoadU16(d + 4);
  head.distBottom = LoadU16(d + 6);
}

}  // namespace

// Fills the head from the character entry, then lets the optional extension refine it; a null
// extension leaves the entry's values standing. Only this form loads a 32-bit kind, so only here
// can HostKind meet a value above 0xFFFF.
void ReadHostObjectPlacement(CEObjectHead& head, const u8* entry, const u8* extension) {
  head = CEObjectHead{};
  MarkKind(head, LoadU32(entry + block_object::kObjectType));
  head.width = LoadI16(entry + block_object::kWidth);
  head.height = LoadI16(entry + block_object::kHeight);
  const u16 common = LoadU16(entry + block_object::kCommonScale);
  // A nonzero common scale overrides both axes: common 50 with separate scales 100 and 80 gives 50
  // and 50, while common 0 gives 100 and 80.
  head.scaleX = common != 0 ? common : LoadU16(entry + block_object::kScaleX);
  head.scaleY = common != 0 ? common : LoadU16(entry + block_object::kScaleY);
  head.flags = LoadU16(entry + block_object::kRecordFlags);
  head.dataSize = LoadU32(entry + block_object::kDataLength);
  if (extension == nullptr) return;
  head.extraValue = LoadU32(extension + block_object_ext::kExtraValue);
  head.nameIndex = LoadU16(extension + block_object_ext::kNameIndex);
  head.transparency = LoadU16(extension + block_object_ext::kTransparency);
  const i32 width = LoadI32(extension + block_object_ext::kWidth);
  const i32 height = LoadI32(extension + block_object_ext::kHeight);
  // The extension's 32-bit sizes can exceed the entry's signed 16-bit range. Each axis is replaced
  // only by a positive value: entry 100 by 200 with extension 40000 by 0 gives 40000 by 200.
  if (width > 0) head.width = width;
  if (height > 0) head.height = height;
  if (head.isSignatureLine) {
    head.noOwnPicture = LoadU16(extension + block_object_ext::kSignatureHeadOnly) & 1;
    head.descrIndex = LoadU16(extension + block_object_ext::kNameIndex2);
  }
}

// Decodes a frame record, whose fields are all read without a length check, so the caller must
// pass a complete record. blockBase is the story position at which the record's block starts.
void InitObjectDescriptor(CEObjectHead& head, const u8* record, u32 blockBase) {
  head = CEObjectHead{};
  head.headWord = LoadU32(record + block_frame::kHeadWord);
  const u16 kind = LoadU16(record + block_frame::kKind);
  head.wrap = LoadU16(record + block_frame::kFrameKind);
  head.left = LoadI32(record + block_frame::kLeft);
  head.top = LoadI32(record + block_frame::kTop);
  head.width = LoadI32(record + block_frame::kWidth);
  head.height = LoadI32(record + block_frame::kHeight);
  head.scaleX = LoadU16(record + block_frame::kScaleX);
  head.scaleY = LoadU16(record + block_frame::kScaleY);
  head.flags = LoadU16(record + block_frame::kAlignFlags);
  ReadWrapDistances(head, record + block_frame::kWrapDistances);
  head.extraValue = LoadU32(record + block_frame::kExtraValue);
  head.nameIndex = LoadU16(record + block_frame::kNameIndex);
  head.zOrder = LoadI32(record + block_frame::kZOrder);
  head.transparency = LoadU16(record + block_frame::kTransparency);
  // The whole word is kept here for every kind; for a signature line, bit 0 of its first byte is
  // also read below as noOwnPicture.
  head.frameFlags = LoadU16(record + block_frame::kSignature);
  head.descrIndex = LoadU16(record + block_frame::kNameIndex2);
  head.dataSize = LoadU32(record + block_frame::kDataLength);
  // The anchor is block-relative; the position is the story's.
  head.position = LoadU16(record + block_frame::kAnchor) + blockBase;
  head.anchorOffset = 0;
  MarkKind(head, kind);
  if (head.isSignatureLine) {
    head.noOwnPicture = record[block_frame::kSignature] & 1;
  } else {
    // The index was loaded before the kind was known; it holds only for a signature line, so other
    // kinds drop it.
    head.descrIndex = 0;
  }
}

// True exactly when ReadHostObjectInfo would set hasTail. A tail length above the body length
// gives false here, whereas that function raises.
bool HasItemTail(const u8* entry) {
  const u32 tail = LoadU32(entry + page_item::kTailBytes);
  return tail >= page_item_ext::kSize && tail <= LoadU32(entry + page_item::kBodyBytes);
}

// Decodes a page item; name and description may be null when not wanted. Both texts are cleared
// before anything can raise, so no old text survives a failure, though the head may be partly
// filled. Lengths are checked only against each other, so entry must be readable for the head plus
// the kBodyBytes that follow it.
void ReadHostObjectInfo(CEObjectHead& head, const u8* entry, u32 position, i32 xOffset, i32 yOffset,
                        std::u16string* name, std::u16string* description) {
  head = CEObjectHead{};
  if (name != nullptr) name->clear();
  if (description != nullptr) description->clear();
  head.position = position;
  MarkKind(head, LoadU16(entry + page_item::kKind));
  head.wrap = LoadU16(entry + page_item::kWrap);
  head.flags = LoadU16(entry + page_item::kAlignFlags);
  // The addition is unsigned so that an overflow wraps instead of being undefined. A negative left
  // still works: -10 with offset 30 gives 20.
  head.left = static_cast<i32>(static_cast<u32>(LoadI16(entry + page_item::kLeft)) + static_cast<u32>(xOffset));
  // An absolute top is an unsigned 16-bit value and ignores yOffset; otherwise the field is read
  // as 32 bits and shifted. The flags must be loaded before this test.
  if (head.flags & head_flag::kAbsoluteTop) {
    head.top = LoadU16(entry + page_item::kTop);
  } else {
    head.top = static_cast<i32>(LoadU32(entry + page_item::kTop) + static_cast<u32>(yOffset));
  }
  head.width = LoadI16(entry + page_item::kWidth);
  head.height = LoadI16(entry + page_item::kHeight);
  head.scaleX = LoadU16(entry + page_item::kScaleX);
  head.scaleY = LoadU16(entry + page_item::kScaleY);
  ReadWrapDistances(head, entry + page_item::kWrapDistances);

  // The body holds the object's data followed by the tail: a body of 500 with a tail of 60 leaves
  // 440 bytes of data. A tail too short for its fixed part is still subtracted from the data size
  // but otherwise ignored.
  const u32 tailBytes = LoadU32(entry + page_item::kTailBytes);
  const u32 payload = LoadU32(entry + page_item::kBodyBytes);
  if (tailBytes > payload) ThrowCorruptData();
  head.dataSize = payload - tailBytes;
  if (tailBytes < page_item_ext::kSize) return;

  const u8* tail = entry + page_item::kHeadSize + head.dataSize;
  head.hasTail = 1;
  head.extraValue = LoadU32(tail + page_item_ext::kExtraValue);
  head.zOrder = LoadI32(tail + page_item_ext::kZOrder);
  head.transparency = LoadU16(tail + page_item_ext::kTransparency);
  const i32 width = LoadI32(tail + page_item_ext::kWidth);
  const i32 height = LoadI32(tail + page_item_ext::kHeight);
  // As with the character entry's extension, only a positive tail size replaces the 16-bit one.
  if (width > 0) head.width = width;
  if (height > 0) head.height = height;
  head.horzCode = LoadU16(tail + page_item_ext::kHorzCode);
  head.vertCode = LoadU16(tail + page_item_ext::kVertCode);
  if (head.isSignatureLine) head.noOwnPicture = tail[page_item_ext::kSignature] & 1;

  // The texts: N1 name units from the tail's end, then N2 description units.
  const u64 textBytes = tailBytes - page_item_ext::kSize;
  // The counts are widened to 64 bits so that doubling them cannot wrap; 0x80000000 units doubled
  // in 32 bits would be 0 and pass the size test.
  const u64 nameUnits = LoadU32(tail + page_item_ext::kNameChars);
  const u64 descrUnits = LoadU16(tail + page_item_ext::kSecondChars);
  const u8* text = tail + page_item_ext::kSize;
  // Two units are the least that hold a character and its terminator. A count that overruns the
  // tail leaves the name empty, but one that fits without a terminator raises.
  if (name != nullptr && nameUnits >= 2 && textBytes >= 2 * nameUnits) *name = TerminatedText(text, nameUnits);
  // The description starts after all the name units, even when the name is not wanted or ended
  // early. With 6 name and 4 description units it starts at byte 12 and needs 20 text bytes.
  if (description != nullptr && head.isSignatureLine && descrUnits >= 2 &&
      textBytes >= 2 * nameUnits + 2 * descrUnits) {
    *description = TerminatedText(text + 2 * nameUnits, descrUnits);
  }
}

}  // namespace qo
