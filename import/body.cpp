// The content pass of a story: w:document down to the characters of w:t. Content
// controls and revisions go to their readers and pass their content on, fields and
// hyperlinks go to the field readers, bookmarks and editable ranges to theirs and tables
// to the table walk; w:drawing goes to the drawing entry.
#include "foundation/errors.h"
#include "import/import.h"
#include "import/tablemodel.h"
#include "markup/corenames.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// Both forms of the word processing namespace count; elements of other namespaces fail this test
// even when their local names match.
bool IsWord(const ElementFrame& f) {
  return f.namespaceRow == kWordTransitional || f.namespaceRow == kWordStrict;
}

// The row numbers carry meaning: OnInlineContainer adds the direction's row to a character code,
// and OnRunChild tests the break types as 0, 1 and 2. A new entry that shifts the rows needs those
// places changed too.
constexpr const char16_t* kDirections[] = {u"ltr", u"rtl"};
constexpr const char16_t* kBreakTypes[] = {u"column", u"page", u"textWrapping"};
static_assert(IsStrictlySorted(kDirections, 2) && IsStrictlySorted(kBreakTypes, 3));

// The Unicode character that ends the innermost embedding or override; OnDirectionEnd writes it
// for w:dir and w:bdo alike.
constexpr char16_t kPopDirection = 0x202C;
constexpr char16_t kColumnBreak = 0x000E;
constexpr char16_t kSoftHyphen = 0x001F;
constexpr char16_t kHyphen = 0x002D;

}  // namespace

// ---- w:document and w:body

void CImport::OnDocumentChild() {
  // Serves both passes. The prescan takes the body alone; the content pass also reads the page
  // background.
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f)) return;
  if (f.elementRow == Row(u"body")) {
    // Only the first w:body of a pass is read. The flag has to be clear when the content pass
    // starts, or its body would be skipped as a second one.
    if (eventFlags & kEventBodySeen) return;
    eventFlags |= kEventBodySeen;
    if (pass == import_pass::kPrescan) {
      InstallChildHandlers(AsChildHandler(&CImport::PrescanBodyChild), AsEndHandler(&CImport::PrescanStoryEnd));
    } else {
      // Must be known before the first paragraph ends, because OnParagraphEnd compares each
      // paragraph's ordinal with it to find the closing one.
      storyEndOrdinal = mainStoryEndOrdinal;
      InstallChildHandlers(AsChildHandler(&CImport::OnBodyChild), AsEndHandler(&CImport::OnStoryEnd));
    }
  } else if (f.elementRow == Row(u"background") && pass == import_pass::kStory) {
    ShadingSpec& bg = pageBackground;
    InitShadingSpec(bg, kShadingSolid, kColorNoPage, kColorUnset);
    bool colour = false;
    while (NextAttribute()) {
      const AttributeCursor& a = attributeCursor;
      const i32 at = a.attributeRow;
      u32 v = 0;
      if (at == Attr(u"color")) {
        if (ParseValHexRgb(a.value, v)) {
          // Swaps red and blue, as the attribute is written RRGGBB and the host keeps red in the
          // low byte: FF8000 becomes 0x0080FF.
          bg.colour = (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16;
          colour = true;
        } else if (a.value == u"auto") {
          // An automatic colour counts as given, but leaves the colour that InitShadingSpec set.
          colour = true;
        }
      } else if (at == Attr(u"themeColor")) {
        const i32 row = FindThemeColor(a.value);
        bg.themeColor = row < 0 ? kThemeColorNone : static_cast<u32>(row);
      } else if (at == Attr(u"themeShade")) {
        bg.themeShade = ParseHex(a.value, &v, 2) ? v : kThemeShadeUnset;
      } else if (at == Attr(u"themeTint")) {
        bg.themeTint = ParseHex(a.value, &v, 2) ? v : kThemeShadeUnset;
      }
    }
    // With neither a colour nor a known theme colour the element is dropped. No end handler is
    // installed, so the document's page colour is not written.
    if (!colour && bg.themeColor == kThemeColorNone) {
      bg.pattern = kShadingUnknown;
      return;
    }
    if (bg.themeColor != kThemeColorNone) {
      // The theme colour decides; an unresolvable one leaves the element's own value.
      if (!colour) bg.colour = kColorUnset;
    } else {
      // Shade and tint modify a theme colour. Without one they are removed, so that they cannot
      // alter the literal colour.
      bg.themeShade = kThemeShadeUnset;
      bg.themeTint = kThemeShadeUnset;
    }
    // The colour is resolved at the element's end, since a child can still change the pattern.
    InstallChildHandlers(AsChildHandler(&CImport::OnBackgroundChild), AsEndHandler(&CImport::OnBackgroundEnd));
  }
}

