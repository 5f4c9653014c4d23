// Embedded OLE storages for the import's tests, written with the project's compound-file
// writer: a whole one with the elements an object keeps, a broken one that still starts
// with the signature, and one too small to be a storage; plus a Windows metafile made by
// the project's recorder, and the reading back of a storage's streams.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostdoc/objectrecord.h"
#include "platform/bytes.h"
#include "platform/compoundfile.h"
#include "platform/wmf.h"
#include "tests/import/importfixture.h"

namespace zvtest {

inline constexpr CLSID kOleTestClass = {0x00020820, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline const char16_t* const kPresentationName = u"\x02OlePres000";

inline std::string PatternBytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed) & 0xFF);
  return s;
}

inline void PutOleStream(IStorage* storage, const char16_t* name, const std::string& bytes) {
  ComPtr<IStream> stream;
  ASSERT_EQ(storage->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Receive()),
            S_OK);
  u32 written = 0;
  ASSERT_EQ(stream->Write(bytes.data(), static_cast<u32>(bytes.size()), &written), S_OK);
  ASSERT_EQ(written, bytes.size());
}

// A storage as an embedding holds it: its class, "\1CompObj", "Contents" (the given
// text), a nested storage, a stream past the mini-stream cutoff and, when asked, an old
// presentation.
inline std::string OleStorageBytes(const std::string& contents = "sheet data", bool withPresentation = false) {
  ComPtr<IStorage> root;
  EXPECT_EQ(StgCreateStorageOnMemory(3, root.Receive()), S_OK);
  if (!root) return {};
  root->SetClass(kOleTestClass);
  PutOleStream(root.Get(), u"\x01" u"CompObj", PatternBytes(76, 1));
  PutOleStream(root.Get(), u"Contents", contents);
  PutOleStream(root.Get(), u"Big", PatternBytes(5000, 2));
  if (withPresentation) PutOleStream(root.Get(), kPresentationName, PatternBytes(300, 3));
  ComPtr<IStorage> nested;
  EXPECT_EQ(root->CreateStorage(u"Nested", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, nested.Receive()),
            S_OK);
  if (nested) PutOleStream(nested.Get(), u"Inner", PatternBytes(700, 4));
  std::vector<u8> bytes;
  EXPECT_EQ(StgSaveToBytes(root.Get(), &bytes), S_OK);
  return std::string(bytes.begin(), bytes.end());
}

// The signature and a sound header, but a directory that starts past the file's end.
inline std::string BrokenOleStorageBytes() {
  std::string s = OleStorageBytes();
  if (s.size() < 512) return s;
  qo::StoreU32(reinterpret_cast<u8*>(s.data()) + 48, 0x00FFFFF0);
  return s;
}

// 512 bytes that begin with the signature: one sector, no storage.
inline std::string SmallOleBytes() {
  std::string s(512, '\0');
  std::memcpy(s.data(), kCompoundFileSignature, sizeof kCompoundFileSignature);
  return s;
}

// A three-record Windows metafile of w by h from the project's recorder, without a
// placeable header.
inline std::string WmfBytes(int w = 40, int h = 20) {
  HDC dc = CreateMetaFileW(nullptr);
  SetStretchBltMode(dc, COLORONCOLOR);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, w, h, nullptr);
  HMETAFILE mf = CloseMetaFile(dc);
  std::string bytes(GetMetaFileBitsEx(mf, 0, nullptr), '\0');
  GetMetaFileBitsEx(mf, static_cast<u32>(bytes.size()), bytes.data());
  DeleteMetaFile(mf);
  return bytes;
}

// The 22-byte placeable header of a metafile 1440 by 720 units at 1440 per inch.
inline std::string PlaceableHeader() {
  std::string h(22, '\0');
  u8* p = reinterpret_cast<u8*>(h.data());
  qo::StoreU32(p, 0x9AC6CDD7);
  qo::StoreU16(p + 10, 1440);
  qo::StoreU16(p + 12, 720);
  qo::StoreU16(p + 14, 1440);
  u16 check = 0;
  for (int i = 0; i < 20; i += 2) check ^= qo::LoadU16(p + i);
  qo::StoreU16(p + 20, check);
  return h;
}

// The bytes of a stream at a path ("Nested/Inner"); false when it is missing.
inline bool ReadOleStream(IStorage* root, const std::u16string& path, std::string& out) {
  ComPtr<IStorage> at = ComPtr<IStorage>::Adopt(root);
  root->AddRef();
  std::u16string rest = path;
  for (size_t slash; (slash = rest.find(u'/')) != std::u16string::npos; rest = rest.substr(slash + 1)) {
    ComPtr<IStorage> inner;
    if (FAILED(at->OpenStorage(rest.substr(0, slash).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                               inner.Receive()))) {
      return false;
    }
    at = inner;
  }
  ComPtr<IStream> stream;
  if (FAILED(at->OpenStream(rest.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Receive()))) return false;
  STATSTG stat;
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return false;
  out.assign(static_cast<size_t>(stat.size), '\0');
  u32 got = 0;
  if (FAILED(stream->Read(out.data(), static_cast<u32>(out.size()), &got)) || got != out.size()) return false;
  return true;
}

// A storage's class and every stream the fixture wrote, other than the presentation,
// as they came.
inline void ExpectFixtureElementsKept(const std::string& storageBytes, const std::string& contents = "sheet data") {
  ComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorageOnMemory(storageBytes.data(), storageBytes.size(), STGM_READ, root.Receive()), S_OK);
  STATSTG stat;
  ASSERT_EQ(root->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_TRUE(stat.clsid == kOleTestClass);
  std::string s;
  EXPECT_TRUE(ReadOleStream(root.Get(), u"\x01" u"CompObj", s) && s == PatternBytes(76, 1));
  EXPECT_TRUE(ReadOleStream(root.Get(), u"Contents", s) && s == contents);
  EXPECT_TRUE(ReadOleStream(root.Get(), u"Big", s) && s == PatternBytes(5000, 2));
  EXPECT_TRUE(ReadOleStream(root.Get(), u"Nested/Inner", s) && s == PatternBytes(700, 4));
}

// A main-story object record as the block holds it.
struct ObjectRecord {
  uint32_t kind = 0;
  std::string payload;
};

// The main story's character-anchored object records, in order.
inline std::vector<ObjectRecord> ObjectRecords(const std::vector<uint8_t>& doc) {
  std::vector<ObjectRecord> out;
  ForEachMainBlock(doc, 1, [&](const qo::CBlockReader& r) {
    const uint8_t* p = r.Section(qo::kSecObjects);
    if (!p) return;
    for (uint32_t i = 0; i < r.objectCount; ++i) {
      const uint32_t n = qo::LoadU32(p + qo::block_object::kDataLength);
      out.push_back({qo::LoadU32(p + qo::block_object::kObjectType),
                     std::string(reinterpret_cast<const char*>(p) + qo::block_object::kHeadSize, n)});
      p += qo::block_object::kHeadSize + n;
    }
  });
  return out;
}

}  // namespace zvtest
