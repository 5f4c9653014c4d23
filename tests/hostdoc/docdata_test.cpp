// Document data: its defaults, the size invariant, the record check and range shifts.
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "foundation/stringtable.h"
#include "hostdoc/docdata.h"

namespace {

using namespace qo;
using fx::Bytes;

// Keeps the low byte of each number, so the tables below can be written as plain integers.
Bytes Hex(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<u8>(x));
  return b;
}

TEST(DocData, DefaultRecordBytes) {
  CDocData d;
  // The first four bytes hold the record's size, 0x30 or 48, and do not count themselves. The next
  // 0x30 is the record's own fixed size, so the same number stands twice with different meanings.
  Bytes expected = Hex({0x30, 0, 0, 0, 0x30, 0, 0, 0, 0xD0, 0x2F, 0, 0, 0xE0, 0x3D, 0, 0, 0xA0, 0x05, 0xA0, 0x05,
                        0xA0, 0x05, 0xA0, 0x05, 0, 0, 0, 0x80});
  expected.resize(4 + 48, 0);
  EXPECT_EQ(d.Serialize(), expected);

  d.EnableTail();
  Bytes withTail = expected;
  // The tail adds 34 bytes, so the leading size grows from 48 to 82, which is 0x52. The fixed size
  // at offset 4 stays 48, since the tail is announced by flag 0x0004 in the word at record offset
  // 2 and not by a larger fixed part.
  withTail[0] = 0x52;
  withTail[4 + 2] = 0x04;
  for (int x : {0, 0, 0, 0x80, 0x20, 0, 1, 0, 3}) withTail.push_back(static_cast<u8>(x));
  withTail.resize(4 + 48 + 34, 0);
  EXPECT_EQ(d.Serialize(), withTail);
  // The parser takes the record without its leading u32, hence the offset of 4 and the length of
  // 82.
  EXPECT_TRUE(ParseDocDataRecord(withTail.data() + 4, 82, nullptr));
}

// Every part of the record in its place: fixed part, title, hyperlink base, styles,
// strings, ranges, then the tail and its word.
TEST(DocData, SerializesEveryPartInOrder) {
  CDocData d;
  d.SetApplicationName(u"T");
  d.SetHyperlinkBase(u"B");
  // The first u32 of a style record is its length and counts itself: 4 + 4 = 8.
  d.SetStyles(1, Hex({8, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD}));
  std::vector<DocDataRange> ranges(1);
  ranges[0].fill(0);
  StoreU32(ranges[0].data() + block_char_range::kStart, 5);
  StoreU32(ranges[0].data() + block_char_range::kEnd, 9);
  StoreU16(ranges[0].data() + block_char_range::kFlags, 0x0408);
  StoreU32(ranges[0].data() + block_char_range::kColor, 0x0000FF00);
  ranges[0][block_char_range::kValue] = 60;
  // Name indexes count from 1, so 1 means the first string, "ann".
  StoreU16(ranges[0].data() + block_char_range::kNameIndex, 1);
  d.SetEditableRanges(ranges, {u"ann"});
  d.EnableTail();

  // The size is the sum of the parts: 48 fixed, 4 title, 4 hyperlink base, 8 style, 8 string, 37
  // range and 34 tail, which gives 143.
  Bytes expected = Hex({143, 0, 0, 0,                                            // size
                        0x30, 0, 0x04, 0, 0xD0, 0x2F, 0, 0, 0xE0, 0x3D, 0, 0,    // fixed size, flags, page
                        0xA0, 0x05, 0xA0, 0x05, 0xA0, 0x05, 0xA0, 0x05,          // margins
                        0, 0, 0, 0x80, 0, 0, 0, 0,                               // page colour, reserved
                        4, 0, 4, 0, 1, 0, 0, 0, 1, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0, 0,  // counts and sizes
                        'T', 0, 0, 0, 'B', 0, 0, 0,                              // title, hyperlink base
                        8, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD,                      // the style record
                        'a', 0, 'n', 0, 'n', 0, 0, 0,                            // the string list
                        5, 0, 0, 0, 9, 0, 0, 0, 0x08, 0x04, 0, 0xFF, 0, 0, 60, 0, 0, 0, 0, 1, 0});
  expected.resize(expected.size() + 16, 0);  // the rest of the range
  for (int x : {0, 0, 0, 0x80, 0x20, 0, 1, 0, 3}) expected.push_back(static_cast<u8>(x));
  // The nine bytes above, these 23 and the final two-byte word make up the 34 of the tail.
  expected.resize(expected.size() + 23 + 2, 0);
  ASSERT_EQ(expected.size(), 4u + 143u);
  EXPECT_EQ(d.Serialize(), expected);
  EXPECT_TRUE(ParseDocDataRecord(expected.data() + 4, 143, nullptr));
}

