// Real documents written by others, through the round trip a host runs: the title, the
// six property strings and the custom properties the import hands out come back in the
// written package as the source had them, read from the XML by props_oracle.py's rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/export/oraclerun.h"

namespace fs = std::filesystem;

namespace {

using efx::OracleRun;

OracleRun RunOracle(const std::string& operands) { return efx::RunExportOracle("props_oracle.py", operands); }

TEST(ExportProperties, OracleRulesHoldOnTheirOwnCases) {
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle("--selftest");
  ASSERT_FALSE(run.lines.empty()) << run.out;
  EXPECT_EQ(run.lines.back(), "selftest passed") << run.out;
  EXPECT_EQ(run.status, 0);
}

TEST(ExportProperties, CorpusPropertiesComeBack) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle(efx::ShellQuote(ZV_TOOL_PATH) + " " + efx::ShellQuote(corpus.string()));
  EXPECT_EQ(run.status, 0) << "the oracle reports faults";
  efx::ExpectColumnsHold(run, {"export", "checker", "properties", "custom"});
  if (HasFatalFailure()) return;
  efx::RecordRates(run);
  const efx::Rate exported = run.rates.at("export");
  EXPECT_EQ(exported.compared, 161u);
  EXPECT_EQ(run.rates.at("checker").compared, exported.matched);
  EXPECT_EQ(run.rates.at("properties").compared, exported.matched);
  EXPECT_EQ(run.rates.at("custom").compared, 13u) << "every document with custom properties is compared";
  // Four documents have a string property with an empty value, which the host's list
  // does not carry.
  EXPECT_LE(run.rates.at("custom").known, 4u);
  // The corpus as the source's XML shows it: a different count means the corpus changed.
  const std::vector<std::string> census = {"census documents 161, core 160, custom documents 13, custom values 68"};
  EXPECT_EQ(run.census, census);
}

}  // namespace
