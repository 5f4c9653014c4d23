// Real documents written by others, imported and exported again: each DrawingML picture
// comes back in its story and order with its frame, its bytes, a content type that fits
// them and its extent, and python3-docx reads the inline ones; a drawing object comes
// back as its shape, never as a placeholder picture. By the rules of pictures_export_oracle.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/export/oraclerun.h"

namespace fs = std::filesystem;

namespace {

using efx::OracleRun;

OracleRun RunOracle(const std::string& operands) {
  return efx::RunExportOracle("pictures_export_oracle.py", operands);
}

TEST(ExportPictures, OracleRulesHoldOnTheirOwnCases) {
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle("--selftest");
  ASSERT_FALSE(run.lines.empty()) << run.out;
  EXPECT_EQ(run.lines.back(), "selftest passed") << run.out;
  EXPECT_EQ(run.status, 0);
}

TEST(ExportPictures, CorpusPicturesComeBack) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle(efx::ShellQuote(ZV_TOOL_PATH) + " " + efx::ShellQuote(corpus.string()));
  EXPECT_EQ(run.status, 0) << "the oracle reports faults";
  efx::ExpectColumnsHold(run, {"export", "checker", "pictures", "frames", "types", "extents", "documents"});
  if (!run.docxSkipped) efx::ExpectColumnsHold(run, {"docx", "inline"});
  if (HasFatalFailure()) return;
  // No difference is known: a placeholder picture would be a fault of its document.
  for (const auto& [column, rate] : run.rates) EXPECT_EQ(rate.known, 0u) << column;

  // The corpus as the source's XML and dump show it; a different count means a rule of
  // the oracle reads the documents otherwise. Charts, diagrams and shapes make up the
  // documents with drawings but no pictures. Three pictures are VML (a floating JPEG
  // and two EMF previews of embedded objects); two are inline pictures inside VML text
  // boxes, which come back inside the text frames' boxes.
  const std::vector<std::string> census = {
      "census documents with drawings 18, with pictures 13, pictures 21: emf 3, jpeg 10, png 6, wmf 2; inline 18, "
      "anchor 3, in headers 1, in footers 0, in text boxes 2",
      "census drawing objects 7: main anchor 6, main inline 1, back as shapes 7, as placeholders 0",
  };
  EXPECT_EQ(run.census, census);
  EXPECT_EQ(run.rates.at("export").compared, 18u);
  EXPECT_EQ(run.rates.at("checker").compared, 18u);
  EXPECT_EQ(run.rates.at("documents").compared, 18u);
  // Every picture is compared once per column, and nothing left over in any document.
  for (const char* column : {"frames", "types", "extents"}) EXPECT_EQ(run.rates.at(column).compared, 21u) << column;
  EXPECT_EQ(run.rates.at("pictures").compared, 21u) << "an output picture the source does not have";
  EXPECT_EQ(run.rates.at("pictures").matched, 21u);
  if (!run.docxSkipped) {
    EXPECT_EQ(run.rates.at("inline").compared, 18u);
  }
  efx::RecordRates(run);
}

}  // namespace
