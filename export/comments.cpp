// The comments parts: comments.xml with the bodies of the comments whose range start the
// main text wrote, and the three parts beside it that thread replies (commentsExtended)
// and give each comment its durable id (commentsIds) and UTC date (commentsExtensible).
#include <unordered_map>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/vocabulary.h"

namespace qo {

namespace {

// Turns the started comments into four parts that refer to each other by paragraph id and durable
// id. WriteCommentParts gathers the records and runs the four writers; the comments part must come
// first, because writing the bodies assigns the paragraph ids the other three look up. Each writer
// opens its part through BeginCommentPart, appends one element per comment it accepts, in writing
// order, and finishes the tree. The id counter, authors and texts are read from the root export,
// and the comment state is cleared at the end.
const char16_t* const kW = NamespaceTable[kNsW].uri;
const char16_t* const kW15 = NamespaceTable[kNsW15].uri;
const char16_t* const kW16cid = NamespaceTable[kNsW16cid].uri;
const char16_t* const kW16cex = NamespaceTable[kNsW16cex].uri;
constexpr std::u16string_view kWordPrefix = u"application/vnd.openxmlformats-officedocument.wordprocessingml.";
constexpr u32 kCommentNamespaces[] = {kNsMc, kNsW14, kNsW15, kNsW16cex, kNsW16cid};
// A prefix named here must be declared on the same root, which the namespace list above takes care
// of; add to both together.
constexpr char16_t kCommentIgnorable[] = u"w14 w15 w16cex w16cid";

consteval u32 WordContentType(std::u16string_view name) {
  // The prefix has 63 characters and the longest name used here 22, so 85 of the 120 places are
  // needed. A name that overran the array would stop the build, because the function runs only at
  // compile time.
  char16_t text[120] = {};
  for (size_t i = 0; i < kWordPrefix.size(); ++i) text[i] = kWordPrefix[i];
  for (size_t i = 0; i < name.size(); ++i) text[kWordPrefix.size() + i] = name[i];
  return ContentTypeRow(std::u16string_view(text, kWordPrefix.size() + name.size()));
}

// One comment whose start the main text wrote, in writing order, and the w14:paraId of
// its last paragraph once comments.xml holds it.
struct StartedComment {
  const exp::CommentRecord* record;
  // Zero means that no body has been written yet, and the later parts leave such a comment out.
  u32 paraId;
};

std::u16string Hex8(u32 value) {
  char16_t text[kIntTextSize];
  FormatHex8(text, value);
  return text;
}

// The record's date with seconds, as local time (still with "Z") or UTC; false when it
// cannot be converted.
bool CommentDate(u64 time, bool local, std::u16string& text) {
  const W3CDTFDate date = W3CDTFDate::FromFileTime(ToFileTime(time), 0, 5);
  return !date.IsEmpty() && FormatW3CDTF(date, text, local ? kW3CDTFToLocal : 0);
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The comment's text as paragraphs of comment, LF ending each; the first paragraph
// holds the annotation reference. Characters XML cannot carry, and the host's own
// marks, become blanks. Returns the last paragraph's paraId.
u32 WriteCommentText(DomNode* comment, std::u16string_view text, u32& counter) {
  size_t i = 0;
  const size_t n = text.size();
  // Reading past the end gives 0, so the end of the text and an embedded zero character both end
  // the comment, and looking one character ahead needs no bounds check.
  auto at = [&](size_t k) -> char16_t { return k < n ? text[k] : u'\0'; };
  u32 paraId = 0;
  for (bool first = true;; first = false) {
    // The counter is raised before use and belongs to the caller, so ids run on from one comment
    // to the next and do not repeat. Empty text still gives one paragraph, and thus a valid id to
    // return.
    paraId = ++counter;
    DomNode* p = AppendElement(comment, ElementRow(u"p"), u"w", kW);
    SetAttribute(*p->element, u"w14:paraId", Hex8(paraId));
    DomNode* run = nullptr;
    if (first) {
      run = AppendElement(p, ElementRow(u"r"), u"w", kW);
      AppendElement(run, ElementRow(u"annotationRef"), u"w", kW);
    }
    if (at(i) == 0) break;
    if (at(i) == u'\n') {
      if (at(++i) == 0) break;
      continue;  // an empty paragraph
    }
    std::u16string pending;
    // Writes the collected text as one element and opens a run only when there is none, so text of
    // the first paragraph shares the run of the annotation reference. The preserve attribute keeps
    // leading and trailing blanks.
    auto flush = [&] {
      if (pending.empty()) return;
      if (!run) run = AppendElement(p, ElementRow(u"r"), u"w", kW);
      DomNode* t = AppendElement(run, ElementRow(u"t"), u"w", kW);
      SetAttribute(*t->element, u"xml:space", u"preserve");
      AppendText(t, pending);
      pending.clear();
    };
    bool last = false;
    // Reads one paragraph. "a", LF, "b" stops at the LF with last unset, so the outer loop opens a
    // second paragraph for "b", where the end of the text sets last.
    for (;;) {
      const char16_t c = at(i);
      if (c == 0) {
        last = true;
        break;
      }
      ++i;
      if (c == u'\n') break;
      // Carriage returns are dropped, so CR LF counts as a single paragraph end.
      if (c == u'\r') continue;
      if (c == u'\t') {
        pending.push_back(c);
      } else if (c == 11) {
        // Text collected so far has to go out before the break, or it would end up after it. The
        // same holds for the hyphen below.
        flush();
        if (!run) run = AppendElement(p, ElementRow(u"r"), u"w", kW);
        DomNode* br = AppendElement(run, ElementRow(u"br"), u"w", kW);
        SetAttribute(*br->element, u"w:type", u"textWrapping");
      } else if (c == 30 || c == 31) {
        flush();
        run = AppendElement(p, ElementRow(u"r"), u"w", kW);
        AppendElement(run, ElementRow(u"softHyphen"), u"w", kW);
      } else if (c < 32) {
        pending.push_back(u' ');
      } else if (IsHigh(c) && IsLow(at(i))) {
        const char16_t low = at(i++);
        // The index already points at the low half. D83D DE00 gives 10000 + F400 + 200 = 1F600 in
        // hex, which is kept. D83F DFFE gives 1FFFE, whose low 16 bits mark a noncharacter, so two
        // blanks replace the two units.
        const u32 cp = 0x10000 + ((static_cast<u32>(c) - 0xD800) << 10) + (low - 0xDC00);
        if ((cp & 0xFFFE) == 0xFFFE) {
          pending.append(u"  ");
        } else {
          pending.push_back(c);
          pending.push_back(low);
        }
      } else if (IsHigh(c) || IsLow(c) || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF) {
        pending.push_back(u' ');
      } else {
        pending.push_back(c);
      }
    }
    // Must come before the test of last, or the text of the final paragraph would be lost.
    flush();
    if (last) break;
  }
  return paraId;
}

std::shared_ptr<CZelDomTree> BeginCommentPart(CExport& x, const char16_t* name, u32 contentType, u32 rootRow,
                                              const char16_t* prefix, const char16_t* uri) {
  auto tree = x.CreatePart(name, contentType, nullptr);
  if (!tree) ThrowGeneralError();
  BeginPartRoot(*tree, rootRow, prefix, uri, kCommentNamespaces, kCommentIgnorable);
  return tree;
}

void WriteCommentsPart(CExport& x, std::vector<StartedComment>& started) {
  auto tree = BeginCommentPart(x, u"/word/comments.xml", WordContentType(u"comments+xml"), ElementRow(u"comments"),
                               u"w", kW);
  for (StartedComment& s : started) {
    const exp::CommentRecord& c = *s.record;
    DomNode* comment = AppendElement(&tree->root, ElementRow(u"comment"), u"w", kW);
    SetAttributeUInt(*comment->element, u"w:id", c.number);
    const CStringTable& authors = x.root->commentAuthors;
    // Author ids count from 1, so 0 or an id beyond the table yields the fixed name. Text ids
    // follow the same rule and fall back to empty text.
    const bool known = c.author >= 1 && c.author <= authors.Count();
    SetAttribute(*comment->element, u"w:author", known ? authors.GetString(c.author) : u"Unknown");
    std::u16string date;
    // A missing or unconvertible time leaves the attribute out and still writes the comment.
    if (c.time != 0 && CommentDate(c.time, true, date)) SetAttribute(*comment->element, u"w:date", date);
    const CStringTable& texts = x.root->commentNames;
    const std::u16string_view text = c.textId >= 1 && c.textId <= texts.Count() ? texts.GetString(c.textId) : u"";
    // Stored back into the caller's list, which is why this writer alone takes it as non-const.
    s.paraId = WriteCommentText(comment, text, x.root->commentParaIdCounter);
  }
  tree->Finish();
}

void WriteCommentsExtendedPart(CExport& x, const std::vector<StartedComment>& started) {
  std::unordered_map<const exp::CommentRecord*, u32> paraIds;
  // The map is filled before any element is written, so a reply finds its parent even if the
  // parent comes later in the list.
  for (const StartedComment& s : started) paraIds[s.record] = s.paraId;
  auto tree = BeginCommentPart(x, u"/word/commentsExtended.xml", WordContentType(u"commentsExtended+xml"),
                               ElementRow(u"commentsEx"), u"w15", kW15);
  for (const StartedComment& s : started) {
    if (s.paraId == 0) continue;
    DomNode* e = AppendElement(&tree->root, ElementRow(u"commentEx"), u"w15", kW15);
    SetAttribute(*e->element, u"w15:paraId", Hex8(s.paraId));
    const auto parent = s.record->parent ? paraIds.find(s.record->parent) : paraIds.end();
    // A reply whose parent was not started gets no parent attribute and stands as a comment of its
    // own.
    if (parent != paraIds.end() && parent->second != 0)
      SetAttribute(*e->element, u"w15:paraIdParent", Hex8(parent->second));
    SetAttribute(*e->element, u"w15:done", u"0");
  }
  tree->Finish();
}

void WriteCommentsIdsPart(CExport& x, const std::vector<StartedComment>& started) {
  auto tree = BeginCommentPart(x, u"/word/commentsIds.xml", WordContentType(u"commentsIds+xml"),
                               ElementRow(u"commentsIds"), u"w16cid", kW16cid);
  for (const StartedComment& s : started) {
    if (s.paraId == 0) continue;
    DomNode* e = AppendElement(&tree->root, ElementRow(u"commentId"), u"w16cid", kW16cid);
    SetAttribute(*e->element, u"w16cid:paraId", Hex8(s.paraId));
    // The comment's number serves as durable id here and in the extensible part, and the two must
    // agree for a date to find its comment.
    SetAttribute(*e->element, u"w16cid:durableId", Hex8(s.record->number));
  }
  tree->Finish();
}

void WriteCommentsExtensiblePart(CExport& x, const std::vector<StartedComment>& started) {
  auto tree = BeginCommentPart(x, u"/word/commentsExtensible.xml", WordContentType(u"commentsExtensible+xml"),
                               ElementRow(u"commentsExtensible"), u"w16cex", kW16cex);
  for (const StartedComment& s : started) {
    std::u16string date;
    // Without a usable date there is nothing to record, so the comment has no entry in this part
    // but keeps those in the others.
    if (s.record->time == 0 || s.paraId == 0 || !CommentDate(s.record->time, false, date)) continue;
    DomNode* e = AppendElement(&tree->root, ElementRow(u"commentExtensible"), u"w16cex", kW16cex);
    SetAttribute(*e->element, u"w16cex:durableId", Hex8(s.record->number));
    SetAttribute(*e->element, u"w16cex:dateUtc", date);
  }
  tree->Finish();
}

}  // namespace

void CExport::WriteCommentParts() {
  // The comment state goes whether or not the parts were written.
  struct ClearScope {
    CExport& x;
    ~ClearScope() {
      x.startedComments.clear();
      x.commentMarkers.clear();
      x.commentRecords.clear();
      x.commentAuthors.Clear();
      x.commentNames.Clear();
    }
  } scope{*this};
  if (startedComments.empty()) return;
  std::vector<StartedComment> started;
  started.reserve(startedComments.size());
  for (const RangeMarker* m : startedComments)
    if (m && m->source) started.push_back({static_cast<const exp::CommentRecord*>(m->source), 0});
  if (started.empty()) return;
  WriteCommentsPart(*this, started);
  WriteCommentsExtendedPart(*this, started);
  WriteCommentsIdsPart(*this, started);
  WriteCommentsExtensiblePart(*this, started);
}

}  // namespace qo
