// Sections of the export on host documents with hand-built section records: which
// header and footer part each section refers to (own, linked, blank, shared, copied),
// page margins and distances, columns, page borders and the surround settings, note
// numbering, page-number restarts, moved section breaks and the result codes.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "export/exporter.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/docdataview.h"
#include "markup/domtree.h"
#include "tests/export/exportfixtures.h"
#include "tests/export/sectionfixtures.h"
#include "tests/export/stylefixtures.h"

namespace {

using namespace efx;
using qo::dom::Node;
using sfx::Rec;
using sfx::Build;
using sfx::Story;
using sfx::BodyFor;
using sfx::Doc;
using sfx::BrokenDoc;
using sfx::BodyWithFootnote;
using sfx::DocDataWithNotes;

// One header or footer reference of a w:sectPr, resolved to its part.
struct Ref {
  std::string element;
  std::string type;
  // Path within the package, without a leading slash. A reference whose id has no relationship
  // ends up as plain "word/", which names no part.
  std::string part;
  std::string root;  // the part's root element
  std::string text;  // its paragraphs' w:t, joined by "|"
  // Tells a blank part from one that could not be read: both have an empty text, but a blank part
  // counts 1 and an unread one 0.
  size_t paragraphs = 0;
};

// What the tests look at after one export. With a nonzero code the trees stay null and the lists
// empty, so a test has to assert the code before it touches anything else. The pointers in sectPrs
// lead into the tree held by document and are good for as long as that tree lives.
struct Output {
  u16 code = 0xFFFF;
  std::shared_ptr<Package> package;
  qo::dom::NodePtr document;
  qo::dom::NodePtr settings;
  std::vector<const Node*> sectPrs;
  std::vector<std::vector<Ref>> refs;  // per w:sectPr, in order
  std::vector<std::string> names;
};

// Runs the whole export and reads the result back from the package. Each reference goes from its
// r:id through the relationships of the main document to a target, and from there to the part,
// whose root and text are copied into the Ref. The outer index of refs matches that of sectPrs,
// also for a section without references, which gets an empty list.
Output ExportSections(const Bytes& doc) {
  Output o;
  const Exported e = ExportToMemory(doc);
  o.code = e.code;
  if (e.code != 0) return o;
  o.package = std::make_shared<Package>(e.package);
  const Package& p = *o.package;
  o.names = p.Names();
  o.document = p.Dom("word/document.xml");
  o.settings = p.Dom("word/settings.xml");
  std::map<std::string, std::string> targets;
  // Without a relationships part the map stays empty and the references keep their element and
  // type but find no part.
  if (auto rels = p.Dom("word/_rels/document.xml.rels"))
    for (const Node* r : All(*rels, u"Relationship")) targets[Attr(*r, u"Id")] = Attr(*r, u"Target");
  o.sectPrs = All(*o.document, u"w:sectPr");
  for (const Node* sectPr : o.sectPrs) {
    std::vector<Ref> list;
    for (const Node* c : Children(*sectPr)) {
      if (c->qualifiedName != u"w:headerReference" && c->qualifiedName != u"w:footerReference") continue;
      Ref ref{Utf8(c->qualifiedName), Attr(*c, u"w:type"), targets[Attr(*c, u"r:id")], "", "", 0};
      // A target with a leading slash counts from the package root, one without from the folder of
      // document.xml. "/word/header0001.xml" and "header0001.xml" both become
      // "word/header0001.xml", the form the package is asked for.
      if (!ref.part.empty() && ref.part[0] == '/') ref.part.erase(0, 1);
      else ref.part = "word/" + ref.part;
      if (auto part = p.Dom(ref.part)) {
        const auto roots = Children(*part);
        if (!roots.empty()) ref.root = Utf8(roots[0]->qualifiedName);
        const auto paragraphs = All(*part, u"w:p");
        ref.paragraphs = paragraphs.size();
        // The bar goes between paragraphs, also empty ones: "a", an empty paragraph and "b" give
        // "a||b". The runs of one paragraph are joined without a mark, so how the text is split
        // into runs does not matter to the tests.
        for (size_t i = 0; i < paragraphs.size(); ++i) {
          if (i) ref.text += "|";
          for (const Node* t : All(*paragraphs[i], u"w:t")) ref.text += Text(*t);
        }
      }
      list.push_back(ref);
    }
    o.refs.push_back(list);
  }
  return o;
}

// Direct children in document order, so a comparison with a list checks the order of the elements
// as well as their presence, and fails on an extra one.
std::vector<std::string> ChildNames(const Node& n) {
  std::vector<std::string> out;
  for (const Node* c : Children(n)) out.push_back(Utf8(c->qualifiedName));
  return out;
}

// First direct child with this prefixed name, or null. The tests use the null to assert that an
// element was not written.
const Node* Child(const Node& n, const std::u16string& name) {
  for (const Node* c : Children(n))
    if (c->qualifiedName == name) return c;
  return nullptr;
}

// Each reference ends in a space, the last one too, so expected strings must carry it: a lone
// blank default header reads "w:headerReference/default= ".
std::string Describe(const std::vector<Ref>& refs) {
  std::string s;
  for (const Ref& r : refs) s += r.element + "/" + r.type + "=" + r.text + " ";
  return s;
}

// Counts by the start of the name: rfind from position 0 can match nowhere else. "word/header"
// therefore takes in header0001.xml, header0001_even.xml and header0001_first.xml alike.
size_t CountParts(const Output& o, const std::string& prefix) {
  size_t n = 0;
  for (const auto& name : o.names) n += name.rfind(prefix, 0) == 0;
  return n;
}

// An exporter over a host document, run as far as its sections; the document's block
// outlives the exporter and is freed after it.
struct SectionsBuilt {
  struct Block {
    explicit Block(const Bytes& doc) : h(ToGlobal(doc)) {}
    ~Block() { ZV_GlobalFree(h); }
    ZV_HGLOBAL h;
  };
  // The order of the members below matters: the exporter is given the block's handle and the
  // address of result, so both are declared, and thereby initialised, before it. The three calls
  // then stop short of writing any header part or body, which lets a test inspect or alter the
  // sections first.
  explicit SectionsBuilt(const Bytes& doc) : block(doc), exporter(block.h, ZV_INVALID_HANDLE, &result, nullptr, nullptr) {
    exporter.CreateMainDocumentPart();
    exporter.LoadDocumentData();
    exporter.BuildSections();
  }
  Block block;
  ZV_HGLOBAL result = nullptr;
  qo::CExport exporter;
};

TEST(SectionHeadersFooters, SixStoriesOfOneRecordEachInItsPartAndReference) {
  Rec r;
  // The bits pair up as header and footer: 0x1 with 0x4 for the default story, 0x2 with 0x8 for
  // the first page, 0x80 with 0x8000 for even pages. Each text is different, so a swapped pair
  // shows up in the comparison.
  r.stories = {{0x1, Story(u"default header")}, {0x2, Story(u"first header")}, {0x4, Story(u"default footer")},
               {0x8, Story(u"first footer")},   {0x80, Story(u"even header")}, {0x8000, Story(u"even footer")}};
  const Output o = ExportSections(Doc({r}));
  ASSERT_EQ(o.code, 0);
  ASSERT_EQ(o.refs.size(), 1u);
  struct Expected {
    const char* element;
    const char* type;
    const char* part;
    const char* root;
    const char* text;
  };
  // In the order of writing, which the loop compares by index: even and default header, even and
  // default footer, then the two first-page references. The number in a part name is the
  // section's, the suffix its type.
  const Expected expected[] = {
      {"w:headerReference", "even", "word/header0001_even.xml", "w:hdr", "even header"},
      {"w:headerReference", "default", "word/header0001.xml", "w:hdr", "default header"},
      {"w:footerReference", "even", "word/footer0001_even.xml", "w:ftr", "even footer"},
      {"w:footerReference", "default", "word/footer0001.xml", "w:ftr", "default footer"},
      {"w:headerReference", "first", "word/header0001_first.xml", "w:hdr", "first header"},
      {"w:footerReference", "first", "word/footer0001_first.xml", "w:ftr", "first footer"},
  };
  ASSERT_EQ(o.refs[0].size(), std::size(expected)) << Describe(o.refs[0]);
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Ref& got = o.refs[0][i];
    EXPECT_EQ(got.element, expected[i].element) << i;
    EXPECT_EQ(got.type, expected[i].type) << i;
    EXPECT_EQ(got.part, expected[i].part) << i;
    EXPECT_EQ(got.root, expected[i].root) << i;
    EXPECT_EQ(got.text, expected[i].text) << i;
  }
  // Word shows the first-page parts of a section only when w:titlePg is present, so the references
  // alone would not do.
  EXPECT_NE(Child(*o.sectPrs[0], u"w:titlePg"), nullptr);
  EXPECT_EQ(All(*o.settings, u"w:evenAndOddHeaders").size(), 1u) << "even headers need the setting to show";
}

