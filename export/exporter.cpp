// The exporter's construction at top level and for a text frame, its member defaults,
// its destruction and the number-formatting stream.
#include "export/exporter.h"

#include <algorithm>
#include <cstring>
#include <locale>

#include "foundation/errors.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"
#include "platform/syscolor.h"

namespace qo {

namespace {
constexpr i32 kColorWindow = 5;
constexpr i32 kColorWindowText = 8;
}  // namespace

void CExport::InitMembers() {
  outputHandle = INVALID_HANDLE_VALUE;
  // Part names and numbers must not take a decimal comma from the host's locale.
  numberStream.imbue(std::locale::classic());
  streamFlags = numberStream.flags();
  streamPrecision = numberStream.precision();
  streamWidth = numberStream.width();
  defaultTabStop = kDefaultTabStop;
  docFixedPart.fill(0);
  StoreU16(docFixedPart.data(), 48);
  pageColor = kColorNoPage;
  fonts = &SystemFontService();
  sdtDefaultNs = kNsW;
}

CExport::CExport(HGLOBAL document, HANDLE output, HGLOBAL* result, FilterSettings* filterSettings, u32* size) {
  InitMembers();
  hostDocument.Attach(document, kGlobalNotOwned);
  outputHandle = output;
  resultBlock = result;
  settings = filterSettings;
  sizeOut = size;
  root = this;
  windowColor = GetSysColor(kColorWindow);
  windowTextColor = GetSysColor(kColorWindowText);
}

CExport::CExport(CExport* parentExporter, CEFrame* frameRecord, u32 storySelector) {
  InitMembers();
  if (!parentExporter || !frameRecord) ThrowGeneralError();
  parent = parentExporter;
  frame = frameRecord;
  root = parentExporter->root;
  flags = parentExporter->flags & kExportInheritedFlags;
  windowColor = parentExporter->windowColor;
  windowTextColor = parentExporter->windowTextColor;
  fonts = root->fonts;

  if (!frame->document || frame->documentSize < hostdoc_header::kSize) ThrowBadInput();
  header = frame->document;
  documentEnd = frame->document + frame->documentSize;
  version = LoadU16(header + hostdoc_header::kVersion);
  blockCount = LoadU16(header + hostdoc_header::kBlockCount);
  firstBlockOffset = LoadU32(header + hostdoc_header::kFirstBlockOffset);
  objectRecordCount = LoadU16(header + hostdoc_header::kObjectRecordCount);
  objectRecordOffset = LoadU32(header + hostdoc_header::kObjectRecordOffset);
  hostWindow = parent->hostWindow;
  deviceContext = parent->deviceContext;
  settingsFlags = parent->settingsFlags;
  protectionFlags = parent->protectionFlags;
  if (version > kHostDocVersion) ThrowVersionTooNew();
  if (version < kHostDocVersion || blockCount == 0 || firstBlockOffset < hostdoc_header::kSize) ThrowBadInput();

  storyKind = storySelector == 1 ? 7 : 6;
  symbolFontIndex = parent->symbolFontIndex;
  docRecord = frame->docRecord;
  noteSettings = frame->noteSettings;
  docRecordSize = frame->docRecordSize;
  if (docRecord && docRecordSize >= 4 && LoadU32(docRecord) != 0) {
    const size_t n = std::min<size_t>({LoadU32(docRecord), docFixedPart.size(), docRecordSize});
    std::memcpy(docFixedPart.data(), docRecord, n);
    StoreU16(docFixedPart.data(), 48);
  }
  // The lists are the root's; the frame's own name table only keeps the reset state.
  ResetListTexts();
  basePath = parent->basePath;
  baseUri = parent->baseUri;
  userLcid = parent->userLcid;
  userLanguage = parent->userLanguage;
}

CExport::~CExport() {
  ClearStoryObjects();
  storyBlocks.reset();
  package.reset();
  packageBlock.Free();  // a block handed to the caller is no longer held
  hostDocument.Free();  // not owned: only unlocked
}

void CExport::ResetStream(wchar_t fill) {
  numberStream.str(std::wstring());
  numberStream.clear();
  numberStream.flags(streamFlags);
  numberStream.precision(streamPrecision);
  numberStream.width(streamWidth);
  numberStream.fill(fill);
}

DomNode* AppendElementNs(DomNode* parent, u32 elementRow, u32 namespaceRow) {
  DomNode* node = AppendElement(parent, elementRow, NamespaceTable[namespaceRow].prefix, NamespaceTable[namespaceRow].uri);
  if (!node || !node->element) ThrowWriteError();
  return node;
}

CExport* CreateExporter(HGLOBAL document, HANDLE output, HGLOBAL* result, FilterSettings* filterSettings,
                        u32* size) {
  return new CExport(document, output, result, filterSettings, size);
}

}  // namespace qo
