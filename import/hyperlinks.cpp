// w:hyperlink and the HYPERLINK field as host links (kind 1 to an address, kind 2 to a
// bookmark) or, in keep-fields mode, kept HYPERLINK fields; GOTOBUTTON in a table of
// contents. Targets stay text: nothing is opened, fetched or looked up.
#include "foundation/vocabulary/bookmarknames.h"
#include "foundation/vocabulary/reltypes.h"
#include "import/import.h"
#include "import/links.h"
#include "import/propertylists.h"
#include "markup/package/uri.h"

namespace qo {

namespace {

consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }
// A relationship type is kept as its vocabulary row, so both spellings, transitional and strict,
// are needed to recognise a hyperlink relationship.
constexpr i32 kHyperlinkT = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"hyperlink"));
constexpr i32 kHyperlinkS = static_cast<i32>(RelationshipTypeRow(kStrictRelationshipBase, u"hyperlink"));
bool IsRelationshipNs(i32 ns) { return ns == static_cast<i32>(kNsR) || ns == static_cast<i32>(kNsStrictR); }

void SkipSpaces(const std::u16string& s, size_t& at) {
  while (at < s.size() && s[at] == u' ') ++at;
}

// A target or location: quoted to the same quote, else to the next space; "\\" is one
// backslash.
std::u16string ReadLinkPart(const std::u16string& s, size_t& at) {
  // The text "C:\\a b" in quotes gives C:\a b, while a single backslash is kept as it stands. A
  // quote that is not closed takes everything to the end of the string.
  std::u16string out;
  char16_t quote = 0;
  if (at < s.size() && (s[at] == u'"' || s[at] == u'\'')) quote = s[at++];
  while (at < s.size()) {
    const char16_t c = s[at];
    if (quote != 0 ? c == quote : c == u' ') break;
    if (c == u'\\' && at + 1 < s.size() && s[at + 1] == u'\\') ++at;
    out.push_back(c);
    ++at;
  }
  if (quote != 0 && at < s.size()) ++at;  // the closing quote
  return out;
}

void AppendQuoted(std::u16string& out, const std::u16string& text) {
  // Works on a copy, because the doubling edits its argument in place and the caller's attribute
  // must stay as read.
  std::u16string t = text;
  DoubleBackslashes(t);
  out += u'"';
  out += t;
  out += u'"';
}

}  // namespace

void DoubleBackslashes(std::u16string& text) {
  // The search resumes two places on, past the pair just made; one place on it would find the
  // inserted backslash's partner again and never end. For a\b the insertion is at 1 and the search
  // goes on at 3.
  for (size_t at = text.find(u'\\'); at != std::u16string::npos; at = text.find(u'\\', at + 2)) {
    text.insert(at, 1, u'\\');
  }
}

HyperlinkArguments ReadHyperlinkArguments(const std::u16string& s) {
  HyperlinkArguments a;
  size_t at = 0;
  SkipSpaces(s, at);
  // A leading backslash starts a switch, so \l "b" alone leaves the target empty and fills only
  // the location.
  if (at < s.size() && s[at] != u'\\') {
    a.target = ReadLinkPart(s, at);
    SkipSpaces(s, at);
  }
  if (at + 1 < s.size() && s[at] == u'\\' && (s[at + 1] == u'l' || s[at + 1] == u'L')) {
    at += 2;
    SkipSpaces(s, at);
    a.location = ReadLinkPart(s, at);
  }
  return a;
}

std::u16string KeptHyperlinkInstruction(const HyperlinkAttributes& a) {
  std::u16string out;
  if (!a.target.empty()) AppendQuoted(out, a.target);
  // Empty values write no switch. Target a with anchor b gives "a" \l "b"; without a target the
  // text starts with the switch's own space.
  const std::pair<const char16_t*, const std::u16string*> switches[] = {
      {u" \\l ", &a.anchor}, {u" \\o ", &a.tooltip}, {u" \\t ", &a.frame}, {u" \\s ", &a.location}};
  for (const auto& [name, value] : switches) {
    if (value->empty()) continue;
    out += name;
    AppendQuoted(out, *value);
  }
  if (!a.history) out += u" \\h";
  return out;
}

// ---- w:hyperlink and the link fields

bool CImport::ResolveLinkTarget(std::u16string& target) const {
  std::u16string base1 = firstBase, base2 = hyperlinkBase;
  // Both records start zeroed, so an empty base is passed on as an empty record instead of being
  // parsed.
  UriRecord b1{}, b2{};
  if (!base1.empty()) ParseUri(base1, b1, kParseBase | kParseBaseIsDirectory);
  if (!base2.empty()) ParseUri(base2, b2, kParseBase | kParseBaseIsDirectory);
  return ResolveRelativeUri(target, base1, b1, base2, b2, 0) != 0;
}

bool CImport::BeginLinkField(u8 kind, const std::u16string& data) {
  // The field must open first: this call clears the pending entry and gives it the id and kind
  // that the data is then stored under. On 0 nothing is added and the content stays plain text.
  if (BeginFieldWithResult(kind, 0) == 0) return false;
  std::u16string terminated = data;
  // The terminator is pushed into the string itself, so the entry's length counts it.
  terminated.push_back(0);
  AddPendingFieldEntry(terminated, field_type::kHyperlink);
  return true;
}

void CImport::MakeTocBookmarkName(std::u16string& name) {
  if (!(importFlags & import_flag::kTocRange)) return;
  std::u16string fresh = TocBookmarkName(tocCounter, currentParagraph.entry);
  // The names are linked while the old one is still in place; the move below overwrites it.
  story->LinkNames(name, fresh);
  name = std::move(fresh);
}

