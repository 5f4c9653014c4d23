// Comments: the comments part read between the main document's two passes into the
// main story's comment records (plain text, author, date), the three extension parts
// that add the thread keys and the UTC date, and the range markers of the main text.
// A comment is read with the main story current, so nothing of it may reach that
// story: its paragraphs write no marks, its runs only collect text, and the field
// stack it shares is emptied at its end.
#include "foundation/errors.h"
#include "import/import.h"
#include "markup/corenames.h"
#include "markup/dates.h"

namespace qo {

namespace {

// Fills the main story's comment records and joins them to the text they belong to. ImportComments
// parses the comments part first, which adds a record for each w:comment and gathers its text in
// commentText, then indexes the records by id and runs the extension parts over them. Later the
// range markers of the main text look a record up by id and store its start and end.
// currentComment has two roles: the record being read during the first parse, and the next record
// expected in the extension parts.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

constexpr u32 kCommentsPass = 14;
constexpr u32 kCommentsExtendedPass = 15;
constexpr u32 kCommentIdsPass = 16;
constexpr u32 kCommentsExtensiblePass = 17;
constexpr u32 kNoStory = 0xFFFFFFFF;

constexpr i32 kW14 = static_cast<i32>(kNsW14);
constexpr i32 kW15 = static_cast<i32>(kNsW15);
constexpr i32 kW16cid = static_cast<i32>(kNsW16cid);
constexpr i32 kW16cex = static_cast<i32>(kNsW16cex);

constexpr char16_t kCarriageReturn = 0x000D;
constexpr char16_t kLineFeed = 0x000A;

bool IsWord(const ElementFrame& f) { return IsWordNamespace(f.namespaceRow); }

bool Is(const ElementFrame& f, i32 ns, i32 row) { return f.namespaceRow == ns && f.elementRow == row; }

// A key of exactly eight hexadecimal digits; 0 otherwise.
u32 ReadKey(const std::u16string& value) {
  // Zero doubles as no key, so a written 00000000 counts as missing too. "0000001F" gives 31,
  // while "1F" is refused for its length.
  u32 key = 0;
  if (value.size() != 8 || !ParseShortHex(value, &key, 8)) return 0;
  return key;
}

// Spaces (U+0020) off both ends.
std::u16string StripSpaces(const std::u16string& s) {
  const size_t first = s.find_first_not_of(u' ');
  // Text of spaces alone ends here; substr would throw on npos.
  if (first == std::u16string::npos) return std::u16string();
  return s.substr(first, s.find_last_not_of(u' ') - first + 1);
}

u64 DateOf(const std::u16string& text, u32 flags) {
  const W3CDTFDate d = W3CDTFDate::FromText(text, flags);
  FILETIME ft{};
  // Zero is the failure value, and the callers take it as no date and leave the record's date
  // alone.
  if (d.IsEmpty() || !d.ToFileTime(&ft, 0)) return 0;
  return FileTimeToU64(ft);
}

}  // namespace

// ---- the parts

void CImport::ImportComments() {
  CheckNoParse();
  const PartEntry& entry = parts[part_entry::kComments];
  Part part;
  if (entry.name.empty() || !OpenPart(entry.name, part)) return;
  std::vector<u8> xml;
  ReadPartBytes(part, xml);
  importFlags |= import_flag::kCommentMode;
  storyKind = kStoryComment;
  ParsePart(xml, kCommentsPass, AsChildHandler(&CImport::OnCommentsRoot));
  storyKind = kNoStory;
  importFlags &= ~import_flag::kCommentMode;
  currentComment = -1;
  std::vector<CommentRecord>& comments = story->comments;
  // Built once parsing is over and the list has stopped growing. It holds positions, not pointers,
  // and emplace keeps the first record when two share an id.
  for (u32 i = 0; i < comments.size(); ++i) {
    commentIndexById.emplace(comments[i].U32(comment_record::kCommentId), i);
  }
  // Also a precondition for the extension parts: their root handler sets currentComment to 0, and
  // TakeCommentByKey then reads that record.
  if (comments.empty()) return;
  struct Extension {
    u32 entry;
    u32 pass;
    void (CImport::*root)();
  };
  // The order counts. The paraId keys come from the comments part, the ids part adds the durableId
  // keys to the records found by them, and the last part is looked up by those; moved ahead of the
  // ids part, it would not be read.
  static constexpr Extension kExtensions[] = {
      {part_entry::kCommentsExtended, kCommentsExtendedPass, &CImport::OnCommentsExRoot},
      {part_entry::kCommentIds, kCommentIdsPass, &CImport::OnCommentsIdsRoot},
      {part_entry::kCommentsExtensible, kCommentsExtensiblePass, &CImport::OnCommentsExtensibleRoot},
  };
  bool idsRead = false;
  for (const Extension& e : kExtensions) {
    // The UTC dates are keyed by durableId, which only the ids part gives.
    if (e.entry == part_entry::kCommentsExtensible && !idsRead) break;
    const PartEntry& p = parts[e.entry];
    Part extension;
    if (p.name.empty() || !OpenPart(p.name, extension)) continue;
    ReadPartBytes(extension, xml);
    ParsePart(xml, e.pass, AsChildHandler(e.root));
    if (e.entry == part_entry::kCommentIds) idsRead = true;
  }
  currentComment = -1;
}

void CImport::OnCommentsRoot() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f) || f.elementRow != Row(u"comments") || (eventFlags & kEventRootAccepted)) return;
  eventFlags |= kEventRootAccepted;
  while (NextAttribute()) {
  }
  InstallChildHandlers(AsChildHandler(&CImport::OnComment), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnComment() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f) || f.elementRow != Row(u"comment")) return;
  commentText.clear();
  StoryBuilder& s = *story;
  s.AddComment();
  currentComment = static_cast<i32>(s.comments.size()) - 1;
  CommentRecord& r = s.comments.back();
  bool idGiven = false;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.attributeRow == Attr(u"author")) {
      const std::u16string name = StripSpaces(a.value);
      // A name that is empty or all spaces gives author 0 and is not interned.
      r.SetU32(comment_record::kAuthorId, name.empty() ? 0 : InternUserName(name));
    } else if (a.attributeRow == Attr(u"date")) {
      if (const u64 date = DateOf(a.value, kW3CDTFLocalText)) r.SetDate(date);
    } else if (a.attributeRow == Attr(u"id")) {
      i32 id = 0;
      if (ParseInteger(a.value, &id)) {
        // A negative id is stored as its unsigned bit pattern; the range markers cast the same
        // way, so -1 still finds its comment.
        r.SetU32(comment_record::kCommentId, static_cast<u32>(id));
        idGiven = true;
      }
    }
  }
  if (!idGiven) {
    // Without an id no range marker can refer to the comment.
    r.Drop();
    return;  // its children are skipped
  }
  InstallChildHandlers(AsChildHandler(&CImport::OnStoryBlockContent), AsEndHandler(&CImport::EndComment));
}

