// FilterSettings on the import's side: the settings taken at the start, the base
// locations for links, and the page data and result blocks written back at the end.
#include <cstring>

#include "foundation/errors.h"
#include "import/import.h"
#include "markup/package/uri.h"
#include "platform/bytes.h"
#include "platform/hostwindow.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

static_assert(ZV_FS_HYPERLINK_BASE_OFFSET == ZV_FS_FIRST_BASE_OFFSET + 8);
static_assert(ZV_FS_PAGE_WIDTH_OFFSET == ZV_FS_HYPERLINK_BASE_OFFSET + 8);
static_assert(ZV_FS_OPTIONS_OFFSET == ZV_FS_ZERO_OFFSET + 4 + 142);
static_assert(ZV_FS_DOCUMENT_LOCATION_OFFSET == ZV_FS_OPTIONS_OFFSET + 4 + 12);
static_assert(ZV_FS_INPUT_SIZE_OFFSET == ZV_FS_DOCUMENT_LOCATION_OFFSET + 8 + 16);
static_assert(ZV_FS_HOST_WINDOW_OFFSET == ZV_FS_REFERENCE_DC_OFFSET + 8 + 14);
static_assert(ZV_FS_KEPT_FIELDS_OFFSET == ZV_FS_PERMISSION_OFFSET + 8 + 34);
static_assert(ZV_FS_PROPERTIES_OFFSET == ZV_FS_KEPT_FIELDS_OFFSET + 8 + 28);
static_assert(ZV_FILTER_SETTINGS_SIZE == ZV_FS_PERMISSION_RESULT_OFFSET + 8);

// A caller text behind the pointer at offset, empty for null.
std::u16string TextAt(const u8* settings, size_t offset) {
  const auto* p = reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(LoadU64(settings + offset)));
  if (p == nullptr) return {};
  return std::u16string(p);
}

// The six property strings and a final U+0000: seven empty strings without properties.
constexpr size_t kPropertyStrings = 6;

}  // namespace

void CImport::ReadImportSettings() {
  if (settings) {
    if (interfaceVersion < kHostDocVersion) interfaceVersion = LoadU16(settings + ZV_FS_VERSION_OFFSET);
    const auto window = reinterpret_cast<HWND>(static_cast<uintptr_t>(LoadU64(settings + ZV_FS_HOST_WINDOW_OFFSET)));
    if (window != nullptr && IsWindow(window)) hostWindow = window;
    referenceDc = LoadU64(settings + ZV_FS_REFERENCE_DC_OFFSET);
    settingsFlags = LoadU32(settings + ZV_FS_OPTIONS_OFFSET);
    firstBase = TextAt(settings, ZV_FS_FIRST_BASE_OFFSET);
    hyperlinkBase = TextAt(settings, ZV_FS_HYPERLINK_BASE_OFFSET);
    documentLocation = TextAt(settings, ZV_FS_DOCUMENT_LOCATION_OFFSET);
    LoadKeptFieldTypes();
  }
  assembly.hostWindow = hostWindow;
  const u32 dpi = hostWindow ? GetDpiForWindow(hostWindow) : 0;
  screenDpi = dpi != 0 ? dpi : kDefaultDpi;
  twoPixelsTwips = MulDiv(2, 1440, static_cast<i32>(screenDpi));
}

void CImport::ResolveBasePath() {
  if (!firstBase.empty()) {
    UriRecord r{};
    ParseUri(firstBase, r, kParseBase | kParseBaseIsDirectory);
    if (r.kind == kUriNone) firstBase.clear();
  }
  // The hyperlink base property of the document comes with the properties reader.
  std::u16string base = hyperlinkBase;
  UriRecord r{};
  if (!base.empty()) ParseUri(base, r, kParseBase | kParseBaseIsDirectory);
  if (base.empty() || r.kind == kUriNone) {
    base = documentLocation;
    r = UriRecord{};
    if (!base.empty()) ParseUri(base, r, kParseBase);
  }
  if (base.empty() || r.kind == kUriNone) {
    hyperlinkBase.clear();
    return;
  }
  hyperlinkBase = base;
  u32 kind = r.kind;
  if (r.kind == kUriScheme && (r.flags & kUriFileScheme) && (r.fileForm == kFileFormDrive || r.fileForm == kFileFormUnc)) {
    base.erase(0, base.size() < 8 ? base.size() : 8);
    PercentDecode(base);
    kind = r.fileForm == kFileFormDrive ? kUriDosPath : kUriUncPath;
  }
  if (kind == kUriDosPath || kind == kUriUncPath) {
    for (char16_t& c : base) {
      if (c == u'/') c = u'\\';
    }
  }
  if (!base.empty()) assembly.docData.SetHyperlinkBase(base);
}

void CImport::WriteImportResults() {
  if (!settings) return;
  const CDocData& d = assembly.docData;
  StoreU32(settings + ZV_FS_PAGE_WIDTH_OFFSET, d.Fixed32(doc_data::kPageWidth));
  StoreU32(settings + ZV_FS_PAGE_HEIGHT_OFFSET, d.Fixed32(doc_data::kPageHeight));
  for (size_t k = 0; k < 4; ++k) {
    StoreU16(settings + ZV_FS_MARGINS_OFFSET + 2 * k, d.Fixed16(doc_data::kMargins + 2 * k));
  }
  StoreU32(settings + ZV_FS_PAGE_COLOR_OFFSET, d.Fixed32(doc_data::kPageColor));
  StoreU32(settings + ZV_FS_ZERO_OFFSET, 0);
  ReturnResultHandles();
}

void CImport::ReturnResultHandles() {
  constexpr u32 kAny = ZV_FS_WANT_TITLE | ZV_FS_WANT_PROPERTIES | ZV_FS_WANT_CUSTOM_PROPERTIES | ZV_FS_WANT_PROTECTION;
  if (!(settingsFlags & kAny)) return;
  // No title, no custom properties and no protection record are read yet: their
  // offsets are cleared and get no block.
  if (settingsFlags & ZV_FS_WANT_TITLE) StoreU64(settings + ZV_FS_TITLE_OFFSET, 0);
  if (settingsFlags & ZV_FS_WANT_CUSTOM_PROPERTIES) StoreU64(settings + ZV_FS_CUSTOM_PROPERTIES_OFFSET, 0);
  if (settingsFlags & ZV_FS_WANT_PROTECTION) StoreU64(settings + ZV_FS_PERMISSION_RESULT_OFFSET, 0);
  if (settingsFlags & ZV_FS_WANT_PROPERTIES) {
    StoreU64(settings + ZV_FS_PROPERTIES_OFFSET, 0);
    CGlobalMem block;
    block.Alloc(2 * (kPropertyStrings + 1), GMEM_MOVEABLE | GMEM_ZEROINIT);
    HGLOBAL h = block.Release();
    StoreU64(settings + ZV_FS_PROPERTIES_OFFSET, reinterpret_cast<uintptr_t>(h));
    if (handover) handover->results[handover->resultCount++] = {ZV_FS_PROPERTIES_OFFSET, h};
  }
}

}  // namespace qo
