// Legacy form fields: the date parser of date inputs, the attribute text of kept form
// fields, and the host check boxes, drop-downs, text and date inputs that w:ffData
// makes, read back from the host document.
#include <string>
#include <vector>

#include "hostdoc/blockreader.h"
#include "hostdoc/hostdoc.h"
#include "platform/bytes.h"

#include "import/dateinput.h"
#include "import/import.h"
#include "tests/import/importfixture.h"
#include "tests/import/packages.h"

namespace zvtest {
namespace {

// ---- the date parser

TEST(DateInput, FileTimeIsWallClockFrom1601) {
  // The unit is 100 nanoseconds, ten million to a second, and no time zone enters. One day after
  // the start is 86400 * 10000000 = 864000000000, and 1:02:03 adds 3600 + 120 + 3 = 3723 seconds.
  EXPECT_EQ(qo::FileTimeOf(2024, 2, 29, 0, 0, 0), 133536384000000000ull);
  EXPECT_EQ(qo::FileTimeOf(1601, 1, 2, 0, 0, 0), 864000000000ull);
  EXPECT_EQ(qo::FileTimeOf(1970, 1, 1, 1, 2, 3), 116444736000000000ull + 3723ull * 10000000);
}

struct Date {
  u32 year, month, day, hour, minute, second;
};
// The time defaults to midnight, which is also what the parser gives for a text with a date only.
constexpr Date On(u32 y, u32 m, u32 d, u32 h = 0, u32 mi = 0, u32 s = 0) { return {y, m, d, h, mi, s}; }
// Year 0 marks it: the test turns it into the expected result 0. The first moment of 1601 has that
// file time too, which is why the earliest valid date in the table is 2 January.
constexpr Date kNoDate = {0, 0, 0, 0, 0, 0};

struct DateCase {
  const char* text;
  u16 language;
  Date date;  // kNoDate: not a date
};

constexpr u16 kEnUs = 0x0409, kEnGb = 0x0809, kDeDe = 0x0407, kJaJp = 0x0411, kZhHk = 0x0C04, kSvSe = 0x041D;

// The language decides the order only when the text does not start with a four-digit year: month
// first for en-US, day first for en-GB, de-DE and zh-HK, year first for ja-JP and sv-SE.
// "24/02/29" in Japanese is thus 2024, and "02/29/2024" in German fails for its month 29.
TEST(DateInput, OrdersSeparatorsAndTimes) {
  // Both separators must be the same, two-digit years up to 29 are in the 2000s and 30 starts at
  // 1930. 'T' and 'Z' go only with the year-first form, and fractions of a second are dropped.
  // With AM or PM the hour must be 1 to 12: 12:30am is 0:30, 12:30 PM stays 12:30, and 13:00 PM is
  // refused. Century years follow the Gregorian rule, so 2000 has a 29 February and 1900 has none.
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
    // Widens byte by byte, which is enough because the texts are plain ASCII.
    const std::u16string text(narrow.begin(), narrow.end());
    const Date& d = c.date;
    // "Not a date" is reported as 0, so one comparison serves valid and invalid texts.
    // FileTimeOf() is checked against fixed numbers in the first test, so it can be used here to
    // build the expected values.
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
    // The last argument adds a closing NUL, the form in which the items of a kept field's data
    // follow each other.
    qo::AppendXmlAttribute(ended, u"val", c.value, true);
    EXPECT_EQ(ended, c.expected + std::u16string(1, u'\0'));
  }
}

// ---- positions that follow deletions

TEST(FormFieldTracking, PositionsFollowDeletedSpans) {
  struct Case {
    const char* name;
    u32 from, to;
    u32 start, end;
    // A cell end whose own position is deleted drops out; the others move left by the number of
    // characters deleted before them. For 8 to 12, the end at 12 goes, 15 becomes 10 and 20
    // becomes 15. For 18 to 25, the end at 20 goes although the result itself now ends at 17.
    std::vector<u32> ends;
  };
  // The result holds positions 11..20 (start 10, end 20); cells ended at 12, 15, 20.
  const Case cases[] = {
      {"before the result", 1, 3, 7, 17, {9, 12, 17}},
      {"across the result start", 8, 12, 7, 15, {10, 15}},
      {"up to the result start", 10, 10, 9, 19, {11, 14, 19}},
      {"the first result character", 11, 11, 10, 19, {11, 14, 19}},
      {"inside the result", 13, 14, 10, 18, {12, 13, 18}},
      {"across the result end", 18, 25, 10, 17, {12, 15}},
      {"after the result", 21, 30, 10, 20, {12, 15, 20}},
      {"around the whole result", 5, 25, 4, 4, {}},
  };
  // The importer is given a pointer to this variable, so it is declared first and outlives it.
  uint64_t cell = 1800;
  qo::CImport imp{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state is set anew for each case, because the call changes the positions and the list in
    // place.
    imp.fieldStateFlags = qo::form_state::kTracking;
    imp.formResultStart = 10;
    imp.formResultEnd = 20;
    imp.formResultEnds = {12, 15, 20};
    imp.ShiftFieldPositionsOnDelete(c.from, c.to);
    EXPECT_EQ(imp.formResultStart, c.start);
    EXPECT_EQ(imp.formResultEnd, c.end);
    EXPECT_EQ(imp.formResultEnds, c.ends);
  }
  // Without tracking nothing moves.
  imp.fieldStateFlags = qo::form_state::kPlaceholderWanted;
  // Another state flag is set, so the test covers the tracking bit itself and not merely a zero
  // state. The same deletion moved the result to 7 and 17 in the first case of the table.
  imp.formResultStart = 10;
  imp.formResultEnd = 20;
  imp.ShiftFieldPositionsOnDelete(1, 3);
  EXPECT_EQ(imp.formResultStart, 10u);
  EXPECT_EQ(imp.formResultEnd, 20u);
}

// ---- host form fields, read back from the host document

struct HostRun {
  u32 start = 0, length = 0;
  u16 fieldId = 0;
  u8 fieldFlags = 0, fieldKind = 0;
  u8 attrB = 0;
  u16 width = 0;  // the run extension's special value
};

// One field record. Runs refer to it by id and not by position, and the meaning of value and data
// depends on kind, so the tests compare kind first.
struct HostField {
  u16 id = 0;
  u8 kind = 0;
  u32 value = 0;
  std::vector<u8> data;
};

// Owns copies of all it holds, so it stays valid after the document's bytes and the block reader
// are gone. Text, runs and records are tied together by run positions and field ids.
struct HostStory {
  std::u16string text;  // the closing character included
  std::vector<HostRun> runs;
  std::vector<HostField> fields;

