// Real documents written by others: the corpus holds the tracked changes counted from its
// XML; in each document with one, the live text and the text under deletions are the
// revisions oracle's own reading, deleted text never reads as live and moved text reads
// once.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/corpusrun.h"

namespace {

using zvtest::LineStarting;

TEST(RevisionsOracle, ReadsItsOwnFixtures) {
  if (const std::string why = zvtest::Missing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  zvtest::ExpectSelftestPasses("revisions_oracle.py");
}

TEST(RevisionsCorpus, LiveAndDeletedTextMatchTheOracle) {
  ZV_SKIP_WITHOUT_CORPUS();
  const zvtest::Printed out = zvtest::RunOracleOverCorpus("revisions_oracle.py");
  for (const std::string& l : out.lines) {
    if (zvtest::StartsWith(l, "FAIL ") || zvtest::StartsWith(l, "MISMATCH ")) ADD_FAILURE() << l;
  }
  EXPECT_EQ(out.status, 0);
  // The counts the checks rest on, in documents: a differing count means the oracle's
  // reading changed. No field stands inside a deletion, so the field rules need not
  // reach into deleted content.
  EXPECT_EQ(LineStarting(out, "census "),
            "census files 161, documents 11, ins 6, del 8, move 1, revised marks 3, revised rows 1, "
            "fields in deletions 0");
  EXPECT_EQ(LineStarting(out, "live "), "live 11/11 (100.0%)");
  EXPECT_EQ(LineStarting(out, "deleted "), "deleted 11/11 (100.0%)") << "the rate line comes before the pieces'";
  // Every w:del's text shows in the live text only as often as the document holds it
  // outside deletions; the one move's text reads once.
  EXPECT_EQ(LineStarting(out, "deleted pieces "), "deleted pieces 7/7 (100.0%)");
  EXPECT_EQ(LineStarting(out, "moved pieces "), "moved pieces 1/1 (100.0%)");
  for (const std::string& l : out.lines) {
    if (!zvtest::StartsWith(l, "OK ")) std::cout << l << "\n";
  }
}

}  // namespace
