// The import's object records in the host document: one record per object in head form
// 0 (at a character), 1 (a frame record) or 2 (a page item), then by kind the picture
// record, the OLE item or the data block; and the block's 42-byte object extensions.
// Blocks are sized from the measure, so the write measures again and must end there.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "foundation/codepages.h"
#include "foundation/errors.h"
#include "foundation/gdi.h"
#include "hostdoc/objectentries.h"
#include "hostdoc/objectrecord.h"
#include "import/drawing/imagetypes.h"
#include "import/import.h"
#include "platform/bytes.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

// Measuring settles an object's state and writing relies on it: ObjectRecordBytes converts an OLE
// object, decides about a signature line's picture and returns the byte count for the chosen head
// form. WriteObjectRecord asks for that count again, takes the head, writes the payload behind it
// by kind and fills in the head last, when the payload length is known. The list methods run this
// over a block's objects in the at-character form. The extensions read flags and kinds that
// measuring sets, so they need to be written after it.
bool IsDataKind(u32 kind) {
  return kind == host_kind::kChart || kind == host_kind::kBarcode || kind == host_kind::kDrawing;
}

bool HasRecord(u32 kind) {
  return kind == host_kind::kPicture || kind == host_kind::kOlePicture || kind == host_kind::kSignatureLine ||
         IsDataKind(kind);
}

// A signature line is written with its picture only with this flag.
bool SignatureInFull(const CObject& o) { return (o.flags & object_flag::kSignatureInFull) != 0; }

// A metafile without its own placeable header gets one in front of its bytes.
bool NeedsPlaceableHeader(const CObject& o) {
  // Measure and write both ask this, so image type and flag must give the same answer each time,
  // or the record's length shifts by a whole header.
  return o.imageType == kImageRowWmf && !(o.flags & object_flag::kPlaceableHeader);
}

// A scale of 0 becomes 1 and one above 65535 becomes 65535.
u16 Scale(u32 s) { return static_cast<u16>(std::clamp<u32>(s, 1, 0xFFFF)); }
u16 Extent(i32 v) { return static_cast<u16>(std::clamp(v, 0, kMaxObjectExtent)); }

// An OLE picture carries only the OLE flag; its no-move and no-resize flags are dropped. Call this
// after measuring, since the conversion there can change the kind.
u16 RecordFlags(const CObject& o) {
  if (o.hostKind == host_kind::kOlePicture) return record_flag::kOleObject;
  u16 f = 0;
  if (o.flags & object_flag::kNoMove) f |= record_flag::kNoMove;
  if (o.flags & object_flag::kNoResize) f |= record_flag::kNoResize;
  return f;
}

void Zeros(OutCursor& out, size_t n) {
  if (n) std::memset(out.Take(n), 0, n);
}

// Record sizes fit the u32 lengths that carry them; a larger one cannot be allocated.
u32 RecordSize(u64 bytes) {
  if (bytes > 0xFFFFFFFFu) ThrowOutOfMemory();
  return static_cast<u32>(bytes);
}

}  // namespace

// Both the measure and the write encode the name through here, which keeps their byte counts
// equal.
std::string CImport::LinkNameBytes(const CObject& o) const {
  // Its byte count is a u16 of the record.
  return EncodeCodePage(o.linkName, codePages[0], 0xFFFF);
}

