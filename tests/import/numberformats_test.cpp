// The number-format reader of w:val attributes, over the reading core's attribute cursor.
#include "import/numberformats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors.h"

namespace {

using namespace qo;

// Reads every element's number format, in document order.
class NumberFormatProbe : public SaxReadingCore {
 public:
  std::vector<u32> rows;

  NumberFormatProbe() { CreateCaptureWriter(); }
  void OnElement() {
    rows.push_back(ReadValNumberFormat(*this));
    InstallChildHandlers(&NumberFormatProbe::OnElement, &NumberFormatProbe::OnEnd);
  }
  void OnEnd(u32) {}
  u32 Parse(const std::string& xml) {
    pass = 5;
    depth = 0;
    InstallChildHandlers(AsChildHandler(&NumberFormatProbe::OnElement), nullptr);
    try {
      ParseWithSaxReader(xml.data(), xml.size());
    } catch (...) {
      return MapCurrentException();
    }
    return 0;
  }
};

TEST(NumberFormats, ValWordsBecomeRows) {
  struct Case {
    const char* attributes;
    u32 row;
  };
  const Case cases[] = {
      {R"(w:val="upperRoman")", 61},
      {R"(w:val="decimal")", 13},
      {R"(w:val="none")", 48},
      {R"(w:val="bullet")", 5},
      {R"(w:val="custom" w:format="001, 002, 003")", 12},
      {R"(w:val="Decimal")", kNoNumberFormat},
      {R"(w:val="")", kNoNumberFormat},
      {R"(w:val=" decimal")", kNoNumberFormat},
      {"", kNoNumberFormat},
      {R"(w:format="decimal")", kNoNumberFormat},
      {R"(val="decimal")", 13},  // an unprefixed attribute is in its element's namespace
      {R"(x:val="decimal" xmlns:x="urn:other")", kNoNumberFormat},     // another namespace
      {R"(s:val="lowerLetter" xmlns:s="http://purl.oclc.org/ooxml/wordprocessingml/main")", 46},
      // The last w:val decides, an unknown word included.
      {R"(w:val="lowerRoman" s:val="upperLetter" xmlns:s="http://purl.oclc.org/ooxml/wordprocessingml/main")", 60},
      {R"(w:val="lowerRoman" s:val="roman" xmlns:s="http://purl.oclc.org/ooxml/wordprocessingml/main")",
       kNoNumberFormat},
  };
  for (const Case& c : cases) {
    NumberFormatProbe probe;
    const std::string xml = std::string("<w:numFmt xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" ") +
                            c.attributes + "/>";
    ASSERT_EQ(probe.Parse(xml), 0u) << c.attributes;
    ASSERT_EQ(probe.rows.size(), 1u) << c.attributes;
    EXPECT_EQ(probe.rows[0], c.row) << c.attributes;
  }
}

// What a list level's format becomes in a numbered paragraph: the host's list style
// and the number it starts at.
TEST(NumberFormats, RowsGiveTheListStyleAndNumber) {
  struct Case {
    const char16_t* word;  // null: a word that is no row
    bool legal;
    i64 counter;
    uint16_t style, number;  // style 0: the row shows no number
  };
  const Case cases[] = {
      {u"decimal", false, 7, kHostListDecimal, 7},
      {u"lowerLetter", false, 1, kHostListLowerLetter, 1},
      {u"upperLetter", false, 27, kHostListUpperLetter, 27},
      {u"lowerRoman", false, 4001, kHostListLowerRoman, 1},
      {u"upperRoman", false, 4000, kHostListUpperRoman, 1},
      {u"upperRoman", false, 3999, kHostListUpperRoman, 3999},
      {u"lowerRoman", true, 4001, kHostListDecimal, 4001},
      {u"decimalZero", false, 65535, kHostListDecimal, 65535},
      {u"chicago", false, 65536, kHostListDecimal, 1},
      {u"ordinal", false, 0, kHostListDecimal, 1},
      {u"decimal", false, -5, kHostListDecimal, 1},
      {nullptr, false, 2, kHostListDecimal, 2},
      {u"bullet", true, 1, 0, 0},
      {u"none", false, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const u32 row = c.word ? static_cast<u32>(FindNumberFormat(c.word)) : kNoNumberFormat;
    SCOPED_TRACE(row);
    const uint16_t style = HostListStyle(ListLevelNumberFormat(row), c.legal);
    EXPECT_EQ(style, c.style);
    if (style != 0) {
      EXPECT_EQ(HostListNumber(c.counter, style), c.number);
    }
  }
  EXPECT_EQ(ListLevelNumberFormat(kNumberFormatRows), kNoNumberFormat);
  EXPECT_EQ(ListLevelNumberFormat(kNumberFormatRows - 1), kNumberFormatRows - 1);
}

}  // namespace
