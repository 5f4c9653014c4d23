// The import's speed on notes, comments, tracked changes and content controls against
// the end-to-end floor of the same package (zv_bench's: every entry inflated once, expat
// with empty handlers over the XML parts, the main document twice). The package is
// written here, with the namespace declarations a word processor puts on every root:
// 5,000 footnotes, each referenced once; 5,000 comments, each with its range, with
// replies threaded through the three comment extension parts; 20,000 tracked changes
// (insertions over two runs, deletions, revised paragraph marks, a few moves and
// inserted rows); and 5,000 content controls of mixed types at run and block level.
//
// usage: zv_bench_notes [ROUNDS [OUT.docx]]   (5 rounds; OUT.docx keeps the package)
// Each time printed is the best of its rounds; the target is at most 2x the floor. The
// import runs with the default options and in keep-fields mode, which keeps the
// controls as captured markup; the capture bytes are those of the keep-fields import.
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "benchkit.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/docdataview.h"
#include "hostdoc/examine/verify.h"
#include "import/entry.h"
#include "zvdocx.h"

namespace zvbench {

// Builds a large annotated document in memory, times its import in two modes and sets both times
// against the floor on the same bytes. NotesPackage writes one unit after another, adding to the
// body and to the footnote and comment parts in the same step so that their ids agree, and counts
// what it wrote. Import runs the library's inner entry point, which takes hooks for statistics.
// After the timing, one more import keeps its document; Imported verifies that and counts what its
// blocks hold, and main prints those counts beside the generated ones.
[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "zv_bench_notes: %s\n", why.c_str());
  std::exit(1);
}

}  // namespace zvbench

