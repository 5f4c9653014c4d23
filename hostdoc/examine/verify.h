// The invariant checker of host documents: what every writer of the library must
// produce, and what a reader can trust. Each finding names the one rule it breaks.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi.h"

namespace qo {

class CBlockReader;

struct VerifyFinding {
  std::string rule;   // "runs-cover", "paragraphs", "index-range", "object-count", "block-length",
                      // "noncharacter", "field-data-order", "field-data-unused", "note-payload",
                      // "object-offset", "zero-word", "doc-data", "section-size", "trailing-bytes",
                      // "nesting-depth", "header", "walk", "object-payload", "frame-end"
  std::string where;  // "block 2", "block 1 frame 1 block 1", "section 3", ...
  std::string detail;

  std::string Text() const { return where.empty() ? rule + ": " + detail : rule + ": " + where + ": " + detail; }
};

// Checks a whole document; nested frame documents, note blocks and the payload of
// every object record are checked too.
std::vector<VerifyFinding> VerifyHostDocument(const u8* doc, size_t size);

// Checks one parsed block (parsed with option 1). sectionCount bounds the section
// numbers of its section ranges (0xFFFFFFFF: not checked).
void VerifyBlock(const CBlockReader& reader, const std::string& where, u32 sectionCount,
                 std::vector<VerifyFinding>& out);

}  // namespace qo
