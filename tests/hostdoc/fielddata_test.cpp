// Field data lists: adding, removing, copying per id and compaction against the runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/errors.h"
#include "hostdoc/fielddata.h"

namespace {

using namespace qo;

// Exercises a list of field records, each a fixed head followed by data of its own length, packed
// back to back in one byte buffer. Entries go in through FindOrAdd, which returns a pointer into
// that buffer, and the results are checked by looking ids up or by walking from offset 0 with
// Next. The record count is stored beside the buffer, not worked out from it, so a test that
// appends raw bytes must also adjust the count by hand.
u8* Add(FieldDataList& list, u16 id, u8 kind, const std::string& data = "", u32 value = 0) {
  FieldDataEntry e;
  e.id = id;
  e.kind = kind;
  e.value = value;
  e.dataLength = static_cast<u32>(data.size());
  e.data = reinterpret_cast<const u8*>(data.data());
  return list.FindOrAdd(e);
}

std::vector<u16> Ids(const FieldDataList& list) {
  std::vector<u16> ids;
  for (size_t at = 0; at < list.Bytes(); at = list.Next(at)) ids.push_back(FieldRecordId(list.Data() + at));
  EXPECT_EQ(ids.size(), list.Count());
  return ids;
}

FormatRun RunWithField(u16 id) {
  FormatRun r;
  r.SetFieldId(id);
  return r;
}

TEST(FieldDataList, FindOrAddWritesTheRecordAndReturnsAPresentOneUnchanged) {
  FieldDataList list;
  const u8* rec = Add(list, 4, 1, "abc", 77);
  EXPECT_EQ(FieldRecordId(rec), 4u);
  EXPECT_EQ(FieldRecordKind(rec), 1u);
  EXPECT_EQ(LoadU32(rec + field_data::kValue), 77u);
  EXPECT_EQ(FieldRecordDataLength(rec), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + field_data::kHeadSize), 3), "abc");
  EXPECT_EQ(list.Bytes(), field_data::kHeadSize + 3);
  const std::vector<u8> before(list.Data(), list.Data() + list.Bytes());
  const u8* again = Add(list, 4, 7, "longer data");
  // Id 4 is the only record, so the present one sits at offset 0; the new kind, value and longer
  // data are ignored.
  EXPECT_EQ(again, list.Data());
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(std::vector<u8>(list.Data(), list.Data() + list.Bytes()), before);
}

TEST(FieldDataList, CopyLengthBoundsTheCopiedBytesAndOversizeIsCode9) {
  FieldDataList list;
  FieldDataEntry e;
  e.id = 1;
  e.dataLength = 6;
  const u8 data[2] = {0x11, 0x22};
  e.data = data;
  e.copyLength = 2;
  const u8* rec = list.FindOrAdd(e);
  EXPECT_EQ(rec[field_data::kHeadSize], 0x11);
  EXPECT_EQ(rec[field_data::kHeadSize + 1], 0x22);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(rec[field_data::kHeadSize + i], 0);
  FieldDataEntry big;
  big.id = 2;
  // With the 14-byte head that the fixtures write, 0xFFFFFFF2 + 14 is exactly 2^32, which wraps to
  // 0 in 32 bits. The size has to be refused before anything is stored, hence the unchanged count
  // below.
  big.dataLength = 0xFFFFFFF2;
  try {
    list.FindOrAdd(big);
    FAIL() << "no failure";
  } catch (const qo::exception& x) {
    EXPECT_EQ(x.code, 9u);
  }
  EXPECT_EQ(list.Count(), 1u);
}

TEST(FieldDataList, RemoveTakesEveryRecordOfTheId) {
  FieldDataList list;
  Add(list, 1, 1, "x");
  Add(list, 2, 2, "yy");
  FieldDataList other;
  Add(other, 1, 1, "z");
  // Add cannot produce a duplicate, since FindOrAdd returns the present record, so the bytes are
  // appended directly. After the resize Bytes() includes the new room: with 14-byte heads it is
  // 46, and 46 - 15 = 31 is the old end.
  list.buffer.Resize(list.Bytes() + other.Bytes(), 0);  // a second record of id 1
  std::memcpy(list.Data() + list.Bytes() - other.Bytes(), other.Data(), other.Bytes());
  list.count = 3;
  EXPECT_TRUE(list.Remove(1));
  EXPECT_EQ(Ids(list), std::vector<u16>({2}));
  EXPECT_EQ(list.Bytes(), field_data::kHeadSize + 2);
  EXPECT_FALSE(list.Remove(1));
}

TEST(FieldDataList, CopyTakesAllOrOneIdAndOntoItself) {
  FieldDataList from;
  Add(from, 1, 1, "a");
  Add(from, 2, 3);
  Add(from, 3, 7, "ccc");
  FieldDataList to;
  to.Copy(from, 0);
  EXPECT_EQ(Ids(to), std::vector<u16>({1, 2, 3}));
  // The three records already in the target are replaced, not added to; id 0 above stands for all
  // records.
  to.Copy(from, 3);
  EXPECT_EQ(Ids(to), std::vector<u16>({3}));
  EXPECT_EQ(to.Bytes(), field_data::kHeadSize + 3);
  to.Copy(from, 9);
  EXPECT_EQ(to.Count(), 0u);
  EXPECT_EQ(to.Bytes(), 0u);
  // Source and target are the same list here, so the kept record must survive the clearing of the
  // target.
  from.Copy(from, 2);
  EXPECT_EQ(Ids(from), std::vector<u16>({2}));
}

