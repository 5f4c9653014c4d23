// Part names of the output package and the Target texts of its relationships.
#include <gtest/gtest.h>

#include <string>

#include "markup/package/uri.h"

using namespace qo;

namespace {

// Checks how a part name is split and completed, how the Target text between two parts is derived
// from that, and the text replacement helper. PartRef stores a full name, a file name and a
// directory, and its ZIP names drop the leading slash. MakeRelativeTarget compares two such names
// and returns an empty text when it cannot build a target. Failure messages use this narrowing
// helper.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// One input with each text PartRef derives from it, so that a single row shows how the forms
// relate.
struct PartCase {
  std::u16string name;
  i32 mode;
  std::u16string fullName;
  std::u16string fileName;
  std::u16string directory;
  std::u16string zipName;
  std::u16string zipDirectory;
};

TEST(PartRef, SplitsNames) {
  const PartCase cases[] = {
      {u"/word/media/image1.png", kPartInPackage, u"/word/media/image1.png", u"image1.png", u"/word/media/",
       u"word/media/image1.png", u"word/media/"},
      {u"/word/document.xml", kPartInPackage, u"/word/document.xml", u"document.xml", u"/word/",
       u"word/document.xml", u"word/"},
      {u"/[Content_Types].xml", kPartInPackage, u"/[Content_Types].xml", u"[Content_Types].xml", u"/",
       u"[Content_Types].xml", u""},
      {u"/", kPartInPackage, u"/", u"", u"", u"", u""},
      {u"/a.x", kPartInPackage, u"/a.x", u"", u"", u"a.x", u""},
      {u"/word/media", kPartInPackage, u"/word/media", u"", u"", u"word/media", u""},
      {u"/word.d/file", kPartInPackage, u"/word.d/file", u"", u"", u"word.d/file", u""},
      {u"word/x.xml", kPartInPackage, u"word/x.xml", u"x.xml", u"word/", u"", u""},
      {u"server/x.htm", kPartExternal, u"http://server/x.htm", u"x.htm", u"server/", u"", u""},
      {u"C:\\x.doc", kPartExternal, u"file:///C:\\x.doc", u"", u"", u"", u""},
      {u"\\\\srv\\x.doc", kPartExternal, u"\\\\srv\\x.doc", u"", u"", u"", u""},
      {u"a@b.org", kPartExternal, u"a@b.org", u"", u"", u"", u""},
      {u"http://h/x.htm", kPartExternal, u"http://h/x.htm", u"x.htm", u"http://h/", u"", u""},
      {u"", kPartExternal, u"http://", u"", u"", u"", u""},
  };
  for (const PartCase& c : cases) {
    const PartRef ref(c.name, c.mode);
    const std::string name = Narrow(c.name) + " mode " + std::to_string(c.mode);
    EXPECT_EQ(ref.mode, c.mode) << name;
    EXPECT_EQ(Narrow(ref.fullName), Narrow(c.fullName)) << name;
    EXPECT_EQ(Narrow(ref.fileName), Narrow(c.fileName)) << name;
    EXPECT_EQ(Narrow(ref.directory), Narrow(c.directory)) << name;
    EXPECT_EQ(Narrow(ref.GetZipName()), Narrow(c.zipName)) << name;
    EXPECT_EQ(Narrow(ref.GetZipDirectory()), Narrow(c.zipDirectory)) << name;
  }
  PartRef ref(u"server/x.htm", kPartExternal);
  // Reusing the object must leave nothing of the external name behind, neither the prefix nor the
  // mode.
  ref.Assign(u"/word/styles.xml", kPartInPackage);
  EXPECT_EQ(ref.fullName, u"/word/styles.xml");
  EXPECT_EQ(ref.directory, u"/word/");
  EXPECT_EQ(ref.mode, kPartInPackage);
  EXPECT_EQ(PartRef().mode, kPartModeNotSet);
}

// The target carries its own mode, and targetMode is the separate mode of the relationship.
struct TargetCase {
  PartRef source;
  PartRef target;
  u32 targetMode;
  std::u16string expected;
};

TEST(MakeRelativeTarget, RelationshipTargets) {
  const PartRef document(u"/word/document.xml", kPartInPackage);
  // A target below the source's directory loses that prefix; elsewhere the full name with its
  // slash is kept. External mode keeps the full name even within the same directory. Spaces become
  // %20. An unset target, an unknown mode such as 7, or the unsplit source "/a.x" gives an empty
  // text, but the source "/" stands for the package root and works.
  const TargetCase cases[] = {
      {document, PartRef(u"/word/media/image 1.png", kPartInPackage), kTargetInternal, u"media/image%201.png"},
      {PartRef(u"/", kPartInPackage), document, kTargetInternal, u"word/document.xml"},
      {document, PartRef(u"/customXml/item1.xml", kPartInPackage), kTargetInternal, u"/customXml/item1.xml"},
      {document, PartRef(u"/word/styles.xml", kPartInPackage), kTargetExternal, u"/word/styles.xml"},
      {document, PartRef(u"h/a b.htm", kPartExternal), kTargetExternal, u"http://h/a%20b.htm"},
      {PartRef(u"/a.x", kPartInPackage), document, kTargetInternal, u""},
      {document, PartRef(), kTargetInternal, u""},
      {document, PartRef(u"/word/x.xml", kPartInPackage), 7, u""},
  };
  for (const TargetCase& c : cases) {
    EXPECT_EQ(Narrow(MakeRelativeTarget(c.source, c.target, c.targetMode)), Narrow(c.expected))
        << Narrow(c.source.fullName) << " -> " << Narrow(c.target.fullName);
  }
}

TEST(ReplaceAll, LeftToRightWithoutRescanning) {
  std::u16string text = u"aaa";
  // Each of the three letters is doubled once, giving six. Searching the inserted text again would
  // find new matches without end.
  ReplaceAll(text, u"a", u"aa");
  EXPECT_EQ(text, u"aaaaaa");
  text = u"a b  c";
  // Adjacent matches are replaced one by one, so two spaces become two codes.
  ReplaceAll(text, u" ", u"%20");
  EXPECT_EQ(text, u"a%20b%20%20c");
  text = u"abc";
  // An empty search text matches everywhere without moving forward, so it must leave the text
  // unchanged.
  ReplaceAll(text, u"", u"x");
  EXPECT_EQ(text, u"abc");
}

}  // namespace
