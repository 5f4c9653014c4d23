// Legacy form fields on export: w:ffData from the host's check boxes, drop-down lists,
// text and date inputs and from kept form fields' property text; their instruction and
// result runs; and DOCX form fields brought back through the import and the export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/exporter.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/hostdoc.h"
#include "tests/export/exportfixtures.h"
#include "tests/import/packages.h"

namespace {

using namespace efx;
using fx::W;
using qo::dom::Node;

// Kinds 14 to 17 must stay consecutive, because MakeFormFieldDoc tests for a host control with a
// range from kCheckBox to kDateInput. kFieldCode marks a kept field, whose record holds property
// text instead of control data.
constexpr u8 kCheckBox = 14, kDropDown = 15, kTextInput = 16, kDateInput = 17, kFieldCode = 7;
constexpr u8 kDisabled = 4;  // the run's field flag byte

// ---- host documents with fields

struct RunSpec {
  // Counts from 1 into FieldDoc::heights, so format 2 takes the second height.
  u32 format = 1;
  // Counts from 1 in UTF-16 units within the block's text, and length uses the same units.
  u32 start = 1;
  u32 length = 1;
  // Matches the id inside a field-data record; 0 means the run belongs to no field.
  u32 field = 0;
  u8 kind = 0;
  u8 flags = 0;
};

// The runs are expected to cover the text in order without gaps. Nothing here works out positions,
// so a change to the text means recounting the starts and lengths by hand.
struct FieldDoc {
  std::u16string text;
  std::vector<RunSpec> runs;
  std::vector<i32> heights = {-240};  // one character format each
  std::vector<Bytes> records;         // field-data records
  u16 language = 0;                   // of every run, through run extensions, when not 0
};

// Turns the description into one paragraph block by filling the raw sections of a block layout.
// The counts and the section bytes are set separately and have to agree, since a reader walks a
// section by its count.
Bytes MakeFieldBlock(const FieldDoc& d) {
  fx::BlockLayout s = ParagraphBlock(d.text);
  W runs, formats, extensions, runExt;
  for (const RunSpec& r : d.runs) {
    // The order of these writes is the binary layout of a run record, with flags before kind
    // although RunSpec and its initialisers put kind first.
    runs.U16(r.format).U16(r.start).U16(r.length).U16(0).U32(qo::kColorAuto).U16(r.field).U8(r.flags).U8(r.kind)
        .U32(qo::kColorNoBackground);
    // One extension is built per run whatever the language, but the section is attached further
    // down only when the language is not 0.
    runExt.U16(0).U8(0).U8(0).U16(d.language).U32(0).U8(0).U16(0).U16(100).U16(0).U8(0);
  }
  // A character format and its extension are added in pairs, so the single count in counts[1]
  // describes both sections.
  for (i32 h : d.heights) {
    formats.Add(fx::CharFormat(h));
    extensions.Add(fx::CharFormatExt());
  }
  s.counts[0] = static_cast<u32>(d.runs.size());
  s.counts[1] = static_cast<u32>(d.heights.size());
  s.sections[qo::kSecRuns] = runs.b;
  s.sections[qo::kSecCharFormats] = formats.b;
  s.sections[qo::kSecCharFormatExt] = extensions.b;
  // The flag and the section go together: the flag announces the run extensions in the block, and
  // a document without a language carries neither.
  if (d.language != 0) {
    s.F |= qo::section_flag::kRunExt;
    s.sections[qo::kSecRunExt] = runExt.b;
  }
  // Without records both the count and the section keep what ParagraphBlock gave them, so a field
  // run may name an id that has no record, as the text input test does.
  if (!d.records.empty()) {
    W records;
    for (const Bytes& r : d.records) records.Add(r);
    s.counts[7] = static_cast<u32>(d.records.size());
    s.sections[qo::kSecFieldData] = records.b;
  }
  return fx::MakeBlock(s);
}

// The finished bytes are checked before they are returned, so a badly built fixture shows up as
// such and not as a puzzling export result.
Bytes MakeFieldDoc(const std::vector<FieldDoc>& blocks) {
  fx::DocLayout layout;
  for (const FieldDoc& b : blocks) layout.blocks.push_back(MakeFieldBlock(b));
  layout.docData = NoDocData();
  const Bytes doc = fx::MakeDoc(layout);
  ExpectValidHostDocument(doc);
  return doc;
}

// The document of a block with host controls (kinds 14 to 17) that stay legacy form
// fields: only a control inside one block can be made a content control, so each
// control here takes its block's closing paragraph mark and runs on into the next
// block, which opens with an empty run of the same field. The text, runs and entries
// are those of d, cut into the blocks.
Bytes MakeFormFieldDoc(const FieldDoc& d) {
  // Example: "a", a box and "b" as three runs of length 1 become two blocks. The first holds "a",
  // the box and a line feed, with runs at 1 (length 1) and 2 (length 2). The second holds "b",
  // with an empty run of the box's field at 1 and then the run of "b", also at 1.
  std::vector<FieldDoc> blocks(1);
  for (size_t i = 0; i < d.runs.size(); ++i) {
    FieldDoc& b = blocks.back();
    // Heights and language are set on each pass because a block added by the previous pass arrives
    // with nothing but its opening run.
    b.heights = d.heights;
    b.language = d.language;
    RunSpec r = d.runs[i];
    const std::u16string chars = d.text.substr(r.start - 1, r.length);
    // The start is recounted from the text the current block has so far, so it has to be taken
    // before the characters are appended.
    r.start = static_cast<u32>(b.text.size()) + 1;
    b.text += chars;
    // The record goes into the block where the control's characters stand. The empty run that
    // continues the field in the next block gets no copy of it.
    for (const Bytes& e : d.records)
      if (r.field != 0 && qo::LoadU16(e.data() + qo::field_data::kFieldId) == r.field) b.records.push_back(e);
    // A control in the last run cannot run on, since no later run would fill the block opened for
    // it. Tests that need a legacy form field therefore put text after the control.
    const bool runsOn = r.field != 0 && r.kind >= kCheckBox && r.kind <= kDateInput && i + 1 < d.runs.size();
    if (runsOn) {
      b.text += u'\n';
      ++r.length;
    }
    // The run is stored before another block is added, because growing the vector can move its
    // elements and leave b dangling.
    b.runs.push_back(r);
    if (runsOn) {
      FieldDoc next;
      // Length 0 at position 1, with the field's id but kind 0 and no flags, so the kind stays
      // with the run in the first block.
      next.runs = {{r.format, 1, 0, r.field}};
      blocks.push_back(next);
    }
  }
  return MakeFieldDoc(blocks);
}

// NUL-terminated strings back to back, and one more NUL.
Bytes PropertyData(std::initializer_list<std::u16string_view> strings) {
  W w;
  for (std::u16string_view s : strings) w.Wide(std::u16string(s));
  // With no strings the result is just this one zero unit: a list that is present but empty,
  // unlike a record with no data at all.
  return w.U16(0).b;
}

// "a", the field's characters and "b": three runs, the field's in format 2 (if any).
FieldDoc OneField(u8 kind, const std::u16string& shown, const Bytes& data, u32 value = 0, u8 flags = 0) {
  FieldDoc d;
  d.text = u"a" + shown + u"b";
  const u32 n = static_cast<u32>(shown.size());
  // The last run starts at 2 + n: for "zz", n is 2, the field covers 2 and 3, and "b" is at 4. All
  // three runs use format 1, so a single height sets the size of both the text and the field.
  d.runs = {{1, 1, 1}, {1, 2, n, 1, kind, flags}, {1, 2 + n, 1}};
  d.records = {fx::FieldData(1, kind, data, value)};
  return d;
}

// ---- reading the output

struct Written {
  // The starting value differs from the success code 0. The document stays null unless the export
  // succeeds, so tests must assert on the code before they dereference it.
  u16 code = 0xFFFF;
  qo::dom::NodePtr document;
};

Written ExportDoc(const Bytes& doc) {
  Written w;
  const Exported e = ExportToMemory(doc);
  w.code = e.code;
  if (e.code == 0) w.document = Package(e.package).Dom("word/document.xml");
  return w;
}

// The children of each w:ffData, in document order.
std::vector<std::string> FfData(const Node& document) {
  // One string per element, its children's shapes joined by single blanks, as in "name(val=T)
  // enabled". Comparing whole strings also pins the order of the children and the absence of
  // others.
  std::vector<std::string> out;
  for (const Node* f : All(document, u"w:ffData")) {
    std::string s;
    for (const Node* c : Children(*f)) s += (s.empty() ? "" : " ") + ElementShape(*c);
    out.push_back(s);
  }
  return out;
}

// The runs of the body as field marks, instructions and texts: "begin", "instr: X ",
// "separate", "end", "t:text".
std::vector<std::string> RunSequence(const Node& document) {
  // Run properties and other children are passed over, so a change in formatting does not disturb
  // these sequences. Text split over several runs shows up as several entries.
  std::vector<std::string> out;
  for (const Node* r : All(document, u"w:r")) {
    for (const Node* c : Children(*r)) {
      const std::string name = LocalName(*c);
      if (name == "fldChar") out.push_back(Attr(*c, u"w:fldCharType"));
      if (name == "instrText") out.push_back("instr:" + Text(*c));
      if (name == "t") out.push_back("t:" + Text(*c));
    }
  }
  return out;
}


// ---- kept form fields: their property text

struct PropertyCase {
  const char* what;
  std::u16string shown;  // the field's characters
  std::vector<std::u16string_view> properties;  // after the field name
  // Written as the first string of the property data, ahead of the properties.
  const char16_t* name;
  std::string ffData;
  u8 flags = 0;
  // One height is enough, since OneField puts all its runs in format 1.
  std::vector<i32> heights = {-240};
};

TEST(FormFieldsExport, KeptPropertyTextGivesItsFfData) {
  std::vector<std::u16string> entries;
  // Gives "ea" to "ez", 26 distinct entries, one more than a list may hold, so it is visible which
  // one is dropped.
  for (int i = 0; i < 26; ++i) entries.push_back(u"e" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
  std::string listed;
  const std::u16string listText = [&] {
    std::u16string t;
    for (const std::u16string& e : entries) t += u"w:listEntry w:val=\"" + e + u"\"" + u'\0';
    return t;
  }();
  // Only the first 25 are expected. Each piece begins with a blank, and the comparison at the end
  // of the test cuts off the very first one.
  for (int i = 0; i < 25; ++i) listed += " listEntry(val=" + Utf8(entries[i]) + ")";

  // The properties are spelled in deliberately mixed ways: with and without the prefix, with a
  // quoted value or a bare word, in upper case, with a backslash. The expected children come in a
  // fixed order whatever the input order. Indexes count from 0, so the shown "b" in a list of a
  // and b gives result 1. A height of -240 is 12 points, or 24 in the half points of a box size.
  const PropertyCase cases[] = {
      {"a check box: named, checked without value, size 24", u"\u2612", {u"name Check1", u"checked", u"size 24"},
       u"FORMCHECKBOX", "name(val=Check1) enabled calcOnExit(val=0) checkBox[size(val=24) default(val=1)]"},
      {"help text as AutoText, the exit macro after the entry macro", u"x",
       {u"w:exitMacro w:val=\"Out\"", u"w:entryMacro w:val=\"In\"", u"w:helpText w:type=\"autotext\" w:val=\"Tip\"",
        u"statusText \"Shown here\""},
       u"FORMTEXT",
       "name(val=) enabled calcOnExit(val=0) entryMacro(val=In) exitMacro(val=Out) helpText(type=autoText,val=Tip) "
       "statusText(type=text,val=Shown here) textInput"},
      {"entities, maxLength 100000 and -5, the type word", u"x",
       {u"W:Default w:val='a &amp; &lt;b&gt; &#x263A;'", u"maxLength 100000", u"maxLength -5", u"\\TYPE number",
        u"format \"0.00\""},
       u"FORMTEXT",
       "name(val=) enabled calcOnExit(val=0) textInput[type(val=number) default(val=a & <b> \xE2\x98\xBA) "
       "maxLength(val=32767) format(val=0.00)]"},
      {"a disabled text input", u"x", {u"enabled"}, u"FORMTEXT", "name(val=) enabled(val=0) calcOnExit(val=0) textInput",
       kDisabled},
      {"a result of 40 is none; the shown text matches no entry", u"zz", {u"listEntry a", u"listEntry b", u"result 40"},
       u"FORMDROPDOWN", "name(val=) enabled calcOnExit(val=0) ddList[listEntry(val=a) listEntry(val=b)]"},
      {"the shown entry is the result", u"b", {u"listEntry a", u"listEntry b", u"default 1"}, u"FORMDROPDOWN",
       "name(val=) enabled calcOnExit(val=0) ddList[result(val=1) default(val=1) listEntry(val=a) listEntry(val=b)]"},
      {"a box without a size takes its text's, staying automatic", u"\u2610", {u"default 0"}, u"FORMCHECKBOX",
       "name(val=) enabled calcOnExit(val=0) checkBox[sizeAuto default(val=0)]"},
      {"a box fixed without a size takes its text's", u"\u2610", {u"sizeAuto false"}, u"FORMCHECKBOX",
       "name(val=) enabled calcOnExit(val=0) checkBox[size(val=24) default(val=0)]"},
      {"... and 1 for a height that is not negative", u"\u2610", {u"sizeAuto off"}, u"FORMCHECKBOX",
       "name(val=) enabled calcOnExit(val=0) checkBox[size(val=1) default(val=0)]", 0, {200}},
  };
  for (const PropertyCase& c : cases) {
    std::vector<std::u16string_view> strings = {c.name};
    strings.insert(strings.end(), c.properties.begin(), c.properties.end());
    // The same layout as PropertyData makes, built by hand because the strings are in a vector and
    // that function takes an initializer list.
    W data;
    for (std::u16string_view s : strings) data.Wide(std::u16string(s));
    data.U16(0);
    FieldDoc d = OneField(kFieldCode, c.shown, data.b, 0, c.flags);
    d.heights = c.heights;
    const Written w = ExportDoc(MakeFieldDoc({d}));
    ASSERT_EQ(w.code, 0) << c.what;
    // Comparing with a vector of one string also checks that the field gives exactly one w:ffData.
    EXPECT_EQ(FfData(*w.document), std::vector<std::string>{c.ffData}) << c.what;
  }

  // A 26th list entry is left out.
  W data;
  data.Wide(u"FORMDROPDOWN");
  // The units are copied one by one because listText already contains the NUL after each entry;
  // the zero that follows closes the list.
  for (size_t i = 0; i < listText.size(); ++i) data.U16(listText[i]);
  data.U16(0);
  const Written w = ExportDoc(MakeFieldDoc({OneField(kFieldCode, u"none", data.b)}));
  ASSERT_EQ(w.code, 0);
  EXPECT_EQ(FfData(*w.document), std::vector<std::string>{"name(val=) enabled calcOnExit(val=0) ddList[" +
                                                          listed.substr(1) + "]"});
}

TEST(FormFieldsExport, KeptFieldsWriteTheirRunsAndNameEmptyLists) {
  // Two kept lists without entries or names, shown empty: ZVDDEmpty1, then 2.
  FieldDoc d;
  d.runs = {{1, 1, 1}, {1, 2, 1, 1, kFieldCode}, {1, 3, 1}, {1, 4, 1, 2, kFieldCode}, {1, 5, 1}, {1, 6, 1, 3, kFieldCode},
            {1, 7, 1}};
  // The literal is split after \x02 because a hex escape takes in all the hex digits that follow
  // it, so "\x02b" would be the single character 0x2B.
  d.text = u"a\x02" u"b\x02" u"cxd";
  // The second list is disabled through its property text and still takes the next number, while
  // the named text input keeps its own name.
  d.records = {fx::FieldData(1, kFieldCode, PropertyData({u"FORMDROPDOWN"})),
               fx::FieldData(2, kFieldCode, PropertyData({u"FORMDROPDOWN", u"w:enabled w:val=\"false\""})),
               fx::FieldData(3, kFieldCode, PropertyData({u"FORMTEXT", u"name T"}))};
  const Written w = ExportDoc(MakeFieldDoc({d}));
  ASSERT_EQ(w.code, 0);
  EXPECT_EQ(FfData(*w.document),
            (std::vector<std::string>{
                "name(val=ZVDDEmpty1) enabled calcOnExit(val=0) ddList[default(val=25)]",
                "name(val=ZVDDEmpty2) enabled(val=0) calcOnExit(val=0) ddList[default(val=25)]",
                "name(val=T) enabled calcOnExit(val=0) textInput"}));
  // Lists show no result of their own; the text input's result is its characters.
  EXPECT_EQ(RunSequence(*w.document),
            (std::vector<std::string>{"t:a", "begin", "instr: FORMDROPDOWN ", "end", "t:b", "begin",
                                      "instr: FORMDROPDOWN ", "end", "t:c", "begin", "instr: FORMTEXT ", "separate",
                                      "t:x", "end", "t:d"}));
}

// ---- host form fields (kinds 14 to 17) that stay legacy form fields

struct BoxCase {
  const char* what;
  std::u16string shown;
  // Two formats here, unlike in the kept cases, because the size written depends on how the box
  // compares with the text before it.
  std::vector<i32> heights;  // format 1 for the text before, 2 for the box
  bool first;                // the box is the block's first run
  std::string checkBox;
};

TEST(FormFieldsExport, HostCheckBoxTakesItsStateFromTheTickAndItsSizeFromItsText) {
  // The record's value packs two characters: the ticked one, 0x2612, in the low 16 bits and the
  // unticked one, 0x2610, in the high 16 bits. A box counts as checked when its shown character is
  // the ticked one.
  const u32 tick = 0x2612 | 0x2610u << 16;
  // Sizes are half points, a tenth of the height: -200 gives 20. After text of -240, which gives
  // 24, the sizes differ and 20 is written; after -195, which rounds to 20 as well, the box stays
  // automatic. With nothing before it there is no size to match, so the size is written out.
  const BoxCase cases[] = {
      {"ticked, 10-point text after 10-point text", u"\u2612", {-200, -200}, false, "sizeAuto default(val=1)"},
      {"unticked, 10-point text after 12-point text", u"\u2610", {-240, -200}, false, "size(val=20) default(val=0)"},
      {"9.5 points round to the same size as 10", u"\u2612", {-195, -200}, false, "sizeAuto default(val=1)"},
      {"a height of -14 gives size 1", u"\u2612", {-240, -14}, false, "size(val=1) default(val=1)"},
      {"no run before it", u"\u2612", {-240, -200}, true, "size(val=20) default(val=1)"},
      {"a positive height is automatic", u"\u2612", {-240, 200}, false, "sizeAuto default(val=1)"},
      {"another box character is unticked", u"\u2610", {-200, -200}, false, "sizeAuto default(val=0)"},
  };
  for (const BoxCase& c : cases) {
    FieldDoc d;
    const u32 n = static_cast<u32>(c.shown.size());
    d.heights = c.heights;
    d.records = {fx::FieldData(1, kCheckBox, {}, tick)};
    if (c.first) {
      d.text = c.shown + u"b";
      // The box keeps format 2 even as the first run, so its height is still the second one and
      // the first belongs to the "b" after it.
      d.runs = {{2, 1, n, 1, kCheckBox}, {1, 1 + n, 1}};
    } else {
      d.text = u"a" + c.shown + u"b";
      d.runs = {{1, 1, 1}, {2, 2, n, 1, kCheckBox}, {1, 2 + n, 1}};
    }
    const Written w = ExportDoc(MakeFormFieldDoc(d));
    ASSERT_EQ(w.code, 0) << c.what;
    EXPECT_EQ(FfData(*w.document),
              std::vector<std::string>{"name(val=) enabled calcOnExit(val=0) checkBox[" + c.checkBox + "]"})
        << c.what;
    // A check box has no separator and no result run, so its character does not appear as text.
    std::vector<std::string> runs = {"begin", "instr: FORMCHECKBOX ", "end", "t:b"};
    if (!c.first) runs.insert(runs.begin(), "t:a");
    EXPECT_EQ(RunSequence(*w.document), runs) << c.what;
  }
}

TEST(FormFieldsExport, HostDropDownEntriesAndNames) {
  std::u16string sixty;
  // The letters cycle through the alphabet, so a cut at a wrong length changes the end of the
  // string: the 50 characters that are kept end in "X".
  for (int i = 0; i < 60; ++i) sixty += static_cast<char16_t>(u'A' + i % 26);
  const Bytes entries = PropertyData({u"red", sixty, u"blue"});
  FieldDoc d;
  // A list shown as "blue" (and the paragraph mark it takes to stay a form field, so
  // that it selects no entry), an empty one (placeholder, no entries), a disabled one
  // without entries.
  d.text = u"blue\x02\x02z";
  d.runs = {{1, 1, 4, 1, kDropDown}, {1, 5, 1, 2, kDropDown}, {1, 6, 1, 3, kDropDown, kDisabled}, {1, 7, 1}};
  // The second record holds an empty list and the third no data at all; both give the same list
  // without entries.
  d.records = {fx::FieldData(1, kDropDown, entries), fx::FieldData(2, kDropDown, PropertyData({})),
               fx::FieldData(3, kDropDown, {})};
  const Written w = ExportDoc(MakeFormFieldDoc(d));
  ASSERT_EQ(w.code, 0);
  // The third list's run has the disabled flag, yet a plain enabled is expected, unlike for the
  // text input in the next test. The value 25 lies past 24, the last index in a list of at most 25
  // entries.
  EXPECT_EQ(FfData(*w.document),
            (std::vector<std::string>{
                "name(val=) enabled calcOnExit(val=0) ddList[default(val=25) listEntry(val=red) "
                "listEntry(val=" + Utf8(sixty.substr(0, 50)) + ") listEntry(val=blue)]",
                "name(val=ZVDDEmpty1) enabled calcOnExit(val=0) ddList[default(val=25)]",
                "name(val=ZVDDEmpty2) enabled calcOnExit(val=0) ddList[default(val=25)]"}));
  EXPECT_EQ(RunSequence(*w.document),
            (std::vector<std::string>{"begin", "instr: FORMDROPDOWN ", "end", "begin", "instr: FORMDROPDOWN ", "end",
                                      "begin", "instr: FORMDROPDOWN ", "end", "t:z"}));
}

TEST(FormFieldsExport, EmptyTextInputGetsFiveEnSpaceRuns) {
  FieldDoc d;
  d.text = u"a\x02" u"b" u"xy" u"c";
  // The characters are "a" at 1, the placeholder at 2, "b" at 3, "xy" at 4 and 5, and "c" at 6.
  // Neither input has a field-data record, so the run's kind and flag alone have to produce the
  // w:ffData.
  d.runs = {{1, 1, 1}, {1, 2, 1, 1, kTextInput}, {1, 3, 1}, {1, 4, 2, 2, kTextInput, kDisabled}, {1, 6, 1}};
  const Written w = ExportDoc(MakeFormFieldDoc(d));
  ASSERT_EQ(w.code, 0);
  EXPECT_EQ(FfData(*w.document), (std::vector<std::string>{"name(val=) enabled calcOnExit(val=0) textInput",
                                                           "name(val=) enabled(val=0) calcOnExit(val=0) textInput"}));
  // The UTF-8 bytes of U+2002, the en space.
  const std::string space = "t:\xE2\x80\x82";
  EXPECT_EQ(RunSequence(*w.document),
            (std::vector<std::string>{"t:a", "begin", "instr: FORMTEXT ", "separate", space, space, space, space, space,
                                      "end", "t:b", "begin", "instr: FORMTEXT ", "separate", "t:xy", "end", "t:c"}));
  // The default result's runs are plain: no proofing and nothing else.
  size_t plain = 0;
  for (const Node* r : All(*w.document, u"w:r")) {
    const auto t = All(*r, u"w:t");
    // The check for no text comes first, since t[0] does not exist in the runs that hold field
    // marks or instructions.
    if (t.empty() || Text(*t[0]) != "\xE2\x80\x82") continue;
    EXPECT_EQ(ElementShape(*r), "r[rPr[noProof] t]");
    ++plain;
  }
  // Five in the whole document, all from the empty input, because the other one shows its own
  // "xy".
  EXPECT_EQ(plain, 5u);
}

u64 FileTime(u16 year, u16 month, u16 day, u16 hour = 0) {
  // Zeroed, so the parts not set below stay 0 and a date without an hour means midnight. The day
  // of the week may stay 0 as well, since the conversion ignores it.
  SYSTEMTIME st{};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  FILETIME ft{};
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
  return FileTimeToU64(ft);
}

// The data of a date input: 8 bytes of FILETIME, then the picture as a NUL-terminated string,
// which is a lone NUL when the picture is empty.
Bytes DateData(u64 time, const std::u16string& format) { return W().U64(time).Wide(format).b; }

TEST(FormFieldsExport, HostDateInputDefaultText) {
  struct Case {
    const char* what;
    std::u16string shown;
    Bytes data;
    std::string textInput;
  };
  const u64 late = FileTime(2024, 3, 14, 23);  // late in the day: the date is the FILETIME's own
  // More than four d's still stand for the full name of the day, so the picture gives "Tuesday"
  // even after the cut from 70 to 64.
  std::u16string longFormat(70, u'd');
  // A time of 0 and the placeholder character both suppress the default but keep the picture. Data
  // that ends after the 8 bytes of time loses the default too, although the time itself is there.
  const Case cases[] = {
      {"a format picture", u"x", DateData(late, u"dddd d MMMM yyyy"),
       "type(val=date) default(val=Thursday 14 March 2024) format(val=dddd d MMMM yyyy)"},
      {"no picture: year first", u"x", DateData(late, u""), "type(val=date) default(val=2024-03-14)"},
      {"no date: no default", u"x", DateData(0, u"d/M/yy"), "type(val=date) format(val=d/M/yy)"},
      {"the placeholder: no default", u"\x02", DateData(late, u"yyyy"), "type(val=date) format(val=yyyy)"},
      {"the picture cut to 64", u"x", DateData(FileTime(2024, 3, 5), longFormat),
       "type(val=date) default(val=Tuesday) format(val=" + std::string(64, 'd') + ")"},
      {"too short a data", u"x", W().U64(late).b, "type(val=date)"},
  };
  for (const Case& c : cases) {
    FieldDoc d = OneField(kDateInput, c.shown, c.data);
    // The language is German, so a date written in the run's own language would not give
    // "Thursday" and "March".
    d.language = 0x0407;  // the fixed locale writes en-US dates for every language
    const Written w = ExportDoc(MakeFormFieldDoc(d));
    ASSERT_EQ(w.code, 0) << c.what;
    EXPECT_EQ(FfData(*w.document),
              std::vector<std::string>{"name(val=) enabled calcOnExit(val=0) textInput[" + c.textInput + "]"})
        << c.what;
  }
}

TEST(FormFieldsExport, FfDataForAnotherFieldCodeStopsTheExport) {
  const Bytes doc = SkeletonDoc();
  ZV_HGLOBAL h = ToGlobal(doc);
  ZV_HGLOBAL result = nullptr;
  {
    // The inner scope destroys the exporter before the memory behind its input handle is freed.
    qo::CExport e(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
    // Comes first because the root used below is taken from the document tree.
    e.CreateMainDocumentPart();
    qo::DomNode* root = &e.documentTree->root;
    e.currentFieldCode = 70;
    // The form field data stays in place for all the calls, so the field code is the one thing
    // that differs between the accepted 70 and the four codes that stop with 9.
    e.formField = std::make_unique<qo::FormFieldData>();
    EXPECT_EQ(fx::CodeOf([&] { e.WriteFormFieldData(root); }), 0u);
    for (u32 code : {0u, 3u, 72u, 100u}) {
      e.currentFieldCode = code;
      EXPECT_EQ(fx::CodeOf([&] { e.WriteFormFieldData(root); }), 9u) << code;
    }
  }
  ZV_GlobalFree(h);
}

// ---- DOCX form fields through the import and back

// A package imported by the tool with an option word.
Bytes ImportWithFlags(const std::string& package, u32 flags) {
  // A writable array, because mkdtemp replaces the X's in place with the name it chose.
  char dir[] = "/tmp/zv_forms_XXXXXX";
  if (!mkdtemp(dir)) return {};
  const std::string input = std::string(dir) + "/in.docx", host = std::string(dir) + "/out.host";
  // The stream is a temporary that closes at the end of this statement, so the package is
  // completely on disk before the tool reads it.
  std::ofstream(input, std::ios::binary) << package;
  // The option word is passed as hex digits without a prefix; eight digits and the NUL fit easily.
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", flags);
  int status = 0;
  const std::string said = RunCommand(std::string(ZV_TOOL_PATH) + " import --flags " + hex + " " + ShellQuote(input) +
                                          " " + ShellQuote(host),
                                      status);
  Bytes doc;
  if (status == 0) {
    std::ifstream in(host, std::ios::binary);
    doc.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A failure is recorded without leaving the function, so the files below are still removed. The
  // caller gets an empty document and has to check for it.
  EXPECT_EQ(status, 0) << said;
  // The files go first because rmdir removes nothing but an empty directory.
  unlink(input.c_str());
  unlink(host.c_str());
  rmdir(dir);
  return doc;
}

std::string PackageText(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The pieces are inserted as they are, so callers escape the markup characters in them. An empty
// result leaves out the separator along with the result run, as for a check box.
std::string FieldXml(const std::string& ffData, const std::string& instruction, const std::string& result) {
  std::string s = "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData>" + ffData + "</w:ffData></w:fldChar></w:r>"
                  "<w:r><w:instrText xml:space=\"preserve\"> " + instruction + " </w:instrText></w:r>";
  if (!result.empty()) {
    s += "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t xml:space=\"preserve\">" + result +
         "</w:t></w:r>";
  }
  return s + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

std::string Para(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }
// The space attribute keeps the blanks at the ends of texts such as "Box " and " list ".
std::string TextRun(const std::string& t) { return "<w:r><w:t xml:space=\"preserve\">" + t + "</w:t></w:r>"; }

TEST(FormFieldsExport, KeptDocxFormFieldsKeepTheirFfDataAndResults) {
  const std::string box = "<w:name w:val=\"Check1\"/><w:enabled/><w:calcOnExit w:val=\"0\"/>"
                          "<w:checkBox><w:size w:val=\"24\"/><w:default w:val=\"1\"/></w:checkBox>";
  const std::string list = "<w:name w:val=\"Colour\"/><w:enabled/><w:calcOnExit w:val=\"0\"/>"
                           "<w:statusText w:type=\"text\" w:val=\"Pick one\"/>"
                           "<w:ddList><w:result w:val=\"1\"/><w:listEntry w:val=\"red\"/>"
                           "<w:listEntry w:val=\"green &amp; &quot;blue&quot;\"/></w:ddList>";
  // Here calcOnExit stands without a value and enabled is 0, the reverse of the two fields above,
  // so a round trip that wrote fixed values for them would fail.
  const std::string text = "<w:name w:val=\"Text1\"/><w:enabled w:val=\"0\"/><w:calcOnExit/>"
                           "<w:helpText w:type=\"autoText\" w:val=\"Entry\"/>"
                           "<w:textInput><w:type w:val=\"number\"/><w:default w:val=\"12\"/>"
                           "<w:maxLength w:val=\"5\"/><w:format w:val=\"0.00\"/></w:textInput>";
  const std::string body = Para(TextRun("Box ") + FieldXml(box, "FORMCHECKBOX", "") + TextRun(" list ") +
                                FieldXml(list, "FORMDROPDOWN", "green &amp; &quot;blue&quot;") + TextRun(" text ") +
                                FieldXml(text, "FORMTEXT", "12.00") + TextRun(" end"));
  const std::string source = zvtest::Package(zvtest::Document(body));
  const Bytes host = ImportWithFlags(source, 0x400 | 0x80000);
  ASSERT_FALSE(host.empty());
  const Written w = ExportDoc(host);
  ASSERT_EQ(w.code, 0);

  // The expected strings come from the source package through the same FfData, so both sides are
  // compared after XML decoding and "&amp;" counts as "&".
  const Package in(Bytes(source.begin(), source.end()));
  const auto original = FfData(*in.Dom("word/document.xml"));
  EXPECT_EQ(FfData(*w.document), original);
  EXPECT_EQ(RunSequence(*w.document),
            (std::vector<std::string>{"t:Box ", "begin", "instr: FORMCHECKBOX ", "end", "t: list ", "begin",
                                      "instr: FORMDROPDOWN ", "end", "t: text ", "begin", "instr: FORMTEXT ",
                                      "separate", "t:12.00", "end", "t: end"}));
}

// The FILETIMEs of the main text's date inputs.
std::vector<u64> DateInputs(const Bytes& doc) {
  std::vector<u64> out;
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  for (size_t at : view.blocks) {
    qo::CBlockReader r;
    // Block positions are offsets from the start of the document, and the parse is bounded by the
    // end of the whole document, not of the block.
    r.Parse(doc.data() + at, doc.data() + doc.size(), 1);
    const u8* p = r.Section(qo::kSecFieldDataOther);
    // A block without the section gives a null pointer, which ends the loop before anything is
    // read.
    for (u32 i = 0; p && i < r.otherFieldCount; ++i) {
      const u32 n = qo::LoadU32(p + qo::field_data::kDataLength);
      // The length is checked before the time is read, so a date input with less than 8 bytes of
      // data is left out of the list.
      if (p[qo::field_data::kKind] == kDateInput && n >= 8) out.push_back(qo::LoadU64(p + qo::field_data::kHeadSize));
      // Records vary in length, so the next one is found by stepping over the head and the data,
      // whatever the kind of this one.
      p += qo::field_data::kHeadSize + n;
    }
  }
  return out;
}

TEST(FormFieldsExport, DateWithoutPictureComesBackAsTheSameDate) {
  const auto date = [](const std::string& value, const std::string& lang) {
    // The language is repeated on all five runs of the field; an empty one leaves the run
    // properties out and so tests the import's default.
    const std::string rPr = lang.empty() ? "" : "<w:rPr><w:lang w:val=\"" + lang + "\"/></w:rPr>";
    return "<w:r>" + rPr + "<w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"\"/><w:enabled/>"
           "<w:calcOnExit w:val=\"0\"/><w:textInput><w:type w:val=\"date\"/><w:default w:val=\"" + value +
           "\"/></w:textInput></w:ffData></w:fldChar></w:r><w:r>" + rPr +
           "<w:instrText xml:space=\"preserve\"> FORMTEXT </w:instrText></w:r><w:r>" + rPr +
           "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r>" + rPr + "<w:t>" + value + "</w:t></w:r><w:r>" + rPr +
           "<w:fldChar w:fldCharType=\"end\"/></w:r>";
  };
  // Dates in the orders their languages read, none with a picture.
  const std::string body = Para(TextRun("On ") + date("12/31/1999", "") + TextRun(" and ") +
                                date("2024-02-29", "en-US") + TextRun(" and ") + date("4.7.2030", "de-DE") +
                                TextRun(" and ") + date("25/12/2031", "fr-FR"));
  const Bytes host = ImportWithFlags(zvtest::Package(zvtest::Document(body)), 0);
  ASSERT_FALSE(host.empty());
  const std::vector<u64> dates = DateInputs(host);
  // "4.7.2030" is the one date that reads validly both ways: as German it must become 4 July, not
  // 7 April. The others have a day above 12 or put the year first.
  ASSERT_EQ(dates, (std::vector<u64>{FileTime(1999, 12, 31), FileTime(2024, 2, 29), FileTime(2030, 7, 4),
                                     FileTime(2031, 12, 25)}));

  // Each date input stands inside its paragraph, so it is written as a date content
  // control, which an import that makes controls form fields reads as the same date.
  const Exported e = ExportToMemory(host);
  ASSERT_EQ(e.code, 0);
  const auto written = Package(e.package).Dom("word/document.xml");
  std::vector<std::string> fullDates;
  for (const Node* d : All(*written, u"w:date")) fullDates.push_back(Attr(*d, u"w:fullDate"));
  EXPECT_EQ(fullDates, (std::vector<std::string>{"1999-12-31T00:00:00Z", "2024-02-29T00:00:00Z",
                                                 "2030-07-04T00:00:00Z", "2031-12-25T00:00:00Z"}));
  // The second import starts from the exported package, so this closes the circle from DOCX to
  // host document and back twice, and compares the raw FILETIMEs.
  EXPECT_EQ(DateInputs(ImportWithFlags(PackageText(e.package), 0x20000000)), dates);
}

}  // namespace
