// OLE objects: the embedding and preview parts, and w:object in the story. The
// embedding is the item's storage as the host keeps it; the preview comes from the
// presentation cached in the storage, a metafile as it is or the bitmap drawn into one,
// and without either a placeholder rectangle of the object's size.
#include "export/oleobjects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/gdi.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/bytes.h"
#include "platform/wmf.h"

namespace qo {

namespace {

constexpr u32 kRowWmf = ContentTypeRow(u"image/x-wmf");
constexpr u32 kRowOleObject = ContentTypeRow(u"application/vnd.openxmlformats-officedocument.oleObject");
constexpr i32 kRelImage = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"image"));
constexpr i32 kRelOleObject = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"oleObject"));

constexpr u32 kMaxFormatEntries = 20;
constexpr u32 kErrorBoxFill = 0xCCCCCC;
constexpr i32 kErrorTextHalfPoints = 16;

// BITMAPINFOHEADER fields.
constexpr size_t kBiSize = 0;
constexpr size_t kBiWidth = 4;
constexpr size_t kBiHeight = 8;

const char16_t* Uri(u32 row) { return NamespaceTable[row].uri; }

// HIMETRIC of a placeholder side in twips (rounded as MulDiv rounds, in 64 bits so that
// no size overflows), within what the metafile's extent holds.
u16 PlaceholderHimetric(i32 twips) { return static_cast<u16>(std::clamp<i64>(MulDiv64(twips, 254, 144), 1, 0xFFFF)); }

// Releases a medium GetData handed out, on every path.
struct MediumHolder {
  STGMEDIUM medium{};
  MediumHolder() = default;
  MediumHolder(const MediumHolder&) = delete;
  MediumHolder& operator=(const MediumHolder&) = delete;
  ~MediumHolder() { ReleaseStgMedium(&medium); }
};

// Unlocks a locked global block on every path.
struct BlockLock {
  HGLOBAL block = nullptr;
  void* bytes = nullptr;
  explicit BlockLock(HGLOBAL h) : block(h), bytes(h ? GlobalLock(h) : nullptr) {}
  BlockLock(const BlockLock&) = delete;
  BlockLock& operator=(const BlockLock&) = delete;
  ~BlockLock() {
    if (bytes) GlobalUnlock(block);
  }
};

// The metafile of a CF_METAFILEPICT medium into out; false when the medium holds none.
bool CopyMetafilePicture(const STGMEDIUM& medium, CByteBuffer& out) {
  if (medium.tymed != TYMED_MFPICT || medium.hGlobal == nullptr) return false;
  if (GlobalSize(medium.hGlobal) < sizeof(METAFILEPICT)) return false;
  BlockLock lock(medium.hGlobal);
  if (!lock.bytes) return false;
  METAFILEPICT picture;
  std::memcpy(&picture, lock.bytes, sizeof picture);
  const u32 size = GetMetaFileBitsEx(picture.hMF, 0, nullptr);
  if (size == 0) return false;
  u8* p = out.Resize(size, u32{kResizeNoCarry});
  if (GetMetaFileBitsEx(picture.hMF, size, p) != size) return false;
  return true;
}

// The metafile of one packed DIB held in a locked block of blockSize bytes.
u32 DrawDib(const u8* dib, size_t blockSize, CByteBuffer& out) {
  if (blockSize < kBitmapInfoHeaderBytes) return 0;
  const u32 headerSize = LoadU32(dib + kBiSize);
  const i32 width = static_cast<i32>(LoadU32(dib + kBiWidth));
  const i32 height = static_cast<i32>(LoadU32(dib + kBiHeight));
  if (headerSize < kBitmapInfoHeaderBytes || width < 1 || height == 0 || height == INT32_MIN) return 0;
  const i32 rows = height < 0 ? -height : height;
  // The bits follow the header and the colour table the recorder copies with them, and
  // all of it must lie in the block.
  u32 infoBytes = 0;
  u32 bitsBytes = 0;
  if (!DibInfoSize(dib, &infoBytes, &bitsBytes)) return 0;
  if (u64{infoBytes} + bitsBytes > blockSize) return 0;

  CMetafileDC dc(CreateMetaFileW(nullptr));
  if (!dc.dc) return 0;
  if (!SetWindowOrgEx(dc.dc, 0, 0, nullptr) || !SetWindowExtEx(dc.dc, width, rows, nullptr) ||
      SetStretchBltMode(dc.dc, COLORONCOLOR) == 0 ||
      StretchDIBits(dc.dc, 0, 0, width, rows, 0, 0, width, rows, dib + infoBytes, dib, DIB_RGB_COLORS, SRCCOPY) ==
          0) {
    return 0;
  }
  HMETAFILE metafile = CloseMetafileDC(dc);
  if (!metafile) return 0;
  u32 written = 0;
  const u32 size = GetMetaFileBitsEx(metafile, 0, nullptr);
  if (size != 0) {
    u8* p = out.Resize(size, u32{kResizeNoCarry});
    written = GetMetaFileBitsEx(metafile, size, p);
  }
  DeleteMetaFile(metafile);
  return written;
}

}  // namespace

