// Sorted filing into a paragraph list.
#include <gtest/gtest.h>

#include "export/objects/records.h"

namespace {

using namespace qo;

ObjectPtr Head(u32 position, u32 tag) {
  ObjectPtr r(new CEObjectHead);
  r->position = position;
  r->nameId = tag;
  return r;
}

TEST(Records, InsertObjectSorted) {
  struct Case {
    const char* name;
    std::vector<u32> positions;  // tags 1, 2, ...
    u32 firstIndex;
    u32 position;                // inserted with tag 9
    std::vector<u32> tags;
  };
  const Case cases[] = {
      {"equal position after its equals", {10, 20}, 0, 10, {1, 9, 2}},
      {"equal to the last is appended", {10, 20}, 0, 20, {1, 2, 9}},
      {"smaller than the story's records goes first in the story", {5, 30, 40}, 1, 10, {1, 9, 2, 3}},
      {"never before an earlier story's record", {50, 30, 40}, 1, 1, {1, 9, 2, 3}},
      {"a list no longer than firstIndex appends", {50}, 1, 1, {1, 9}},
      {"empty list", {}, 0, 3, {9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectList list;
    for (size_t i = 0; i < c.positions.size(); ++i) list.push_back(Head(c.positions[i], static_cast<u32>(i + 1)));
    InsertObjectSorted(list, c.firstIndex, Head(c.position, 9));
    std::vector<u32> tags;
    for (const ObjectPtr& r : list) tags.push_back(r->nameId);
    EXPECT_EQ(tags, c.tags);
  }
}

}  // namespace