void CImport::EndComment(u32) {
  if (currentComment >= 0) {
    CommentRecord& r = story->comments[static_cast<size_t>(currentComment)];
    const size_t n = commentText.size();
    // The last paragraph's line end comes off: "ab" plus CR LF goes from 4 units to 2. With
    // exactly 2 units the text is one empty paragraph, which keeps its line end so that the
    // comment is not dropped below.
    if (n > 2 && commentText[n - 2] == kCarriageReturn && commentText[n - 1] == kLineFeed) commentText.resize(n - 2);
    if (commentText.empty()) {
      r.Drop();
    } else {
      r.SetU32(comment_record::kTextId, assembly.commentTexts.Intern(commentText));
    }
  }
  commentText.clear();
  currentComment = -1;
  // A comment has no story end to empty the shared field stack: a begin mark left open
  // here would keep the whole main text from being written.
  DiscardOpenFields();
  ResetFormFieldData();
}

// ---- a comment's paragraphs and runs

void CImport::BeginCommentParagraph() {
  // The search key packs the namespace row into the upper 16 bits and the attribute row into the
  // lower. Each paragraph overwrites the key, so the comment ends up with that of its last
  // paragraph carrying a paraId; one that does not read stores 0.
  if (currentComment >= 0 && FindQualifiedAttribute(static_cast<u32>(kW14) << 16 | Attr(u"paraId"))) {
    story->comments[static_cast<size_t>(currentComment)].SetU32(comment_record::kParaId,
                                                                ReadKey(attributeCursor.value));
  }
  InstallChildHandlers(AsChildHandler(&CImport::OnCommentParagraphChild), AsEndHandler(&CImport::EndCommentParagraph));
}