namespace {

using namespace zvbench;

// NotesPackage checks its totals against this number, so a change to what a unit contains must
// change that check as well.
constexpr int kUnits = 5000;  // each: a note, a comment, four tracked changes, a control
// Units 0, 50, 100 and so on hold a move, 100 in all.
constexpr int kMoveEvery = 50;
// Must differ from 0, the move's place in the cycle, or a unit would hold both and its count of
// changes would be wrong. Units 25, 75 and so on get the table.
constexpr int kRowAt = 25;  // the unit within each kMoveEvery that holds a table
// Comments 0, 5, 10 and so on open a thread and the four after each are replies: 1,000 threads,
// 4,000 replies.
constexpr int kReplyEvery = 5;
// Matches the cases in MakeControl; 5,000 units give 500 controls of each type.
constexpr int kControlTypes = 10;

// These two strings must stand above the root declarations built from them, as objects in one
// source file are initialised in the order they are defined.
const std::string kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The declarations and the ignorable prefixes a word processor writes on each root.
const std::string kRootNamespaces =
    " xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\""
    " xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:r=\"" + kRel + "\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:w=\"" + kW + "\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\""
    " xmlns:w16cex=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\""
    " xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\""
    " xmlns:w16=\"http://schemas.microsoft.com/office/word/2018/wordml\""
    " xmlns:w16du=\"http://schemas.microsoft.com/office/word/2023/wordml/word16du\""
    " xmlns:w16sdtdh=\"http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash\""
    " xmlns:w16se=\"http://schemas.microsoft.com/office/word/2015/wordml/symex\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
    " xmlns:wpi=\"http://schemas.microsoft.com/office/word/2010/wordprocessingInk\""
    " xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " mc:Ignorable=\"w14 w15 w16se w16cid w16 w16cex w16sdtdh w16du wp14\"";

// Callers index this modulo a literal 4, so the list's length and those expressions must change
// together.
const char* const kAuthors[] = {"Ann Author", "Ben Reviewer", "Cy Editor", "Di Checker"};

// Eight upper-case digits and the terminating null fill the nine characters: 0x1000000A gives
// "1000000A".
std::string Hex8(uint32_t v) {
  char s[9];
  std::snprintf(s, sizeof s, "%08X", v);
  return s;
}

// A date of 2024-01-05 some minutes after 08:00 UTC: neighbouring changes share one,
// as the changes of one sitting do.
std::string Date(int minutes) {
  // Callers pass the unit divided by 8, which runs from 0 to 624 here. The last value gives 10
  // hours and 24 minutes past 08:00: 2024-01-05T18:24:00Z.
  char s[32];
  std::snprintf(s, sizeof s, "2024-01-%02dT%02d:%02d:00Z", 5 + minutes / 1440, 8 + minutes % 1440 / 60 % 24,
                minutes % 60);
  return s;
}

// The root comes with its prefix, which must be among the declared ones for the part to parse with
// namespaces resolved.
std::string Xml(const std::string& root, const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<" + root + kRootNamespaces + ">" + content +
         "</" + root + ">";
}

// Properties must come first inside a run, and the element is left out altogether when there are
// none.
std::string Run(const std::string& inner, const std::string& props = "") {
  return "<w:r>" + (props.empty() ? "" : "<w:rPr>" + props + "</w:rPr>") + inner + "</w:r>";
}
// The text goes in unescaped, so callers must not pass markup characters such as & or <. The space
// attribute keeps blanks at the ends, which most of these texts have.
std::string Text(const std::string& t, const std::string& props = "") {
  return Run("<w:t xml:space=\"preserve\">" + t + "</w:t>", props);
}
// Text inside a deletion uses an element of its own in place of w:t.
std::string DelText(const std::string& t) { return Run("<w:delText xml:space=\"preserve\">" + t + "</w:delText>"); }

// Filled in two ways: NotesPackage counts what it generates, Imported sums what the host
// document's blocks report.
struct Counts {
  int references = 0, comments = 0, revisions = 0, controls = 0;
};

// The attributes of one tracked change; every one has an id of its own.
struct Changes {
  // One object serves the whole package, so ids run on across units from 1 to 20,000.
  int next = 1;
  // The leading space lets the result follow an element name directly. Unit 9 gets the author at 9
  // % 4 = 1 and a date one minute after 08:00, shared with units 8 to 15.
  std::string Attributes(int unit) {
    return " w:id=\"" + std::to_string(next++) + "\" w:author=\"" + kAuthors[unit % 4] + "\" w:date=\"" +
           Date(unit / 8) + "\"";
  }
};

// The control of a unit: its type by the unit's number; blocks come after the unit's
// paragraphs, the others stand in the first paragraph.
struct Control {
  // Says where the markup may stand: a block control wraps whole paragraphs and would be invalid
  // inside one.
  std::string xml;
  bool block = false;
};

// Unit numbers are subtracted from a fixed base, so each control has its own negative id, down to
// -1000004999, still within a signed 32-bit integer.
Control MakeControl(int unit) {
  const std::string id = "<w:id w:val=\"" + std::to_string(-1000000000 - unit) + "\"/>";
  const std::string alias = "<w:alias w:val=\"Field " + std::to_string(unit) + "\"/><w:tag w:val=\"f" +
                            std::to_string(unit) + "\"/>";
  // Fixes the order of properties, end properties and content for all control types.
  const auto sdt = [](const std::string& props, const std::string& content) {
    return "<w:sdt><w:sdtPr>" + props + "</w:sdtPr><w:sdtEndPr/><w:sdtContent>" + content + "</w:sdtContent></w:sdt>";
  };
  // Shared by the drop-down list and the combo box, whose contents below show the display text of
  // one of these items. The first item has an empty value and no display text.
  const std::string items = "<w:listItem w:value=\"\"/><w:listItem w:displayText=\"First\" w:value=\"1\"/>"
                            "<w:listItem w:displayText=\"Second\" w:value=\"2\"/><w:listItem w:displayText=\"Third\" "
                            "w:value=\"3\"/>";
  const std::string para = "<w:p><w:pPr><w:pStyle w:val=\"BodyText\"/></w:pPr>" +
                           Text("Block content of control " + std::to_string(unit)) + "</w:p>";
  // The type repeats every ten units: unit 17 takes case 7 and becomes a block control.
  switch (unit % kControlTypes) {
    case 0:
      // Results with one initialiser leave the block flag at its default of false.
      return {sdt("<w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr>" + alias + id + "<w:text/>",
                  Text("typed value " + std::to_string(unit), "<w:rStyle w:val=\"Strong\"/>"))};
    case 1:
      return {sdt(alias + "<w:lock w:val=\"sdtLocked\"/>" + id, Text("rich ") + Text("content", "<w:i/>"))};
    case 2:
      return {sdt(alias + id + "<w:dropDownList>" + items + "</w:dropDownList>", Text("Second"))};
    case 3:
      return {sdt(alias + id + "<w:comboBox>" + items + "</w:comboBox>", Text("Third"))};
    case 4:
      return {sdt(alias + id +
                      "<w:date w:fullDate=\"2024-03-01T00:00:00Z\"><w:dateFormat w:val=\"M/d/yyyy\"/><w:lid "
                      "w:val=\"en-US\"/><w:storeMappedDataAs w:val=\"dateTime\"/><w:calendar "
                      "w:val=\"gregorian\"/></w:date>",
                  Text("3/1/2024"))};
    case 5:
      // The content is U+2610 in UTF-8, the character named for the unchecked state, and so agrees
      // with the checked value of 0.
      return {sdt(alias + id +
                      "<w14:checkbox><w14:checked w14:val=\"0\"/><w14:checkedState w14:val=\"2612\" "
                      "w14:font=\"MS Gothic\"/><w14:uncheckedState w14:val=\"2610\" "
                      "w14:font=\"MS Gothic\"/></w14:checkbox>",
                  Text("\xE2\x98\x90", "<w:rFonts w:ascii=\"MS Gothic\" w:eastAsia=\"MS Gothic\" w:hAnsi=\"MS "
                                       "Gothic\" w:hint=\"eastAsia\"/>"))};
    case 6:
      // The flag marks the content as prompt text, not as a value someone typed.
      return {sdt(alias + id +
                      "<w:placeholder><w:docPart w:val=\"DefaultPlaceholder_-1854013440\"/></w:placeholder>"
                      "<w:showingPlcHdr/><w:text/>",
                  Text("Click or tap here to enter text.", "<w:rStyle w:val=\"PlaceholderText\"/>"))};
    case 7:
      // The one type without an alias and a tag; it carries a gallery name instead.
      return {sdt(id + "<w:docPartObj><w:docPartGallery w:val=\"Cover Pages\"/><w:docPartUnique/></w:docPartObj>",
                  para),
              true};
    case 8:
      return {sdt(alias + id + "<w15:appearance w15:val=\"tags\"/>", para), true};
    // Takes the remaining case, 9, and gives the function a return on every path.
    default:
      return {sdt(alias + "<w:lock w:val=\"contentLocked\"/>" + id + "<w15:color w:val=\"FF0000\"/><w:text/>",
                  Text("locked value"))};
  }
}

struct Package {
  std::vector<uint8_t> zip;
  Counts counts;
};

// Each unit adds exactly four tracked changes: a paragraph mark, an insertion, a deletion or move
// origin, and then a move destination, another insertion or an inserted row.
Package NotesPackage() {
  Counts n;
  Changes changes;
  std::string body, notes, comments, commentsEx, commentIds, commentsExtensible;
  // The two separator notes take ids -1 and 0. Nothing in the body refers to them and they are not
  // counted.
  notes += "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
           "w:lineRule=\"auto\"/></w:pPr><w:r><w:separator/></w:r></w:p></w:footnote>"
           "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:pPr><w:spacing w:after=\"0\" "
           "w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>";
  for (int i = 0; i < kUnits; ++i) {
    // Footnotes are numbered from 1 because 0 is taken by a separator; comments use the plain
    // index from 0.
    const std::string u = std::to_string(i + 1);
    // Paragraph ids come from separate ranges: 0x10000000 for comments, 0x20000000 for the body
    // with two per unit, 0x30000000 for footnotes. The largest offset is 9,999, so the ranges
    // cannot meet.
    const uint32_t paraId = 0x10000000u + static_cast<uint32_t>(i);
    const bool move = i % kMoveEvery == 0;
    const bool row = i % kMoveEvery == kRowAt;
    // The same name on the origin and the destination is what ties the two halves of a move
    // together.
    const std::string moveName = "move" + std::to_string(100000 + i);

    // The first paragraph: a revised mark, the comment's range over an insertion and a
    // deletion (or the origin of a move), the note reference and the control.
    body += "<w:p w14:paraId=\"" + Hex8(0x20000000u + 2 * static_cast<uint32_t>(i)) +
            "\" w14:textId=\"77777777\" w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00A1B2C3\"><w:pPr><w:rPr>" +
            (i % 2 ? "<w:del" : "<w:ins") + changes.Attributes(i) + "/></w:rPr></w:pPr>";
    // Counted beside the markup it stands for, so that the check after the loop catches a change
    // made to one and not the other.
    n.revisions += 1;
    // The range opens ahead of the insertion and closes after the deletion or move origin, so the
    // comment covers tracked content as well as plain text.
    body += "<w:commentRangeStart w:id=\"" + std::to_string(i) + "\"/>" +
            Text("Paragraph " + u + " opens with some ordinary text, ") + "<w:ins" + changes.Attributes(i) + ">" +
            Text("then inserted ") + Text("words", "<w:b/>") + "</w:ins>" + Text(" and then ");
    n.revisions += 1;
    if (move) {
      // Range markers take ids from 900000 and 950000 upwards, clear of the ids given to the
      // changes themselves. The end marker repeats its start marker's id.
      body += "<w:moveFromRangeStart w:id=\"" + std::to_string(900000 + i) + "\" w:author=\"" + kAuthors[i % 4] +
              "\" w:date=\"" + Date(i / 8) + "\" w:name=\"" + moveName + "\"/><w:moveFrom" + changes.Attributes(i) +
              ">" + Text("a moved sentence. ") + "</w:moveFrom><w:moveFromRangeEnd w:id=\"" +
              std::to_string(900000 + i) + "\"/>";
    } else {
      body += "<w:del" + changes.Attributes(i) + ">" + DelText("some deleted text ") + "</w:del>";
    }
    // Stands for either branch above; the move's destination is counted on its own in the second
    // paragraph.
    n.revisions += 1;
    // The reference run follows the end of the range and carries the same id, which is also the
    // comment's id in the comments part.
    body += Text("under comment " + u) + "<w:commentRangeEnd w:id=\"" + std::to_string(i) + "\"/>" +
            Run("<w:commentReference w:id=\"" + std::to_string(i) + "\"/>", "<w:rStyle w:val=\"CommentReference\"/>");
    n.comments += 1;
    body += Text(", followed by a note") +
            Run("<w:footnoteReference w:id=\"" + u + "\"/>", "<w:rStyle w:val=\"FootnoteReference\"/>");
    n.references += 1;
    const Control control = MakeControl(i);
    n.controls += 1;
    // A run-level control goes in before the full stop, within the open paragraph; a block one
    // waits until the unit's paragraphs are closed.
    if (!control.block) body += Text(" and a control: ") + control.xml;
    body += Text(".") + "</w:p>";

    // The second paragraph: an insertion, or the destination of the move.
    body += "<w:p w14:paraId=\"" + Hex8(0x20000001u + 2 * static_cast<uint32_t>(i)) +
            "\" w14:textId=\"77777777\" w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00A1B2C3\">" +
            Text("A second paragraph of unit " + u + " with ");
    if (move) {
      body += "<w:moveToRangeStart w:id=\"" + std::to_string(950000 + i) + "\" w:author=\"" + kAuthors[i % 4] +
              "\" w:date=\"" + Date(i / 8) + "\" w:name=\"" + moveName + "\"/><w:moveTo" + changes.Attributes(i) +
              ">" + Text("a moved sentence. ") + "</w:moveTo><w:moveToRangeEnd w:id=\"" + std::to_string(950000 + i) +
              "\"/>";
      n.revisions += 1;
    } else if (!row) {
      body += "<w:ins" + changes.Attributes(i) + ">" + Text("an added clause ") + "</w:ins>";
      n.revisions += 1;
    }
    body += Text("to close it.") + "</w:p>";
    if (row) {
      const auto cell = [](const std::string& t) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"4675\" w:type=\"dxa\"/></w:tcPr><w:p>" + Text(t) + "</w:p></w:tc>";
      };
      // The mark sits in the second row's properties, so that row alone is tracked and the header
      // row is ordinary content.
      body += "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
              "<w:tblGrid><w:gridCol w:w=\"4675\"/><w:gridCol w:w=\"4675\"/></w:tblGrid><w:tr>" +
              cell("Name") + cell("Value") + "</w:tr><w:tr><w:trPr><w:ins" + changes.Attributes(i) + "/></w:trPr>" +
              cell("Inserted " + u) + cell(u) + "</w:tr></w:tbl>";
      n.revisions += 1;
    }
    // A sibling of the paragraphs in the body. Table units have numbers ending in 5, and block
    // controls fall on those ending in 7 or 8, so no unit has both.
    if (control.block) body += control.xml;

    // The id repeats the one in the body's reference, giving each note a single reference.
    notes += "<w:footnote w:id=\"" + u + "\"><w:p w14:paraId=\"" + Hex8(0x30000000u + static_cast<uint32_t>(i)) +
             "\" w14:textId=\"77777777\"><w:pPr><w:pStyle w:val=\"FootnoteText\"/></w:pPr>" +
             Run("<w:footnoteRef/>", "<w:rStyle w:val=\"FootnoteReference\"/>") +
             Text(" Note " + u + ": a short explanation citing ") + Text("a cited work", "<w:i/>") + Text(", p. " + u) +
             Text(".") + "</w:p></w:footnote>";

    // One place further round the list than the author of the unit's changes, so a comment comes
    // from someone else: in unit 0 Ann Author edits and Ben Reviewer comments.
    const std::string author = kAuthors[(i + 1) % 4];
    // The comment's paragraph id is the key by which the two parts below refer to it.
    comments += "<w:comment w:id=\"" + std::to_string(i) + "\" w:author=\"" + author + "\" w:date=\"" +
                Date(i / 8) + "\" w:initials=\"" + author.substr(0, 1) + "\"><w:p w14:paraId=\"" + Hex8(paraId) +
                "\" w14:textId=\"77777777\"><w:pPr><w:pStyle w:val=\"CommentText\"/></w:pPr>" +
                Run("<w:annotationRef/>", "<w:rStyle w:val=\"CommentReference\"/>") +
                Text("Comment " + u + ": please check this wording") + Run("<w:tab/>") + Text("again.") +
                "</w:p></w:comment>";
    // A reply names the comment just before it as its parent, so a thread is a chain: comment 7
    // has paragraph id 0x10000007 and parent 0x10000006, which itself answers comment 5.
    const bool reply = i % kReplyEvery != 0;
    commentsEx += "<w15:commentEx w15:paraId=\"" + Hex8(paraId) + "\"" +
                  (reply ? " w15:paraIdParent=\"" + Hex8(paraId - 1) + "\"" : "") + " w15:done=\"0\"/>";
    // Links the paragraph id to a durable id, the only key the extensible part written next uses.
    commentIds += "<w16cid:commentId w16cid:paraId=\"" + Hex8(paraId) + "\" w16cid:durableId=\"" +
                  Hex8(0x40000000u + static_cast<uint32_t>(i)) + "\"/>";
    commentsExtensible += "<w16cex:commentExtensible w16cex:durableId=\"" +
                          Hex8(0x40000000u + static_cast<uint32_t>(i)) + "\" w16cex:dateUtc=\"" + Date(i / 8) + "\"/>";
  }
  // The fourfold total holds for move and table units too. A mismatch stops the program before
  // anything is timed.
  if (n.references != kUnits || n.comments != kUnits || n.revisions != 4 * kUnits || n.controls != kUnits) {
    Die("the generated counts are off");
  }
  // The section properties must be the last child of the body, so they are added after the loop.
  body += "<w:sectPr><w:footnotePr><w:numFmt w:val=\"lowerRoman\"/></w:footnotePr><w:pgSz w:w=\"12240\" "
          "w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
          "w:footer=\"720\" w:gutter=\"0\"/><w:cols w:space=\"720\"/></w:sectPr>";

