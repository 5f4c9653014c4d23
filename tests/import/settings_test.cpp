// FilterSettings: only the offsets the import writes change, and the result blocks a
// document without their sources gives.
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

// Runs imports with a caller's settings record filled with a canary byte, then checks which bytes
// changed and what the result blocks hold. Canary prepares the record, the import writes into it,
// and the tests read it back by offset. The last test skips the full import and calls two steps of
// the import object directly to see how a document location becomes the hyperlink base.
const std::string kBody = Document(
    "<w:p><w:r><w:t>x</w:t></w:r></w:p>"
    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
    "<w:pgMar w:top=\"1417\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1418\"/></w:sectPr>");

// A canary record whose pointers are null and whose options ask for nothing.
std::vector<uint8_t> Canary() {
  // The 0xCC fill makes a stray write visible. The pointer fields and the options word are inputs,
  // so they are cleared, or the import would take the pattern for addresses and requests.
  std::vector<uint8_t> s(ZV_FILTER_SETTINGS_SIZE, 0xCC);
  for (size_t at : {ZV_FS_FIRST_BASE_OFFSET, ZV_FS_HYPERLINK_BASE_OFFSET, ZV_FS_DOCUMENT_LOCATION_OFFSET,
                    ZV_FS_KEPT_FIELDS_OFFSET, ZV_FS_PERMISSION_OFFSET, ZV_FS_HOST_WINDOW_OFFSET}) {
    qo::StoreU64(s.data() + at, 0);
  }
  qo::StoreU32(s.data() + ZV_FS_OPTIONS_OFFSET, 0);
  return s;
}

TEST(FilterSettings, OnlyPageDataChanges) {
  std::vector<uint8_t> settings = Canary();
  const std::vector<uint8_t> before = settings;
  ASSERT_EQ(ImportBlock(Package(kBody), settings.data()).code, 0);
  for (size_t i = 0; i < settings.size(); ++i) {
    // Both ranges are half open. The second ends four bytes past ZV_FS_ZERO_OFFSET because that
    // field is a 32-bit value which is itself written.
    const bool written = (i >= ZV_FS_PAGE_WIDTH_OFFSET && i < ZV_FS_TITLE_OFFSET) ||
                         (i >= ZV_FS_PAGE_COLOR_OFFSET && i < ZV_FS_ZERO_OFFSET + 4);
    if (!written) {
      EXPECT_EQ(settings[i], before[i]) << "offset " << i;
    }
  }
  EXPECT_EQ(qo::LoadU32(settings.data() + ZV_FS_PAGE_WIDTH_OFFSET), 11906u);
  EXPECT_EQ(qo::LoadU32(settings.data() + ZV_FS_PAGE_HEIGHT_OFFSET), 16838u);
  // Stored as left, top, right, bottom, so the markup's left margin of 1418 comes first.
  const uint16_t margins[4] = {1418, 1417, 1134, 1134};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(qo::LoadU16(settings.data() + ZV_FS_MARGINS_OFFSET + 2 * k), margins[k]);
  EXPECT_EQ(qo::LoadU32(settings.data() + ZV_FS_PAGE_COLOR_OFFSET), 0x80000000u);
  EXPECT_EQ(qo::LoadU32(settings.data() + ZV_FS_ZERO_OFFSET), 0u);
}

TEST(FilterSettings, ResultBlocksWithoutTheirSources) {
  std::vector<uint8_t> settings = Canary();
  qo::StoreU32(settings.data() + ZV_FS_OPTIONS_OFFSET,
               ZV_FS_WANT_TITLE | ZV_FS_WANT_PROPERTIES | ZV_FS_WANT_CUSTOM_PROPERTIES | ZV_FS_WANT_PROTECTION);
  ASSERT_EQ(ImportBlock(Package(kBody), settings.data()).code, 0);
  EXPECT_EQ(qo::LoadU64(settings.data() + ZV_FS_TITLE_OFFSET), 0u);
  EXPECT_EQ(qo::LoadU64(settings.data() + ZV_FS_CUSTOM_PROPERTIES_OFFSET), 0u);
  EXPECT_EQ(qo::LoadU64(settings.data() + ZV_FS_PERMISSION_RESULT_OFFSET), 0u);
  // The word still holds four canary bytes, so it was left alone rather than cleared.
  EXPECT_EQ(qo::LoadU32(settings.data() + ZV_FS_PROTECTION_FLAGS_OFFSET), 0xCCCCCCCCu) << "no protection record";
  auto h = reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(qo::LoadU64(settings.data() + ZV_FS_PROPERTIES_OFFSET)));
  ASSERT_NE(h, nullptr);
  // Each empty string is just its two-byte terminator: 7 * 2 = 14.
  ASSERT_EQ(ZV_GlobalSize(h), 14u) << "seven empty strings";
  const auto* p = static_cast<const uint8_t*>(ZV_GlobalLock(h));
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(p[i], 0) << i;
  ZV_GlobalUnlock(h);
  // The block belongs to the caller once the import returns, so the test frees it.
  ZV_GlobalFree(h);
}

TEST(FilterSettings, FileUriLocationBecomesHyperlinkBaseWithBackslashes) {
  std::vector<uint8_t> settings = Canary();
  const std::u16string location = u"file:///C:/Docs/My%20Files/report.docx";
  // The record holds only the address, so location has to stay alive until both steps below have
  // run.
  qo::StoreU64(settings.data() + ZV_FS_DOCUMENT_LOCATION_OFFSET, reinterpret_cast<uintptr_t>(location.c_str()));
  uint64_t cell = 1800;
  qo::CImport object(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, settings.data(), nullptr);
  // The settings must be read first, since the location that ResolveBasePath works from comes out
  // of the record.
  object.ReadImportSettings();
  object.ResolveBasePath();
  // The scheme and the file name are gone, %20 is decoded to a space, and the trailing backslash
  // stays so that a relative link can be appended.
  EXPECT_EQ(object.assembly.docData.hyperlinkBase, u"C:\\Docs\\My Files\\");
}

}  // namespace
}  // namespace zvtest
