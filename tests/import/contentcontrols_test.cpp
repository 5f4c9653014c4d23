// Content controls: what a control becomes (a host form field, a kept field holding its
// start tag and properties, or nothing), its content always imported; and the decision
// over nested controls, linear and equal to the rule taken literally.
#include <chrono>
#include <random>

#include "import/contentcontrols.h"
#include "platform/dom.h"
#include "tests/import/fieldfixture.h"

namespace zvtest {
namespace {

// Two independent bits of the options. Tests pass either one, both or 0, and with both set the
// form field takes precedence over keeping the control.
constexpr uint32_t kForms = ZV_FS_FORM_FIELDS_AS_TEXT;
constexpr uint32_t kKeep = ZV_FS_KEEP_FIELDS;

// The w14 prefix is needed by the check box controls below. The leading blank lets the text follow
// a tag name or another attribute in a start tag.
const std::string kExtraNs =
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"";

// One shape serves block, run, row and cell controls: the level comes from where the caller puts
// the element and what content it passes.
std::string Sdt(const std::string& props, const std::string& content) {
  return "<w:sdt><w:sdtPr>" + props + "</w:sdtPr><w:sdtContent>" + content + "</w:sdtContent></w:sdt>";
}

FieldImport ImportControls(const std::string& body, uint32_t options) {
  return ImportFields(Package(Document(body, kExtraNs)), options);
}

// The run extension's special value (a placeholder's width) at a 1-based position of
// the main story's first block.
uint32_t WidthAt(const std::vector<uint8_t>& doc, uint32_t position) {
  // Positions are counted from 1, so position 2 is the second character of the story. The block is
  // parsed from its offset in the document up to the end of the buffer.
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  qo::CBlockReader r;
  r.Parse(doc.data() + view.blocks.front(), doc.data() + doc.size(), 1);
  qo::RunView run;
  // The special value has 16 bits, so 0xFFFFFFFF cannot be mistaken for one and marks a position
  // without a run or without the extension.
  if (!r.GetRunAt(position, run) || !run.ext) return 0xFFFFFFFF;
  return qo::LoadU16(run.ext + qo::char_run_ext::kSpecialValue);
}

// Puts a 64-bit time together from four UTF-16 units, lowest first: units 1 and 2 followed by
// zeros give 0x20001. Shorter data leaves the missing high parts zero instead of reading past the
// end.
uint64_t FileTimeIn(const std::u16string& data) {
  uint64_t v = 0;
  for (size_t i = 0; i < 4 && i < data.size(); ++i) v |= uint64_t{data[i]} << (16 * i);
  return v;
}

// The same control under the four combinations of the two bits. The text must be the same in all
// of them; what changes is the field laid over it, its kind and whether it has stored data.
TEST(ContentControls, ABlockTextControlByOption) {
  const std::string body = Sdt("<w:alias w:val=\"Name\"/><w:text/>", P(Text("hello")));
  struct Case {
    const char* name;
    uint32_t options;
    uint8_t kind;  // 0: no field
  };
  const Case cases[] = {
      {"form fields: a text input around the content", kForms, qo::field_kind::kTextInput},
      {"keep-fields mode: a kept SDTBLOCK", kKeep, qo::field_kind::kFieldCode},
      {"both: the form field", kForms | kKeep, qo::field_kind::kTextInput},
      {"neither: plain content", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldImport f = ImportControls(body, c.options);
    EXPECT_EQ(f.main.text, u"hello\n") << "the content is always imported";
    if (c.kind == 0) {
      EXPECT_TRUE(f.main.runs.empty());
      EXPECT_TRUE(f.main.fields.empty());
      // Without a field there is no id 1 and no first run, so the checks below must be skipped.
      continue;
    }
    ASSERT_EQ(f.main.Ids(), std::vector<uint16_t>{1});
    // The control encloses the whole paragraph, so its field takes in the paragraph mark as well
    // as the word.
    EXPECT_EQ(f.main.TextOf(1), u"hello\n");
    EXPECT_EQ(f.main.runs.front().kind, c.kind);
    if (c.kind == qo::field_kind::kTextInput) {
      EXPECT_EQ(f.main.runs.front().flags, qo::kFormFieldFlagByte);
      EXPECT_TRUE(f.main.fields.empty()) << "a text input has no data";
    }
  }
}

// A kept control stores a level name, a NUL, the XML of its start tag and properties, and two
// NULs. The content is not repeated in the XML, since it is in the story itself; that is why the
// closing tag of w:sdt directly follows the one of w:sdtPr.
TEST(ContentControls, KeptMarkupIsTheStartTagAndProperties) {
  const FieldImport f = ImportControls(
      Sdt("<w:alias w:val=\"A&amp;B\"/><w:lock w:val=\"sdtLocked\"/><w:text/>", P(Text("x"))) +
          P(Sdt("<w:tag w:val=\"t\"/>", Text("y"))),
      kKeep);
  ASSERT_EQ(f.main.fields.size(), 2u);
  // The lengths are given so that the NUL after the name stays in the string: 8 letters and the
  // NUL make 9, 6 letters and the NUL make 7. Without them the constructor would stop at the NUL.
  const std::u16string prefixes[] = {std::u16string(u"SDTBLOCK\0", 9), std::u16string(u"SDTRUN\0", 7)};
  const std::u16string properties[] = {
      u"<w:sdtPr><w:alias w:val=\"A&amp;B\"/><w:lock w:val=\"sdtLocked\"/><w:text/></w:sdtPr></w:sdt>",
      u"<w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr></w:sdt>"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const uint32_t id = static_cast<uint32_t>(i + 1);
    const HostField* h = f.main.Find(static_cast<uint16_t>(id));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->kind, qo::field_kind::kFieldCode);
    const std::u16string& d = h->data;
    // Guards the slicing below: with less data than the prefix and the two NULs, the subtraction
    // for the XML's length would wrap around.
    ASSERT_GT(d.size(), prefixes[i].size() + 2);
    EXPECT_EQ(d.substr(0, prefixes[i].size()), prefixes[i]);
    EXPECT_EQ(d.substr(d.size() - 2), std::u16string(2, u'\0')) << "the XML, then two NULs";
    const std::u16string xml = d.substr(prefixes[i].size(), d.size() - prefixes[i].size() - 2);
    // The blank after the tag name matters: the start tag has to carry attributes, which is where
    // the namespace declarations stand.
    EXPECT_EQ(xml.rfind(u"<w:sdt ", 0), 0u);
    EXPECT_EQ(xml.substr(xml.size() - properties[i].size()), properties[i]);
    // It loads as XML on its own: every prefix it uses is declared.
    const qo::dom::NodePtr doc = qo::dom::LoadXml(xml, false);
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->children.empty());
    EXPECT_EQ(doc->children.back()->localName(), u"sdt");
    EXPECT_EQ(doc->children.back()->namespaceUri(), std::u16string_view(u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"));
  }
  // The block control's field includes its paragraph mark, while the run control's ends with its
  // last character.
  EXPECT_EQ(f.main.TextOf(1), u"x\n");
  EXPECT_EQ(f.main.TextOf(2), u"y");
}

// Checks kind, flags and stored data together, because they depend on each other: a check box
// keeps its two state characters in the value, a list keeps its items as text in the data.
TEST(ContentControls, FormFieldKindsAndData) {
  struct Case {
    const char* name;
    std::string props;
    std::string content;
    uint8_t kind;
    uint8_t flags;
    std::u16string data;  // UTF-16 units; for a check box the value's two characters
  };
  const std::string box = Text("\xE2\x98\x90");
  // Each list item ends in a NUL and one more NUL closes the list, so One and Two give 4 + 4 + 1 =
  // 9 units. In the drop-down list the second item has no display text, which ends the list there:
  // C is lost although it has one. The fixed list has 2 more in its flags than the combo box, 18
  // against 16.
  const Case cases[] = {
      {"a check box with the default states", "<w14:checkbox/>", box, qo::field_kind::kCheckBox, 16, u"\x2612\x2610"},
      {"a check box with its own checked state",
       "<w14:checkbox><w14:checked w14:val=\"1\"/><w14:checkedState w14:font=\"Segoe UI Symbol\" w14:val=\"2714\"/>"
       "</w14:checkbox>",
       box, qo::field_kind::kCheckBox, 16, u"\x2714\x2610"},
      {"a drop-down list stops at the first item without display text",
       "<w:dropDownList><w:listItem w:displayText=\"A\" w:value=\"a\"/><w:listItem w:value=\"b\"/>"
       "<w:listItem w:displayText=\"C\" w:value=\"c\"/></w:dropDownList>",
       Text("A"), qo::field_kind::kDropDown, 18, std::u16string(u"A\0\0", 3)},
      {"a combo box is not a fixed list",
       "<w:comboBox><w:listItem w:displayText=\"One\"/><w:listItem w:displayText=\"Two\"/></w:comboBox>", Text("One"),
       qo::field_kind::kDropDown, 16, std::u16string(u"One\0Two\0\0", 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldImport f = ImportControls(P(Sdt(c.props, c.content)), kForms);
    ASSERT_EQ(f.main.Ids(), std::vector<uint16_t>{1});
    EXPECT_EQ(f.main.runs.front().kind, c.kind);
    EXPECT_EQ(f.main.runs.front().flags, c.flags);
    const HostField* h = f.main.Find(1);
    ASSERT_NE(h, nullptr);
    if (c.kind == qo::field_kind::kCheckBox) {
      // The checked character is in the low 16 bits and the unchecked one in the high 16. The
      // default states 2612 and 2610 thus make 0x26102612; with its own checked state 2714 the
      // value is 0x26102714.
      EXPECT_EQ(h->value, uint32_t{c.data[0]} | uint32_t{c.data[1]} << 16);
      EXPECT_EQ(f.main.TextOf(1), u"\x2610");
    } else {
      EXPECT_EQ(h->data, c.data);
    }
  }
}

// A date field's data is the time in four units followed by the format text and its NUL. The
// language and the calendar are given in the markup but take no room in the data.
TEST(ContentControls, DateControls) {
  struct Case {
    const char* fullDate;
    uint64_t fileTime;
  };
  // The first value is midnight UTC of 29 February 2024: 1709164800 seconds since 1970, plus
  // 11644473600, times 10000000. A day that does not exist, like 30 February, gives 0 just as a
  // missing date does, and the field is still made.
  const Case cases[] = {
      {" w:fullDate=\"2024-02-29T00:00:00Z\"", 133536384000000000ull},
      {" w:fullDate=\"2024-02-30T00:00:00Z\"", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fullDate);
    const FieldImport f = ImportControls(
        P(Sdt(std::string("<w:date") + c.fullDate + "><w:dateFormat w:val=\"d.M.yyyy\"/><w:lid w:val=\"de-DE\"/>"
                                                     "<w:calendar w:val=\"gregorian\"/></w:date>",
              Text("29.2.2024"))),
        kForms);
    ASSERT_EQ(f.main.Ids(), std::vector<uint16_t>{1});
    EXPECT_EQ(f.main.runs.front().kind, qo::field_kind::kDateInput);
    const HostField* h = f.main.Find(1);
    ASSERT_NE(h, nullptr);
    // Four units of time and nine for "d.M.yyyy" with its NUL. The check has to come first, since
    // the format is cut out from position 4.
    ASSERT_EQ(h->data.size(), 4u + 9u);
    EXPECT_EQ(FileTimeIn(h->data), c.fileTime);
    EXPECT_EQ(h->data.substr(4), std::u16string(u"d.M.yyyy\0", 9));
    EXPECT_EQ(f.main.TextOf(1), u"29.2.2024");
  }
}

// Nesting decides which control gets the field. A form field beats a kept control around it, and
// anything inside a form field or a kept control stays plain, so the fields listed are those that
// survive and not the controls in the markup.
TEST(ContentControls, NestedControls) {
  struct Case {
    const char* name;
    std::string body;
    uint32_t options;
    std::vector<uint8_t> kinds;  // of the fields, in order
    std::u16string firstText;
  };
  // A paragraph with a run-level text control, which converts as soon as form fields are asked for
  // and nothing around it has been converted.
  const std::string inner = P(Sdt("<w:text/>", Text("in")));
  const Case cases[] = {
      {"a control inside a form field is not converted again", Sdt("<w:richText/>", P(Text("a")) + inner), kForms,
       {qo::field_kind::kTextInput}, u"a\nin\n"},
      {"inside a kept control nothing is kept again", Sdt("<w:group/>", P(Text("a")) + inner), kKeep,
       {qo::field_kind::kFieldCode}, u"a\nin\n"},
      {"a form field inside a kept control unkeeps it", Sdt("<w:group/>", P(Text("a")) + inner), kKeep | kForms,
       {qo::field_kind::kTextInput}, u"in"},
      {"a form field in a later row leaves the earlier row's form fields made",
       Sdt("<w:group/>", "<w:tbl>" + Sdt("", "<w:tr><w:tc>" + Sdt("<w:text/>", P(Text("1"))) + "</w:tc></w:tr>") +
                             Sdt("", "<w:tr><w:tc>" + Sdt("<w:text/>", P(Text("2"))) + "</w:tc></w:tr>") +
                             "</w:tbl>") +
           "<w:p/>",
       kKeep | kForms, {qo::field_kind::kTextInput, qo::field_kind::kTextInput}, u"1"},
      {"a table of contents is imported as if no control were there",
       Sdt("<w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/></w:docPartObj>",
           P(Text("toc")) + inner),
       kKeep, {}, u""},
      {"another gallery is kept",
       Sdt("<w:docPartObj><w:docPartGallery w:val=\"Cover Pages\"/></w:docPartObj>", P(Text("c"))), kKeep,
       {qo::field_kind::kFieldCode}, u"c\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldImport f = ImportControls(c.body, c.options);
    // Collects one kind per field id. The search stops at the first run with that id, so a field
    // made of several runs is counted once.
    std::vector<uint8_t> kinds;
    for (uint16_t id : f.main.Ids()) {
      for (const FieldRun& r : f.main.runs) {
        if (r.id == id) {
          kinds.push_back(r.kind);
          break;
        }
      }
    }
    EXPECT_EQ(kinds, c.kinds);
    if (!c.kinds.empty()) {
      EXPECT_EQ(f.main.TextOf(f.main.Ids().front()), c.firstText);
    }
  }
}

// The low two bits over the base of 16 are the locks: sdtLocked adds 1, contentLocked adds 2,
// sdtContentLocked both. From an enclosing control just the first is passed on, and it is set and
// not summed: sdtLocked around sdtLocked stays 17, sdtLocked around contentLocked gives 19, and
// contentLocked around an unlocked control leaves 16.
TEST(ContentControls, LocksOfEnclosingControlsAddCannotDeleteOnce) {
  struct Case {
    const char* outer;  // the enclosing group's lock, empty for none
    const char* inner;
    uint8_t flags;
  };
  const Case cases[] = {
      {"", "", 16},
      {"", "sdtLocked", 17},
      {"", "contentLocked", 18},
      {"", "sdtContentLocked", 19},
      {"sdtLocked", "", 17},
      {"sdtLocked", "sdtLocked", 17},
      {"sdtLocked", "contentLocked", 19},
      {"sdtLocked", "sdtContentLocked", 19},
      {"sdtContentLocked", "sdtContentLocked", 19},
      {"contentLocked", "", 16},
  };
  // An empty word gives no lock element at all, which is the case of an unlocked control.
  const auto lock = [](const char* word) {
    return *word ? std::string("<w:lock w:val=\"") + word + "\"/>" : std::string();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outer) + " around " + c.inner);
    // The outer group does not become a form field itself, so the inner control can still convert;
    // the group's lock counts nevertheless.
    const FieldImport f = ImportControls(Sdt(lock(c.outer) + "<w:group/>", P(Sdt(lock(c.inner) + "<w:text/>", Text("t")))),
                                         kForms);
    ASSERT_EQ(f.main.Ids(), std::vector<uint16_t>{1});
    EXPECT_EQ(f.main.runs.front().flags, c.flags);
  }
}

TEST(ContentControls, AControlShowingItsPlaceholderKeepsOneCarryingTheField) {
  const std::string props = "<w:showingPlcHdr/><w:text/>";
  // Inside a paragraph: nothing of the placeholder text stays.
  const FieldImport run = ImportControls(P(Text("A") + Sdt(props, Text("Click here")) + Text("B")), kForms);
  // The literal is split because a hex escape takes in every hex digit that follows: written in
  // one piece, the B would become part of the character code.
  EXPECT_EQ(run.main.text, u"A\x0002" u"B\n");
  ASSERT_EQ(run.main.Ids(), std::vector<uint16_t>{1});
  EXPECT_EQ(run.main.TextOf(1), u"\x0002");
  EXPECT_EQ(WidthAt(run.result.doc, 2), qo::kPlaceholderWidth);
  // Around a paragraph: its mark stays, outside the field.
  const FieldImport block = ImportControls(Sdt(props, P(Text("Click") + Text(" here"))) + P(Text("next")), kForms);
  EXPECT_EQ(block.main.text, u"\x0002\nnext\n");
  ASSERT_EQ(block.main.Ids(), std::vector<uint16_t>{1});
  EXPECT_EQ(block.main.TextOf(1), u"\x0002");
  EXPECT_EQ(WidthAt(block.result.doc, 1), qo::kPlaceholderWidth);
  // Not showing it: the text stays.
  const FieldImport shown = ImportControls(P(Sdt("<w:text/>", Text("typed"))), kForms);
  EXPECT_EQ(shown.main.TextOf(1), u"typed");
}

// Four controls, one in each kind of container, each with a single character as its content, so a
// field's start position tells which control it came from.
TEST(ContentControls, ControlsInsideContainersAreFoundAgain) {
  const std::string control = Sdt("<w:text/>", Text("v"));
  const std::string body = P("<w:ins w:id=\"1\" w:author=\"a\">" + control + "</w:ins><w:hyperlink>" + control +
                             "</w:hyperlink><w:smartTag w:element=\"x\">" + control + "</w:smartTag>" +
                             "<w:customXml w:element=\"y\">" + control + "</w:customXml>");
  const FieldImport f = ImportControls(body, kForms);
  EXPECT_EQ(f.main.text, u"vvvv\n");
  // A hyperlink is a field while it is read, and no control converts inside a field:
  // its control stays plain content, and the controls after it are still found.
  EXPECT_EQ(f.main.Ids(), (std::vector<uint16_t>{1, 2, 3}));
  std::u16string converted;
  for (const FieldRun& r : f.main.runs) {
    EXPECT_EQ(r.kind, qo::field_kind::kTextInput);
    // Turns the 0-based start into a digit, which works because the text has fewer than ten
    // characters. The result "134" leaves out position 2, the control in the hyperlink.
    converted += std::u16string(1, static_cast<char16_t>(u'0' + r.start));
  }
  EXPECT_EQ(converted, u"134") << "the positions of the converted controls";
}

// The first row is wrapped as a whole, the second row has a wrapped cell and a plain one. Neither
// control lies inside the other, so the decision for one does not affect the other.
TEST(ContentControls, RowAndCellControls) {
  const std::string cell = "<w:tc><w:p>" + Text("c") + "</w:p></w:tc>";
  const std::string body = "<w:tbl>" + Sdt("<w:text/>", "<w:tr>" + cell + "</w:tr>") + "<w:tr>" +
                           Sdt("<w:dropDownList><w:listItem w:displayText=\"c\"/></w:dropDownList>", cell) + cell +
                           "</w:tr></w:tbl><w:p/>";
  // Keep-fields mode keeps both; with form fields only the row's text control converts:
  // a row-level control must be of text type, a cell-level one need not.
  const FieldImport kept = ImportControls(body, kKeep);
  EXPECT_EQ(kept.main.text, u"c\nc\nc\n");
  ASSERT_EQ(kept.main.fields.size(), 2u);
  // The compared prefix includes the NUL after the name, so a longer name starting with the same
  // letters would not pass. The row's control comes first because it opens first.
  EXPECT_EQ(kept.main.fields[0].data.rfind(std::u16string(u"SDTROW\0", 7), 0), 0u);
  EXPECT_EQ(kept.main.fields[1].data.rfind(std::u16string(u"SDTCELL\0", 8), 0), 0u);
  const FieldImport forms = ImportControls(body, kForms);
  EXPECT_EQ(forms.main.text, u"c\nc\nc\n");
  // Both controls have an id here: the row's text control and the drop-down list around the cell
  // of the second row.
  EXPECT_EQ(forms.main.Ids().size(), 2u);
}

// A footer with a kept page-number control.
std::string FooterPackage(const std::string& footer) {
  // The same id rIdF has to stand in the section's footer reference and in the relationship, since
  // that is how the footer part is found.
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
  return Package(Document(P(Text("body")) + "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>"),
                 {{"word/_rels/document.xml.rels", Relationships(Relationship("rIdF", rel, "footer1.xml"))},
                  {"word/footer1.xml", std::string("<w:ftr xmlns:w=\"") + kWordNs + "\">" + footer + "</w:ftr>"}});
}

// The kept control covers "Page ", then the page number becomes a field of its own with id 2, and
// " end" belongs to no field. A kept field therefore need not reach the end of its control's
// content.
TEST(ContentControls, APageNumberEndsAKeptControlEarly) {
  const std::string footer =
      Sdt("<w:docPartObj><w:docPartGallery w:val=\"Page Numbers (Bottom of Page)\"/></w:docPartObj>",
          P(Text("Page ") + Simple("PAGE", "1") + Text(" end")));
  const FieldImport f = ImportFields(FooterPackage(footer), kKeep);
  BlockFields b;
  // The footer is a block of its own, reached through the record of section 0, so the main story's
  // fields do not show it.
  ASSERT_TRUE(SectionBlockFields(f.result.doc, 0, qo::section_record::kDefaultFooterBlock, b));
  EXPECT_EQ(b.text.substr(0, 5), u"Page ");
  ASSERT_GE(b.Ids().size(), 2u);
  EXPECT_EQ(b.TextOf(1), u"Page ") << "the kept field ends at the page number";
  const HostField* kept = b.Find(1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->kind, qo::field_kind::kFieldCode);
  const HostField* page = b.Find(2);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->kind, qo::field_kind::kPageNumber);
  // Ids are handed out in order, so a field reopened for " end" would show up as a run with id 3
  // or higher.
  for (const FieldRun& r : b.runs) EXPECT_LE(r.id, 2u) << "nothing after the page number is in a field";
}

// ---- the decision

// The rule as it reads: every enclosing control of a new form field that is not dropped
// is unkept, and every closed control after the outermost one is looked at again; an
// unkept one stays unkept, since a kept control's capture leaves the form fields inside
// it unmade.
class LiteralDecider {
 public:
  // The mode numbers as Decide uses them: 0 undecided or unkept, 1 kept, 2 form field, 3 inside a
  // kept control, 4 inside a form field, 5 dropped. The kept flag remembers the answer given at
  // first, so a later look can still turn a 3 into a 1.
  struct Rec {
    uint32_t parent;
    uint32_t mode = 0;
    bool kept = false;
    bool open = true;
  };
  // Records are appended in opening order, so a parent always has a lower index than its children.
  // Decide relies on this when it runs through the list once.
  uint32_t Open() {
    recs.push_back({stack.empty() ? qo::kNoControl : stack.back()});
    stack.push_back(static_cast<uint32_t>(recs.size() - 1));
    return stack.back();
  }
  // Needs an open control. The record stays in the list after closing, because a form field opened
  // later under the same outermost control may change its mode.
  void Close() {
    recs[stack.back()].open = false;
    stack.pop_back();
  }
  // Must be called while the control is still open and its parent has been decided: it reads the
  // parent's mode and takes the outermost control from the bottom of the stack.
  void Decide(uint32_t i, bool convertible, bool kept) {
    Rec& r = recs[i];
    r.kept = kept;
    if (r.parent == qo::kNoControl) {
      r.mode = convertible ? 2 : kept ? 1 : 5;
      return;
    }
    const uint32_t pm = recs[r.parent].mode;
    if (pm == 2 || pm == 4) {
      r.mode = 4;
    } else if (convertible) {
      r.mode = 2;
      // Walks up to the root. A dropped ancestor keeps its 5, while a kept one loses its mode,
      // since a form field now lies inside it.
      for (uint32_t a = r.parent; a != qo::kNoControl; a = recs[a].parent) {
        if (recs[a].mode != 5) recs[a].mode = 0;
      }
      const uint32_t outermost = stack.front();
      // Under a dropped outermost control no record can have mode 3: the last branch gives 5 to
      // whatever does not convert, and so on downwards. There is nothing to look at again.
      if (recs[outermost].mode == 5) return;
      // Going upwards in index settles a parent before its children are read. Say a kept group
      // holds a closed control A with a child B, both in mode 3, and then a form field opens in
      // the group: the group becomes 0, A becomes 1 if it was keepable, and B stays 3 under it.
      // Had A not been keepable, it would become 5 and B as well.
      for (uint32_t j = outermost + 1; j < recs.size(); ++j) {
        Rec& x = recs[j];
        // The open records are the new form field and its ancestors, whose modes have just been
        // set above.
        if (x.open) continue;
        const uint32_t parentMode = recs[x.parent].mode;
        if (x.mode == 3) {
          if (parentMode == 5) {
            x.mode = 5;
          } else if (parentMode != 1 && parentMode != 3) {
            x.mode = x.kept ? 1 : 5;
          }
        }
      }
    } else if (pm == 0) {
      // The parent has been unkept, so this control is judged on its own, as if it stood at the
      // top.
      r.mode = kept ? 1 : 5;
    } else if (pm == 1 || pm == 3) {
      r.mode = 3;
    } else {
      r.mode = 5;
    }
  }
  std::vector<Rec> recs;
  std::vector<uint32_t> stack;
};

// Both deciders through the same opening, deciding and closing.
struct TwoDeciders {
  LiteralDecider literal;
  std::vector<qo::ContentControlRecord> records;
  qo::ControlModeDecider linear;

  // The literal decider opens first because the new record takes its parent and index from it. The
  // depth is the stack size after opening, so an outermost control has depth 1. The record has to
  // be in the list before the linear decider is told of its index.
  void Open(bool convertible, bool kept) {
    const uint32_t i = literal.Open();
    qo::ContentControlRecord r;
    r.parent = literal.recs[i].parent;
    r.depth = static_cast<uint32_t>(literal.stack.size());
    r.sequence = i;
    records.push_back(r);
    linear.Open(records, i);
    literal.Decide(i, convertible, kept);
    linear.Decide(records, i, convertible, kept);
  }
  void Close() {
    literal.Close();
    linear.Close(records);
  }
};

TEST(ContentControlDecision, EqualsTheLiteralRuleOnRandomTrees) {
  // The fixed seed makes a failing tree number repeatable from run to run.
  std::mt19937 random(20240229);
  for (int tree = 0; tree < 20000; ++tree) {
    TwoDeciders d;
    const int size = 1 + static_cast<int>(random() % 14);
    for (int n = 0; n < size; ++n) {
      // Close some open controls, never below the outermost more often than not.
      while (!d.literal.stack.empty() && random() % 3 == 0) d.Close();
      // Half of the controls can convert and two thirds can be kept, so kept groups with form
      // fields inside them, the case that triggers the second look, come up often.
      d.Open(random() % 2 == 0, random() % 3 != 0);
    }
    while (!d.literal.stack.empty()) d.Close();
    ASSERT_EQ(d.records.size(), d.literal.recs.size());
    // Modes are compared after the whole tree is closed, since a form field may change the modes
    // of controls that closed long before it.
    for (size_t i = 0; i < d.records.size(); ++i) {
      ASSERT_EQ(d.records[i].mode, d.literal.recs[i].mode) << "tree " << tree << ", control " << i;
    }
  }
}

TEST(ContentControlDecision, ManyFormFieldsUnderOneKeptGroupAreLinear) {
  TwoDeciders big;  // the literal rule is quadratic here: only the linear one runs
  constexpr uint32_t kControls = 20000;
  const uint32_t group = 0;
  big.records.emplace_back();
  big.linear.Open(big.records, group);
  // The group cannot convert but can be kept, so it starts in the kept mode, and the first form
  // field below takes that away.
  big.linear.Decide(big.records, group, false, true);
  for (uint32_t i = 1; i <= kControls; ++i) {
    qo::ContentControlRecord r;
    r.parent = group;
    // One below the group, which matches the depth TwoDeciders::Open would have counted.
    r.depth = 2;
    r.sequence = i;
    big.records.push_back(r);
    big.linear.Open(big.records, i);
    big.linear.Decide(big.records, i, true, true);
    // Closing before the next one opens makes the controls siblings. Left open, they would nest,
    // and the second would lie inside the first form field.
    big.linear.Close(big.records);
  }
  big.linear.Close(big.records);
  EXPECT_EQ(big.records[group].mode, qo::control_mode::kUndecided) << "unkept by its form fields";
  for (uint32_t i = 1; i <= kControls; ++i) ASSERT_EQ(big.records[i].mode, qo::control_mode::kFormField);
  // At most 40000 looks for 20000 controls. The literal rule would look at every closed sibling
  // again for each new form field, close to 200 million times in sum.
  EXPECT_LE(big.linear.Looks(), 2u * kControls) << "each control is looked at again a bounded number of times";
}

TEST(ContentControlDecision, TwentyThousandTextControlsUnderOneKeptGroup) {
  constexpr int kControls = 20000;
  std::string inner;
  for (int i = 0; i < kControls; ++i) inner += P(Sdt("<w:text/>", Text("x")));
  const std::string body = Sdt("<w:group/>", inner);
  const auto began = std::chrono::steady_clock::now();
  // The first import has no settings and is checked by its code alone; the second sets both bits
  // and is the one whose fields are counted.
  const ImportResult r = ImportBlock(Package(Document(body)), nullptr);
  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  qo::StoreU32(settings.data() + ZV_FS_OPTIONS_OFFSET, kForms | kKeep);
  const ImportResult both = ImportBlock(Package(Document(body)), settings.data());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(both.code, 0);
  size_t fields = 0;
  // Adds up the ids block by block, because ids are counted within a block and the main story may
  // take more than one. A group that stayed kept would leave its controls without form fields and
  // the sum would fall short.
  for (const BlockFields& b : MainBlockFields(both.doc)) fields += b.Ids().size();
  EXPECT_EQ(fields, static_cast<size_t>(kControls)) << "every text control a form field, the group unkept";
  // The time covers both imports, including the building of the two packages.
  EXPECT_LT(seconds, 60.0);
}

}  // namespace
}  // namespace zvtest
