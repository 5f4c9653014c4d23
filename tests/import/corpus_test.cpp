// Real documents written by others: every one imports with 0 or the code its damage
// calls for, without a crash, a sanitizer report or a verifier finding, and the main
// story's text matches the oracle script's own reading of the XML for nearly all.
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

TEST(Corpus, EveryDocumentImportsAndNearlyAllMatchTheOracle) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  const std::string cmd = "python3 " + Quote(std::string(ZV_SOURCE_DIR) + "/tests/import/oracle.py") + " " +
                          Quote(ZV_TOOL_PATH) + " " + Quote(corpus.string()) + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> lines;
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
  const int status = pclose(pipe);

  unsigned matched = 0, compared = 0;
  bool summary = false;
  for (const std::string& l : lines) {
    if (l.rfind("FAIL ", 0) == 0) {
      ADD_FAILURE() << l;
    } else if (l.rfind("MISMATCH ", 0) == 0) {
      std::cout << l << "\n";
    } else if (std::sscanf(l.c_str(), "match %u/%u", &matched, &compared) == 2) {
      summary = true;
      std::cout << l << "\n";
    }
  }
  ASSERT_TRUE(summary) << "the oracle printed no match rate (status " << status << ")";
  EXPECT_EQ(status, 0) << "the oracle reports failures";
  EXPECT_GT(compared, 100u) << "the corpus holds more documents than that";
  EXPECT_GE(matched * 100, compared * 95u) << matched << " of " << compared << " documents match";
  RecordProperty("matched", static_cast<int>(matched));
  RecordProperty("compared", static_cast<int>(compared));
}

}  // namespace
