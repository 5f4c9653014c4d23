// What an embedding's own streams say without a class registry: the ProgID recorded in
// "\1CompObj", and the data cache over the presentation streams (the formats offered,
// the metafile and DIB handed out, what is left out), read back from our own writer,
// and every cut or raised length refused without a read past the stream.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/globalmem.h"
#include "tests/platform/olecachefixtures.h"

namespace {

using zvtest::ClipboardField;
using zvtest::CompObjStream;
using zvtest::kSheetClass;
using zvtest::OleBytes;
using zvtest::OleElement;
using zvtest::PackedDib;
using zvtest::PresentationField;
using zvtest::PresentationStream;
using zvtest::RecordedWmf;
using zvtest::StorageOf;

const std::u16string kCompObj = u"\x01" u"CompObj";
const std::u16string kPres0 = u"\x02OlePres000";
const std::u16string kPres1 = u"\x02OlePres001";
const std::u16string kPres2 = u"\x02OlePres002";

// The ProgID of the storage, "-" standing for none.
std::u16string ProgIdOf(IStorage* storage, const CLSID& clsid) {
  std::u16string out = u"stale";
  const bool found = ProgIDFromCLSID(storage, clsid, &out);
  if (!found) return out.empty() ? u"-" : u"(not emptied)";
  return out;
}

TEST(OleProgId, ComesFromCompObj) {
  const std::string longest(39, 'A');
  OleBytes noTerminator = CompObjStream("Excel.Sheet.8");
  // The last byte of the ProgID (its terminator) becomes a letter.
  noTerminator[noTerminator.size() - 17] = 'x';
  OleBytes cutInside = CompObjStream("Excel.Sheet.8");
  cutInside.resize(cutInside.size() - 20);
  struct Case {
    const char* name;
    CLSID clsid;
    std::vector<OleElement> streams;
    std::u16string expected;
  };
  const Case cases[] = {
      {"a standard clipboard format", kSheetClass, {{kCompObj, CompObjStream("Excel.Sheet.8")}}, u"Excel.Sheet.8"},
      {"the other standard marker",
       kSheetClass,
       {{kCompObj, CompObjStream("Word.Picture.8", {0xFFFFFFFE, 3, {}})}},
       u"Word.Picture.8"},
      {"a registered format's name",
       kSheetClass,
       {{kCompObj, CompObjStream("Excel.Sheet.12", {0, 0, "Biff12"})}},
       u"Excel.Sheet.12"},
      {"no clipboard format", kSheetClass, {{kCompObj, CompObjStream("Paint.Picture", {0, 0, {}})}}, u"Paint.Picture"},
      {"no user type", kSheetClass, {{kCompObj, CompObjStream("Equation.3", {}, "")}}, u"Equation.3"},
      {"39 characters", kSheetClass, {{kCompObj, CompObjStream(longest)}}, std::u16string(39, u'A')},
      {"a class of all zero", CLSID_NULL, {{kCompObj, CompObjStream("Excel.Sheet.8")}}, u"-"},
      {"no CompObj", kSheetClass, {{u"Contents", CompObjStream("Excel.Sheet.8")}}, u"-"},
      {"40 characters", kSheetClass, {{kCompObj, CompObjStream(longest + "A")}}, u"-"},
      {"an empty ProgID", kSheetClass, {{kCompObj, CompObjStream("")}}, u"-"},
      {"a tab", kSheetClass, {{kCompObj, CompObjStream("Excel\tSheet")}}, u"-"},
      {"a byte above ASCII", kSheetClass, {{kCompObj, CompObjStream("Excel.Sh\xE9" "et")}}, u"-"},
      {"no terminator", kSheetClass, {{kCompObj, noTerminator}}, u"-"},
      {"cut inside the ProgID", kSheetClass, {{kCompObj, cutInside}}, u"-"},
      {"only the header", kSheetClass, {{kCompObj, OleBytes(28, 0)}}, u"-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IStorage> storage = StorageOf(c.clsid, c.streams);
    ASSERT_TRUE(storage);
    EXPECT_EQ(ProgIdOf(storage.Get(), c.clsid), c.expected);
  }
  std::u16string out = u"stale";
  EXPECT_FALSE(ProgIDFromCLSID(nullptr, kSheetClass, &out));
  EXPECT_TRUE(out.empty());
}

// Every cut of CompObj short of the ProgID's terminator, and every length field raised,
// gives no ProgID or a sound one; never a read past the stream (sanitizer build).
TEST(OleProgId, BoundsSweep) {
  const OleBytes whole = CompObjStream("Excel.Sheet.8", {0, 0, "Biff8"});
  const size_t progIdEnd = whole.size() - 16;  // the Unicode marker and strings follow
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    ComPtr<IStorage> storage = StorageOf(kSheetClass, {{kCompObj, OleBytes(whole.begin(), whole.begin() + cut)}});
    EXPECT_EQ(ProgIdOf(storage.Get(), kSheetClass), cut < progIdEnd ? u"-" : u"Excel.Sheet.8");
  }
  // The user type's, the format name's and the ProgID's lengths.
  const size_t lengthFields[] = {28, 28 + 4 + 6, 28 + 4 + 6 + 4 + 6};
  const u32 raised[] = {0, 1, 7, 15, 40, 41, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
  for (size_t at : lengthFields) {
    for (u32 value : raised) {
      SCOPED_TRACE(std::to_string(at) + " " + std::to_string(value));
      OleBytes bytes = whole;
      qo::StoreU32(bytes.data() + at, value);
      ComPtr<IStorage> storage = StorageOf(kSheetClass, {{kCompObj, bytes}});
      const std::u16string got = ProgIdOf(storage.Get(), kSheetClass);
      if (got == u"-") continue;
      EXPECT_LE(got.size(), 39u);
      for (char16_t c : got) EXPECT_TRUE(c >= 0x20 && c <= 0x7E);
    }
  }
}

// A cache loaded from the storage, held through its two interfaces.
struct Cache {
  ComPtr<IDataObject> data;
  ComPtr<IPersistStorage> persist;
  HRESULT loaded = E_FAIL;

  explicit Cache(IStorage* storage) {
    EXPECT_EQ(CreateDataCache(data.Receive(), persist.Receive()), S_OK);
    if (persist) loaded = persist->Load(storage);
  }
  // The offered formats as "format/medium/aspect" words.
  std::string Formats() const {
    std::vector<FORMATETC> list;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, &list), S_OK);
    std::string out;
    for (const FORMATETC& f : list) {
      EXPECT_TRUE(f.ptd == nullptr);
      EXPECT_EQ(f.lindex, -1);
      if (!out.empty()) out += ' ';
      out += std::to_string(f.cfFormat) + "/" + std::to_string(f.tymed) + "/" + std::to_string(f.dwAspect);
    }
    return out;
  }
  HRESULT Get(u16 format, u32 tymed, STGMEDIUM* medium, u32 aspect = DVASPECT_CONTENT) const {
    const FORMATETC request{format, nullptr, aspect, -1, tymed};
    return data->GetData(&request, medium);
  }
  // The metafile's bits and extents the cache answers CF_METAFILEPICT with; empty when
  // it does not.
  OleBytes Metafile(i32* xExt = nullptr, i32* yExt = nullptr) const {
    STGMEDIUM medium;
    if (Get(CF_METAFILEPICT, TYMED_MFPICT, &medium) != S_OK) return {};
    EXPECT_EQ(medium.tymed, TYMED_MFPICT);
    EXPECT_EQ(GlobalSize(medium.hGlobal), sizeof(METAFILEPICT));
    METAFILEPICT pict;
    std::memcpy(&pict, GlobalLock(medium.hGlobal), sizeof pict);
    GlobalUnlock(medium.hGlobal);
    EXPECT_EQ(pict.mm, MM_ANISOTROPIC);
    if (xExt) *xExt = pict.xExt;
    if (yExt) *yExt = pict.yExt;
    OleBytes bits(GetMetaFileBitsEx(pict.hMF, 0, nullptr));
    GetMetaFileBitsEx(pict.hMF, static_cast<u32>(bits.size()), bits.data());
    const HGLOBAL block = medium.hGlobal;
    ReleaseStgMedium(&medium);
    EXPECT_FALSE(GlobalIsBlock(block));
    EXPECT_TRUE(medium.hGlobal == nullptr);
    return bits;
  }
  OleBytes Dib() const {
    STGMEDIUM medium;
    if (Get(CF_DIB, TYMED_HGLOBAL, &medium) != S_OK) return {};
    EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
    const u8* p = static_cast<const u8*>(GlobalLock(medium.hGlobal));
    OleBytes bytes(p, p + GlobalSize(medium.hGlobal));
    GlobalUnlock(medium.hGlobal);
    const HGLOBAL block = medium.hGlobal;
    ReleaseStgMedium(&medium);
    EXPECT_FALSE(GlobalIsBlock(block));
    return bytes;
  }
};

