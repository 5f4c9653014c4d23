// The SAX reader over expat: names, attributes, text, encodings, refusals and stops.
#include "platform/saxreader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[12];
      snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// Writes every event as one line; can fail at a chosen event.
class Recorder : public qo::SaxContentHandler, public qo::SaxErrorHandler {
 public:
  // One object serves as both handlers, so a fatal error is placed in the same sequence as the
  // content events.
  std::vector<std::string> events;
  std::vector<HRESULT> errors;
  std::string failAt;  // an event line that returns E_FAIL

  // The line is recorded before the failure is returned, so the event that stops the parse is
  // itself the last one in the list. With failAt left empty nothing fails, as no event line is
  // empty.
  HRESULT Log(std::string line) {
    // The comparison has to come before the move, which may leave line empty.
    bool fail = line == failAt;
    events.push_back(std::move(line));
    return fail ? E_FAIL : S_OK;
  }
  // The form is {uri}local|qName. A namespace declaration has neither URI nor local name and so
  // reads {}|xmlns:w.
  static std::string Name(const qo::SaxName& n) {
    std::string s = "{";
    s.append(Narrow(n.uri)).append("}").append(Narrow(n.localName)).append("|");
    return s.append(Narrow(n.qName));
  }
  HRESULT StartDocument() override { return Log("startDocument"); }
  HRESULT EndDocument() override { return Log("endDocument"); }
  HRESULT StartElement(const qo::SaxName& name, const qo::SaxAttributes& atts) override {
    std::string line = "start ";
    line.append(Name(name));
    for (size_t i = 0; i < atts.Count(); ++i) {
      qo::SaxName an;
      std::u16string_view v;
      EXPECT_TRUE(atts.GetName(i, an));
      EXPECT_TRUE(atts.GetValue(i, v));
      line.append(" ").append(Name(an)).append("=").append(Narrow(v));
    }
    // Asking one past the last attribute must be refused. Handlers may loop until GetName returns
    // false, as Seen does further down.
    qo::SaxName dummy;
    EXPECT_FALSE(atts.GetName(atts.Count(), dummy));
    return Log(line);
  }
  HRESULT EndElement(const qo::SaxName& name) override { return Log("end " + Name(name)); }
  HRESULT Characters(const char16_t* chars, size_t count) override {
    // The reader must not report empty text.
    EXPECT_GT(count, 0u);
    return Log("text " + Narrow(std::u16string_view(chars, count)));
  }
  HRESULT ProcessingInstruction(std::u16string_view t, std::u16string_view d) override {
    return Log("pi " + Narrow(t) + " " + Narrow(d));
  }
  HRESULT Comment(std::u16string_view t) override { return Log("comment " + Narrow(t)); }
  HRESULT FatalError(const qo::SaxError& e) override {
    errors.push_back(e.code);
    events.push_back("fatal");
    // Returning S_OK does not hide the error: Parse is still expected to return the code that was
    // reported.
    return S_OK;
  }
};

// Uses a new reader for every call, so nothing carries over between documents. The Recorder does
// keep its lists, so a test that parses twice must reset it.
HRESULT ParseBytes(Recorder& r, const std::string& xml) {
  qo::SaxReader reader;
  reader.SetContentHandler(&r);
  reader.SetErrorHandler(&r);
  return reader.Parse(xml.data(), xml.size());
}

// Nested(2) is <e><e></e></e>, so depth is the number of elements open at once.
std::string Nested(int depth) {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<e>";
  for (int i = 0; i < depth; ++i) xml += "</e>";
  return xml;
}

TEST(SaxReader, NamesAttributesAndDeclarations) {
  Recorder r;
  const std::string xml =
      "<w:document xmlns:w='urn:w' a='1' xmlns='urn:d' w:b='2'><body c='3'/><x:y xmlns:x=''/>"
      "</w:document>";
  // An undeclaring xmlns:x="" is not allowed in XML 1.0 namespaces, so x:y fails.
  EXPECT_EQ(ParseBytes(r, xml), qo::kSaxMalformed);
  r = Recorder();
  const std::string good =
      "<w:document xmlns:w='urn:w' a='1' xmlns='urn:d' w:b='2'><body c='3'/><n xmlns=''/>"
      "</w:document>";
  ASSERT_EQ(ParseBytes(r, good), S_OK);
  // Declarations are listed among the attributes in written order. The default namespace covers
  // elements even when declared on the element itself, but not the unprefixed attributes a and c.
  // On n, xmlns='' takes it away again.
  std::vector<std::string> expected = {
      "startDocument",
      "start {urn:w}document|w:document {}|xmlns:w=urn:w {}|xmlns=urn:d {}a|a=1 {urn:w}b|w:b=2",
      "start {urn:d}body|body {}c|c=3",
      "end {urn:d}body|body",
      "start {}n|n {}|xmlns=",
      "end {}n|n",
      "end {urn:w}document|w:document",
      "endDocument"};
  EXPECT_EQ(r.events, expected);
}