// Changes the object as well as measuring it, and can be called repeatedly. The result is 0 for a
// kind without a record; WriteObjectRecord then writes nothing, not even a head.
u64 CImport::ObjectRecordBytes(CObject& o, u32 form) {
  if (form >= object_form::kCount) ThrowGeneralError();
  if (!HasRecord(o.hostKind)) return 0;
  const u64 head = object_form::kHeadSize[form];
  if (o.hostKind == host_kind::kSignatureLine) {
    // Only this filter's own export wrote the picture of a signature line.
    const bool ownDocument = (importFlags & import_flag::kProducerVersionTaken) != 0;
    if (ownDocument && !(o.flags & object_flag::kPlaceholderImage)) o.flags |= object_flag::kSignatureInFull;
    if (!SignatureInFull(o)) return head;
  } else {
    // Once per object: every later measure and the write see the state it left.
    bool converted = false;
    // The mark is set before the conversion runs, so one that reports 0 is not tried again; the
    // object then keeps its kind and is measured as that.
    if (o.oleObject && !o.oleConverted) {
      o.oleConverted = true;
      if (ConvertOleObject(o) != 0) {
        o.hostKind = host_kind::kOlePicture;
        converted = true;
      }
    }
    // Negative extents count as 0 here. An object that holds an OLE object keeps the picture it
    // has.
    if (!converted && !o.oleObject && (o.flags & object_flag::kEmptyMetafile)) {
      SetEmptyMetafilePicture(o, static_cast<u32>(std::max(o.widthTwips, 0)),
                              static_cast<u32>(std::max(o.heightTwips, 0)));
    }
  }
  // Tested after the conversion above, which may just have made the object an OLE picture.
  if (o.hostKind == host_kind::kOlePicture) return head + ole_item::kFixedBytes + o.pictureSize;
  const u64 data = IsDataKind(o.hostKind) ? data_block::kHeadSize + u64{o.dataSize} : 0;
  // A linked picture stores its name twice, in the code page and as UTF-16, and no image bytes, so
  // pictureSize stays out of the sum. A data kind's block still counts.
  if (!o.linkName.empty()) {
    return head + data + LinkNameBytes(o).size() + 2 * u64{o.linkName.size()} + picture_record::kLinkFixedBytes;
  }
  const u64 header = NeedsPlaceableHeader(o) ? picture_record::kPlaceableHeaderSize : 0;
  return head + data + picture_record::kHeadSize + header + o.pictureSize;
}

u32 CImport::MeasureObjectRecord(CObject& o, u32 form) { return RecordSize(ObjectRecordBytes(o, form)); }

// Null entries add nothing, matching WriteObjectRecords, which skips them. Each record has to fit
// 32 bits, but the sum is kept in 64.
u64 CImport::MeasureObjectRecords(std::vector<std::shared_ptr<CObject>>& objects) {
  u64 total = 0;
  for (const auto& o : objects) {
    if (o) total += MeasureObjectRecord(*o, object_form::kAtCharacter);
  }
  return total;
}

// The result may point into scratch, so scratch must outlive its use. With a size of 0 the pointer
// may be null.
const u8* CImport::PictureBytes(const CObject& o, std::vector<u8>& scratch) const {
  if (o.pictureData || o.pictureSize == 0) return o.pictureData;
  Part part;
  if (!OpenPart(o.partName, part)) ThrowReadError();
  // The block was sized from pictureSize, so a part of another size is refused, first by its
  // directory entry before anything is unpacked, then by the bytes really read.
  if (LoadU32(part.centralHeader + zip::kCentralUncompressedSize) != o.pictureSize) ThrowGeneralError();
  ReadPartBytes(part, scratch);
  if (scratch.size() != o.pictureSize) ThrowGeneralError();
  return scratch.data();
}

