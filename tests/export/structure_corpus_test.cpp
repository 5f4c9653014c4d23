// Real documents written by others, imported and exported again: the tables (rows, cell
// texts, grid columns and vertical merges) and the list paragraphs (level, format, level
// text and the label a reader shows) of the written package match the source, read from
// the XML by structure_oracle.py's rules; so does the oracle's own fixture of nested and
// merged tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/export/oraclerun.h"

namespace fs = std::filesystem;

namespace {

using efx::OracleRun;

OracleRun RunOracle(const std::string& operand) {
  return efx::RunExportOracle("structure_oracle.py", efx::ShellQuote(ZV_TOOL_PATH) + " " + operand);
}

void ExpectEveryColumnHolds(const OracleRun& run) {
  efx::ExpectColumnsHold(run, {"export", "checker", "docx", "tables", "grid", "lists", "labels"});
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_EQ(run.rates.at("checker").compared, run.rates.at("export").matched);
  if (!run.docxSkipped) {
    EXPECT_EQ(run.rates.at("docx").compared, run.rates.at("export").matched);
  }
}

TEST(ExportStructure, FixtureTablesNestedTwoDeepAndMergedComeBack) {
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle("--fixture");
  EXPECT_EQ(run.status, 0) << run.out;
  ExpectEveryColumnHolds(run);
  // Four tables (the outer, the two nested in it, the merged one) and the merged table's
  // seven cells with the nested tables' seven.
  EXPECT_EQ(run.rates.at("export").compared, 1u);
  EXPECT_EQ(run.rates.at("tables").compared, 4u);
  EXPECT_EQ(run.rates.at("grid").compared, 14u);
}

TEST(ExportStructure, CorpusTablesAndListsMatchTheSource) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (!efx::HavePythonDocx()) GTEST_SKIP() << "python3-docx is not installed";
  const OracleRun run = RunOracle(efx::ShellQuote(corpus.string()));
  EXPECT_EQ(run.status, 0) << "the oracle reports faults";
  ExpectEveryColumnHolds(run);

  // The corpus as the source's XML shows it; a different count means a rule of the
  // oracle reads the documents otherwise. Rows and cells of the first line are the
  // body's tables' own w:tr and w:tc; the second counts those inside content controls
  // and the header's table too.
  const std::vector<std::string> census = {
      "census tables documents 25 tables 36 rows 102 cells 408",
      "census tables through containers rows 105 cells 416, nested 0",
      "census gridSpan docx_table_gridbefore.docx docx_table_header_rowspan.docx docx_table_variable_width.docx",
      "census gridBefore docx_table_gridbefore.docx",
      "census vMerge docx_table_header_rowspan.docx",
      "census hMerge none",
      "census header and footer tables docx_german_styled_lists.docx",
      "census lists documents 24 numbered 21 bulleted 12 deeper 11",
      "census list paragraphs 144 numbered 97",
      "census formats bullet decimal lowerLetter lowerRoman upperLetter upperRoman",
      "census numbered levels 42 single 40 cumulative 2 other 0",
  };
  EXPECT_EQ(run.census, census);

  // Every document with tables or lists (25 and 24, four with both) and the fixture.
  EXPECT_EQ(run.rates.at("export").compared, 46u);
  EXPECT_EQ(run.rates.at("tables").compared, 36u + 4u);
  EXPECT_EQ(run.rates.at("tables").known, 0u) << "a header's page field is read as a field on both sides";
  // python3-docx does not read into a content control: TestFiles_Strict01's first table
  // stands in one.
  EXPECT_EQ(run.rates.at("docx").known, 1u);
  // The cells of the three documents with spans or merges (135, 86, 12) and the fixture's.
  EXPECT_EQ(run.rates.at("grid").compared, 233u + 14u);
  EXPECT_EQ(run.rates.at("lists").compared, 144u);
  EXPECT_EQ(run.rates.at("labels").compared, 97u);
  efx::RecordRates(run);
}

}  // namespace