  // The text of the runs that carry id, in order.
  std::u16string FieldText(u16 id) const {
    std::u16string out;
    for (const HostRun& r : runs) {
      // A field can be split over several runs, for instance by formatting, so the pieces are
      // joined. For start 1 the substring begins at index 0.
      if (r.fieldId == id) out += text.substr(r.start - 1, r.length);
    }
    return out;
  }
  // The pointer leads into runs and is valid as long as the story lives unchanged. It is null when
  // no run has the id, so callers assert it before use.
  const HostRun* FirstRunOf(u16 id) const {
    for (const HostRun& r : runs) {
      if (r.fieldId == id) return &r;
    }
    return nullptr;
  }
  const HostField* Field(u16 id) const {
    for (const HostField& f : fields) {
      if (f.id == id) return &f;
    }
    return nullptr;
  }
};

void ReadFieldRecords(const uint8_t* at, const uint8_t* end, std::vector<HostField>& out) {
  // Records lie back to back, each a head followed by as many data bytes as the head states. A
  // null start, as for a section that is absent, or a rest too short for a head ends the loop.
  while (at && at + qo::field_data::kHeadSize <= end) {
    HostField f;
    f.id = qo::LoadU16(at + qo::field_data::kFieldId);
    f.kind = at[qo::field_data::kKind];
    f.value = qo::LoadU32(at + qo::field_data::kValue);
    const u32 n = qo::LoadU32(at + qo::field_data::kDataLength);
    const uint8_t* data = at + qo::field_data::kHeadSize;
    // A record whose data would run past the section is not added, and reading stops: without a
    // usable length there is no way to find the next record.
    if (data + n > end) break;
    f.data.assign(data, data + n);
    out.push_back(std::move(f));
    at = data + n;
  }
}

// The main story of a one-block document.
HostStory ReadStory(const std::vector<uint8_t>& doc) {
  HostStory s;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  // This is an EXPECT because an ASSERT can only be used in a function returning void. The next
  // line then keeps an empty list from being indexed.
  EXPECT_EQ(view.blocks.size(), 1u);
  if (view.blocks.empty()) return s;
  qo::CBlockReader r;
  r.Parse(doc.data() + view.blocks[0], doc.data() + doc.size(), 1);
  // One more than the text length takes in the closing character, which the expected texts carry
  // as kClose.
  s.text.assign(r.text, r.TextLength() + 1);
  // The extension section exists only when this flag is set. It runs parallel to the runs, so the
  // same index i addresses both tables.
  const bool ext = (r.sectionFlags & qo::section_flag::kRunExt) != 0;
  for (u32 i = 0; i < r.runCount; ++i) {
    const uint8_t* run = r.Section(qo::kSecRuns) + i * qo::char_run::kSize;
    HostRun h;
    h.start = qo::LoadU16(run + qo::char_run::kStart);
    h.length = qo::LoadU16(run + qo::char_run::kLength);
    h.fieldId = qo::LoadU16(run + qo::char_run::kFieldId);
    h.fieldFlags = run[qo::char_run::kFieldFlags];
    h.fieldKind = run[qo::char_run::kFieldKind];
    if (ext) {
      const uint8_t* e = r.Section(qo::kSecRunExt) + i * qo::char_run_ext::kSize;
      h.attrB = e[qo::char_run_ext::kFieldAttrB];
      h.width = qo::LoadU16(e + qo::char_run_ext::kSpecialValue);
    }
    s.runs.push_back(h);
  }
  // Field records are spread over two sections and are joined here, so Field() finds an id
  // whichever section holds its record. The list is ordered by section, not by id.
  ReadFieldRecords(r.Section(qo::kSecFieldDataKind0), r.sectionEnd[qo::kSecFieldDataKind0], s.fields);
  ReadFieldRecords(r.Section(qo::kSecFieldDataOther), r.sectionEnd[qo::kSecFieldDataOther], s.fields);
  return s;
}

// The text goes into the XML as it is, so a caller has to escape markup characters itself.
// xml:space keeps leading and trailing spaces, which matter to the results compared.
std::string TextRun(const std::string& text, const std::string& props = "") {
  return "<w:r>" + (props.empty() ? "" : "<w:rPr>" + props + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + text +
         "</w:t></w:r>";
}

// A complex field with w:ffData: begin, instruction, separate, the result's runs, end.
std::string FormField(const std::string& type, const std::string& ffData, const std::string& result,
                      bool separate = true) {
  // The w:ffData sits inside the begin mark, where Word puts it. result is a string of complete
  // runs, not text. With separate false the field has no result part, and the case using it passes
  // an empty result.
  return "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData>" + ffData + "</w:ffData></w:fldChar></w:r>" +
         "<w:r><w:instrText xml:space=\"preserve\"> " + type + " </w:instrText></w:r>" +
         (separate ? "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" : "") + result +
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// A settings block with everything zero but the options word, so a test differs from the defaults
// only by the bits it names.
std::vector<uint8_t> Settings(u32 options) {
  std::vector<uint8_t> s(ZV_FILTER_SETTINGS_SIZE, 0);
  qo::StoreU32(s.data() + ZV_FS_OPTIONS_OFFSET, options);
  return s;
}

HostStory ImportStory(const std::string& body, u32 options = 0) {
  std::vector<uint8_t> settings = Settings(options);
  // The settings are passed as a raw pointer, so the vector has to live until the import returns.
  const ImportResult r = ImportBlock(Package(Document(body)), settings.data());
  EXPECT_EQ(r.code, 0);
  // The code has been checked just above, but an EXPECT does not stop, so the empty document must
  // not be read. The empty story then fails the caller's checks.
  if (r.doc.empty()) return {};
  return ReadStory(r.doc);
}

// Built from a count and a character, because the literal u"\0" would make an empty string.
const std::u16string kClose(1, u'\0');
// The single character that stands for a field whose result is empty. Its run gets a width, so the
// field still takes room on the line.
constexpr char16_t kPh = 0x0002;

// Widens ASCII only; UTF-8 sequences would be torn into separate characters.
std::u16string Utf16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Reads 16-bit characters from byte offset from onwards, NULs included. An odd byte at the end is
// ignored.
std::u16string DataText(const std::vector<u8>& data, size_t from = 0) {
  std::u16string out;
  for (size_t i = from; i + 1 < data.size(); i += 2) out.push_back(static_cast<char16_t>(qo::LoadU16(&data[i])));
  return out;
}

// The w:ddList element is left open on purpose: each user appends its w:result or w:default and
// the closing tag.
const std::string kDropDownList =
    "<w:ddList><w:listEntry w:val=\"Apple\"/><w:listEntry w:val=\"Banana\"/><w:listEntry w:val=\"Cherry\"/>";

// Imports each form field without keeping fields, so it becomes a host input: kind 16 for text, 14
// for a check box, 15 for a drop-down. Where the document has no usable result, the import
// supplies one: the box symbol, the chosen entry or the placeholder.
TEST(HostFormFields, ResultsAreNormalised) {
  struct Case {
    const char* name;
    std::string paragraph;      // children of the only w:p
    std::u16string text;        // the story's text
    u8 kind;                    // of field 1
    std::u16string fieldText;   // what field 1's runs hold
    u16 firstRunWidth;          // the special value of field 1's first run
  };
  // The UTF-8 bytes of U+2002, the en space, five times. Word shows an empty text input this way,
  // so such a result counts as empty.
  const std::string five = "\xE2\x80\x82\xE2\x80\x82\xE2\x80\x82\xE2\x80\x82\xE2\x80\x82";
  // Five en spaces at 10 points are 5 * 5 = 25 points, or 500 twentieths of a point, the width
  // expected there. List indexes start at 0, so result 1 is Banana, while -1 and 99 choose nothing
  // and give the placeholder. A w:checked overrides the default both ways. A box with text of its
  // own gets its symbol in front, and only the symbol belongs to the field.
  const Case cases[] = {
      {"text input", TextRun("a") + FormField("FORMTEXT", "<w:textInput/>", TextRun("xyz")) + TextRun("b"),
       u"axyzb\n" + kClose, 16, u"xyz", 0},
      {"empty text input", FormField("FORMTEXT", "<w:textInput/>", ""), std::u16string(1, kPh) + u"\n" + kClose, 16,
       std::u16string(1, kPh), 567},
      {"text input without a separate mark", FormField("FORMTEXT", "<w:textInput/>", "", false),
       std::u16string(1, kPh) + u"\n" + kClose, 16, std::u16string(1, kPh), 567},
      {"five en spaces in 10-point text", FormField("FORMTEXT", "<w:textInput/>", TextRun(five, "<w:sz w:val=\"20\"/>")),
       std::u16string(1, kPh) + u"\n" + kClose, 16, std::u16string(1, kPh), 500},
      {"en spaces after more text stay", FormField("FORMTEXT", "<w:textInput/>", TextRun("a" + five)),
       u"a\x2002\x2002\x2002\x2002\x2002\n" + kClose, 16, u"a\x2002\x2002\x2002\x2002\x2002", 0},
      {"checked box", FormField("FORMCHECKBOX", "<w:checkBox><w:default w:val=\"1\"/></w:checkBox>", ""),
       u"\x2612\n" + kClose, 14, u"\x2612", 0},
      {"checked after default", FormField("FORMCHECKBOX",
                                          "<w:checkBox><w:default w:val=\"0\"/><w:checked/></w:checkBox>", ""),
       u"\x2612\n" + kClose, 14, u"\x2612", 0},
      {"unchecked after default", FormField("FORMCHECKBOX",
                                            "<w:checkBox><w:default w:val=\"1\"/><w:checked w:val=\"0\"/></w:checkBox>",
                                            ""),
       u"\x2610\n" + kClose, 14, u"\x2610", 0},
      {"box with a result of its own", FormField("FORMCHECKBOX", "<w:checkBox/>", TextRun("xy")),
       u"\x2610xy\n" + kClose, 14, u"\x2610", 0},
      {"drop-down result", FormField("FORMDROPDOWN", kDropDownList + "<w:result w:val=\"1\"/></w:ddList>", ""),
       u"Banana\n" + kClose, 15, u"Banana", 0},
      {"drop-down default", FormField("FORMDROPDOWN", kDropDownList + "<w:default w:val=\"2\"/></w:ddList>", ""),
       u"Cherry\n" + kClose, 15, u"Cherry", 0},
      {"drop-down result -1", FormField("FORMDROPDOWN", kDropDownList + "<w:result w:val=\"-1\"/></w:ddList>", ""),
       std::u16string(1, kPh) + u"\n" + kClose, 15, std::u16string(1, kPh), 567},
      {"drop-down result 99", FormField("FORMDROPDOWN", kDropDownList + "<w:result w:val=\"99\"/></w:ddList>", ""),
       std::u16string(1, kPh) + u"\n" + kClose, 15, std::u16string(1, kPh), 567},
      {"drop-down with result runs of its own",
       FormField("FORMDROPDOWN", kDropDownList + "<w:result w:val=\"1\"/></w:ddList>", TextRun("Banana")),
       u"Banana\n" + kClose, 15, u"Banana", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostStory s = ImportStory("<w:p>" + c.paragraph + "</w:p>");
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(s.FieldText(1), c.fieldText);
    // Replacing or adding a result must not open a second field beside the first.
    EXPECT_EQ(s.FieldText(2), u"") << "one host field";
    const HostRun* first = s.FirstRunOf(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fieldKind, c.kind);
    EXPECT_EQ(first->attrB, 60);
    // Only a placeholder has a width here; runs with real text or a box symbol keep 0.
    EXPECT_EQ(first->width, c.firstRunWidth);
  }
}

std::vector<u8> Utf16Bytes(const std::u16string& s) {
  std::vector<u8> out(2 * s.size());
  for (size_t i = 0; i < s.size(); ++i) qo::StoreU16(&out[2 * i], s[i]);
  return out;
}

TEST(HostFormFields, FieldDataOfEachKind) {
  struct Case {
    const char* name;
    std::string paragraph;
    u8 kind;
    u32 value;
    std::vector<u8> data;
  };
  std::string thirty;
  std::u16string first25;
  // Builds thirty entries E1 to E30 for the document but only the first 25 for the expected data,
  // which is where the import cuts the list.
  for (int k = 1; k <= 30; ++k) {
    std::string entry(1, 'E');
    entry += std::to_string(k);
    thirty.append("<w:listEntry w:val=\"").append(entry).append("\"/>");
    if (k <= 25) first25.append(Utf16(entry)).push_back(u'\0');
  }
  std::vector<u8> date(8);
  // The file time of 2024-02-29 at midnight, 133536384000000000 as in the first test, written out
  // so that this test does not depend on FileTimeOf().
  qo::StoreU64(date.data(), 0x01DA6AA23CE90000ull);
  std::vector<u8> dateData = date;
  const std::vector<u8> format = Utf16Bytes(std::u16string(u"yyyy-MM-dd") + u'\0');
  // A date input's data is the eight-byte time followed by the NUL-ended format. Without a format
  // the two zero bytes of an empty string remain, as in noDate and germanDate.
  dateData.insert(dateData.end(), format.begin(), format.end());
  std::vector<u8> noDate(8, 0);
  noDate.push_back(0);
  noDate.push_back(0);
  const std::string german = "<w:lang w:val=\"de-DE\"/>";
  std::vector<u8> germanDate = date;
  germanDate.push_back(0);
  germanDate.push_back(0);
  // A check box packs both symbols into value, the checked one in the low half: 0x26102612. List
  // data ends each entry with a NUL and adds one more; an empty entry would look like that end, so
  // "A", "", "C" keeps only A. The shown "29 February" has no year, so the date must come from the
  // default. "29.02.2024" is no date in en-US, which proves that the run's German was used.
  const Case cases[] = {
      {"check box", FormField("FORMCHECKBOX", "<w:checkBox/>", ""), 14, 0x2612u | 0x2610u << 16, {}},
      {"thirty entries keep 25", FormField("FORMDROPDOWN", "<w:ddList>" + thirty + "</w:ddList>", ""), 15, 0,
       Utf16Bytes(first25 + u'\0')},
      {"entries stop at the first empty one",
       FormField("FORMDROPDOWN",
                 "<w:ddList><w:listEntry w:val=\"A\"/><w:listEntry w:val=\"\"/><w:listEntry w:val=\"C\"/></w:ddList>",
                 ""),
       15, 0, Utf16Bytes(std::u16string(u"A\0\0", 3))},
      {"no entry", FormField("FORMDROPDOWN", "<w:ddList/>", ""), 15, 0, Utf16Bytes(std::u16string(2, u'\0'))},
      {"date input", FormField("FORMTEXT",
                               "<w:textInput><w:type w:val=\"date\"/><w:default w:val=\"2024-02-29\"/>"
                               "<w:format w:val=\"yyyy-MM-dd\"/></w:textInput>",
                               TextRun("29 February")),
       17, 0, dateData},
      {"date input without a date", FormField("FORMTEXT",
                                              "<w:textInput><w:type w:val=\"date\"/>"
                                              "<w:default w:val=\"yesterday\"/></w:textInput>",
                                              ""),
       17, 0, noDate},
      {"date in the run's language", TextRun("x", german) +
                                         FormField("FORMTEXT",
                                                   "<w:textInput><w:type w:val=\"date\"/>"
                                                   "<w:default w:val=\"29.02.2024\"/></w:textInput>",
                                                   TextRun("29.02.2024", german)),
       17, 0, germanDate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostStory s = ImportStory("<w:p>" + c.paragraph + "</w:p>");
    const HostField* f = s.Field(1);
    // A missing record ends the test here, before the pointer is used.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, c.kind);
    EXPECT_EQ(f->value, c.value);
    EXPECT_EQ(f->data, c.data);
  }
}

// The attribute text a kept form field carries, byte for byte.
TEST(HostFormFields, KeptFieldsCarryTheirAttributeText) {
  struct Case {
    const char* name;
    std::string type, ffData;
    // The items come in a fixed order, not that of the source: w:type is given first in the text
    // input case but written last.
    std::u16string text;  // the items after the field name, each NUL-ended
  };
  const std::u16string z(1, u'\0');
  // Absent w:enabled is written as true and absent w:calcOnExit as false. A w:size implies
  // sizeAuto false. Lengths of -5 and 100000 both become 32767. "autoText" is written in lower
  // case, help of type "other" is left out, and the type "Date" with a capital is unknown and
  // becomes regular. A result that does not parse is written as 4294967295, while an absent one is
  // not written.
  const Case cases[] = {
      {"the check box example", "FORMCHECKBOX",
       "<w:name w:val=\"Check1\"/><w:enabled/><w:calcOnExit w:val=\"0\"/>"
       "<w:checkBox><w:sizeAuto/><w:checked/></w:checkBox>",
       u"w:name w:val=\"Check1\"" + z + u"w:enabled w:val=\"true\"" + z + u"w:calcOnExit w:val=\"false\"" + z +
           u"w:default w:val=\"true\"" + z + u"w:sizeAuto w:val=\"true\"" + z},
      {"a sized box", "FORMCHECKBOX", "<w:enabled w:val=\"off\"/><w:checkBox><w:size w:val=\"24\"/></w:checkBox>",
       u"w:enabled w:val=\"false\"" + z + u"w:calcOnExit w:val=\"false\"" + z + u"w:default w:val=\"false\"" + z +
           u"w:size w:val=\"24\"" + z + u"w:sizeAuto w:val=\"false\"" + z},
      {"a text input", "FORMTEXT",
       "<w:name w:val=\"Text1\"/><w:helpText w:type=\"autoText\" w:val=\"Help\"/>"
       "<w:statusText w:val=\"say &quot;x&quot; &amp; &lt;y&gt;\"/><w:entryMacro w:val=\"In\"/>"
       "<w:exitMacro w:val=\"Out\"/><w:textInput><w:type w:val=\"number\"/><w:default w:val=\"0\"/>"
       "<w:format w:val=\"#,##0\"/><w:maxLength w:val=\"-5\"/></w:textInput>",
       u"w:name w:val=\"Text1\"" + z + u"w:enabled w:val=\"true\"" + z + u"w:calcOnExit w:val=\"false\"" + z +
           u"w:entryMacro w:val=\"In\"" + z + u"w:exitMacro w:val=\"Out\"" + z +
           u"w:helpText w:type=\"autotext\" w:val=\"Help\"" + z + u"w:statusText w:val=\"say &quot;x&quot; & <y>\"" +
           z + u"w:default w:val=\"0\"" + z + u"w:format w:val=\"#,##0\"" + z + u"w:maxLength w:val=\"32767\"" + z +
           u"w:type w:val=\"number\"" + z},
      {"an unknown type word and help of an unknown type", "FORMTEXT",
       "<w:helpText w:type=\"other\" w:val=\"no\"/><w:textInput><w:type w:val=\"Date\"/>"
       "<w:maxLength w:val=\"100000\"/></w:textInput>",
       u"w:enabled w:val=\"true\"" + z + u"w:calcOnExit w:val=\"false\"" + z + u"w:maxLength w:val=\"32767\"" + z +
           u"w:type w:val=\"regular\"" + z},
      {"a drop-down without a result", "FORMDROPDOWN", kDropDownList + "<w:default w:val=\"1\"/></w:ddList>",
       u"w:enabled w:val=\"true\"" + z + u"w:calcOnExit w:val=\"false\"" + z + u"w:listEntry w:val=\"Apple\"" + z +
           u"w:listEntry w:val=\"Banana\"" + z + u"w:listEntry w:val=\"Cherry\"" + z + u"w:default w:val=\"1\"" + z},
      {"a drop-down result that does not parse", "FORMDROPDOWN",
       "<w:ddList><w:result w:val=\"x\"/></w:ddList>",
       u"w:enabled w:val=\"true\"" + z + u"w:calcOnExit w:val=\"false\"" + z + u"w:default w:val=\"0\"" + z +
           u"w:result w:val=\"4294967295\"" + z},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostStory s = ImportStory("<w:p>" + FormField(c.type, c.ffData, TextRun("r")) + "</w:p>", ZV_FS_KEEP_FIELDS);
    // A kept field leaves the result as it was: no box symbol is put in and no list entry replaces
    // it, whatever the form data says.
    EXPECT_EQ(s.text, u"r\n" + kClose);
    const HostField* f = s.Field(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, 7);
    // The data is the field name and its NUL, then the items with theirs, and one more NUL to
    // close the list.
    EXPECT_EQ(DataText(f->data), Utf16(c.type) + z + c.text + z);
  }
  // With bit 29 the form fields are not kept.
  const HostStory s = ImportStory("<w:p>" + FormField("FORMCHECKBOX", "<w:checkBox/>", "") + "</w:p>",
                                  ZV_FS_KEEP_FIELDS | ZV_FS_FORM_FIELDS_AS_TEXT);
  // The added option takes form fields out of the keeping, so the box is again a host check box of
  // kind 14 instead of a kept field of kind 7.
  ASSERT_NE(s.Field(1), nullptr);
  EXPECT_EQ(s.Field(1)->kind, 14);
}

// A text input's result that ends with a paragraph mark inside a table.
TEST(HostFormFields, ResultEndingWithAMarkInACell) {
  // Everything up to the separate mark, without an end, so that each case can put the end mark
  // into a later paragraph than the result.
  const std::string field = "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:textInput/></w:ffData></w:fldChar></w:r>"
                            "<w:r><w:instrText> FORMTEXT </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
  const std::string end = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  struct Case {
    const char* name;
    std::string cell;  // the paragraphs of the only cell
    std::u16string fieldText;
    std::u16string secondText;  // of field 2
  };
  // In the first case only the end mark stands in the cell's last paragraph, so the paragraph mark
  // after "ab" leaves the field. With more paragraphs following, the field keeps it as "ab\n". In
  // the third case the first field must be finished before the second one starts, or "ef" would
  // run into it. In the last case the cell ends right after "ab".
  const Case cases[] = {
      {"the mark leaves the field in the cell's last paragraph",
       "<w:p>" + field + TextRun("ab") + "</w:p><w:p>" + end + "</w:p>", u"ab", u""},
      {"elsewhere the field is deferred and keeps it",
       "<w:p>" + field + TextRun("ab") + "</w:p><w:p>" + end + TextRun("cd") + "</w:p><w:p>" + TextRun("ef") + "</w:p>",
       u"ab\n", u""},
      {"a later field ends the deferred one",
       "<w:p>" + field + TextRun("ab") + "</w:p><w:p>" + end + "</w:p><w:p>" + field + TextRun("ef") + end + "</w:p>",
       u"ab\n", u"ef"},
      {"a mark the cell's end takes leaves the field",
       "<w:p>" + field + TextRun("ab") + "</w:p></w:tc><w:tc><w:p>" + end + TextRun("cd") + "</w:p>", u"ab", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The grid has two columns because the last case closes the cell within its own string and
    // opens a second one. The empty paragraph behind the table gives the body its final paragraph.
    const HostStory s = ImportStory("<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
                                    "<w:tr><w:tc>" + c.cell + "</w:tc></w:tr></w:tbl><w:p/>");
    EXPECT_EQ(s.FieldText(1), c.fieldText);
    EXPECT_EQ(s.FieldText(2), c.secondText);
  }
}

// Placeholder widths in a finished block: capped by the cell, never below two pixels.
TEST(HostFormFields, PlaceholderWidthsFollowTheirCell) {
  struct Case {
    const char* name;
    int cellWidth;  // 0: not in a table
    std::string indent;
    u16 width;
  };
  // A cell loses 108 on each side, so 500 leaves 284, and 800 with indents of 100 + 50 + 40 leaves
  // 394. A hanging indent of 200 adds nothing, so 600 gives 384 and not 584. A cell of 200 would
  // come out below zero and gets the minimum of 30, two pixels of 15 each. The wide cell has room
  // to spare, so the placeholder keeps its 567.
  const Case cases[] = {
      {"outside tables", 0, "", 567},
      {"a wide cell", 3000, "", 567},
      {"a cell narrower than the placeholder", 500, "", 500 - 2 * 108},
      {"indents take their room", 800, "<w:ind w:left=\"100\" w:right=\"50\" w:firstLine=\"40\"/>",
       800 - 2 * 108 - 190},
      {"a hanging indent gives none back", 600, "<w:ind w:left=\"0\" w:hanging=\"200\"/>", 600 - 2 * 108},
      {"a narrow cell", 200, "", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = "<w:p>" + (c.indent.empty() ? "" : "<w:pPr>" + c.indent + "</w:pPr>") +
                          FormField("FORMTEXT", "<w:textInput/>", "") + "</w:p>";
    const std::string w = std::to_string(c.cellWidth);
    // Width 0 puts the paragraph straight into the body. Otherwise the grid column and the cell
    // state the same width, so the result does not depend on which of them the import prefers.
    const std::string body = c.cellWidth == 0 ? p
                                              : "<w:tbl><w:tblGrid><w:gridCol w:w=\"" + w + "\"/></w:tblGrid><w:tr><w:tc>"
                                                "<w:tcPr><w:tcW w:w=\"" + w + "\" w:type=\"dxa\"/></w:tcPr>" + p +
                                                    "</w:tc></w:tr></w:tbl><w:p/>";
    const HostStory s = ImportStory(body);
    const HostRun* r = s.FirstRunOf(1);
    ASSERT_NE(r, nullptr);
    // Makes sure that the run measured below is the placeholder; start is 1-based, hence the minus
    // one.
    EXPECT_EQ(s.text[r->start - 1], kPh);
    EXPECT_EQ(r->width, c.width);
  }
}

}  // namespace
}  // namespace zvtest