TEST(SectionHeadersFooters, WithoutASectionListOneSectPrWithoutReferences) {
  const Output o = ExportSections(SkeletonDoc());
  ASSERT_EQ(o.code, 0);
  ASSERT_EQ(o.sectPrs.size(), 1u);
  // The exact list also rules out w:cols, w:titlePg and any reference for a document that has no
  // records to take them from.
  const std::vector<std::string> children = {"w:pgSz", "w:pgMar", "w15:footnoteColumns"};
  EXPECT_EQ(ChildNames(*o.sectPrs[0]), children);
  const Node* pgMar = Child(*o.sectPrs[0], u"w:pgMar");
  EXPECT_EQ(Attr(*pgMar, u"w:header"), "720");
  EXPECT_EQ(Attr(*pgMar, u"w:footer"), "720");
  EXPECT_EQ(Attr(*pgMar, u"w:gutter"), "0");
  EXPECT_EQ(All(*o.settings, u"w:evenAndOddHeaders").size(), 0u);
  EXPECT_EQ(CountParts(o, "word/header") + CountParts(o, "word/footer"), 0u);
}

// Consecutive sections: what the second section refers to decides what it shows,
// since a section without a reference shows the previous section's part.
TEST(SectionHeadersFooters, InheritanceBetweenSections) {
  Rec own;
  own.stories = {{0x1, Story(u"H1")}};
  Rec linked;  // shows section 1's default header through its link
  // Links count records from 1, and 0 means no link. The first of the four belongs to bit 0x1, the
  // default header.
  linked.links = {1, 0, 0, 0};
  Rec none;
  Rec inherits;  // an empty default header inherited from the previous section
  // This bit is all that sets the record apart from `none`. With it the missing header is left to
  // inheritance and one part is enough; without it the section needs a blank part to stop H1.
  inherits.layout |= 0x10000;
  Rec otherOwn;
  otherOwn.stories = {{0x1, Story(u"H2")}};
  struct Case {
    const char* name;
    std::vector<Rec> records;
    std::vector<std::string> second;  // the second section's references
    size_t headerParts;
  };
  // The blank counts as a part, hence 2 for {own, none}. A third record without a header adds
  // neither a part nor a reference, because the blank of the second section already carries on
  // into it.
  const Case cases[] = {
      {"the same story through a link: one part, no second reference", {own, linked}, {}, 1},
      {"the same story inherited: one part", {own, inherits}, {}, 1},
      {"no header after a header: a blank part stops it", {own, none}, {"w:headerReference/default="}, 2},
      {"a header of its own", {own, otherOwn}, {"w:headerReference/default=H2"}, 2},
      {"a blank is shared like a story", {own, none, none}, {"w:headerReference/default="}, 2},
  };
  for (const Case& c : cases) {
    const Output o = ExportSections(Doc(c.records));
    ASSERT_EQ(o.code, 0) << c.name;
    ASSERT_EQ(o.refs.size(), c.records.size()) << c.name;
    ASSERT_EQ(Describe(o.refs[0]), "w:headerReference/default=H1 ") << c.name;
    std::vector<std::string> second;
    for (const Ref& r : o.refs[1]) second.push_back(r.element + "/" + r.type + "=" + r.text);
    EXPECT_EQ(second, c.second) << c.name;
    // From the third section on nothing new is shown, so no reference may appear; just the last
    // case has that many records.
    for (size_t k = 2; k < o.refs.size(); ++k) EXPECT_TRUE(o.refs[k].empty()) << c.name << " section " << k + 1;
    EXPECT_EQ(CountParts(o, "word/header"), c.headerParts) << c.name;
    for (const auto& refs : o.refs)
      for (const Ref& r : refs)
        if (r.text.empty()) {
          EXPECT_EQ(r.paragraphs, 1u) << c.name << ": a blank part holds one empty paragraph";
        }
  }
}

