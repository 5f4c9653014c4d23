// Real documents written by others: every table's cells, row by row, are the tables
// oracle's own reading of the XML, in the main story and in headers and footers, and a
// table style's bold first row is bold in the host.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// The script's output lines and its exit status.
std::vector<std::string> RunOracle(const std::string& arguments, int& status) {
  const std::string cmd =
      "python3 " + Quote(std::string(ZV_SOURCE_DIR) + "/tests/import/tables_oracle.py") + " " + arguments + " 2>&1";
  std::vector<std::string> lines;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return lines;
  }
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!line.empty()) lines.push_back(line);
  status = pclose(pipe);
  return lines;
}

TEST(TablesCorpus, TheOracleReadsItsOwnFixtures) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  int status = 0;
  const std::vector<std::string> lines = RunOracle("--selftest", status);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "selftest passed");
  EXPECT_EQ(status, 0);
  for (const std::string& l : lines) std::cout << l << "\n";
}

TEST(TablesCorpus, CellTextsAndBoldFirstRowsMatchTheOracle) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  int status = 0;
  const std::vector<std::string> lines = RunOracle(Quote(ZV_TOOL_PATH) + " " + Quote(corpus.string()), status);
  unsigned rows = 0, rowsMatched = 0, bold = 0, boldMatched = 0;
  bool rowsSeen = false, boldSeen = false;
  std::string census;
  for (const std::string& l : lines) {
    if (l.rfind("FAIL ", 0) == 0 || l.rfind("MISMATCH ", 0) == 0) ADD_FAILURE() << l;
    if (std::sscanf(l.c_str(), "rows %u/%u", &rowsMatched, &rows) == 2) rowsSeen = true;
    if (std::sscanf(l.c_str(), "bold %u/%u", &boldMatched, &bold) == 2) boldSeen = true;
    if (l.rfind("census ", 0) == 0) census = l;
    if (l.rfind("OK ", 0) != 0) std::cout << l << "\n";
  }
  ASSERT_TRUE(rowsSeen && boldSeen) << "the oracle printed no rates (status " << status << ")";
  EXPECT_EQ(status, 0) << "the oracle reports failures";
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