  const std::string relsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
  const std::string ct = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  // Names are relative to the word folder: the content type override puts the folder in front,
  // while the relationship target is used as it is, relative to the main document.
  struct Part {
    const char* name;
    std::string type, contentType;
  };
  const Part parts[] = {
      {"settings.xml", kRel + "/settings", ct + "settings+xml"},
      {"footnotes.xml", kRel + "/footnotes", ct + "footnotes+xml"},
      {"comments.xml", kRel + "/comments", ct + "comments+xml"},
      {"commentsExtended.xml", "http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
       ct + "commentsExtended+xml"},
      {"commentsIds.xml", "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds",
       ct + "commentsIds+xml"},
      {"commentsExtensible.xml", "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible",
       ct + "commentsExtensible+xml"},
  };
  std::string overrides = "<Override PartName=\"/word/document.xml\" ContentType=\"" + ct + "document.main+xml\"/>";
  std::string rels;
  // Both lists come from the same table, so a part cannot have a content type without a
  // relationship. Its entry in the package below still has to be added by hand.
  for (size_t i = 0; i < std::size(parts); ++i) {
    overrides += "<Override PartName=\"/word/" + std::string(parts[i].name) + "\" ContentType=\"" +
                 parts[i].contentType + "\"/>";
    rels += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + parts[i].type + "\" Target=\"" +
            parts[i].name + "\"/>";
  }
  // The footnote settings name the separator notes by the same ids, -1 and 0, that the footnotes
  // part gives them.
  const std::string settings =
      "<w:trackRevisions/><w:defaultTabStop w:val=\"720\"/><w:characterSpacingControl w:val=\"doNotCompress\"/>"
      "<w:footnotePr><w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/></w:footnotePr><w:compat><w:compatSetting "
      "w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>";
  Package p;
  p.counts = n;
  // The main document's relationships must be in the _rels folder beside it under its own name
  // with .rels added, or its other parts would not be found.
  p.zip = DeflatedZip({
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
       "ContentType=\"application/xml\"/>" +
           overrides + "</Types>"},
      {"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + relsNs +
                          "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                          "/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml", Xml("w:document", "<w:body>" + body + "</w:body>")},
      {"word/_rels/document.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + relsNs + "\">" + rels + "</Relationships>"},
      {"word/settings.xml", Xml("w:settings", settings)},
      {"word/footnotes.xml", Xml("w:footnotes", notes)},
      {"word/comments.xml", Xml("w:comments", comments)},
      {"word/commentsExtended.xml", Xml("w15:commentsEx", commentsEx)},
      {"word/commentsIds.xml", Xml("w16cid:commentsIds", commentIds)},
      {"word/commentsExtensible.xml", Xml("w16cex:commentsExtensible", commentsExtensible)},
  });
  return p;
}

