// The output package of an export: parts with their content types, relationships and
// DOM trees or bytes, saved into the ZIP container as an OPC package.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "foundation/buffers.h"
#include "markup/domtree.h"
#include "markup/package/zip.h"
#include "markup/package/uri.h"
#include "platform/winapi.h"

namespace qo {

class CZelPackage;
class CZelPackagePart;
class CZelPackageRelation;

// The next value of the process-wide relationship counter (the first is 1).
u32 NewRelationshipId();
// "rId" and the number, zero-padded to at least five digits.
std::u16string MakeRelationshipId(u32 number);

// Holder of a relationship's id list, which holds exactly one id.
class CRIdOwner {
 public:
  struct ErrBadIDCount : std::exception {
    const char* what() const noexcept override { return "relationship id list is empty"; }
  };
  struct ErrBadIDIndex : std::exception {
    const char* what() const noexcept override { return "relationship id index out of range"; }
  };
  u32 GetId(size_t index = 0) const;

  std::vector<u32> ids;
};

class CZelPackageRelation {
 public:
  // Id 0 takes the next counter value; type unset, mode internal.
  static std::shared_ptr<CZelPackageRelation> Create(u32 id);
  u32 Id() const { return id.GetId(); }

  CRIdOwner id;
  CZelPackage* owner = nullptr;
  i32 type = -1;  // row of RelationshipTypeTable
  i32 targetMode = static_cast<i32>(kTargetInternal);  // -1: not set
  PartRef source;
  PartRef target;
};

using RelationshipList = std::vector<std::shared_ptr<CZelPackageRelation>>;

class CZelPackagePart {
 public:
  // Null when the mode lies outside -1..1 or the type is not a table row.
  std::shared_ptr<CZelPackageRelation> AddRelationship(const PartRef& target, i32 targetMode, i32 type, u32 id);
  bool HasRelationshipId(u32 number) const;
  std::shared_ptr<CZelDomTree> GetDomTree() const { return tree; }
  // False when the part already has data; the part then shares the buffer's bytes.
  bool SetBuffer(const CByteBuffer& source);
  // False when the part already has data, or for null or empty bytes. Without copy the
  // caller keeps the bytes alive until the save.
  bool SetData(const u8* bytes, u32 byteCount, bool copy);
  bool HasData() const { return data != nullptr && size != 0; }
  // True when a Default entry of "[Content_Types].xml" covers the part's folded row.
  bool HasDefaultContentType() const;

  CZelPackage* owner = nullptr;
  PartRef name;
  RelationshipList relationships;
  std::shared_ptr<CZelDomTree> tree;
  CByteBuffer buffer;
  const u8* data = nullptr;
  u32 size = 0;
  u32 contentType = 0;  // row of ContentTypeTable
};

class CZelPackage {
 public:
  static std::shared_ptr<CZelPackage> Create();

  // Null for a row above the table, or a part name that is not a safe ZIP entry name.
  std::shared_ptr<CZelPackagePart> AddPart(const PartRef& name, u32 contentType);
  std::shared_ptr<CZelPackageRelation> AddPackageRelationship(const PartRef& target, i32 targetMode, i32 type,
                                                              u32 id);
  // Only lower-case letters and digits; an empty or listed extension is ignored.
  void AddImageExtension(const std::u16string& extension);
  // Writes everything into the archive once; true on success.
  bool Save();
  // After a successful save: the archive in a new global block (*out must be null) and
  // its size; 0 otherwise.
  u32 GetArchive(HGLOBAL* out);

  RelationshipList relationships;
  std::vector<std::shared_ptr<CZelPackagePart>> parts;
  std::vector<std::u16string> extraExtensions;
  std::unique_ptr<ZipPackage> archive;
  bool saved = false;

 private:
  std::shared_ptr<CZelDomTree> BuildContentTypesDom() const;
  bool WriteRelationshipParts();
};

// The Relationships document of a list into stream; false, and the stream left empty,
// when a Target comes out empty.
bool BuildRelationshipsDom(const RelationshipList& list, std::string& stream);
// Compresses the serialised part into entry: code 3 when memory runs out, 9 for other
// compression failures or a missing stream.
void StoreStreamInPart(const std::string* stream, Part& entry);
// The checks a part name passes before it may become a ZIP entry name.
bool IsSafePartName(const std::u16string& fullName);

}  // namespace qo