// Any child has this effect, whatever its name, and it comes before OnBackgroundEnd resolves the
// colour.
void CImport::OnBackgroundChild() { pageBackground.pattern = kShadingUnknown; }

void CImport::OnBackgroundEnd(u32) {
  u32 colour = ResolveShadingColor(pageBackground, kColorNoPage);
  // A page colour has 24 bits. A larger result is a special value and not a colour, so it becomes
  // the value for no page colour.
  if (colour > 0xFFFFFF) colour = kColorNoPage;
  assembly.docData.SetFixed32(doc_data::kPageColor, colour);
}

void CImport::OnBodyChild() {
  const ElementFrame& f = CurrentFrame();
  // The content pass reads neither element here. Marking them as consumed keeps them from going on
  // to OnBlockContent.
  if (IsWord(f) && (f.elementRow == Row(u"sectPr") || f.elementRow == Row(u"altChunk"))) {
    eventFlags |= kEventConsumed;
    return;
  }
  OnBlockContent();
}

void CImport::OnStoryBlockContent() {
  // Differs from OnBodyChild in that w:sectPr gets no special treatment and goes on to
  // OnBlockContent.
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && f.elementRow == Row(u"altChunk")) {
    eventFlags |= kEventConsumed;
    return;
  }
  OnBlockContent();
}

// A transparent container: its children go back to the handler of its own level.
void CImport::PassChildrenOn() {
  // The handler now in force is installed again one level deeper. A paragraph inside w:customXml
  // inside w:body thus reaches OnBodyChild as if it stood directly in the body, at any depth of
  // nesting.
  InstallChildHandlers(childHandler, &SaxReadingCore::RestoreParentHandler);
}

// Shared by both passes and by block and run level. A true result means the element is dealt with,
// even if its content is skipped; false leaves it to the caller, which tries the revision and
// range markers next.
bool CImport::PassContainerOn(bool blockLevel) {
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f)) return false;
  const i32 row = f.elementRow;
  const bool prescan = pass == import_pass::kPrescan;
  if (row == kRowSdt) {
    if (prescan) {
      PrescanContentControl(blockLevel ? control_level::kBlock : control_level::kRun);
    } else {
      BeginContentControl();
    }
  } else if (row == Row(u"customXml") ||
             (!blockLevel && (row == Row(u"smartTag") || row == Row(u"hyperlink") || row == Row(u"fldSimple")))) {
    // OnInlineContainer takes w:hyperlink and w:fldSimple itself before it asks here, so its links
    // and fields are not reduced to plain containers.
    PassChildrenOn();
  } else if (prescan && IsRevisionElement(row)) {
    // The content pass reads deletions too, except one without an id, which counts as
    // accepted and is skipped.
    const bool deletion = row == Row(u"del") || row == Row(u"moveFrom");
    // Without a handler for its children the deletion's content is passed over, yet the element
    // still counts as consumed below.
    if (!deletion || RevisionIdParses()) PassChildrenOn();
  } else {
    return false;
  }
  eventFlags |= kEventConsumed;
  return true;
}

// Paragraphs and tables are tried first, then containers. What is left can only be a revision, a
// permission or a range marker, or something to ignore.
void CImport::OnBlockContent() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && f.elementRow == Row(u"p")) {
    eventFlags |= kEventConsumed;
    BeginParagraph();
  } else if (IsWord(f) && f.elementRow == Row(u"tbl")) {
    eventFlags |= kEventConsumed;
    BeginTableElement();  // a table that is not taken is skipped whole
  } else if (!PassContainerOn(true)) {
    OnRevisionMarker();
  }
}

// ---- paragraphs

