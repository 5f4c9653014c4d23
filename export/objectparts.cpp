// The parts of collected objects: media parts of pictures (or their placeholders and
// external targets), SVG fallbacks and the custom XML parts of charts and barcodes,
// each with the relationship number the story writers will use. Picture and data
// bytes are referenced where they lie in the host document.
#include <algorithm>
#include <iomanip>
#include <sstream>

#include "export/exporter.h"
#include "export/objects/hostobjects.h"
#include "foundation/errors.h"
#include "foundation/gdi.h"
#include "foundation/vocabulary/contenttypes.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

constexpr u32 kRowPng = ContentTypeRow(u"image/png");
constexpr u32 kRowSvg = ContentTypeRow(u"image/svg+xml");
constexpr u32 kRowWmf = ContentTypeRow(u"image/x-wmf");
constexpr u32 kRowXml = ContentTypeRow(u"text/xml");

constexpr std::u16string_view kMediaFolder = u"/word/media/";
constexpr std::u16string_view kCustomXmlFolder = u"/customXML/";
constexpr std::u16string_view kImageBase = u"image";

// The type name of a data object, by its object type.
std::u16string_view DataTypeName(i32 objectType) {
  switch (objectType) {
    case object_type::kBarcode: return u"barcode";
    case object_type::kChart: return u"chart";
    default: return u"drawing";
  }
}

// HIMETRIC of a size in twips, within what the metafile's 16-bit extent holds.
u16 Himetric(i32 twips) {
  const i64 v = MulDiv(twips, 254, 144);
  return static_cast<u16>(std::clamp<i64>(v, 0, 0xFFFF));
}

}  // namespace

std::u16string CExport::NumberedPartName(std::u16string_view folder, std::u16string_view base, u32 number,
                                         std::u16string_view extension) {
  ResetStream(L'0');
  numberStream << std::setw(4) << number;
  std::u16string name(folder);
  name += base;
  for (wchar_t c : numberStream.str()) name.push_back(static_cast<char16_t>(c));
  name += u'.';
  name += extension;
  return name;
}

void CExport::WriteObjectDataPart(CEObject& record, const u8* data, u32 size) {
  CExport& top = *root;
  const u32 n = ++top.customXmlCounter;
  const std::u16string name = NumberedPartName(kCustomXmlFolder, DataTypeName(record.objectType), n, u"xml");
  const PartRef ref(name, kPartInPackage);
  auto part = package->AddPart(ref, kRowXml);
  if (!part) ThrowGeneralError();
  part->SetData(data, size, false);
  record.partIds[1] = NewRelationshipId();
  record.dataPart = ref;
}

void CExport::CollectPicture(CEObject& record, const u8* picture, u32 available, bool copyBytes) {
  CExport& top = *root;
  PictureRecordInfo info;
  if (picture) ReadPictureRecord(picture, available, info);

  // A media part of the bytes, or of a placeholder of the object's size.
  auto addMedia = [&](CEObject& target, std::u16string_view base, u32 number, std::u16string_view extension,
                      const u8* bytes, u32 count, bool copy) {
    const std::u16string name = NumberedPartName(kMediaFolder, base, number, extension);
    const PartRef ref(name, kPartInPackage);
    auto part = package->AddPart(ref, static_cast<u32>(target.contentType));
    if (!part) ThrowGeneralError();
    if (bytes) {
      part->SetData(bytes, count, copy);
    } else {
      CByteBuffer wmf;
      MakeRectangleWmf(wmf, Himetric(record.width), Himetric(record.height));
      part->SetBuffer(wmf);
      top.ownedMedia.push_back(std::move(wmf));
    }
    target.fileName.clear();
    target.picturePart = ref;
  };

  if (info.form == PictureForm::kLinked) {
    record.contentType = info.contentType;
    record.fileName = info.fileName;
    record.picturePart = PartRef(record.fileName, kPartExternal);
  } else {
    const u8* bytes = nullptr;
    u32 count = 0;
    std::u16string extension = u"wmf";
    record.contentType = static_cast<i32>(kRowWmf);
    if (info.form == PictureForm::kEmbedded) {
      bytes = info.bytes;
      count = info.byteCount;
      extension = info.extension;
      record.contentType = info.contentType;
      if (record.contentType < 0) {
        // An extension without a row of its own: the package lists it.
        package->AddImageExtension(extension);
        record.contentType = static_cast<i32>(kRowPng);
      }
    }
    // A chart's or barcode's preview is named after its data part.
    const bool named = record.dataPart.mode != kPartModeNotSet;
    const u32 number = named ? top.customXmlCounter : ++top.imageCounter;
    addMedia(record, named ? DataTypeName(record.objectType) : kImageBase, number, extension, bytes, count, copyBytes);
  }
  record.partIds[0] = NewRelationshipId();

  if (record.contentType != static_cast<i32>(kRowSvg)) return;
  auto* fallback = new CEObject(0x8000);
  record.fallback = fallback;
  fallback->contentType = info.fallbackType;
  if (!info.fallbackLink.empty()) {
    fallback->fileName = info.fallbackLink;
    fallback->picturePart = PartRef(fallback->fileName, kPartExternal);
  } else if (info.fallbackBytes && info.fallbackByteCount != 0 && info.fallbackType >= 0) {
    addMedia(*fallback, kImageBase, ++top.imageCounter, info.fallbackExtension, info.fallbackBytes,
             info.fallbackByteCount, copyBytes);
  } else {
    fallback->contentType = static_cast<i32>(kRowWmf);
    addMedia(*fallback, kImageBase, ++top.imageCounter, u"wmf", nullptr, 0, false);
  }
  fallback->partIds[0] = NewRelationshipId();
}

}  // namespace qo
