// Real documents written by others: the corpus holds the content controls counted from
// its XML; the main text of each document with controls is the controls oracle's with
// the default option word, in keep-fields mode, and with form fields as host form
// fields, where exactly the controls the oracle names become host form fields.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/corpusrun.h"

namespace {

using zvtest::LineStarting;

TEST(ControlsOracle, ReadsItsOwnFixtures) {
  if (const std::string why = zvtest::Missing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  zvtest::ExpectSelftestPasses("controls_oracle.py");
}

TEST(ControlsCorpus, TextAndFormFieldsMatchTheOracle) {
  ZV_SKIP_WITHOUT_CORPUS();
  const zvtest::Printed out = zvtest::RunOracleOverCorpus("controls_oracle.py");
  for (const std::string& l : out.lines) {
    if (zvtest::StartsWith(l, "FAIL ") || zvtest::StartsWith(l, "MISMATCH ")) ADD_FAILURE() << l;
    if (!zvtest::StartsWith(l, "OK ")) std::cout << l << "\n";
  }
  EXPECT_EQ(out.status, 0);
  // The counts the checks rest on: a differing count means the oracle's reading changed.
  // TestFiles_Strict01 holds 28 controls in its main document and one in a header; 4 of
  // its main document's stand in the cover page's three text boxes, which the import
  // does not read yet, so their content is in no story. "none" is a control without a
  // type element (rich text).
  EXPECT_EQ(LineStarting(out, "census "),
            "census files 161, documents 6, controls 35, Strict01 main 28, Strict01 levels block/row/run, "
            "Strict01 types checkbox/comboBox/docPartObj/none/picture/text, in text boxes 4, "
            "outside the main document 3, cell level docx_sdt_elements dropDownList, form fields 13, "
            "host form fields 13, normalised placeholder 0, normalised check box 0");
  for (const char* rate : {"text 0 6/6 (100.0%)", "text 80000 6/6 (100.0%)", "text 20080000 6/6 (100.0%)"}) {
    const std::string key(rate, std::string(rate).find(' ', 5) + 1);
    EXPECT_EQ(LineStarting(out, key), rate);
  }
}

}  // namespace