// One import with the option word, its host document kept when `document` is given.
void Import(const std::vector<uint8_t>& zip, uint32_t options, qo::ImportStatistics* statistics = nullptr,
            std::vector<uint8_t>* document = nullptr) {
  ZV_HGLOBAL block = PackageBlock(zip);
  std::vector<uint8_t> settings = ImportSettings(options);
  // Hooks are passed on each run, but the statistics pointer stays null in the timed ones, which
  // ask for no figures.
  qo::ImportHooks hooks;
  hooks.statistics = statistics;
  uint64_t cell = ZV_HOST_FORMAT_VERSION;
  const unsigned code = qo::RunImport(block, ZV_INVALID_HANDLE, nullptr, &cell, settings.data(), nullptr, &hooks);
  // The package block is released whatever the result, before the code is tested.
  ZV_GlobalFree(block);
  if (code != ZV_OK) Die("the import failed with result " + std::to_string(code));
  auto h = reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(cell));
  if (document) {
    // Copied while the block is locked, as the pointer holds only until the unlock; the caller's
    // vector then outlives the handle freed below.
    const auto* bytes = static_cast<const uint8_t*>(ZV_GlobalLock(h));
    document->assign(bytes, bytes + ZV_GlobalSize(h));
    ZV_GlobalUnlock(h);
  }
  ZV_GlobalFree(h);
}

