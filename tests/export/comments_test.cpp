// The comments parts: only the main text's comments give them; the paragraph ids, the
// reply threads, the durable ids and the dates agree across the four parts; the
// comment text's characters become paragraphs, runs, breaks and blanks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/export/exportfixtures.h"
#include "tests/export/sectionfixtures.h"
#include "tests/export/stylefixtures.h"

namespace {

using namespace efx;
using qo::dom::Node;
namespace sf = qo::section_flag;
namespace sf2 = qo::section_flag2;

// FILETIME counts 100 ns steps from 1601, so this is 13253932800 seconds after that start, or
// 1609459200 in Unix time.
constexpr u64 kNewYear2021 = 132539328000000000ull;  // 2021-01-01T00:00:00Z as a FILETIME
// Goes into the record's second 16-bit field and makes the comment a reply; the threads test
// expects such a record to name the earlier comment as its parent.
constexpr u32 kReply = 0x200;

// A 47-byte comment record; author and text are 1-based into the block's names.
Bytes Comment(u32 start, u32 end, u32 author, u32 text, u32 flags = 0, u64 time = 0) {
  // The widths add up to 4+4+2+2+4+1+2+8+2+18 = 47 bytes, so changing one field means adjusting
  // the closing zeros. Author 0 names nobody and comes out as "Unknown"; time 0 leaves the comment
  // undated.
  return W().U32(start).U32(end).U16(0).U16(flags).U32(255).U8(60).U16(author).U64(time).U16(text).Zeros(18).b;
}

// The block with its names and comment records.
fx::BlockLayout Commented(fx::BlockLayout b, const std::vector<std::u16string>& names,
                          const std::vector<Bytes>& comments) {
  // The names section is a 16-bit count followed by the names in order, and that order gives the
  // 1-based numbers the comment records use.
  W n;
  n.U16(static_cast<u32>(names.size()));
  for (const auto& name : names) n.Wide(name);
  // The layout is a by-value copy and the bits are or-ed in, so flags the caller has already set,
  // such as those of a styled block, stay. The second-flag-word bit goes along with the comment
  // bit set in G below.
  b.F |= sf::kNames | sf::kSecondFlagWord;
  b.sections[qo::kSecNames] = n.b;
  b.G |= sf2::kCommentRanges;
  W c;
  c.U16(static_cast<u32>(comments.size()));
  for (const Bytes& r : comments) c.Add(r);
  b.sections[qo::kSecCommentRanges] = c.b;
  return b;
}

// The package bytes with the parsed main document and the four comment parts; a tree is tested for
// null before use, as a document without comments has no such parts.
struct CommentExport {
  Bytes package;
  qo::dom::NodePtr document, comments, extended, ids, extensible;
};

// Braced initialisers run left to right, so the document is moved out before the PartTree calls.
// The package is copied, so the local result still holds it while they run.
CommentExport ExportHost(const Bytes& doc) {
  ExportedDoc e = ExportSound(doc);
  return {e.package, std::move(e.document), e.PartTree("word/comments.xml"), e.PartTree("word/commentsExtended.xml"),
          e.PartTree("word/commentsIds.xml"), e.PartTree("word/commentsExtensible.xml")};
}

// One paragraph over text whose comments the records give.
Bytes CommentDoc(const std::u16string& text, const std::vector<std::u16string>& names,
                 const std::vector<Bytes>& comments) {
  return fx::Doc({fx::MakeBlock(Commented(fx::SimpleBlock(text), names, comments))});
}

// The named attributes of each element with that name, one line per element.
std::vector<std::string> Entries(const Node& root, const std::u16string& element,
                                 const std::vector<std::u16string>& attributes) {
  std::vector<std::string> out;
  for (const Node* e : All(root, element)) {
    std::string line;
    for (const auto& a : attributes) line += (line.empty() ? "" : " ") + Attr(*e, a);
    out.push_back(line);
  }
  return out;
}

// Sets the process-wide time zone for one scope, including when a failed ASSERT leaves the test
// early. The destructor sets UTC, not the previous value, so tests that run later see UTC.
struct PinnedZone {
  explicit PinnedZone(const char* zone) { setenv("TZ", zone, 1); }
  ~PinnedZone() { setenv("TZ", "UTC", 1); }
};

// Puts the same comment in a header, in a note and in the main text, and expects parts,
// relationships and markers for the last alone.
TEST(CommentParts, OnlyTheMainTextsCommentsGiveParts) {
  const std::vector<std::u16string> names = {u"Ann", u"remark"};
  const std::vector<Bytes> oneComment = {Comment(1, 3, 1, 2)};
  // The header's story holds the comment.
  sfx::Rec header;
  header.stories[0x1] = fx::MakeBlock(Commented(fx::SimpleBlock(u"head"), names, oneComment));
  // The note's block holds the comment.
  fx::BlockLayout body = sfx::BodyFor(1);
  body.F |= sf::kSecondFlagWord;
  body.G |= sf2::kNoteEntries;
  const Bytes note = fx::MakeBlock(Commented(StyledBlock(u"note", 1), names, oneComment));
  // One entry, whose length field comes before the note's bytes; that is why the note block is
  // built first.
  body.sections[qo::kSecNoteEntries] = W().U16(1).U32(1).U32(2).U32(0x04000000).U32(255).U8(60).U32(1).U16(0)
                                           .U32(static_cast<u32>(note.size())).Zeros(16).Add(note).b;
  StyleSpec normalStyle;
  normalStyle.name = u"Normal";
  struct Case {
    const char* name;
    Bytes doc;
    bool parts;
  };
  const Case cases[] = {
      {"no comments", sfx::Doc({sfx::Rec{}}), false},
      {"a comment in a header", sfx::Doc({header}), false},
      {"a comment in a note", sfx::Doc({sfx::Rec{}}, body, StyledDocData({normalStyle})), false},
      {"a comment in the main text", CommentDoc(u"main", names, oneComment), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommentExport e = ExportHost(c.doc);
    ASSERT_FALSE(e.package.empty());
    Package p(e.package);
    for (const char* part : {"word/comments.xml", "word/commentsExtended.xml", "word/commentsIds.xml",
                             "word/commentsExtensible.xml"})
      EXPECT_EQ(p.Has(part), c.parts) << part;
    const std::string rels = p.Text("word/_rels/document.xml.rels");
    EXPECT_EQ(rels.find("relationships/comments") != std::string::npos, c.parts);
    EXPECT_EQ(rels.find("relationships/commentsExtended") != std::string::npos, c.parts);
    // Counts parts, not markers: each name adds 0 or 1. The capital R makes the search match range
    // starts, range ends and references, but not the w:comment elements themselves.
    size_t markers = 0;
    for (const std::string& name : p.Names())
      markers += p.Text(name).find("w:commentR") != std::string::npos && name != "word/comments.xml";
    EXPECT_EQ(markers, c.parts ? 1u : 0u) << "comment ranges and references only in the main text";
  }
}

// Two comments, the second a reply to the first on the same range and undated: the
// paragraph ids run on across comments, each entry names a comment's last paragraph,
// the durable id is the w:id, and only the dated comment has its UTC date.
TEST(CommentParts, IdsAgreeAcrossTheFourParts) {
  // EST5 is five hours behind UTC with no summer time, so midnight on 1 January becomes 19:00 on
  // 31 December. This tells the local w:date, which still ends in Z, from the true UTC date in the
  // extensible part.
  PinnedZone zone("EST5");
  const CommentExport e = ExportHost(CommentDoc(
      u"abcdef", {u"Ann", u"first\nsecond", u"reply"}, {Comment(1, 4, 1, 2, 0, kNewYear2021), Comment(1, 4, 0, 3, kReply)}));
  ASSERT_TRUE(e.comments && e.extended && e.ids && e.extensible);
  // The ids are read from the document instead of being fixed here, so the test checks agreement
  // between the parts and not a numbering scheme.
  const auto starts = All(*e.document, u"w:commentRangeStart");
  ASSERT_EQ(starts.size(), 2u);
  const std::string first = Attr(*starts[0], u"w:id"), second = Attr(*starts[1], u"w:id");
  // w:id is decimal while the durable id is eight upper-case hex digits, so 26 would become
  // "0000001A".
  auto hex8 = [](const std::string& decimal) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(std::stoul(decimal)));
    return std::string(text);
  };
  EXPECT_EQ(Entries(*e.comments, u"w:comment", {u"w:id", u"w:author", u"w:date"}),
            (std::vector<std::string>{first + " Ann 2020-12-31T19:00:00Z", second + " Unknown <none>"}));
  EXPECT_EQ(Entries(*e.comments, u"w:p", {u"w14:paraId"}), (std::vector<std::string>{"00000001", "00000002", "00000003"}));
  // The first comment has two paragraphs, 00000001 and 00000002, and is known by the second. The
  // reply's parent is therefore 00000002, a paragraph id and not a w:id.
  EXPECT_EQ(Entries(*e.extended, u"w15:commentEx", {u"w15:paraId", u"w15:paraIdParent", u"w15:done"}),
            (std::vector<std::string>{"00000002 <none> 0", "00000003 00000002 0"}));
  EXPECT_EQ(Entries(*e.ids, u"w16cid:commentId", {u"w16cid:paraId", u"w16cid:durableId"}),
            (std::vector<std::string>{"00000002 " + hex8(first), "00000003 " + hex8(second)}));
  EXPECT_EQ(Entries(*e.extensible, u"w16cex:commentExtensible", {u"w16cex:durableId", u"w16cex:dateUtc"}),
            (std::vector<std::string>{hex8(first) + " 2021-01-01T00:00:00Z"}));
  EXPECT_EQ(Entries(*e.document, u"w:commentReference", {u"w:id"}), (std::vector<std::string>{first, second}));
  // Each root declares the comment namespaces and names them ignorable.
  const std::string ext = Package(e.package).Text("word/commentsExtended.xml");
  EXPECT_NE(ext.find("mc:Ignorable=\"w14 w15 w16cex w16cid\""), std::string::npos) << ext;
  EXPECT_NE(ext.find("xmlns:w16cid="), std::string::npos) << ext;
}