// The lead is taken and zeroed first but filled at the end, because the length and possibly the
// file type are known only after the image bytes are out.
void CImport::WritePictureRecord(OutCursor& out, CObject& o) {
  u8* const head = out.Take(picture_record::kLeadBytes);
  std::memset(head, 0, picture_record::kLeadBytes);
  u16 nameBytes = 0;
  const FileTypeRow* type = nullptr;
  if (!o.linkName.empty()) {
    const std::string name = LinkNameBytes(o);
    nameBytes = static_cast<u16>(name.size());
    out.Bytes(name.data(), name.size());
    out.U16(0);
    out.U32(picture_record::kLinkOne);
    // The byte count of the UTF-16 name with its closing zero: a link of 10 characters gives 22.
    out.U32(2 * u64{o.linkName.size()} + 2);
    out.U32(0);
    for (char16_t c : o.linkName) out.U16(c);
    out.U16(0);
    Zeros(out, picture_record::kLinkTrailingZeros);
  } else {
    out.U16(0);
    type = FindFileType(o.imageType);
    if (!type) o.imageType = -1;
    const bool header = NeedsPlaceableHeader(o);
    if (header) {
      if (!(o.flags & object_flag::kEmptyMetafile)) {
        if (o.widthTwips < 1 || o.heightTwips < 1) {
          // Without a usable size the box is 192 units at 96 per inch, two inches square; the
          // other branch gives the size in twips, 1440 per inch.
          MakePlaceableHeader(&o.wmfHeader, 0, 0, 192, 192, 96);
        } else {
          MakePlaceableHeader(&o.wmfHeader, 0, 0, static_cast<i16>(Extent(o.widthTwips)),
                              static_cast<i16>(Extent(o.heightTwips)), 1440);
        }
      } else {
        const u8* box = o.wmfHeader.bytes;
        // A box without area is replaced. Both sides must be at least one twip to be used; if
        // either is not, both become 2880 twips, which is two inches.
        if (LoadI16(box + kPlaceableRightOffset) <= LoadI16(box + kPlaceableLeftOffset) ||
            LoadI16(box + kPlaceableBottomOffset) <= LoadI16(box + kPlaceableTopOffset)) {
          const bool sized = o.widthTwips >= 1 && o.heightTwips >= 1;
          SetEmptyMetafilePicture(o, sized ? static_cast<u32>(o.widthTwips) : 2880,
                                  sized ? static_cast<u32>(o.heightTwips) : 2880);
        }
      }
      out.Bytes(o.wmfHeader.bytes, kPlaceableHeaderSize);
    }
    std::vector<u8> scratch;
    const u8* bytes = PictureBytes(o, scratch);
    out.Bytes(bytes, o.pictureSize);
    // The bytes decide over the content type; behind a placeable header they are a
    // metafile by the measure's decision.
    if (!header) {
      const i32 sniffed = SniffImageRow(bytes, o.pictureSize);
      if (sniffed >= 0) {
        o.imageType = sniffed;
        type = FindFileType(sniffed);
      }
    }
  }
  StoreU16(head + picture_record::kMagic, picture_record::kMagicValue);
  StoreU32(head + picture_record::kLength, Narrow32(static_cast<u64>(out.Pos() - head)));
  StoreU16(head + picture_record::kScaleX, Scale(o.scaleX));
  StoreU16(head + picture_record::kScaleY, Scale(o.scaleY));
  StoreU16(head + picture_record::kLinkNameBytes, nameBytes);
  // A linked picture or an unknown type leaves these letters zero from the clearing above.
  if (type) std::memcpy(head + picture_record::kFileType, type->letters, picture_record::kFileTypeBytes);
}

void CImport::WriteOleItem(OutCursor& out, CObject& o) {
  std::vector<u8> scratch;
  const u8* storage = PictureBytes(o, scratch);
  const u64 p = o.pictureSize;
  // The length leaves out its own four bytes, which the measured size includes.
  out.U32(p + ole_item::kFixedBytes - 4);
  out.U16(ole_item::kNewClassTag);
  out.U16(0);
  out.U16(ole_item::kClassNameBytes);
  out.Bytes(ole_item::kClassNameText, ole_item::kClassNameBytes);
  out.U32(ole_item::kValueWord);
  // The number rises with each item written, so it depends on the order in which objects are
  // written.
  out.U32(++oleItemCount);
  out.U32(1);
  out.U16(0);
  out.U16(1);
  out.U16(0);
  out.U32(p);
  out.Bytes(storage, o.pictureSize);
  out.U32(0);
  out.U32(0);
  // Device pixels of the host window (96 dpi without one).
  out.U32(static_cast<u32>(MulDiv(o.widthTwips, static_cast<i32>(assembly.dpiX), 1440)));
  // For example, 2880 twips at 96 dpi are 192 pixels.
  out.U32(static_cast<u32>(MulDiv(o.heightTwips, static_cast<i32>(assembly.dpiY), 1440)));
  // Cleared before the release so that the pointer is not left on bytes the object has given up; a
  // pointer to other memory stays.
  if (o.pictureData == o.picture.data) o.pictureData = nullptr;
  o.picture.Release();
}

