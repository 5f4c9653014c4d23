// Link targets made relative to the document's location (drive, server, file URI and
// other schemes), a HYPERLINK field written with its relative target, and the result
// text of a field gathered across the blocks of its story.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/exporter.h"
#include "tests/export/tablefixtures.h"

namespace {

using efx::Bytes;
using efx::W;

// An exporter on a one-block document, its base parsed as the driver parses it.
struct Linker {
  explicit Linker(const std::u16string& base) : on(efx::SkeletonDoc()) {
    qo::CExport& x = on.exporter;
    x.basePath = base;
    // The base is parsed as a directory, so its last segment is a folder to climb out of: from
    // C:\work\doc, a target in C:\work\dir becomes ..\dir. basePath is set first because the parse
    // reads it.
    qo::ParseUri(x.basePath, x.baseUri, qo::kParseBase | qo::kParseBaseIsDirectory);
  }
  tfx::ExporterOn on;
};

TEST(RelativeTargets, TheTargetRelativeToTheBase) {
  struct Case {
    const char* name;
    std::u16string base;
    std::u16string target;
    std::u16string expected;
  };
  // Once the shared root and leading directories are dropped, each base directory left becomes one
  // "..": from C:\a\b\c to C:\a\x.doc, b and c remain and give ..\..\x.doc. Drive, server and file
  // paths match in any case, http hosts and paths only exactly. Drive results use backslashes even
  // for a target with forward slashes; URIs keep "/". A different root, no base, or the base
  // directory itself as target leaves the text as it was.
  const Case cases[] = {
      {"a sibling directory", u"C:\\work\\doc", u"C:\\work\\dir\\x.doc", u"..\\dir\\x.doc"},
      {"the base's own directory, other case", u"C:\\work\\doc", u"c:\\WORK\\DOC\\x.doc", u"x.doc"},
      {"two levels up", u"C:\\a\\b\\c", u"C:\\a\\x.doc", u"..\\..\\x.doc"},
      {"a drive root as base", u"C:\\", u"C:\\x\\y.doc", u"x\\y.doc"},
      {"forward slashes in the target", u"C:\\work", u"C:/work/a/b.doc", u"a\\b.doc"},
      {"a fragment stays", u"C:\\work", u"C:\\work\\a.doc#part", u"a.doc#part"},
      {"another drive", u"C:\\work\\doc", u"D:\\work\\x.doc", u"D:\\work\\x.doc"},
      {"a server in other case", u"\\\\SERVER\\share\\doc", u"\\\\server\\share\\dir\\x", u"..\\dir\\x"},
      {"another server", u"\\\\server\\share", u"\\\\other\\share\\x", u"\\\\other\\share\\x"},
      {"a server of another length", u"\\\\server\\share", u"\\\\servers\\share\\x", u"\\\\servers\\share\\x"},
      {"file URIs", u"file:///C:/work/doc", u"file:///C:/work/dir/x", u"../dir/x"},
      {"file URIs compared decoded", u"file:///C:/work/My%20Dir", u"file:///c:/Work/my%20dir/x%20y", u"x y"},
      {"file URIs of servers", u"file://///srv/share/a", u"file://///SRV/share/b/x", u"../b/x"},
      {"a file URI against a drive path", u"file:///C:/work", u"C:\\work\\x", u"C:\\work\\x"},
      {"a drive path against a file URI", u"C:\\work", u"file:///C:/work/x", u"file:///C:/work/x"},
      {"a file URI on another drive", u"file:///C:/work", u"file:///D:/work/x", u"file:///D:/work/x"},
      {"a decoded # keeps the URI", u"file:///C:/work", u"file:///C:/work/a%23b", u"file:///C:/work/a%23b"},
      {"a mail link", u"C:\\work", u"mailto:a@example.com", u"mailto:a@example.com"},
      {"a relative target", u"C:\\work", u"dir\\x.doc", u"dir\\x.doc"},
      {"a target without a path", u"C:\\work", u"http://example.com", u"http://example.com"},
      {"the same http authority", u"http://example.com/a/b", u"http://example.com/a/c/d.html?q=1#f",
       u"../c/d.html?q=1#f"},
      {"an http authority alone as base", u"http://example.com", u"http://example.com/x/y", u"x/y"},
      {"an http host in other case", u"http://example.com/a", u"http://Example.com/a/x", u"http://Example.com/a/x"},
      {"another scheme", u"http://example.com/a", u"https://example.com/a/x", u"https://example.com/a/x"},
      {"another port", u"http://example.com:81/a", u"http://example.com/a/x", u"http://example.com/a/x"},
      {"an http path in other case", u"http://example.com/a", u"http://example.com/A/x", u"../A/x"},
      {"the base's directory itself", u"C:\\work", u"C:\\work\\", u"C:\\work\\"},
      {"no base", u"", u"C:\\work\\x", u"C:\\work\\x"},
  };
  for (const Case& c : cases) {
    Linker l(c.base);
    std::u16string target = c.target;
    const u32 n = l.on.exporter.MakeRelativeTarget(target, 0);
    EXPECT_EQ(efx::Utf8(target), efx::Utf8(c.expected)) << c.name;
    // The return value is the target's length after the call, also where the text was left
    // unchanged, so 0 stays free to mean failure.
    EXPECT_EQ(n, target.size()) << c.name;
  }
}

TEST(RelativeTargets, UnparsableTargetsGive0AndOptionsDropTheSuffix) {
  Linker l(u"C:\\work");
  for (const std::u16string bad : {u"", u"\\\\\\x", u"\\\\?\\C:\\x"}) {
    std::u16string target = bad;
    EXPECT_EQ(l.on.exporter.MakeRelativeTarget(target, 0), 0u) << efx::Utf8(bad);
  }
  std::u16string target = u"C:\\work\\a.doc#part";
  // The path-only option drops the fragment that the table above keeps: a.doc is 5 characters,
  // a.doc#part would be 10.
  EXPECT_EQ(l.on.exporter.MakeRelativeTarget(target, qo::kRelativeTargetPathOnly), 5u);
  EXPECT_EQ(efx::Utf8(target), "a.doc");
}

// The document's location from the caller's settings makes the link relative; the
// instruction holds it with its backslashes doubled.
TEST(RelativeTargets, AHyperlinkFieldIsWrittenRelativeToTheLocation) {
  fx::BlockLayout b = fx::SimpleBlock(u"link");
  b.counts[7] = 1;
  // The run starts at character 1, counted from 1, and covers the 4 characters of the text. Its id
  // 1 ties it to the field data with the same id, which holds the target.
  b.sections[qo::kSecRuns] = fx::Run(1, 1, 4, 1, qo::host_field_kind::kHyperlink);
  b.sections[qo::kSecFieldData] = fx::FieldData(1, qo::host_field_kind::kHyperlink,
                                                fx::WideBytes(u"C:\\docs\\other\\x.docx#Intro", true));
  const Bytes doc = fx::Doc({fx::MakeBlock(b)});
  efx::ExpectValidHostDocument(doc);
  efx::Settings settings;
  const std::u16string location = u"C:\\docs\\mine";
  // The settings are given a bare pointer, so the string is a named local that outlives the export
  // call.
  settings.Ptr(12, location.c_str());
  const efx::Exported e = efx::ExportToMemory(doc, settings.get());
  ASSERT_EQ(e.code, 0);
  auto document = efx::Package(e.package).Dom("word/document.xml");
  ASSERT_TRUE(document);
  const auto instr = efx::All(*document, u"w:instrText");
  ASSERT_EQ(instr.size(), 1u);
  // From C:\docs\mine the target becomes ..\other\x.docx, and the fragment moves into the \l
  // switch. The backslash is the escape character in a field instruction, so a single one would be
  // lost on reading; the C++ literal doubles each once more.
  EXPECT_EQ(efx::Text(*instr[0]), " HYPERLINK \"..\\\\other\\\\x.docx\" \\l \"Intro\" ");
}

// Three blocks: the field's runs end the first, fill the second and begin the third.
TEST(FieldText, TheResultTextAcrossBlocks) {
  auto block = [](const std::vector<std::pair<std::u16string, u32>>& runs) {
    std::u16string text;
    W w;
    for (const auto& [t, id] : runs) {
      // Starts count from 1 and come from the text gathered so far, so the run is written before
      // its own text is appended. Id 0 makes a plain run.
      w.Add(fx::Run(1, static_cast<u32>(text.size()) + 1, static_cast<u32>(t.size()), id, id ? 16 : 0));
      text += t;
    }
    fx::BlockLayout b = fx::SimpleBlock(text);
    b.counts[0] = static_cast<u32>(runs.size());
    b.sections[qo::kSecRuns] = w.b;
    return fx::MakeBlock(b);
  };
  const Bytes doc = fx::Doc({block({{u"ab", 0}, {u"cd", 7}, {u"ef", 7}}), block({{u"gh", 7}}),
                             block({{u"ij", 7}, {u"k", 0}, {u"lm", 7}})});
  efx::ExpectValidHostDocument(doc);
  tfx::ExporterOn on(doc);
  qo::CExport& x = on.exporter;
  std::u16string text;
  // The text begins at cd, goes on through gh and stops at the plain run k, so lm is left out
  // although it has the same id. The returned 2 fits the field's runs in the starting block, cd
  // and ef, not the four gathered.
  EXPECT_EQ(x.CollectFieldText(7, text), 2u);
  EXPECT_EQ(efx::Utf8(text), "cdefghij");
  // An id found nowhere also empties the text left by the call before. Id 0 marks plain runs, so
  // asking for it gives 0 although such runs exist.
  EXPECT_EQ(x.CollectFieldText(9, text), 0u);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(x.CollectFieldText(0, text), 0u);

  // From the last block the text ends with the block.
  x.blockReader = x.storyBlocks->Next();
  // Two steps reach the third block because the calls above looked ahead without leaving
  // storyBlocks off the first.
  x.blockReader = x.storyBlocks->Next();
  EXPECT_EQ(x.CollectFieldText(7, text), 1u);
  EXPECT_EQ(efx::Utf8(text), "ij");
}

}  // namespace
