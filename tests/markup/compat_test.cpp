// Markup compatibility: which branch of mc:AlternateContent reaches the handlers.
#include <gtest/gtest.h>

#include "probe.h"

namespace {

using zvtest::Probe;
using Log = std::vector<std::string>;

// Any declarations passed in land inside the start tag of the root, after w and mc, so a block in
// the body can name their prefixes in Requires.
std::string Root(const std::string& declarations, const std::string& body) {
  std::string xml = "<w:document xmlns:w=\"";
  xml.append(zvtest::kW).append("\" xmlns:mc=\"").append(zvtest::kMc).append("\" ");
  return xml.append(declarations).append(">").append(body).append("</w:document>");
}

// The trailing space lets several results be joined and placed directly into a start tag, as
// kBothDecl does.
std::string Decl(const char* prefix, const char* uri) {
  std::string d = "xmlns:";
  return d.append(prefix).append("=\"").append(uri).append("\" ");
}

const std::string kWpsDecl = Decl("wps", zvtest::kWps);
const std::string kBothDecl = Decl("wps", zvtest::kWps) + Decl("wpg", zvtest::kWpg);

// The req text goes into Requires as it stands, so a list of prefixes is passed as one string
// separated by spaces, such as "wps wpg".
std::string Block(const char* req, const char* choice, const char* fallback) {
  std::string b = "<mc:AlternateContent><mc:Choice Requires=\"";
  return b.append(req).append("\">").append(choice).append("</mc:Choice><mc:Fallback>")
      .append(fallback).append("</mc:Fallback></mc:AlternateContent>");
}

TEST(MarkupCompatibility, ChoiceOrFallback) {
  struct Case {
    const char* name;
    std::string xml;
    u32 pass;
    Log inRun;  // what the run's handler sees, in order
  };
  const std::string choice = Block("wps", "<w:drawing/>", "<w:pict/>");
  // The numbers are depths, and the mc elements count although they are not logged: document 1, r
  // 2, AlternateContent 3, Choice 4, so a drawing in a branch is at 5. In the nested case the
  // inner block sits at 5 and its Fallback at 6, which puts tab at 7; br is back at 5 and cr,
  // after the outer block, at 3. Two prefixes in one Requires lead to the fallback even when both
  // are declared, and so does a block under w:p. In pass 4 neither branch is seen.
  const Case cases[] = {
      {"declared on the root, import pass", Root(kWpsDecl, "<w:r>" + choice + "</w:r>"), 5,
       {"5 drawing"}},
      {"declared on the root, pre-scan", Root(kWpsDecl, "<w:r>" + choice + "</w:r>"), 4, {}},
      {"undeclared prefix", Root("", "<w:r>" + choice + "</w:r>"), 5, {"5 pict"}},
      {"two prefixes", Root(kBothDecl, "<w:r>" + Block("wps wpg", "<w:drawing/>", "<w:pict/>") +
                                           "</w:r>"),
       5, {"5 pict"}},
      {"not under a run", Root(kWpsDecl, "<w:p>" + choice + "</w:p>"), 5, {"5 pict"}},
      {"two supported choices",
       Root(kBothDecl, "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing/>"
                       "</mc:Choice><mc:Choice Requires=\"wpg\"><w:object/></mc:Choice>"
                       "<mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent></w:r>"),
       5, {"5 drawing"}},
      {"nested block in a taken choice",
       Root(kWpsDecl, "<w:r>" +
                          Block("wps", ("<w:t/>" + Block("nope", "<w:drawing/>", "<w:tab/>") +
                                        "<w:br/>").c_str(),
                                "<w:pict/>") +
                          "<w:cr/></w:r>"),
       5, {"5 t", "7 tab", "5 br", "3 cr"}},
      {"wp14 under wp:anchor",
       Root(Decl("wp", zvtest::kWp) + Decl("wp14", zvtest::kWp14),
            "<w:r><w:drawing><wp:anchor>" +
                Block("wp14", "<wp14:sizeRelH/>", "<wp:extent/>") + "</wp:anchor></w:drawing></w:r>"),
       5, {"3 drawing", "4 anchor", "7 sizeRelH"}},
      {"requires in the mc namespace",
       Root(kWpsDecl, "<w:r><mc:AlternateContent><mc:Choice mc:Requires=\"wps\"><w:drawing/>"
                      "</mc:Choice><mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent>"
                      "</w:r>"),
       5, {"5 drawing"}},
  };
  for (const Case& c : cases) {
    Probe p;
    ASSERT_EQ(p.Parse(c.xml, c.pass), 0u) << c.name;
    Log seen;
    // Keeps start entries alone and drops the surrounding document, r and p. The name is taken
    // from the third character on, which holds while depths have one digit; the deepest one in the
    // table is 7.
    for (const std::string& line : p.log) {
      if (line[0] != '/' && line != "1 document" && line.substr(2) != "r" && line.substr(2) != "p") {
        seen.push_back(line);
      }
    }
    EXPECT_EQ(seen, c.inRun) << c.name;
    // The block count and the taken flag must be back at their initial state after the parse,
    // nested blocks included. A leftover would affect the choice made for a later block.
    EXPECT_EQ(p.alternateContentCount, 0u) << c.name;
    EXPECT_FALSE(p.choiceTaken) << c.name;
  }
}

// Inside a taken v choice, the elements are logged as "object" entries, without depth and without
// an end entry. The w:t behind the block checks that normal dispatch resumes at depth 3.
TEST(MarkupCompatibility, VmlChoiceGoesToTheObjectHandler) {
  const std::string xml =
      Root(Decl("v", zvtest::kVml),
           "<w:r>" + Block("v", "<w:pict/><w:object/>", "<w:drawing/>") + "<w:t/></w:r>");
  Probe p;
  ASSERT_EQ(p.Parse(xml, 5), 0u);
  Log expected = {"1 document", "2 r", "object pict", "object object", "3 t", "/3 t", "/2 r",
                  "/1 document"};
  EXPECT_EQ(p.log, expected);
}

// Both calls are made while the drawing is being started, when its direct parent is mc:Choice.
// With false the mc frames are passed over and the run is returned; with true the Choice itself
// is. The variables keep -5 if the hook never runs.
TEST(MarkupCompatibility, ParentElementIdPassesOverMcFrames) {
  Probe p;
  i32 outer = -5, inner = -5;
  p.hooks["drawing"] = [&] {
    outer = p.ParentElementId(false);
    inner = p.ParentElementId(true);
  };
  ASSERT_EQ(p.Parse(Root(kWpsDecl, "<w:r>" + Block("wps", "<w:drawing/>", "") + "</w:r>"), 5), 0u);
  EXPECT_EQ(outer, qo::kRowRun);
  EXPECT_EQ(inner, qo::kRowChoice);
}

}  // namespace
