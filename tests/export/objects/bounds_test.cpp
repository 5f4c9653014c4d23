// Damaged object records: every 16- and 32-bit field of a record of each form is raised
// and cut, and the record itself cut short. The readers run on exactly-sized heap
// copies (the sanitizer build catches a read past them); each gives a value inside the
// bytes or a result code, and leaves the bytes as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "export/objects/hostobjects.h"
#include "foundation/errors.h"
#include "recordfixtures.h"

namespace {

using namespace qo;
using rfx::Bytes;
namespace tag = picture_record::tag;

// Builds intact object records in three forms, damages them one field or one cut at a time, and
// runs the record readers over the results. Fixtures supplies the records, Consume acts as the
// caller that splits a record into head and payload, and ReadPayload and ReadPicture follow the
// payload down to the picture inside it. Each level hands its reader a new heap copy, and one
// shared Checks tallies ranges that leave a copy and copies that were altered. RunOn adds the
// result code to the same tally, so a test runs everything first and judges the counters at the
// end.
enum class Form { kCharacter, kFrame, kItem };

struct Fixture {
  const char* name;
  Form form;
  Bytes bytes;
};

// An exactly-sized heap copy of some bytes, compared with them when it goes.
struct Copy {
  // An empty input still gets a one-byte allocation, so the readers receive a non-null pointer,
  // and memcpy is skipped because the source may be null then. The source is only borrowed and
  // must outlive the copy, since Same compares against it later.
  Copy(const u8* from, u64 size) : n(size), bytes(new u8[size ? size : 1]), source(from) {
    if (size) std::memcpy(bytes.get(), from, size);
  }
  bool Same() const { return n == 0 || std::memcmp(bytes.get(), source, n) == 0; }
  u64 n;
  std::unique_ptr<u8[]> bytes;
  const u8* source;
};

// Counts what lies outside the range a reader was given, and inputs a reader changed.
struct Checks {
  u32 faults = 0;
  u32 changed = 0;
  // A null pointer counts as nothing reported, whatever the count beside it. The offset is checked
  // before it is subtracted from the size, so the second subtraction cannot wrap. With n = 10, a
  // pointer at offset 8 passes with count 2 and is a fault with count 3; offset 10 passes with
  // count 0.
  void Inside(const u8* p, u64 count, const Copy& c) {
    if (p == nullptr) return;
    const auto at = reinterpret_cast<uintptr_t>(p), lo = reinterpret_cast<uintptr_t>(c.bytes.get());
    if (at < lo || at - lo > c.n || count > c.n - (at - lo)) ++faults;
  }
  void Done(const Copy& c) {
    if (!c.Same()) ++changed;
  }
};

void ReadPicture(Checks& k, const u8* record, u32 length) {
  const Copy c(record, length);
  PictureRecordInfo info;
  // The result is not looked at: whatever info holds afterwards, on success or refusal, must lie
  // inside the copy.
  ReadPictureRecord(c.bytes.get(), length, info);
  k.Inside(info.bytes, info.byteCount, c);
  k.Inside(info.fallbackBytes, info.fallbackByteCount, c);
  k.Done(c);
}

void ReadPayload(Checks& k, u16 kind, const u8* payload, u32 length) {
  const Copy c(payload, length);
  switch (kind) {
    case 0x8001: {
      u32 flags = 0;
      const u32 storage = CheckOleItemData(flags, c.bytes.get(), length);
      // Zero means there is no storage to check; any other value is taken as a length that starts
      // at kStorage.
      if (storage) k.Inside(c.bytes.get() + ole_item::kStorage, storage, c);
      break;
    }
    case 0x8009:
    case 0x8010:
    case 0x8011: {
      DataBlockInfo block;
      ReadDataBlock(c.bytes.get(), length, block);
      k.Inside(block.data, block.size, c);
      k.Inside(block.picture, block.pictureLength, c);
      // The picture is copied once more on its own, so a read past its end leaves the allocation
      // even where the data block goes on.
      if (block.picture) ReadPicture(k, block.picture, block.pictureLength);
      break;
    }
    // Kinds without a case of their own, such as the 0x8018 of the signature line fixture, are
    // read as a plain picture record.
    default: ReadPicture(k, c.bytes.get(), length);
  }
  k.Done(c);
}

// What the collection does with one record: the caller's checks of the head and its
// payload (code 1 when they run past the list), then the readers, each on a copy of
// exactly the bytes it may read.
u32 Consume(Form form, const u8* p, size_t n, Checks& k) {
  return fx::CodeOf([&] {
    CEObjectHead head;
    switch (form) {
      case Form::kCharacter: {
        constexpr size_t kFixed = block_object::kHeadSize + block_object_ext::kSize;
        if (n < kFixed) ThrowBadInput();
        // Head and extension are separate allocations, so a read running off the head does not
        // land unnoticed in the extension.
        const Copy entry(p, block_object::kHeadSize), extension(p + block_object::kHeadSize, block_object_ext::kSize);
        ReadHostObjectPlacement(head, entry.bytes.get(), extension.bytes.get());
        k.Done(entry);
        k.Done(extension);
        // The sum is made in 64 bits: a damaged length of 0xFFFFFFFF would wrap to a small number
        // in 32 bits and pass the check.
        if (kFixed + static_cast<u64>(head.dataSize) > n) ThrowBadInput();
        ReadPayload(k, head.hostKind, p + kFixed, head.dataSize);
        break;
      }
      case Form::kFrame: {
        if (n < block_frame::kHeadSize) ThrowBadInput();
        const Copy record(p, block_frame::kHeadSize);
        InitObjectDescriptor(head, record.bytes.get(), 0);
        k.Done(record);
        if (block_frame::kHeadSize + static_cast<u64>(head.dataSize) > n) ThrowBadInput();
        ReadPayload(k, head.hostKind, p + block_frame::kHeadSize, head.dataSize);
        break;
      }
      case Form::kItem: {
        if (n < page_item::kHeadSize) ThrowBadInput();
        const u64 size = page_item::kHeadSize + static_cast<u64>(LoadU32(p + page_item::kBodyBytes));
        if (size > n) ThrowBadInput();
        // Unlike the other forms, the reader gets head and body together, cut at the size the item
        // itself states, so bytes behind the item stay out of its reach.
        const Copy entry(p, size);
        std::u16string name, description;
        HasItemTail(entry.bytes.get());
        try {
          ReadHostObjectInfo(head, entry.bytes.get(), 1, 1800, 720, &name, &description);
        } catch (...) {
          k.Done(entry);
          throw;
        }
        k.Done(entry);
        ReadPayload(k, head.hostKind, p + page_item::kHeadSize, head.dataSize);
        break;
      }
    }
  });
}

std::vector<Fixture> Fixtures() {
  const Bytes png = rfx::PngBytes();
  std::vector<Fixture> out;
  {
    rfx::Entry e;
    const Bytes payload = fx::PictureRecord(png);
    // The payload is appended after the entry is built, so the builder has to be told its size
    // here for the head's length to agree with the bytes that follow.
    e.lengthDelta = static_cast<u32>(payload.size());
    rfx::Extension x;
    out.push_back({"character picture", Form::kCharacter, fx::W().Add(e.Build()).Add(x.Build()).Add(payload).b});
  }
  {
    rfx::Entry e;
    e.kind = 0x8010;
    const Bytes payload = fx::W().Add(fx::DataBlock({'<', 'b', '/', '>'})).Add(fx::PictureRecord(png)).b;
    e.lengthDelta = static_cast<u32>(payload.size());
    out.push_back({"character data block", Form::kCharacter,
                   fx::W().Add(e.Build()).Add(rfx::Extension().Build()).Add(payload).b});
  }
  {
    rfx::Frame f;
    f.kind = 0x8009;
    rfx::Picture untyped;
    untyped.type = "";
    untyped.body = png;
    const Bytes payload = fx::W().Add(fx::DataBlock({1, 2, 3})).Add(untyped.Build()).b;
    f.lengthDelta = static_cast<u32>(payload.size());
    out.push_back({"frame chart", Form::kFrame, fx::W().Add(f.Build()).Add(payload).b});
  }
  {
    rfx::Picture svg;
    svg.type = "svg";
    svg.body = rfx::SvgBytes();
    svg.trailer = true;
    svg.tail = fx::W()
                   .Add(rfx::TextTag(tag::kFallbackExtension, u"png"))
                   .Add(rfx::Tag(tag::kFallbackBytes, png))
                   .Add(rfx::TextTag(tag::kFallbackLink, u"fb.png"))
                   .b;
    rfx::Item item;
    item.kind = 0x8018;
    item.description = u"Signer";
    item.data = svg.Build();
    out.push_back({"item signature line with svg trailer", Form::kItem, item.Build()});
  }
  {
    rfx::Picture linked;
    linked.type = nullptr;
    linked.name = rfx::Ascii("old.png");
    linked.body = fx::W()
                      .Add(rfx::TextTag(tag::kFileName, u"C:\\new.png"))
                      .Add(rfx::TextTag(tag::kExtension, u"png"))
                      .Add(rfx::TextTag(tag::kFallbackExtension, u"png"))
                      .Add(rfx::Tag(tag::kFallbackBytes, png))
                      .Zeros(12)
                      .b;
    rfx::Item item;
    item.data = linked.Build();
    out.push_back({"item linked picture", Form::kItem, item.Build()});
  }
  {
    rfx::Item item;
    item.kind = 0x8001;
    item.data = fx::OleItem(1, Bytes(8, 0x5A), 32, 32);
    out.push_back({"item OLE object", Form::kItem, item.Build()});
  }
  return out;
}

struct Outcome {
  u32 runs = 0;
  u32 badCodes = 0;
  Checks checks;
};

void RunOn(const Fixture& f, const Bytes& bytes, Outcome& o) {
  const u32 code = Consume(f.form, bytes.data(), bytes.size(), o.checks);
  ++o.runs;
  // 0 is a record that was read; 1 and 2 are the accepted refusals. Any other code is counted as
  // bad.
  if (code != 0 && code != 1 && code != 2) ++o.badCodes;
}

// The offset of the field that gives the payload's length, and the head's size.
size_t PayloadField(Form form) {
  switch (form) {
    case Form::kCharacter: return block_object::kDataLength;
    case Form::kFrame: return block_frame::kDataLength;
    default: return page_item::kBodyBytes;
  }
}
// These sizes must match the offsets at which Consume starts the payload. The character form
// includes the extension, which stands between the head and the payload.
size_t FixedBytes(Form form) {
  switch (form) {
    case Form::kCharacter: return block_object::kHeadSize + block_object_ext::kSize;
    case Form::kFrame: return block_frame::kHeadSize;
    default: return page_item::kHeadSize;
  }
}

// This is the baseline for the damage test: if a fixture were already refused at its head, the
// damaged runs would never reach the payload readers.
TEST(ObjectBounds, UntouchedFixturesRead) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    Checks k;
    EXPECT_EQ(Consume(f.form, f.bytes.data(), f.bytes.size(), k), 0u);
    EXPECT_EQ(k.faults, 0u);
    EXPECT_EQ(k.changed, 0u);
  }
}