u32 RenderOleDibToMetafile(IDataObject* data, CByteBuffer& out) {
  out.Release();
  if (!data) return 0;
  u32 written = 0;
  try {
    std::vector<FORMATETC> formats;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, &formats))) return 0;
    if (formats.size() > kMaxFormatEntries) formats.resize(kMaxFormatEntries);
    const auto dib = std::find_if(formats.begin(), formats.end(), [](const FORMATETC& f) {
      return f.cfFormat == CF_DIB && (f.tymed & TYMED_HGLOBAL) != 0;
    });
    if (dib == formats.end()) return 0;
    FORMATETC request = *dib;
    request.tymed = TYMED_HGLOBAL;
    MediumHolder held;
    if (FAILED(data->GetData(&request, &held.medium)) || held.medium.tymed != TYMED_HGLOBAL) return 0;
    const size_t blockSize = held.medium.hGlobal ? GlobalSize(held.medium.hGlobal) : 0;
    BlockLock lock(held.medium.hGlobal);
    if (lock.bytes) written = DrawDib(static_cast<const u8*>(lock.bytes), blockSize, out);
  } catch (...) {
    written = 0;
  }
  if (written == 0) out.Release();
  return written;
}

bool CExport::WriteOleEmbedding(ObjectPtr record, const u8* storage, u32 storageSize, ObjectList& list,
                                u32 firstIndex) {
  if (!record || !storage || storageSize == 0 || record->recordKind != record_kind::kOleObject) return false;
  CExport& top = *root;
  auto& ole = static_cast<CEOleObject&>(*record);

  // The storage is opened over its own copy: the host's bytes are never changed.
  ComPtr<IStorage> opened;
  HRESULT hr = StgOpenStorageOnMemory(storage, storageSize, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, opened.Receive());
  if (FAILED(hr)) ThrowHResultError(hr, kResultWriteError);
  if (!opened) ThrowGeneralError();

  STATSTG stat;
  if (SUCCEEDED(opened->Stat(&stat, STATFLAG_NONAME))) {
    std::u16string progId;
    if (ProgIDFromCLSID(opened.Get(), stat.clsid, &progId)) ole.progId = progId;
  }

  ComPtr<IDataObject> data;
  ComPtr<IPersistStorage> persist;
  hr = CreateDataCache(data.Receive(), persist.Receive());
  if (FAILED(hr)) ThrowHResultError(hr, kResultWriteError);
  if (!data || !persist) ThrowGeneralError();
  hr = persist->Load(opened.Get());
  if (FAILED(hr)) ThrowHResultError(hr, kResultWriteError);

  CByteBuffer preview;
  {
    FORMATETC request;
    request.cfFormat = CF_METAFILEPICT;
    request.dwAspect = DVASPECT_CONTENT;
    request.lindex = -1;
    request.tymed = TYMED_MFPICT;
    MediumHolder held;
    if (SUCCEEDED(data->GetData(&request, &held.medium))) {
      if (!CopyMetafilePicture(held.medium, preview)) ThrowFilterError(kResultWriteError);
    } else if (RenderOleDibToMetafile(data.Get(), preview) == 0) {
      MakeRectangleWmf(preview, PlaceholderHimetric(ole.width), PlaceholderHimetric(ole.height));
    }
  }

  const u32 n = ++top.oleCounter;
  const PartRef previewName(NumberedPartName(u"/word/media/", u"OLEImage", n, u"wmf"), kPartInPackage);
  auto previewPart = package->AddPart(previewName, kRowWmf);
  if (!previewPart || !previewPart->SetBuffer(preview)) ThrowGeneralError();
  top.ownedMedia.push_back(std::move(preview));
  ole.previewPart = previewName;
  ole.partIds[0] = NewRelationshipId();

  // The embedding is the host's own bytes, unchanged; the opened copy is not saved back.
  const PartRef embeddingName(NumberedPartName(u"/word/embeddings/", u"OLEObject", n, u"bin"), kPartInPackage);
  auto embeddingPart = package->AddPart(embeddingName, kRowOleObject);
  if (!embeddingPart || !embeddingPart->SetData(storage, storageSize, false)) ThrowGeneralError();
  ole.embeddingPart = embeddingName;
  ole.partIds[1] = NewRelationshipId();

  if (record->anchorKind == anchor_kind::kCharacter) {
    list.push_back(std::move(record));
  } else {
    InsertObjectSorted(list, firstIndex, std::move(record));
  }
  return true;
}

