// The assembly of a host document: blocks, object records, document data and section
// records back to back in one global-memory block, and whole documents assembled from
// stories, read back with the reader, the verifier and the dump command.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "blockfixtures.h"
#include "editfixtures.h"
#include "hostdoc/assemble.h"
#include "hostdoc/comments.h"
#include "hostdoc/hostdoc.h"
#include "hostdoc/objects.h"

namespace {

using namespace qo;
using namespace qo::header_footer;

// A page item of exactly size bytes: head, data, the extension without strings. The
// data is a picture record of zero bytes when it has room for its head; a smaller one
// is the data of kind 1, which carries none of the host's payloads.
CByteBuffer PageItem(size_t size, u32 anchor = 0) {
  CByteBuffer b;
  u8* p = b.Resize(size, 0u);
  std::memset(p, 0, size);
  StoreU32(p + page_item::kTailBytes, page_item_ext::kSize);
  const size_t data = size - page_item::kHeadSize - page_item_ext::kSize;
  const fx::Bytes picture = fx::PictureRecord(fx::Bytes(data >= 26 ? data - 26 : 0, 0));
  StoreU16(p + page_item::kKind, data >= picture.size() ? 0x8000 : 1);
  if (data >= picture.size()) std::memcpy(p + page_item::kHeadSize, picture.data(), picture.size());
  StoreU32(p + page_item::kBodyBytes, static_cast<u32>(size - page_item::kHeadSize));
  StoreU32(p + size - page_item_ext::kSize + page_item_ext::kAnchor, anchor);
  return b;
}

fx::Bytes BytesOf(const CByteBuffer& b) { return fx::Bytes(b.data, b.data + b.size); }

// The finished document, copied out of the result.
fx::Bytes Result(AssemblyContext& context) {
  if (!context.result.handle) return {};
  const u8* p = context.result.Bytes();
  fx::Bytes doc(p, p + context.result.Size());
  context.result.Unlock();
  return doc;
}

std::string Text(const std::vector<VerifyFinding>& findings) {
  std::string out;
  for (const auto& f : findings) out += f.Text() + "\n";
  return out;
}

// The exit status of `zvdocx dump` on the document.
int DumpStatus(const fx::Bytes& doc, const std::string& name) {
  const std::string file = ::testing::TempDir() + "zvassembly-" + std::to_string(getpid()) + "-" + name + ".bin";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(doc.data()),
                                              static_cast<std::streamsize>(doc.size()));
  const int status = std::system((std::string(ZV_TOOL_PATH) + " dump " + file + " >/dev/null 2>&1").c_str());
  std::remove(file.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A block of 246 + 2n bytes: n characters, one run, format and paragraph.
std::shared_ptr<TBlock> SimpleOfSize(size_t size) {
  return efx::Held(fx::SimpleBlock(std::u16string((size - kEmptyBlockSize) / 2, u'x')));
}

// 40 bytes with the shape of a block: six characters and no sections. No reader walks
// it (a block needs a run, a format, a paragraph and a paragraph format, 166 bytes at
// the least), but the assembly only copies blocks it has nothing to finish in.
std::shared_ptr<TBlock> BareOf40Bytes() {
  fx::BlockLayout s;
  s.text = u"abcdef";
  for (u32& c : s.counts) c = 0;
  return efx::Held(s);
}

TEST(BuildHostDocument, LaysOutBlocksObjectRecordsAndDocumentData) {
  struct Case {
    const char* name;
    bool readable;  // the third block is 246 bytes, else 40
    std::vector<size_t> objects;
    u32 objectOffset;
    size_t zeroWord, docData;
  } cases[] = {
      {"blocks of 300, 250 and 40 bytes, records of 120 and 80", false, {120, 80}, 604, 804, 808},
      {"blocks of 300, 250 and 40 bytes, no records", false, {}, 0, 604, 608},
      {"blocks of 300, 250 and 246 bytes, records of 120 and 80", true, {120, 80}, 810, 1010, 1014},
      {"blocks of 300, 250 and 246 bytes, no records", true, {}, 0, 810, 814},
  };
  for (const auto& c : cases) {
    AssemblyContext context;
    context.docData.EnableTail();
    context.mainBlocks = {SimpleOfSize(300), SimpleOfSize(250), c.readable ? SimpleOfSize(246) : BareOf40Bytes()};
    fx::DocLayout expected;
    for (const auto& b : context.mainBlocks) expected.blocks.push_back(efx::BytesOf(*b));
    ASSERT_EQ(expected.blocks[0].size(), 300u);
    ASSERT_EQ(expected.blocks[1].size(), 250u);
    ASSERT_EQ(expected.blocks[2].size(), c.readable ? 246u : 40u);
    for (size_t size : c.objects) {
      const CByteBuffer item = PageItem(size);
      AddObjectEntry(context, item);
      expected.objects.push_back(BytesOf(item));
    }
    expected.docData = context.docData.Serialize();
    context.pendingOleObjects.push_back(std::make_shared<COleObject>());
    ASSERT_EQ(efx::CodeOf([&] { BuildHostDocument(context); }), 0u) << c.name;
    const fx::Bytes doc = Result(context);
    EXPECT_EQ(doc, fx::MakeDoc(expected)) << c.name;

    ASSERT_EQ(doc.size(), c.docData + expected.docData.size() + 2) << c.name;
    const u8* d = doc.data();
    EXPECT_EQ(LoadU16(d + hostdoc_header::kVersion), kHostDocVersion) << c.name;
    EXPECT_EQ(LoadU16(d + hostdoc_header::kBlockCount), 3u) << c.name;
    EXPECT_EQ(LoadU32(d + hostdoc_header::kFirstBlockOffset), 14u) << c.name;
    EXPECT_EQ(fx::Bytes(d + 314, d + 564), expected.blocks[1]) << c.name;
    EXPECT_EQ(LoadU16(d + hostdoc_header::kObjectRecordCount), c.objects.size()) << c.name;
    EXPECT_EQ(LoadU32(d + hostdoc_header::kObjectRecordOffset), c.objectOffset) << c.name;
    EXPECT_EQ(LoadU32(d + c.zeroWord), 0u) << c.name;
    EXPECT_EQ(LoadU32(d + c.docData), expected.docData.size() - 4) << c.name;
    EXPECT_EQ(LoadU16(d + doc.size() - 2), 0u) << c.name << ": no sections";

    const auto findings = VerifyHostDocument(d, doc.size());
    if (c.readable) {
      EXPECT_TRUE(findings.empty()) << c.name << "\n" << Text(findings);
      HostDocView view;
      ReadHostDocument(d, doc.size(), view);
      EXPECT_EQ(view.blocks, (std::vector<size_t>{14, 314, 564})) << c.name;
      EXPECT_EQ(view.objects.size(), c.objects.size()) << c.name;
      EXPECT_EQ(view.zeroWordOffset, c.zeroWord) << c.name;
      EXPECT_EQ(view.docDataOffset, c.docData) << c.name;
      EXPECT_EQ(view.end, doc.size()) << c.name;
      EXPECT_EQ(DumpStatus(doc, "layout"), 0) << c.name;
    } else {
      ASSERT_EQ(findings.size(), 1u) << c.name << "\n" << Text(findings);
      EXPECT_EQ(findings[0].rule, "walk") << c.name << ": the 40-byte block";
    }
    EXPECT_TRUE(context.objectEntries.Empty()) << c.name;
    EXPECT_TRUE(context.pendingOleObjects.empty()) << c.name;
  }
}

// A block that holds no bytes is neither written nor counted: a header that counted it
// would send the reader's walk into the object records.
TEST(BuildHostDocument, CountsOnlyBlocksWithBytes) {
  AssemblyContext context;
  context.mainBlocks = {SimpleOfSize(300), MakeTBlock(0, 0, 0), SimpleOfSize(250)};
  AddObjectEntry(context, PageItem(120));
  BuildHostDocument(context);
  const fx::Bytes doc = Result(context);
  ASSERT_FALSE(doc.empty());
  EXPECT_EQ(LoadU16(doc.data() + hostdoc_header::kBlockCount), 2u);
  EXPECT_EQ(LoadU32(doc.data() + hostdoc_header::kObjectRecordOffset), 564u);
  const auto findings = VerifyHostDocument(doc.data(), doc.size());
  EXPECT_TRUE(findings.empty()) << Text(findings);
  HostDocView view;
  ReadHostDocument(doc.data(), doc.size(), view);
  EXPECT_EQ(view.blocks, (std::vector<size_t>{14, 314}));
  EXPECT_EQ(view.objects.size(), 1u);
  EXPECT_EQ(view.end, doc.size());
}

// A document of two sections with a default header in the first; the main story
// holds a footnote reference, an inline object written with a 20-byte head, and a
// pending mark that finishing deletes, after which the page item anchored behind it
// moves back by one.
struct StoryDocument {
  AssemblyContext context;
  bfx::HeadOnlyObjects objects;
  std::shared_ptr<TBlock> noteBlock;
  std::shared_ptr<TBlock> headerBlock;

  static void OneParagraph(StoryBuilder& s, const std::u16string& text) {
    s.charFormats = {sfx::Font(-200)};
    sfx::Write(s, text + u"\n", sfx::Attrs());
    sfx::Mark(s);
    s.FinishLastParagraph();
  }

  // A story of one paragraph written as its one block.
  std::shared_ptr<TBlock> OneBlock(u32 kind, const std::u16string& text) {
    sfx::RecordingOwner owner(kind);
    StoryBuilder s(&owner);
    OneParagraph(s, text);
    BlockList blocks;
    ConvertStoryToBlocks(s, blocks, MakeBlockWriteContext(context));
    EXPECT_EQ(blocks.size(), 1u);
    return blocks.at(0);
  }

  StoryDocument() {
    context.docData.EnableTail();
    context.objectWriter = &objects;

    sfx::RecordingOwner mainOwner(kStoryMain);
    StoryBuilder s(&mainOwner);
    s.charFormats = {sfx::Font(-200)};
    sfx::Write(s, u"First\n", sfx::Attrs());  // 1..6
    sfx::Mark(s);
    sfx::Write(s, u"Second", sfx::Attrs());
    sfx::Write(s, u"1", sfx::Attrs());  // the reference at 13
    s.noteEntries.push_back(MakeNoteEntry(12, 13, 1));
    auto object = std::make_shared<CObject>();
    object->hostKind = host_kind::kSignatureLine;  // written as its head alone, as the test writer writes
    object->anchorPosition = 14;
    object->widthTwips = 1440;
    object->heightTwips = 720;
    s.objects.push_back(object);
    sfx::Write(s, u"\x0001\xFDD0 end\n", sfx::Attrs());  // the object at 14, the mark at 15
    s.specialCount = 1;
    sfx::Mark(s);
    s.FinishLastParagraph();
    s.sections = {{1, 1, 6}, {2, 7, s.TextLength()}};
    ConvertStoryToBlocks(s, context.mainBlocks, MakeBlockWriteContext(context));

    noteBlock = OneBlock(kStoryNote, u"The note");
    context.notes = {NoteRecord{noteBlock, noteBlock->bytes.size, 1, kNoteReferenced}};
    context.liveNoteCount = 1;

    headerBlock = OneBlock(kStoryHeaderFooter, u"Header");
    for (u32 i = 0; i < 2; ++i) {
      SectionRecord section;
      InitSectionRecord(section);
      ClampSectionMargins(section, 0);
      context.sections.push_back(std::move(section));
    }
    context.sections[0].blocks[kDefaultHeader] = {headerBlock};
    context.sections[0].kindMask = kHeaderFooterBits[kDefaultHeader].block;

    AddObjectEntry(context, PageItem(120, 16));  // on " end"'s blank
  }
};

TEST(BuildHostDocument, AssemblesADocumentFromStories) {
  StoryDocument f;
  const fx::Bytes noteBytes = efx::BytesOf(*f.noteBlock);
  const fx::Bytes headerBytes = efx::BytesOf(*f.headerBlock);
  ASSERT_EQ(f.context.mainBlocks.size(), 1u);
  BuildHostDocument(f.context);
  const fx::Bytes doc = Result(f.context);
  ASSERT_FALSE(doc.empty());
  const auto findings = VerifyHostDocument(doc.data(), doc.size());
  EXPECT_TRUE(findings.empty()) << Text(findings);
  EXPECT_EQ(DumpStatus(doc, "stories"), 0);

  HostDocView view;
  ReadHostDocument(doc.data(), doc.size(), view);
  ASSERT_EQ(view.blocks.size(), 1u);
  const size_t mainBytes = f.context.mainBlocks[0]->bytes.size;
  EXPECT_EQ(view.blocksEnd, 14 + mainBytes) << "the block's final size, after its deletion";
  EXPECT_EQ(view.objectRecordCount, 1u);
  EXPECT_EQ(view.objectRecordOffset, 14 + mainBytes);
  ASSERT_EQ(view.objects.size(), 1u);
  const u8* item = doc.data() + view.objects[0].offset;
  EXPECT_EQ(LoadU32(item + view.objects[0].size - page_item_ext::kSize + page_item_ext::kAnchor), 15u)
      << "the anchor follows the deleted mark";

  // The main block: the pending mark gone, the object with its head, the footnote
  // block behind its note entry.
  const CBlockReader r = efx::View(*f.context.mainBlocks[0]);
  EXPECT_EQ(efx::Text(r), u"First\nSecond1\x0001 end\n");
  EXPECT_EQ(fx::Bytes(doc.data() + 14, doc.data() + 14 + mainBytes), efx::BytesOf(*f.context.mainBlocks[0]));
  EXPECT_EQ(r.objectCount, 1u);
  EXPECT_EQ(LoadU32(r.section[kSecObjects] + block_object::kDataLength), 0u) << "a head of 20 bytes alone";
  ASSERT_EQ(r.noteCount, 1u);
  const u8* entry = r.section[kSecNoteEntries];
  EXPECT_EQ(LoadU32(entry + block_note::kDataLength), noteBytes.size());
  EXPECT_EQ(fx::Bytes(entry + block_note::kHeadSize, entry + block_note::kHeadSize + noteBytes.size()), noteBytes);

  // The sections: the first with its header block, the second showing it.
  ASSERT_EQ(view.sectionCount, 2u);
  const SectionRecordView& first = view.sections[0];
  ASSERT_FALSE(first.parts.empty());
  EXPECT_EQ(first.parts[0].kind, SectionPartKind::kBlock);
  EXPECT_EQ(first.parts[0].bit, section_record::kDefaultHeaderBlock);
  EXPECT_EQ(fx::Bytes(doc.data() + first.parts[0].offset, doc.data() + first.parts[0].offset + first.parts[0].size),
            headerBytes);
  const u8* second = doc.data() + view.sections[1].offset;
  EXPECT_EQ(view.sections[1].partFlags & section_record::kDefaultHeaderBlock, 0u);
  EXPECT_TRUE(LoadU32(second + section_record::kLayoutFlags) & kHeaderFooterBits[kDefaultHeader].inherit);
  EXPECT_EQ(view.end, doc.size());

  // What the assembly took is gone from the context.
  EXPECT_TRUE(f.context.notes.empty());
  EXPECT_EQ(f.context.liveNoteCount, 0u);
  EXPECT_TRUE(f.context.objectEntries.Empty());
}

TEST(BuildHostDocument, AFailureHandsOverNothing) {
  struct Case {
    const char* name;
    std::function<void(AssemblyContext&)> spoil;
  } cases[] = {
      {"no block with bytes", [](AssemblyContext& c) { c.mainBlocks = {MakeTBlock(0, 0, 0)}; }},
      {"a shape item's object without the object code",
       [](AssemblyContext& c) {
         auto item = std::make_shared<CFIShape>();
         item->level = 1;
         item->objectCopy = std::make_shared<CObject>();
         c.mainBlocks[0]->items.push_back(item);
         c.objectWriter = nullptr;
       }},
      {"a footnote whose size is not its block's", [](AssemblyContext& c) { c.notes[0].blockSize += 1; }},
      {"a header of two blocks",
       [](AssemblyContext& c) { c.sections[0].blocks[kDefaultHeader].push_back(c.sections[0].blocks[kDefaultHeader][0]); }},
  };
  for (const auto& c : cases) {
    StoryDocument f;
    c.spoil(f.context);
    EXPECT_EQ(efx::CodeOf([&] { BuildHostDocument(f.context); }), kResultGeneralError) << c.name;
    EXPECT_EQ(f.context.result.handle, nullptr) << c.name;
  }
}

}  // namespace