void CImport::BeginParagraph() {
  // Comment paragraphs have a path of their own and must leave before the story's paragraph state
  // is touched.
  if (InCommentMode()) {
    BeginCommentParagraph();
    return;
  }
  paragraphState = 0;
  // Taken at the start tag, before child elements raise the count. OnParagraphEnd needs this
  // number to recognise the story's last paragraph.
  paragraphOrdinal = elementStartCount;
  // OnParagraphEnd calls the paragraph empty if the story's text still has this length.
  paragraphStartLength = story->TextLength();
  if (storyKind == kStoryMain) {
    // The copy comes before the current record is replaced; the old paragraph then ends where the
    // new one begins.
    previousParagraph = currentParagraph;
    previousParagraph.end = story->TextLength();
    currentParagraph = ParagraphPosition{story->TextLength(), 0, 0xFFFFFFFF,
                                         (importFlags & import_flag::kTocRange) ? previousParagraph.entry + 1 : 0};
  }
  if (const TableModel* table = ReadingTable()) {
    // In a cell the paragraph starts from the table style's formats; its own style's
    // lists go on top when its properties close.
    if (!RestoreCellFormats(*table, *this)) {
      paraFormat = defaultParaFormat;
      charFormat = defaultCharFormat;
    }
    // Only the style's number is recorded here. The applied bit stays clear, unlike in the branch
    // outside tables, because the style's formats have not been laid over the cell's yet.
    paraFormat.style = charFormat.style = defaultParagraphStyle;
    paraFormat.flags2 |= 0x1;
  } else {
    // Without a default style, or if applying it fails, the plain default formats stand in, so no
    // format of the paragraph before is carried over.
    if (defaultParagraphStyle != 0 && ApplyParagraphStyle(defaultParagraphStyle)) {
      paraFormat.style = charFormat.style = defaultParagraphStyle;
    } else {
      paraFormat = defaultParaFormat;
      charFormat = defaultCharFormat;
    }
    paragraphState |= para_state::kStyleApplied;
  }
  // The base format of the paragraph: each w:r starts from it. It is stored again once the
  // properties are closed, as they may change it.
  markCharFormat = charFormat;
  SelectFontForChar(1);
  InstallChildHandlers(AsChildHandler(&CImport::OnParagraphChild), AsEndHandler(&CImport::OnParagraphEnd));
}

void CImport::OnParagraphChild() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && f.elementRow == Row(u"pPr")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnParaPropChild), AsEndHandler(&CImport::OnParaPropEnd));
    return;
  }
  // Content can come without any w:pPr before it. The first such child closes the properties, so
  // that numbering and style are settled before any text is stored.
  if (!(paragraphState & para_state::kPropertiesClosed)) CloseParagraphProperties();
  OnInlineContainer();
}

void CImport::OnParaPropEnd(u32) {
  // A w:pPr that follows content finds the properties closed already, and they must not be closed
  // twice.
  if (!(paragraphState & para_state::kPropertiesClosed)) CloseParagraphProperties();
}

void CImport::CloseParagraphProperties() {
  // Numbering and the table's style step can still change the character format, so the base format
  // for runs is copied after them. FinishParagraph runs here, at the end of the properties and not
  // of the text.
  paragraphState |= para_state::kPropertiesClosed;
  ApplyParagraphNumbering();
  ReapplyParagraphStyleInTable();
  SelectFontForChar(1);
  markCharFormat = charFormat;
  FinishParagraph();
}

void CImport::OnParagraphEnd(u32) {
  // A paragraph without children has not closed its properties yet.
  if (!(paragraphState & para_state::kPropertiesClosed)) CloseParagraphProperties();
  StoryBuilder& s = *story;
  const bool empty = s.TextLength() == paragraphStartLength;
  const bool sectionBreak = (importFlags & import_flag::kSectionBreak) != 0;
  // A cell's paragraphs always keep their marks, so no cell loses its end.
  if (!sectionBreak && empty && tableNesting == 0 && !CanOutputText()) {
    // This return writes no mark, so the revisions and the paragraph state have to be closed here
    // as well.
    CloseMarkRevisions(false);
    paragraphState = 0;
    return;
  }
  // At this point the character format is still that of the last run. The mark takes its own run
  // properties if it has any, otherwise the paragraph's base format.
  charFormat = (paragraphState & para_state::kMarkRunProps) ? markOwnCharFormat : markCharFormat;
  SelectFontForChar(1);
  // A revised mark is a line feed under its revisions, never the closing character.
  const bool revised = OpenMarkRevisions();
  const bool last = paragraphOrdinal == storyEndOrdinal && !revised;
  if (sectionBreak) {
    if (s.TextLength() == 0) {
      WriteParagraphMark(last);
    } else if (empty && !(paragraphState & para_state::kKeepMark)) {
      // An empty paragraph that only carries a section break normally adds no mark. If the section
      // before ends at this very length, say both at 120, the new section would hold no character,
      // so a mark is written. The size test also keeps the index from wrapping below zero.
      if (s.sections.size() >= 2 && s.sections[s.sections.size() - 2].end == s.TextLength()) WriteParagraphMark(false);
    } else {
      WriteParagraphMark(false);
    }
    importFlags &= ~import_flag::kParagraphBits;
    ResetParagraphExtension(pendingParagraphFormat);
    EndSection(false);
  } else {
    // In the main story a last paragraph with text gets an ordinary mark; only an empty one may
    // close the story. The other kinds listed here close with their last paragraph either way.
    const bool closingKind = storyKind == kStoryNote || storyKind == kStoryHeaderFooter ||
                             storyKind == kStoryTextBoxMain || storyKind == kStoryTextBoxHeaderFooter ||
                             (storyKind == kStoryMain && empty);
    WriteParagraphMark(last && tableNesting == 0 && closingKind);
  }
  CloseMarkRevisions(revised);
  paragraphState = 0;
}