TEST(SectionHeadersFooters, ADifferentFirstPageWithoutItsHeaderShowsTheDefaultHeader) {
  Rec r;
  // The first-page footer alone makes the first page different. Word would then show no header
  // there, so the default header's story is given a first-page reference too.
  r.stories = {{0x1, Story(u"default")}, {0x8, Story(u"first footer")}};
  const Output o = ExportSections(Doc({r}));
  ASSERT_EQ(o.code, 0);
  std::map<std::string, std::string> byType;
  for (const Ref& ref : o.refs[0]) byType[ref.element + "/" + ref.type] = ref.text;
  EXPECT_EQ(byType["w:headerReference/first"], "default");
  EXPECT_EQ(byType["w:headerReference/default"], "default");
  EXPECT_EQ(byType["w:footerReference/first"], "first footer");
  // There is no earlier section whose footer would have to be stopped, so the missing default
  // footer gets no blank. The check uses count because indexing the map would insert the key.
  EXPECT_EQ(byType.count("w:footerReference/default"), 0u);
  EXPECT_NE(Child(*o.sectPrs[0], u"w:titlePg"), nullptr);
}

// A later record of the same host section shows the first one's parts by inheritance:
// neither it nor a blank stops them.
TEST(SectionHeadersFooters, RecordsOfOneHostSectionInheritItsFirstPageParts) {
  Rec first;
  first.stories = {{0x1, Story(u"D")}, {0x2, Story(u"F")}};
  fx::BlockLayout body = ParagraphBlock(u"s1\ns2");
  body.F |= qo::section_flag::kSectionRanges;
  // Each entry is section number, first and last position. Both name record 1: positions 1 to 3
  // hold "s1" and its paragraph end, 4 to 6 hold "s2" and its own. One record thus yields two
  // w:sectPr, unlike {own, none} above, where a second record brings a blank.
  body.sections[qo::kSecSectionRanges] = SectionEntries({{1, 1, 3}, {1, 4, 6}});
  const Output o = ExportSections(Doc({first}, body));
  ASSERT_EQ(o.code, 0);
  ASSERT_EQ(o.refs.size(), 2u);
  EXPECT_EQ(Describe(o.refs[0]), "w:headerReference/default=D w:headerReference/first=F ");
  EXPECT_EQ(Describe(o.refs[1]), "");
}

