// The head readers: a character entry with its extension, a frame record, an item with
// its tail, and the codes an inconsistent item raises.
#include <gtest/gtest.h>

#include "export/objects/hostobjects.h"
#include "recordfixtures.h"

namespace {

using namespace qo;
using rfx::Bytes;

// One row of the placement table: the records to build, then the head fields expected back. The
// extension counts only when withExtension is set; otherwise the reader gets a null pointer in its
// place.
struct PlacementCase {
  const char* name;
  rfx::Entry entry;
  bool withExtension;
  rfx::Extension extension;
  u16 kind;
  u16 scaleX, scaleY;
  i32 width, height;
  u8 signature, noOwnPicture;
  u16 nameIndex, descrIndex;
};

// The first row is the baseline: kind 0x8000, scales 50 and 75, size 1000 by 500. The later rows
// show what a changed kind, a common scale or an extension does to it.
TEST(ObjectHeads, CharacterEntryAndExtension) {
  rfx::Entry zeroKind;
  zeroKind.kind = 0;
  rfx::Entry common;
  common.scale = 120;
  rfx::Entry signature;
  signature.kind = 0x8018;
  rfx::Entry chart;
  chart.kind = 0x8009;
  rfx::Entry wide;
  // The low 16 bits are 0x8000, so plain truncation would turn this into a picture. The reader has
  // to yield 0xFFFF instead.
  wide.kind = 0x18000;
  rfx::Extension bigger;
  // The two sizes are judged apart: 2000 replaces the entry's 1000, while -5 is not positive and
  // leaves the height at 500.
  bigger.extWidth = 2000;
  bigger.extHeight = -5;
  const PlacementCase cases[] = {
      {"entry alone", {}, false, {}, 0x8000, 50, 75, 1000, 500, 0, 0, 0, 0},
      {"kind 0 is a picture", zeroKind, false, {}, 0x8000, 50, 75, 1000, 500, 0, 0, 0, 0},
      {"the u16 at 14 is both scales", common, false, {}, 0x8000, 120, 120, 1000, 500, 0, 0, 0, 0},
      {"extension sizes only when positive", {}, true, bigger, 0x8000, 50, 75, 2000, 500, 0, 0, 3, 0},
      {"signature line reads its flag and description", signature, true, {}, 0x8018, 50, 75, 1000, 500, 1, 1, 3, 4},
      {"other kinds drop the signature fields", chart, true, {}, 0x8009, 50, 75, 1000, 500, 0, 0, 3, 0},
      {"a kind past 16 bits is no picture", wide, false, {}, 0xFFFF, 50, 75, 1000, 500, 0, 0, 0, 0},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes entry = c.entry.Build();
    const Bytes extension = c.extension.Build();
    CEObjectHead head;
    // A nonzero start value, so the 0 expected below proves that the reader resets the position.
    head.position = 99;
    ReadHostObjectPlacement(head, entry.data(), c.withExtension ? extension.data() : nullptr);
    EXPECT_EQ(head.hostKind, c.kind);
    EXPECT_EQ(head.scaleX, c.scaleX);
    EXPECT_EQ(head.scaleY, c.scaleY);
    EXPECT_EQ(head.width, c.width);
    EXPECT_EQ(head.height, c.height);
    EXPECT_EQ(head.flags, 0x300);
    EXPECT_EQ(head.isSignatureLine, c.signature);
    EXPECT_EQ(head.noOwnPicture, c.noOwnPicture);
    EXPECT_EQ(head.nameIndex, c.nameIndex);
    EXPECT_EQ(head.descrIndex, c.descrIndex);
    EXPECT_EQ(head.transparency, c.withExtension ? 128 : 0);
    EXPECT_EQ(head.extraValue, c.withExtension ? 0xABCD1234u : 0u);
    EXPECT_EQ(head.position, 0u);  // taken in list order
  }
}

// The position is relative to a base: 1000 goes in and 1007 comes out. The rows vary only the
// kind, which decides whether the signature flag, noOwnPicture and the description index are
// filled or stay zero.
TEST(ObjectHeads, FrameRecord) {
  struct Case {
    const char* name;
    u16 kind;
    u16 wantKind;
    u8 signature, noOwnPicture;
    u16 descrIndex;
  };
  const Case cases[] = {
      {"picture", 0x8000, 0x8000, 0, 0, 0},
      {"kind 0", 0, 0x8000, 0, 0, 0},
      {"signature line", 0x8018, 0x8018, 1, 1, 6},
      {"chart", 0x8009, 0x8009, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rfx::Frame f;
    f.kind = c.kind;
    f.lengthDelta = 321;
    const Bytes record = f.Build();
    CEObjectHead head;
    InitObjectDescriptor(head, record.data(), 1000);
    EXPECT_EQ(head.hostKind, c.wantKind);
    EXPECT_EQ(head.position, 1007u);
    EXPECT_EQ(head.anchorOffset, 0);
    EXPECT_EQ(head.headWord, 0xCAFEu);
    EXPECT_EQ(head.wrap, 3);
    EXPECT_EQ(head.left, -100);
    EXPECT_EQ(head.top, 200);
    EXPECT_EQ(head.width, 3000);
    EXPECT_EQ(head.height, 1500);
    EXPECT_EQ(head.scaleX, 80);
    EXPECT_EQ(head.scaleY, 90);
    EXPECT_EQ(head.flags, 0x28);
    EXPECT_EQ(head.distLeft, 10);
    EXPECT_EQ(head.distTop, 20);
    EXPECT_EQ(head.distRight, 30);
    EXPECT_EQ(head.distBottom, 40);
    EXPECT_EQ(head.extraValue, 0x11223344u);
    EXPECT_EQ(head.nameIndex, 2);
    EXPECT_EQ(head.zOrder, -5);
    EXPECT_EQ(head.transparency, 64);
    EXPECT_EQ(head.dataSize, 321u);
    EXPECT_EQ(head.isSignatureLine, c.signature);
    EXPECT_EQ(head.noOwnPicture, c.noOwnPicture);
    EXPECT_EQ(head.descrIndex, c.descrIndex);
  }
}

// The list offsets 1800 and 14700 are added to the item's own position, so the plain item lands at
// 1900 and 14900. A tail may then replace the size; without one the tail fields are zero and both
// texts empty.
TEST(ObjectHeads, ItemWithAndWithoutTail) {
  struct Case {
    const char* name;
    rfx::Item item;
    i32 left, top, width, height;
    u8 hasTail;
    // Named with a trailing underscore because name is already the row's label.
    std::u16string name_, description;
    u8 noOwnPicture;
  };
  rfx::Item plain;
  plain.data = {1, 2, 3};
  rfx::Item absolute = plain;
  absolute.flags = head_flag::kAbsoluteTop;
  // The upper half is all ones, so a reader taking the full 32 bits would miss 300. Under the flag
  // that 300 is final and 14700 is not added.
  absolute.top = 0xFFFF012C;  // the u16 at 10 is 300
  // Copied from absolute, so both the flag and the top need resetting; 300 plus 14700 then gives
  // 15000.
  rfx::Item listTop = absolute;
  listTop.flags = 0;
  listTop.top = 300;
  rfx::Item noTail = plain;
  noTail.tail = false;
  rfx::Item signature = plain;
  signature.kind = 0x8018;
  signature.description = u"Signer";
  // Keeps the description text but not the signature kind, to show that the kind decides whether
  // the text is read.
  rfx::Item pictureText = signature;
  pictureText.kind = 0x8000;
  rfx::Item longName = plain;
  // Such a count costs the item only its name: the other tail fields are still read and no code is
  // raised.
  longName.nameUnits = 100;  // past the tail's end: no name
  rfx::Item tallTail = plain;
  // A width of -1 leaves the item's own 1440 in place, while the height of 900 replaces 720.
  tallTail.tailWidth = -1;
  tallTail.tailHeight = 900;
  const Case cases[] = {
      {"tail overrides width", plain, 1900, 14900, 2880, 720, 1, u"Logo", u"", 0},
      {"flag 0x1000 takes the u16 at 10 alone", absolute, 1900, 300, 2880, 720, 1, u"Logo", u"", 0},
      {"without the flag the list offset is added", listTop, 1900, 15000, 2880, 720, 1, u"Logo", u"", 0},
      {"no tail", noTail, 1900, 14900, 1440, 720, 0, u"", u"", 0},
      {"signature line with description", signature, 1900, 14900, 2880, 720, 1, u"Logo", u"Signer", 1},
      {"description only for a signature line", pictureText, 1900, 14900, 2880, 720, 1, u"Logo", u"", 0},
      {"name longer than the tail is left out", longName, 1900, 14900, 2880, 720, 1, u"", u"", 0},
      {"height override alone", tallTail, 1900, 14900, 1440, 900, 1, u"Logo", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes entry = c.item.Build();
    CEObjectHead head;
    // Prefilled so that the test fails if the reader leaves old text behind when there is no name
    // or description.
    std::u16string name = u"stale", description = u"stale";
    ReadHostObjectInfo(head, entry.data(), 5, 1800, 14700, &name, &description);
    EXPECT_EQ(head.position, 5u);
    EXPECT_EQ(head.hostKind, c.item.kind);
    EXPECT_EQ(head.wrap, 2);
    EXPECT_EQ(head.left, c.left);
    EXPECT_EQ(head.top, c.top);
    EXPECT_EQ(head.width, c.width);
    EXPECT_EQ(head.height, c.height);
    EXPECT_EQ(head.scaleX, 60);
    EXPECT_EQ(head.scaleY, 70);
    EXPECT_EQ(head.distLeft, 1);
    EXPECT_EQ(head.distBottom, 4);
    EXPECT_EQ(head.dataSize, 3u);
    EXPECT_EQ(head.hasTail, c.hasTail);
    EXPECT_EQ(head.zOrder, c.hasTail ? 9 : 0);
    EXPECT_EQ(head.transparency, c.hasTail ? 33 : 0);
    EXPECT_EQ(head.extraValue, c.hasTail ? 0x55667788u : 0u);
    EXPECT_EQ(head.horzCode, c.hasTail ? 0x402 : 0);
    EXPECT_EQ(head.vertCode, c.hasTail ? 0x1000 : 0);
    EXPECT_EQ(head.noOwnPicture, c.noOwnPicture);
    EXPECT_EQ(name, c.name_);
    EXPECT_EQ(description, c.description);
    EXPECT_EQ(HasItemTail(entry.data()), c.hasTail == 1);
  }
}

// Kept out of the table above, whose loop compares hostKind with the raw kind and so cannot
// express 0 becoming 0x8000. It also shows that both text pointers may be null.
TEST(ObjectHeads, ItemKindZeroIsPicture) {
  rfx::Item item;
  item.kind = 0;
  const Bytes entry = item.Build();
  CEObjectHead head;
  ReadHostObjectInfo(head, entry.data(), 1, 0, 0, nullptr, nullptr);
  EXPECT_EQ(head.hostKind, 0x8000);
}

// A tail needs at least 44 bytes and must fit the payload. A size of 43 means no tail and raises
// nothing, whereas 45 in a payload of 44 is inconsistent and raises 2.
TEST(ObjectHeads, TailBounds) {
  struct Case {
    const char* name;
    u32 tailBytes;
    u32 payload;
    bool hasTail;
    u32 code;
  };
  const Case cases[] = {
      {"shorter than a tail", 43, 100, false, 0},
      {"exactly a tail", 44, 44, true, 0},
      {"tail longer than the payload", 45, 44, false, 2},
      {"huge tail", 0xFFFFFFFF, 44, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rfx::Item item;
    item.name = u"";
    item.nameUnits = 1;
    Bytes entry = item.Build();
    entry.resize(36 + 100, 0);
    // Both sizes are patched in after Build, so each row can set them independently of the item's
    // real content. The pointer is taken after the resize, which may move the buffer.
    StoreU32(entry.data() + page_item::kTailBytes, c.tailBytes);
    StoreU32(entry.data() + page_item::kBodyBytes, c.payload);
    // False covers both a short tail and one that overruns the payload; only the reader's code
    // tells them apart.
    EXPECT_EQ(HasItemTail(entry.data()), c.hasTail);
    CEObjectHead head;
    std::u16string name;
    EXPECT_EQ(fx::CodeOf([&] { ReadHostObjectInfo(head, entry.data(), 1, 0, 0, &name, nullptr); }), c.code);
  }
}

// A text whose count stops before its terminator raises 2, unlike a count past the tail's end,
// which just drops the name. With 2 units the name ends too early, and with 3 so does "Signer".
TEST(ObjectHeads, TextWithoutTerminatorRaisesTwo) {
  struct Case {
    const char* name;
    u16 kind;
    u32 nameUnits;
    u16 descrUnits;
    bool readName;
    u32 code;
  };
  const Case cases[] = {
      {"name cut before its terminator", 0x8000, 2, 0, true, 2},
      {"name not asked for", 0x8000, 2, 0, false, 0},
      {"description cut before its terminator", 0x8018, 0, 3, true, 2},
      {"whole texts", 0x8018, 0, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rfx::Item item;
    item.kind = c.kind;
    item.description = u"Signer";
    item.nameUnits = c.nameUnits;
    item.descrUnits = c.descrUnits;
    const Bytes entry = item.Build();
    CEObjectHead head;
    std::u16string name, description;
    EXPECT_EQ(fx::CodeOf([&] {
                // A null name pointer skips the name and its terminator check, so the same cut
                // name raises nothing.
                ReadHostObjectInfo(head, entry.data(), 1, 0, 0, c.readName ? &name : nullptr, &description);
              }),
              c.code);
  }
}

}  // namespace
