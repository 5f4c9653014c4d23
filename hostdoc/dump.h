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

std::string DumpHostDocument(const u8* doc, size_t size, const DumpOptions& options);

}  // namespace qo
