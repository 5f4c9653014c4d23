// Bounded reading of object payloads: every field is checked against the payload's end
// in 64-bit arithmetic before it is loaded.
#include "hostdoc/objectpayload.h"

#include <cstring>

#include "foundation/errors.h"
#include "hostdoc/objects.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {
namespace {

std::string Num(u64 v) { return std::to_string(v); }

// A range of payload bytes; Has answers whether n bytes stand at offset.
struct Range {
  const u8* p;
  u64 size;
  // Comparing n with the space left, rather than adding it to offset, cannot overflow. In 10 bytes
  // at offset 8, 2 bytes fit and 3 do not.
  bool Has(u64 offset, u64 n) const { return offset <= size && n <= size - offset; }
};

bool AllZero(const u8* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

std::string ReadFileType(const u8* t, PictureRecordView& v) {
  // Four zero bytes are a valid record without a type. As in the other readers here, an empty
  // string means success, and any other text names the fault.
  if (AllZero(t, 4)) return {};
  for (size_t i = 0; i < 3; ++i)
    if (t[i] < 'a' || t[i] > 'z') return "picture record file type is not three lower-case letters";
  if (t[3]) return "picture record file type is not three lower-case letters";
  // The fourth byte was just found to be 0, so the copy brings its own terminator.
  std::memcpy(v.fileType, t, 4);
  return {};
}

std::string ReadLinkedForm(Range r, u32 nameBytes, PictureRecordView& v) {
  using namespace picture_record;
  // After the code-page name: u16 0, u32 kLinkOne, u32 UTF-16 bytes, u32 0.
  const u64 after = kLinkName + static_cast<u64>(nameBytes);
  // Covers the 14 bytes of fixed fields, and with them the code-page name in front, before either
  // is used.
  if (!r.Has(after, kLinkFieldsAfterName))
    return "linked name of " + Num(nameBytes) + " bytes runs past a picture record of " + Num(r.size);
  // The view is filled as reading goes on, so linked may be true in a view whose read then failed.
  // The name pointer refers to the payload itself, which must outlive the view.
  v.linked = true;
  v.linkCodePage = r.p + kLinkName;
  v.linkCodePageBytes = nameBytes;
  const u8* f = r.p + after;
  if (LoadU16(f) != 0 || LoadU32(f + 2) != kLinkOne || LoadU32(f + 10) != 0)
    return "linked picture record fields are not 0, 1, n, 0";
  const u32 wideBytes = LoadU32(f + 6);
  const u64 wide = after + kLinkFieldsAfterName;
  // The count includes the terminator, so even an empty name takes 2 bytes.
  if (wideBytes < 2 || wideBytes % 2)
    return "linked picture record names " + Num(wideBytes) + " bytes of UTF-16";
  // Demanding an exact fit also bounds every read below. A 5-byte code-page name with 5 UTF-16
  // characters puts the fields at 29 and the wide name at 43; its 12 bytes and the 12 zeros end
  // the record at 67.
  if (wide + wideBytes + kLinkTrailingZeros != r.size)
    return "linked picture record of " + Num(r.size) + " bytes holds " + Num(wide + wideBytes + kLinkTrailingZeros);
  const u8* text = r.p + wide;
  const u32 chars = wideBytes / 2 - 1;
  if (LoadU16(text + 2 * chars) != 0) return "linked name lacks its terminator";
  v.linkName.clear();
  // The text can start at an odd offset, 43 in the example above, so it is loaded unit by unit and
  // not viewed as a char16_t array.
  for (u32 i = 0; i < chars; ++i) v.linkName.push_back(static_cast<char16_t>(LoadU16(text + 2 * i)));
  if (!AllZero(text + wideBytes, kLinkTrailingZeros)) return "linked picture record ends in bytes that are not 0";
  return {};
}

// A picture record that fills [r.p, r.p + r.size) exactly.
std::string ReadPictureRecord(Range r, PictureRecordView& v) {
  using namespace picture_record;
  // Only 24 bytes are required at first, because in the linked form the name already starts there.
  // The embedded form's 26-byte head is tested further down.
  if (!r.Has(0, kLeadBytes)) return "picture record head needs " + Num(kLeadBytes) + " bytes, has " + Num(r.size);
  v.recordLength = LoadU32(r.p + kLength);
  v.scaleX = LoadU16(r.p + kScaleX);
  v.scaleY = LoadU16(r.p + kScaleY);
  if (LoadU16(r.p + kReserved0) != 0 || LoadU16(r.p + kMagic) != kMagicValue)
    return "picture record tag " + Num(LoadU16(r.p + kMagic)) + ", not " + Num(kMagicValue);
  // The record must fill its range, so neither trailing bytes nor a cut-off picture pass.
  if (v.recordLength != r.size)
    return "picture record of " + Num(v.recordLength) + " bytes in " + Num(r.size) + " payload bytes";
  if (std::string fault = ReadFileType(r.p + kFileType, v); !fault.empty()) return fault;
  if (LoadU32(r.p + kReserved12) != 0 || LoadU16(r.p + kReserved18) != 0) return "picture record reserved fields are not 0";
  // A non-zero name length is what selects the linked form. This has to be settled before bytes 24
  // and 25 are counted as part of an embedded head.
  if (const u32 nameBytes = LoadU16(r.p + kLinkNameBytes)) return ReadLinkedForm(r, nameBytes, v);
  if (!r.Has(0, kHeadSize))
    return "picture record head needs " + Num(kHeadSize) + " bytes, has " + Num(r.size);
  v.bytes = r.p + kHeadSize;
  // The cast loses nothing, since r.size was found equal to the 32-bit recordLength. A record of
  // just 26 bytes is accepted and gives a byteCount of 0.
  v.byteCount = static_cast<u32>(r.size - kHeadSize);
  return {};
}

std::string ReadOleItem(Range r, OleItemView& v) {
  using namespace ole_item;
  if (!r.Has(0, kStorage)) return "OLE item head needs " + Num(kStorage) + " bytes, has " + Num(r.size);
  v.storageSize = LoadU32(r.p + kStorageSize);
  v.itemNumber = LoadU32(r.p + kItemNumber);
  if (LoadU16(r.p + kClassTag) != kNewClassTag || LoadU16(r.p + kSchema) != 0 ||
      LoadU16(r.p + kClassNameLength) != kClassNameBytes ||
      std::memcmp(r.p + kClassName, kClassNameText, kClassNameBytes) != 0)
    return "OLE item class is not CZvobjItem";
  // Computed in 64 bits, so a huge storage size fails the comparisons below instead of wrapping.
  // For 1000 bytes of storage the item takes 1058 bytes and its length field must say 1054.
  const u64 whole = kFixedBytes + static_cast<u64>(v.storageSize);
  if (LoadU32(r.p + kLength) != whole - 4)
    return "OLE item counts " + Num(LoadU32(r.p + kLength)) + " following bytes, its storage gives " + Num(whole - 4);
  if (whole != r.size) return "OLE item of " + Num(whole) + " bytes in " + Num(r.size) + " payload bytes";
  // The storage and the 16-byte tail are reached only after the total matched the payload size,
  // which puts both inside it.
  v.storage = r.p + kStorage;
  const u8* tail = v.storage + v.storageSize;
  v.widthPixels = LoadU32(tail + kTailWidth);
  v.heightPixels = LoadU32(tail + kTailHeight);
  return {};
}

std::string Read(Range r, ObjectPayloadView& v) {
  switch (v.form) {
    // These forms are accepted without reading a byte, so an empty result says nothing about their
    // content; a caller has to look at form as well.
    case PayloadForm::kNone:
    case PayloadForm::kDocument:
    case PayloadForm::kUnknown:
      return {};
    case PayloadForm::kOleItem:
      return ReadOleItem(r, v.ole);
    case PayloadForm::kPicture:
      // Set before the record is read: it tells that the form includes a picture, not that the
      // picture was read successfully.
      v.hasPicture = true;
      return ReadPictureRecord(r, v.picture);
    case PayloadForm::kDataAndPicture: {
      using namespace data_block;
      if (!r.Has(0, kHeadSize)) return "data block head needs " + Num(kHeadSize) + " bytes, has " + Num(r.size);
      v.data.version = LoadU32(r.p + kVersion);
      v.data.size = LoadU32(r.p + kDataLength);
      if (LoadU32(r.p + kHeadBytes) != kHeadSize || LoadU32(r.p + kReserved) != 0)
        return "data block head size " + Num(LoadU32(r.p + kHeadBytes)) + ", not " + Num(kHeadSize);
      if (!r.Has(kHeadSize, v.data.size))
        return "data block of " + Num(v.data.size) + " bytes runs past " + Num(r.size) + " payload bytes";
      v.data.data = r.p + kHeadSize;
      // The picture record gets all that the data leaves over. With 100 data bytes in a 200-byte
      // payload it starts at 116, and its own length must be 84.
      const u64 used = kHeadSize + static_cast<u64>(v.data.size);
      v.hasPicture = true;
      return ReadPictureRecord({r.p + used, r.size - used}, v.picture);
    }
  }
  return {};
}

}  // namespace

PayloadForm PayloadFormOf(u32 kind, size_t length) {
  switch (kind) {
    case host_kind::kPicture: return PayloadForm::kPicture;
    case host_kind::kOlePicture: return PayloadForm::kOleItem;
    case host_kind::kChart:
    case host_kind::kBarcode:
    case host_kind::kDrawing: return PayloadForm::kDataAndPicture;
    // Only this kind may come with an empty payload. For the other picture and data kinds a length
    // of 0 keeps the form and then fails the head check.
    case host_kind::kSignatureLine: return length ? PayloadForm::kPicture : PayloadForm::kNone;
    default: return IsNestedDocumentKind(kind) ? PayloadForm::kDocument : PayloadForm::kUnknown;
  }
}

std::string ReadObjectPayload(u32 kind, const u8* p, size_t length, ObjectPayloadView& view) {
  // Starts from a fresh view, so nothing from an earlier read survives in one that is reused.
  view = ObjectPayloadView();
  view.kind = kind;
  view.form = PayloadFormOf(kind, length);
  return Read({p, length}, view);
}

void TakeObjectPayload(u32 kind, const u8* p, size_t length, ObjectPayloadView& view, u32 failCode) {
  // The fault text is dropped here; a caller that wants to show it uses ReadObjectPayload.
  if (!ReadObjectPayload(kind, p, length, view).empty()) ThrowFilterError(failCode);
}

}  // namespace qo
