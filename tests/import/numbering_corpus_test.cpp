// Real documents written by others: every main-story paragraph with a list carries the
// numbering record the numbering oracle reads from the XML, and a record that restarts
// the host's counting starts at the number the paragraph shows.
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
      "python3 " + Quote(std::string(ZV_SOURCE_DIR) + "/tests/import/numbering_oracle.py") + " " + arguments + " 2>&1";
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

TEST(NumberingCorpus, TheOracleReadsItsOwnFixtures) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  int status = 0;
  const std::vector<std::string> lines = RunOracle("--selftest", status);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "selftest passed");
  EXPECT_EQ(status, 0);
  for (const std::string& l : lines) std::cout << l << "\n";
}

TEST(NumberingCorpus, ListRecordsAndRestartNumbersMatchTheOracle) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  int status = 0;
  const std::vector<std::string> lines = RunOracle(Quote(ZV_TOOL_PATH) + " " + Quote(corpus.string()), status);
  unsigned paragraphs = 0, agreed = 0, known = 0, restarts = 0, restartsAgreed = 0, restartsKnown = 0, documents = 0;
  bool paragraphsSeen = false, restartsSeen = false;
  std::string census;
  for (const std::string& l : lines) {
    if (l.rfind("FAIL ", 0) == 0 || l.rfind("MISMATCH ", 0) == 0) ADD_FAILURE() << l;
    if (std::sscanf(l.c_str(), "paragraphs %u/%u (%*f%%) known %u", &agreed, &paragraphs, &known) == 3) {
      paragraphsSeen = true;
    }
    if (std::sscanf(l.c_str(), "restarts %u/%u (%*f%%) known %u", &restartsAgreed, &restarts, &restartsKnown) == 3) {
      restartsSeen = true;
    }
    std::sscanf(l.c_str(), "documents %u", &documents);
    if (l.rfind("census ", 0) == 0) census = l;
    if (l.rfind("OK ", 0) != 0) std::cout << l << "\n";
  }
  ASSERT_TRUE(paragraphsSeen && restartsSeen) << "the oracle printed no rates (status " << status << ")";
  EXPECT_EQ(status, 0) << "the oracle reports failures";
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