// ---- paragraph-level content

void CImport::OnInlineContainer() {
  // Also the child handler inside w:dir and w:bdo, so runs, links and further direction containers
  // nest freely in them.
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f)) {
    const i32 row = f.elementRow;
    if (row == Row(u"subDoc") || row == Row(u"customXmlPr") || row == Row(u"smartTagPr")) {
      eventFlags |= kEventConsumed;
      return;
    }
    if (row == Row(u"r")) {
      eventFlags |= kEventConsumed;
      // Each run starts again from the paragraph's format; otherwise the properties of one run
      // would leak into the next.
      charFormat = markCharFormat;
      paragraphState |= para_state::kRunBegun;
      InstallChildHandlers(AsChildHandler(&CImport::OnRunChild), &SaxReadingCore::RestoreParentHandler);
      return;
    }
    if (row == Row(u"dir") || row == Row(u"bdo")) {
      eventFlags |= kEventConsumed;
      // A missing value means ltr. An unknown word gives a negative row: no mark is written, but
      // the content is still read.
      i32 which = 0;
      if (FindAttribute(kAttrVal)) which = FindKeywordN(attributeCursor.value, kDirections, 2, false);
      bool written = false;
      if (which >= 0 && CanOutputText()) {
        // w:dir gives the embeddings U+202A and U+202B, w:bdo the overrides U+202D and U+202E. For
        // w:bdo with rtl the row is 1, and 0x202D + 1 is 0x202E.
        const char16_t mark = row == Row(u"dir") ? static_cast<char16_t>(0x202A + which)
                                                 : static_cast<char16_t>(0x202D + which);
        AppendStoryChar(mark, 0);
        written = true;
      }
      // One entry for each depth, so nested containers do not disturb each other. It is assigned
      // even when no mark was written, which replaces what an earlier element at the same depth
      // left.
      if (depth >= directionMarks.size()) directionMarks.resize(depth + 1);
      directionMarks[depth] = written;
      InstallChildHandlers(AsChildHandler(&CImport::OnInlineContainer), AsEndHandler(&CImport::OnDirectionEnd));
      return;
    }
    if (row == Row(u"fldSimple")) {
      eventFlags |= kEventConsumed;
      OnSimpleField();
      return;
    }
    if (row == Row(u"hyperlink")) {
      eventFlags |= kEventConsumed;
      OnHyperlink();
      return;
    }
    if (PassContainerOn(false)) return;
  }
  OnRevisionMarker();
}

void CImport::OnDirectionEnd(u32 atDepth) {
  // The entry for this depth tells whether an opening mark went out; a pop without one would end
  // some outer direction.
  if (atDepth < directionMarks.size() && directionMarks[atDepth] && CanOutputText()) {
    AppendStoryChar(kPopDirection, 0);
  }
}

// Proofing marks are skipped; in comment mode the markers are too.
void CImport::OnRevisionMarker() {
  const ElementFrame& f = CurrentFrame();
  if (IsWord(f) && IsRevisionElement(f.elementRow)) {
    BeginRunRevision(f.elementRow);
    return;
  }
  if (IsWord(f) && (f.elementRow == Row(u"permStart") || f.elementRow == Row(u"permEnd"))) {
    // Set before the test for comment mode, so a marker that is skipped there still counts as
    // handled.
    eventFlags |= kEventConsumed;
    if (InCommentMode()) return;
    if (f.elementRow == Row(u"permStart")) {
      OnPermStart();
    } else {
      OnPermEnd();
    }
    return;
  }
  // Set for whatever is neither a revision nor a permission, even when OnRangeMarker then consumes
  // it.
  eventFlags |= kEventPassedOn;
  OnRangeMarker();
}