TEST(OleDataCache, OffersThePresentationStreams) {
  const OleBytes wmf = RecordedWmf(40, 20);
  const OleBytes other = RecordedWmf(7, 9);
  const OleBytes dib = PackedDib(3, 2, 24);
  const OleBytes emf(200, 0x45);
  PresentationField withDevice;
  withDevice.clipboard.format = CF_METAFILEPICT;
  withDevice.data = wmf;
  withDevice.targetDevice = OleBytes(28, 0x11);
  withDevice.trailer = true;
  PresentationField icon;
  icon.clipboard.format = CF_METAFILEPICT;
  icon.data = other;
  icon.aspect = 4;
  PresentationField named;
  named.clipboard.name = "Native";
  named.data = dib;
  OleBytes cutHead = PresentationStream(CF_METAFILEPICT, wmf);
  cutHead.resize(30);
  OleBytes raisedSize = PresentationStream(CF_DIB, dib);
  qo::StoreU32(raisedSize.data() + 36, static_cast<u32>(dib.size() + 1));
  OleBytes raisedDevice = PresentationStream(CF_DIB, dib);
  qo::StoreU32(raisedDevice.data() + 8, 0x10000);
  OleBytes smallDevice = PresentationStream(CF_DIB, dib);
  qo::StoreU32(smallDevice.data() + 8, 3);
  OleBytes noFormat = PresentationStream(CF_DIB, dib);
  qo::StoreU32(noFormat.data(), 0);
  OleBytes notMetafile = wmf;
  notMetafile[2] = 8;  // header words
  struct Case {
    const char* name;
    std::vector<OleElement> streams;
    std::string formats;
    OleBytes metafile;  // what CF_METAFILEPICT answers; empty: DV_E_FORMATETC
    OleBytes dib;
  };
  const Case cases[] = {
      {"a metafile", {{kPres0, PresentationStream(CF_METAFILEPICT, wmf)}}, "3/32/1", wmf, {}},
      {"a metafile for a target device, with its trailer",
       {{kPres0, PresentationStream(withDevice)}},
       "3/32/1",
       wmf,
       {}},
      {"a DIB", {{kPres0, PresentationStream(CF_DIB, dib)}}, "8/1/1", {}, dib},
      {"an enhanced metafile only", {{kPres0, PresentationStream(CF_ENHMETAFILE, emf)}}, "14/64/1", {}, {}},
      {"three streams, listed by number",
       {{kPres2, PresentationStream(CF_ENHMETAFILE, emf)},
        {kPres0, PresentationStream(CF_DIB, dib)},
        {kPres1, PresentationStream(CF_METAFILEPICT, wmf)}},
       "8/1/1 3/32/1 14/64/1",
       wmf,
       dib},
      {"an icon before the content",
       {{kPres0, PresentationStream(icon)}, {kPres1, PresentationStream(CF_METAFILEPICT, wmf)}},
       "3/32/4 3/32/1",
       wmf,
       {}},
      {"names in other case", {{u"\x02OLEPRES007", PresentationStream(CF_DIB, dib)}}, "8/1/1", {}, dib},
      {"no presentation", {{u"Contents", PresentationStream(CF_DIB, dib)}}, "", {}, {}},
      {"names that are not presentations",
       {{u"\x02OlePres1000", PresentationStream(CF_DIB, dib)},
        {u"\x02OlePres00A", PresentationStream(CF_DIB, dib)},
        {u"OlePres000", PresentationStream(CF_DIB, dib)}},
       "",
       {},
       {}},
      {"a registered format", {{kPres0, PresentationStream(named)}}, "", {}, {}},
      {"a bitmap handle's format", {{kPres0, PresentationStream(2, dib)}}, "", {}, {}},
      {"no data", {{kPres0, PresentationStream(CF_DIB, {})}}, "", {}, {}},
      {"metafile bits that are not a metafile",
       {{kPres0, PresentationStream(CF_METAFILEPICT, notMetafile)}},
       "",
       {},
       {}},
      {"a cut head, beside a sound DIB",
       {{kPres0, cutHead}, {kPres1, PresentationStream(CF_DIB, dib)}},
       "8/1/1",
       {},
       dib},
      {"a size past the end", {{kPres0, raisedSize}}, "", {}, {}},
      {"a target device past the end", {{kPres0, raisedDevice}}, "", {}, {}},
      {"a target-device size below its own", {{kPres0, smallDevice}}, "", {}, {}},
      {"no clipboard format", {{kPres0, noFormat}}, "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IStorage> storage = StorageOf(kSheetClass, c.streams);
    ASSERT_TRUE(storage);
    const Cache cache(storage.Get());
    ASSERT_EQ(cache.loaded, S_OK);
    EXPECT_EQ(cache.Formats(), c.formats);
    i32 x = 0;
    i32 y = 0;
    EXPECT_EQ(cache.Metafile(&x, &y), c.metafile);
    if (!c.metafile.empty()) {
      EXPECT_EQ(x, 2540);
      EXPECT_EQ(y, 1270);
    }
    EXPECT_EQ(cache.Dib(), c.dib);
    STGMEDIUM medium;
    if (c.metafile.empty()) {
      EXPECT_EQ(cache.Get(CF_METAFILEPICT, TYMED_MFPICT, &medium), DV_E_FORMATETC);
    }
    // No enhanced metafile is ever handed out.
    EXPECT_EQ(cache.Get(CF_ENHMETAFILE, TYMED_ENHMF, &medium), DV_E_FORMATETC);
    EXPECT_TRUE(medium.hGlobal == nullptr);
  }
}

TEST(OleDataCache, AnswersOnlyTheRequestItHolds) {
  const OleBytes wmf = RecordedWmf();
  const OleBytes dib = PackedDib(1, 1, 1);
  ComPtr<IStorage> storage = StorageOf(
      kSheetClass, {{kPres0, PresentationStream(CF_METAFILEPICT, wmf)}, {kPres1, PresentationStream(CF_DIB, dib)}});
  const Cache cache(storage.Get());
  STGMEDIUM medium;
  EXPECT_EQ(cache.Get(CF_METAFILEPICT, TYMED_HGLOBAL, &medium), DV_E_FORMATETC);
  EXPECT_EQ(cache.Get(CF_DIB, TYMED_MFPICT, &medium), DV_E_FORMATETC);
  EXPECT_EQ(cache.Get(CF_METAFILEPICT, TYMED_MFPICT, &medium, 4), DV_E_FORMATETC);
  const FORMATETC otherIndex{CF_DIB, nullptr, DVASPECT_CONTENT, 0, TYMED_HGLOBAL};
  EXPECT_EQ(cache.data->GetData(&otherIndex, &medium), DV_E_FORMATETC);
  // A medium that allows several kinds gets the one the format has.
  ASSERT_EQ(cache.Get(CF_DIB, TYMED_HGLOBAL | TYMED_MFPICT, &medium), S_OK);
  EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
  ReleaseStgMedium(&medium);
  std::vector<FORMATETC> list(3);
  EXPECT_EQ(cache.data->EnumFormatEtc(2, &list), E_NOTIMPL);
  EXPECT_TRUE(list.empty());

  // Before Load the cache is blank.
  ComPtr<IDataObject> data;
  ComPtr<IPersistStorage> persist;
  ASSERT_EQ(CreateDataCache(data.Receive(), persist.Receive()), S_OK);
  const FORMATETC request{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
  EXPECT_EQ(data->GetData(&request, &medium), OLE_E_BLANK);
  EXPECT_EQ(persist->Load(nullptr), E_POINTER);
  EXPECT_EQ(CreateDataCache(nullptr, persist.Receive()), E_POINTER);
  EXPECT_FALSE(persist);
}

// A storage whose elements cannot be listed; nothing else is asked of it.
class UnlistableStorage final : public IStorage {
 public:
  HRESULT OpenStream(const char16_t*, void*, u32, u32, IStream**) override { return E_UNEXPECTED; }
  HRESULT CreateStream(const char16_t*, u32, u32, u32, IStream**) override { return E_UNEXPECTED; }
  HRESULT OpenStorage(const char16_t*, IStorage*, u32, void*, u32, IStorage**) override { return E_UNEXPECTED; }
  HRESULT CreateStorage(const char16_t*, u32, u32, u32, IStorage**) override { return E_UNEXPECTED; }
  HRESULT DestroyElement(const char16_t*) override { return E_UNEXPECTED; }
  HRESULT EnumElements(std::vector<STATSTG>*) override { return STG_E_INSUFFICIENTMEMORY; }
  HRESULT Stat(STATSTG*, u32) override { return E_UNEXPECTED; }
  HRESULT SetClass(const CLSID&) override { return E_UNEXPECTED; }
  HRESULT SetStateBits(u32, u32) override { return E_UNEXPECTED; }
  HRESULT SetElementTimes(const char16_t*, const FILETIME64*, const FILETIME64*, const FILETIME64*) override {
    return E_UNEXPECTED;
  }
  HRESULT Commit(u32) override { return E_UNEXPECTED; }
};

TEST(OleDataCache, IsOneObjectAndFailsLoadOnlyForAnUnlistableStorage) {
  ComPtr<IStorage> unlistable = ComPtr<IStorage>::Adopt(new UnlistableStorage);
  EXPECT_EQ(Cache(unlistable.Get()).loaded, STG_E_INSUFFICIENTMEMORY);

  // Loaded through one interface, read through the other after the first is released.
  const OleBytes wmf = RecordedWmf();
  ComPtr<IStorage> storage = StorageOf(kSheetClass, {{kPres0, PresentationStream(CF_METAFILEPICT, wmf)}});
  ComPtr<IDataObject> data;
  ComPtr<IPersistStorage> persist;
  ASSERT_EQ(CreateDataCache(data.Receive(), persist.Receive()), S_OK);
  ASSERT_EQ(persist->Load(storage.Get()), S_OK);
  persist.Reset();
  std::vector<FORMATETC> list;
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &list), S_OK);
  EXPECT_EQ(list.size(), 1u);
  // A second Load replaces what the first read.
  ComPtr<IStorage> empty = StorageOf(kSheetClass, {});
  ComPtr<IDataObject> data2;
  ASSERT_EQ(CreateDataCache(data2.Receive(), persist.Receive()), S_OK);
  ASSERT_EQ(persist->Load(storage.Get()), S_OK);
  ASSERT_EQ(persist->Load(empty.Get()), S_OK);
  ASSERT_EQ(data2->EnumFormatEtc(DATADIR_GET, &list), S_OK);
  EXPECT_TRUE(list.empty());
}

