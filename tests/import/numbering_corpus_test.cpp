// Real documents written by others: every main-story paragraph with a list carries the
// numbering record the numbering oracle reads from the XML, and a record that restarts
// the host's counting starts at the number the paragraph shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "tests/corpusrun.h"

namespace {

TEST(NumberingCorpus, TheOracleReadsItsOwnFixtures) {
  if (const std::string why = zvtest::Missing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  zvtest::ExpectSelftestPasses("numbering_oracle.py");
}

TEST(NumberingCorpus, ListRecordsAndRestartNumbersMatchTheOracle) {
  if (const std::string why = zvtest::CorpusMissing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  const zvtest::Printed out = zvtest::RunOracleOverCorpus("numbering_oracle.py");
  unsigned paragraphs = 0, agreed = 0, known = 0, restarts = 0, restartsAgreed = 0, restartsKnown = 0, documents = 0;
  bool paragraphsSeen = false, restartsSeen = false;
  std::string census;
  for (const std::string& l : out.lines) {
    if (zvtest::StartsWith(l, "FAIL ") || zvtest::StartsWith(l, "MISMATCH ")) ADD_FAILURE() << l;
    if (std::sscanf(l.c_str(), "paragraphs %u/%u (%*f%%) known %u", &agreed, &paragraphs, &known) == 3) {
      paragraphsSeen = true;
    }
    if (std::sscanf(l.c_str(), "restarts %u/%u (%*f%%) known %u", &restartsAgreed, &restarts, &restartsKnown) == 3) {
      restartsSeen = true;
    }
    std::sscanf(l.c_str(), "documents %u", &documents);
    if (zvtest::StartsWith(l, "census ")) census = l;
    if (!zvtest::StartsWith(l, "OK ")) std::cout << l << "\n";
  }
  ASSERT_TRUE(paragraphsSeen && restartsSeen) << "the oracle printed no rates (status " << out.status << ")";
  EXPECT_EQ(out.status, 0) << "the oracle reports failures";
  // Every paragraph agrees, or differs only by a known class the oracle names.
  EXPECT_EQ(agreed + known, paragraphs);
  EXPECT_EQ(restartsAgreed, restarts);
  EXPECT_EQ(restartsKnown, 0u);
  EXPECT_GT(restarts, 10u) << "the continuing and restarting lists restart the host's counting";
  // The corpus's listed paragraphs by the format their level shows, as counted from the XML.
  EXPECT_EQ(documents, 28u);
  EXPECT_EQ(census,
            "census decimal 72, bullet 50, lowerLetter 23, lowerRoman 8, numId 0 6, upperRoman 3, upperLetter 2");
  RecordProperty("paragraphs", static_cast<int>(paragraphs));
  RecordProperty("known", static_cast<int>(known));
}

}  // namespace
