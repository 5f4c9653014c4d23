// Real documents written by others: the corpus holds the footnotes, endnotes and
// comments counted from its XML; each referenced footnote's text follows its entry,
// no other note's text and no endnote's appears, and each ranged comment has the
// notes oracle's text and author.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "tests/corpusrun.h"

namespace {

using zvtest::LineStarting;

TEST(NotesOracle, ReadsItsOwnFixtures) {
  if (const std::string why = zvtest::Missing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  zvtest::ExpectSelftestPasses("notes_oracle.py");
}

TEST(NotesCorpus, NotesAndCommentsMatchTheOracle) {
  ZV_SKIP_WITHOUT_CORPUS();
  const zvtest::Printed out = zvtest::RunOracleOverCorpus("notes_oracle.py");
  for (const std::string& l : out.lines) {
    if (zvtest::StartsWith(l, "FAIL ") || zvtest::StartsWith(l, "MISMATCH ")) ADD_FAILURE() << l;
  }
  EXPECT_EQ(out.status, 0);
  // The counts the checks rest on: a differing count means the oracle's reading changed.
  EXPECT_EQ(LineStarting(out, "census "),
            "census files 161, footnotes parts 74, referencing 8, references 10, to normal notes 10, endnotes parts 24, "
            "referencing endnotes 3, comments parts 49, with comments 7, comments 15, ranged 15, commentsExtended 3, "
            "commentsIds 0, commentsExtensible 0");
  for (const char* key : {"notes", "comments"}) {
    unsigned matched = 0, compared = 0;
    const std::string l = LineStarting(out, std::string(key) + " ");
    ASSERT_EQ(std::sscanf(l.c_str() + std::string(key).size(), " %u/%u", &matched, &compared), 2) << key;
    EXPECT_EQ(matched, compared) << key;
    std::cout << l << "\n";
  }
  EXPECT_EQ(LineStarting(out, "notes "), "notes 74/74 (100.0%)") << "every document with a footnotes or endnotes part";
  EXPECT_EQ(LineStarting(out, "comments "), "comments 49/49 (100.0%)");
}

}  // namespace