// Returns the position behind the record, where the next one starts. The form must be the one the
// block was measured with, because the head sizes come from it.
u8* CImport::WriteObjectRecord(u8* record, CObject& o, u32 form) {
  const u64 measured = ObjectRecordBytes(o, form);
  if (measured == 0) return record;
  OutCursor out(record, record + RecordSize(measured));
  u8* const head = out.Take(object_form::kHeadSize[form]);
  u8* const payload = out.Pos();
  // Read only after the measure, which may have turned the object into an OLE picture.
  const u16 flags = RecordFlags(o);
  switch (o.hostKind) {
    case host_kind::kOlePicture:
      WriteOleItem(out, o);
      break;
    case host_kind::kSignatureLine:
      // A signature line without its picture has an empty payload, so its data length is 0.
      if (SignatureInFull(o)) WritePictureRecord(out, o);
      break;
    default:
      if (IsDataKind(o.hostKind)) {
        // Missing or short data is refused before the copy; a size of 0 needs no data at all.
        if (o.dataSize != 0 && (!o.data.data || o.data.size < o.dataSize)) ThrowGeneralError();
        out.U32(o.dataVersion);
        out.U32(data_block::kHeadSize);
        out.U32(o.dataSize);
        out.U32(0);
        out.Bytes(o.data.data, o.dataSize);
      }
      // For data kinds the picture record follows the data block and serves as its image.
      WritePictureRecord(out, o);
      break;
  }
  const u32 payloadBytes = Narrow32(static_cast<u64>(out.Pos() - payload));
  if (form == object_form::kAtCharacter) {
    StoreU32(head + block_object::kObjectType, o.hostKind);
    StoreU16(head + block_object::kRecordFlags, flags);
    StoreU16(head + block_object::kScaleX, Scale(o.scaleX));
    StoreU16(head + block_object::kScaleY, Scale(o.scaleY));
    StoreU16(head + block_object::kWidth, Extent(o.widthTwips));
    StoreU16(head + block_object::kHeight, Extent(o.heightTwips));
    StoreU16(head + block_object::kReserved, 0);
    StoreU32(head + block_object::kDataLength, payloadBytes);
  } else if (form == object_form::kFrame) {
    StoreU16(head + block_frame::kKind, o.hostKind);
    StoreU16(head + block_frame::kScaleX, Scale(o.scaleX));
    StoreU16(head + block_frame::kScaleY, Scale(o.scaleY));
    // The flags are added to the alignment word already in the buffer, so the caller must have
    // filled that in before this call. The page item below works the same way.
    StoreU16(head + block_frame::kAlignFlags, LoadU16(head + block_frame::kAlignFlags) | flags);
    StoreU32(head + block_frame::kDataLength, payloadBytes);
  } else {
    // This head gets no payload length, unlike the other two forms.
    StoreU16(head + page_item::kKind, o.hostKind);
    StoreU16(head + page_item::kAlignFlags, LoadU16(head + page_item::kAlignFlags) | flags);
  }
  // The block was sized from the measure: a different length would overrun it.
  assert(out.Pos() == record + measured);
  out.Finish();
  return out.Pos();
}

u8* CImport::WriteObjectRecords(u8* out, std::vector<std::shared_ptr<CObject>>& objects) {
  for (const auto& o : objects) {
    if (o) out = WriteObjectRecord(out, *o, object_form::kAtCharacter);
  }
  return out;
}

// A null entry still takes a zeroed extension, so extension i belongs to entry i and the buffer
// needs room for the full list.
u8* CImport::WriteObjectExtensions(u8* out, std::vector<std::shared_ptr<CObject>>& objects) {
  for (const auto& o : objects) {
    std::memset(out, 0, block_object_ext::kSize);
    if (o) {
      StoreU16(out + block_object_ext::kNameIndex, Narrow16(o->nameId));
      StoreI32(out + block_object_ext::kWidth, o->widthTwips);
      StoreI32(out + block_object_ext::kHeight, o->heightTwips);
      // Tells a signature line that consists of its head alone from one written with a picture;
      // the flag behind it is set while measuring.
      if (o->hostKind == host_kind::kSignatureLine && !SignatureInFull(*o)) {
        StoreU16(out + block_object_ext::kSignatureHeadOnly, 1);
      }
      StoreU16(out + block_object_ext::kNameIndex2, Narrow16(o->descrId));
    }
    out += block_object_ext::kSize;
  }
  return out;
}

void CImport::RemapObjectStrings(std::vector<std::shared_ptr<CObject>>& objects, CStringTable& blockNames) {
  // The qualification selects the free function; a plain call would find this member of the same
  // name.
  qo::RemapObjectStrings(objects.data(), objects.data() + objects.size(), assembly.objectNames,
                         assembly.objectDescriptions, blockNames);
}

}  // namespace qo
