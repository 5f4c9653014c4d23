// Real documents written by others: the corpus holds the property and settings parts
// counted from its XML, every document imports with all result blocks asked for, and the
// title, six strings and custom properties handed out are the props oracle's own reading.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/corpusrun.h"

namespace {

TEST(PropsOracle, ReadsItsOwnFixtures) {
  if (const std::string why = zvtest::Missing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  zvtest::ExpectSelftestPasses("props_oracle.py");
}

TEST(PropsCorpus, CountsAndResultsMatchTheXml) {
  ZV_SKIP_WITHOUT_CORPUS();
  const zvtest::Printed out = zvtest::RunOracleOverCorpus("props_oracle.py");
  std::string census;
  for (const std::string& l : out.lines) {
    if (zvtest::StartsWith(l, "FAIL ") || zvtest::StartsWith(l, "MISMATCH ")) ADD_FAILURE() << l;
    if (zvtest::StartsWith(l, "census ")) census = l.substr(6) + ",";
  }
  EXPECT_EQ(out.status, 0);
  std::cout << census << "\n";
  // The counts the comparison rests on: a differing count means the corpus changed.
  for (const char* count :
       {"documents 161", "imported 161", "has core 160", "typed dates 154", "creator 104", "title 7", "subject 4",
        "keywords 4", "has custom 56", "custom documents 13", "custom properties 68", "custom lpwstr 57",
        "custom bool 9", "custom i4 2", "has settings 160", "separators . , 139", "separators , ; 10",
        "separators , , 7", "footnotePr 28", "trackRevisions 5"}) {
    std::string key = " ";
    key.append(count).append(",");
    EXPECT_NE(census.find(key), std::string::npos) << count << " in " << census;
  }
  EXPECT_EQ(census.find("documentProtection"), std::string::npos) << "no document of the corpus is protected";
}

}  // namespace