// What the main story's blocks hold of the generated content, after the verifier read
// the whole document without a finding.
Counts Imported(const std::vector<uint8_t>& doc) {
  // Runs before the blocks are read, so that counts are not taken from a damaged document; the
  // first finding is reported and ends the program.
  const auto findings = qo::VerifyHostDocument(doc.data(), doc.size());
  if (!findings.empty()) Die("the host document does not verify: " + findings.front().Text());
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  Counts c;
  // Each value is an offset from the start of the document, and parsing is bounded by the
  // document's end, not by the block's.
  for (size_t at : view.blocks) {
    qo::CBlockReader r;
    r.Parse(doc.data() + at, doc.data() + doc.size(), 0);
    c.references += static_cast<int>(r.noteCount);
    c.comments += static_cast<int>(r.commentCount);
    // Adds up range records, which need not match the number of change elements in the markup one
    // to one. The totals are printed for comparison and not tested.
    c.revisions += static_cast<int>(r.rangeRecordCount);
    c.controls += static_cast<int>(r.fieldDataCount);
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to 1, since Best needs at least one round
  // for a real time.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const Package package = NotesPackage();
  const std::vector<uint8_t>& zip = package.zip;
  // Written before the timing starts, so the file output does not touch the measured rounds.
  if (argc > 2) {
    std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<const char*>(zip.data()),
                                                   static_cast<std::streamsize>(zip.size()));
  }
  uint64_t xmlBytes = 0;
  // Counts each XML part once at its unpacked size, although the floor parses the main document
  // twice.
  for (const Entry& e : ListEntries(zip)) xmlBytes += IsXml(e.name) ? e.uncompressed : 0;

  const double plain = Best(rounds, [&] { Import(zip, 0); });
  const double kept = Best(rounds, [&] { Import(zip, ZV_FS_KEEP_FIELDS); });
  // Read before the floor runs, so the floor's buffers cannot raise the figure. It is a peak for
  // the whole process and so includes generating the package.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double floor = Best(rounds, [&] { Floor(zip, 2); });
  // Once more, for what the import captured and what the host document holds.
  qo::ImportStatistics statistics;
  std::vector<uint8_t> document;
  // Kept out of the timed rounds because gathering figures and copying the document out is extra
  // work.
  Import(zip, ZV_FS_KEEP_FIELDS, &statistics, &document);
  const Counts imported = Imported(document);

  const Counts& made = package.counts;
  std::printf("package          generated: %zu bytes, %.1f MB of XML; %d footnotes, %d comments, %d tracked changes, "
              "%d content controls\n",
              zip.size(), xmlBytes / 1e6, made.references, made.comments, made.revisions, made.controls);
  std::printf("imported         %d note entries, %d comments, %d revision ranges, %d field data entries (keep-fields)\n",
              imported.references, imported.comments, imported.revisions, imported.controls);
  // Both times are divided by the same floor, as the package bytes are the same in both modes.
  std::printf("import           %.3f s (default options), %.3f s (keep-fields, options 0x%08X)\n", plain, kept,
              ZV_FS_KEEP_FIELDS);
  std::printf("floor, two-pass  %.3f s (main document parsed twice)\n", floor);
  std::printf("ratio            %.2fx and %.2fx the two-pass floor (target at most 2x)\n", plain / floor,
              kept / floor);
  // A UTF-16 unit takes two bytes, so 1,000 units print as 2000. The return type is fixed to match
  // the %llu format.
  const auto bytes = [](uint64_t units) { return static_cast<unsigned long long>(2 * units); };
  std::printf("captured markup  %llu bytes (UTF-16, keep-fields): %u notes %llu bytes, %u controls %llu bytes\n",
              bytes(statistics.noteMarkupUnits + statistics.controlMarkupUnits), statistics.noteCaptures,
              bytes(statistics.noteMarkupUnits), statistics.controlCaptures, bytes(statistics.controlMarkupUnits));
  // Linux gives this value in kilobytes, hence the division by 1024.
  std::printf("peak memory      %.1f MB resident after the imports\n", usage.ru_maxrss / 1024.0);
  return 0;
}
