// Host controls as content controls: the level at which a check box, list, text input or
// date control can stand as w:sdt (run, paragraphs, cell, row), the controls that stay
// legacy form fields, and the w:sdt text a converted control carries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "export/contentcontrols.h"
#include "export/exporter.h"
#include "platform/dom.h"
#include "tests/export/exportfixtures.h"
#include "tests/export/tablefixtures.h"
#include "tests/import/packages.h"

namespace {

using namespace efx;
using qo::dom::Node;

// Kind bytes of the four host controls. Layout writes the same value into a control's run and into
// its field data entry, and a control that cannot be converted keeps it in its field record.
constexpr u8 kCheckBox = 14, kList = 15, kText = 16, kDate = 17;
// The kind that a record and its runs carry after conversion, whichever of the four kinds the
// control had before.
constexpr u8 kStoredControl = 7;

// ---- host documents with controls

struct Control {
  u32 start = 1;   // 1-based
  u32 length = 1;
  u8 kind = kText;
  // For check boxes, text inputs and dates, bit 1 gives sdtLocked, bit 2 contentLocked and both
  // together sdtContentLocked. A list reads bit 2 as drop-down list instead of combo box, so only
  // bit 1 locks it.
  u8 options = 0;  // the run's option byte
  u32 value = 0;   // the entry's value: checked symbol, unchecked symbol << 16
  Bytes data;      // the entry's data
  // Counts from 1 into ControlBlock::formats: 2 picks formats[1].
  u32 format = 1;  // the run's character format
};

// The defaults describe a control without lock, symbols or data in the first character format, so
// C(2, 1, kCheckBox) is a plain check box on the second character.
Control C(u32 start, u32 length, u8 kind, u8 options = 0, u32 value = 0, const Bytes& data = {}, u32 format = 1) {
  Control c;
  c.start = start;
  c.length = length;
  c.kind = kind;
  c.options = options;
  c.value = value;
  c.data = data;
  c.format = format;
  return c;
}

// The two face names of a character format. They go into two separate sections, and the exporter
// takes the 8-bit one only when the wide one is empty.
struct CharFormatSpec {
  const char* ansiFace = "";
  std::u16string wideFace = u"Arial";
};

// One story block for Layout. The controls must be sorted by start and must not overlap, because
// Layout fills the gaps between them in a single pass and numbers them by their place in the
// vector.
struct ControlBlock {
  std::u16string text;  // a paragraph at each LF, the last one ended by the closing character
  std::vector<tfx::HostTable> tables;
  std::vector<Control> controls;  // field ids 1, 2, ... in order of their starts
  std::vector<CharFormatSpec> formats = {CharFormatSpec{}};
  u32 leadingField = 0;  // the block's first run carries this field id (0: none)
  u32 objects = 0;       // object records, without data, for the text's object marks
};

// Packs one run record; the order and width of the fields are the stored layout. The option byte
// comes before the kind, so in the 16-bit value made of both the kind is the high byte, which
// CollectFirstBlock gets by shifting. A field of 0 marks a run outside any control.
Bytes ControlRun(u32 format, u32 start, u32 length, u32 field, u8 options, u8 kind) {
  return W().U16(format).U16(start).U16(length).U16(0).U32(qo::kColorAuto).U16(field).U8(options).U8(kind)
      .U32(qo::kColorNoBackground).b;
}

// Starts from the table fixture's layout, which brings the text and the tables, and then replaces
// the runs, character formats, objects and field data. Each replaced section needs its count set
// with it. For a five-character text with controls on characters 2 and 4, the runs are 1, 2, 3, 4
// and 5, one character each.
fx::BlockLayout Layout(const ControlBlock& b) {
  tfx::TableBlock t;
  t.text = b.text;
  t.tables = b.tables;
  fx::BlockLayout s = t.Layout();
  W runs;
  u32 count = 0;
  // The first character no run covers yet. The runs must cover characters 1 to n without gap or
  // overlap.
  u32 at = 1;
  const u32 n = static_cast<u32>(b.text.size());
  for (size_t i = 0; i < b.controls.size(); ++i) {
    const Control& c = b.controls[i];
    // Plain text before the control gets a run of its own. A control that starts right at the
    // uncovered character needs none, since a run of length 0 would be left.
    if (c.start > at) {
      // Only a run that starts at character 1 can carry the leading field, so a block whose first
      // control starts there does not use leadingField.
      runs.Add(ControlRun(1, at, c.start - at, at == 1 ? b.leadingField : 0, 0, 0));
      ++count;
    }
    // The field id is the index plus 1 and must match the id given to the entry below, which is
    // how a run finds its control's value and data.
    runs.Add(ControlRun(c.format, c.start, c.length, static_cast<u32>(i + 1), c.options, c.kind));
    ++count;
    at = c.start + c.length;
  }
  // The rest of the text after the last control. When a control ends on the last character nothing
  // is left, and the block then ends inside the control.
  if (at <= n) {
    runs.Add(ControlRun(1, at, n + 1 - at, at == 1 ? b.leadingField : 0, 0, 0));
    ++count;
  }
  s.counts[0] = count;
  s.sections[qo::kSecRuns] = runs.b;
  W formats, extensions;
  // Each format adds one record to both sections at the same index; the single count below stands
  // for both.
  for (const CharFormatSpec& f : b.formats) {
    formats.Add(fx::CharFormat(-200, f.ansiFace));
    extensions.Add(fx::CharFormatExt(f.wideFace));
  }
  s.counts[1] = static_cast<u32>(b.formats.size());
  s.sections[qo::kSecCharFormats] = formats.b;
  s.sections[qo::kSecCharFormatExt] = extensions.b;
  // An object mark in the text needs a record behind it, even one that holds no data.
  if (b.objects) {
    W objects;
    for (u32 k = 0; k < b.objects; ++k) objects.U16(1).Zeros(14).U32(0);
    s.counts[4] = b.objects;
    s.sections[qo::kSecObjects] = objects.b;
  }
  W entries;
  u32 withData = 0;
  for (size_t i = 0; i < b.controls.size(); ++i) {
    const Control& c = b.controls[i];
    // Every control gets an entry, also one with empty data, because the entry carries the kind
    // and the check box symbols too.
    entries.Add(fx::FieldData(static_cast<u32>(i + 1), c.kind, c.data, c.value));
    ++withData;
  }
  s.counts[7] = withData;
  // A block without controls keeps the section as the table fixture left it, with a count of 0.
  if (withData) s.sections[qo::kSecFieldData] = entries.b;
  return s;
}

// Builds the blocks in the order given and checks the finished document, so that a mistake in a
// fixture shows up as an invalid document and not as a strange export result.
Bytes DocOf(const std::vector<ControlBlock>& blocks) {
  std::vector<Bytes> bytes;
  for (const ControlBlock& b : blocks) bytes.push_back(fx::MakeBlock(Layout(b)));
  fx::DocLayout d;
  d.blocks = bytes;
  d.docData = NoDocData();
  const Bytes doc = fx::MakeDoc(d);
  ExpectValidHostDocument(doc);
  return doc;
}

// ---- the records the field collection leaves

struct Converted {
  // A copy of the field record's values, with the payload as a string, so that tests can look at
  // it after the exporter is gone.
  u8 kind = 0;
  // Taken from the record's fieldCode. For a converted control it is 100 for a cell, 101 for a
  // run, 102 for whole paragraphs or tables and 103 for a row.
  u32 scope = 0;
  u32 start = 0;
  // The last character the control covers, itself included: start 10 with length 3 ends at 12.
  u32 end = 0;
  u32 depth = 0;
  u32 flags = 0;
  std::u16string payload;  // of a converted record, its terminating NUL included
};

struct Collected {
  std::vector<Converted> records;
  std::vector<u8> runKinds;  // the kind each of the block's runs is written with
};

// The first block's fields as the story writer collects them.
Collected CollectFirstBlock(const Bytes& doc) {
  tfx::ExporterOn on(doc);
  qo::CExport& e = on.exporter;
  // CollectFields comes after the runs and the tables are loaded, since the scope depends on where
  // a control starts and ends among them. Records and runs are read only after it, when converted
  // runs carry the new kind.
  e.BuildRunList();
  e.LoadBlockTables();
  e.CollectFields();
  Collected out;
  for (const qo::FieldRecord& r : e.fieldRecords) {
    Converted c{r.kind, r.fieldCode, r.start, r.end, r.tableDepth, r.flags, {}};
    // An unconverted control leaves the payload empty, which the tests rely on. dataLength counts
    // 16-bit units and not bytes, so unit k stands at byte 2 * k.
    if (r.buffer && r.data)
      for (u32 k = 0; k < r.dataLength; ++k) c.payload.push_back(qo::LoadU16(r.data + 2 * k));
    out.records.push_back(c);
  }
  // The high byte is the kind; the low byte holds the options.
  for (const qo::ExportRun& x : e.runs) out.runKinds.push_back(static_cast<u8>(x.fieldFlags >> 8));
  return out;
}

// For blocks with one control. A wrong number of records is reported without stopping, and an
// empty result comes back as a record of kind 0, which then fails the caller's check of the kind.
Converted OnlyRecord(const ControlBlock& b) {
  const Collected c = CollectFirstBlock(DocOf({b}));
  EXPECT_EQ(c.records.size(), 1u);
  return c.records.empty() ? Converted{} : c.records[0];
}

// The XML text of a converted payload: after the empty result text, before the NUL.
std::string XmlOf(const Converted& c) {
  // A payload is a NUL for the empty result text, the XML, and a closing NUL, so two units are the
  // least it can have. The text returned otherwise is not well-formed XML, which makes SdtOf fail
  // on it as well.
  if (c.payload.size() < 2 || c.payload.front() != 0 || c.payload.back() != 0) return "<bad payload>";
  return Utf8(c.payload.substr(1, c.payload.size() - 2));
}

// The parsed w:sdt of a converted record; null when the text is not well formed.
qo::dom::NodePtr SdtOf(const Converted& c) {
  const std::string xml = XmlOf(c);
  return qo::dom::LoadXmlBytes(reinterpret_cast<const u8*>(xml.data()), xml.size(), true);
}

// The leading blank lets both declarations be appended straight after the element name. Each
// payload declares the prefixes it uses, so it can be parsed by itself; only check boxes need the
// second one.
const char kNs[] = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
const char kNs14[] = " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

// ---- scopes

TEST(ContentControlsExport, ScopeFollowsParagraphsAndTables) {
  // A table of two rows of two cells, each cell one paragraph, between two paragraphs.
  tfx::StoryText s;
  s.Paragraph(u"intro");                                    // 1..6
  // Each cell holds two letters and its mark, so the four cells take 12 characters after the six
  // of the first paragraph.
  tfx::HostTable grid = s.Table(2, 2, {u"ab", u"cd", u"ef", u"gh"});  // cells 7-9, 10-12, 13-15, 16-18
  s.Paragraph(u"outro");                                    // 19..24
  // A row of two cells, the first of two paragraphs.
  tfx::StoryText two;
  tfx::HostTable tall;
  tall.rows = 1;
  tall.columns = 2;
  // The first cell is p, a paragraph end, q and the cell's mark; the second is r and its mark.
  tall.cells = {two.Cell(std::vector<std::u16string>{u"p", u"q"}), two.Cell(u"r")};  // 1..4, 5..6
  tall.Widths({1440, 1440});

  struct Case {
    const char* what;
    std::u16string text;
    std::vector<tfx::HostTable> tables;
    u32 start, length;
    u8 kind;
    u32 scope;  // 0: stays a form field
    u32 end, depth;
  };
  // A control converts when it covers part of one paragraph's text, or whole paragraphs, cells,
  // rows or tables. Characters 7 to 18 are the whole table and give a block at depth 0, while 13
  // to 18 are its second row and give 103 at depth 1. Characters 7 to 15 are a row and one more
  // cell, which no single w:sdt can hold.
  const Case cases[] = {
      {"inside a paragraph: run", u"a\u2612b\nnext", {}, 2, 1, kCheckBox, 101, 2, 0},
      {"a whole paragraph: block", u"Hello\nnext", {}, 1, 6, kText, 102, 6, 0},
      {"two whole paragraphs: block", u"ab\ncd\nef", {}, 1, 6, kList, 102, 6, 0},
      {"two paragraphs from inside the first", u"ab\ncd\nef", {}, 2, 5, kText, 0, 0, 0},
      {"from a paragraph's start into the next", u"ab\ncd\nef", {}, 1, 4, kText, 0, 0, 0},
      {"the paragraph mark alone", u"a\n\nb", {}, 3, 1, kText, 0, 0, 0},
      {"one whole cell: cell at depth 1", s.text, {grid}, 10, 3, kText, 100, 12, 1},
      {"a row from its first to its last cell: row", s.text, {grid}, 13, 6, kText, 103, 18, 1},
      {"the whole table: block at depth 0", s.text, {grid}, 7, 12, kText, 102, 18, 0},
      {"a paragraph and the table after it: block", s.text, {grid}, 1, 18, kText, 102, 18, 0},
      {"two cells of a column", s.text, {grid}, 7, 9, kText, 0, 0, 0},
      {"from the paragraph before into a cell", s.text, {grid}, 1, 9, kText, 0, 0, 0},
      {"a cell's paragraphs but its mark: the control takes the mark", two.text, {tall}, 1, 3, kText, 100, 4, 1},
  };
  for (const Case& c : cases) {
    ControlBlock b;
    b.text = c.text;
    b.tables = c.tables;
    b.controls = {C(c.start, c.length, c.kind)};
    const Converted r = OnlyRecord(b);
    // An unconverted control keeps its own kind and has neither the flag nor a payload. The end
    // and depth of these cases are not compared.
    if (c.scope == 0) {
      EXPECT_EQ(r.kind, c.kind) << c.what;
      EXPECT_EQ(r.flags & qo::field_record_flag::kConverted, 0u) << c.what;
      EXPECT_TRUE(r.payload.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(r.kind, kStoredControl) << c.what;
    EXPECT_EQ(r.scope, c.scope) << c.what;
    EXPECT_EQ(r.start, c.start) << c.what;
    // The end is start + length - 1 in all converted cases but the last: there the control covers
    // characters 1 to 3 and is extended to the cell mark at 4.
    EXPECT_EQ(r.end, c.end) << c.what;
    EXPECT_EQ(r.depth, c.depth) << c.what;
    EXPECT_NE(r.flags & qo::field_record_flag::kConverted, 0u) << c.what;
    EXPECT_TRUE(SdtOf(r)) << c.what << ": " << XmlOf(r);
  }
}

TEST(ContentControlsExport, ControlsThatCannotBePlacedStayFormFields) {
  // A control holding an object character, by kind: only the text input converts.
  for (const u8 kind : {kCheckBox, kList, kText, kDate}) {
    ControlBlock b;
    // The literal is split because a hex escape takes in every hex digit after it, and b would
    // become part of the number.
    b.text = u"a\u2612\x01" u"b";
    b.objects = 1;
    b.controls = {C(2, 2, kind)};
    const Converted r = OnlyRecord(b);
    // The text input is written as w:richText, whose content may be more than text, so it can hold
    // the object; the other three keep their kinds.
    EXPECT_EQ(r.kind, kind == kText ? kStoredControl : kind) << int(kind);
  }

  // A control that runs on into the next block.
  ControlBlock head, tail;
  head.text = u"a\u2612";
  // The control covers the block's last character, so no plain run follows it and the field is
  // still open at the end of the block.
  head.controls = {C(2, 1, kCheckBox)};
  tail.text = u"b";
  // The second block's first run carries the same field id, which makes the control go on there. A
  // w:sdt would have to close in the block where it opened.
  tail.leadingField = 1;
  const Collected c = CollectFirstBlock(DocOf({head, tail}));
  ASSERT_EQ(c.records.size(), 1u);
  EXPECT_EQ(c.records[0].kind, kCheckBox);
  EXPECT_NE(c.records[0].flags & qo::field_record_flag::kContinues, 0u);
  EXPECT_TRUE(c.records[0].payload.empty());
}

TEST(ContentControlsExport, ConvertedRunsAreWrittenAsStoredControlContent) {
  ControlBlock b;
  // Character 4 is the placeholder character of an empty control. With the controls on 2 and 4 the
  // block has five runs, and the second and fourth change their kind.
  b.text = u"a\u2612b\x02" u"c";
  b.controls = {C(2, 1, kCheckBox), C(4, 1, kText)};
  const Collected c = CollectFirstBlock(DocOf({b}));
  ASSERT_EQ(c.records.size(), 2u);
  EXPECT_EQ(c.runKinds, (std::vector<u8>{0, kStoredControl, 0, kStoredControl, 0}));
  // Each conversion takes the next id; the placeholder shows.
  EXPECT_NE(XmlOf(c.records[0]).find("<w:id w:val=\"1\"/>"), std::string::npos);
  // The whole text is compared, so the order of the properties counts too. The id is 2 because the
  // check box before it took 1.
  EXPECT_EQ(XmlOf(c.records[1]), std::string("<w:sdt") + kNs +
                                     "><w:sdtPr><w:id w:val=\"2\"/><w:showingPlcHdr/><w:richText/></w:sdtPr></w:sdt>");
  EXPECT_NE(c.records[1].flags & qo::field_record_flag::kPlaceholder, 0u);
}

// ---- the w:sdt text

TEST(ContentControlsExport, CheckBoxTextTakesStateSymbolsFontAndLock) {
  struct Case {
    const char* what;
    char16_t shown;
    u32 value;  // checked | unchecked << 16
    const char* ansiFace;
    const char16_t* wideFace;
    u8 options;
    std::string properties;  // after w:id
  };
  // The low half of the value is the checked symbol and the high half the unchecked one. The box
  // is ticked when the character shown equals the checked symbol: 2612 shown against 2612 gives 1,
  // 2610 gives 0. A symbol of 0 leaves out its w14:val, an empty font leaves out w14:font, and
  // without both the state elements are not written at all.
  const Case cases[] = {
      {"ticked, symbols and a wide font", u'\u2612', 0x2612 | 0x2610u << 16, "", u"MS Gothic", 0,
       "<w14:checkbox><w14:checked w14:val=\"1\"/><w14:checkedState w14:val=\"2612\" w14:font=\"MS Gothic\"/>"
       "<w14:uncheckedState w14:val=\"2610\" w14:font=\"MS Gothic\"/></w14:checkbox>"},
      {"another character is unticked; locked", u'\u2610', 0x2612 | 0x2610u << 16, "", u"MS Gothic", 1,
       "<w:lock w:val=\"sdtLocked\"/><w14:checkbox><w14:checked w14:val=\"0\"/>"
       "<w14:checkedState w14:val=\"2612\" w14:font=\"MS Gothic\"/>"
       "<w14:uncheckedState w14:val=\"2610\" w14:font=\"MS Gothic\"/></w14:checkbox>"},
      {"no symbols and no font: no states", u'x', 0, "", u"", 3,
       "<w:lock w:val=\"sdtContentLocked\"/><w14:checkbox><w14:checked w14:val=\"0\"/></w14:checkbox>"},
      {"the 8-bit face when the wide one is empty; symbols in upper-case hex", u'\uF0FE', 0xF0FE, "Wingdings", u"", 2,
       "<w:lock w:val=\"contentLocked\"/><w14:checkbox><w14:checked w14:val=\"1\"/>"
       "<w14:checkedState w14:val=\"F0FE\" w14:font=\"Wingdings\"/><w14:uncheckedState w14:font=\"Wingdings\"/>"
       "</w14:checkbox>"},
      {"a font's text is escaped", u'x', 0, "", u"A&B \"C\"", 0,
       "<w14:checkbox><w14:checked w14:val=\"0\"/><w14:checkedState w14:font=\"A&amp;B &quot;C&quot;\"/>"
       "<w14:uncheckedState w14:font=\"A&amp;B &quot;C&quot;\"/></w14:checkbox>"},
  };
  for (const Case& c : cases) {
    ControlBlock b;
    b.text = std::u16string(u"a") + c.shown + u"b";
    // Only the control's run uses the second format, so the font expected below can come from no
    // other run than the control's own.
    b.formats = {CharFormatSpec{}, CharFormatSpec{c.ansiFace, c.wideFace}};
    b.controls = {C(2, 1, kCheckBox, c.options, c.value, {}, 2)};
    const Converted r = OnlyRecord(b);
    ASSERT_EQ(r.kind, kStoredControl) << c.what;
    // Compared as one string, which also fixes the order: id, lock, then the check box. The second
    // namespace is declared because of the w14 elements.
    EXPECT_EQ(XmlOf(r), std::string("<w:sdt") + kNs + kNs14 + "><w:sdtPr><w:id w:val=\"1\"/>" + c.properties +
                            "</w:sdtPr></w:sdt>")
        << c.what;
    EXPECT_TRUE(SdtOf(r)) << c.what;
  }
}

// List data as the host stores it: UTF-16 strings one after the other, each ended by a NUL, so
// that an empty string is a lone NUL.
Bytes Strings(std::initializer_list<std::u16string_view> strings) {
  W w;
  for (std::u16string_view s : strings) w.Wide(std::u16string(s));
  return w.b;
}

TEST(ContentControlsExport, ListTextHoldsTheItemsInsideTheData) {
  struct Case {
    const char* what;
    u8 options;
    Bytes data;
    std::string properties;  // after showingPlcHdr
  };
  // One complete item, then three letters with no NUL before the data ends. Reading on for the end
  // of the second string would leave the data.
  const Bytes unterminated = W().Add(Strings({u"one"})).U16('t').U16('w').U16('o').b;
  // Items are read until an empty string or the end of the data. From a, an empty string and b
  // only a is written. Each item gives its text both as displayText and as value.
  const Case cases[] = {
      {"a drop-down list of three", 2, Strings({u"red", u"green", u"blue"}),
       "<w:dropDownList><w:listItem w:displayText=\"red\" w:value=\"red\"/>"
       "<w:listItem w:displayText=\"green\" w:value=\"green\"/>"
       "<w:listItem w:displayText=\"blue\" w:value=\"blue\"/></w:dropDownList>"},
      {"a locked combo box; an empty string ends the items", 1, Strings({u"a", u"", u"b"}),
       "<w:comboBox><w:listItem w:displayText=\"a\" w:value=\"a\"/></w:comboBox>"},
      {"both bits: a locked drop-down list", 3, Strings({u"x"}),
       "<w:dropDownList><w:listItem w:displayText=\"x\" w:value=\"x\"/></w:dropDownList>"},
      {"a string not ended inside the data is left out", 0, unterminated,
       "<w:comboBox><w:listItem w:displayText=\"one\" w:value=\"one\"/></w:comboBox>"},
      {"no data: no items", 0, {}, "<w:comboBox></w:comboBox>"},
      {"markup characters are escaped, controls become blanks", 2, Strings({u"<a & \"b\">\x01"}),
       "<w:dropDownList><w:listItem w:displayText=\"&lt;a &amp; &quot;b&quot;&gt; \" "
       "w:value=\"&lt;a &amp; &quot;b&quot;&gt; \"/></w:dropDownList>"},
  };
  for (const Case& c : cases) {
    ControlBlock b;
    // The control stands on a placeholder character, so all these cases expect w:showingPlcHdr.
    b.text = u"a\x02" u"b";
    b.controls = {C(2, 1, kList, c.options, 0, c.data)};
    const Converted r = OnlyRecord(b);
    ASSERT_EQ(r.kind, kStoredControl) << c.what;
    // For a list only bit 1 is a lock. Options 2 and 3 both give a drop-down list, and just the
    // second is locked.
    const std::string lock = (c.options & 1) ? "<w:lock w:val=\"sdtLocked\"/>" : "";
    EXPECT_EQ(XmlOf(r), std::string("<w:sdt") + kNs + "><w:sdtPr><w:id w:val=\"1\"/>" + lock + "<w:showingPlcHdr/>" +
                            c.properties + "</w:sdtPr></w:sdt>")
        << c.what;
    EXPECT_TRUE(SdtOf(r)) << c.what;
  }
}

// The FILETIME of a UTC date and time, as the host stores it in front of a date control's format.
// A date that does not exist is reported by the expectation.
u64 FileTimeOf(u16 year, u16 month, u16 day, u16 hour, u16 minute, u16 second) {
  SYSTEMTIME st{};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  st.wMinute = minute;
  st.wSecond = second;
  FILETIME ft{};
  EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
  return FileTimeToU64(ft);
}

TEST(ContentControlsExport, DateTextTakesTheUtcDateAndTheFormatInsideTheData) {
  // The date is UTC whatever the zone.
  const char* const zone = std::getenv("TZ");
  // Copied before setenv, which may change or free the text getenv returned. After that the
  // pointer only tells whether TZ was set.
  const std::string saved = zone ? zone : "";
  // In POSIX notation JST-9 lies nine hours east of UTC. There 23:05:09 on 14 March is already
  // 08:05:09 on the 15th, so a conversion to local time would show in the day as well as in the
  // hour.
  setenv("TZ", "JST-9", 1);
  // Makes the C library read the changed TZ.
  tzset();
  struct Case {
    const char* what;
    Bytes data;
    u8 options;
    std::string date;
  };
  const u64 t = FileTimeOf(2024, 3, 14, 23, 5, 9);
  // The data is an eight-byte FILETIME and then a format ended by a NUL. Each part can be absent
  // without harm to the other: a FILETIME of 0 drops only the attribute, and an empty or unended
  // format only w:dateFormat. Four bytes are too short for a FILETIME and leave an empty w:date.
  const Case cases[] = {
      {"a date and its format", W().U64(t).Wide(u"d MMMM yyyy").b, 0,
       "<w:date w:fullDate=\"2024-03-14T23:05:09Z\"><w:dateFormat w:val=\"d MMMM yyyy\"/></w:date>"},
      {"no FILETIME: no full date", W().U64(0).Wide(u"dd/MM/yy").b, 0,
       "<w:date><w:dateFormat w:val=\"dd/MM/yy\"/></w:date>"},
      {"the FILETIME alone, locked", W().U64(t).b, 2,
       "<w:lock w:val=\"contentLocked\"/><w:date w:fullDate=\"2024-03-14T23:05:09Z\"></w:date>"},
      {"an empty format", W().U64(t).U16(0).b, 0, "<w:date w:fullDate=\"2024-03-14T23:05:09Z\"></w:date>"},
      {"a format not ended inside the data", W().U64(t).U16('y').U16('y').b, 0,
       "<w:date w:fullDate=\"2024-03-14T23:05:09Z\"></w:date>"},
      {"fewer than eight bytes", W().U32(5).b, 0, "<w:date></w:date>"},
      {"a format's markup is escaped", W().U64(0).Wide(u"d 'de' MMMM").b, 0,
       "<w:date><w:dateFormat w:val=\"d &apos;de&apos; MMMM\"/></w:date>"},
  };
  for (const Case& c : cases) {
    ControlBlock b;
    b.text = u"a\u2612b";
    b.controls = {C(2, 1, kDate, c.options, 0, c.data)};
    const Converted r = OnlyRecord(b);
    ASSERT_EQ(r.kind, kStoredControl) << c.what;
    EXPECT_EQ(XmlOf(r), std::string("<w:sdt") + kNs + "><w:sdtPr><w:id w:val=\"1\"/>" + c.date + "</w:sdtPr></w:sdt>")
        << c.what;
  }
  // A TZ that was not set is removed again and not set to an empty string, which the C library
  // treats differently. Later tests in the process see the zone again.
  if (zone) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

// ---- through the export

// Each w:sdt of the body: "parent: properties | the element names and text of its
// content", properties without w:id.
std::vector<std::string> WrittenControls(const Node& document) {
  std::vector<std::string> out;
  // A std::function held by reference, since a lambda cannot name itself to recurse.
  std::function<void(const Node&)> walk = [&](const Node& n) {
    for (const auto& c : n.children) {
      if (c->type != qo::dom::NodeType::kElement) continue;
      if (c->qualifiedName == u"w:sdt") {
        // The parent shows the level: p for a run, body for a block, tr for a cell and tbl for a
        // row.
        std::string s = LocalName(n) + ":";
        for (const Node* part : Children(*c)) {
          if (part->qualifiedName == u"w:sdtPr") {
            for (const Node* p : Children(*part))
              if (p->qualifiedName != u"w:id") s += " " + ElementShape(*p);
          } else if (part->qualifiedName == u"w:sdtContent") {
            s += " |";
            for (const Node* k : Children(*part)) {
              s += " " + LocalName(*k) + "=";
              // Joins every w:t below the content child, so a whole table reads as the text of its
              // cells in a row, abcdefgh.
              for (const Node* t : All(*k, u"w:t")) s += Text(*t);
            }
          }
        }
        // Added before its children are walked, so an outer control comes before the ones nested
        // in it.
        out.push_back(s);
      }
      walk(*c);
    }
  };
  walk(document);
  return out;
}

TEST(ContentControlsExport, ConvertedControlsAreWrittenAroundTheirContent) {
  const char* const zone = std::getenv("TZ");
  const std::string saved = zone ? zone : "";
  // Midnight UTC would read 09:00 in this zone, so the expected fullDate again shows that no local
  // time is used.
  setenv("TZ", "JST-9", 1);
  tzset();
  tfx::StoryText s;
  s.Paragraph(u"intro");                                               // 1..6
  const tfx::HostTable grid = s.Table(2, 2, {u"ab", u"cd", u"ef", u"gh"});  // 7..18
  s.Paragraph(u"outro");
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<tfx::HostTable> tables;
    Control control;
    std::vector<std::string> written;
  };
  // Starts count from 1: five characters stand before the box in the first text, so it is
  // character 6. The font is Arial because the control's run uses the default format. In the
  // whole-paragraph case the length of 5 is the four letters and the paragraph end.
  const Case cases[] = {
      {"a ticked box inside a paragraph", u"Tick \u2612 here", {}, C(6, 1, kCheckBox, 0, 0x2612 | 0x2610u << 16),
       {"p: checkbox[checked(val=1) checkedState(val=2612,font=Arial) uncheckedState(val=2610,font=Arial)] "
        "| r=\xE2\x98\x92"}},
      {"a drop-down list shown as one of its items", u"Pick blue now", {},
       C(6, 4, kList, 2, 0, Strings({u"red", u"blue"})),
       {"p: dropDownList[listItem(displayText=red,value=red) listItem(displayText=blue,value=blue)] | r=blue"}},
      {"a locked date", u"On 14 March", {}, C(4, 8, kDate, 1, 0, W().U64(FileTimeOf(2024, 3, 14, 0, 0, 0)).Wide(u"d MMMM").b),
       {"p: lock(val=sdtLocked) date(fullDate=2024-03-14T00:00:00Z)[dateFormat(val=d MMMM)] | r=14 March"}},
      {"an empty text input shows five blanks", u"Name: \x02.", {}, C(7, 1, kText), {"p: showingPlcHdr richText | r=     "}},
      {"a text input over a whole paragraph", u"Name\nend", {}, C(1, 5, kText), {"body: richText | p=Name"}},
      {"a text input over one cell", s.text, {grid}, C(10, 3, kText), {"tr: richText | tc=cd"}},
      {"a text input over the second row", s.text, {grid}, C(13, 6, kText), {"tbl: richText | tr=efgh"}},
      {"a text input over the whole table", s.text, {grid}, C(7, 12, kText), {"body: richText | tbl=abcdefgh"}},
  };
  for (const Case& c : cases) {
    ControlBlock b;
    b.text = c.text;
    b.tables = c.tables;
    b.controls = {c.control};
    // Here the whole export runs, from the document's bytes to the package, and not just the
    // collection of the fields.
    const Exported e = ExportToMemory(DocOf({b}));
    ASSERT_EQ(e.code, 0) << c.what;
    const auto document = Package(e.package).Dom("word/document.xml");
    ASSERT_TRUE(document) << c.what;
    EXPECT_EQ(WrittenControls(*document), c.written) << c.what;
    // w:ffData belongs to legacy form fields; one left over would mean that the control was
    // written in both forms.
    EXPECT_TRUE(All(*document, u"w:ffData").empty()) << c.what;
  }
  if (zone) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

// Content controls read as host form controls come back as content controls, with the
// same lock, state, symbols, font and items.
TEST(ContentControlsExport, ControlsImportedAsFormControlsComeBack) {
  // The ids 7 and 8 are not expected back. The export numbers the controls anew, and
  // WrittenControls leaves w:id out.
  const std::string sdtPr =
      "<w:sdtPr><w:id w:val=\"7\"/><w:lock w:val=\"contentLocked\"/><w14:checkbox><w14:checked w14:val=\"1\"/>"
      "<w14:checkedState w14:val=\"2612\" w14:font=\"MS Gothic\"/>"
      "<w14:uncheckedState w14:val=\"2610\" w14:font=\"MS Gothic\"/></w14:checkbox></w:sdtPr>";
  const std::string list =
      "<w:sdtPr><w:id w:val=\"8\"/><w:dropDownList><w:listItem w:displayText=\"One\" w:value=\"One\"/>"
      "<w:listItem w:displayText=\"Two\" w:value=\"Two\"/></w:dropDownList></w:sdtPr>";
  const std::string body =
      "<w:p><w:r><w:t xml:space=\"preserve\">Box </w:t></w:r><w:sdt>" + sdtPr +
      "<w:sdtContent><w:r><w:rPr><w:rFonts w:ascii=\"MS Gothic\" w:hAnsi=\"MS Gothic\"/></w:rPr>"
      "<w:t>\xE2\x98\x92</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t xml:space=\"preserve\"> and </w:t></w:r>"
      "<w:sdt>" + list + "<w:sdtContent><w:r><w:t>Two</w:t></w:r></w:sdtContent></w:sdt></w:p>";
  std::string why;
  // A failed import gives no bytes and puts its reason into why, which the assertion prints.
  const Bytes host = ImportWithTool(
      zvtest::Package(zvtest::Document(body, " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"")), &why,
      "20080000");
  ASSERT_FALSE(host.empty()) << why;
  ExpectValidHostDocument(host);
  const Exported e = ExportToMemory(host);
  ASSERT_EQ(e.code, 0);
  const auto document = Package(e.package).Dom("word/document.xml");
  ASSERT_TRUE(document);
  // The box's font and symbols have to survive two conversions, and the chosen item Two has to
  // stay the text shown as well as an item of the list.
  EXPECT_EQ(WrittenControls(*document),
            (std::vector<std::string>{
                "p: lock(val=contentLocked) checkbox[checked(val=1) checkedState(val=2612,font=MS Gothic) "
                "uncheckedState(val=2610,font=MS Gothic)] | r=\xE2\x98\x92",
                "p: dropDownList[listItem(displayText=One,value=One) listItem(displayText=Two,value=Two)] | r=Two"}));
}

}  // namespace