// What our presentation writer stores, in a saved embedding opened again, is what the
// cache hands back; its CompObj gives the ProgID.
TEST(OleDataCache, ReadsWhatThePresentationWriterStores) {
  const OleBytes wmf = RecordedWmf(30, 20);
  const OleBytes original =
      zvtest::StorageBytesOf(kSheetClass, {{kCompObj, CompObjStream("Excel.Sheet.8")},
                                           {kPres0, PresentationStream(CF_DIB, PackedDib(2, 2, 8))}});
  ComPtr<IStorage> storage;
  ASSERT_TRUE(OpenOleStorage(original.data(), original.size(), storage.Receive()));
  HMETAFILE mf = SetMetaFileBitsEx(static_cast<u32>(wmf.size()), wmf.data());
  ASSERT_EQ(CacheMetafilePresentation(storage.Get(), mf, 1764, 1411), S_OK);
  DeleteMetaFile(mf);
  OleBytes saved;
  ASSERT_EQ(StgSaveToBytes(storage.Get(), &saved), S_OK);

  ComPtr<IStorage> back;
  ASSERT_EQ(StgOpenStorageOnMemory(saved.data(), saved.size(), STGM_READWRITE, back.Receive()), S_OK);
  STATSTG stat;
  ASSERT_EQ(back->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(ProgIdOf(back.Get(), stat.clsid), u"Excel.Sheet.8");
  const Cache cache(back.Get());
  ASSERT_EQ(cache.loaded, S_OK);
  EXPECT_EQ(cache.Formats(), "3/32/1");
  i32 x = 0;
  i32 y = 0;
  EXPECT_EQ(cache.Metafile(&x, &y), wmf);
  EXPECT_EQ(x, 1764);
  EXPECT_EQ(y, 1411);
}

// Every cut of a presentation stream and every raised length or marker: the stream is
// listed only when whole, and what is handed out lies inside it (sanitizer build).
TEST(OleDataCache, BoundsSweep) {
  PresentationField f;
  f.clipboard.format = CF_METAFILEPICT;
  f.data = RecordedWmf();
  f.targetDevice = OleBytes(12, 0x22);
  const OleBytes metafile = PresentationStream(f);
  const size_t metafileData = f.data.size();
  f.clipboard.format = CF_DIB;
  f.data = PackedDib(5, 3, 4);
  const OleBytes dib = PresentationStream(f);
  struct Whole {
    const OleBytes& bytes;
    size_t dataSize;
  };
  for (const Whole& w : {Whole{metafile, metafileData}, Whole{dib, f.data.size()}}) {
    const OleBytes* whole = &w.bytes;
    for (size_t cut = 0; cut < whole->size(); ++cut) {
      SCOPED_TRACE(cut);
      ComPtr<IStorage> storage = StorageOf(kSheetClass, {{kPres0, OleBytes(whole->begin(), whole->begin() + cut)}});
      const Cache cache(storage.Get());
      EXPECT_EQ(cache.Formats(), "");
    }
    // The marker, the format, the target-device size, the aspect and the data size.
    constexpr size_t kSizeField = 8 + 4 + 12 + 24;
    const size_t fields[] = {0, 4, 8, 24, kSizeField};
    const u32 values[] = {0, 1, 3, 4, 5, 16, 0x201, 0x202, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
    for (size_t at : fields) {
      for (u32 value : values) {
        SCOPED_TRACE(std::to_string(at) + " " + std::to_string(value));
        OleBytes bytes = *whole;
        qo::StoreU32(bytes.data() + at, value);
        ComPtr<IStorage> storage = StorageOf(kSheetClass, {{kPres0, bytes}});
        const Cache cache(storage.Get());
        EXPECT_LE(cache.Metafile().size(), bytes.size());
        EXPECT_LE(cache.Dib().size(), bytes.size());
        if (at == kSizeField && value > w.dataSize) {
          EXPECT_EQ(cache.Formats(), "");
        }
      }
    }
  }
}

}  // namespace
