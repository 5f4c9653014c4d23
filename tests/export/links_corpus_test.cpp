// Real documents written by others, imported with links, kept fields and bookmark ranges
// and exported again: the bookmarks with the text they span, the links as HYPERLINK
// fields, the targets of PAGEREF and \l, the kept fields and the tables of contents of
// the written package match the source, read from the XML by links_oracle.py's rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/export/oraclerun.h"

namespace fs = std::filesystem;

namespace {

using efx::OracleRun;
using efx::Rate;

OracleRun RunOracle(const std::string& operands) { return efx::RunExportOracle("links_oracle.py", operands); }

TEST(ExportLinks, OracleRulesHoldOnTheirOwnCases) {
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle("--selftest");
  ASSERT_FALSE(run.lines.empty()) << run.out;
  EXPECT_EQ(run.lines.back(), "selftest passed") << run.out;
  EXPECT_EQ(run.status, 0);
}

TEST(ExportLinks, CorpusBookmarksLinksFieldsAndTocsComeBack) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle(efx::ShellQuote(ZV_TOOL_PATH) + " " + efx::ShellQuote(corpus.string()));
  EXPECT_EQ(run.status, 0) << "the oracle reports faults";
  efx::ExpectColumnsHold(run, {"export", "checker", "text", "bookmarks", "links", "relationships", "targets",
                               "fields", "tocs", "pandoc", "soffice"});
  if (HasFatalFailure()) return;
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
  efx::RecordRates(run);
}

}  // namespace
