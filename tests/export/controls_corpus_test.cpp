// Real documents written by others, imported with kept fields and exported again: each
// outermost content control the import keeps comes back around the same text with the
// source's allow-listed properties (sdt_oracle.py's rules over the XML of both sides).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/export/oraclerun.h"

namespace fs = std::filesystem;

namespace {

using efx::OracleRun;

OracleRun RunOracle(const std::string& operands) { return efx::RunExportOracle("sdt_oracle.py", operands); }

TEST(ExportControls, OracleRulesHoldOnTheirOwnCases) {
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle("--selftest");
  ASSERT_FALSE(run.lines.empty()) << run.out;
  EXPECT_EQ(run.lines.back(), "selftest passed") << run.out;
  EXPECT_EQ(run.status, 0);
}

TEST(ExportControls, CorpusControlsComeBackAroundTheirTextWithTheirProperties) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle(efx::ShellQuote(ZV_TOOL_PATH) + " " + efx::ShellQuote(corpus.string()));
  EXPECT_EQ(run.status, 0) << "the oracle reports faults";
  efx::ExpectColumnsHold(run, {"export", "checker", "controls"});
  if (HasFatalFailure()) return;
  EXPECT_EQ(run.rates.at("export").compared, 6u);
  EXPECT_EQ(run.rates.at("checker").matched, 6u) << "no known class excuses a checker finding";

  // 35 controls, 19 of them outermost (TestFiles_Strict01's text-box controls stand
  // inside its cover page control, whose text boxes are not read yet). The two
  // "Table of Contents" galleries are the only ones the import does not keep, and the
  // table-of-contents writer builds both anew; the export adds no other control.
  const std::vector<std::string> census = {
      "census documents 6 controls 35 outermost 19",
      "census kept 17, tables of contents written as controls 2, other controls the export adds 0",
  };
  EXPECT_EQ(run.census, census);
  EXPECT_EQ(run.rates.at("controls").compared, 19u);
  EXPECT_EQ(run.rates.at("controls").known, 2u);
  efx::RecordRates(run);
}

}  // namespace
