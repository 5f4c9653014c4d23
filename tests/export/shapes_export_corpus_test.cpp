// Real documents written by others, imported and exported again: each drawing object the
// import keeps comes back as its shape inside mc:AlternateContent, with its preset, flip,
// frame and extent, at offset (0, 0), and a second import stores the same documents byte
// for byte. By the rules of shapes_export_oracle.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/export/oraclerun.h"

namespace fs = std::filesystem;

namespace {

using efx::OracleRun;

OracleRun RunOracle(const std::string& operands) { return efx::RunExportOracle("shapes_export_oracle.py", operands); }

TEST(ExportShapes, OracleRulesHoldOnTheirOwnCases) {
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle("--selftest");
  ASSERT_FALSE(run.lines.empty()) << run.out;
  EXPECT_EQ(run.lines.back(), "selftest passed") << run.out;
  EXPECT_EQ(run.status, 0);
}

TEST(ExportShapes, CorpusDrawingsComeBackAsShapes) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const OracleRun run = RunOracle(efx::ShellQuote(ZV_TOOL_PATH) + " " + efx::ShellQuote(corpus.string()));
  EXPECT_EQ(run.status, 0) << "the oracle reports faults";
  const bool office = run.rates.count("libreoffice") == 1;
  efx::ExpectColumnsHold(run, {"drawings", "export", "checker", "shapes", "alternate", "frames", "presets", "offsets",
                               "extents", "reimport", "stored", "documents"});
  if (office) efx::ExpectColumnsHold(run, {"libreoffice"});
  if (HasFatalFailure()) return;
  // The stored documents come back byte for byte: no difference needs a rule of the
  // copier (a renumbered cNvPr or connector id would be known, not a fault).
  for (const auto& [column, rate] : run.rates) EXPECT_EQ(rate.known, 0u) << column;

  // The corpus as the source's XML and the dumps show it. Only one document has shapes
  // that the import keeps as drawings: nine Strict wp:wsp without txBox, of which two
  // rectangles carry text (w:txbx) and are imported as text frames, not drawings. The
  // eight txBox shapes become text frames too; no document holds a group or a canvas.
  const std::vector<std::string> census = {
      "census documents 161, with drawings 16, with shapes 5: wsp 17, wgp 0, wpc 0, Strict 12; txBox \"1\" 8 in 5 "
      "documents",
      "census Strict wsp without txBox 9: inline 1, anchor 8; with text, so text frames: Rectangle 466, Rectangle 467",
      "census drawing objects 7 in 1 documents: main anchor 6, main inline 1; back as shapes 7",
  };
  EXPECT_EQ(run.census, census);
  EXPECT_EQ(run.rates.at("drawings").compared, 5u);
  for (const char* column : {"export", "checker", "reimport", "documents"}) {
    EXPECT_EQ(run.rates.at(column).compared, 1u) << column;
  }
  // Each of the seven is compared once per column.
  for (const char* column : {"shapes", "alternate", "frames", "presets", "offsets", "extents", "stored"}) {
    EXPECT_EQ(run.rates.at(column).compared, 7u) << column;
  }
  if (office) {
    EXPECT_EQ(run.rates.at("libreoffice").compared, 1u);
  }
  efx::RecordRates(run);
}

}  // namespace
