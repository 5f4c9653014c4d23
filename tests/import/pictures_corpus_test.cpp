// Real documents written by others: each DrawingML picture the pictures oracle finds in
// a document's XML comes back as one host object whose picture bytes hash-equal its
// media part, whose type is the sniffed format's and whose size is the extent's in
// twips; charts, diagrams, shapes, text boxes and Fallback branches leave no picture,
// and every document with a drawing passes the verifier.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/corpusrun.h"

namespace {

using zvtest::LineStarting;

TEST(PicturesOracle, ReadsItsOwnFixtures) {
  if (const std::string why = zvtest::Missing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  zvtest::ExpectSelftestPasses("pictures_oracle.py");
}

TEST(PicturesCorpus, PicturesMatchTheOracle) {
  ZV_SKIP_WITHOUT_CORPUS();
  const zvtest::Printed out = zvtest::RunOracleOverCorpus("pictures_oracle.py");
  for (const std::string& l : out.lines) {
    if (zvtest::StartsWith(l, "FAIL ") || zvtest::StartsWith(l, "MISMATCH ")) ADD_FAILURE() << l;
    if (!zvtest::StartsWith(l, "OK ")) std::cout << l << "\n";
  }
  EXPECT_EQ(out.status, 0);
  // The counts the checks rest on: a differing count means the oracle's reading changed.
  // The two WMF pictures are one ".bin" part typed by a Default, named twice inside
  // content controls; one PNG is a ".bin" part typed by an Override. The anchored
  // pictures are placed against the page vertically, one of them in a header.
  // Two more pictures stand in VML text boxes and two in Fallback branches; the other
  // graphics are 4 charts, 2 diagrams and 17 shapes, which leave no picture.
  EXPECT_EQ(LineStarting(out, "census "),
            "census files 161, documents 16, with pictures 9, pictures 16, jpeg 9, png 4, wmf 2, emf 1, inline 14, "
            "anchor 2, in hyperlink 2, in sdt 2, in headers 1, in footers 0, in text boxes 2, in fallback 2, "
            "other graphics chart 4+diagram 2+wordprocessingShape 17");
  EXPECT_EQ(LineStarting(out, "documents "), "documents 16/16 (100.0%)") << "every document with a w:drawing";
  EXPECT_EQ(LineStarting(out, "pictures "), "pictures 16/16 (100.0%)");
}

}  // namespace
