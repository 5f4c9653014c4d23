// Real documents written by others: the formatting of their main-story runs and
// paragraphs and their style records match the styles oracle's own reading of the XML.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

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

struct Rate {
  const char* name;
  unsigned matched = 0, compared = 0;
  bool seen = false;
};

TEST(StylesCorpus, FormatsAndStyleRecordsMatchTheOracle) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  const std::string cmd = "python3 " + Quote(std::string(ZV_SOURCE_DIR) + "/tests/import/styles_oracle.py") + " " +
                          Quote(ZV_TOOL_PATH) + " " + Quote(corpus.string()) + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  Rate rates[] = {{"runs"}, {"paragraphs"}, {"styles"}};
  std::string line;
  auto take = [&rates](const std::string& l) {
    if (l.rfind("FAIL ", 0) == 0) ADD_FAILURE() << l;
    if (l.rfind("MISMATCH ", 0) == 0) std::cout << l << "\n";
    for (Rate& r : rates) {
      const std::string format = std::string(r.name) + " %u/%u";
      if (std::sscanf(l.c_str(), format.c_str(), &r.matched, &r.compared) == 2) {
        r.seen = true;
        std::cout << l << "\n";
      }
    }
  };
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c == '\n') {
      take(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!line.empty()) take(line);
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << "the oracle reports failures";
  for (const Rate& r : rates) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(r.seen) << "the oracle printed no rate (status " << status << ")";
    EXPECT_GT(r.compared, 100u);
    EXPECT_GE(r.matched * 100, r.compared * 99u) << r.matched << " of " << r.compared << " match";
    RecordProperty(std::string(r.name) + "_matched", static_cast<int>(r.matched));
    RecordProperty(std::string(r.name) + "_compared", static_cast<int>(r.compared));
  }
}

}  // namespace
