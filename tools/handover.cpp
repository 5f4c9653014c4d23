// The import's result blocks handed to the export, as a host hands them.
#include "tools/handover.h"

#include <cstring>

namespace zvhost {

namespace {

// The export reads these offsets of its settings record (the import's layout).
constexpr size_t kExportFlagsOffset = ZV_FS_OPTIONS_OFFSET;
constexpr size_t kProtectionTextOffset = ZV_FS_PERMISSION_OFFSET;
constexpr uint32_t kColorNone = 0x80000000u;

uint64_t Load64(const std::vector<uint8_t>& b, size_t at) {
  uint64_t v = 0;
  for (size_t k = 0; k < 8; ++k) v |= static_cast<uint64_t>(b[at + k]) << (8 * k);
  return v;
}
void Store64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  for (size_t k = 0; k < 8; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}
uint32_t Load32(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint32_t>(Load64(b, at) & 0xFFFFFFFFu); }
void Store32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (size_t k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}
void Store16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The block at the offset, which the settings record then no longer holds.
ZV_HGLOBAL Take(std::vector<uint8_t>& settings, size_t at) {
  const uint64_t h = Load64(settings, at);
  Store64(settings, at, 0);
  return reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(h));
}

}  // namespace

std::vector<uint8_t> ImportSettings(uint32_t options) {
  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  Store16(settings, ZV_FS_VERSION_OFFSET, ZV_HOST_FORMAT_VERSION);
  Store32(settings, ZV_FS_OPTIONS_OFFSET, options);
  return settings;
}

ImportResults::ImportResults(std::vector<uint8_t>& importSettings) {
  if (importSettings.size() < ZV_FILTER_SETTINGS_SIZE) return;
  const uint32_t options = Load32(importSettings, ZV_FS_OPTIONS_OFFSET);
  if (options & ZV_FS_WANT_TITLE) title = Take(importSettings, ZV_FS_TITLE_OFFSET);
  if (options & ZV_FS_WANT_PROPERTIES) properties = Take(importSettings, ZV_FS_PROPERTIES_OFFSET);
  if (options & ZV_FS_WANT_CUSTOM_PROPERTIES) customProperties = Take(importSettings, ZV_FS_CUSTOM_PROPERTIES_OFFSET);
  if (options & ZV_FS_WANT_PROTECTION) {
    permission = Take(importSettings, ZV_FS_PERMISSION_RESULT_OFFSET);
    if (permission) protectionFlags = Load32(importSettings, ZV_FS_PROTECTION_FLAGS_OFFSET);
  }
  if (permission) {
    // The text up to its terminator or the block's end, ended here in any case.
    const auto* p = static_cast<const uint8_t*>(ZV_GlobalLock(permission));
    const size_t units = p ? ZV_GlobalSize(permission) / 2 : 0;
    for (size_t k = 0; k < units; ++k) {
      const char16_t c = static_cast<char16_t>(p[2 * k] | p[2 * k + 1] << 8);
      if (c == 0) break;
      permissionText.push_back(c);
    }
    if (p) ZV_GlobalUnlock(permission);
    permissionText.push_back(0);
  }
}

ImportResults::~ImportResults() {
  for (ZV_HGLOBAL h : {title, properties, customProperties, permission})
    if (h) ZV_GlobalFree(h);
  for (char16_t& c : permissionText) c = 0;  // the text holds the password's check value
}

std::vector<uint8_t> ImportResults::ExportSettings() const {
  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  // Page size and margins not given, no page colour: the document's own, as without a
  // settings record.
  for (size_t k = 0; k < 4; ++k) Store16(settings, ZV_FS_MARGINS_OFFSET + 2 * k, 0xFFFF);
  Store32(settings, ZV_FS_PAGE_COLOR_OFFSET, kColorNone);
  uint32_t options = 0;
  const struct {
    ZV_HGLOBAL block;
    size_t offset;
    uint32_t bit;
  } blocks[] = {{title, ZV_FS_TITLE_OFFSET, ZV_FS_WANT_TITLE},
                {properties, ZV_FS_PROPERTIES_OFFSET, ZV_FS_WANT_PROPERTIES},
                {customProperties, ZV_FS_CUSTOM_PROPERTIES_OFFSET, ZV_FS_WANT_CUSTOM_PROPERTIES}};
  for (const auto& b : blocks) {
    if (!b.block) continue;
    Store64(settings, b.offset, reinterpret_cast<uintptr_t>(b.block));
    options |= b.bit;
  }
  Store32(settings, kExportFlagsOffset, options);
  if (permission) {
    Store32(settings, ZV_FS_PROTECTION_FLAGS_OFFSET, protectionFlags);
    Store64(settings, kProtectionTextOffset, reinterpret_cast<uintptr_t>(permissionText.data()));
  }
  return settings;
}

}  // namespace zvhost
