// The round trip as a host runs it: the import's option word, and the blocks the import
// hands out (title, property strings, custom properties, protection) given to the
// export through its own settings record. Only the public interface is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zvdocx.h"

namespace zvhost {

// The result blocks the import is asked for.
constexpr uint32_t kResultOptions =
    ZV_FS_WANT_TITLE | ZV_FS_WANT_PROPERTIES | ZV_FS_WANT_CUSTOM_PROPERTIES | ZV_FS_WANT_PROTECTION;
// A host's import before an export: the results, links from HYPERLINK fields, kept
// fields (and content controls) and bookmark ranges; form fields stay fields.
constexpr uint32_t kRoundTripOptions =
    kResultOptions | ZV_FS_HYPERLINKS_AS_LINKS | ZV_FS_KEEP_FIELDS | ZV_FS_BOOKMARK_RANGES;
static_assert((kRoundTripOptions & ZV_FS_FORM_FIELDS_AS_TEXT) == 0);

// The import's settings record: the host version and the option word, nothing else.
std::vector<uint8_t> ImportSettings(uint32_t options);

// The blocks an import handed out through its settings record, taken over from it (its
// offsets are cleared) and freed with this object.
class ImportResults {
 public:
  explicit ImportResults(std::vector<uint8_t>& importSettings);
  ~ImportResults();
  ImportResults(const ImportResults&) = delete;
  ImportResults& operator=(const ImportResults&) = delete;

  // An export's settings record that hands every block on: the blocks at their offsets
  // with their option bits, the protection flags, and the permission string as the
  // protection text. The record refers to this object's blocks: it lives no longer.
  std::vector<uint8_t> ExportSettings() const;

  ZV_HGLOBAL title = nullptr;
  ZV_HGLOBAL properties = nullptr;
  ZV_HGLOBAL customProperties = nullptr;
  ZV_HGLOBAL permission = nullptr;
  uint32_t protectionFlags = 0;

 private:
  std::vector<char16_t> permissionText;  // the permission block's text with a terminator
};

}  // namespace zvhost