void CImport::OnRangeMarker() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"commentRangeStart") || row == Row(u"commentRangeEnd")) {
    eventFlags |= kEventConsumed;
    if (InCommentMode()) return;
    if (row == Row(u"commentRangeStart")) {
      OnCommentRangeStart();
    } else {
      OnCommentRangeEnd();
    }
    return;
  }
  if (row != Row(u"bookmarkStart") && row != Row(u"bookmarkEnd")) return;
  eventFlags |= kEventConsumed;
  if (InCommentMode()) return;
  if (row == Row(u"bookmarkStart")) {
    OnBookmarkStart();
  } else {
    OnBookmarkEnd();
  }
}

// ---- runs

void CImport::OnRunChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"rPr")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnRunPropChild), AsEndHandler(&CImport::OnRunPropEnd));
  } else if (row == Row(u"t") || (row == Row(u"delText") && DeletedTextOpen())) {
    // Where output is off no text handler is installed, so the characters are not even collected.
    if (!CanOutputText()) return;
    // Only the characters inside this element count as text. Its end clears the handler, which
    // keeps white space between elements out of the story.
    textHandler = AsTextHandler(&CImport::OutputText);
    InstallChildHandlers(nullptr, static_cast<EndHandler>(&SaxReadingCore::ClearTextHandler));
  } else if (row == Row(u"tab")) {
    AppendControlChar(host_char::kTab);
  } else if (row == Row(u"cr")) {
    AppendControlChar(host_char::kLineBreak);
  } else if (row == Row(u"br")) {
    // A missing type is a line break. An unknown word gives a negative row, matches none of the
    // tests below and writes nothing.
    i32 type = 2;  // textWrapping
    if (FindAttribute(Attr(u"type"))) type = FindKeywordN(attributeCursor.value, kBreakTypes, 3, false);
    if (type == 0) AppendControlChar(kColumnBreak);
    if (type == 1) AppendControlChar(host_char::kPageBreak);
    if (type == 2) AppendControlChar(host_char::kLineBreak);
    if (type == 0 || type == 1) UpdateTextAreaWidth();
  } else if (row == Row(u"softHyphen")) {
    AppendControlChar(kSoftHyphen);
  } else if (row == Row(u"noBreakHyphen")) {
    const char16_t hyphen = kHyphen;
    // Goes out as text and not as a control character, so it gets the font choice that OutputText
    // makes for each character.
    OutputText(&hyphen, 1);
  } else if (row == Row(u"sym")) {
    u32 ch = 0;
    std::u16string font;
    while (NextAttribute()) {
      if (attributeCursor.attributeRow == Attr(u"char")) ParseHex(attributeCursor.value, &ch, 4);
      if (attributeCursor.attributeRow == Attr(u"font")) font = attributeCursor.value;
    }
    // Both attributes are needed: a character code without its font does not say which symbol is
    // meant.
    if (ch != 0 && !font.empty()) OutputSymbolChar(static_cast<char16_t>(ch), fontList.FindOrAddFont(font), 0, false);
  } else if (row == Row(u"footnoteReference")) {
    OnNoteReference();
  } else if (row == Row(u"footnoteRef")) {
    story->MarkLeadingText();
  } else if (row == Row(u"fldChar")) {
    OnFieldChar();
  } else if (row == Row(u"instrText") || row == Row(u"delInstrText")) {
    OnInstrText();
  } else if (row == Row(u"pgNum")) {
    ImportPageNumberField(0, false, true);
  } else if (row == Row(u"drawing")) {
    // The checks for output stand at the start of drawings, pictures and objects, so in a
    // suppressed place none of their content is read.
    if (CanOutputText()) {
      InstallChildHandlers(AsChildHandler(&CImport::OnDrawingChild), AsEndHandler(&CImport::OnDrawingEnd));
    }
  } else if (row == Row(u"pict")) {
    if (CanOutputText()) OnPictStart();
  } else if (row == Row(u"object")) {
    if (CanOutputText()) OnObjectStart();
  }
  // Everything else (notes, w:delText outside deletions ...) is skipped.
}

// The font is chosen once all of the run's properties are known, as any of them may have changed
// the candidates.
void CImport::OnRunPropEnd(u32) { SelectFontForChar(1); }

