// The import object's own small members: the two tables of default tab stops and the
// table of user names.
#include <cstdio>

#include "tests/import/importfixture.h"

namespace zvtest {
namespace {

constexpr uint32_t kStops = 14;
constexpr uint32_t kLastPosition = 32766;  // twips; beyond it a stop is unused

// A table as the host keeps it: per stop u8 0, u8 kind, u16 position (little-endian).
std::vector<uint8_t> Bytes(const qo::DefaultTabTable& table) {
  std::vector<uint8_t> out;
  for (const qo::DefaultTabStop& s : table) {
    out.push_back(s.leader);
    out.push_back(s.kind);
    out.push_back(static_cast<uint8_t>(s.position & 0xFF));
    out.push_back(static_cast<uint8_t>(s.position >> 8));
  }
  return out;
}

// Stop k at width x k of the table's kind, until the width is 0 or a position passes
// the last one; from there on every stop is {0, 1, 32767}.
std::vector<uint8_t> Expected(uint32_t width, uint8_t kind) {
  std::vector<uint8_t> out;
  bool unused = width == 0;
  for (uint64_t k = 1; k <= kStops; ++k) {
    const uint64_t position = width * k;
    unused = unused || position > kLastPosition;
    const uint16_t p = unused ? 0x7FFF : static_cast<uint16_t>(position);
    for (uint8_t b : {uint8_t{0}, unused ? uint8_t{1} : kind, static_cast<uint8_t>(p & 0xFF),
                      static_cast<uint8_t>(p >> 8)}) {
      out.push_back(b);
    }
  }
  return out;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, "%02X", bytes[i]);
    if (i % 4 == 0 && i != 0) s += ' ';
    s += b;
  }
  return s;
}

struct TabCase {
  uint32_t width;
  uint32_t used;  // stops with a position
};

TEST(ImportObject, DefaultTabStops) {
  const TabCase cases[] = {{5000, 6}, {0, 0}, {1134, 14}, {720, 14}, {1, 14},         {2340, 14},
                           {2341, 13}, {16383, 2}, {32766, 1}, {32767, 0}, {0xFFFFFFFF, 0}};
  uint64_t cell = 1800;
  qo::CImport object(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr);
  EXPECT_EQ(object.defaultTabWidth, qo::kDefaultTabWidth) << "the constructor's width";
  EXPECT_EQ(Hex(Bytes(object.defaultTabs)), Hex(Expected(qo::kDefaultTabWidth, 1)));
  EXPECT_EQ(Hex(Bytes(object.defaultTabsRtl)), Hex(Expected(qo::kDefaultTabWidth, 2)));
  for (const TabCase& c : cases) {
    SCOPED_TRACE(c.width);
    object.SetDefaultTabStops(c.width);
    EXPECT_EQ(object.defaultTabWidth, c.width);
    const std::vector<uint8_t> first = Bytes(object.defaultTabs);
    const std::vector<uint8_t> second = Bytes(object.defaultTabsRtl);
    EXPECT_EQ(Hex(first), Hex(Expected(c.width, 1)));
    EXPECT_EQ(Hex(second), Hex(Expected(c.width, 2)));
    uint32_t used = 0;
    for (uint32_t k = 0; k < kStops; ++k) used += qo::LoadU16(first.data() + 4 * k + 2) != 0x7FFF;
    EXPECT_EQ(used, c.used);
  }
  // Spot checks of the rule: the last stop of 5000 and the first unused one after it,
  // and the last stop of 1134.
  object.SetDefaultTabStops(5000);
  std::vector<uint8_t> rtl = Bytes(object.defaultTabsRtl);
  EXPECT_EQ(Hex({rtl.begin() + 20, rtl.begin() + 28}), "00023075 0001FF7F");  // 30000, unused
  object.SetDefaultTabStops(1134);
  rtl = Bytes(object.defaultTabsRtl);
  EXPECT_EQ(Hex({rtl.end() - 4, rtl.end()}), "0002043E");  // 1134 x 14 = 15876
}

struct NameCase {
  std::u16string name;
  uint32_t id;  // expected; kNew: the next id
};
constexpr uint32_t kNew = 0xFFFFFFFF;

TEST(ImportObject, UserNames) {
  const NameCase cases[] = {
      {u"uNkNoWn", 0}, {u"UNKNOWN", 0}, {u"unknown", 0}, {u"UNKNOWNX", kNew}, {u"Ann Author", kNew},
      {u"UNKNOWNX", 1}, {u"UNKNOW", kNew}, {u"unknown ", kNew}, {u"Ann Author", 2}, {u"", 0},
  };
  uint64_t cell = 1800;
  qo::CImport object(nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr);
  uint32_t next = 1;
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    const uint32_t count = object.assembly.userNames.Count();
    const uint32_t id = object.InternUserName(c.name);
    if (c.id == kNew) {
      EXPECT_EQ(id, next++);
      EXPECT_EQ(object.assembly.userNames.Count(), count + 1);
    } else {
      EXPECT_EQ(id, c.id);
      EXPECT_EQ(object.assembly.userNames.Count(), count) << "nothing added";
    }
    if (id != 0) {
      EXPECT_EQ(object.assembly.userNames.GetString(id), c.name);
    }
  }
}

}  // namespace
}  // namespace zvtest
