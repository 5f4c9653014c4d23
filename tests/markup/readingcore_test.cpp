// Dispatch by depth, skipped subtrees, the end-handler restore rule, text routing and
// the result codes that leave a parse.
#include <gtest/gtest.h>

#include <new>

#include "probe.h"

namespace {

using zvtest::Probe;
using Log = std::vector<std::string>;

// The wrapper takes depth 1, so the elements of body are logged from depth 2 on.
std::string Doc(const std::string& body) {
  std::string xml = "<w:document xmlns:w=\"";
  return xml.append(zvtest::kW).append("\">").append(body).append("</w:document>");
}

// The elements have no namespace and no wrapper, so the deepest one sits at exactly the given
// depth.
std::string Nested(int depth) {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<p>";
  for (int i = 0; i < depth; ++i) xml += "</p>";
  return xml;
}

TEST(ReadingCore, ClaimedAndSkippedSubtrees) {
  Probe p;
  // The unclaimed tbl is logged once and hides its tr. The element from an unknown namespace is
  // not logged at all and hides even the w:p inside it, while the body without a prefix is claimed
  // like any other.
  p.skip = {"tbl"};
  ASSERT_EQ(p.Parse(Doc("<w:body><w:tbl><w:tr/></w:tbl>"
                        "<x:ext xmlns:x=\"urn:vendor\"><w:p/></x:ext>"
                        "<body><w:p/></body></w:body>")),
            0u);
  Log expected = {"1 document", "2 body", "3 tbl", "3 body", "4 p", "/4 p", "/3 body",
                  "/2 body", "/1 document"};
  EXPECT_EQ(p.log, expected);
  // Skipped elements count too: document, body, tbl, tr, ext, p, body and p make 8.
  EXPECT_EQ(p.elementStartCount, 8u);
  EXPECT_EQ(p.elementStartCount, p.elementEndCount);
  EXPECT_EQ(p.depth, 0u);
  EXPECT_EQ(p.pass, 0u);
}

TEST(ReadingCore, ElementWithoutNamespaceIsDispatched) {
  Probe p;
  i32 seenNamespace = 0;
  // Read inside the hook, while the frame of body is still the current one.
  p.hooks["body"] = [&] { seenNamespace = p.CurrentFrame().namespaceRow; };
  ASSERT_EQ(p.Parse("<body><p/></body>"), 0u);
  EXPECT_EQ(seenNamespace, qo::kNoNamespaceRow);
  Log expected = {"1 body", "2 p", "/2 p", "/1 body"};
  EXPECT_EQ(p.log, expected);
}

// The core finds namespaces and element names by the reader's numbers, which start
// again with every parse: the second parse's first URI and name are its own.
TEST(ReadingCore, EachParseFindsItsOwnNamesAndNamespaces) {
  Probe p;
  std::string first = "<w:body xmlns:w=\"";
  ASSERT_EQ(p.Parse(first.append(zvtest::kW).append("\"><w:tbl/></w:body>")), 0u);
  EXPECT_EQ(p.log, (Log{"1 body", "2 tbl", "/2 tbl", "/1 body"}));
  // The log runs on across parses, so it is emptied before the next comparison.
  p.log.clear();
  // An unknown namespace is no handler's.
  ASSERT_EQ(p.Parse("<x:body xmlns:x=\"urn:vendor\"/>"), 0u);
  EXPECT_EQ(p.log, Log{});
  ASSERT_EQ(p.Parse("<p><tc/></p>"), 0u);
  EXPECT_EQ(p.log, (Log{"1 p", "2 tc", "/2 tc", "/1 p"}));
}

// A probe whose table handler gives the table's children their own handler.
class TableProbe : public Probe {
 public:
  // Installs nothing for the children of a row, which is why the tc in the test below never
  // reaches the log.
  void OnCell() {
    std::string line = "cell ";
    log.push_back(line.append(Name()));
  }
  void OnTableEnd(u32) { log.push_back("table end"); }
};

TEST(ReadingCore, EndHandlerRestoresTheParentHandler) {
  struct Case {
    const char* name;
    int mode;  // 0 own end handler, 1 RestoreParentHandler, 2 end handler only
    Log expected;
  };
  const Case cases[] = {
      {"own end handler", 0,
       {"1 document", "2 tbl", "cell tr", "cell tr", "table end", "2 p", "/2 p", "/1 document"}},
      {"restore parent handler", 1,
       {"1 document", "2 tbl", "cell tr", "cell tr", "2 p", "/2 p", "/1 document"}},
      {"end only", 2, {"1 document", "2 tbl", "table end", "2 p", "/2 p", "/1 document"}},
  };
  for (const Case& c : cases) {
    TableProbe p;
    // Being in skip makes OnChild return right after the hook. Otherwise its own
    // InstallChildHandlers would replace what the hook installs.
    p.skip = {"tbl"};
    p.hooks["tbl"] = [&p, &c] {
      auto cell = qo::SaxReadingCore::AsChildHandler(&TableProbe::OnCell);
      // OnTableEnd does nothing about handlers, yet the p after the table must reach OnChild
      // again: the core restores the parent's handler itself. The second mode has that restore as
      // its whole end handler, and in the third the rows have no handler but the end is still
      // reported.
      if (c.mode == 0) p.InstallChildHandlers(cell, qo::SaxReadingCore::AsEndHandler(&TableProbe::OnTableEnd));
      if (c.mode == 1) p.InstallChildHandlers(cell, &qo::SaxReadingCore::RestoreParentHandler);
      if (c.mode == 2) p.InstallChildHandlers(nullptr, qo::SaxReadingCore::AsEndHandler(&TableProbe::OnTableEnd));
    };
    ASSERT_EQ(p.Parse(Doc("<w:tbl><w:tr><w:tc/></w:tr><w:tr/></w:tbl><w:p/>")), 0u) << c.name;
    EXPECT_EQ(p.log, c.expected) << c.name;
  }
}

TEST(ReadingCore, FramesGrowBeyondTheirFirstSize) {
  Probe p;
  ASSERT_EQ(p.frames.size(), qo::kInitialFrameCount);
  // Twenty-five levels do not fit the first allocation, so the frames grow during the parse. The
  // handler slots must grow with them, and 25 starts and 25 ends show that no level was lost.
  ASSERT_EQ(p.Parse(Nested(25)), 0u);
  EXPECT_EQ(p.frames.size(), qo::kInitialFrameCount + 10);
  EXPECT_EQ(p.handlerSlots.size(), p.frames.size());
  EXPECT_EQ(p.log.size(), 50u);
}

TEST(ReadingCore, FailuresBecomeResultCodes) {
  struct Case {
    const char* name;
    std::string xml;
    std::function<void()> thrower;
    u32 expected;
  };
  // The thrower runs at t, five levels down, so the exception has to pass out through the reader
  // with open elements above it. The pair at 256 and 257 levels fixes the depth limit from both
  // sides.
  const Case cases[] = {
      {"code 2 thrown deep", Doc("<w:body><w:p><w:r><w:t/></w:r></w:p></w:body>"),
       [] { qo::ThrowCorruptData(); }, 2},
      {"code 5 thrown deep", Doc("<w:body><w:p><w:r><w:t/></w:r></w:p></w:body>"),
       [] { qo::ThrowWriteError(); }, 5},
      {"bad_alloc", Doc("<w:body><w:p><w:r><w:t/></w:r></w:p></w:body>"),
       [] { throw std::bad_alloc(); }, 3},
      {"other exception", Doc("<w:body><w:p><w:r><w:t/></w:r></w:p></w:body>"),
       [] { throw 7; }, 9},
      {"malformed", Doc("<w:body><w:p></w:body>"), nullptr, 2},
      {"doctype", "<!DOCTYPE d [<!ENTITY e 'x'>]>" + Doc("<w:body/>"), nullptr, 2},
      {"depth 257", Nested(257), nullptr, 2},
      {"depth 256", Nested(256), nullptr, 0},
      {"unknown encoding", "<?xml version='1.0' encoding='koi8-r'?><p/>", nullptr, 2},
  };
  for (const Case& c : cases) {
    Probe p;
    // Cases without a thrower get no hook, because calling an empty std::function would itself
    // throw and hide the result of the parser.
    if (c.thrower) p.hooks["t"] = c.thrower;
    EXPECT_EQ(p.Parse(c.xml), c.expected) << c.name;
    // The pass must be cleared on the failing paths too.
    EXPECT_EQ(p.pass, 0u) << c.name;
  }
}

TEST(ReadingCore, NoHandlerCallAfterAStop) {
  Probe p;
  p.hooks["p"] = [] { qo::ThrowCorruptData(); };
  // Installed before the parse, so text missing from the result is due to the stop and not to a
  // missing handler. The end of the document element is not reported either.
  p.textHandler = qo::SaxReadingCore::AsTextHandler(&Probe::OnText);
  EXPECT_EQ(p.Parse(Doc("<w:p/>after<w:p/><w:r/>")), 2u);
  Log expected = {"1 document", "2 p"};
  EXPECT_EQ(p.log, expected);
  EXPECT_TRUE(p.text.empty());
}

TEST(ReadingCore, NoRootHandlerEndsQuietly) {
  Probe p;
  p.pass = qo::kImportPass;
  // Calls the core directly, since Probe::Parse would install the root handler again. The pass is
  // set by hand for the same reason.
  p.childHandler = nullptr;
  EXPECT_NO_THROW(p.ParseWithSaxReader("<p><q/></p>", 11));
  EXPECT_TRUE(p.log.empty());
  EXPECT_EQ(p.status, 0u);
}

TEST(ReadingCore, ParseBeforeTheWriterIsReadyIsCode9) {
  // A core on which CreateCaptureWriter was never called, unlike the probe.
  struct Bare : qo::SaxReadingCore {
  } core;
  try {
    core.ParseWithSaxReader("<p/>", 4);
    FAIL();
  } catch (const qo::exception& e) {
    EXPECT_EQ(e.code, 9u);
  }
}

TEST(ReadingCore, TextArrivesWholeAndFromSkippedDescendants) {
  struct Case {
    const char* name;
    std::string xml;
    std::u16string text;
    int calls;
  };
  // A carriage return with line feed arrives as one line feed, as XML requires. Entities,
  // references and CDATA do not split the text, but a child element does: "ab", "cd" and "ef" come
  // in three calls.
  const Case cases[] = {
      {"entity and line end", "<t>a&amp;b\r\nc</t>", u"a&b\nc", 1},
      {"cdata and references", "<t>x<![CDATA[<y>]]>&#x41;&lt;</t>", u"x<y>A<", 1},
      {"skipped child", "<t>ab<p>cd</p>ef</t>", u"abcdef", 3},
  };
  for (const Case& c : cases) {
    Probe p;
    // Neither element is claimed, so the text handler set by the hook is all that receives
    // anything, and it still gets the text of the child p.
    p.skip = {"t", "p"};
    p.hooks["t"] = [&p] { p.textHandler = qo::SaxReadingCore::AsTextHandler(&Probe::OnText); };
    ASSERT_EQ(p.Parse(c.xml), 0u) << c.name;
    EXPECT_EQ(p.text, c.text) << c.name;
    EXPECT_EQ(p.textCalls, c.calls) << c.name;
  }
}

TEST(ReadingCore, ClearTextHandlerAsEndHandler) {
  Probe p;
  p.skip = {"t"};
  p.hooks["t"] = [&p] {
    p.textHandler = qo::SaxReadingCore::AsTextHandler(&Probe::OnText);
    // Clearing at the end of t is what keeps "cd" and "gh" out of the result. The second t shows
    // that the handler can be set again afterwards.
    p.InstallChildHandlers(nullptr, &qo::SaxReadingCore::ClearTextHandler);
  };
  ASSERT_EQ(p.Parse("<p><t>ab</t>cd<t>ef</t>gh</p>"), 0u);
  EXPECT_EQ(p.text, u"abef");
  EXPECT_EQ(p.textHandler, nullptr);
}

TEST(ReadingCore, EncodingsGiveTheSameEvents) {
  const std::u16string doc =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
      u"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      u"<w:body><w:p><w:r><w:t>\u00E9\u20AC\U0001F600</w:t></w:r></w:p></w:body></w:document>";
  // A generic lambda, so the type of the input picks the byte or the UTF-16 overload of Parse.
  auto run = [](auto input) {
    Probe p;
    p.hooks["t"] = [&p] { p.textHandler = qo::SaxReadingCore::AsTextHandler(&Probe::OnText); };
    EXPECT_EQ(p.Parse(input), 0u);
    p.log.push_back(zvtest::Narrow(p.text) + std::to_string(p.text.size()));
    return p.log;
  };
  std::string utf16le = "\xFF\xFE";
  // Low byte first, to match the byte order mark FF FE.
  for (char16_t c : doc) {
    utf16le.push_back(static_cast<char>(c & 0xFF));
    utf16le.push_back(static_cast<char>(c >> 8));
  }
  std::string utf8 = "\xEF\xBB\xBF<w:document xmlns:w=\"";
  utf8.append(zvtest::kW).append("\"><w:body><w:p><w:r><w:t>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                                 "</w:t></w:r></w:p></w:body></w:document>");
  Log fromUtf8 = run(std::string_view(utf8));
  // Five elements give ten lines, and the text line makes eleven. Without this check three equally
  // empty logs would pass as the same.
  EXPECT_EQ(fromUtf8.size(), 11u);
  EXPECT_EQ(run(std::string_view(utf16le)), fromUtf8);
  EXPECT_EQ(run(std::u16string_view(doc)), fromUtf8);
}

}  // namespace