// Paragraphs "|"-separated; each run as r(children), the annotation reference "ref".
std::string CommentShape(const Node& comment) {
  // An empty paragraph adds only its separator, so "abc\n" gives "r(ref t:abc)|". The separator
  // depends on earlier output, which the reference run in the first paragraph provides.
  std::string out;
  for (const Node* p : Children(comment)) {
    if (!out.empty()) out += "|";
    // Each child of a paragraph is printed as a run whatever its name, so an unexpected element
    // changes the string and fails the comparison.
    for (const Node* r : Children(*p)) {
      out += "r(";
      std::string inner;
      for (const Node* c : Children(*r)) {
        if (!inner.empty()) inner += " ";
        if (c->qualifiedName == u"w:annotationRef") inner += "ref";
        else if (c->qualifiedName == u"w:t") inner += "t:" + Text(*c);
        else if (c->qualifiedName == u"w:br") inner += "br:" + Attr(*c, u"w:type");
        else inner += Utf8(c->qualifiedName);
      }
      out += inner + ")";
    }
  }
  return out;
}

TEST(CommentParts, TheCommentTextsCharacters) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string expected;
  };
  // Blanks are counted per UTF-16 unit: U+10FFFF takes two units and gives two, a lone surrogate
  // gives one. The literal with lone surrogates is split because "b" would otherwise be read as
  // another hex digit of the escape.
  const Case cases[] = {
      {"one paragraph", u"abc", "r(ref t:abc)"},
      {"LF gives a paragraph with its own run", u"a\nb", "r(ref t:a)|r(t:b)"},
      {"a closing LF gives one empty paragraph", u"abc\n", "r(ref t:abc)|"},
      {"two closing LFs give the same", u"abc\n\n", "r(ref t:abc)|"},
      {"a leading LF: the reference alone first", u"\nabc", "r(ref)|r(t:abc)"},
      {"an empty text", u"", "r(ref)"},
      {"CR dropped", u"a\rb", "r(ref t:ab)"},
      {"tab kept", u"a\tb", "r(ref t:a\tb)"},
      {"line break in the current run", u"a\u000Bb", "r(ref t:a br:textWrapping t:b)"},
      {"line break at a paragraph's end", u"a\u000B\nb", "r(ref t:a br:textWrapping)|r(t:b)"},
      {"a line break first makes the run", u"\n\u000Bb", "r(ref)|r(br:textWrapping t:b)"},
      {"soft hyphen starts a run", u"a\u001Fb\u001Ec", "r(ref t:a)r(w:softHyphen t:b)r(w:softHyphen t:c)"},
      {"controls become blanks", u"a\u0001\u000C\u001Db", "r(ref t:a   b)"},
      {"a surrogate pair kept", u"a\U0001F600", "r(ref t:a\xF0\x9F\x98\x80)"},
      {"a pair ending in FFFF gives two blanks", u"a\U0010FFFFb", "r(ref t:a  b)"},
      {"lone surrogates become blanks", u"a\xD800" u"b\xDC00", "r(ref t:a b )"},
      {"non-characters become blanks", u"a\uFDD0\uFDEF\uFFFEb", "r(ref t:a   b)"},
  };
  for (const Case& c : cases) {
    // The case's text is always name 2, so an empty text is still a valid reference to an empty
    // name.
    const CommentExport e = ExportHost(CommentDoc(u"text", {u"Ann", c.text}, {Comment(1, 3, 1, 2)}));
    ASSERT_TRUE(e.comments) << c.name;
    const auto comments = All(*e.comments, u"w:comment");
    ASSERT_EQ(comments.size(), 1u) << c.name;
    EXPECT_EQ(CommentShape(*comments[0]), c.expected) << c.name;
    // The last paragraph's id is the one the other parts name.
    const auto paragraphs = All(*comments[0], u"w:p");
    EXPECT_EQ(Entries(*e.ids, u"w16cid:commentId", {u"w16cid:paraId"}),
              (std::vector<std::string>{Attr(*paragraphs.back(), u"w14:paraId")}))
        << c.name;
  }
}