bool CExport::WriteOleObject(DomNode* parent, CEOleObject& record) {
  if (!parent || record.partIds.size() != 2) return false;
  if (record.partIds[1] == 0) {
    WriteErrorTextBox(parent, record, u"Problem with OLE-object");
    return true;
  }
  CExport& top = root ? *root : *this;

  CZelPackagePart* part = parent->owner;
  if (!part) return false;
  if (!part->HasRelationshipId(record.partIds[1])) {
    if (!part->AddRelationship(record.embeddingPart, static_cast<i32>(kTargetInternal), kRelOleObject,
                               record.partIds[1]) ||
        !part->AddRelationship(record.previewPart, static_cast<i32>(kTargetInternal), kRelImage, record.partIds[0]))
      return false;
  }

  const bool page = record.anchorKind == anchor_kind::kPage;
  const i32 w = ScaledObjectSize(record.width, record.scaleX);
  const i32 h = ScaledObjectSize(record.height, record.scaleY);
  const i32 x = AddClamped(record.left, page ? 0 : record.distLeft);
  const i32 y = AddClamped(record.top, page ? 0 : record.distTop);

  const bool inlined = record.anchorKind == anchor_kind::kCharacter;
  DomNode* run = inlined ? BeginRun(parent) : AppendElement(parent, ElementRow(u"r"), u"w", Uri(kNsW));
  if (!run) ThrowWriteError();
  DomNode* object = AppendElementNs(run, ElementRow(u"object"), kNsW);
  SetAttributeInt(*object->element, u"w:dxaOrig", record.width);
  SetAttributeInt(*object->element, u"w:dyaOrig", record.height);
  if (!(flags & kExportShapeTypeWritten)) WritePictureShapeType(object);

  const std::u16string name(top.objectNames.GetString(record.nameId));
  DomNode* shape = AppendElementNs(object, ElementRow(u"shape"), kNsV);
  dom::Node& s = *shape->element;
  SetAttribute(s, u"id", name);
  SetAttribute(s, u"type", u"#_x0000_t75");
  std::u16string style;
  BuildVmlStyle(style, record, w, h, x, y, record.anchorKind, false);
  SetAttribute(s, u"style", style);
  if (inlined) {
    SetAttribute(s, u"o:ole", u"");
    SetAttribute(s, u"o:allowoverlap", u"f");
  }
  if (record.transparency != 0) {
    WriteOpacityAttribute(*AppendElementNs(shape, ElementRow(u"fill"), kNsV)->element, record.transparency);
  }
  DomNode* image = AppendElementNs(shape, ElementRow(u"imagedata"), kNsV);
  SetAttribute(*image->element, u"r:id", MakeRelationshipId(record.partIds[0]));
  SetAttribute(*image->element, u"o:title", u"");
  if (!inlined) {
    const char16_t* type = record.wrap == 2 ? u"topAndBottom" : record.wrap == 3 ? u"square" : u"none";
    SetAttribute(*AppendElementNs(shape, ElementRow(u"wrap"), kNsW10)->element, u"type", type);
  }

  DomNode* embedded = AppendElementNs(object, ElementRow(u"OLEObject"), kNsO);
  dom::Node& e = *embedded->element;
  SetAttribute(e, u"Type", u"Embed");
  SetAttribute(e, u"ProgID", record.progId);
  SetAttribute(e, u"ShapeID", name);
  SetAttribute(e, u"DrawAspect", u"Content");
  SetAttributeUInt(e, u"ObjectID", record.nameId);
  SetAttribute(e, u"r:id", MakeRelationshipId(record.partIds[1]));
  return true;
}

void CExport::WriteErrorTextBox(DomNode* parent, CEObjectHead& record, const std::u16string& message) {
  DomNode* textBox = WriteTextFrameShape(parent, record, kErrorBoxFill, 0, 0, 0);
  if (!textBox) return;
  SetAttribute(*textBox->element, u"inset", u"5pt,5pt,5pt,5pt");
  DomNode* content = AppendElementNs(textBox, ElementRow(u"txbxContent"), kNsW);
  DomNode* paragraph = AppendElementNs(content, ElementRow(u"p"), kNsW);
  DomNode* run = AppendElementNs(paragraph, ElementRow(u"r"), kNsW);
  DomNode* properties = AppendElementNs(run, ElementRow(u"rPr"), kNsW);
  SetAttributeInt(*AppendElementNs(properties, ElementRow(u"sz"), kNsW)->element, u"w:val", kErrorTextHalfPoints);
  AppendText(AppendElementNs(run, ElementRow(u"t"), kNsW), message);
}

}  // namespace qo
