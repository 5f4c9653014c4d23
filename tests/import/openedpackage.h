// An import object over a test package, taken through the driver's first steps one by
// one, so that the content types, the relationships and the part table can be looked at.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "foundation/errors.h"
#include "import/import.h"
#include "zvdocx.h"

namespace zvtest {

// How far the driver goes: the content types, then the package relationships, then the
// part table (with the main document's relationships).
enum class Through { kContentTypes = 1, kPackageRelationships, kLocateParts };

class OpenedPackage {
 public:
  OpenedPackage(const std::string& package, Through through) {
    block = ZV_GlobalAlloc(ZV_GMEM_MOVEABLE, package.size());
    std::memcpy(ZV_GlobalLock(block), package.data(), package.size());
    ZV_GlobalUnlock(block);
    object = std::make_unique<qo::CImport>(block, ZV_INVALID_HANDLE, nullptr, &cell, nullptr,
                                           nullptr);
    try {
      object->OpenSource();
      object->ReadContentTypes();
      if (through >= Through::kPackageRelationships) object->ReadPackageRelationships();
      if (through >= Through::kLocateParts) object->LocateParts();
    } catch (const qo::exception& e) {
      code = e.code;
    }
  }
  ~OpenedPackage() {
    object.reset();
    ZV_GlobalFree(block);
  }
  OpenedPackage(const OpenedPackage&) = delete;
  OpenedPackage& operator=(const OpenedPackage&) = delete;

  qo::CImport& operator*() { return *object; }
  qo::CImport* operator->() { return object.get(); }

  uint32_t code = 0;  // the result code a step raised, 0 none

 private:
  ZV_HGLOBAL block = nullptr;
  uint64_t cell = 1800;
  std::unique_ptr<qo::CImport> object;
};

}  // namespace zvtest
