// An import object that parses one property element on its own (a border set, w:shd,
// a property list) through the reading core, in either WordprocessingML namespace.
#pragma once

#include <string>
#include <vector>

#include "foundation/errors.h"
#include "import/import.h"
#include "zvdocx.h"

namespace zvtest {

inline constexpr const char* kTransitionalUri = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kStrictUri = "http://purl.oclc.org/ooxml/wordprocessingml/main";

// The root element's start tag gets the w: declaration: "<w:pBdr>" -> "<w:pBdr xmlns:w=...>".
inline std::string DeclareWord(const std::string& xml, bool strict) {
  const size_t end = xml.find_first_of(" />", 1);
  std::string out = xml.substr(0, end);
  out.append(" xmlns:w=\"").append(strict ? kStrictUri : kTransitionalUri).append("\"");
  out.append(xml, end, std::string::npos);
  return out;
}

struct PropertyFragment {
  uint64_t cell = 1800;
  qo::CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};

  PropertyFragment() { imp.CreateCaptureWriter(); }

  // The result code of the parse (0 success).
  u32 Parse(const std::string& xml, bool strict, u32 pass = 6) {
    const std::string text = DeclareWord(xml, strict);
    const std::vector<u8> bytes(text.begin(), text.end());
    try {
      imp.ParsePart(bytes, pass, qo::SaxReadingCore::AsChildHandler(&qo::CImport::OnPropertyFragmentRoot));
    } catch (...) {
      return qo::MapCurrentException();
    }
    return 0;
  }
};

}  // namespace zvtest