TEST(SaxReader, TextIsCoalescedAndNormalised) {
  Recorder r;
  // The entity, the line break turned from \r\n into \n, the CDATA section and the character
  // reference must all arrive in one text event. The element b ends that run, so "tail" is a
  // second one.
  ASSERT_EQ(ParseBytes(r, "<a>a&amp;b\r\nc<![CDATA[<d>]]>&#x1F600;<b/>tail</a>"), S_OK);
  std::vector<std::string> expected = {"startDocument", "start {}a|a",
                                       "text a&b\nc<d>\\uD83D\\uDE00", "start {}b|b",
                                       "end {}b|b", "text tail", "end {}a|a", "endDocument"};
  EXPECT_EQ(r.events, expected);
}

TEST(SaxReader, EncodingsParseTheSame) {
  // The same content as the undeclared UTF-8 text in plain. The XML declaration raises no event,
  // so every variant must give an identical list.
  const std::u16string doc = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><p q=\"\u00E9\">x\u20ACy</p>";
  Recorder plain;
  ASSERT_EQ(ParseBytes(plain, "<p q=\"\xC3\xA9\">x\xE2\x82\xAC" "y</p>"), S_OK);

  Recorder utf8Bom;
  ASSERT_EQ(ParseBytes(utf8Bom, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                "<p q=\"\xC3\xA9\">x\xE2\x82\xAC" "y</p>"),
            S_OK);
  EXPECT_EQ(utf8Bom.events, plain.events);

  std::string utf16le = "\xFF\xFE";
  // Low byte first: U+20AC is written as AC 20. The loop for the other byte order writes 20 AC.
  for (char16_t c : doc) {
    utf16le.push_back(static_cast<char>(c & 0xFF));
    utf16le.push_back(static_cast<char>(c >> 8));
  }
  Recorder le;
  ASSERT_EQ(ParseBytes(le, utf16le), S_OK);
  EXPECT_EQ(le.events, plain.events);

  std::string utf16be = "\xFE\xFF";
  for (char16_t c : doc) {
    utf16be.push_back(static_cast<char>(c >> 8));
    utf16be.push_back(static_cast<char>(c & 0xFF));
  }
  Recorder be;
  ASSERT_EQ(ParseBytes(be, utf16be), S_OK);
  EXPECT_EQ(be.events, plain.events);

  Recorder bom;
  qo::SaxReader bomReader;
  bomReader.SetContentHandler(&bom);
  // The byte order mark must be dropped and not reported as text or refused, also when the input
  // is already UTF-16 units.
  std::u16string withBom = u"\uFEFF" + doc;
  ASSERT_EQ(bomReader.Parse(std::u16string_view(withBom)), S_OK);
  EXPECT_EQ(bom.events, plain.events);

  Recorder str;
  qo::SaxReader reader;
  // No error handler is set here, so a parse must also work with a content handler alone.
  reader.SetContentHandler(&str);
  ASSERT_EQ(reader.Parse(std::u16string_view(doc)), S_OK);
  EXPECT_EQ(str.events, plain.events);
}

TEST(SaxReader, RefusalsAndSyntaxErrorsAreFatal) {
  struct Case {
    const char* name;
    std::string xml;
    HRESULT expected;
  };
  // Together with the check after the loop, the depth case fixes the limit: 256 nested elements
  // pass and 257 are refused.
  const Case cases[] = {
      {"doctype", "<!DOCTYPE a [<!ENTITY x 'y'>]><a>&x;</a>", qo::kSaxDtdProhibited},
      {"external doctype", "<!DOCTYPE a SYSTEM 'file:///etc/passwd'><a/>", qo::kSaxDtdProhibited},
      {"depth 257", Nested(257), qo::kSaxTooDeep},
      {"unclosed", "<a><b></a>", qo::kSaxMalformed},
      {"unbound prefix", "<x:a/>", qo::kSaxMalformed},
      {"two roots", "<a/><b/>", qo::kSaxMalformed},
      {"undefined entity", "<a>&nbsp;</a>", qo::kSaxMalformed},
      {"duplicate attribute", "<a b='1' b='2'/>", qo::kSaxMalformed},
      {"empty", "", qo::kSaxMalformed},
      {"unknown encoding", "<?xml version='1.0' encoding='windows-1252'?><a/>", qo::kSaxMalformed},
  };
  for (const Case& c : cases) {
    Recorder r;
    EXPECT_EQ(ParseBytes(r, c.xml), c.expected) << c.name;
    // Each failure is reported exactly once, with the code that Parse returns. This is an ASSERT
    // because the next line reads the first entry.
    ASSERT_EQ(r.errors.size(), 1u) << c.name;
    EXPECT_EQ(r.errors[0], c.expected) << c.name;
    EXPECT_EQ(r.events.back(), "fatal") << c.name;
  }
  Recorder deep;
  EXPECT_EQ(ParseBytes(deep, Nested(256)), S_OK);
  EXPECT_TRUE(deep.errors.empty());
}

