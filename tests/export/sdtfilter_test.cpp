// The property filter of stored content controls: which elements and attributes of a
// stored w:sdt pass, in which namespace they come back, which values are checked or
// normalised, which stored texts cost the control, and the keyword tables it checks with.
#include "export/sdtfilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/exporter.h"
#include "foundation/vocabulary/controlwords.h"
#include "foundation/vocabulary/runwords.h"
#include "foundation/vocabulary/shadingpatterns.h"
#include "foundation/vocabulary/vocabulary.h"
#include "foundation/vocabulary/wordtables.h"

namespace qo {
namespace {

// Transitional and Strict name the same w vocabulary by different URIs. The cases feed in both and
// expect one result.
constexpr const char* kT = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kS = "http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr const char* kW14Uri = "http://schemas.microsoft.com/office/word/2010/wordml";
constexpr const char* kW15Uri = "http://schemas.microsoft.com/office/word/2012/wordml";

// Each byte becomes one UTF-16 unit without decoding, so the test texts have to stay ASCII.
std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::string Narrow(std::u16string_view s) {
  std::string out;
  // A unit outside ASCII turns into a question mark, so it cannot match an expected string by
  // being cut down to its low byte.
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The payload of a stored control's field-data entry: name, NUL, text, NUL, as bytes.
std::vector<u8> Payload(const std::u16string& name, const std::u16string& text, bool closingNul = true) {
  // The NUL is added as a character. Inside a string literal it would end the text when the string
  // is built from a pointer.
  std::u16string units = name + u'\0' + text;
  if (closingNul) units += u'\0';
  std::vector<u8> bytes;
  for (char16_t c : units) {
    // Low byte first: 'S', 0x0053, is stored as 53 00.
    bytes.push_back(static_cast<u8>(c & 0xFF));
    bytes.push_back(static_cast<u8>(c >> 8));
  }
  return bytes;
}

// Copies of what the exporter held after one control, since the exporter itself is gone when
// EncodeBytes returns.
struct Encoded {
  bool ok = false;
  SdtTokenStream tokens;
  u32 type = 0;
  bool cursorAtStart = false;
};

// Runs the filter alone: the exporter gets no document and no file, only a field record whose data
// points into payload. The payload must therefore outlive the call, which it does as the caller's
// object.
Encoded EncodeBytes(const std::vector<u8>& payload, u32 nameLength) {
  ZV_HGLOBAL result = nullptr;
  CExport e(nullptr, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
  // Old tokens are put in on purpose. A successful run must replace them and a refused one must
  // clear them, which StoredTextsThatCostTheControl tests through tokens.empty().
  e.sdtTokens = {1, 2, 3};  // left from an earlier control
  FieldRecord rec;
  rec.data = payload.data();
  // The record gives the same size twice, here in 16-bit units and below in bytes.
  rec.dataLength = static_cast<u32>(payload.size() / 2);
  rec.payloadBytes = static_cast<u32>(payload.size());
  rec.nameLength = nameLength;
  Encoded out;
  out.ok = e.EncodeStoredSdt(0, rec);
  out.tokens = e.sdtTokens;
  out.type = e.sdtType;
  // This has to be settled while the exporter lives, and against its own vector: the copy in
  // out.tokens has another address.
  out.cursorAtStart = e.sdtCursor != nullptr && e.sdtCursor == e.sdtTokens.data();
  return out;
}

// 6 is the length of SDTRUN in units, without its NUL.
Encoded Encode(const std::string& xml) { return EncodeBytes(Payload(u"SDTRUN", Widen(xml)), 6); }

// An independent reading of the token stream: element "p:name(attributes)[children]",
// an attribute "p:name=value", or "p:name" without value; "bad stream" when the stream
// does not keep its shape.
struct Reader {
  // Only a reference is kept, so the token stream must outlive the reader. Once bad is set it is
  // never cleared, and Describe turns it into "bad stream" at the end.
  const SdtTokenStream& t;
  size_t at = 0;
  bool bad = false;

  // Reading past the end gives kEnd and marks the stream bad instead of running over the vector.
  // Loops that wait for kEnd therefore stop on a truncated stream too.
  u16 Next() {
    if (at >= t.size()) {
      bad = true;
      return sdt_token::kEnd;
    }
    return t[at++];
  }
  static std::string Name(const char16_t* local, u16 ns) {
    // A namespace outside the table, or one without a prefix, is printed as its number, so a wrong
    // one is visible in the failure message.
    const char16_t* prefix = ns < kNamespaceRows ? NamespaceTable[ns].prefix : nullptr;
    std::string name = prefix ? Narrow(prefix) : std::to_string(ns);
    name.append(":").append(Narrow(local));
    return name;
  }
  // Reads one element whose kElement mark the caller has already taken, up to and including its
  // own kEnd. Nested elements are read by recursion, each consuming its own end, so the loop here
  // sees only the marks of this level.
  std::string Element() {
    // The row comes before the namespace in the stream; the two declarators are evaluated in that
    // order.
    const u16 row = Next(), ns = Next();
    if (row >= kElementNameRows) bad = true;
    // The test of bad comes first, so a row outside the name table is never used as an index.
    std::string name = bad ? "?" : Name(ElementNameTable[row], ns);
    std::vector<std::string> attributes, children;
    // Attributes and children go into separate lists. Each list keeps the stream's order, but an
    // attribute that follows a child would not show in the result.
    for (u16 token = Next(); !bad && token != sdt_token::kEnd; token = Next()) {
      if (token == sdt_token::kElement) {
        children.push_back(Element());
      } else if (token == sdt_token::kAttribute) {
        const u16 arow = Next(), ans = Next(), length = Next();
        if (arow >= kAttributeNameRows) {
          bad = true;
          break;
        }
        std::string a = Name(AttributeNameTable[arow], ans);
        // kEnd in the place of the length means an attribute without a value, and it also closes
        // the attribute. Otherwise the length counts the NUL: "Ab" is stored as 3, A, b, 0, kEnd.
        if (length != sdt_token::kEnd) {
          std::u16string value;
          // Written as i + 1 < length so that a length of 0 reads nothing; length - 1 would be
          // negative there. The NUL is left for the next line to check.
          for (u16 i = 0; i + 1 < length; ++i) value.push_back(static_cast<char16_t>(Next()));
          if (Next() != 0 || Next() != sdt_token::kEnd) bad = true;
          a.append("=").append(Narrow(value));
        }
        attributes.push_back(a);
      } else {
        bad = true;
      }
    }
    auto join = [](const std::vector<std::string>& v) {
      std::string s;
      for (const std::string& x : v) {
        if (!s.empty()) s.append(" ");
        s.append(x);
      }
      return s;
    };
    // Empty lists leave no brackets, which is why Out omits them for an empty w:sdtPr as well.
    if (!attributes.empty()) name.append("(").append(join(attributes)).append(")");
    if (!children.empty()) name.append("[").append(join(children)).append("]");
    return name;
  }
};

// Accepts exactly one root element followed by one more kEnd that closes the stream. Tokens left
// over after it make the stream bad, just as missing ones do.
std::string Describe(const SdtTokenStream& tokens) {
  Reader r{tokens};
  if (r.Next() != sdt_token::kElement) return "bad stream";
  std::string s = r.Element();
  // The closing kEnd must be read first, since only then does r.at equal the size of a well-formed
  // stream.
  if (r.Next() != sdt_token::kEnd || r.at != tokens.size() || r.bad) return "bad stream";
  return s;
}

// A stored w:sdt with the given w:sdtPr content, prefixes w, w14 and w15 declared.
std::string Sdt(const std::string& sdtPr, const char* w = kT) {
  // Each control also carries a w:sdtContent with a run. Out never mentions it, so every case
  // built with this function also checks that the content is dropped.
  return std::string("<w:sdt xmlns:w=\"") + w + "\" xmlns:w14=\"" + kW14Uri + "\" xmlns:w15=\"" + kW15Uri +
         "\"><w:sdtPr>" + sdtPr + "</w:sdtPr><w:sdtContent><w:r><w:t>x</w:t></w:r></w:sdtContent></w:sdt>";
}
// What Describe gives for such a control whose w:sdtPr comes back as sdtPr.
std::string Out(const std::string& sdtPr) { return "w:sdt[w:sdtPr" + (sdtPr.empty() ? "" : "[" + sdtPr + "]") + "]"; }

// The input is the stored XML of a whole control, the expected text is in the notation of
// Describe.
struct Case {
  const char* what;
  std::string xml;
  std::string expected;
};

// A refused control ends only this helper, with the remaining cases of its list; the calling test
// goes on after the call.
void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Encoded e = Encode(c.xml);
    // A refused control has no tokens to describe, so the comparison below is reached only after
    // success.
    ASSERT_TRUE(e.ok) << c.what;
    EXPECT_EQ(Describe(e.tokens), c.expected) << c.what;
    EXPECT_TRUE(e.cursorAtStart) << c.what;
  }
}

// The prefix used in the input does not matter, only the namespace it stands for. Names without a
// namespace count as w, and whatever the filter keeps from the main vocabulary comes back as w,
// whether it was Strict or Transitional.
TEST(SdtFilter, NamespacesComeBackTransitional) {
  const std::string strict = std::string("<w:sdt xmlns:w=\"") + kS +
                             "\"><w:sdtPr><w:alias w:val=\"A\"/><w:text/></w:sdtPr>"
                             "<w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr></w:sdt>";
  // An attribute in a foreign namespace is lost while its element stays: w:alias with w14:val
  // comes back bare. Elements are bound to one namespace, so w14:appearance goes and
  // w15:appearance stays. The two w15 elements with attributes of both kinds differ:
  // w15:dataBinding reads its own w15 attributes, w15:color the w ones.
  ExpectCases({
      {"Transitional", Sdt("<w:alias w:val=\"A\"/><w:tag w:val=\"t\"/><w:id w:val=\"5\"/>"),
       Out("w:alias(w:val=A) w:tag(w:val=t) w:id(w:val=5)")},
      {"Strict, the w:sdt included", strict, "w:sdt[w:sdtPr[w:alias(w:val=A) w:text] w:sdtEndPr[w:rPr[w:b]]]"},
      {"no namespace at all", "<sdt><sdtPr><alias val=\"A\"/><lock val=\"unlocked\"/></sdtPr></sdt>",
       Out("w:alias(w:val=A) w:lock(w:val=unlocked)")},
      {"default namespace", std::string("<sdt xmlns=\"") + kT + "\"><sdtPr><tag val=\"t\"/></sdtPr></sdt>",
       Out("w:tag(w:val=t)")},
      {"unprefixed attributes on w elements", Sdt("<w:alias val=\"A\"/>"), Out("w:alias(w:val=A)")},
      {"Strict elements, Transitional attributes",
       std::string("<w:sdt xmlns:w=\"") + kS + "\" xmlns:t=\"" + kT + "\"><w:sdtPr><w:tag t:val=\"x\"/></w:sdtPr></w:sdt>",
       Out("w:tag(w:val=x)")},
      {"an attribute of another namespace", Sdt("<w:alias w14:val=\"A\"/>"), Out("w:alias")},
      {"w14 names only in w14", Sdt("<w:checkbox/><w14:entityPicker/>"), Out("w14:entityPicker")},
      {"w15 names only in w15", Sdt("<w14:appearance w14:val=\"tags\"/><w15:appearance w15:val=\"tags\"/>"),
       Out("w15:appearance(w15:val=tags)")},
      {"w15 data binding with its own attributes",
       Sdt("<w15:dataBinding w15:xpath=\"/a\" w:xpath=\"/b\" w15:storeItemID=\"{1}\"/>"
           "<w:dataBinding w:prefixMappings=\"p\" w:xpath=\"/c\" w:storeItemID=\"{2}\"/>"),
       Out("w15:dataBinding(w15:xpath=/a w15:storeItemID={1}) w:dataBinding(w:prefixMappings=p w:xpath=/c "
           "w:storeItemID={2})")},
      {"w15:color keeps its w attributes",
       Sdt("<w15:color w:val=\"FF0000\" w:themeColor=\"accent1\" w15:val=\"00FF00\"/>"),
       Out("w15:color(w:val=FF0000 w:themeColor=accent1)")},
      {"a name outside the tables is dropped",
       Sdt("<w:alias w:val=\"A\" w:notAnAttribute=\"1\"/><w:notAnElement/><w:p/><x:tag xmlns:x=\"urn:x\" x:val=\"1\"/>"),
       Out("w:alias(w:val=A)")},
  });
}

// What may pass depends on the parent: w:alias is kept in w:sdtPr but dropped inside
// w:placeholder, and w:tag is dropped inside a list.
TEST(SdtFilter, ElementsOfTheAllowList) {
  // Some elements pass without their attributes, such as w:temporary, w:docPartUnique and the
  // multiLine of w:text. Of two control types the first is kept, so w:richText after w:text
  // disappears. A w:rPrChange keeps the w:rPr inside it, but not a second w:rPrChange within that
  // one, nor the w:pPr beside it; in w:sdtEndPr no revision passes at all. If an attribute occurs
  // both with and without a prefix, the first one wins.
  ExpectCases({
      {"text then richText keeps text, without multiLine", Sdt("<w:text w:multiLine=\"1\"/><w:richText/>"),
       Out("w:text")},
      {"temporary without its attributes", Sdt("<w:temporary w:val=\"1\"/>"), Out("w:temporary")},
      {"placeholder holds only docPart",
       Sdt("<w:placeholder><w:docPart w:val=\"DefaultPlaceholder\"/><w:alias w:val=\"x\"/></w:placeholder>"),
       Out("w:placeholder[w:docPart(w:val=DefaultPlaceholder)]")},
      {"a list with its items",
       Sdt("<w:dropDownList w:lastValue=\"b\"><w:listItem w:displayText=\"A\" w:value=\"a\"/>"
           "<w:listItem w:value=\"b\" w:other=\"z\"/><w:tag w:val=\"no\"/></w:dropDownList>"),
       Out("w:dropDownList(w:lastValue=b)[w:listItem(w:displayText=A w:value=a) w:listItem(w:value=b)]")},
      {"a date in stored order",
       Sdt("<w:date w:fullDate=\"2024-03-05T00:00:00Z\"><w:calendar w:val=\"hijri\"/><w:lid w:val=\"de-DE\"/>"
           "<w:storeMappedDataAs w:val=\"dateTime\"/><w:dateFormat w:val=\"d.M.yyyy\"/></w:date>"),
       Out("w:date(w:fullDate=2024-03-05T00:00:00Z)[w:calendar(w:val=hijri) w:lid(w:val=de-DE) "
           "w:storeMappedDataAs(w:val=dateTime) w:dateFormat(w:val=d.M.yyyy)]")},
      {"a gallery",
       Sdt("<w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique w:val=\"1\"/>"
           "</w:docPartObj>"),
       Out("w:docPartObj[w:docPartGallery(w:val=Table of Contents) w:docPartUnique]")},
      {"a checkbox",
       Sdt("<w14:checkbox><w14:checked w14:val=\"1\"/><w14:checkedState w14:val=\"2612\" w14:font=\"MS Gothic\"/>"
           "<w14:uncheckedState w14:val=\"2610\" w14:font=\"MS Gothic\"/></w14:checkbox>"),
       Out("w14:checkbox[w14:checked(w14:val=1) w14:checkedState(w14:val=2612 w14:font=MS Gothic) "
           "w14:uncheckedState(w14:val=2610 w14:font=MS Gothic)]")},
      {"a repeating section",
       Sdt("<w15:repeatingSection><w15:sectionTitle w15:val=\"T\"/>"
           "<w15:doNotAllowInsertDeleteSection w15:val=\"true\"/></w15:repeatingSection>"),
       Out("w15:repeatingSection[w15:sectionTitle(w15:val=T) w15:doNotAllowInsertDeleteSection(w15:val=true)]")},
      {"w15 switches", Sdt("<w15:webExtensionCreated w15:val=\"0\"/><w15:webExtensionLinked/>"),
       Out("w15:webExtensionCreated(w15:val=0) w15:webExtensionLinked")},
      {"label and tab index",
       Sdt("<w:label w:val=\"3\"/><w:tabIndex w:val=\"\"/><w:repeatingSectionItem/><w15:repeatingSectionItem/>"),
       Out("w:label(w:val=3) w:tabIndex w15:repeatingSectionItem")},
      {"run properties, revisions one level deep",
       Sdt("<w:rPr><w:rStyle w:val=\"S\"/><w:rPrChange w:id=\"1\" w:author=\"A\" w:date=\"2024-01-01T00:00:00Z\">"
           "<w:rPr><w:i/><w:rPrChange w:id=\"2\"><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr>"
           "<w:pPr/></w:rPrChange></w:rPr>"),
       Out("w:rPr[w:rStyle(w:val=S) w:rPrChange(w:id=1 w:author=A w:date=2024-01-01T00:00:00Z)[w:rPr[w:i]]]")},
      {"sdtEndPr keeps its rPr, without revisions",
       "<w:sdt xmlns:w=\"" + std::string(kT) +
           "\"><w:sdtEndPr><w:rPr><w:sz w:val=\"20\"/><w:rPrChange w:id=\"1\"/></w:rPr><w:tag/></w:sdtEndPr></w:sdt>",
       "w:sdt[w:sdtEndPr[w:rPr[w:sz(w:val=20)]]]"},
      {"a value stays as stored", Sdt("<w:alias w:val=\"a &amp; &lt;b&gt; &quot;c&quot;\"/>"),
       Out("w:alias(w:val=a & <b> \"c\")")},
      {"one attribute per name", Sdt("<w:alias val=\"first\" w:val=\"second\"/>"), Out("w:alias(w:val=first)")},
      {"an empty w:sdtPr", Sdt(""), Out("")},
      {"sdtContent and unknown children of w:sdt are dropped",
       "<w:sdt xmlns:w=\"" + std::string(kT) + "\"><w:sdtContent><w:p/></w:sdtContent><w:x/><w:sdtPr/></w:sdt>",
       Out("")},
  });
}

// A value that fails its check costs only its attribute. The element still comes back, as w:lock
// does without its w:val when the word is not a lock word.
TEST(SdtFilter, ValuesAreCheckedAndOnOffNormalised) {
  // For w attributes on and off become true and false, while 0 and 1 pass unchanged. The w14 and
  // w15 switches accept 0, 1 and true as stored but do not translate, so on or off is lost there.
  // Words are compared with their case, so True and Tags fail. Whether an empty value passes
  // depends on the attribute: w:alias keeps it, while w:id and the w:sz of a border lose it.
  ExpectCases({
      {"showingPlcHdr on", Sdt("<w:showingPlcHdr w:val=\"on\"/>"), Out("w:showingPlcHdr(w:val=true)")},
      {"showingPlcHdr off", Sdt("<w:showingPlcHdr w:val=\"off\"/>"), Out("w:showingPlcHdr(w:val=false)")},
      {"showingPlcHdr 0", Sdt("<w:showingPlcHdr w:val=\"0\"/>"), Out("w:showingPlcHdr(w:val=0)")},
      {"on/off words are exact", Sdt("<w:showingPlcHdr w:val=\"True\"/>"), Out("w:showingPlcHdr")},
      {"w14:checked on loses its value", Sdt("<w14:checkbox><w14:checked w14:val=\"on\"/></w14:checkbox>"),
       Out("w14:checkbox[w14:checked]")},
      {"w15 on/off is not normalised", Sdt("<w15:webExtensionLinked w15:val=\"off\"/>"), Out("w15:webExtensionLinked")},
      {"a lock word", Sdt("<w:lock w:val=\"sdtContentLocked\"/>"), Out("w:lock(w:val=sdtContentLocked)")},
      {"not a lock word", Sdt("<w:lock w:val=\"locked\"/>"), Out("w:lock")},
      {"id must not be empty", Sdt("<w:id w:val=\"\"/><w:alias w:val=\"\"/>"), Out("w:id w:alias(w:val=)")},
      {"appearance words", Sdt("<w15:appearance w15:val=\"Tags\"/>"), Out("w15:appearance")},
      {"calendar and mapping words",
       Sdt("<w:date><w:calendar w:val=\"lunar\"/><w:storeMappedDataAs w:val=\"time\"/></w:date>"),
       Out("w:date[w:calendar w:storeMappedDataAs]")},
      {"run on/off", Sdt("<w:rPr><w:b w:val=\"on\"/><w:i w:val=\"off\"/><w:caps w:val=\"2\"/><w:oMath/></w:rPr>"),
       Out("w:rPr[w:b(w:val=true) w:i(w:val=false) w:caps w:oMath]")},
      {"run keywords",
       Sdt("<w:rPr><w:u w:val=\"wave\" w:color=\"FF0000\"/><w:u w:val=\"squiggle\" w:themeColor=\"accent1\"/>"
           "<w:highlight w:val=\"yellow\"/><w:highlight w:val=\"orange\"/><w:vertAlign w:val=\"superscript\"/>"
           "<w:effect w:val=\"shimmer\"/><w:em w:val=\"underDot\"/><w:em w:val=\"dots\"/></w:rPr>"),
       Out("w:rPr[w:u(w:val=wave w:color=FF0000) w:u(w:themeColor=accent1) w:highlight(w:val=yellow) w:highlight "
           "w:vertAlign(w:val=superscript) w:effect(w:val=shimmer) w:em(w:val=underDot) w:em]")},
      {"fonts",
       Sdt("<w:rPr><w:rFonts w:ascii=\"\" w:hAnsi=\"Arial\" w:asciiTheme=\"minorHAnsi\" w:cstheme=\"minor\" "
           "w:hint=\"eastAsia\"/></w:rPr>"),
       Out("w:rPr[w:rFonts(w:hAnsi=Arial w:asciiTheme=minorHAnsi)]")},
      {"border and shading",
       Sdt("<w:rPr><w:bdr w:val=\"single\" w:sz=\"\" w:space=\"0\" w:shadow=\"on\" w:frame=\"no\"/>"
           "<w:shd w:val=\"pct25\" w:fill=\"auto\"/><w:shd w:val=\"pct26\" w:color=\"auto\"/></w:rPr>"),
       Out("w:rPr[w:bdr(w:val=single w:space=0 w:shadow=true) w:shd(w:val=pct25 w:fill=auto) w:shd(w:color=auto)]")},
      {"east Asian layout",
       Sdt("<w:rPr><w:eastAsianLayout w:id=\"\" w:combine=\"on\" w:combineBrackets=\"curly\" w:vert=\"1\"/>"
           "<w:eastAsianLayout w:id=\"7\" w:combineBrackets=\"brace\"/></w:rPr>"),
       Out("w:rPr[w:eastAsianLayout(w:combine=true w:combineBrackets=curly w:vert=1) w:eastAsianLayout(w:id=7)]")},
      {"run properties outside the list",
       Sdt("<w:rPr><w:lang w:val=\"de-DE\" w:eastAsia=\"ja-JP\"/><w:fitText w:val=\"100\" w:id=\"3\"/>"
           "<w:color w:val=\"auto\"/><w:kern w:val=\"2\"/><w:ligatures/><w14:glow/></w:rPr>"),
       Out("w:rPr[w:lang(w:val=de-DE w:eastAsia=ja-JP) w:fitText(w:val=100 w:id=3) w:color(w:val=auto) "
           "w:kern(w:val=2)]")},
  });
}

// The type is reported as a row of the element name table. It comes from the elements that pass
// the filter, so a type name in the wrong namespace is passed over and the next one counts.
TEST(SdtFilter, ControlTypeIsTheFirstKept) {
  struct TypeCase {
    const char* what;
    std::string sdtPr;
    u32 type;
  };
  // In the third row w14:date is dropped, which leaves w:comboBox as the first kept type. Without
  // any type element the control counts as rich text.
  const TypeCase cases[] = {
      {"none kept: rich text", "<w:alias w:val=\"a\"/>", ElementRow(u"richText")},
      {"the first of several", "<w:text/><w14:checkbox/><w:date/>", ElementRow(u"text")},
      {"one in the wrong namespace does not count", "<w14:date/><w:comboBox/>", ElementRow(u"comboBox")},
      {"a w14 type", "<w14:checkbox/>", ElementRow(u"checkbox")},
  };
  for (const TypeCase& c : cases) {
    const Encoded e = Encode(Sdt(c.sdtPr));
    ASSERT_TRUE(e.ok) << c.what;
    EXPECT_EQ(e.type, c.type) << c.what;
  }
}

// These texts are refused as a whole, unlike a bad value or an unknown element, which the filter
// just leaves out.
TEST(SdtFilter, StoredTextsThatCostTheControl) {
  struct Refused {
    const char* what;
    std::string xml;
  };
  const std::string w = std::string(" xmlns:w=\"") + kT + "\"";
  // 300 nested elements, correctly closed. The name is unknown and would otherwise only be
  // dropped, so the depth alone is what refuses the text.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<w:x>";
  for (int i = 0; i < 300; ++i) deep += "</w:x>";
  // Text or a comment costs the control where the filter reads the children: in w:sdtPr, a list,
  // w:rPr or w:sdtEndPr. WhatIsSkippedOrCutAway holds the counterparts, where the same content
  // directly in w:sdt or inside w:alias does no harm.
  const Refused cases[] = {
      {"empty", ""},
      {"no element", "garbage only"},
      {"not well-formed", "<w:sdt" + w + "><w:sdtPr><w:alias></w:sdtPr></w:sdt>"},
      {"an undeclared prefix", "<w:sdt><w:sdtPr/></w:sdt>"},
      {"a DOCTYPE", "<!DOCTYPE w:sdt [<!ENTITY e \"x\">]><w:sdt" + w + "><w:sdtPr/></w:sdt>"},
      {"a wrong root", "<w:p" + w + "><w:sdtPr/></w:p>"},
      {"a root in another namespace", std::string("<w14:sdt xmlns:w14=\"") + kW14Uri + "\"><w14:sdtPr/></w14:sdt>"},
      {"neither w:sdtPr nor w:sdtEndPr", "<w:sdt" + w + "><w:sdtContent/></w:sdt>"},
      {"w:sdtPr in another namespace", "<w:sdt" + w + "><x:sdtPr xmlns:x=\"urn:x\"/></w:sdt>"},
      {"text in w:sdtPr", Sdt("<w:alias w:val=\"a\"/>text")},
      {"text in a list", Sdt("<w:comboBox> x <w:listItem w:value=\"a\"/></w:comboBox>")},
      {"text in w:rPr", Sdt("<w:rPr>b<w:b/></w:rPr>")},
      {"text in w:sdtEndPr", "<w:sdt" + w + "><w:sdtEndPr><w:rPr/>x</w:sdtEndPr></w:sdt>"},
      {"a comment in w:sdtPr", Sdt("<!-- c --><w:alias w:val=\"a\"/>")},
      {"a second root", "<w:sdt" + w + "><w:sdtPr/></w:sdt><w:sdt" + w + "/>"},
      {"too deep for the loader", Sdt(deep)},
  };
  for (const Refused& c : cases) {
    const Encoded e = Encode(c.xml);
    EXPECT_FALSE(e.ok) << c.what;
    // EncodeBytes starts with three old tokens, so an empty stream shows that the refusal cleared
    // them and no earlier control can be written in place of this one.
    EXPECT_TRUE(e.tokens.empty()) << c.what;
    EXPECT_FALSE(e.cursorAtStart) << c.what;
  }
}

// Most cases wrap the same small control in something harmless and expect the result of the bare
// one.
TEST(SdtFilter, WhatIsSkippedOrCutAway) {
  const std::string plain = Sdt("<w:alias w:val=\"a\"/><w:text/>");
  const std::string expected = Out("w:alias(w:val=a) w:text");
  // White space between elements never counts as text, not even under xml:space="preserve". Other
  // text is tolerated before the first <, directly in w:sdt, and in elements such as w:alias whose
  // children are not read.
  ExpectCases({
      {"leading garbage before the first <", "junk > & text" + plain, expected},
      {"an XML declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + plain, expected},
      {"indentation between the elements",
       std::string("<w:sdt xmlns:w=\"") + kT + "\">\n  <w:sdtPr>\n    <w:alias w:val=\"a\"/>\r\n\t<w:text/>\n  </w:sdtPr>\n"
           "  <w:sdtEndPr>\n    <w:rPr>\n      <w:b/>\n    </w:rPr>\n  </w:sdtEndPr>\n</w:sdt>\n",
       "w:sdt[w:sdtPr[w:alias(w:val=a) w:text] w:sdtEndPr[w:rPr[w:b]]]"},
      {"indentation kept by xml:space",
       std::string("<w:sdt xmlns:w=\"") + kT + "\" xml:space=\"preserve\"><w:sdtPr> <w:text/> </w:sdtPr></w:sdt>",
       Out("w:text")},
      {"text directly in w:sdt", std::string("<w:sdt xmlns:w=\"") + kT + "\">text<w:sdtPr/><!-- c --></w:sdt>",
       Out("")},
      {"text inside an element whose children are not read", Sdt("<w:alias w:val=\"a\">x<w:b/></w:alias>"),
       Out("w:alias(w:val=a)")},
  });
}

// The payload: the name, its NUL, then the text, which must end at a NUL inside it.
TEST(SdtFilter, PayloadBounds) {
  // The same valid control serves nearly every row, so those rows differ only in how the payload
  // frames it.
  const std::u16string xml = Widen(Sdt("<w:text/>"));
  struct PayloadCase {
    const char* what;
    std::vector<u8> payload;
    u32 nameLength;
    bool ok;
  };
  std::vector<u8> truncated = Payload(u"SDTRUN", xml);
  truncated.resize(truncated.size() - 4);  // the closing NUL and the last ">" cut off
  // Name lengths count units without the NUL. With no name the payload begins with the NUL and the
  // text follows at unit 1. For 0xFFFFFFFF, adding 1 for the NUL would wrap to 0 in 32 bits and
  // make the length look valid, so that row catches a bound that is checked after the addition.
  const PayloadCase cases[] = {
      {"a converted control: no name", Payload(u"", xml), 0, true},
      {"the name of the field code", Payload(u"SDTBLOCK", xml), 8, true},
      {"no closing NUL", Payload(u"SDTRUN", xml, false), 6, false},
      {"cut inside the text", truncated, 6, false},
      {"an empty text", Payload(u"SDTRUN", u""), 6, false},
      {"only the name", Payload(u"SDTRUN", u"", false), 6, false},
      {"a name length past the data", Payload(u"SDTRUN", xml), 1000000, false},
      {"the largest name length", Payload(u"SDTRUN", xml), 0xFFFFFFFF, false},
  };
  for (const PayloadCase& c : cases) {
    const Encoded e = EncodeBytes(c.payload, c.nameLength);
    EXPECT_EQ(e.ok, c.ok) << c.what;
  }
  std::u16string text;
  // Null data is refused even when the length claims 10 units.
  EXPECT_FALSE(StoredSdtText(nullptr, 10, 0, text));
  const std::vector<u8> p = Payload(u"N", u"ab<c/>");
  // The units are N, NUL, a, b, <, c, /, >, NUL. With a name length of 1 the text starts at unit
  // 2, and the "ab" before the first < is cut off.
  ASSERT_TRUE(StoredSdtText(p.data(), static_cast<u32>(p.size() / 2), 1, text));
  EXPECT_EQ(text, u"<c/>");
}

// Describe uses the named marks, so it would follow if their values changed. This test spells the
// numbers out: 0xFFFE opens an element, 0xFFFD an attribute, and 0xFFFF ends either of them or the
// stream.
TEST(SdtFilter, ExactTokensOfASmallControl) {
  const Encoded e = Encode(std::string("<w:sdt xmlns:w=\"") + kS +
                           "\"><w:sdtPr><w:alias w:val=\"Ab\"/><w:lock/><w:text/></w:sdtPr></w:sdt>");
  ASSERT_TRUE(e.ok);
  // The input is Strict, yet every namespace token expected below is that of w.
  const u16 w = static_cast<u16>(kNsW);
  const u16 val = static_cast<u16>(AttributeRow(u"val"));
  // An element is its mark, row and namespace, then its attributes and children, then the end. The
  // value "Ab" has the length 3 because its NUL counts, and the bare w:lock shows an element with
  // nothing between its namespace and its end.
  const SdtTokenStream expected = {
      0xFFFE, static_cast<u16>(ElementRow(u"sdt")), w,                  //
      0xFFFE, static_cast<u16>(ElementRow(u"sdtPr")), w,                //
      0xFFFE, static_cast<u16>(ElementRow(u"alias")), w,                //
      0xFFFD, val, w, 3, u'A', u'b', 0, 0xFFFF,                         //
      0xFFFF,                                                           // alias
      0xFFFE, static_cast<u16>(ElementRow(u"lock")), w, 0xFFFF,         //
      0xFFFE, static_cast<u16>(ElementRow(u"text")), w, 0xFFFF,         //
      0xFFFF,                                                           // sdtPr
      0xFFFF,                                                           // sdt
      0xFFFF,                                                           // the stream
  };
  EXPECT_EQ(e.tokens, expected);
  EXPECT_EQ(e.type, ElementRow(u"text"));
  EXPECT_TRUE(e.cursorAtStart);
}

// A value's length travels in one token below the marks: 65531 units pass, 65532 cost
// the control, wherever the value stands.
TEST(SdtFilter, LongestValue) {
  // The three places put the long value directly under w:sdtPr, in a revision inside w:rPr and in
  // a list item, so the limit is tested at different depths of the filter.
  struct LongCase {
    const char* where;
    std::string before, after;
  };
  const LongCase places[] = {
      {"alias", "<w:alias w:val=\"", "\"/>"},
      {"a run property of a revision", "<w:rPr><w:rPrChange w:author=\"", "\"/></w:rPr>"},
      {"a list item", "<w:comboBox><w:listItem w:value=\"", "\"/></w:comboBox>"},
  };
  for (const LongCase& p : places) {
    // With its NUL a value of 65531 units has the length 65532, or 0xFFFC, just below the
    // attribute mark 0xFFFD. One unit more would give 0xFFFD itself, and 100000 does not fit in 16
    // bits at all.
    for (size_t length : {size_t{65531}, size_t{65532}, size_t{100000}}) {
      const Encoded e = Encode(Sdt(p.before + std::string(length, 'v') + p.after));
      EXPECT_EQ(e.ok, length <= 65531) << p.where << " " << length;
      if (e.ok) {
        // Reading the longest value back shows that its length token matches the units that
        // follow; a wrong length would leave the reader off the NUL.
        EXPECT_NE(Describe(e.tokens), "bad stream") << p.where;
      }
    }
  }
}

// The keyword tables the values are checked against: sorted by UTF-16 unit, free of
// duplicates, with the number of words of each type, and every word found at its row.
TEST(SdtFilter, KeywordTables) {
  // One row per table: its words, the row count the code declares, the count expected here, and
  // the lookup, which gives a word's row or -1.
  struct Table {
    const char* name;
    const char16_t* const* words;
    u32 rows;
    u32 expectedRows;
    i32 (*find)(std::u16string_view);
  };
  const Table tables[] = {
      {"ST_Lock", LockWordTable, kLockWordRows, 4, FindLockWord},
      {"ST_SdtAppearance", AppearanceWordTable, kAppearanceWordRows, 3, FindAppearanceWord},
      {"ST_CalendarType", CalendarTypeTable, kCalendarTypeRows, 14, FindCalendarType},
      {"ST_SdtDateMappingType", DateMappingTable, kDateMappingRows, 3, FindDateMapping},
      {"ST_Underline", UnderlineTable, kUnderlineRows, 18, FindUnderline},
      {"ST_TextEffect", TextEffectTable, kTextEffectRows, 7, FindTextEffect},
      {"ST_Em", EmphasisMarkTable, kEmphasisMarkRows, 5, FindEmphasisMark},
      {"ST_VerticalAlignRun", VertAlignTable, kVertAlignRows, 3, FindVertAlign},
      {"ST_Theme", ThemeFontTable, kThemeFontRows, 8, FindThemeFont},
      {"ST_CombineBrackets", CombineBracketsTable, kCombineBracketsRows, 5, FindCombineBrackets},
      {"ST_Shd", ShadingPatternTable, kShadingPatternRows, 38, FindShadingPattern},
      {"ST_Border", BorderStyleTable, kBorderStyleRows, 199, FindBorderStyle},
  };
  for (const Table& t : tables) {
    EXPECT_EQ(t.rows, t.expectedRows) << t.name;
    // Strict order rules out duplicates as well as misplaced words.
    EXPECT_TRUE(IsStrictlySorted(t.words, t.rows)) << t.name;
    // Every word must lead back to its own row, so the lookup is tried at both ends of the table
    // and not just in the middle.
    for (u32 i = 0; i < t.rows; ++i) EXPECT_EQ(t.find(t.words[i]), static_cast<i32>(i)) << t.name << " " << i;
    // The empty word must not be found, since an empty attribute value reaches these lookups too.
    EXPECT_EQ(t.find(u""), -1) << t.name;
  }
  // Highlight colours are tested apart because their table holds records with a word member, not
  // bare strings, and so does not fit the Table struct.
  EXPECT_EQ(kHighlightRows, 17u);
  for (u32 i = 0; i < kHighlightRows; ++i) EXPECT_EQ(FindHighlight(HighlightTable[i].word), static_cast<i32>(i));
  // The lookup respects case: yellow is a highlight word, Yellow is not.
  EXPECT_EQ(FindHighlight(u"Yellow"), -1);
  // Words a careless table would get wrong: ASCII order puts capitals first.
  EXPECT_EQ(FindUnderline(u"dashLongHeavy") + 1, FindUnderline(u"dashedHeavy"));
  // The two words part at their second letter, a before i, so the last major font must stand
  // directly before the first minor one.
  EXPECT_EQ(FindThemeFont(u"majorHAnsi") + 1, FindThemeFont(u"minorAscii"));
}

}  // namespace
}  // namespace qo
