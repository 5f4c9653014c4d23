// Real documents written by others, imported and exported again: every export succeeds,
// the structural checker accepts every package, the re-import prints the first
// import's text, and python3-docx reads that text from nearly every package.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tests/export/exportfixtures.h"

namespace fs = std::filesystem;

namespace {

// A column's counts start at zero, so a rate line without a "known" part leaves known at 0.
struct Rate {
  unsigned passed = 0, total = 0, known = 0;
};

TEST(ExportRoundTrip, EveryCorpusDocumentComesBackWithItsText) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  // Running an empty program only tests that the interpreter starts; any other exit status skips
  // the test instead of failing it.
  if (std::system((efx::PythonCommand() + " -c '' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no python3";
  const std::string cmd = efx::PythonCommand() + " " + efx::ShellQuote(ZV_SOURCE_DIR "/tests/export/roundtrip.py") +
                          " " + efx::ShellQuote(ZV_TOOL_PATH) + " " + efx::ShellQuote(corpus.string()) + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  // The pipe is read to its end before pclose, so the script cannot stall on a full pipe.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  // The command sends stderr to stdout, so a Python traceback shows up in this message.
  ASSERT_EQ(status, 0) << out;

  std::map<std::string, Rate> rates;
  bool docxSkipped = false;
  size_t from = 0;
  for (size_t to; (to = out.find('\n', from)) != std::string::npos; from = to + 1) {
    const std::string line = out.substr(from, to - from);
    char column[16] = {};
    Rate r;
    // The bracketed text is matched but not stored, so it does not count: "rate export 120/120
    // (100%) known 0" gives 4 conversions, and 3 without the known part. The width 15 leaves room
    // for the NUL in column.
    if (std::sscanf(line.c_str(), "rate %15s %u/%u (%*[^)]) known %u", column, &r.passed, &r.total, &r.known) >= 3) {
      rates[column] = r;
      std::cout << line << "\n";
    } else if (line.rfind("rate docx skipped", 0) == 0) {
      docxSkipped = true;
      std::cout << line << "\n";
    } else if (line.rfind("FAIL ", 0) == 0 || line.rfind("KNOWN ", 0) == 0) {
      std::cout << line << "\n";
    }
  }
  for (const char* column : {"export", "checker", "reimport"}) {
    // The count comes first because operator[] would insert a zero rate, and 0 of 0 would pass the
    // comparison below.
    ASSERT_EQ(rates.count(column), 1u) << "no rate for " << column << " in:\n" << out;
    const Rate r = rates[column];
    EXPECT_EQ(r.passed, r.total) << column << ": " << r.passed << " of " << r.total;
    EXPECT_EQ(r.known, 0u) << column << ": no known class is left";
    RecordProperty(column, static_cast<int>(r.passed));
  }
  EXPECT_GT(rates["export"].total, 100u) << "the corpus holds more documents that import than that";
  // The checker and the re-import must each cover every document that was exported, so a document
  // they lose without a message fails here.
  EXPECT_EQ(rates["checker"].total, rates["export"].passed);
  EXPECT_EQ(rates["reimport"].total, rates["export"].passed);
  if (docxSkipped) return;
  ASSERT_EQ(rates.count("docx"), 1u) << out;
  const Rate d = rates["docx"];
  EXPECT_GT(d.total, 0u) << "python3-docx compared no document";
  // Integer arithmetic for at least 95 percent, known classes counted as passes: of 200 documents,
  // 190 are enough and 189 are not.
  EXPECT_GE((d.passed + d.known) * 100, d.total * 95u) << "python3-docx: " << d.passed << " of " << d.total;
  RecordProperty("docx", static_cast<int>(d.passed));
}

}  // namespace
