// Pieces of documents with VML and embedded objects for the import tests.
#pragma once

#include <string>

#include "tests/import/packages.h"

namespace zvtest {

inline const char* const kVmlNamespaces =
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

inline std::string PictRun(const std::string& inner) { return "<w:r><w:pict>" + inner + "</w:pict></w:r>"; }
inline std::string ObjectRun(const std::string& attributes, const std::string& inner) {
  return "<w:r><w:object" + attributes + ">" + inner + "</w:object></w:r>";
}

}  // namespace zvtest