void CImport::OutputText(const char16_t* text, i32 count) {
  if (count <= 0 || !CanOutputText()) return;
  InsertFormFieldPlaceholder();
  std::u16string& out = story->text;
  // Nothing but the choices changes the run or the selection within one text: once an
  // ASCII character settled the selection, the ASCII characters after it keep it and
  // are stored a stretch at a time.
  bool settled = false;
  auto store = [&](char16_t ch) {
    // A character from 0x80 up always chooses its font again. What the call returns decides
    // whether plain ASCII after it may skip the choice.
    if (!settled || ch >= 0x80) settled = SelectFontSettling(ch);
    out.push_back(ch);
  };
  auto plainAscii = [](char16_t ch) { return ch >= 0x20 && ch < 0x80; };  // stored as they are
  const size_t n = static_cast<size_t>(count);
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (settled && plainAscii(c)) {
      // One by one: appending each stretch whole measured 4 MB more peak memory.
      for (; i < n && plainAscii(text[i]); ++i) out.push_back(text[i]);
      // The outer loop steps on by itself. If the stretch ends at index 3, i goes back to 2 here
      // and the next round looks at 3.
      --i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      const bool next = i + 1 < n;
      const char16_t d = next ? text[i + 1] : 0;
      const bool low = next && d >= 0xDC00 && d <= 0xDFFF;
      // Accepts a high unit followed by a low one, except for the last two code points of a plane,
      // which are no characters. D83F DFFE gives 0xFC00 | 0x3FE = 0xFFFE and is refused. The
      // missing 0x10000 does not matter, as only the low 16 bits are compared.
      if (c <= 0xDBFF && low && ((((c & 0x3FF) << 10) | (d & 0x3FF)) & 0xFFFF) < 0xFFFE) {
        store(c);
        store(d);
      } else {
        store(u' ');
      }
      // The low unit goes with its partner, so a refused pair leaves one space and not two. After
      // a high unit that stands alone, the next character is kept.
      if (low) ++i;
    } else if (c < 0x20) {
      // Other control characters are dropped without a space in their place.
      if (c == host_char::kTab) store(c);
    } else if ((c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF) {
      store(u' ');
    } else {
      store(c);
    }
  }
  FlushCharFormat(0);
}

void CImport::UpdateTextAreaWidth() {
  importFlags &= ~import_flag::kUnequalColumns;
  const SectionRecord* s = CurrentSection();
  // Signed 64-bit arithmetic lets margins wider than the page give a negative width, which is then
  // set to 0, instead of wrapping round.
  i64 w = 0;
  if (s) {
    w = static_cast<i64>(s->pageWidth) - s->left - s->right;
  } else {
    const CDocData& d = assembly.docData;
    w = static_cast<i64>(d.Fixed32(doc_data::kPageWidth)) - d.Fixed16(doc_data::kMargins) -
        d.Fixed16(doc_data::kMargins + 4);
  }
  if (w < 0) w = 0;
  i64 width = w;
  // The gaps lie between the columns, one fewer than there are columns: 9000 wide with two columns
  // and a gap of 720 gives (9000 - 720) / 2 = 4140. The count must not be 0, so callers test for
  // more than one.
  auto columns = [&](u32 count, i64 spacing) { return (w - (static_cast<i64>(count) - 1) * spacing) / count; };
  if (storyKind == kStoryMain && s && s->columnCount != 1) {
    if (!(s->sectionFlags & section_props::kEqualWidth)) {
      importFlags |= import_flag::kUnequalColumns;
      // Columns of different widths have no common width; the first one is used and the flag tells
      // that it does not hold for the others.
      width = s->columnCount > 0 ? static_cast<i64>(s->columnWidths[0]) : 0;
    } else if (s->columnCount > 1) {
      width = columns(s->columnCount, s->columnGaps[0]);
    }
  } else if (storyKind == kStoryNote && s && s->footnoteColumns > 1) {
    width = columns(s->footnoteColumns, s->columnGaps[0]);
  } else if (storyKind == kStoryTextBoxMain || storyKind == kStoryTextBoxHeaderFooter) {
    // A text box does not take its width from the page. Without a shape it stays 0; with one,
    // ComputeTextArea has to run before the width is read.
    width = 0;
    if (textFrameShape) {
      CFIShape::ComputeTextArea(*textFrameShape, static_cast<i32>(screenDpi));
      width = textFrameShape->textWidth;
    }
  }
  // Wide gaps can push a column below zero: 1000 with three columns and gaps of 720 gives -146,
  // stored as 0. The upper bound makes the value fit the 32-bit field.
  textAreaWidth = static_cast<i32>(std::clamp<i64>(width, 0, 0x7FFFFFFF));
}

}  // namespace qo
