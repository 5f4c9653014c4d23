// Stacking values of the paragraph-list records.
#include <gtest/gtest.h>

#include <memory>

#include "export/objects/hostobjects.h"

namespace {

using namespace qo;

constexpr u32 kH = 0x0F000400;
constexpr u32 kM = 0x0F0003FF;

struct HeaderRecord {
  u32 section;
  i32 slot;
  i32 key;
};

TEST(Stacking, NumberObjectSet) {
  struct Case {
    const char* name;
    std::vector<HeaderRecord> headerFooter;
    std::vector<i32> main;
    std::vector<u32> headerValues;
    std::vector<u32> mainValues;
  };
  const Case cases[] = {
      {"no values", {{1, 0, 0}, {1, 1, 0}}, {0, 0, 0}, {0, 0}, {0, 0, 0}},
      {"mixed signs in the main text",
       {},
       {0, 5, -3, 2, -7, 0, 5},
       {},
       {0, kM + 1024, kM + 4096, kM, kM + 3072, 0, kM + 2048}},
      {"one main record", {}, {-4}, {}, {kM}},
      {"two header slots sort apart",
       {{1, 0, 3}, {1, 0, -1}, {1, 0, 1}, {1, 1, 0}, {1, 1, -2}, {1, 1, 4}, {2, 0, 2}},
       {},
       {kH + 1024, kH + 2048, kH, 0, kH + 4096, kH + 3072, kH + 5120},
       {}},
      {"both parts count from their own base", {{1, 0, 7}}, {0, 7}, {kH}, {0, kM}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<CEObjectHead>> owned;
    std::vector<CEObjectHead*> hf, main;
    for (const HeaderRecord& r : c.headerFooter) {
      owned.push_back(std::make_unique<CEObjectHead>());
      owned.back()->section = r.section;
      owned.back()->slot = r.slot;
      owned.back()->zOrder = r.key;
      hf.push_back(owned.back().get());
    }
    for (i32 key : c.main) {
      owned.push_back(std::make_unique<CEObjectHead>());
      owned.back()->zOrder = key;
      main.push_back(owned.back().get());
    }
    NumberObjectSet(hf, main);
    for (size_t i = 0; i < hf.size(); ++i) EXPECT_EQ(hf[i]->zValue, c.headerValues[i]) << "header " << i;
    for (size_t i = 0; i < main.size(); ++i) EXPECT_EQ(main[i]->zValue, c.mainValues[i]) << "main " << i;
    // The lists themselves keep their order.
    for (size_t i = 0; i < c.main.size(); ++i) EXPECT_EQ(main[i]->zOrder, c.main[i]);
  }
}

}  // namespace