TEST(DocData, TitleBytes) {
  CDocData d;
  d.SetApplicationName(u"Report");
  // Six letters and a terminator are seven units, or 14 bytes. An empty title takes no bytes at
  // all, not even a terminator, so the size falls back to 48 below.
  EXPECT_EQ(d.Fixed16(doc_data::kTitleBytes), 14u);
  EXPECT_EQ(d.totalSize, 48u + 14u);
  d.SetApplicationName(u"");
  EXPECT_EQ(d.Fixed16(doc_data::kTitleBytes), 0u);
  EXPECT_EQ(d.totalSize, 48u);
}

TEST(DocData, SizeInvariantHoldsAfterRandomSetters) {
  // The fixed seed makes the sequence repeatable, so a round and step named in a failure can be
  // reached again. Adding a draw or a case changes all steps after it.
  std::mt19937 random(1800);
  for (int round = 0; round < 200; ++round) {
    // The document and the user table live through the twelve steps of a round. Setters therefore
    // meet parts left by earlier ones, and growing, shrinking and replacing are all covered.
    CDocData d;
    CStringTable users;
    std::vector<std::u16string> names = {u"alice", u"bob", u"carol"};
    for (int step = 0; step < 12; ++step) {
      std::u16string text(random() % 5, u'x');
      switch (random() % 8) {
        case 0: d.SetApplicationName(text); break;
        case 1: d.SetHyperlinkBase(text); break;
        case 2: {
          Bytes styles;
          const u32 count = random() % 3;
          for (u32 i = 0; i < count; ++i) {
            // A record can't be shorter than its own four-byte length field, so lengths run from 4
            // to 23.
            const u32 length = 4 + random() % 20;
            fx::W w;
            w.U32(length).Zeros(length - 4);
            styles.insert(styles.end(), w.b.begin(), w.b.end());
          }
          d.SetStyles(static_cast<u16>(count), styles);
          break;
        }
        case 3: users.Intern(text + u"u"); d.SetUserNames(users); break;
        case 4: {
          std::vector<DocDataRange> ranges(random() % 3);
          for (auto& r : ranges) {
            r.fill(0);
            // Starts lie in 0 to 9 and ends in 10 to 19, so a range is never reversed or empty.
            // The name index runs from 0 to 4 against three names, which takes in both "no name"
            // and one index past the list.
            StoreU32(r.data(), random() % 10);
            StoreU32(r.data() + 4, 10 + random() % 10);
            StoreU16(r.data() + block_char_range::kNameIndex, random() % 5);
          }
          d.SetEditableRanges(ranges, names);
          break;
        }
        case 5: d.EnableTail(); break;
        // Positions from 0 to 19 can fall before, inside or after a range, so this step may also
        // remove ranges and must then lower the size.
        case 6: d.ShiftEditableRangesOnDelete(random() % 20); break;
        case 7: ClearRecordBuffer(d); ClearNumberingLevelText(d); break;
      }
      const Bytes out = d.Serialize();
      ASSERT_EQ(out.size(), 4u + d.totalSize) << "round " << round << " step " << step;
      DocDataView v;
      ASSERT_TRUE(ParseDocDataRecord(out.data() + 4, d.totalSize, &v)) << "round " << round << " step " << step;
      // The parser has to stop exactly at the end. A part counted in totalSize but missing from
      // the fields that describe it would leave v.end short.
      EXPECT_EQ(v.end, d.totalSize);
    }
  }
}

TEST(DocData, EditableRangesNameTheirUsers) {
  CDocData d;
  CStringTable users;
  users.Intern(u"bob");
  d.SetUserNames(users);
  std::vector<DocDataRange> ranges(2);
  for (auto& r : ranges) r.fill(0);
  StoreU16(ranges[0].data() + block_char_range::kNameIndex, 2);  // "alice"
  StoreU16(ranges[1].data() + block_char_range::kNameIndex, 7);  // beyond the names
  d.SetEditableRanges(ranges, {u"bob", u"alice"});
  // "bob" comes in both as a user name and as a range name but stands once in the list.
  EXPECT_EQ(d.strings, (std::vector<std::u16string>{u"bob", u"alice"}));
  EXPECT_EQ(LoadU16(d.ranges[0].data() + block_char_range::kNameIndex), 2u);
  // An index past the names is reset to 0 and not left pointing beyond the list.
  EXPECT_EQ(LoadU16(d.ranges[1].data() + block_char_range::kNameIndex), 0u);
  // "bob" takes 4 units and "alice" 6 with their terminators, so 8 + 12 bytes. The two ranges
  // below add 2 × 37 = 74.
  EXPECT_EQ(d.Fixed32(doc_data::kStringBytes), 8u + 12u);
  EXPECT_EQ(d.totalSize, 48u + 20u + 74u);
}

