// Legacy form fields: the date parser of date inputs, the attribute text of kept form
// fields, and the host check boxes, drop-downs, text and date inputs that w:ffData
// makes, read back from the host document.
#include <string>
#include <vector>

#include "import/dateinput.h"
#include "import/import.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

// ---- the date parser

TEST(DateInput, FileTimeIsWallClockFrom1601) {
  EXPECT_EQ(qo::FileTimeOf(2024, 2, 29, 0, 0, 0), 133536384000000000ull);
  EXPECT_EQ(qo::FileTimeOf(1601, 1, 2, 0, 0, 0), 864000000000ull);
  EXPECT_EQ(qo::FileTimeOf(1970, 1, 1, 1, 2, 3), 116444736000000000ull + 3723ull * 10000000);
}

struct Date {
  u32 year, month, day, hour, minute, second;
};
constexpr Date On(u32 y, u32 m, u32 d, u32 h = 0, u32 mi = 0, u32 s = 0) { return {y, m, d, h, mi, s}; }
constexpr Date kNoDate = {0, 0, 0, 0, 0, 0};

struct DateCase {
  const char* text;
  u16 language;
  Date date;  // kNoDate: not a date
};

constexpr u16 kEnUs = 0x0409, kEnGb = 0x0809, kDeDe = 0x0407, kJaJp = 0x0411, kZhHk = 0x0C04, kSvSe = 0x041D;

TEST(DateInput, OrdersSeparatorsAndTimes) {
  const DateCase cases[] = {
      {"2024-02-29", kEnUs, On(2024, 2, 29)},
      {"2024-02-29", kDeDe, On(2024, 2, 29)},
      {"  2024-02-29\t", kEnUs, On(2024, 2, 29)},
      {"2024-02-29T13:45:10", kEnUs, On(2024, 2, 29, 13, 45, 10)},
      {"2024-02-29T13:45:10.250Z", kEnUs, On(2024, 2, 29, 13, 45, 10)},
      {"2024-02-29 08:05", kDeDe, On(2024, 2, 29, 8, 5)},
      {"02/29/2024", kEnUs, On(2024, 2, 29)},
      {"2-29-2024", kEnUs, On(2024, 2, 29)},
      {"2.29.2024", kEnUs, On(2024, 2, 29)},
      {"29/02/2024", kEnGb, On(2024, 2, 29)},
      {"29.02.2024", kDeDe, On(2024, 2, 29)},
      {"29/02/2024", kZhHk, On(2024, 2, 29)},
      {"24/02/29", kJaJp, On(2024, 2, 29)},
      {"24-02-29", kSvSe, On(2024, 2, 29)},
      {"2024/02/29", kEnUs, On(2024, 2, 29)},
      {"2024.2.29", kDeDe, On(2024, 2, 29)},
      {"2/29/24", kEnUs, On(2024, 2, 29)},
      {"3/1/30", kEnUs, On(1930, 3, 1)},
      {"3/1/29", kEnUs, On(2029, 3, 1)},
      {"02/29/2024 1:05 PM", kEnUs, On(2024, 2, 29, 13, 5)},
      {"02/29/2024 12:30am", kEnUs, On(2024, 2, 29, 0, 30)},
      {"02/29/2024 12:30 PM", kEnUs, On(2024, 2, 29, 12, 30)},
      {"29.02.2024 23:59:59", kDeDe, On(2024, 2, 29, 23, 59, 59)},
      // A language the table does not name, and none, read as en-US.
      {"02/29/2024", 0x0437, On(2024, 2, 29)},
      {"02/29/2024", 0, On(2024, 2, 29)},
      {"2000-02-29", kEnUs, On(2000, 2, 29)},
      {"1601-01-02", kEnUs, On(1601, 1, 2)},
      // The wrong order for the language, and dates that do not exist.
      {"02/29/2024", kDeDe, kNoDate},
      {"29.02.2024", kEnUs, kNoDate},
      {"2023-02-29", kEnUs, kNoDate},
      {"1900-02-29", kEnUs, kNoDate},
      {"2024-04-31", kEnUs, kNoDate},
      {"2024-13-01", kEnUs, kNoDate},
      {"2024-00-10", kEnUs, kNoDate},
      {"1600-12-31", kEnUs, kNoDate},
      // Forms that are not dates.
      {"", kEnUs, kNoDate},
      {"   ", kEnUs, kNoDate},
      {"February 29, 2024", kEnUs, kNoDate},
      {"02/29.2024", kEnUs, kNoDate},
      {"02/29", kEnUs, kNoDate},
      {"2024-02-29x", kEnUs, kNoDate},
      {"2024-02-29Z", kEnUs, kNoDate},
      {"02/29/2024T10:00", kEnUs, kNoDate},
      {"02/29/2024 10:00Z", kEnUs, kNoDate},
      {"02/29/024", kEnUs, kNoDate},
      {"002/29/2024", kEnUs, kNoDate},
      {"2024-02-29T24:00", kEnUs, kNoDate},
      {"2024-02-29T10:60", kEnUs, kNoDate},
      {"2024-02-29T10:5", kEnUs, kNoDate},
      {"02/29/2024 13:00 PM", kEnUs, kNoDate},
      {"02/29/2024 0:10 AM", kEnUs, kNoDate},
      {"02/29/2024 10", kEnUs, kNoDate},
      {"-02/29/2024", kEnUs, kNoDate},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string narrow = c.text;
    const std::u16string text(narrow.begin(), narrow.end());
    const Date& d = c.date;
    const u64 expected = d.year == 0 ? 0 : qo::FileTimeOf(d.year, d.month, d.day, d.hour, d.minute, d.second);
    EXPECT_EQ(qo::ParseDateInput(text, c.language), expected);
  }
}

// ---- the attribute text

TEST(FormFieldAttributeText, AttributeEscapesOnlyWhatWouldComeBackAltered) {
  struct Case {
    const char16_t* value;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"Check1", u" w:val=\"Check1\""},
      {u"say \"hi\"", u" w:val=\"say &quot;hi&quot;\""},
      {u"R&D <x> 'y'", u" w:val=\"R&D <x> 'y'\""},
      {u"a & b &", u" w:val=\"a & b &\""},
      {u"a&lt;b", u" w:val=\"a&amp;lt;b\""},
      {u"&amp;&#65;&#x41;&quot", u" w:val=\"&amp;amp;&amp;#65;&amp;#x41;&amp;quot\""},
      {u"", u" w:val=\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
    std::u16string out;
    qo::AppendXmlAttribute(out, u"val", c.value, false);
    EXPECT_EQ(out, c.expected);
    std::u16string ended;
    qo::AppendXmlAttribute(ended, u"val", c.value, true);
    EXPECT_EQ(ended, c.expected + std::u16string(1, u'\0'));
  }
}

}  // namespace
}  // namespace zvtest