// The order comes from the first run that carries each id. In the first case the runs 1,1,2,0 give
// 1 then 2: the repeated 1 adds nothing, 0 means no field, and record 3 goes because no run
// carries it.
TEST(FieldDataList, CompactOrdersByTheRunsAndDropsUncarriedIds) {
  struct Case {
    const char* name;
    std::vector<u16> records;
    std::vector<u16> runIds;
    std::vector<u16> expected;
  };
  const Case cases[] = {
      {"2,1,3 against 1,1,2,0", {2, 1, 3}, {1, 1, 2, 0}, {1, 2}},
      {"already in order", {1, 2}, {1, 2}, {1, 2}},
      {"no runs", {1, 2}, {}, {}},
      {"no field runs", {1, 2}, {0, 0}, {}},
      {"reverse", {3, 2, 1}, {1, 0, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    FieldDataList list;
    // The data is as long as the id, so a head paired with another record's data shows up as a
    // length mismatch in the walk below.
    for (u16 id : c.records) Add(list, id, 1, std::string(id, 'x'));
    std::vector<FormatRun> runs;
    for (u16 id : c.runIds) runs.push_back(RunWithField(id));
    list.Compact(runs);
    EXPECT_EQ(Ids(list), c.expected) << c.name;
    size_t bytes = 0;
    for (u16 id : c.expected) bytes += field_data::kHeadSize + id;
    EXPECT_EQ(list.Bytes(), bytes) << c.name;
    for (size_t at = 0; at < list.Bytes(); at = list.Next(at)) {
      const u8* rec = list.Data() + at;
      EXPECT_EQ(FieldRecordDataLength(rec), FieldRecordId(rec)) << c.name << ": data travels with its head";
    }
  }
}

// A list long enough to be looked up through its id index: each change is seen by the
// lookups after it, and a lookup never finds an id the change took away.
TEST(FieldDataList, ALongListFindsWhatEachChangeLeaves) {
  constexpr u16 kRecords = 40;
  FieldDataList list;
  for (u16 id = 1; id <= kRecords; ++id) Add(list, id, 1, "x", id);
  ASSERT_NE(list.Find(kRecords), nullptr);
  EXPECT_EQ(list.Find(kRecords + 1), nullptr);

  Add(list, 100, 2);
  EXPECT_EQ(FieldRecordKind(list.Find(100)), 2u) << "an add after a lookup";
  EXPECT_TRUE(list.Remove(3));
  EXPECT_EQ(list.Find(3), nullptr) << "a removed id";
  EXPECT_NE(list.Find(4), nullptr);
  Add(list, 3, 3);
  EXPECT_EQ(FieldRecordKind(list.Find(3)), 3u) << "a removed id added again";
  EXPECT_EQ(list.Count(), kRecords + 1u);

  // The ids come unsorted and with a repeat; 6 must be taken once only, so the count falls from 41
  // to 39.
  list.RemoveIds({6, 5, 6});
  EXPECT_EQ(list.Find(5), nullptr);
  EXPECT_EQ(list.Find(6), nullptr);
  EXPECT_EQ(LoadU32(list.Find(7) + field_data::kValue), 7u) << "the records after a removed one moved down";
  EXPECT_EQ(list.Count(), kRecords - 1u);

  // Only the id changes: the record stays at offset 0 and the count stays 39.
  list.SetRecordId(0, 200);  // the record of id 1
  EXPECT_EQ(list.Find(200), list.Data());
  EXPECT_EQ(list.Find(1), nullptr) << "a renamed id";
  Add(list, 1, 4);
  EXPECT_EQ(FieldRecordKind(list.Find(1)), 4u);

  FieldDataList other;
  Add(other, 300, 5);
  // The lookup just before has already seen this list, so the appended record must be found
  // although no list method added it.
  list.buffer.Resize(list.Bytes() + other.Bytes(), 0);  // a record written from outside
  std::memcpy(list.Data() + list.Bytes() - other.Bytes(), other.Data(), other.Bytes());
  ++list.count;
  EXPECT_EQ(FieldRecordKind(list.Find(300)), 5u) << "a record appended through the buffer";

  std::vector<FormatRun> runs;
  for (u16 id = 7; id <= kRecords; ++id) runs.push_back(RunWithField(id));
  list.Compact(runs);
  // Of the 41 records, those with ids 200, 2, 4, 100, 3, 1 and 300 are carried by no run, which
  // leaves the 34 from 7 to 40.
  EXPECT_EQ(list.Count(), kRecords - 6u);
  for (u16 id : {1, 200, 300}) EXPECT_EQ(list.Find(id), nullptr) << "id " << id << " is dropped by the compaction";
  EXPECT_EQ(list.Find(7), list.Data());

  const size_t bytes = list.Bytes();
  const u32 count = list.Count();
  list.Clear();
  // Rebuilds 34 records with one data byte each under ids 1001 to 1034. Count and size match the
  // state of the last lookup, so comparing those two alone could not reveal that the contents
  // changed.
  for (u16 id = 1; id <= count; ++id) Add(list, static_cast<u16>(id + 1000), 1, "x", id);
  ASSERT_EQ(list.Bytes(), bytes) << "as many records and bytes as before the clearing";
  EXPECT_EQ(list.Find(7), nullptr) << "an id from before the clearing";
  EXPECT_NE(list.Find(1007), nullptr);
}

TEST(FieldDataList, KindsWithData) {
  // The counter is wider than u8 so that the loop can end after trying all 256 kinds.
  for (u32 k = 0; k < 256; ++k) {
    const bool expected = (k >= 1 && k <= 9) || k == 14 || k == 15 || k == 17;
    EXPECT_EQ(IsFieldKindWithData(static_cast<u8>(k)), expected) << "kind " << k;
  }
}

}  // namespace
