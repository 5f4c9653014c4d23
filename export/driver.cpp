// The export driver: checks the host document and the output target, reads the
// caller's settings, loads the document data and the section list, has the parts
// written in their fixed order, saves the package and delivers it.
#include <algorithm>
#include <cstring>

#include "export/exporter.h"
#include "export/settingsrecord.h"
#include "foundation/errors.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "hostdoc/cursor.h"
#include "hostdoc/docdataview.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"
#include "platform/fileio.h"
#include "platform/hostwindow.h"

namespace qo {

namespace {

constexpr u32 kRowDocumentMain =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
constexpr i32 kRelOfficeDocument =
    static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"officeDocument"));

constexpr std::u16string_view kWordPrefix = u"application/vnd.openxmlformats-officedocument.wordprocessingml.";
constexpr std::u16string_view kOffice2011Base = u"http://schemas.microsoft.com/office/2011/relationships/";
constexpr std::u16string_view kOffice2016Base = u"http://schemas.microsoft.com/office/2016/09/relationships/";
constexpr std::u16string_view kOffice2018Base = u"http://schemas.microsoft.com/office/2018/08/relationships/";
constexpr std::u16string_view kPackageMetadataBase =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/";

consteval u32 WordContentType(std::u16string_view name) {
  char16_t text[120] = {};
  for (size_t i = 0; i < kWordPrefix.size(); ++i) text[i] = kWordPrefix[i];
  for (size_t i = 0; i < name.size(); ++i) text[kWordPrefix.size() + i] = name[i];
  return ContentTypeRow(std::u16string_view(text, kWordPrefix.size() + name.size()));
}

// The parts an export creates by content type: the relationship type and whether the
// package (rather than the main document) is its source.
struct PartKind {
  u32 contentType;
  u32 relationshipType;
  bool fromPackage;
};
constexpr PartKind kPartKinds[] = {
    {ContentTypeRow(u"application/vnd.openxmlformats-officedocument.custom-properties+xml"),
     RelationshipTypeRow(kTransitionalRelationshipBase, u"custom-properties"), true},
    {ContentTypeRow(u"application/vnd.openxmlformats-officedocument.extended-properties+xml"),
     RelationshipTypeRow(kTransitionalRelationshipBase, u"extended-properties"), true},
    {WordContentType(u"comments+xml"), RelationshipTypeRow(kTransitionalRelationshipBase, u"comments"), false},
    {WordContentType(u"commentsExtended+xml"), RelationshipTypeRow(kOffice2011Base, u"commentsExtended"), false},
    {WordContentType(u"commentsExtensible+xml"), RelationshipTypeRow(kOffice2018Base, u"commentsExtensible"), false},
    {WordContentType(u"commentsIds+xml"), RelationshipTypeRow(kOffice2016Base, u"commentsIds"), false},
    {WordContentType(u"fontTable+xml"), RelationshipTypeRow(kTransitionalRelationshipBase, u"fontTable"), false},
    {WordContentType(u"footer+xml"), RelationshipTypeRow(kTransitionalRelationshipBase, u"footer"), false},
    {WordContentType(u"footnotes+xml"), RelationshipTypeRow(kTransitionalRelationshipBase, u"footnotes"), false},
    {WordContentType(u"header+xml"), RelationshipTypeRow(kTransitionalRelationshipBase, u"header"), false},
    {WordContentType(u"numbering+xml"), RelationshipTypeRow(kTransitionalRelationshipBase, u"numbering"), false},
    {WordContentType(u"settings+xml"), RelationshipTypeRow(kTransitionalRelationshipBase, u"settings"), false},
    {WordContentType(u"styles+xml"), RelationshipTypeRow(kTransitionalRelationshipBase, u"styles"), false},
    {ContentTypeRow(u"application/vnd.openxmlformats-package.core-properties+xml"),
     RelationshipTypeRow(kPackageMetadataBase, u"core-properties"), true},
};
static_assert(std::size(kPartKinds) == 14);

