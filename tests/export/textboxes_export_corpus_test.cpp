// Real documents with text boxes, imported and exported again: each text box the import
// keeps as a text frame comes back as a VML text box of its story kind with its
// paragraphs' texts and its pictures. By the rules of textboxes_export_oracle.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/export/oraclerun.h"

namespace fs = std::filesystem;

namespace {

using efx::OracleRun;

OracleRun RunOracle(const std::string& operands) {
  return efx::RunExportOracle("textboxes_export_oracle.py", operands);
}

TEST(ExportTextBoxes, OracleRulesHoldOnTheirOwnCases) {
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle("--selftest");
  ASSERT_FALSE(run.lines.empty()) << run.out;
  EXPECT_EQ(run.lines.back(), "selftest passed") << run.out;
  EXPECT_EQ(run.status, 0);
}

TEST(ExportTextBoxes, CorpusTextBoxesComeBack) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle(efx::ShellQuote(ZV_TOOL_PATH) + " " + efx::ShellQuote(corpus.string()));
  EXPECT_EQ(run.status, 0) << "the oracle reports faults";
  efx::ExpectColumnsHold(run, {"export", "checker", "boxes", "texts", "pictures"});
  if (HasFatalFailure()) return;
  for (const auto& [column, rate] : run.rates) EXPECT_EQ(rate.known, 0u) << column;

  // The corpus as the source's XML shows it. Eight txBox shapes in five documents (two
  // in footers, one without text) and three VML text boxes (a footer's PAGE field, whose
  // result the import does not show, and two boxes around a picture each).
  // TestFiles_Strict01's two rectangles with text but no txBox are text frames of the
  // import too, and come back as boxes. Seven w:txbxContent are left out by the
  // import's own rules on mc:AlternateContent: the VML copies of the txBox shapes in
  // mc:Fallback (five), the mc:Choice copy of the picture box in
  // docx_textbox_image_duplicate_encoding.docx, and TestFiles_Strict01's watermark in
  // header2, a txBox shape in mc:Fallback behind a VML text path.
  const std::vector<std::string> census = {
      "census documents 8, boxes 13: txBox 8, shapes with text but no txBox 2, VML 3; in main 10, in headers 0, "
      "in footers 3; pictures inside 2; left out 7",
  };
  EXPECT_EQ(run.census, census);
  EXPECT_EQ(run.rates.at("export").compared, 8u);
  for (const char* column : {"boxes", "texts", "pictures"}) EXPECT_EQ(run.rates.at(column).compared, 13u) << column;
  efx::RecordRates(run);
}

}  // namespace
