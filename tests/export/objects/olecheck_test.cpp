// The OLE item check: lengths per item, the class name once per export.
#include <gtest/gtest.h>

#include "export/objects/hostobjects.h"
#include "recordfixtures.h"

namespace {

using namespace qo;
using rfx::Bytes;

Bytes GoodItem(u32 storageBytes = 8) { return fx::OleItem(1, Bytes(storageBytes, 0x5A), 32, 32); }
Bytes OtherClass() {
  Bytes b = GoodItem();
  b[ole_item::kClassName] = 'X';
  return b;
}
Bytes BadLength() {
  Bytes b = GoodItem();
  StoreU32(b.data() + ole_item::kLength, static_cast<u32>(b.size()));
  return b;
}
Bytes WithStorage(u32 p) {
  Bytes b = GoodItem();
  StoreU32(b.data() + ole_item::kStorageSize, p);
  return b;
}

TEST(OleCheck, StickyClassCheck) {
  struct Step {
    Bytes item;
    u32 result;
    u32 flags;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  constexpr u32 kRun = kExportOleChecked;
  constexpr u32 kBoth = kExportOleChecked | kExportOlePassed;
  const Case cases[] = {
      {"a wrong first class name refuses every later item",
       {{OtherClass(), 0, kRun}, {GoodItem(), 0, kRun}, {GoodItem(), 0, kRun}}},
      {"after a good first item only lengths count",
       {{GoodItem(), 8, kBoth}, {OtherClass(), 8, kBoth}, {GoodItem(16), 16, kBoth}}},
      {"bad lengths clear the passed mark for good",
       {{GoodItem(), 8, kBoth}, {BadLength(), 0, kRun}, {GoodItem(), 0, kRun}}},
      {"bad lengths first leave the class check to the next item",
       {{BadLength(), 0, 0}, {GoodItem(), 8, kBoth}}},
      {"too short", {{Bytes(42, 0), 0, 0}, {GoodItem(), 8, kBoth}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    u32 flags = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& s = c.steps[i];
      EXPECT_EQ(CheckOleItemData(flags, s.item.data(), static_cast<u32>(s.item.size())), s.result);
      EXPECT_EQ(flags, s.flags);
    }
  }
}

TEST(OleCheck, StorageMustLieInsideTheData) {
  // GoodItem() is 66 bytes: storage may run to 42 + 24.
  struct Case {
    const char* name;
    u32 storage;
    u32 result;
  };
  const Case cases[] = {
      {"as written", 8, 8},
      {"up to the data's end", 24, 24},
      {"one byte past the data", 25, 0},
      {"below the length word, past the data", 61, 0},
      {"not below the length word", 62, 0},
      {"huge", 0xFFFFFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes item = WithStorage(c.storage);
    u32 flags = 0;
    EXPECT_EQ(CheckOleItemData(flags, item.data(), static_cast<u32>(item.size())), c.result);
  }
}

TEST(OleCheck, OtherExporterFlagsStay) {
  const Bytes item = BadLength();
  u32 flags = 0x200 | kExportOlePassed;
  EXPECT_EQ(CheckOleItemData(flags, item.data(), static_cast<u32>(item.size())), 0u);
  EXPECT_EQ(flags, 0x200u);
}

}  // namespace