// Links are followed through the list; a cycle, a link outside the list or back to
// the section itself ends the chase with no story, and the export goes on.
TEST(SectionHeadersFooters, LinkChase) {
  auto linkedTo = [](u16 link) {
    Rec r;
    r.links = {link, 0, 0, 0};
    return r;
  };
  Rec ownC;
  ownC.stories = {{0x1, Story(u"C")}};
  struct Case {
    const char* name;
    std::vector<Rec> records;
    std::vector<std::string> shown;  // the default header story of each record
  };
  // The cycle enters at B and never comes back to A, so a chase that merely looked out for its
  // starting record would not end. The link 5 points past a list of two, and the record after it
  // must still keep its own story.
  const Case cases[] = {
      {"A->B->C, C has its own", {linkedTo(2), linkedTo(3), ownC}, {"C", "C", "C"}},
      {"cycle A->B->C->D->B", {linkedTo(2), linkedTo(3), linkedTo(4), linkedTo(2)}, {"-", "-", "-", "-"}},
      {"a link beyond the list", {linkedTo(5), ownC}, {"-", "C"}},
      {"a link to itself", {linkedTo(1)}, {"-"}},
  };
  for (const Case& c : cases) {
    const Bytes doc = Doc(c.records);
    {
      // The exporter is looked at before anything is written, since a link without a story leaves
      // no trace in the output that would show how the chase ended.
      SectionsBuilt built(doc);
      qo::CExport& exporter = built.exporter;
      std::vector<std::string> shown;
      for (const qo::ExportSection& s : exporter.sections) {
        const u8* story = s.slots[qo::slot::kDefaultHeader].story;
        // Two states count as no story: a null pointer, which is also what sharing leaves behind,
        // and the template of an empty block, which stands for a blank.
        if (!story || story == qo::EmptyBlockTemplate()) {
          shown.push_back("-");
          continue;
        }
        qo::CBlockReader r;
        r.Parse(story, exporter.documentEnd, 0);
        shown.push_back(Utf8(std::u16string(r.text, r.charCount)));
      }
      // Sharing leaves the story only with the first record that shows it.
      std::vector<std::string> expectedAfterSharing;
      // Turns what each record shows into what is left in its slot. C, C, C becomes C, -, -
      // because the later two repeat the story before them, while -, C stays as it is.
      std::string previous;
      for (const std::string& s : c.shown) {
        expectedAfterSharing.push_back(s == previous ? "-" : s);
        if (s != "-") previous = s;
      }
      EXPECT_EQ(shown, expectedAfterSharing) << c.name;
    }
    const Output o = ExportSections(doc);
    EXPECT_EQ(o.code, 0) << c.name;
  }
}

TEST(SectionPageData, HeaderAndFooterDistances) {
  struct Case {
    const char* name;
    std::vector<u16> bits;  // the stories present, which also select the distance
    std::array<i32, 4> distances;
    std::string header;
    std::string footer;
  };
  // Header and footer choose separately. The second distance applies when the first-page story is
  // the sole one of its kind: bit 0x2 alone gives 400, and adding 0x1 or 0x80 brings back 300. The
  // replacement of -1 comes after the choice, so {-1, 400, ...} without stories gives 567 and not
  // the unused 400.
  const Case cases[] = {
      {"no stories: the first ones", {}, {300, 400, 500, 600}, "300", "500"},
      {"only a first-page header: the second header distance", {0x2}, {300, 400, 500, 600}, "400", "500"},
      {"first-page and default header: the first", {0x2, 0x1}, {300, 400, 500, 600}, "300", "500"},
      {"first-page and even header: the first", {0x2, 0x80}, {300, 400, 500, 600}, "300", "500"},
      {"only a first-page footer: the second footer distance", {0x8}, {300, 400, 500, 600}, "300", "600"},
      {"first-page and default footer: the first", {0x8, 0x4}, {300, 400, 500, 600}, "300", "500"},
      {"first-page and even footer: the first", {0x8, 0x8000}, {300, 400, 500, 600}, "300", "500"},
      {"-1 gives 567", {}, {-1, 400, -1, 600}, "567", "567"},
      {"a selected -1 gives 567", {0x2, 0x8}, {300, -1, 500, -1}, "567", "567"},
  };
  for (const Case& c : cases) {
    Rec r;
    r.distances = c.distances;
    for (u16 bit : c.bits) r.stories[bit] = Story(u"x");
    const Output o = ExportSections(Doc({r}));
    ASSERT_EQ(o.code, 0) << c.name;
    const Node* pgMar = Child(*o.sectPrs[0], u"w:pgMar");
    ASSERT_NE(pgMar, nullptr) << c.name;
    EXPECT_EQ(Attr(*pgMar, u"w:header"), c.header) << c.name;
    EXPECT_EQ(Attr(*pgMar, u"w:footer"), c.footer) << c.name;
    EXPECT_EQ(Attr(*pgMar, u"w:gutter"), "0") << c.name;
  }
}