constexpr u32 kUserDefaultLcid = 0x0409;  // the platform's fixed user locale
constexpr u16 kTabPositionNone = 0x7FFF;
constexpr u8 kTabKindTextWidth = 5;
constexpr size_t kObjectHeadSize = 36;
constexpr size_t kObjectBodyBytes = 22;

const u8* SettingsBytes(const FilterSettings* s) { return reinterpret_cast<const u8*>(s); }
u64 SettingsPointer(const FilterSettings* s, size_t at) { return LoadU64(SettingsBytes(s) + at); }

// A NUL-terminated string at the start of [p, p + bytes); false when no terminator
// lies inside.
bool ReadBoundedString(const u8* p, size_t bytes, std::u16string& out) {
  out.clear();
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    const char16_t c = LoadU16(p + i);
    if (c == 0) return true;
    out.push_back(c);
  }
  out.clear();
  return false;
}

}  // namespace

void CExport::Export() {
  CreateMainDocumentPart();
  LoadDocumentData();
  BuildSections();
  WriteCorePropertiesPart();
  WriteAppPropertiesPart();
  WriteCustomPropertiesPart();
  WriteStylesPart();
  CollectObjects();  // every story's media parts and relationship numbers exist before the stories
  WriteHeaderFooterParts();
  WriteDocumentPart(nullptr, 0);
  WriteFootnotesPart();
  WriteCommentParts();
  WriteNumberingPart();
  WriteFontTablePart();
  WriteSettingsPart();

  if (!package->Save()) ThrowGeneralError();  // a package that was not saved is a failure
  packageBlock.Free();
  HGLOBAL archive = nullptr;
  packageSize = package->GetArchive(&archive);
  if (packageSize == 0) {
    if (archive) GlobalFree(archive);
    ThrowOutOfMemory();
  }
  packageBlock.Attach(archive, 0);

  if (outputHandle == INVALID_HANDLE_VALUE) {
    *resultBlock = packageBlock.handle;
    handedOut = packageBlock.Release();
  } else {
    SetEndOfFile(outputHandle);  // cut at the current position; its result does not matter
    WriteFileFully(outputHandle, packageBlock.Bytes(), packageSize, kResultWriteError);
  }
  if (sizeOut && !IsBadWriteRange(sizeOut, sizeof(u32))) *sizeOut = packageSize;
}

void CExport::CreateMainDocumentPart() {
  OpenHostDocument();
  package = CZelPackage::Create();
  if (!package) ThrowGeneralError();
  const PartRef name(u"/word/document.xml", kPartInPackage);
  documentPart = package->AddPart(name, kRowDocumentMain);
  if (!documentPart || !package->AddPackageRelationship(name, kTargetInternal, kRelOfficeDocument, 0))
    ThrowGeneralError();
  documentTree = documentPart->GetDomTree();
  AddFont(u"Arial", 34, 0, false);
  AddFont(u"Times New Roman", 18, 0, false);
  symbolFontIndex = AddFont(u"Symbol", 18, 2, false);
}

