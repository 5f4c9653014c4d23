// Real documents written by others: the formatting of their main-story runs and
// paragraphs and their style records match the styles oracle's own reading of the XML.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "tests/corpusrun.h"

namespace {

// One counter line of the oracle, such as "runs 990/1000". The seen flag tells a rate that was
// never printed from one that was printed as 0/0.
struct Rate {
  const char* name;
  unsigned matched = 0, compared = 0;
  bool seen = false;
};

TEST(StylesCorpus, FormatsAndStyleRecordsMatchTheOracle) {
  if (const std::string why = zvtest::CorpusMissing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  const zvtest::Printed out = zvtest::RunOracleOverCorpus("styles_oracle.py");
  ASSERT_NE(out.status, -1) << "the oracle did not run to its end";
  Rate rates[] = {{"runs"}, {"paragraphs"}, {"styles"}};
  for (const std::string& l : out.lines) {
    if (zvtest::StartsWith(l, "FAIL ")) ADD_FAILURE() << l;
    if (zvtest::StartsWith(l, "MISMATCH ")) std::cout << l << "\n";
    for (Rate& r : rates) {
      // The name becomes part of the scan pattern: "runs %u/%u" on "runs 990/1000" converts both
      // numbers and returns 2, while a line that starts with another word converts none and leaves
      // this rate as it was.
      const std::string format = std::string(r.name) + " %u/%u";
      if (std::sscanf(l.c_str(), format.c_str(), &r.matched, &r.compared) == 2) {
        r.seen = true;
        std::cout << l << "\n";
      }
    }
  }
  EXPECT_EQ(out.status, 0) << "the oracle reports failures";
  for (const Rate& r : rates) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(r.seen) << "the oracle printed no rate (status " << out.status << ")";
    // A floor on the sample, since 3 of 3 would otherwise pass as a perfect rate.
    EXPECT_GT(r.compared, 100u);
    // 99 percent in whole numbers: 990 of 1000 gives 99000 >= 99000 and passes, 989 of 1000 does
    // not.
    EXPECT_GE(r.matched * 100, r.compared * 99u) << r.matched << " of " << r.compared << " match";
    RecordProperty(std::string(r.name) + "_matched", static_cast<int>(r.matched));
    RecordProperty(std::string(r.name) + "_compared", static_cast<int>(r.compared));
  }
}

}  // namespace