TEST(SectionPageData, FourUnequalColumns) {
  Rec r;
  // Rec sets 0x20 by default. It has to be cleared here for the columns to be written with their
  // own widths and equalWidth "0".
  r.layout &= ~0x20u;
  r.columns = 4;
  r.separator = 1;
  r.widths = {2000, 2500, 3000, 1500};
  // One spacing fewer than columns, as a spacing lies between two of them; the last column is
  // written with space 0.
  r.spacings = {300, 400, 500};
  const Output o = ExportSections(Doc({r}));
  ASSERT_EQ(o.code, 0);
  const Node* cols = Child(*o.sectPrs[0], u"w:cols");
  ASSERT_NE(cols, nullptr);
  EXPECT_EQ(Attr(*cols, u"w:equalWidth"), "0");
  EXPECT_EQ(Attr(*cols, u"w:num"), "4");
  EXPECT_EQ(Attr(*cols, u"w:sep"), "1");
  std::vector<std::string> got;
  for (const Node* col : All(*cols, u"w:col")) got.push_back(Attr(*col, u"w:w") + "/" + Attr(*col, u"w:space"));
  const std::vector<std::string> expected = {"2000/300", "2500/400", "3000/500", "1500/0"};
  EXPECT_EQ(got, expected);
}

TEST(SectionPageData, PageBorders) {
  Rec r;
  r.border = true;
  // Widths turn from twips into eighths of a point, times 8 over 20: 60 gives 24, and 700 would
  // give 280 but stops at 255. The thin ones, 2 and 1, both come out as 1, so a border with a
  // width does not vanish.
  r.borderWidths = {2, 60, 700, 1};     // left, top, right, bottom
  // Spaces turn into whole points, a twentieth of the twips: 610 is 30.5 and gives 31, 1000 would
  // be 50 and stops at 31, and -30 is raised to 0.
  r.borderSpaces = {610, 600, 1000, -30};
  // Red is the lowest byte of a host colour, while the attribute puts it first: 0x0000FF becomes
  // FF0000 and 0x123456 becomes 563412. Plain 0 is black and differs from the automatic colour.
  r.borderColours = {0x0000FF, qo::kColorAuto, 0x123456, 0};
  r.borderFlags = 0x1 | 0x10;
  const Output o = ExportSections(Doc({r}));
  ASSERT_EQ(o.code, 0);
  const Node* pgBorders = Child(*o.sectPrs[0], u"w:pgBorders");
  ASSERT_NE(pgBorders, nullptr);
  EXPECT_EQ(Attr(*pgBorders, u"w:display"), "notFirstPage");
  EXPECT_EQ(Attr(*pgBorders, u"w:offsetFrom"), "text");
  std::vector<std::string> got;
  // The record lists left, top, right, bottom, but the sides are written as top, left, bottom,
  // right, the order the schema asks for. Walking the children checks that too.
  for (const Node* side : Children(*pgBorders))
    got.push_back(Utf8(side->qualifiedName) + " " + Attr(*side, u"w:val") + " " + Attr(*side, u"w:sz") + " " +
                  Attr(*side, u"w:space") + " " + Attr(*side, u"w:color"));
  const std::vector<std::string> expected = {
      "w:top single 24 30 auto",       // 60 twips, 600 twips
      "w:left single 1 31 FF0000",     // 2 twips; 610 twips round up
      "w:bottom single 1 0 000000",    // 1 twip; no negative space
      "w:right single 255 31 563412",  // capped
  };
  EXPECT_EQ(got, expected);

  struct Case {
    const char* name;
    std::array<i32, 4> widths;
    u32 flags;
    bool written;
    std::string display;
    std::string offsetFrom;
  };
  // Widths of 0 suppress the element just when the flags are the bare 0x1. A border measured from
  // the page, or one limited to the first page, is still written without any width.
  const Case cases[] = {
      {"no width, from the text", {0, 0, 0, 0}, 0x1, false, "", ""},
      {"no width, from the page", {0, 0, 0, 0}, 0x0, true, "allPages", "page"},
      {"no width, first page only", {0, 0, 0, 0}, 0x1 | 0x8, true, "firstPage", "text"},
      {"one width", {0, 0, 0, 20}, 0x1, true, "allPages", "text"},
  };
  for (const Case& c : cases) {
    Rec b;
    b.border = true;
    b.borderWidths = c.widths;
    b.borderFlags = c.flags;
    const Output out = ExportSections(Doc({b}));
    ASSERT_EQ(out.code, 0) << c.name;
    const Node* e = Child(*out.sectPrs[0], u"w:pgBorders");
    ASSERT_EQ(e != nullptr, c.written) << c.name;
    // An element that is rightly absent has no attributes to compare.
    if (!e) continue;
    EXPECT_EQ(Attr(*e, u"w:display"), c.display) << c.name;
    EXPECT_EQ(Attr(*e, u"w:offsetFrom"), c.offsetFrom) << c.name;
  }
}

