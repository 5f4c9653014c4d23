// Real documents written by others: every table's cells, row by row, are the tables
// oracle's own reading of the XML, in the main story and in headers and footers, and a
// table style's bold first row is bold in the host.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "tests/corpusrun.h"

namespace {

TEST(TablesCorpus, TheOracleReadsItsOwnFixtures) {
  if (const std::string why = zvtest::Missing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  zvtest::ExpectSelftestPasses("tables_oracle.py");
}

TEST(TablesCorpus, CellTextsAndBoldFirstRowsMatchTheOracle) {
  if (const std::string why = zvtest::CorpusMissing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  const zvtest::Printed out = zvtest::RunOracleOverCorpus("tables_oracle.py");
  unsigned rows = 0, rowsMatched = 0, bold = 0, boldMatched = 0;
  bool rowsSeen = false, boldSeen = false;
  std::string census;
  for (const std::string& l : out.lines) {
    if (zvtest::StartsWith(l, "FAIL ") || zvtest::StartsWith(l, "MISMATCH ")) ADD_FAILURE() << l;
    if (std::sscanf(l.c_str(), "rows %u/%u", &rowsMatched, &rows) == 2) rowsSeen = true;
    if (std::sscanf(l.c_str(), "bold %u/%u", &boldMatched, &bold) == 2) boldSeen = true;
    if (zvtest::StartsWith(l, "census ")) census = l;
    if (!zvtest::StartsWith(l, "OK ")) std::cout << l << "\n";
  }
  ASSERT_TRUE(rowsSeen && boldSeen) << "the oracle printed no rates (status " << out.status << ")";
  EXPECT_EQ(out.status, 0) << "the oracle reports failures";
  EXPECT_EQ(rowsMatched, rows);
  EXPECT_GT(rows, 100u);
  EXPECT_EQ(boldMatched, bold);
  // The corpus's tables, as counted from the XML: the cases the checks above reach.
  EXPECT_EQ(census,
            "census documents 25, tables 36, strict 4, header tables 1, vMerge 1, gridSpan 3, gridBefore 1, "
            "hMerge 0, nested 0, controls 2, conditional 9, banded 4, bold documents 3, bold tables 5");
  RecordProperty("rows", static_cast<int>(rows));
}

}  // namespace