void CImport::OnCommentParagraphChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"r")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnCommentRunChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"hyperlink") || row == Row(u"fldSimple") || row == Row(u"smartTag") ||
             row == Row(u"customXml") || row == Row(u"ins") || row == Row(u"moveTo") || row == Row(u"dir") ||
             row == Row(u"bdo") || row == Row(u"sdtContent")) {
    // Read through: no link, field, revision or direction mark is made for a comment.
    InstallChildHandlers(AsChildHandler(&CImport::OnCommentParagraphChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"sdt")) {
    // Only its w:sdtContent (above) holds text; w:sdtPr is skipped.
    InstallChildHandlers(AsChildHandler(&CImport::OnCommentParagraphChild), &SaxReadingCore::RestoreParentHandler);
  }
  // Properties, markers, deleted and moved-away text and everything else are skipped.
}

void CImport::OnCommentRunChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWord(f)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"t")) {
    // Set just for the inside of w:t and cleared at its end, so white space between other elements
    // is not collected.
    textHandler = AsTextHandler(&CImport::CommentTextHandler);
    InstallChildHandlers(nullptr, static_cast<EndHandler>(&SaxReadingCore::ClearTextHandler));
  } else if (row == Row(u"tab")) {
    AppendCommentChar(host_char::kTab);
  } else if (row == Row(u"noBreakHyphen")) {
    AppendCommentChar(u'-');
  } else if (row == Row(u"fldChar")) {
    OnFieldChar();
  }
  // w:sym, w:br, w:cr, w:softHyphen, drawings and the rest add nothing.
}

void CImport::CommentTextHandler(const char16_t* text, i32 count) {
  const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      // Looks one unit ahead within this call, so a pair split across two calls would be replaced
      // by spaces.
      const bool low = i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      // The low 16 bits of the joined value are those of the code point, which is enough to spot
      // the last two of each plane: D83F DFFE (U+1FFFE) gives 0xFFFE and becomes a space, D83D
      // DE00 gives 0xF600 and passes.
      if (c <= 0xDBFF && low && ((((c & 0x3FF) << 10) | (text[i + 1] & 0x3FF)) & 0xFFFF) < 0xFFFE) {
        AppendCommentChar(c);
        AppendCommentChar(text[i + 1]);
      } else {
        AppendCommentChar(u' ');
      }
      if (low) ++i;
    } else if (c < 0x20) {
      // Other control characters vanish, CR and LF included, so the line ends in commentText are
      // those EndCommentParagraph writes.
      if (c == host_char::kTab) AppendCommentChar(c);
    } else if ((c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF) {
      AppendCommentChar(u' ');
    } else {
      AppendCommentChar(c);
    }
  }
}

void CImport::AppendCommentChar(char16_t ch) { commentText.push_back(ch); }

void CImport::EndCommentParagraph(u32) {
  AppendCommentChar(kCarriageReturn);
  AppendCommentChar(kLineFeed);
}

// ---- the extension parts: each walks the records in order, finding a record by its
// key only when the next one in order does not match

CommentRecord* CImport::TakeCommentByKey(size_t field, u32 key) {
  // currentComment is a cursor. With records A, B, C and entries A, C, B: A matches at the cursor,
  // which moves to B; C is found by search and, being last, sets the cursor to -1; B is then found
  // by search too. A key not found also sets -1, and searching goes on until a hit puts the cursor
  // back.
  std::vector<CommentRecord>& comments = story->comments;
  CommentRecord* r = nullptr;
  if (currentComment >= 0 && comments[static_cast<size_t>(currentComment)].U32(field) == key) {
    r = &comments[static_cast<size_t>(currentComment)];
  } else {
    r = field == comment_record::kDurableId ? story->FindCommentByDurableId(key) : story->FindCommentByParaId(key);
  }
  if (!r) {
    currentComment = -1;
    return nullptr;
  }
  const i32 next = static_cast<i32>(r - comments.data()) + 1;
  currentComment = next < static_cast<i32>(comments.size()) ? next : -1;
  return r;
}

void CImport::AcceptCommentExtensionRoot(i32 ns, i32 row, ChildHandler child) {
  if (!Is(CurrentFrame(), ns, row) || (eventFlags & kEventRootAccepted)) return;
  eventFlags |= kEventRootAccepted;
  currentComment = 0;
  InstallChildHandlers(child, &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnCommentsExRoot() {
  AcceptCommentExtensionRoot(kW15, Row(u"commentsEx"), AsChildHandler(&CImport::OnCommentEx));
}

void CImport::OnCommentEx() {
  if (!Is(CurrentFrame(), kW15, Row(u"commentEx"))) return;
  u32 paraId = 0, parent = 0;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.namespaceRow != kW15) continue;
    if (a.attributeRow == Attr(u"paraId")) paraId = ReadKey(a.value);
    if (a.attributeRow == Attr(u"paraIdParent")) parent = ReadKey(a.value);
  }
  // Zero must not reach the lookup: a comment whose own paraId did not read holds 0 and would
  // match.
  if (paraId == 0) return;
  // A missing paraIdParent stores 0, no parent.
  if (CommentRecord* r = TakeCommentByKey(comment_record::kParaId, paraId)) r->SetU32(comment_record::kParentParaId, parent);
}

