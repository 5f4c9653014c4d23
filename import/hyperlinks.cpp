// w:hyperlink and the HYPERLINK field as host links (kind 1 to an address, kind 2 to a
// bookmark) or, in keep-fields mode, kept HYPERLINK fields; GOTOBUTTON in a table of
// contents. Targets stay text: nothing is opened, fetched or looked up.
#include "import/import.h"
#include "import/links.h"

namespace qo {

namespace {

void SkipSpaces(const std::u16string& s, size_t& at) {
  while (at < s.size() && s[at] == u' ') ++at;
}

// A target or location: quoted to the same quote, else to the next space; "\\" is one
// backslash.
std::u16string ReadLinkPart(const std::u16string& s, size_t& at) {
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
  std::u16string t = text;
  DoubleBackslashes(t);
  out += u'"';
  out += t;
  out += u'"';
}

}  // namespace

void DoubleBackslashes(std::u16string& text) {
  for (size_t at = text.find(u'\\'); at != std::u16string::npos; at = text.find(u'\\', at + 2)) {
    text.insert(at, 1, u'\\');
  }
}

HyperlinkArguments ReadHyperlinkArguments(const std::u16string& s) {
  HyperlinkArguments a;
  size_t at = 0;
  SkipSpaces(s, at);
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

}  // namespace qo