// The border record says whether the borders surround the header (0x2) and the footer
// (0x4); the settings say when they do not. The first border from the text and the
// first from the page decide; a border that is not written decides nothing.
TEST(SectionPageData, BordersSurroundingHeaderAndFooter) {
  struct Border {
    u32 flags;
    i32 width;
  };
  struct Case {
    const char* name;
    std::vector<Border> borders;  // one section each
    std::vector<std::string> settings;
  };
  const std::string header = "w:bordersDoNotSurroundHeader", footer = "w:bordersDoNotSurroundFooter";
  // In the last two cases the second border is 0x1 and then 0x0, both without the surround bits.
  // The 0x1 is the second one from the text and is ignored; the 0x0 is the first from the page, so
  // it decides and adds both settings although the earlier border surrounds both.
  const Case cases[] = {
      {"from the text, both surrounded", {{0x1 | 0x2 | 0x4, 20}}, {}},
      {"from the text, neither", {{0x1, 20}}, {header, footer}},
      {"from the text, only the header", {{0x1 | 0x2, 20}}, {footer}},
      {"from the text, only the footer", {{0x1 | 0x4, 20}}, {header}},
      {"from the page, both surrounded", {{0x2 | 0x4, 20}}, {}},
      {"from the page, neither", {{0x0, 20}}, {header, footer}},
      {"from the page, only the footer", {{0x4, 20}}, {header}},
      {"a border not written decides nothing", {{0x1, 0}}, {}},
      {"the first border from the text decides", {{0x1 | 0x2 | 0x4, 20}, {0x1, 20}}, {}},
      {"a border from the page after one from the text", {{0x1 | 0x2 | 0x4, 20}, {0x0, 20}}, {header, footer}},
  };
  for (const Case& c : cases) {
    std::vector<Rec> records;
    for (const Border& b : c.borders) {
      Rec r;
      r.border = true;
      // The same width on all sides, so that width 0 with flag 0x1 gives a border that is not
      // written.
      r.borderWidths = {b.width, b.width, b.width, b.width};
      r.borderFlags = b.flags;
      records.push_back(r);
    }
    const Output o = ExportSections(Doc(records));
    ASSERT_EQ(o.code, 0) << c.name;
    std::vector<std::string> got;
    // The settings tree is entered at its root element. Keeping the names in document order also
    // checks that the header setting comes before the footer one.
    for (const std::string& name : ChildNames(*Children(*o.settings)[0]))
      if (name.rfind("w:bordersDoNotSurround", 0) == 0) got.push_back(name);
    EXPECT_EQ(got, c.settings) << c.name;
  }
}

