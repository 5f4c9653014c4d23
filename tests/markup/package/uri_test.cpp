// Link targets and base locations: normalisation and classification, resolution
// against the two bases, percent escapes and dot segments.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "markup/package/uri.h"

using namespace qo;

namespace {

// Turns UTF-16 text into plain ASCII so that mismatches print readably. Units below 0x80 pass
// unchanged, a NUL included, and any other unit becomes an escape of four hex digits. It works
// unit by unit, so a surrogate pair shows as two escapes.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char hex[12];
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

// The first two fields go into ParseUri; the rest is what must come out. text is the rewritten
// input, and flags is compared as a whole value, so an extra flag fails a row just as a missing
// one does.
struct ParseCase {
  std::u16string input;
  u32 options;
  std::u16string text;
  u32 kind;
  u32 fileForm;
  u32 flags;
};

TEST(ParseUri, NormalisesAndClassifies) {
  const ParseCase cases[] = {
      {u"C:", 0, u"C:/", kUriDosPath, 0, 0},
      {u"C:foo", 0, u"C:/foo", kUriDosPath, 0, 0},
      {u"c:\\docs\\a.doc", 0, u"c:/docs/a.doc", kUriDosPath, 0, 0},
      {u"C:#top", 0, u"C:/#top", kUriDosPath, 0, 0},
      {u"\\\\?", 0, u"\\\\?", kUriNone, 0, 0},
      {u"\\\\\\", 0, u"\\\\\\", kUriNone, 0, 0},
      {u"\\\\", 0, u"\\\\", kUriNone, 0, 0},
      {u"\\\\?\\C:\\x y", 0, u"\\\\?\\C:\\x y", kUriNone, 0, kUriHasBlank},
      {u"\\\\server\\share\\x", 0, u"//server/share/x", kUriUncPath, 0, 0},
      {u"file://localhost/C:/a b.doc", 0, u"file:///C:/a b.doc", kUriScheme, kFileFormDrive,
       kUriFileScheme | kUriHasBlank},
      {u"file://localhost/C:/a%20b.doc", 0, u"file:///C:/a%20b.doc", kUriScheme, kFileFormDrive,
       kUriFileScheme | kUriHasEscape},
      {u"FILE://LocalHost/c:/x", 0, u"FILE:///c:/x", kUriScheme, kFileFormDrive, kUriFileScheme},
      {u"file://localhost:/C:/x", 0, u"file:///C:/x", kUriScheme, kFileFormDrive, kUriFileScheme},
      {u"file://server/share/x", 0, u"file://///server/share/x", kUriScheme, kFileFormUnc, kUriFileScheme},
      {u"file:///home/x", 0, u"file://///home/x", kUriScheme, kFileFormUnc, kUriFileScheme},
      {u"file:\\\\server\\x", 0, u"file://///server/x", kUriScheme, kFileFormUnc, kUriFileScheme},
      {u"file:C|/x", 0, u"file:///C:/x", kUriScheme, kFileFormDrive, kUriFileScheme},
      {u"file://///C:x", 0, u"file:///C:/x", kUriScheme, kFileFormDrive, kUriFileScheme},
      {u"file:///C:", 0, u"file:///C:/", kUriScheme, kFileFormDrive, kUriFileScheme},
      {u"mailto:a@b.org", 0, u"mailto:a@b.org", kUriScheme, 0, kUriOpaque},
      {u"mailto:a@b.org", kParseBase, u"mailto:a@b.org", kUriNone, 0, 0},
      {u"page.htm#", 0, u"page.htm", kUriRelative, 0, 0},
      {u"#", 0, u"", kUriNone, 0, 0},
      {u"#", kParseMark, u"", kUriNone, 0, 0},
      {u"http://h/x?", 0, u"http://h/x", kUriScheme, 0, 0},
      {u"http://h/x?#f", 0, u"http://h/x#f", kUriScheme, 0, 0},
      {u"http://h/dir/file.htm", kParseBase, u"http://h/dir/", kUriScheme, 0, 0},
      {u"http://h/dir/file.htm", kParseBase | kParseBaseIsDirectory, u"http://h/dir/file.htm/", kUriScheme, 0, 0},
      {u"http://h/dir/file.htm?q=1#f", kParseBase, u"http://h/dir/", kUriScheme, 0, 0},
      {u"C:\\docs\\file.doc", kParseBase, u"C:/docs/", kUriDosPath, 0, 0},
      {u"C:\\docs", kParseBase | kParseBaseIsDirectory, u"C:/docs/", kUriDosPath, 0, 0},
      {u"a\\b?q#f", kParseMark, u"a/b", kUriRelative, 0, kUriMarked},
      {u"img\\a.png", 0, u"img/a.png", kUriRelative, 0, 0},
      {u"img/a.png", kParseBase, u"img/a.png", kUriNone, 0, 0},
      {u"x%zz y", 0, u"x%zz y", kUriRelative, 0, kUriBadPercent | kUriHasBlank},
      {u"%4", 0, u"%4", kUriRelative, 0, kUriBadPercent},
      {u"\u00E4.htm", 0, u"\u00E4.htm", kUriRelative, 0, kUriHasNonAscii},
      {u"", 0, u"", kUriNone, 0, 0},
      {u"", kParseMark, u"", kUriNone, 0, 0},
  };
  for (const ParseCase& c : cases) {
    // ParseUri edits this copy, which leaves c.input intact for the failure message.
    std::u16string text = c.input;
    UriRecord r;
    ParseUri(text, r, c.options);
    // The options belong in the name because some inputs occur in several rows, such as the mailto
    // address with and without kParseBase.
    const std::string name = Narrow(c.input) + " / options " + std::to_string(c.options);
    EXPECT_EQ(Narrow(text), Narrow(c.text)) << name;
    EXPECT_EQ(r.kind, c.kind) << name;
    EXPECT_EQ(r.fileForm, c.fileForm) << name;
    EXPECT_EQ(r.flags, c.flags) << name;
    // The length must be that of the rewritten text: "C:" goes in with 2 units and comes out as
    // "C:/" with 3.
    EXPECT_EQ(r.totalLength, text.size()) << name;
    EXPECT_LE(r.mainLength, r.totalLength) << name;
  }
}

// substr throws when start lies beyond the end and clips a length that runs over it, so a wrong
// start position ends the test with an exception.
std::u16string Field(const std::u16string& text, u32 start, u32 length) { return text.substr(start, length); }

// Positions index the text as ParseUri leaves it, not as it was passed in. One record serves all
// the calls, so nothing of an earlier parse may show through: schemeRow has to go from 1 to 2 and
// then to kNoSchemeRow.
TEST(ParseUri, ComponentPositions) {
  std::u16string text = u"HTTP://user@host:8080/p/q.htm?a=1#frag";
  UriRecord r;
  ParseUri(text, r, 0);
  EXPECT_EQ(r.kind, kUriScheme);
  EXPECT_EQ(r.schemeRow, 1u) << "http";
  EXPECT_EQ(r.schemePresent, 1u);
  // The scheme keeps its capitals in the text although the row lookup ignores case.
  EXPECT_EQ(Field(text, 0, r.schemeLength), u"HTTP");
  // authorityMark is the index of the second slash, here 6, so the authority starts at 7.
  EXPECT_EQ(text[r.authorityMark], u'/');
  EXPECT_EQ(text[r.authorityMark - 1], u'/');
  // hostLength spans user info, host and port: 14 units from index 7 to 20. The slash at 21
  // belongs to neither part, and the path starts at 22.
  EXPECT_EQ(Field(text, r.authorityMark + 1, r.hostLength), u"user@host:8080");
  EXPECT_EQ(Field(text, r.pathStart, r.pathLength), u"p/q.htm");
  EXPECT_EQ(Field(text, r.queryStart, r.queryLength), u"a=1");
  EXPECT_EQ(Field(text, r.fragmentStart, r.fragmentLength), u"frag");
  // mainLength ends before the question mark, here at 29, so it leaves out both the query and the
  // fragment.
  EXPECT_EQ(Field(text, 0, r.mainLength), u"HTTP://user@host:8080/p/q.htm");
  // userInfoEnd is the index just after the at sign, 12 here, which is where the bare host name
  // begins.
  EXPECT_EQ(Field(text, r.userInfoEnd, 4), u"host");
  // The port part includes its colon, which makes 5 units for ":8080".
  EXPECT_EQ(r.portPartLength, 5u);
  EXPECT_EQ(r.port, 8080u);

  std::u16string https = u"https://h";
  ParseUri(https, r, kParseBase);
  EXPECT_EQ(r.schemeRow, 2u);
  EXPECT_EQ(r.pathStart, r.authorityMark) << "a base without a path starts its path at the authority";
  EXPECT_EQ(r.pathLength, 0u);

  std::u16string other = u"ftp://h/x";
  ParseUri(other, r, 0);
  // A scheme without a row is still a valid scheme; only the row number tells it apart.
  EXPECT_EQ(r.schemeRow, kNoSchemeRow);
  EXPECT_EQ(r.kind, kUriScheme);

  // Insertions move the later positions: the drive separator comes before the fragment.
  std::u16string file = u"file:///C:x#f?";
  ParseUri(file, r, 0);
  EXPECT_EQ(file, u"file:///C:/x#f?");
  // The inserted slash moves the fragment start from 12 to 13. A question mark after the hash is
  // part of the fragment and opens no query.
  EXPECT_EQ(Field(file, r.fragmentStart, r.fragmentLength), u"f?");
  // For a drive the path begins at the drive letter, not after the slash that follows it.
  EXPECT_EQ(Field(file, r.pathStart, r.pathLength), u"C:/x");

  std::u16string unc = u"\\\\srv\\share\\d\\";
  ParseUri(unc, r, kParseBase);
  EXPECT_EQ(unc, u"//srv/share/d/");
  // The server takes the host's place, with authorityMark on the second slash at index 1. The
  // share name already counts as path.
  EXPECT_EQ(Field(unc, r.authorityMark + 1, r.hostLength), u"srv");
  EXPECT_EQ(Field(unc, r.pathStart, r.pathLength), u"share/d/");
}

// Keeps a base text together with the record that indexes it; the two must not be separated,
// because parsing rewrites the text. An empty text is not parsed and leaves the record all zero,
// which is how a case says that it has no such base.
struct Base {
  std::u16string text;
  UriRecord record{};
  explicit Base(std::u16string t = {}) : text(std::move(t)) {
    // Parsing as a directory keeps the last segment: "C:\docs" becomes "C:/docs/", so "docs" still
    // counts when a target is joined to it.
    if (!text.empty()) ParseUri(text, record, kParseBase | kParseBaseIsDirectory);
  }
};

// base1 is the preferred base and base2 the fallback; an empty string means none. The options are
// those of ResolveRelativeUri, since Base fixes its own parse options.
struct ResolveCase {
  std::u16string target;
  std::u16string base1;
  std::u16string base2;
  u32 options;
  std::u16string expected;
};

TEST(ResolveRelativeUri, AgainstTheTwoBases) {
  // How much of the base survives depends on how the target starts: "//other/x.htm" keeps just the
  // scheme, "/c.htm" keeps scheme and host, and "../c.htm" drops the "b" of "a/b/". A lone "#" or
  // an empty target gives an empty result even when there is a base.
  const ResolveCase cases[] = {
      {u"C:", u"", u"", 0, u"C:\\"},
      {u"C:foo", u"", u"", 0, u"C:\\foo"},
      {u"file://localhost/C:/a b.doc", u"", u"", 0, u"C:\\a b.doc"},
      {u"file://localhost/C:/a%20b.doc", u"", u"", 0, u"C:\\a b.doc"},
      {u"file://server/share/x", u"", u"", 0, u"\\\\server\\share\\x"},
      {u"file:///home/x", u"", u"", 0, u"\\\\home\\x"},
      {u"../c.htm?x#y", u"http://h/a/b/", u"", 0, u"http://h/a/c.htm?x#y"},
      {u"/c.htm", u"http://h/a/b/", u"", 0, u"http://h/c.htm"},
      {u"//other/x.htm", u"http://h/a/b/", u"", 0, u"http://other/x.htm"},
      {u"#frag", u"http://h/a/b/", u"", 0, u"http://h/a/b/#frag"},
      {u"c.htm", u"https://h", u"", 0, u"https://h/c.htm"},
      {u"img/a.png", u"C:\\docs\\", u"", 0, u"C:\\docs\\img\\a.png"},
      {u"img\\..\\a.png", u"C:\\docs", u"", 0, u"C:\\docs\\a.png"},
      {u"x/../y.doc", u"\\\\srv\\share\\", u"", 0, u"\\\\srv\\share\\y.doc"},
      {u"a%20b.doc", u"file:///C:/docs/", u"", 0, u"C:\\docs\\a b.doc"},
      {u"img/a.png", u"", u"", 0, u"img\\a.png"},
      {u"mailto:a@b.org", u"", u"http://s/d/", 0, u"mailto:a@b.org"},
      {u"http://h/a%20b", u"", u"", 0, u"http://h/a%20b"},
      {u"http://h/a%20b", u"", u"", kResolveDecode, u"http://h/a b"},
      {u"a%2Fb", u"", u"", kResolveDecode, u"a\\b"},
      {u"#", u"http://h/", u"", 0, u""},
      {u"", u"http://h/", u"", 0, u""},
  };
  for (const ResolveCase& c : cases) {
    const Base b1(c.base1), b2(c.base2);
    std::u16string target = c.target;
    // target is both input and output, and the return value must equal its new size, 0 for an
    // empty result.
    const u32 length = ResolveRelativeUri(target, b1.text, b1.record, b2.text, b2.record, c.options);
    const std::string name = Narrow(c.target) + " against " + Narrow(c.base1) + " | " + Narrow(c.base2);
    EXPECT_EQ(Narrow(target), Narrow(c.expected)) << name;
    EXPECT_EQ(length, target.size()) << name;
  }
}

// The second base (the document's hyperlink base or location) only ever serves a
// relative reference when the first is missing: a target with its own scheme, drive
// or server stays as written, whichever bases there are.
TEST(ResolveRelativeUri, RelativeTargetsTakeTheFirstUsableBaseAbsoluteOnesNone) {
  // In the third row both bases are usable and the first wins. In the second, ".." climbs from
  // "d\e\" to "d\" and the fragment is carried along. The absolute rows still go through
  // normalisation, so a file URL becomes a server path, but nothing of a base enters them.
  const ResolveCase cases[] = {
      // relative
      {u"img/a.png", u"", u"http://s/d/", 0, u"http://s/d/img/a.png"},
      {u"../x.htm#top", u"", u"\\\\srv\\d\\e\\", 0, u"\\\\srv\\d\\x.htm#top"},
      {u"a.htm", u"http://one/", u"http://two/", 0, u"http://one/a.htm"},
      {u"a%20b.doc", u"", u"file:///C:/docs/", 0, u"C:\\docs\\a b.doc"},
      // absolute
      {u"https://x/a/b.html", u"", u"http://s/d/", 0, u"https://x/a/b.html"},
      {u"https://x/a/b.html", u"http://one/", u"http://two/", 0, u"https://x/a/b.html"},
      {u"C:\\a\\b.doc", u"", u"http://s/d/", 0, u"C:\\a\\b.doc"},
      {u"C:\\", u"", u"http://s/d/", 0, u"C:\\"},
      {u"http://h/x/page.htm#top", u"", u"\\\\srv\\d\\", 0, u"http://h/x/page.htm#top"},
      {u"\\\\host\\share\\f.doc", u"", u"http://s/d/", 0, u"\\\\host\\share\\f.doc"},
      {u"file:///etc/passwd", u"", u"http://s/d/", 0, u"\\\\etc\\passwd"},
      {u"http://127.0.0.1:1/", u"http://one/", u"http://two/", 0, u"http://127.0.0.1:1/"},
  };
  for (const ResolveCase& c : cases) {
    const Base b1(c.base1), b2(c.base2);
    std::u16string target = c.target;
    const u32 length = ResolveRelativeUri(target, b1.text, b1.record, b2.text, b2.record, c.options);
    const std::string name = Narrow(c.target) + " against " + Narrow(c.base1) + " | " + Narrow(c.base2);
    EXPECT_EQ(Narrow(target), Narrow(c.expected)) << name;
    EXPECT_EQ(length, target.size()) << name;
  }
}

// Each escape becomes one 16-bit unit with no UTF-8 step, so "%C3%A4" gives two units, not one
// letter. Output is not scanned again: "%2525" stops at "%25". A percent sign without two hex
// digits stays literal, which is why "%%41" gives "%A".
TEST(PercentDecode, EachEscapeIsOneUnit) {
  // The row with a NUL passes an explicit length of 3, because building the string from the
  // pointer alone would stop after the "a".
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"%41%4a", u"AJ"},
      {u"%4", u"%4"},
      {u"%4g%", u"%4g%"},
      {u"100%", u"100%"},
      {u"%%41", u"%A"},
      {u"%C3%A4", u"\u00C3\u00A4"},
      {u"a%00b", std::u16string(u"a\0b", 3)},
      {u"%2525", u"%25"},
  };
  for (const auto& [input, expected] : cases) {
    std::u16string text = input;
    PercentDecode(text);
    EXPECT_EQ(Narrow(text), Narrow(expected)) << Narrow(input);
  }
}

