// The import's object entries: their anchors follow the main story's edits, and the
// object records' strings are renamed into a block's names.
#include <gtest/gtest.h>

#include "editfixtures.h"
#include "hostdoc/assembly.h"
#include "hostdoc/objectentries.h"
#include "hostdoc/objects.h"

namespace {

using namespace qo;

// Checks that page-item records stay attached to their story positions while text is inserted and
// deleted, then how note lookup and string renaming behave in the assembly state. Records are
// built from one fixture item with a chosen anchor, gathered into a list, edited through the list
// or through the context's shift functions, and read back as plain anchor vectors. A list shares
// the buffer it is given until a shift has to write to it. The context's shift functions reach the
// editable ranges as well as the entries, so both are read after an edit.
CByteBuffer Record(u32 anchor) {
  const fx::Bytes item = fx::PageItem(0x8000, {1, 2, 3}, u"shape");
  CByteBuffer b;
  std::memcpy(b.Resize(item.size(), 0u), item.data(), item.size());
  SetObjectEntryAnchor(b, anchor);
  return b;
}

std::vector<u32> Anchors(const ObjectEntryList& list) {
  std::vector<u32> out;
  for (const auto& e : list.entries) out.push_back(ObjectEntryAnchor(e));
  return out;
}

ObjectEntryList ListOf(const std::vector<u32>& anchors) {
  ObjectEntryList list;
  for (u32 a : anchors) list.Add(Record(a));
  return list;
}

TEST(ObjectEntries, TheAnchorSitsInTheExtension) {
  const fx::Bytes item = fx::PageItem(0x8000, {1, 2, 3}, u"shape");
  CByteBuffer b;
  std::memcpy(b.Resize(item.size(), 0u), item.data(), item.size());
  // Extension start = 36 + (bytes after the head - extension and string bytes).
  const size_t ext = 36 + 3;
  // The extension follows the 36-byte head and the 3 payload bytes, so the anchor's four bytes
  // start at 39 + 26 = 65. Reading the fixture's raw bytes there checks the getter without relying
  // on the setter.
  EXPECT_EQ(ObjectEntryAnchor(b), LoadU32(&item[ext + 26]));
  SetObjectEntryAnchor(b, 77);
  EXPECT_EQ(LoadU32(b.data + ext + 26), 77u);
}

// A range deletion includes both ends: deleting 4 to 6 removes the entries at 4 and 6, leaves 3
// alone and moves 9 down by three to 6. Anchor 0 stays 0 in each case that has one, even when the
// edit lies before the other anchors. The lists are deliberately not all sorted, so the shifts may
// not rely on order.
TEST(ObjectEntries, ShiftsFollowTheMainStory) {
  struct Case {
    const char* name;
    std::vector<u32> anchors;
    void (*edit)(ObjectEntryList&);
    std::vector<u32> expected;
  } cases[] = {
      {"deleting 10 removes the entry at 10 and moves 12 to 11", {0, 10, 12},
       [](ObjectEntryList& l) { l.ShiftOnCharDelete(10); }, {0, 11}},
      {"a deletion before every anchor", {3, 0, 9}, [](ObjectEntryList& l) { l.ShiftOnCharDelete(1); }, {2, 0, 8}},
      {"inserting after every anchor changes nothing", {1, 2, 4}, [](ObjectEntryList& l) { l.ShiftOnCharInsert(5); },
       {1, 2, 4}},
      {"inserting at an anchor moves it and every later one", {3, 5, 9},
       [](ObjectEntryList& l) { l.ShiftOnCharInsert(5); }, {3, 6, 10}},
      {"anchor 0 never moves on insertion", {3, 0, 9}, [](ObjectEntryList& l) { l.ShiftOnCharInsert(2); },
       {4, 0, 10}},
      {"a range deletion", {3, 4, 6, 9, 0}, [](ObjectEntryList& l) { l.ShiftOnRangeDelete(4, 6); }, {3, 6, 0}},
  };
  for (const auto& c : cases) {
    ObjectEntryList list = ListOf(c.anchors);
    c.edit(list);
    EXPECT_EQ(Anchors(list), c.expected) << c.name;
  }
}

// Add stores a reference to the caller's bytes, so a shift has to detach its own copy before
// writing the new anchor. The insertion at 1 moves the list's anchor from 5 to 6 while the
// caller's record still reads 5.
TEST(ObjectEntries, AddKeepsASharedCopyThatMovesOnItsOwn) {
  ObjectEntryList list;
  CByteBuffer empty;
  list.Add(empty);
  EXPECT_TRUE(list.Empty()) << "an empty record is ignored";
  CByteBuffer record = Record(5);
  list.Add(record);
  EXPECT_EQ(list.entries[0].data, record.data) << "shared, not copied";
  list.ShiftOnCharInsert(1);
  EXPECT_EQ(ObjectEntryAnchor(list.entries[0]), 6u);
  EXPECT_EQ(ObjectEntryAnchor(record), 5u) << "the caller's record is not written";
  EXPECT_EQ(list.TotalBytes(), record.size);
  std::vector<u8> out(record.size);
  EXPECT_EQ(list.CopyTo(out.data(), out.data() + out.size()), out.data() + out.size());
  // CopyTo returns the end of what it wrote, and a destination one byte short of TotalBytes is
  // refused with a general error.
  EXPECT_EQ(efx::CodeOf([&] { list.CopyTo(out.data(), out.data() + out.size() - 1); }), kResultGeneralError);

  CByteBuffer broken = Record(1);
  // The field counts the bytes after the head only, and the extension is located from that count.
  // Storing the whole size would put the anchor beyond the buffer, so Add has to refuse the
  // record.
  StoreU32(broken.data + page_item::kBodyBytes, static_cast<u32>(broken.size));  // claims 36 more
  EXPECT_EQ(efx::CodeOf([&] { list.Add(broken); }), kResultGeneralError);
}

TEST(ObjectEntries, TheAssemblyShiftsTheDocumentDataFirst) {
  AssemblyContext context;
  AddObjectEntry(context, Record(4));
  DocDataRange range{};
  StoreU32(range.data() + block_char_range::kStart, 2);
  StoreU32(range.data() + block_char_range::kEnd, 6);
  context.docData.SetEditableRanges({range}, {});
  // With the last argument false the range start still moves from 2 to 1, while the entry at 4
  // stays.
  ShiftObjectsOnCharDelete(context, 1, false);
  EXPECT_EQ(Anchors(context.objectEntries), std::vector<u32>{4}) << "not a deletion in the main story";
  EXPECT_EQ(LoadU32(context.docData.ranges[0].data() + block_char_range::kStart), 1u);
  ShiftObjectsOnCharDelete(context, 1, true);
  EXPECT_EQ(Anchors(context.objectEntries), std::vector<u32>{3});
  // The range end has gone from 6 to 5 and 4 with the two deletions and returns to 5 here. The
  // entry at 3 sits exactly at the insertion point and moves to 4.
  ShiftObjectsOnCharInsert(context, 3);
  EXPECT_EQ(Anchors(context.objectEntries), std::vector<u32>{4});
  EXPECT_EQ(LoadU32(context.docData.ranges[0].data() + block_char_range::kEnd), 5u);
  ShiftObjectsOnRangeDelete(context, 2, 9, false);
  EXPECT_EQ(Anchors(context.objectEntries), std::vector<u32>{4});
  ShiftObjectsOnRangeDelete(context, 2, 9, true);
  EXPECT_TRUE(context.objectEntries.Empty());
}

TEST(AssemblyContext, FindNoteSkipsDuplicates) {
  AssemblyContext context;
  // Two notes share the number 7 and the first is marked as a duplicate, so the lookup must go on
  // to the second instead of stopping at the first match.
  context.notes = {{nullptr, 0, 7, kNoteDuplicate | kNoteDropped}, {nullptr, 0, 7, kNoteReferenced}, {nullptr, 0, 9, 0}};
  EXPECT_EQ(context.FindNote(7), &context.notes[1]);
  EXPECT_EQ(context.FindNote(9), &context.notes[2]);
  EXPECT_EQ(context.FindNote(8), nullptr);
  EXPECT_EQ(context.blockFlags, 0x801D);
  EXPECT_EQ(context.blockFlags2, 0x0008);
  EXPECT_FALSE(context.separators.own);
}

// Ids count from 1 and 0 means no string. Object 1 has name 2, "second", which is already id 1 in
// the block, and text 1, "signature", which is added as id 2. Object 2 then adds "first" as id 3.
// Object 3's ids lie beyond both tables and become 0, object 4 carries 0x80 and is left as it is,
// and the null entry is skipped.
TEST(RemapObjectStrings, RenamesEachObjectOnce) {
  CStringTable names, second, block;
  names.Intern(u"first");
  names.Intern(u"second");
  second.Intern(u"signature");
  block.Intern(u"second");  // already in the block
  auto object = [](u32 name, u32 text, u32 flags) {
    auto o = std::make_shared<CObject>();
    o->nameId = name;
    o->descrId = text;
    o->flags = flags;
    return o;
  };
  std::vector<std::shared_ptr<CObject>> objects = {object(2, 1, 0), object(1, 0, 0), object(3, 2, 0),
                                                   object(1, 1, 0x80), nullptr};
  RemapObjectStrings(objects.data(), objects.data() + objects.size(), names, second, block);
  struct Expected {
    u32 name, text;
  } expected[] = {{1, 2}, {3, 0}, {0, 0}, {1, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(objects[i]->nameId, expected[i].name) << "object " << i + 1;
    EXPECT_EQ(objects[i]->descrId, expected[i].text) << "object " << i + 1;
    EXPECT_TRUE(objects[i]->flags & 0x80) << "object " << i + 1;
  }
  EXPECT_EQ(block.strings, (std::vector<std::u16string>{u"second", u"signature", u"first"}));
  // A second pass leaves renamed objects alone.
  RemapObjectStrings(objects.data(), objects.data() + 2, names, second, block);
  // Renaming again would read id 1 as "first" and turn it into 3, and would find no name 3 in the
  // source table. The 0x80 flag set by the first pass prevents both.
  EXPECT_EQ(objects[0]->nameId, 1u);
  EXPECT_EQ(objects[1]->nameId, 3u);
}

}  // namespace
