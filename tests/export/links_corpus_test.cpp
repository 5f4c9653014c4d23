// Real documents written by others, imported with links, kept fields and bookmark ranges
// and exported again: the bookmarks with the text they span, the links as HYPERLINK
// fields, the targets of PAGEREF and \l, the kept fields and the tables of contents of
// the written package match the source, read from the XML by links_oracle.py's rules.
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

struct Rate {
  unsigned compared = 0, matched = 0, known = 0, faults = 0;
};

struct OracleRun {
  int status = -1;
  std::string out;
  std::map<std::string, Rate> rates;
  std::vector<std::string> census;
  std::vector<std::string> lines;
};

// The oracle's output with its rates and census lines; each FAIL line fails the test.
OracleRun RunOracle(const std::string& operands) {
  OracleRun run;
  run.out = efx::RunCommand(efx::PythonCommand() + " " + efx::ShellQuote(ZV_SOURCE_DIR "/tests/export/links_oracle.py") +
                                " " + operands,
                            run.status);
  size_t from = 0;
  for (size_t to; (to = run.out.find('\n', from)) != std::string::npos; from = to + 1) {
    const std::string line = run.out.substr(from, to - from);
    run.lines.push_back(line);
    char column[16] = {};
    Rate r;
    if (line.rfind("FAIL ", 0) == 0) {
      ADD_FAILURE() << line;
    } else if (std::sscanf(line.c_str(), "rate %15s compared %u matched %u known %u faults %u", column, &r.compared,
                           &r.matched, &r.known, &r.faults) == 5) {
      run.rates[column] = r;
      std::cout << line << "\n";
    } else if (line.rfind("census ", 0) == 0) {
      run.census.push_back(line);
      std::cout << line << "\n";
    } else if (line.rfind("KNOWN ", 0) == 0 || line.rfind("known ", 0) == 0 || line.find(" skipped") != std::string::npos) {
      std::cout << line << "\n";
    }
  }
  return run;
}

bool HavePython() { return std::system((efx::PythonCommand() + " -c '' 2>/dev/null").c_str()) == 0; }

TEST(ExportLinks, OracleRulesHoldOnTheirOwnCases) {
  if (!HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle("--selftest");
  ASSERT_FALSE(run.lines.empty()) << run.out;
  EXPECT_EQ(run.lines.back(), "selftest passed") << run.out;
  EXPECT_EQ(run.status, 0);
}

TEST(ExportLinks, CorpusBookmarksLinksFieldsAndTocsComeBack) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (!HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle(efx::ShellQuote(ZV_TOOL_PATH) + " " + efx::ShellQuote(corpus.string()));
  EXPECT_EQ(run.status, 0) << "the oracle reports faults";
  for (const char* column : {"export", "checker", "text", "bookmarks", "links", "relationships", "targets", "fields",
                             "tocs", "pandoc", "soffice"}) {
    SCOPED_TRACE(column);
    ASSERT_EQ(run.rates.count(column), 1u) << "no rate in:\n" << run.out;
    const Rate r = run.rates.at(column);
    EXPECT_EQ(r.faults, 0u);
    EXPECT_EQ(r.matched + r.known, r.compared);
  }
  // Every document the import takes is exported and checked; the text and the written
  // relationships are held for each of them.
  const Rate exported = run.rates.at("export");
  EXPECT_EQ(exported.compared, 161u);
  EXPECT_EQ(run.rates.at("checker").compared, exported.matched);
  EXPECT_EQ(run.rates.at("text").compared, exported.matched);
  EXPECT_EQ(run.rates.at("relationships").compared, exported.matched);
  EXPECT_EQ(run.rates.at("checker").matched, exported.matched) << "no known class excuses a checker finding";

  // The corpus as the source's XML shows it; a different count means a rule of the
  // oracle reads the documents otherwise.
  const std::vector<std::string> census = {
      "census documents 161",
      "census bookmarks with names that are not reserved 44 in 23 documents",
      "census bookmark ranges 35 in 20 documents",
      "census links 49 in 16 documents, 26 into the document",
      "census kept fields 24 in 12 documents: = ADDIN DATE EQ INDEX REF SEQ XE",
      "census tables of contents 4 in 4 documents",
  };
  EXPECT_EQ(run.census, census);
  // Two of the ranges share their start and end with an earlier one: the import keeps
  // them as positions.
  EXPECT_EQ(run.rates.at("bookmarks").compared, 33u);
  EXPECT_EQ(run.rates.at("tocs").compared, 4u);
  for (const auto& [column, r] : run.rates) {
    RecordProperty(column + "_compared", static_cast<int>(r.compared));
    RecordProperty(column + "_matched", static_cast<int>(r.matched));
    RecordProperty(column + "_known", static_cast<int>(r.known));
  }
}

}  // namespace
