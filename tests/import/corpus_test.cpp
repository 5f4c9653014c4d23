// Real documents written by others: every one imports with 0 or the code its damage
// calls for, without a crash, a sanitizer report or a verifier finding, and the main
// story's text matches the oracle script's own reading of the XML for nearly all.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "tests/corpusrun.h"

namespace {

TEST(Corpus, EveryDocumentImportsAndNearlyAllMatchTheOracle) {
  if (const std::string why = zvtest::CorpusMissing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  const zvtest::Printed out = zvtest::RunOracleOverCorpus("oracle.py");
  ASSERT_NE(out.status, -1) << "the oracle did not run to its end";

  unsigned matched = 0, compared = 0;
  bool summary = false;
  for (const std::string& l : out.lines) {
    if (zvtest::StartsWith(l, "FAIL ")) {
      ADD_FAILURE() << l;
    } else if (zvtest::StartsWith(l, "MISMATCH ")) {
      std::cout << l << "\n";
    } else if (std::sscanf(l.c_str(), "match %u/%u", &matched, &compared) == 2) {
      summary = true;
      std::cout << l << "\n";
    }
  }
  ASSERT_TRUE(summary) << "the oracle printed no match rate (status " << out.status << ")";
  EXPECT_EQ(out.status, 0) << "the oracle reports failures";
  EXPECT_GT(compared, 100u) << "the corpus holds more documents than that";
  EXPECT_GE(matched * 100, compared * 95u) << matched << " of " << compared << " documents match";
  RecordProperty("matched", static_cast<int>(matched));
  RecordProperty("compared", static_cast<int>(compared));
}

}  // namespace