// The reader's UTF-8 decoder relies on expat refusing ill-formed input: no substitute
// character may ever reach a handler.
TEST(SaxReader, IllFormedUtf8IsRefusedNotSubstituted) {
  struct Case {
    const char* name;
    std::string xml;
  };
  // C0 AF spells '/' in two bytes where one is enough, ED A0 80 would be the surrogate U+D800, and
  // F4 90 80 80 would be U+110000. E2 82 needs a third byte but meets 'y'.
  const Case cases[] = {
      {"overlong slash", "<a>x\xC0\xAFy</a>"},
      {"encoded surrogate", "<a>x\xED\xA0\x80y</a>"},
      {"above U+10FFFF", "<a>x\xF4\x90\x80\x80y</a>"},
      {"cut short", "<a>x\xE2\x82y</a>"},
      {"stray continuation", "<a b='\x80'/>"},
      {"bad byte in a name", "<a\xFF/>"},
  };
  for (const Case& c : cases) {
    Recorder r;
    EXPECT_EQ(ParseBytes(r, c.xml), qo::kSaxMalformed) << c.name;
    for (const std::string& e : r.events) EXPECT_EQ(e.find("\\uFFFD"), std::string::npos) << c.name << ": " << e;
  }
}

TEST(SaxReader, NoEventAfterAStop) {
  struct Case {
    const char* failAt;
    const char* lastEvent;
  };
  // In each case the failing event must also be the last one. The document holds b twice, so a
  // reader that went on after the first would add lines and be caught.
  const Case cases[] = {
      {"start {}b|b", "start {}b|b"},
      {"text x", "text x"},
      {"end {}b|b", "end {}b|b"},
      {"startDocument", "startDocument"},
      {"comment c", "comment c"},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.failAt = c.failAt;
    // Parse returns the handler's own code, not one of the reader's.
    EXPECT_EQ(ParseBytes(r, "<a><!--c--><b/>x<b/></a>"), E_FAIL) << c.failAt;
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back(), c.lastEvent) << c.failAt;
    // A stop asked for by a handler is no document error, so FatalError must not be called.
    EXPECT_TRUE(r.errors.empty()) << c.failAt;
  }
}

// Many names, some long, some in two namespaces, some again after others pushed them
// out of the reader's name slots: every one is split as written.
TEST(SaxReader, ManyNamesSplitAsWrittenEachTime) {
  Recorder r;
  std::string xml = "<root xmlns:p='urn:p' xmlns='urn:d'>";
  std::vector<std::string> expected = {
      "startDocument", "start {urn:d}root|root {}|xmlns:p=urn:p {}|xmlns=urn:d"};
  for (int round = 0; round < 2; ++round) {
    // i % 150 gives 150 local names. Since 150 is a multiple of 2, 3 and 50, i and i + 150 build
    // the same tag, so over both rounds each tag appears four times with many others in between.
    for (int i = 0; i < 300; ++i) {
      std::string local = "n";
      local.append(std::to_string(i % 150));
      if (i % 50 == 7) local.append(300, 'x');  // beyond what the reader keeps
      const bool prefixed = i % 3 == 0;
      // For i = 3 the tag is <p:n3 n3='v'/>, and for i = 2 it is <n2 p:n2='v'/>. Element and
      // attribute prefixes vary independently, so one local name can appear with and without a
      // namespace.
      const std::string q = std::string(prefixed ? "p:" : "").append(local);
      const std::string uri = prefixed ? "urn:p" : "urn:d";
      const std::string attribute = std::string(i % 2 == 0 ? "p:" : "").append(local);
      // The default namespace does not apply to attributes, so an unprefixed one has no URI.
      const std::string attributeUri = i % 2 == 0 ? "urn:p" : "";
      xml.append("<").append(q).append(" ").append(attribute).append("='v'/>");
      std::string start = "start {";
      start.append(uri).append("}").append(local).append("|").append(q);
      start.append(" {").append(attributeUri).append("}").append(local).append("|").append(attribute).append("=v");
      expected.push_back(start);
      std::string end = "end {";
      expected.push_back(end.append(uri).append("}").append(local).append("|").append(q));
    }
  }
  xml += "</root>";
  expected.push_back("end {urn:d}root|root");
  expected.push_back("endDocument");
  ASSERT_EQ(ParseBytes(r, xml), S_OK);
  EXPECT_EQ(r.events, expected);
}

