// Hyperlinks and link fields: the HYPERLINK arguments, the kept text of a w:hyperlink,
// and the links a host reader finds for w:hyperlink and HYPERLINK fields. Targets only
// ever arrive as text.
#include "import/links.h"
#include "tests/import/fieldfixture.h"
#include "tests/import/linkfixture.h"

namespace zvtest {
namespace {

// ReadHyperlinkArguments takes the text after the field's keyword: an optional target, then one
// switch. The location is filled only when that one switch is \l, in either case, so a \l standing
// after \o is lost. A text that begins with a switch has an empty target.
TEST(HyperlinkArguments, TargetAndFirstSwitch) {
  struct Case {
    // The literals carry C++ escapes on top of the field's own, so four backslashes in a row of
    // the table are two in the instruction.
    std::u16string arguments;
    std::u16string target, location;
  };
  // Single and double quotes both group words, and an unclosed quote runs to the end of the text.
  // A doubled backslash becomes one, quoted or bare, while a lone one stays: C:\\dir\\f.doc and
  // C:\dir both come out with single separators. A \l with no argument leaves the location empty.
  const Case cases[] = {
      {u"\"a b\" \\l \"x\"", u"a b", u"x"},
      {u"\\l \"x\"", u"", u"x"},
      {u"x \\o \"tip\"", u"x", u""},
      {u"x \\o \"tip\" \\l \"y\"", u"x", u""},  // only the first switch is read
      {u"  'http://h/a' \\L 'b c'", u"http://h/a", u"b c"},
      {u"\"C:\\\\dir\\\\f.doc\"", u"C:\\dir\\f.doc", u""},
      {u"\"C:\\dir\"", u"C:\\dir", u""},
      {u"bare\\\\x", u"bare\\x", u""},
      {u"\"unclosed", u"unclosed", u""},
      {u"t \\l", u"t", u""},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    const qo::HyperlinkArguments a = qo::ReadHyperlinkArguments(c.arguments);
    EXPECT_EQ(Shown(a.target), Shown(c.target)) << Shown(c.arguments);
    EXPECT_EQ(Shown(a.location), Shown(c.location)) << Shown(c.arguments);
  }
}

// Builds the instruction the other way round, from attributes to text. Each switch brings its own
// leading blank, so an instruction without a target starts with one. The switches come in the
// fixed order \l, \o, \t, \s, \h, and empty attributes are left out.
TEST(KeptHyperlink, InstructionFromTheAttributes) {
  struct Case {
    qo::HyperlinkAttributes attributes;
    std::u16string expected;
  };
  // The last flag set to true suppresses \h. Backslashes in the target and the anchor are doubled
  // so that they survive being read as a field again: \\srv\s is written as \\\\srv\\s.
  const Case cases[] = {
      {{u"", u"a", u"", u"", u"", false}, u" \\l \"a\" \\h"},
      {{u"http://h/", u"", u"", u"", u"", true}, u"\"http://h/\""},
      {{u"\\\\srv\\s", u"x\\y", u"tip", u"_blank", u"loc", false},
       u"\"\\\\\\\\srv\\\\s\" \\l \"x\\\\y\" \\o \"tip\" \\t \"_blank\" \\s \"loc\" \\h"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(qo::KeptHyperlinkInstruction(c.attributes)), Shown(c.expected));
  // DoubleBackslashes edits the string in place and doubles each backslash, whether or not it is
  // already part of a pair: the four here become eight. Calling it twice on one string would
  // therefore escape it twice.
  std::u16string s = u"\\a\\\\b\\";
  qo::DoubleBackslashes(s);
  EXPECT_EQ(Shown(s), Shown(u"\\\\a\\\\\\\\b\\\\"));
}

}  // namespace
}  // namespace zvtest

namespace zvtest {
namespace {

// Both arguments are pasted in as markup, so attribute values must already be XML-escaped, and the
// content may hold runs, field characters or another link.
std::string Link(const std::string& attributes, const std::string& content) {
  return "<w:hyperlink " + attributes + ">" + content + "</w:hyperlink>";
}
// Link data ends with a NUL that counts as part of it. It is appended as a character because a
// string built from a plain literal would stop before the NUL.
std::u16string Z(const std::u16string& s) { return s + u'\0'; }
std::string External(const std::string& id, const std::string& target) {
  return Relationship(id, kHyperlinkRelationship, target, " TargetMode=\"External\"");
}

// One row: the paragraph and relationships to import, then the text and host fields expected back.
// An empty field list means that the text must come back without a link.
struct LinkCase {
  const char* name;
  std::string paragraph;  // one paragraph's content
  std::string rels;
  uint32_t options;
  std::u16string text;  // the block's text
  std::vector<ExpectedField> fields;
};

// Imports one row and compares the first main-story block with it. A null keptList leaves the
// choice of kept types to the default list.
void Check(const LinkCase& c, const char16_t* keptList = nullptr) {
  SCOPED_TRACE(c.name);
  const ImportResult r = ImportLinks(LinkPackage(P(c.paragraph), c.rels), c.options, keptList);
  // A failed import has already been reported by ImportLinks and leaves no document, so there is
  // no block for front() to return.
  if (r.doc.empty()) return;
  const BlockFields b = MainBlockFields(r.doc).front();
  EXPECT_EQ(Shown(b.text), Shown(c.text));
  ExpectFields(b, c.fields);
}

// w:hyperlink: only an External hyperlink relationship of the part gives an address;
// an anchor alone gives a bookmark link; whatever makes no link leaves the text plain.
TEST(HyperlinkElement, LinksAndWhatMakesNone) {
  // This row uses the id and the External mode of a working link, so the relationship type alone
  // is what denies the link.
  const std::string image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
  const LinkCase cases[] = {
      {"an address and its anchor", Text("a") + Link("r:id=\"rIdL\" w:anchor=\"x\"", Text("link")) + Text("b"),
       External("rIdL", "http://h/a"), 0, u"alinkb\n", {{1, 1, u"link", Z(u"http://h/a#x")}}},
      {"a target with its own fragment", Link("r:id=\"rIdL\" w:anchor=\"x\"", Text("link")),
       External("rIdL", "http://h/a#y"), 0, u"link\n", {{1, 1, u"link", Z(u"http://h/a#y")}}},
      {"an anchor alone", Link("w:anchor=\"bm\" w:tooltip=\"t\"", Text("go")), "", 0, u"go\n",
       {{1, 2, u"go", Z(u"bm")}}},
      {"a reserved anchor outside a table of contents", Link("w:anchor=\"_Toc123\"", Text("go")), "", 0, u"go\n", {}},
      {"an internal relationship", Link("r:id=\"rIdL\"", Text("in")),
       Relationship("rIdL", kHyperlinkRelationship, "media/x.htm"), 0, u"in\n", {}},
      {"an External relationship with an empty target", Link("r:id=\"rIdL\" w:anchor=\"x\"", Text("e")),
       External("rIdL", ""), 0, u"e\n", {}},
      {"an unknown id", Link("r:id=\"rIdNone\"", Text("u")), External("rIdL", "http://h/"), 0, u"u\n", {}},
      {"another relationship type", Link("r:id=\"rIdL\"", Text("i")),
       Relationship("rIdL", image, "http://h/i.png", " TargetMode=\"External\""), 0, u"i\n", {}},
      {"nothing to link", Link("w:tooltip=\"t\"", Text("n")), "", 0, u"n\n", {}},
      {"a link in a link",
       Link("w:anchor=\"outer\"", Text("one ") + Link("r:id=\"rIdL\"", Text("two")) + Text(" three")),
       External("rIdL", "http://h/"), 0, u"one two three\n", {{1, 2, u"one two three", Z(u"outer")}}},
      {"a link in an instruction",
       Begin() + Instr("REF x ") + Link("w:anchor=\"bm\"", Text("hidden")) + Separate() + Text("shown") + End(), "",
       0, u"shown\n", {}},
      {"file:///etc/passwd", Link("r:id=\"rIdL\"", Text("f")), External("rIdL", "file:///etc/passwd"), 0, u"f\n",
       {{1, 1, u"f", Z(u"\\\\etc\\passwd")}}},
      {"\\\\host\\share", Link("r:id=\"rIdL\"", Text("s")), External("rIdL", "\\\\host\\share"), 0, u"s\n",
       {{1, 1, u"s", Z(u"\\\\host\\share")}}},
      {"http://127.0.0.1:1/", Link("r:id=\"rIdL\"", Text("l")), External("rIdL", "http://127.0.0.1:1/"), 0, u"l\n",
       {{1, 1, u"l", Z(u"http://127.0.0.1:1/")}}},
      {"keep-fields mode, HYPERLINK not in the default list", Link("w:anchor=\"a\"", Text("k")), "", ZV_FS_KEEP_FIELDS,
       u"k\n", {{1, 2, u"k", Z(u"a")}}},
  };
  for (const LinkCase& c : cases) Check(c);
}

// In keep-fields mode with HYPERLINK kept, a w:hyperlink becomes the field it stands for.
TEST(HyperlinkElement, KeptAsTheFieldItStandsFor) {
  // The written NUL ends the name and the literal's own NUL ends the list; both are needed.
  const char16_t kList[] = u"HYPERLINK\0";
  // A switch and its argument form one item. The anchor stays a separate \l item instead of being
  // joined to the address, and w:history="1" drops the \h seen in the first row.
  const LinkCase cases[] = {
      {"an anchor alone", Link("w:anchor=\"a\"", Text("k")), "", ZV_FS_KEEP_FIELDS, u"k\n",
       {{1, 7, u"k", FieldItems({u"HYPERLINK", u"\\l \"a\"", u"\\h"})}}},
      {"every attribute",
       Link("r:id=\"rIdL\" w:anchor=\"b\\c\" w:tooltip=\"tip\" w:tgtFrame=\"_top\" w:history=\"1\"", Text("k")),
       External("rIdL", "http://h/"), ZV_FS_KEEP_FIELDS, u"k\n",
       {{1, 7, u"k",
         FieldItems({u"HYPERLINK", u"\"http://h/\"", u"\\l \"b\\\\c\"", u"\\o \"tip\"", u"\\t \"_top\""})}}},
  };
  for (const LinkCase& c : cases) Check(c, kList);
}

// HYPERLINK fields become links only with option bit 10, and only with a result.
TEST(HyperlinkField, LinksWithTheOptionBit) {
  const uint32_t kLinks = ZV_FS_HYPERLINKS_AS_LINKS;
  const LinkCase cases[] = {
      {"quoted target and location", Field("HYPERLINK \"a b\" \\l \"x\"", "r"), "", kLinks, u"r\n",
       {{1, 1, u"r", Z(u"a b#x")}}},
      {"location only", Field("HYPERLINK \\l \"x\"", "r"), "", kLinks, u"r\n", {{1, 2, u"r", Z(u"x")}}},
      {"the tooltip switch ends the reading", Field("HYPERLINK x \\o \"tip\"", "r"), "", kLinks, u"r\n",
       {{1, 1, u"r", Z(u"x")}}},
      {"a fragment and a location", Field("HYPERLINK \"http://h/#f\" \\l \"x\"", "r"), "", kLinks, u"r\n",
       {{1, 1, u"r", Z(u"http://h/#f#x")}}},
      {"a reserved location is still linked", Field("HYPERLINK \\l \"_Toc5\"", "r"), "", kLinks, u"r\n",
       {{1, 2, u"r", Z(u"_Toc5")}}},
      {"around a CREATEDATE",
       Begin() + Instr("HYPERLINK \"http://h/\"") + Separate() + Field("CREATEDATE", "2024") + Text(" on") + End(),
       "", kLinks, u"2024 on\n", {{1, 1, u"2024 on", Z(u"http://h/")}}},
      {"without the option bit", Field("HYPERLINK \"http://h/\"", "r"), "", 0, u"r\n", {}},
      {"without a result", Begin() + Instr("HYPERLINK \"http://h/\"") + End() + Text("after"), "", kLinks,
       u"after\n", {}},
      {"as a simple field", Simple("HYPERLINK \\l &quot;bm&quot;", "s"), "", kLinks, u"s\n",
       {{1, 2, u"s", Z(u"bm")}}},
      {"file:///etc/passwd", Field("HYPERLINK \"file:///etc/passwd\"", "r"), "", kLinks, u"r\n",
       {{1, 1, u"r", Z(u"\\\\etc\\passwd")}}},
      {"\\\\host\\share", Field("HYPERLINK \"\\\\\\\\host\\\\share\"", "r"), "", kLinks, u"r\n",
       {{1, 1, u"r", Z(u"\\\\host\\share")}}},
      {"http://127.0.0.1:1/", Field("HYPERLINK http://127.0.0.1:1/", "r"), "", kLinks, u"r\n",
       {{1, 1, u"r", Z(u"http://127.0.0.1:1/")}}},
  };
  for (const LinkCase& c : cases) Check(c);
}

}  // namespace
}  // namespace zvtest