void CExport::OpenHostDocument() {
  if (!hostDocument.handle) ThrowBadInput();
  const size_t size = GetGlobalSize(hostDocument.handle);
  if (size < kMinHostDocSize) ThrowBadInput();
  header = static_cast<const u8*>(hostDocument.Lock(true));
  documentEnd = header + size;
  version = LoadU16(header + hostdoc_header::kVersion);
  blockCount = LoadU16(header + hostdoc_header::kBlockCount);
  firstBlockOffset = LoadU32(header + hostdoc_header::kFirstBlockOffset);
  objectRecordCount = LoadU16(header + hostdoc_header::kObjectRecordCount);
  objectRecordOffset = LoadU32(header + hostdoc_header::kObjectRecordOffset);
  if (version != kHostDocVersion) ThrowVersionTooNew();
  if (blockCount == 0 || firstBlockOffset < hostdoc_header::kSize) ThrowBadInput();

  if (outputHandle == INVALID_HANDLE_VALUE) {
    if (resultBlock && IsBadWriteRange(resultBlock, sizeof(u64))) resultBlock = nullptr;
    if (!resultBlock) ThrowWriteError();
  } else {
    flags |= kExportToHandle;
  }

  if (settings) {
    const u8* s = SettingsBytes(settings);
    HWND window = reinterpret_cast<HWND>(SettingsPointer(settings, filter_settings::kHostWindow));
    if (IsWindow(window)) hostWindow = window;  // only a window the host registered
    deviceContext = reinterpret_cast<void*>(SettingsPointer(settings, filter_settings::kDeviceContext));
    settingsFlags = LoadU32(s + filter_settings::kFlags);
    protectionFlags = LoadU32(s + filter_settings::kProtectionFlags);
    pageWidth = LoadU32(s + filter_settings::kPageWidth);
    pageHeight = LoadU32(s + filter_settings::kPageHeight);
    marginLeft = LoadI16(s + filter_settings::kMargins);
    marginTop = LoadI16(s + filter_settings::kMargins + 2);
    marginRight = LoadI16(s + filter_settings::kMargins + 4);
    marginBottom = LoadI16(s + filter_settings::kMargins + 6);
    const u32 colour = LoadU32(s + filter_settings::kPageColor);
    if (colour == kColorAuto) pageColor = windowColor;
    else if (colour == kColorNoBackground || colour == kColorNoPage || colour == 0xFF000000) pageColor = kColorNoPage;
    else pageColor = colour & 0xFFFFFF;
    LoadProtection();
    ReadSettingsProperties();
    const auto* location = reinterpret_cast<const char16_t*>(SettingsPointer(settings, filter_settings::kLocation));
    if (location && *location) basePath.assign(location, static_cast<size_t>(WideLength(location)));
  }

  if (defaultTabStop != 0) {
    firstBlockReader.SetLimit(documentEnd, kResultBadInput);
    firstBlockReader.Parse(header + firstBlockOffset, 0);
    if (firstBlockReader.paraFormatCount > 1) {
      const u8* formats = firstBlockReader.Section(kSecParaFormats);
      for (u32 i = 0; formats && i < firstBlockReader.paraFormatCount; ++i) {
        const u8* stop = formats + i * host_para_format::kSize + host_para_format::kTabs;
        if (LoadU16(stop + 1) == kTabPositionNone && stop[0] != kTabKindTextWidth) {
          defaultTabStop = 0;
          break;
        }
      }
    }
  }
  userLcid = kUserDefaultLcid;
  userLanguage = static_cast<u16>(userLcid);
  ResetListTexts();
}

void CExport::ReadSettingsProperties() {
  // The caller's text blocks, each read within its own size.
  auto readBlock = [&](size_t at, auto&& use) {
    HGLOBAL h = reinterpret_cast<HGLOBAL>(SettingsPointer(settings, at));
    if (!h) return;
    CGlobalMem block;
    block.Attach(h, kGlobalNotOwned);
    const size_t size = GetGlobalSize(h);
    const u8* bytes = size ? static_cast<const u8*>(block.Lock(false)) : nullptr;
    if (bytes) use(bytes, size);
  };
  if (settingsFlags & filter_settings::kFlagTitle) {
    readBlock(filter_settings::kTitle, [&](const u8* bytes, size_t size) {
      std::u16string text;
      if (!ReadBoundedString(bytes, size, text)) return;
      title = text;
      propertyFlags |= kPropertyTitle;
    });
  }
  if (settingsFlags & filter_settings::kFlagPropertyStrings) {
    readBlock(filter_settings::kPropertyStrings, [&](const u8* bytes, size_t size) {
      size_t at = 0;
      for (u32 k = 0; k < 6; ++k) {
        std::u16string text;
        if (!ReadBoundedString(bytes + at, size - at, text)) break;
        at += 2 * (text.size() + 1);
        if (text.empty()) continue;
        if (k < 2) {
          // The import hands the dates out in UTC without a zone designator.
          W3CDTFDate& date = k == 0 ? created : modified;
          if (ParseW3CDTF(date, text, kW3CDTFAssumeUtc)) propertyFlags |= 1u << k;
          continue;
        }
        if (k == 5) TabsToCommas(text);
        propertyStrings[k] = text;
        propertyFlags |= 1u << k;
      }
    });
  }
  if (settingsFlags & filter_settings::kFlagCustomProperties) {
    HGLOBAL h = reinterpret_cast<HGLOBAL>(SettingsPointer(settings, filter_settings::kCustomProperties));
    if (h) {
      ParseCustomPropertyList(customProperties, h);
      if (!customProperties.empty()) propertyFlags |= kPropertyCustom;
    }
  }
}