// A ".." removes the segment before it, and one with nothing left to remove is kept: in
// "/a/../../b" the first cancels "a" and the second stays, giving "/../b". A removed segment at
// the end leaves its slash, so "/a/b/.." becomes "/a/".
TEST(RemoveDotSegments, Paths) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"/a/./b/../c", u"/a/c"},   {u"/a/b/..", u"/a/"},       {u"/../a", u"/../a"},
      {u"/a/././b", u"/a/b"},      {u"/a/.", u"/a/"},          {u"/a/b/../../c", u"/c"},
      {u"/a/../../b", u"/../b"},   {u"/../../a/..", u"/../../"}, {u"/a/b/c", u"/a/b/c"},
      {u"/..", u"/.."},            {u"/", u"/"},
  };
  for (const auto& [input, expected] : cases) {
    std::u16string path = input;
    RemoveDotSegments(path);
    EXPECT_EQ(Narrow(path), Narrow(expected)) << Narrow(input);
  }
}

}  // namespace

namespace {

// Random texts built from the pieces the parser reacts to: every record it gives
// keeps its positions inside the text, and resolution never reads outside either.
TEST(ParseUri, PositionsStayInsideAnyText) {
  // Whole and broken escapes, both kinds of slash and complete schemes are mixed so that they meet
  // in orders nobody would write by hand.
  const std::u16string pieces[] = {u"/",     u"\\",    u":",     u"|",     u"?",      u"#",  u"%",
                                   u"%4",    u"%41",   u"@",     u".",     u"..",     u"a",  u"C",
                                   u"file:", u"http:", u"mailto:", u"localhost", u"//", u"\\\\", u" ",
                                   u"\u00E4", u"8080"};
  // The fixed seed makes each run of a build repeat the same texts, so a failure can be
  // reproduced.
  std::mt19937 random(11);
  // This record goes along with a base text that is not empty, so the record alone has to say that
  // there is no base.
  const UriRecord none{};
  std::u16string base1 = u"http://h/a/b/";
  std::u16string base2 = u"\\\\srv\\share\\";
  UriRecord b1, b2;
  ParseUri(base1, b1, kParseBase);
  ParseUri(base2, b2, kParseBase | kParseBaseIsDirectory);
  for (int round = 0; round < 20000; ++round) {
    std::u16string text;
    // Zero to seven pieces, so the empty text is covered as well.
    const int n = static_cast<int>(random() % 8);
    for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
    // Half the rounds use no options, a quarter kParseBase alone and a quarter all three parse
    // options.
    const u32 options = random() % 2 ? 0 : (random() % 2 ? kParseBase : kParseBase | kParseBaseIsDirectory | kParseMark);
    const std::u16string input = text;
    UriRecord r;
    ParseUri(text, r, options);
    const std::string name = Narrow(input);
    ASSERT_EQ(r.totalLength, text.size()) << name;
    ASSERT_LE(r.mainLength, r.totalLength) << name;
    // The sum is taken in 64 bits so that a bad start or length cannot wrap round and pass.
    ASSERT_LE(u64{r.pathStart} + r.pathLength, r.mainLength) << name;
    // Zero means that the part is absent. It cannot be a real position, since at least one
    // delimiter comes before an authority's second slash, a query or a fragment.
    if (r.authorityMark != 0) {
      ASSERT_LE(u64{r.authorityMark} + 1 + r.hostLength, r.mainLength) << name;
    }
    if (r.queryStart != 0) {
      ASSERT_LE(u64{r.queryStart} + r.queryLength, r.totalLength) << name;
    }
    if (r.fragmentStart != 0) {
      // The fragment must reach exactly to the end of the text, while a query may be followed by
      // one.
      ASSERT_EQ(u64{r.fragmentStart} + r.fragmentLength, r.totalLength) << name;
    }
    ASSERT_LE(r.schemeLength, r.mainLength) << name;

    std::u16string target = input;
    const bool withBases = random() % 2;
    // The result is not compared; the call is made so that a read outside the texts can show up.
    // The second base is offered only along with the first, and then in half the cases.
    ResolveRelativeUri(target, base1, withBases ? b1 : none, base2, withBases && random() % 2 ? b2 : none,
                       random() % 2 ? kResolveDecode : 0);
  }
}

}  // namespace
