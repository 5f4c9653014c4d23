// Real documents written by others: each DrawingML picture the pictures oracle finds in
// a document's XML, and each VML picture, comes back as one host object whose picture
// bytes hash-equal its media part, whose type is the sniffed format's and (DrawingML)
// whose size is the extent's in twips; pictures inline in VML text boxes come back in
// the frames' documents; charts, diagrams, shapes and branches not taken leave no
// picture, and every document with a drawing or VML passes the verifier.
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
  // pictures are placed against the page vertically, one of them in a header. Three
  // pictures are VML: a floating JPEG and the EMF previews of two w:object, whose OLE
  // records are both dropped (one names a part not typed as an OLE object, the other a
  // relationship of the package type). Two PNGs stand inline in VML text boxes, one of
  // them in the Fallback branch the import takes when its mc:Choice requires w14; the
  // third VML text box holds a footer's page number. Two pictures stand in branches not
  // taken; the other graphics are 4 charts, 2 diagrams and 17 shapes, which leave no
  // picture.
  EXPECT_EQ(LineStarting(out, "census "),
            "census files 161, documents 18, with pictures 13, pictures 21, jpeg 10, png 6, wmf 2, emf 3, inline 16, "
            "anchor 2, vml 3, in hyperlink 2, in sdt 2, in vml text box 2, in headers 1, in footers 0, "
            "vml text boxes 3, ole objects 0, in text boxes 0, not taken 2, "
            "other graphics chart 4+diagram 2+wordprocessingShape 17");
  EXPECT_EQ(LineStarting(out, "documents "), "documents 18/18 (100.0%)") << "every document with a drawing or VML";
  EXPECT_EQ(LineStarting(out, "pictures "), "pictures 21/21 (100.0%)");
}

}  // namespace