void CExport::LoadDocumentData() {
  CBlockList blocks;
  blocks.Build(header + firstBlockOffset, blockCount, kParseNames | kParseRepairText, documentEnd, kResultBadInput);

  // Note anchors: the first character becomes the note reference mark, the others the
  // placeholder the story writer drops. The caller's bytes are never written: the
  // rewrite is kept and applied to each reader's own text.
  noteAnchors.clear();
  footnoteRecords.clear();
  u32 blockIndex = 0;
  for (CBlockReader* r = blocks.First(); r; r = blocks.Next(), ++blockIndex) {
    const u8* note = r->Section(kSecNoteEntries);
    if (!note || r->noteCount == 0) continue;
    ByteCursor c(note, r->sectionEnd[kSecNoteEntries] ? r->sectionEnd[kSecNoteEntries] : documentEnd,
                 kResultBadInput);
    for (u32 i = 0; i < r->noteCount; ++i) {
      const u8* record = c.Take(block_note::kHeadSize);
      c.Take(LoadU32(record + block_note::kDataLength));
      const u32 start = LoadU32(record + block_note::kStart);
      const u32 end = LoadU32(record + block_note::kEnd);
      if (end <= start) ThrowCorruptData();
      footnoteRecords.push_back(record);
      noteAnchors.push_back({blockIndex, start + 1, end});
    }
  }
  footnoteCount = static_cast<u32>(footnoteRecords.size());

  // The document record follows the object records, or the blocks.
  const u8* area = nullptr;
  if (objectRecordCount != 0) {
    if (objectRecordOffset > static_cast<u64>(documentEnd - header)) ThrowBadInput();
    ByteCursor c(header + objectRecordOffset, documentEnd, kResultBadInput);
    for (u32 i = 0; i < objectRecordCount; ++i) {
      const u8* head = c.Take(kObjectHeadSize);
      c.Take(LoadU32(head + kObjectBodyBytes));
    }
    area = c.Pos();
  } else {
    area = SkipBlocks(header + firstBlockOffset, blockCount, documentEnd, kResultBadInput);
  }

  // A record or section list that overruns the document counts as absent.
  const u8* sectionList = nullptr;
  DocDataView view;
  bool recordOk = false;
  if (documentEnd - area >= 8) {
    const u32 size = LoadU32(area + 4);
    const u8* fixed = area + 8;
    if (size <= static_cast<u64>(documentEnd - fixed)) {
      sectionList = fixed + size;
      recordOk = ParseDocDataRecord(fixed, size, &view);
      if (recordOk) {
        docRecord = fixed;
        docRecordSize = size;
      }
    }
  }
  if (recordOk) {
    noteSettings = (LoadU16(docRecord + doc_data::kFlags) & doc_data::kFlagTail) ? view.noteSettings : nullptr;
    std::memcpy(docFixedPart.data(), docRecord, doc_data::kSize);
    StoreU16(docFixedPart.data(), 48);
    if (view.styles) LoadStyleTable(view.styles, LoadU16(docRecord + doc_data::kStyleCount), docRecord + docRecordSize);
    ReadRecordStringList(docRecord, view, userNames);
    if (pageWidth == 0) pageWidth = LoadU32(docRecord + doc_data::kPageWidth);
    if (pageHeight == 0) pageHeight = LoadU32(docRecord + doc_data::kPageHeight);
    i32* margins[4] = {&marginLeft, &marginTop, &marginRight, &marginBottom};
    for (u32 k = 0; k < 4; ++k)
      if (*margins[k] < 0) *margins[k] = LoadI16(docRecord + doc_data::kMargins + 2 * k);
    const u32 titleUnits = LoadU16(docRecord + doc_data::kTitleBytes) / 2;
    if (!(propertyFlags & kPropertyTitle) && titleUnits > 1 && view.title) {
      std::u16string text;
      if (ReadBoundedString(view.title, 2 * titleUnits, text)) {
        title = text;
        propertyFlags |= kPropertyTitle;
      }
    }
    const u32 baseUnits = LoadU16(docRecord + doc_data::kHyperlinkBaseBytes) / 2;
    if (basePath.empty() && baseUnits >= 2 && view.hyperlinkBase) {
      std::u16string text;
      if (ReadBoundedString(view.hyperlinkBase, 2 * baseUnits, text) && !text.empty()) basePath = text;
    }
    rangeCount = LoadU16(docRecord + doc_data::kRangeCount);
  }
  ParseUri(basePath, baseUri, kParseBase | kParseBaseIsDirectory);

  hostSectionCount = 0;
  if (sectionList) {
    // The count right after the record is read like any other byte of the document.
    if (documentEnd - sectionList < 2) ThrowBadInput();
    hostSectionCount = LoadU16(sectionList);
  }
  if (hostSectionCount != 0) ReadHostSectionList(hostSections, sectionList + 2, hostSectionCount, documentEnd);
  else flags |= kExportNoSectionList;

  if (pageWidth == 0) pageWidth = kDefaultPageWidth;
  if (pageHeight == 0) pageHeight = kDefaultPageHeight;
  if (marginLeft < 0) marginLeft = kDefaultMarginLeft;
  if (marginTop < 0) marginTop = kDefaultMarginTop;
  if (marginRight < 0) marginRight = kDefaultMarginRight;
  if (marginBottom < 0) marginBottom = kDefaultMarginBottom;
  if (static_cast<i64>(pageWidth) - marginRight - marginLeft < 1) marginLeft = marginRight = 0;
  if (static_cast<i64>(pageHeight) - marginBottom - marginTop < 1) marginTop = marginBottom = 0;

  if (baseUri.kind != kUriNone) {
    hyperlinkBase = basePath;
    u32 kind = baseUri.kind;
    if (kind == kUriScheme && (baseUri.flags & kUriFileScheme) &&
        (baseUri.fileForm == kFileFormDrive || baseUri.fileForm == kFileFormUnc)) {
      hyperlinkBase.erase(0, std::min<size_t>(8, hyperlinkBase.size()));
      PercentDecode(hyperlinkBase);
      kind = baseUri.fileForm == kFileFormDrive ? kUriDosPath : kUriUncPath;
    }
    if (kind == kUriDosPath || kind == kUriUncPath) ReplaceWideChar(hyperlinkBase, u'/', u'\\');
    propertyFlags |= kPropertyHyperlinkBase;
  }
}

std::shared_ptr<CZelDomTree> CExport::CreatePart(const char16_t* partName, u32 contentType,
                                                 std::shared_ptr<CZelPackageRelation>* relOut) {
  if (relOut) relOut->reset();
  const PartKind* kind = nullptr;
  for (const PartKind& k : kPartKinds)
    if (k.contentType == contentType) kind = &k;
  if (!kind || !package || !partName) return nullptr;
  const PartRef name(partName, kPartInPackage);
  auto part = package->AddPart(name, contentType);
  if (!part) return nullptr;
  std::shared_ptr<CZelPackageRelation> rel;
  if (kind->fromPackage) rel = package->AddPackageRelationship(name, kTargetInternal, kind->relationshipType, 0);
  else if (documentPart) rel = documentPart->AddRelationship(name, kTargetInternal, kind->relationshipType, 0);
  if (!rel) {
    // A part whose relationship failed never stays in the package.
    package->parts.pop_back();
    return nullptr;
  }
  if (relOut) *relOut = rel;
  return part->GetDomTree();
}

}  // namespace qo