// A handler may cache by the reader's numbers: equal URI numbers, equal URIs, equal
// name numbers, equal names, also when more URIs and names are in use than the reader
// converts and keeps.
TEST(SaxReader, NumbersStandForOneUriAndOneName) {
  struct Seen : qo::SaxContentHandler {
    std::vector<std::pair<std::uint64_t, std::u16string>> uris;
    std::vector<std::pair<std::uint64_t, std::string>> names;
    // Checks that number 0 goes with an empty URI and only with that, and collects the numbered
    // pairs to be compared after the parse.
    void Note(const qo::SaxName& n) {
      EXPECT_TRUE(n.localName.empty() || n.nameId != 0);  // declarations have no number
      if (n.nameId != 0) names.emplace_back(n.nameId, Recorder::Name(n));
      if (n.uri.empty()) {
        EXPECT_EQ(n.uriId, 0u);
      } else {
        EXPECT_NE(n.uriId, 0u);
        // Makes an owned copy of the view, since the pairs are read after the parse has ended.
        uris.emplace_back(n.uriId, std::u16string(n.uri));
      }
    }
    HRESULT StartElement(const qo::SaxName& name, const qo::SaxAttributes& atts) override {
      Note(name);
      qo::SaxName a;
      // Ends at the first index that GetName refuses.
      for (size_t i = 0; atts.GetName(i, a); ++i) Note(a);
      return S_OK;
    }
    HRESULT EndElement(const qo::SaxName& name) override {
      Note(name);
      return S_OK;
    }
  } seen;
  std::string xml = "<root a='1'>";
  // With i = 14 a pass writes <g14/> and then <p2:e xmlns:p2='urn:2' p2:a='1'><f
  // xmlns='urn:2'/></p2:e>. The 200 g names crowd out others, while the 12 URIs return again and
  // again, each through a prefix and as the default.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 200; ++i) {
      const std::string n = std::to_string(i % 12);
      xml.append("<g").append(std::to_string(i)).append("/>");
      xml.append("<p").append(n).append(":e xmlns:p").append(n).append("='urn:").append(n);
      xml.append("' p").append(n).append(":a='1'><f xmlns='urn:").append(n).append("'/></p").append(n).append(":e>");
    }
  }
  xml += "</root>";
  qo::SaxReader reader;
  reader.SetContentHandler(&seen);
  ASSERT_EQ(reader.Parse(xml.data(), xml.size()), S_OK);
  // 600 passes with five URI-bearing names each make 3000. The root, the g elements and the
  // declarations have no URI and are not counted.
  ASSERT_EQ(seen.uris.size(), 3u * 200 * 5);  // e, its attribute, f twice, e again
  // try_emplace keeps the first value seen for a number, so any later pair with that number must
  // match it. The reverse is not required: one URI or name may be given several numbers.
  std::map<std::uint64_t, std::u16string> uris;
  for (const auto& [id, uri] : seen.uris) EXPECT_EQ(Narrow(uris.try_emplace(id, uri).first->second), Narrow(uri));
  std::map<std::uint64_t, std::string> names;
  for (const auto& [id, name] : seen.names) EXPECT_EQ(names.try_emplace(id, name).first->second, name);
  EXPECT_GT(names.size(), 128u);  // the reader had to number some names again
}

TEST(SaxReader, ProcessingInstructionsAndReuse) {
  Recorder r;
  qo::SaxReader reader;
  reader.SetContentHandler(&r);
  reader.SetErrorHandler(&r);
  const std::string bad = "<a>";
  // The unclosed element makes the first parse fail, so the second shows that a reader can be used
  // again after an error with its handlers still set.
  EXPECT_EQ(reader.Parse(bad.data(), bad.size()), qo::kSaxMalformed);
  // Only the events are cleared. A "fatal" line left in the list would break the comparison below.
  r.events.clear();
  const std::string xml = "<?xml version='1.0'?><?mso-app x?><a><?t d?></a>";
  ASSERT_EQ(reader.Parse(xml.data(), xml.size()), S_OK);
  // The XML declaration is not reported as a processing instruction, but the ones before and
  // inside the root are, split into target and data.
  std::vector<std::string> expected = {"startDocument", "pi mso-app x", "start {}a|a",
                                       "pi t d", "end {}a|a", "endDocument"};
  EXPECT_EQ(r.events, expected);
}

}  // namespace
