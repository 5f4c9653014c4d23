// The compound-file calls: each chains the reader, the writer and the storage objects
// (compoundfile_reader.cpp, compoundfile_writer.cpp, compoundfile_objects.cpp) and turns
// a failure to allocate into its result.
#include "platform/compoundfile.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "platform/compoundfile_internal.h"
#include "platform/globalmem.h"

using compound_file::Document;
using compound_file::Element;

HRESULT StgOpenStorageOnMemory(const void* bytes, u64 size, u32 mode, IStorage** out) {
  if (out == nullptr) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  try {
    auto doc = std::make_shared<Document>();
    HRESULT hr = compound_file::ReadDocument(static_cast<const u8*>(bytes), size, doc.get());
    if (FAILED(hr)) return hr;
    doc->writable = compound_file::WantsWrite(mode);
    return compound_file::NewRootStorage(std::move(doc), out);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT StgCreateStorageOnMemory(u32 majorVersion, IStorage** out) {
  if (out == nullptr) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (majorVersion != 3 && majorVersion != 4) return STG_E_INVALIDPARAMETER;
  try {
    auto doc = std::make_shared<Document>();
    doc->majorVersion = majorVersion;
    doc->writable = true;
    doc->root = std::make_shared<Element>();
    doc->root->type = STGTY_ROOT;
    doc->root->name = compound_file::kRootName;
    return compound_file::NewRootStorage(std::move(doc), out);
  } catch (...) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT StgSaveToBytes(IStorage* storage, std::vector<u8>* out) {
  if (out == nullptr) return STG_E_INVALIDPOINTER;
  const Document* doc = compound_file::DocumentOfRoot(storage);
  if (doc == nullptr) return E_INVALIDARG;  // only a whole file of ours can be saved
  try {
    HRESULT hr = compound_file::WriteDocument(*doc, out);
    if (FAILED(hr)) out->clear();
    return hr;
  } catch (...) {
    out->clear();
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT StgSaveToGlobal(IStorage* storage, HGLOBAL* out) {
  if (out == nullptr) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  std::vector<u8> bytes;
  HRESULT hr = StgSaveToBytes(storage, &bytes);
  if (FAILED(hr)) return hr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) return STG_E_INSUFFICIENTMEMORY;
  void* p = GlobalLock(block);
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(block);
  *out = block;
  return S_OK;
}
