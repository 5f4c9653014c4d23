// The drawing packages that the import's fuzz seeds are made of, imported as the host
// does: each gives code 0, a document the verifier accepts, and the objects its
// drawings stand for (a drawing object per shape of a flattened group, one per canvas,
// a text frame with its text per text box) with stored documents that refer to no
// theme or system colour.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "tests/import/drawingpackages.h"
#include "tests/import/importfixture.h"

namespace {

struct Counted {
  int drawings = 0;    // object records of kind 32785
  int textFrames = 0;  // object records of kind 32775
  int storedShapes = 0;  // wp:wsp elements over all stored documents
  int unresolvedColours = 0;  // a:schemeClr, a:sysClr or a:prstClr in a stored document
};

int Occurrences(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}

// The kind of an object head of any of the three record forms, else empty.
std::string_view HeadKind(std::string_view line) {
  const size_t text = line.find_first_not_of(' ');
  if (text == std::string_view::npos) return {};
  line.remove_prefix(text);
  size_t at = std::string_view::npos;
  if (line.starts_with("kind 0x")) {
    at = 7;
  } else if (line.starts_with("object ") || line.starts_with("frame ")) {
    at = line.find(line[0] == 'o' ? ": type 0x" : ": kind 0x");
    if (at != std::string_view::npos) at += 9;
  }
  return at == std::string_view::npos ? std::string_view() : line.substr(at, 4);
}

// The objects by their heads, and the stored documents' lines.
Counted Count(const std::string& dump) {
  Counted c;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    c.drawings += HeadKind(line) == "8011";
    c.textFrames += HeadKind(line) == "8007";
    if (line.find("| ") == std::string::npos) continue;
    c.storedShapes += Occurrences(line, "<wp:wsp");
    for (const char* colour : {"<a:schemeClr", "<a:sysClr", "<a:prstClr"}) c.unresolvedColours += Occurrences(line, colour);
  }
  return c;
}

struct Case {
  const char* name;
  std::string body;
  int drawings;
  int textFrames;
  int storedShapes;
  std::string text;  // words the dump must show
};

TEST(DrawingPackages, ImportIntoTheObjectsTheirDrawingsStandFor) {
  const Case cases[] = {
      {"an anchored and an inline shape", zvtest::ShapeBody(), 2, 0, 2, "\"before<OBJ>after<P>\""},
      {"a floating group of two shapes", zvtest::GroupBody(), 2, 0, 2, "\"group<P>\""},
      {"an inline group holding a group", zvtest::NestedGroupBody(), 3, 0, 3,
       "\"<OBJ><OBJ><OBJ>nested<P>\""},
      {"an inline canvas of two shapes", zvtest::CanvasBody(), 1, 0, 2, "\"<OBJ>canvas<P>\""},
      {"a text box in an mc:Choice branch", zvtest::TextBoxBody(), 0, 1, 0, "\"boxed text<P>\""},
      {"a theme and a run coloured by it", zvtest::ThemeBody(), 0, 0, 0, "\"themed<P>\""},
  };
  for (const Case& c : cases) {
    const zvtest::ImportResult r = zvtest::ImportBlock(zvtest::DrawingPackage(c.body));
    ASSERT_EQ(r.code, 0) << c.name;
    const std::string dump = zvtest::Dump(r.doc);
    const Counted counted = Count(dump);
    EXPECT_EQ(counted.drawings, c.drawings) << c.name << "\n" << dump;
    EXPECT_EQ(counted.textFrames, c.textFrames) << c.name;
    EXPECT_EQ(counted.storedShapes, c.storedShapes) << c.name;
    EXPECT_EQ(counted.unresolvedColours, 0) << c.name;
    EXPECT_NE(dump.find(c.text), std::string::npos) << c.name << " lacks " << c.text;
  }
}

}  // namespace
