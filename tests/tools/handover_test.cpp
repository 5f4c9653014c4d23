// The hand-over of a round trip as the command runs it: the blocks an import handed out
// leave its settings record and reach the export's at their offsets, with their option
// bits, the protection flags and the permission string as the protection text; what the
// import did not hand out is not given, and the page data is left to the document.
#include "tools/handover.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/bytes.h"

namespace {

// Puts UTF-16 text into a fresh global block. Only the characters are stored; the terminator comes
// from ZV_GMEM_ZEROINIT clearing the extra unit. u"T" takes 4 bytes, and u"" still takes 2, so an
// empty text has a block of its own. Without the terminator the block ends right after the last
// character.
ZV_HGLOBAL Block(const std::u16string& text, bool terminated = true) {
  const size_t units = text.size() + (terminated ? 1 : 0);
  ZV_HGLOBAL h = ZV_GlobalAlloc(ZV_GMEM_MOVEABLE | ZV_GMEM_ZEROINIT, 2 * units);
  auto* p = static_cast<u8*>(ZV_GlobalLock(h));
  for (size_t k = 0; k < text.size(); ++k) qo::StoreU16(p + 2 * k, text[k]);
  ZV_GlobalUnlock(h);
  return h;
}

u64 At64(const std::vector<u8>& s, size_t at) { return qo::LoadU64(s.data() + at); }
u32 At32(const std::vector<u8>& s, size_t at) { return qo::LoadU32(s.data() + at); }

TEST(HandOver, TheImportsBlocksReachTheExport) {
  struct Case {
    const char* name;
    bool title, properties, custom, permission;
    bool terminated;  // the permission block ends with U+0000
  };
  const Case cases[] = {
      {"every block", true, true, true, true, true},
      {"no protection handed out", true, true, false, false, true},
      {"only the protection, its text without a terminator", false, false, false, true, false},
      {"nothing handed out", false, false, false, false, true},
  };
  for (const Case& c : cases) {
    // A record of its own for each case, so no handle or flag carries over from the case before.
    // The size is asserted because the stores below write at fixed offsets without a bounds check.
    std::vector<u8> import = zvhost::ImportSettings(zvhost::kRoundTripOptions);
    ASSERT_EQ(import.size(), ZV_FILTER_SETTINGS_SIZE);
    EXPECT_EQ(At32(import, ZV_FS_OPTIONS_OFFSET), zvhost::kRoundTripOptions);
    ZV_HGLOBAL title = c.title ? Block(u"T") : nullptr;
    ZV_HGLOBAL properties = c.properties ? Block(u"") : nullptr;
    // A hex escape swallows every hex digit after it, so the text following \x01 must not start
    // with 0-9 or a-f.
    ZV_HGLOBAL custom = c.custom ? Block(u"n\x01String\x01\x01v") : nullptr;
    ZV_HGLOBAL permission = c.permission ? Block(u"__ZV_PERM__;x;", c.terminated) : nullptr;
    qo::StoreU64(import.data() + ZV_FS_TITLE_OFFSET, reinterpret_cast<uintptr_t>(title));
    qo::StoreU64(import.data() + ZV_FS_PROPERTIES_OFFSET, reinterpret_cast<uintptr_t>(properties));
    qo::StoreU64(import.data() + ZV_FS_CUSTOM_PROPERTIES_OFFSET, reinterpret_cast<uintptr_t>(custom));
    qo::StoreU64(import.data() + ZV_FS_PERMISSION_RESULT_OFFSET, reinterpret_cast<uintptr_t>(permission));
    // Written only along with a permission block; the cases without one expect 0 in the export's
    // flags.
    if (permission) qo::StoreU32(import.data() + ZV_FS_PROTECTION_FLAGS_OFFSET, 0x500);

    // Building the results changes the record passed in: the four handle fields must read 0
    // afterwards, so each handle has one holder.
    const zvhost::ImportResults results(import);
    for (size_t at : {ZV_FS_TITLE_OFFSET, ZV_FS_PROPERTIES_OFFSET, ZV_FS_CUSTOM_PROPERTIES_OFFSET,
                      ZV_FS_PERMISSION_RESULT_OFFSET})
      EXPECT_EQ(At64(import, at), 0u) << c.name << ": the import's record still holds the block at " << at;
    const std::vector<u8> out = results.ExportSettings();
    ASSERT_GE(out.size(), size_t{ZV_FS_PERMISSION_RESULT_OFFSET});
    EXPECT_EQ(At64(out, ZV_FS_TITLE_OFFSET), reinterpret_cast<uintptr_t>(title)) << c.name;
    EXPECT_EQ(At64(out, ZV_FS_PROPERTIES_OFFSET), reinterpret_cast<uintptr_t>(properties)) << c.name;
    EXPECT_EQ(At64(out, ZV_FS_CUSTOM_PROPERTIES_OFFSET), reinterpret_cast<uintptr_t>(custom)) << c.name;
    // The expected bits follow the blocks handed out: title and properties without custom give
    // ZV_FS_WANT_TITLE | ZV_FS_WANT_PROPERTIES. The protection adds no bit here.
    const u32 bits = (c.title ? ZV_FS_WANT_TITLE : 0) | (c.properties ? ZV_FS_WANT_PROPERTIES : 0) |
                     (c.custom ? ZV_FS_WANT_CUSTOM_PROPERTIES : 0);
    EXPECT_EQ(At32(out, ZV_FS_OPTIONS_OFFSET), bits) << c.name;
    EXPECT_EQ(At32(out, ZV_FS_PROTECTION_FLAGS_OFFSET), c.permission ? 0x500u : 0u) << c.name;
    // Unlike the three fields above, this one is read as a pointer to text, not compared with the
    // handle. Building a u16string from it runs to the first U+0000, so the case whose block holds
    // 14 characters in 28 bytes and no terminator passes only if the export's text has one.
    const auto* text = reinterpret_cast<const char16_t*>(At64(out, ZV_FS_PERMISSION_OFFSET));
    if (c.permission) {
      ASSERT_NE(text, nullptr) << c.name;
      EXPECT_EQ(std::u16string(text), u"__ZV_PERM__;x;") << c.name;
    } else {
      EXPECT_EQ(text, nullptr) << c.name;
    }
    // Four signed 16-bit margins, 2 bytes apart. As -1 is expected and not 0, a record that was
    // merely zeroed would fail here.
    for (size_t k = 0; k < 4; ++k)
      EXPECT_EQ(qo::LoadI16(out.data() + ZV_FS_MARGINS_OFFSET + 2 * k), -1) << c.name << ": margin " << k;
    EXPECT_EQ(At32(out, ZV_FS_PAGE_WIDTH_OFFSET), 0u) << c.name;
    EXPECT_EQ(At32(out, ZV_FS_PAGE_COLOR_OFFSET), 0x80000000u) << c.name;
  }
}

}  // namespace