// pandoc reads the comment with its author, date and paragraphs at its range.
TEST(CommentParts, PandocReadsTheComment) {
  int status = 0;
  RunCommand("pandoc --version", status);
  if (status != 0) GTEST_SKIP() << "pandoc is not installed";
  // The range is zero-based with an exclusive end: 2 to 4 in "Hello" covers "ll", which the last
  // check looks for just before the comment's end mark.
  const CommentExport e = ExportHost(CommentDoc(u"Hello", {u"Ann", u"a\nb"}, {Comment(2, 4, 1, 2, 0, kNewYear2021)}));
  ASSERT_FALSE(e.package.empty());
  // A writable array, because mkstemp replaces the X characters in place.
  char path[] = "/tmp/zv_comments_pandoc_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // The stream is a temporary that closes at the end of this statement, so the whole file is on
  // disk before pandoc opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(e.package.data()),
                                              static_cast<std::streamsize>(e.package.size()));
  // Without --track-changes=all pandoc leaves comments out of its output.
  const std::string markdown =
      RunCommand("pandoc -f docx -t markdown --wrap=none --track-changes=all " + ShellQuote(path), status);
  unlink(path);
  EXPECT_EQ(status, 0) << markdown;
  // Pandoc joins the comment's paragraphs with a pilcrow, the bytes C2 B6 in UTF-8.
  EXPECT_NE(markdown.find("[a \xC2\xB6 b]{.comment-start"), std::string::npos) << markdown;
  EXPECT_NE(markdown.find("author=\"Ann\""), std::string::npos) << markdown;
  // No zone is pinned here and w:date is local time, so this value presumes the process runs in
  // UTC.
  EXPECT_NE(markdown.find("date=\"2021-01-01T00:00:00Z\""), std::string::npos) << markdown;
  EXPECT_NE(markdown.find("ll[]{.comment-end"), std::string::npos) << markdown;
}

}  // namespace
