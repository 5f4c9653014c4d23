// Hyperlinks and link fields: the HYPERLINK arguments, the kept text of a w:hyperlink,
// and the links a host reader finds for w:hyperlink and HYPERLINK fields. Targets only
// ever arrive as text.
#include "import/links.h"
#include "tests/import/linkfixture.h"

namespace zvtest {
namespace {

TEST(HyperlinkArguments, TargetAndFirstSwitch) {
  struct Case {
    std::u16string arguments;
    std::u16string target, location;
  };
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

TEST(KeptHyperlink, InstructionFromTheAttributes) {
  struct Case {
    qo::HyperlinkAttributes attributes;
    std::u16string expected;
  };
  const Case cases[] = {
      {{u"", u"a", u"", u"", u"", false}, u" \\l \"a\" \\h"},
      {{u"http://h/", u"", u"", u"", u"", true}, u"\"http://h/\""},
      {{u"\\\\srv\\s", u"x\\y", u"tip", u"_blank", u"loc", false},
       u"\"\\\\\\\\srv\\\\s\" \\l \"x\\\\y\" \\o \"tip\" \\t \"_blank\" \\s \"loc\" \\h"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(qo::KeptHyperlinkInstruction(c.attributes)), Shown(c.expected));
  std::u16string s = u"\\a\\\\b\\";
  qo::DoubleBackslashes(s);
  EXPECT_EQ(Shown(s), Shown(u"\\\\a\\\\\\\\b\\\\"));
}

}  // namespace
}  // namespace zvtest
