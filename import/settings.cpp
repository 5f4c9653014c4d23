// FilterSettings on the import's side: the settings taken at the start, the base
// locations for links, and the page data and result blocks written back at the end.
#include <cstring>

#include "foundation/errors.h"
#include "foundation/protection/permission.h"
#include "import/import.h"
#include "markup/package/uri.h"
#include "platform/bytes.h"
#include "platform/hostwindow.h"
#include "platform/muldiv.h"

namespace qo {

namespace {

// The settings block is reached by raw byte offsets, so these checks state an offset as an earlier
// one plus the bytes between them. A constant moved by mistake then stops the build instead of
// letting a load or store hit a neighbouring field.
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
  // The block holds the pointer as a 64-bit number. The text is copied up to its terminating zero,
  // so the caller must terminate it, and the copy no longer depends on the caller's buffer.
  const auto* p = reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(LoadU64(settings + offset)));
  if (p == nullptr) return {};
  return std::u16string(p);
}

}  // namespace

void CImport::ReadImportSettings() {
  if (settings) {
    // A version already at kHostDocVersion or above stays; a lower one is replaced by the version
    // in the block.
    if (interfaceVersion < kHostDocVersion) interfaceVersion = LoadU16(settings + ZV_FS_VERSION_OFFSET);
    const auto window = reinterpret_cast<HWND>(static_cast<uintptr_t>(LoadU64(settings + ZV_FS_HOST_WINDOW_OFFSET)));
    // A handle that is no longer a window is passed over, and hostWindow keeps the value it had.
    if (window != nullptr && IsWindow(window)) hostWindow = window;
    referenceDc = LoadU64(settings + ZV_FS_REFERENCE_DC_OFFSET);
    settingsFlags = LoadU32(settings + ZV_FS_OPTIONS_OFFSET);
    firstBase = TextAt(settings, ZV_FS_FIRST_BASE_OFFSET);
    hyperlinkBase = TextAt(settings, ZV_FS_HYPERLINK_BASE_OFFSET);
    documentLocation = TextAt(settings, ZV_FS_DOCUMENT_LOCATION_OFFSET);
    LoadKeptFieldTypes();
  }
  assembly.hostWindow = hostWindow;
  // GetDpiForWindow gives 0 on failure, so having no window and a failed query both end at
  // kDefaultDpi.
  const u32 dpi = hostWindow ? GetDpiForWindow(hostWindow) : 0;
  screenDpi = dpi != 0 ? dpi : kDefaultDpi;
  assembly.options = settingsFlags;
  assembly.dpiX = assembly.dpiY = screenDpi;
  // The lambda reads twoPixelsTwips when it is called, so the assignment after it still counts. It
  // holds this, so it must not be called once the import is gone.
  assembly.limitPlaceholderWidths = [this](TBlock& block, u32 maxWidth) {
    LimitPlaceholderWidths(block, maxWidth, twoPixelsTwips);
  };
  // A twip is 1/1440 inch: at 96 dpi two pixels are 2 * 1440 / 96 = 30 twips, at 144 dpi 20.
  twoPixelsTwips = MulDiv(2, 1440, static_cast<i32>(screenDpi));
}