TEST(DocData, RejectionTable) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> edit;  // on the record after its leading u32
    u32 sizeDelta;
  };
  // The base record has no title or hyperlink base, so its style record starts right at offset 48.
  // The edits that write there depend on that. Its size is 48 + 8 + 34 = 90.
  auto base = [] {
    CDocData d;
    d.EnableTail();
    fx::W style;
    style.U32(8).U32(0);
    d.SetStyles(1, style.b);
    return d.Serialize();
  };
  // The flag edits keep 0x0004 for the tail and add 0x0001 or 0x0002. Either bit calls for a
  // further part, and the record has no bytes left for one.
  const Case cases[] = {
      {"size 47", [](Bytes& r) { r.resize(47); }, 0},
      {"fixed size 47", [](Bytes& r) { StoreU16(r.data(), 47); }, 0},
      {"fixed size beyond the record", [](Bytes& r) { StoreU16(r.data(), 0x200); }, 0},
      {"string count 2 with no bytes", [](Bytes& r) { StoreU16(r.data() + doc_data::kStringCount, 2); }, 0},
      {"title beyond the record", [](Bytes& r) { StoreU16(r.data() + doc_data::kTitleBytes, 0x400); }, 0},
      {"style record beyond the record", [](Bytes& r) { StoreU32(r.data() + 48, 0x1000); }, 0},
      {"style record shorter than its length", [](Bytes& r) { StoreU32(r.data() + 48, 2); }, 0},
      {"part A overrunning", [](Bytes& r) { StoreU16(r.data() + 2, 0x0005); }, 0},
      {"part B overrunning", [](Bytes& r) { StoreU16(r.data() + 2, 0x0006); }, 0},
      {"tail overrunning", [](Bytes& r) { r.resize(r.size() - 1); }, 0},
  };
  for (const Case& c : cases) {
    Bytes full = base();
    Bytes record(full.begin() + 4, full.end());
    // Shows that the record is accepted before the edit; without this a refusal would say nothing
    // about the damage.
    ASSERT_TRUE(ParseDocDataRecord(record.data(), static_cast<u32>(record.size()), nullptr));
    c.edit(record);
    EXPECT_FALSE(ParseDocDataRecord(record.data(), static_cast<u32>(record.size()), nullptr)) << c.name;
  }
}

TEST(DocData, StylesAreSkipped) {
  CDocData d;
  d.SetApplicationName(u"ab");
  fx::W style;
  // Two records back to back, one of 10 bytes and one of the smallest possible size, a bare length
  // of 4.
  style.U32(10).Zeros(6).U32(4);
  d.SetStyles(2, style.b);
  const Bytes out = d.Serialize();
  // The result is the offset just past the styles: 48 fixed, 6 for "ab" with its terminator, and
  // 10 + 4 for the two records.
  EXPECT_EQ(SkipDocDataStyles(out.data() + 4, d.totalSize), 48u + 6u + 14u);
}

// All fields but the two positions stay zero, so the range names no user and needs no string list.
DocDataRange Range(u32 start, u32 end) {
  DocDataRange r{};
  StoreU32(r.data(), start);
  StoreU32(r.data() + 4, end);
  return r;
}

std::vector<std::pair<u32, u32>> Spans(const CDocData& d) {
  std::vector<std::pair<u32, u32>> out;
  for (const auto& r : d.ranges) out.push_back({LoadU32(r.data()), LoadU32(r.data() + 4)});
  return out;
}

TEST(DocData, RangeShifts) {
  CDocData d;
  d.SetEditableRanges({Range(2, 3), Range(5, 9), Range(10, 12)}, {});
  // An insertion at a range's end still widens it: [5, 9] becomes [5, 10]. [10, 12] lies behind
  // the position and moves as a whole, while [2, 3] ends before it and stays.
  d.ShiftEditableRanges(9);  // at the end boundary of the second range
  EXPECT_EQ(Spans(d), (std::vector<std::pair<u32, u32>>{{2, 3}, {5, 10}, {11, 13}}));
  // The ranges behind the deleted position both move down by one. The count and the size must
  // follow the removal, hence the two checks on them below.
  d.ShiftEditableRangesOnDelete(3);  // inside [2, 3]: the range goes
  EXPECT_EQ(Spans(d), (std::vector<std::pair<u32, u32>>{{4, 9}, {10, 12}}));
  EXPECT_EQ(d.Fixed16(doc_data::kRangeCount), 2u);
  EXPECT_EQ(d.totalSize, 48u + 74u);
  d.ShiftEditableRangesOnDelete(1);  // before both
  EXPECT_EQ(Spans(d), (std::vector<std::pair<u32, u32>>{{3, 8}, {9, 11}}));
}

}  // namespace
