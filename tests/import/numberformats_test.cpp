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

}  // namespace
