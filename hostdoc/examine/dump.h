// A complete, deterministic text view of a host document, for users and for golden
// tests: every block with its sections, nested documents indented, the object area,
// the document data, the section records, and the verifier's findings.
#pragma once

#include <string>

#include "platform/winapi.h"

namespace qo {

struct DumpOptions {
  bool hex = false;  // add each record's raw bytes
};

// What a caller acts on: whether the document was read, and what the verifier found.
struct DumpSummary {
  u32 refusal = 0;      // the result code with which the document was refused; 0 when it was read
  size_t findings = 0;  // the verifier's findings, listed at the end of the text
};

std::string DumpHostDocument(const u8* doc, size_t size, const DumpOptions& options,
                             DumpSummary* summary = nullptr);

}  // namespace qo