void CImport::OnHyperlink() {
  if (InCommentMode()) {
    PassChildrenOn();
    return;
  }
  // The record is pushed even when no link comes of it, because the end handler installed below
  // finishes a field for each element that gets here. Comment mode returns earlier and so pushes
  // nothing.
  const bool pushed = PushFieldRecord(field_state::kResult);
  FieldRecord& r = *TopField();
  r.flags |= field_flag::kSimple;
  // A link is made only while no host field is current, so a hyperlink inside another field adds
  // just its content.
  if (pushed && fieldId == 0 && !(r.flags & field_flag::kParentKeepCandidate)) MakeHyperlink(r);
  const bool skipped = (r.flags & field_flag::kSuppressed) != 0;
  InstallChildHandlers(skipped ? nullptr : childHandler, AsEndHandler(&CImport::EndFieldElement));
}

void CImport::MakeHyperlink(FieldRecord& r) {
  r.type = field_type::kHyperlink;
  HyperlinkAttributes a;
  bool hasRelationship = false;
  std::u16string relationship;
  // Attributes come in any order, so they are all gathered before anything is decided.
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    const i32 at = c.attributeRow;
    if (IsRelationshipNs(c.namespaceRow)) {
      if (at == Attr(u"id")) {
        hasRelationship = true;
        relationship = c.value;
      }
      continue;
    }
    if (!IsWordNamespace(c.namespaceRow)) continue;
    if (at == Attr(u"anchor")) {
      a.anchor = c.value;
    } else if (at == Attr(u"tooltip")) {
      a.tooltip = c.value;
    } else if (at == Attr(u"tgtFrame")) {
      a.frame = c.value;
    } else if (at == Attr(u"docLocation")) {
      a.location = c.value;
    } else if (at == Attr(u"history")) {
      bool on = false;
      // History is on only when the value parses and says so; an unreadable value counts as off,
      // which a kept field shows as \h.
      a.history = ParseOnOff(c.value, &on) && on;
    }
  }
  if (hasRelationship) {
    // Only an External hyperlink relationship of the current part names a target.
    const RelationshipRecord* rel = nullptr;
    // A relationship id that fails here ends the attempt even when an anchor was given; the anchor
    // is not tried as a bookmark link instead.
    if (!FindRelationship(relationship, rel) || !rel || (rel->type != kHyperlinkT && rel->type != kHyperlinkS) ||
        rel->targetMode != kTargetModeExternal || rel->target.empty()) {
      return;
    }
    a.target = rel->target;
  }
  if ((r.flags & (field_flag::kKept | field_flag::kKeepCandidate)) && IsFieldTypeKept(field_type::kHyperlink)) {
    if (BeginField(field_kind::kFieldCode, 0) == 0) return;
    r.flags |= field_flag::kKept | field_flag::kHandled;
    SerializeKeptField(field_type::kHyperlink, KeptHyperlinkInstruction(a));
    return;
  }
  // From here on the record is an ordinary one, so the keep marks must not outlast the choice of a
  // host link.
  r.flags &= ~(field_flag::kKept | field_flag::kKeepCandidate);
  bool made = false;
  if (a.target.empty()) {
    if (a.anchor.empty()) return;
    // Inside a table of contents the anchor is replaced by the entry's own name, so the
    // reserved-name check applies only outside it.
    if (importFlags & import_flag::kTocRange) {
      MakeTocBookmarkName(a.anchor);
    } else if (IsReservedBookmark(a.anchor) != kReservedNone) {
      return;
    }
    made = BeginLinkField(field_kind::kLocalLink, a.anchor);
  } else {
    // The element's dialect: an anchor joins a target that has no fragment yet.
    std::u16string target = a.target;
    // Target a.htm with anchor b becomes a.htm#b, while a.htm#c keeps its own fragment and the
    // anchor is dropped.
    if (!a.anchor.empty() && target.find(u'#') == std::u16string::npos) target += u"#" + a.anchor;
    if (!ResolveLinkTarget(target)) return;
    made = BeginLinkField(field_kind::kHyperlink, target);
  }
  // Set only once a host field is open; the early returns above leave the record unhandled.
  if (made) r.flags |= field_flag::kHandled;
}

bool CImport::ImportHyperlinkField(const std::u16string& arguments) {
  const FieldRecord* r = TopField();
  // Needs the caller's setting, no current host field and a record already in its result;
  // otherwise false tells the caller that no link was made.
  if (fieldId != 0 || !(settingsFlags & ZV_FS_HYPERLINKS_AS_LINKS) || !r || r->state != field_state::kResult) {
    return false;
  }
  HyperlinkArguments a = ReadHyperlinkArguments(arguments);
  if (a.target.empty()) {
    if (a.location.empty()) return false;
    MakeTocBookmarkName(a.location);
    return BeginLinkField(field_kind::kLocalLink, a.location);
  }
  // The field's dialect: the location always joins the target.
  if (!a.location.empty()) a.target += u"#" + a.location;
  // Resolved after the location is joined, so the fragment goes through resolution with the
  // address.
  if (!ResolveLinkTarget(a.target)) return false;
  return BeginLinkField(field_kind::kHyperlink, a.target);
}

bool CImport::ImportGotoButton(const std::u16string& arguments) {
  if (!(importFlags & import_flag::kTocEntry)) return false;
  const char16_t* p = arguments.c_str();
  std::u16string destination, text;
  // The destination is read only to move past it; the second argument is the text that gets
  // written.
  ReadFieldArgument(p, destination);
  if (ReadFieldArgument(p, text) != 0) OutputText(text.data(), static_cast<i32>(text.size()));
  // False even when text was written, since no field is opened.
  return false;
}

}  // namespace qo