TEST(SectionNotes, FootnoteNumbering) {
  struct Case {
    const char* name;
    u32 format;
    u32 start;
    bool footnotes;
    std::string expected;  // the children of w:footnotePr with their values; "-" for none
  };
  // Values equal to the defaults are left out: decimal gives no w:numFmt and a start of 1 no
  // w:numStart, and when both are left out there is no w:footnotePr either. The last case repeats
  // the settings of the first on a body without a footnote, so it is the note in the body that
  // makes the difference.
  const Case cases[] = {
      {"upper letter from 3", 5, 3, true, "w:numFmt=upperLetter w:numStart=3 "},
      {"decimal from 1: nothing", 3, 1, true, "-"},
      {"decimal from 4", 3, 4, true, "w:numStart=4 "},
      {"lower roman from 1", 7, 1, true, "w:numFmt=lowerRoman "},
      {"an unknown kind", 9, 1, true, "w:numFmt=none "},
      {"without footnotes nothing", 5, 3, false, "-"},
  };
  for (const Case& c : cases) {
    const Output o = ExportSections(Doc({Rec{}}, c.footnotes ? BodyWithFootnote() : BodyFor(1), DocDataWithNotes(c.format, c.start)));
    ASSERT_EQ(o.code, 0) << c.name;
    const Node* footnotePr = Child(*o.sectPrs[0], u"w:footnotePr");
    std::string got = "-";
    if (footnotePr) {
      // An element without children gives an empty string and not "-", so a needless empty
      // w:footnotePr fails the decimal case.
      got.clear();
      for (const Node* n : Children(*footnotePr)) got += Utf8(n->qualifiedName) + "=" + Attr(*n, u"w:val") + " ";
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(SectionNotes, NumberFormatNames) {
  // Kinds 2 to 7 have names. The values just outside, 1 and 8, and the negative one check that the
  // lookup falls back to "none" on both sides.
  const std::pair<i16, std::u16string> cases[] = {{2, u"bullet"},     {3, u"decimal"},     {4, u"lowerLetter"},
                                                  {5, u"upperLetter"}, {6, u"upperRoman"},  {7, u"lowerRoman"},
                                                  {0, u"none"},        {1, u"none"},        {8, u"none"},
                                                  {-1, u"none"}};
  for (const auto& [kind, word] : cases) EXPECT_EQ(qo::NumberFormatName(kind), word) << kind;
}

// A page-number field in a header or footer of the numbering owner gives the start.
TEST(SectionNumbering, APageNumberFieldInAHeaderGivesTheStart) {
  // The stored text stays "5" whatever value the field is given. The start can thus be told apart
  // from the text: with value 1 the story still reads "5".
  auto withField = [](u32 value) {
    fx::BlockLayout b = fx::SimpleBlock(u"5");
    b.counts[7] = 1;
    b.sections[qo::kSecRuns] = fx::Run(1, 1, 1, 1, 3);
    b.sections[qo::kSecFieldData] = fx::FieldData(1, 3, {}, value);
    return fx::MakeBlock(b);
  };
  struct Case {
    const char* name;
    u16 bit;
    u32 value;
    u32 layout;
    std::string start;  // "-" without w:pgNumType
  };
  const u32 plain = 0x80000000u + 512 + 0x20;
  // A field value of 1 writes no w:pgNumType, yet the restart bit 0x400 without a field writes a
  // start of 1. The explicit restart has to be written even though its number is the default one.
  const Case cases[] = {
      {"value 5 in the default header", 0x1, 5, plain, "5"},
      {"value 5 in the first-page footer", 0x8, 5, plain, "5"},
      {"value 1 changes nothing", 0x1, 1, plain, "-"},
      {"a restart without a field starts at 1", 0, 0, plain | 0x400, "1"},
  };
  for (const Case& c : cases) {
    Rec r;
    r.layout = c.layout;
    if (c.bit) r.stories[c.bit] = withField(c.value);
    const Output o = ExportSections(Doc({r}));
    ASSERT_EQ(o.code, 0) << c.name;
    const Node* pgNumType = Child(*o.sectPrs[0], u"w:pgNumType");
    EXPECT_EQ(pgNumType ? Attr(*pgNumType, u"w:start") : "-", c.start) << c.name;
    // A single story must give a single reference, whichever part holds the field.
    if (c.bit) {
      ASSERT_EQ(o.refs[0].size(), 1u) << c.name;
      EXPECT_EQ(o.refs[0][0].text, "5") << c.name << ": fields are written as their text";
    }
  }
}

// A section break moved to a later position swallows the breaks before it: their
// sections are dropped and never get a w:sectPr.
TEST(SectionBreaks, AMovedBreakDropsTheSwallowedSections) {
  fx::BlockLayout body = ParagraphBlock(u"ab\nc\nd\nefg");  // paragraphs end at 3, 5, 7, 11
  body.F |= qo::section_flag::kSectionRanges;
  body.sections[qo::kSecSectionRanges] = SectionEntries({{1, 1, 3}, {2, 4, 5}, {3, 6, 7}, {4, 8, 11}});
  std::vector<Rec> records(4);
  // The widths 10000, 10100, 10200 and 10300 act as labels: they tell which sections reached the
  // output.
  for (u32 k = 0; k < 4; ++k) records[k].width = 10000 + 100 * k;
  const Bytes doc = Doc(records, body);
  SectionsBuilt built(doc);
  qo::CExport& exporter = built.exporter;
  ASSERT_EQ(exporter.sectionCount, 4u);
  exporter.BeginStory(exporter.header + exporter.firstBlockOffset, exporter.blockCount, nullptr, nullptr);
  // The index counts entries from 0 and the position is the new last one. The first section grows
  // from 1..3 to 1..5, the entry 4..5 goes, and 6..7 moves up behind it, which is why the next
  // call again uses index 0.
  exporter.MoveSectionBreak(0, 5);  // swallows the second section
  exporter.MoveSectionBreak(0, 7);  // then the third, by now the block's second entry
  std::vector<bool> dropped;
  for (const auto& s : exporter.sections) dropped.push_back(s.sectionFlags & qo::kSectionDropped);
  // Dropped sections stay in the list and are just flagged, so the indices of the others still
  // match their records.
  EXPECT_EQ(dropped, (std::vector<bool>{false, true, true, false}));

  // The setup stops before the body is written, so the root, its namespaces and w:body are built
  // here by hand. The story has to be written and ended before the tree is finished and saved.
  auto tree = exporter.documentTree;
  std::vector<u32> rows;
  qo::BuildRootNamespaces(rows);
  qo::BeginPartRoot(*tree, qo::ElementRow(u"document"), u"w", qo::NamespaceTable[qo::kNsW].uri, rows,
                    qo::kRootIgnorable);
  qo::DomNode* bodyNode =
      qo::AppendElement(&tree->root, qo::ElementRow(u"body"), u"w", qo::NamespaceTable[qo::kNsW].uri);
  exporter.WriteStory(bodyNode, 0, 0, 0xFFFFFFFF);
  exporter.EndStory(bodyNode);
  tree->Finish();
  std::string xml;
  qo::SaveDomToStream(*tree, xml);
  auto written = qo::dom::LoadXmlBytes(reinterpret_cast<const u8*>(xml.data()), xml.size(), true);
  ASSERT_TRUE(written);
  std::vector<std::string> widths;
  for (const Node* sectPr : All(*written, u"w:sectPr")) widths.push_back(Attr(*Child(*sectPr, u"w:pgSz"), u"w:w"));
  // The first section keeps its own page width, not that of a section it swallowed, and the fourth
  // is untouched by the moves.
  EXPECT_EQ(widths, (std::vector<std::string>{"10000", "10300"}));
}

TEST(SectionResultCodes, EachCheckGivesItsCode) {
  auto withEntries = [](const std::vector<std::array<u32, 3>>& entries) {
    fx::BlockLayout b = ParagraphBlock(u"abc\nefg");
    b.F |= qo::section_flag::kSectionRanges;
    b.sections[qo::kSecSectionRanges] = SectionEntries(entries);
    return b;
  };
  // Positions start again at 1 in each block, hence {2, 1, 4} for the second. Its first block is
  // the same in both variants and names section 1 twice, which is allowed.
  auto twoBlocks = [&](bool secondHasEntries) {
    fx::DocLayout d;
    fx::BlockLayout second = ParagraphBlock(u"hij");
    if (secondHasEntries) {
      second.F |= qo::section_flag::kSectionRanges;
      second.sections[qo::kSecSectionRanges] = SectionEntries({{2, 1, 4}});
    }
    d.blocks = {fx::MakeBlock(withEntries({{1, 1, 4}, {1, 5, 8}})), fx::MakeBlock(second)};
    d.sections = {Build(Rec{}), Build(Rec{})};
    return fx::MakeDoc(d);
  };
  struct Case {
    const char* name;
    Bytes doc;
    u16 code;
  };
  // The valid entries would be {1, 1, 4} and {2, 5, 8} for two records; each broken case changes
  // one number of them. The last case succeeds with two blocks, which shows that the first one
  // fails for its missing entries and not for the second block.
  const Case cases[] = {
      {"a block without entries after a section", twoBlocks(false), 2},
      {"a first entry not at 1", BrokenDoc({Rec{}, Rec{}}, withEntries({{1, 2, 4}, {2, 5, 8}})), 2},
      {"a first entry ending at 0", BrokenDoc({Rec{}, Rec{}}, withEntries({{1, 1, 0}, {2, 5, 8}})), 2},
      {"section number 0", BrokenDoc({Rec{}, Rec{}}, withEntries({{1, 1, 4}, {0, 5, 8}})), 2},
      {"a section number above the count", BrokenDoc({Rec{}, Rec{}}, withEntries({{1, 1, 4}, {3, 5, 8}})), 2},
      {"two blocks, two sections", twoBlocks(true), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportToMemory(c.doc).code, c.code) << c.name;
}

TEST(SectionResultCodes, AHeaderPartThatCannotBeCreatedIs9) {
  Rec r;
  r.stories = {{0x1, Story(u"H")}};
  const Bytes doc = Doc({r});
  SectionsBuilt built(doc);
  qo::CExport& exporter = built.exporter;
  exporter.documentPart.reset();  // no source for the part's relationship
  // Counted just before the failing call, so that a part added and left behind without its
  // relationship would show.
  const size_t parts = exporter.package->parts.size();
  EXPECT_EQ(fx::CodeOf([&] { exporter.WriteHeaderFooterParts(); }), 9u);
  EXPECT_EQ(exporter.package->parts.size(), parts) << "no part without its relationship";
  // The story kind must be back at the main story even when the writing of a header ends in an
  // error.
  EXPECT_EQ(exporter.storyKind, qo::kExportStoryMain);
  // Comes last because the checks above still read the package's parts.
  exporter.package.reset();
  EXPECT_EQ(fx::CodeOf([&] { exporter.WriteHeaderFooterParts(); }), 9u) << "no package";
}

}  // namespace