void CImport::OnCommentsIdsRoot() {
  AcceptCommentExtensionRoot(kW16cid, Row(u"commentsIds"), AsChildHandler(&CImport::OnCommentId));
}

void CImport::OnCommentId() {
  if (!Is(CurrentFrame(), kW16cid, Row(u"commentId"))) return;
  u32 paraId = 0, durableId = 0;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.namespaceRow != kW16cid) continue;
    if (a.attributeRow == Attr(u"paraId")) paraId = ReadKey(a.value);
    if (a.attributeRow == Attr(u"durableId")) durableId = ReadKey(a.value);
  }
  // The pair is useful only whole: paraId finds the record and durableId is what gets stored.
  if (paraId == 0 || durableId == 0) return;
  if (CommentRecord* r = TakeCommentByKey(comment_record::kParaId, paraId)) r->SetU32(comment_record::kDurableId, durableId);
}

void CImport::OnCommentsExtensibleRoot() {
  AcceptCommentExtensionRoot(kW16cex, Row(u"commentsExtensible"), AsChildHandler(&CImport::OnCommentExtensible));
}

void CImport::OnCommentExtensible() {
  if (!Is(CurrentFrame(), kW16cex, Row(u"commentExtensible"))) return;
  u32 durableId = 0;
  u64 date = 0;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    if (a.namespaceRow != kW16cex) continue;
    if (a.attributeRow == Attr(u"durableId")) durableId = ReadKey(a.value);
    if (a.attributeRow == Attr(u"dateUtc")) date = DateOf(a.value, 0);
  }
  // Without a readable UTC date the one from w:date stays; otherwise it is replaced.
  if (durableId == 0 || date == 0) return;
  if (CommentRecord* r = TakeCommentByKey(comment_record::kDurableId, durableId)) r->SetDate(date);
}

// ---- range markers of the main text

CommentRecord* CImport::FindComment(u32 id) {
  std::vector<CommentRecord>& comments = story->comments;
  const auto at = commentIndexById.find(id);
  // The index is a shortcut and is checked before use: position within the list and id still
  // equal. Otherwise the story searches.
  if (at != commentIndexById.end() && at->second < comments.size() &&
      comments[at->second].U32(comment_record::kCommentId) == id) {
    return &comments[at->second];
  }
  return story->FindCommentById(id);
}

void CImport::OnCommentRangeStart() {
  if (storyKind != kStoryMain) return;
  i32 id = 0;
  if (!FindAttribute(Attr(u"id")) || !ParseInteger(attributeCursor.value, &id)) return;
  CommentRecord* r = FindComment(static_cast<u32>(id));
  if (!r) return;
  // Comes before the text length is read, and also runs for a marker that is then ignored as a
  // repeat.
  FlushCharFormat(flush_kind::kText);
  // The first start wins, and a start after the end is ignored.
  if (r->Flags() & (comment_record::kStartSeen | comment_record::kEndSeen)) return;
  r->SetU32(comment_record::kStart, story->TextLength());
  r->SetU32(comment_record::kFlags, r->Flags() | comment_record::kStartSeen);
}

void CImport::OnCommentRangeEnd() {
  if (storyKind != kStoryMain) return;
  i32 id = 0;
  if (!FindAttribute(Attr(u"id")) || !ParseInteger(attributeCursor.value, &id)) return;
  CommentRecord* r = FindComment(static_cast<u32>(id));
  if (!r) return;
  FlushCharFormat(flush_kind::kText);
  if (r->Flags() & comment_record::kEndSeen) return;
  const u32 end = story->TextLength();
  r->SetU32(comment_record::kEnd, end);
  u32 flags = r->Flags() | comment_record::kEndSeen;
  // A range without characters drops the comment: start 40 and end 40 do, 40 and 41 do not.
  if (r->Start() >= end) flags |= comment_record::kDropped;
  r->SetU32(comment_record::kFlags, flags);
}

}  // namespace qo
