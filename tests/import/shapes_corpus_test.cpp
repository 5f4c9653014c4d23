// Real documents written by others: each DrawingML shape the shapes oracle finds in a
// document's XML comes back, a text box as a text frame holding its text, any other
// shape as a drawing object whose stored document is well formed, declares only its
// three namespaces, holds resolved colours and the source's preset geometry; every
// document with a shape passes the verifier.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/corpusrun.h"

namespace {

using zvtest::LineStarting;

TEST(ShapesOracle, ReadsItsOwnFixtures) {
  if (const std::string why = zvtest::Missing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  zvtest::ExpectSelftestPasses("shapes_oracle.py");
}

TEST(ShapesCorpus, ShapesMatchTheOracle) {
  ZV_SKIP_WITHOUT_CORPUS();
  const zvtest::Printed out = zvtest::RunOracleOverCorpus("shapes_oracle.py");
  for (const std::string& l : out.lines) {
    if (zvtest::StartsWith(l, "FAIL ") || zvtest::StartsWith(l, "MISMATCH ")) ADD_FAILURE() << l;
    if (!zvtest::StartsWith(l, "OK ")) std::cout << l << "\n";
  }
  EXPECT_EQ(out.status, 0);
  // The counts the checks rest on: a differing count means the oracle's reading changed.
  // Five shapes stand in mc:Choice branches of four Transitional documents (their
  // Fallback is VML), twelve in the Strict WordprocessingDrawing namespace of one, whose
  // thirteenth stands in a Fallback branch and is not read. Eight text boxes say
  // txBox="1"; two more shapes hold text without it and are read as text boxes too.
  // Three VML text boxes become text frames: a footer's page number and two holding a
  // picture. The corpus holds no group and no canvas.
  EXPECT_EQ(LineStarting(out, "census "),
            "census files 161, documents 8, shapes 17, in choice 5, strict 12, plain 0, text boxes 10, txBox 8, "
            "with wps:style 9, groups 0, canvases 0, vml text boxes 3");
  EXPECT_EQ(LineStarting(out, "documents "), "documents 8/8 (100.0%)") << "every document with a shape or VML text box";
  EXPECT_EQ(LineStarting(out, "drawings "), "drawings 7/7 (100.0%)");
  EXPECT_EQ(LineStarting(out, "text boxes "), "text boxes 13/13 (100.0%)");
}

}  // namespace