// Takes the first base that parses: the caller's hyperlink base, then the document property, then
// the document location. The property strings and their flags must have been read before.
// firstBase is checked on its own and takes no part in that choice.
void CImport::ResolveBasePath() {
  if (!firstBase.empty()) {
    UriRecord r{};
    ParseUri(firstBase, r, kParseBase | kParseBaseIsDirectory);
    if (r.kind == kUriNone) firstBase.clear();
  }
  std::u16string base = hyperlinkBase;
  UriRecord r{};
  if (!base.empty()) ParseUri(base, r, kParseBase | kParseBaseIsDirectory);
  if ((base.empty() || r.kind == kUriNone) && (propertyFlags & property_string::Bit(property_string::kHyperlinkBase))) {
    base = propertyStrings[property_string::kHyperlinkBase];
    // The record is reset before each new candidate, so the kind of a rejected one cannot be taken
    // for the result of the next.
    r = UriRecord{};
    if (!base.empty()) ParseUri(base, r, kParseBase | kParseBaseIsDirectory);
  }
  if (base.empty() || r.kind == kUriNone) {
    base = documentLocation;
    r = UriRecord{};
    // The location is parsed without the directory flag that the other candidates get.
    if (!base.empty()) ParseUri(base, r, kParseBase);
  }
  if (base.empty() || r.kind == kUriNone) {
    hyperlinkBase.clear();
    return;
  }
  // The member keeps the base as it was written; the changes below apply to the local copy that
  // goes to the document data.
  hyperlinkBase = base;
  u32 kind = r.kind;
  if (r.kind == kUriScheme && (r.flags & kUriFileScheme) && (r.fileForm == kFileFormDrive || r.fileForm == kFileFormUnc)) {
    base.erase(0, base.size() < 8 ? base.size() : 8);
    PercentDecode(base);
    // The kind now names a path, so the slash loop runs for file URIs too, while other schemes
    // keep their forward slashes.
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
  // Every asked-for offset holds 0 until all blocks are made; a failure on the way frees
  // the ones made so far with their holders.
  struct Made {
    size_t offset;
    CGlobalMem block;
  };
  Made made[] = {{ZV_FS_TITLE_OFFSET, {}},
                 {ZV_FS_PROPERTIES_OFFSET, {}},
                 {ZV_FS_CUSTOM_PROPERTIES_OFFSET, {}},
                 {ZV_FS_PERMISSION_RESULT_OFFSET, {}}};
  // Paired by index with made, so both arrays must keep the same order.
  const u32 bits[] = {ZV_FS_WANT_TITLE, ZV_FS_WANT_PROPERTIES, ZV_FS_WANT_CUSTOM_PROPERTIES, ZV_FS_WANT_PROTECTION};
  for (size_t k = 0; k < 4; ++k) {
    if (settingsFlags & bits[k]) StoreU64(settings + made[k].offset, 0);
  }
  auto movable = [](CGlobalMem& block, const std::u16string& text) {
    block.Alloc(2 * text.size(), GMEM_MOVEABLE | GMEM_ZEROINIT);
    // Copies exactly text.size() units and adds no terminator, so the text must bring its own: the
    // title "Report" is passed with a zero as 7 units, 14 bytes.
    std::memcpy(block.Bytes(), text.data(), 2 * text.size());
    block.Unlock();
  };
  if ((settingsFlags & ZV_FS_WANT_TITLE) && (propertyFlags & property_string::Bit(property_string::kTitle))) {
    const std::u16string& title = assembly.docData.title;
    if (!title.empty()) movable(made[0].block, title + u'\0');
  }
  if (settingsFlags & ZV_FS_WANT_PROPERTIES) movable(made[1].block, PropertyStringsText());
  if (settingsFlags & ZV_FS_WANT_CUSTOM_PROPERTIES) {
    if (propertyFlags & property_string::kCustomPropertiesRead) WriteCustomPropertyList(customProperties, made[2].block);
    customProperties.clear();
  }
  bool protectionOut = false;
  if ((settingsFlags & ZV_FS_WANT_PROTECTION) && protection.algorithmRow >= 0) {
    protectionOut = true;
    if (!unprotected) {
      // Sets 0x400, 0x100 and 0x20, which the cases below partly take back. From 0, "forms" with
      // formatting gives 0x520, 0x420, then 0x402; "readOnly" without formatting gives 0x500.
      permissionFlags |= 0x520;
      if (protection.formatting) permissionFlags &= ~0x100u;
      if (protection.edit == WordRow(kEditWords, u"forms")) {
        permissionFlags = (permissionFlags & ~0x28u) | 0x02;
      } else if (protection.edit == WordRow(kEditWords, u"comments") || protection.edit == WordRow(kEditWords, u"readOnly")) {
        permissionFlags &= ~0x2Fu;
      } else {
        // With another edit kind, or none, there is something to return only when formatting is
        // protected.
        protectionOut = protection.formatting != 0;
      }
    } else {
      // The string still goes out, but without an edit restriction, and permissionFlags stay as
      // they were read.
      protection.edit = kEditNone;
    }
    if (protectionOut) {
      HGLOBAL h = PermissionStringToGlobal(protection);
      if (!h) ThrowOutOfMemory();
      made[3].block.Attach(h, kGlobalFixed);
    }
  }
  // Handed over: the offsets take the blocks, which become the caller's.
  for (Made& m : made) {
    if (!m.block.handle) continue;
    HGLOBAL h = m.block.Release();
    StoreU64(settings + m.offset, reinterpret_cast<uintptr_t>(h));
    // The handover also records where each handle went; its results need room for up to four
    // entries from this call.
    if (handover) handover->results[handover->resultCount++] = {m.offset, h};
  }
  // Without a protection string the caller's flags field is left untouched.
  if (protectionOut) StoreU32(settings + ZV_FS_PROTECTION_FLAGS_OFFSET, permissionFlags);
}

}  // namespace qo