TEST(ObjectBounds, RaisedAndCutFields) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    Outcome o;
    for (size_t width : {size_t{2}, size_t{4}}) {
      // Offsets advance by one byte, so no field layout is needed here: real fields, their halves
      // and pairs straddling two fields are all hit.
      for (size_t at = 0; at + width <= f.bytes.size(); ++at) {
        const u32 v = width == 2 ? LoadU16(f.bytes.data() + at) : LoadU32(f.bytes.data() + at);
        const u32 top = width == 2 ? 0xFFFF : 0xFFFFFFFF;
        // The arithmetic is unsigned and wraps, so v = 0 gives 0xFFFFFFFF for v - 1. A two-byte
        // field holding 0x10 is tried with 0, 1, 0xF, 0x11, 0x20, 8, 0x7FFF, 0x8000 and 0xFFFF.
        const u32 values[] = {0, 1, v - 1, v + 1, v * 2, v / 2, top / 2, top / 2 + 1, top};
        for (u32 value : values) {
          Bytes b = f.bytes;
          if (width == 2) {
            StoreU16(b.data() + at, value);
          } else {
            StoreU32(b.data() + at, value);
          }
          RunOn(f, b, o);
        }
      }
    }
    // Cut short: the record alone, and with its payload length cut to match.
    for (size_t cut = 0; cut < f.bytes.size(); ++cut) {
      Bytes b(f.bytes.begin(), f.bytes.begin() + cut);
      RunOn(f, b, o);
      // With the old length Consume refuses the cut record itself. Storing the shorter length lets
      // the cut reach the payload readers: 40 bytes left behind the head are stored as 40. The
      // condition also ensures that the length field is still present.
      if (cut >= FixedBytes(f.form)) {
        StoreU32(b.data() + PayloadField(f.form), static_cast<u32>(cut - FixedBytes(f.form)));
        RunOn(f, b, o);
      }
    }
    EXPECT_GT(o.runs, 1000u);
    EXPECT_EQ(o.badCodes, 0u);
    EXPECT_EQ(o.checks.changed, 0u);
    EXPECT_EQ(o.checks.faults, 0u);
  }
}

}  // namespace
