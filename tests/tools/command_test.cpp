// The zvdocx command as a user meets it: each invocation's exit status and the words its
// output and its messages must contain.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hostdoc/examine/verify.h"
#include "tests/hostdoc/fixtures.h"
#include "tests/import/packages.h"

// The sanitizers reserve more address space than any ulimit -v worth setting.
#if defined(__SANITIZE_ADDRESS__)
#define ZV_TEST_ASAN 1
#elif defined(__SANITIZE_THREAD__)
// The __SANITIZE_ macros are tested first, then __has_feature. Its calls sit in an #if of their
// own because a preprocessor without __has_feature could not parse them in the same condition.
#define ZV_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_TEST_ASAN 1
#elif __has_feature(thread_sanitizer)
#define ZV_TEST_TSAN 1
#endif
#endif

namespace {

// One row of the table: a shell line and what it must produce. The rows run in order in one shared
// folder, so a file written by one row is still there for the next.
struct Case {
  const char* name;
  // A shell line: $ZVDOCX is the command, $DIR the folder of the test files, $SRC the
  // source tree (for the package checker), and $UNPRIVILEGED runs what follows as a
  // user without root's right to read anything.
  const char* line;
  // The exit status of the whole script, which is that of the line's last command. In a pipeline
  // it is the last stage's status, not the command's.
  int status;
  std::vector<std::string> out;  // words standard output must contain; none: it stays empty
  std::vector<std::string> err;  // the same for standard error
};

// The expected statuses fall into groups: 2 for wrong usage, 1 for an unreadable file or bad
// input, 5 for output that cannot be written, 10 for an unsupported version and 16 for verifier
// findings. Rows that must leave no output file save the status in s, echo "written" if the file
// exists and exit with s; the echo would then break the rule that standard output stays empty. The
// tr and sed stages turn line ends into bars and add brackets, so that an extra or lacking line
// end shows.
const Case kCases[] = {
    {"no arguments", "$ZVDOCX", 2, {}, {"missing command", "usage: zvdocx"}},
    {"--help", "$ZVDOCX --help", 0,
     {"usage: zvdocx", "dump [--hex | --text] [--flags HEX] [--results] FILE",
      "import [--flags HEX] [--results] IN.docx OUT", "export [--flags HEX] IN OUT", "the option word of that import",
      "268435456", "FilterSettings offset 194",
      "16 the verifier", "a table prints one line per row", "indented two spaces a level",
      "dump --deleted [--flags HEX] [--results] FILE", "under deletion"},
     {}},
    {"-h", "$ZVDOCX -h", 0, {"usage: zvdocx", "zvdocx info"}, {}},
    {"unknown command", "$ZVDOCX frobnicate", 2, {}, {"unknown command 'frobnicate'", "usage: zvdocx"}},
    {"dump without a file", "$ZVDOCX dump", 2, {}, {"dump: missing FILE", "usage: zvdocx"}},
    {"dump --hex without a file", "$ZVDOCX dump --hex", 2, {}, {"dump: missing FILE"}},
    {"unknown option", "$ZVDOCX dump --x \"$DIR/sound.bin\"", 2, {}, {"unknown option '--x'"}},
    {"option after the file", "$ZVDOCX dump \"$DIR/sound.bin\" --hex", 2, {}, {"unexpected argument '--hex'"}},
    {"info with an argument", "$ZVDOCX info extra", 2, {}, {"info: unexpected argument 'extra'"}},
    {"missing file", "$ZVDOCX dump \"$DIR/missing.bin\"", 1, {}, {"missing.bin: No such file or directory"}},
    {"directory", "$ZVDOCX dump \"$DIR\"", 1, {}, {": Is a directory"}},
    {"no read permission", "$UNPRIVILEGED $ZVDOCX dump \"$DIR/unreadable.bin\"", 1, {},
     {"unreadable.bin: Permission denied"}},
    {"endless device", "$ZVDOCX dump /dev/zero", 1, {}, {"/dev/zero: larger than 268435456 bytes"}},
    {"random bytes", "$ZVDOCX dump \"$DIR/random.bin\"", 10, {"refused: code 10"},
     {"random.bin: not a host document: unsupported version (result 10)"}},
    {"cut document", "$ZVDOCX dump \"$DIR/cut.bin\"", 1, {"unreadable: code 1"},
     {"cut.bin: not a host document: bad input (result 1)"}},
    {"sound document", "$ZVDOCX dump \"$DIR/sound.bin\"", 0, {"1: \"Hello\"", "findings: none"}, {}},
    {"raw bytes", "$ZVDOCX dump --hex \"$DIR/sound.bin\"", 0, {"hex 08 07 01 00", "findings: none"}, {}},
    {"through a pipe", "cat \"$DIR/sound.bin\" | $ZVDOCX dump /dev/stdin", 0, {"1: \"Hello\"", "findings: none"}, {}},
    {"verifier finding", "$ZVDOCX dump \"$DIR/finding.bin\"", 16, {"findings: 1", "zero-word"},
     {"finding.bin: the verifier reports 1 finding"}},
    {"import", "$ZVDOCX import \"$DIR/hello.docx\" \"$DIR/out.bin\" && $ZVDOCX dump \"$DIR/out.bin\"", 0,
     {"out.bin: ", "success (result 0)", "1: \"Hello<TAB>world<P>\"", "findings: none"}, {}},
    {"dump of a DOCX", "$ZVDOCX dump \"$DIR/hello.docx\"", 0, {"1: \"Hello<TAB>world<P>\"", "findings: none"}, {}},
    {"the main story's text", "$ZVDOCX dump --text \"$DIR/hello.docx\"", 0, {"Hello world\nnext\n"}, {}},
    {"tables as rows of cells", "$ZVDOCX dump --text \"$DIR/tables.docx\"", 0,
     {"before\n| a1 \u00B6 a2 | b2 |\n  | n1 | n2 |\n| c |  |\nafter\n"}, {}},
    {"tables nested past the indentation limit keep their text in the deepest line",
     "$ZVDOCX dump --text \"$DIR/deep.docx\" | tail -n 2 | head -n 1", 0,
     {std::string(64, ' ') + "| d32 \u00B6 d33 \u00B6 d34 \u00B6 d35 \u00B6 d36 \u00B6 d37 \u00B6 d38 \u00B6 d39 \u00B6 d40 |\n"},
     {}},
    {"import of what is no package", "$ZVDOCX import \"$DIR/random.bin\" \"$DIR/x.bin\"", 1, {},
     {"random.bin: import failed: bad input (result 1)"}},
    {"import without OUT", "$ZVDOCX import \"$DIR/hello.docx\"", 2, {}, {"import: missing OUT"}},
    {"the live text leaves the deletions out (the closing character ends a last line)",
     "$ZVDOCX dump --text \"$DIR/revised.docx\" | tr '\\n' '|' | sed 's/.*/[&]/'", 0, {"[ab|cd||]"}, {}},
    {"--deleted prints only the text under deletions, a deleted mark as a line end",
     "$ZVDOCX dump --deleted \"$DIR/revised.docx\" | tr '\\n' '|' | sed 's/.*/[&]/'", 0, {"[gone|]"}, {}},
    {"--deleted and --text exclude each other", "$ZVDOCX dump --text --deleted \"$DIR/revised.docx\"", 2, {},
     {"unknown option '--deleted'"}},
    {"--deleted and --hex too", "$ZVDOCX dump --deleted --hex \"$DIR/revised.docx\"", 2, {}, {"unknown option '--hex'"}},
    {"a NUMPAGES result is never shown", "$ZVDOCX dump --text \"$DIR/fields.docx\"", 0, {"pages \n"}, {}},
    {"keep-fields mode keeps it as a field", "$ZVDOCX dump --text --flags 0x80000 \"$DIR/fields.docx\"", 0,
     {"pages 9\n"}, {}},
    {"import with option flags",
     "$ZVDOCX import --flags 80000 \"$DIR/fields.docx\" \"$DIR/f.bin\" && $ZVDOCX dump \"$DIR/f.bin\"", 0,
     {"success (result 0)", "NUMPAGES", "findings: none"}, {}},
    {"--flags without a word", "$ZVDOCX dump --flags", 2, {}, {"dump: --flags needs a hexadecimal word"}},
    {"--flags with a word that is not hexadecimal", "$ZVDOCX import --flags 12g \"$DIR/hello.docx\" \"$DIR/x.bin\"",
     2, {}, {"import: --flags needs a hexadecimal word"}},
    {"--flags with nine digits", "$ZVDOCX dump --flags 100000000 \"$DIR/hello.docx\"", 2, {},
     {"--flags needs a hexadecimal word"}},
    {"export without operands", "$ZVDOCX export", 2, {}, {"export: missing IN and OUT", "usage: zvdocx"}},
    {"export without OUT", "$ZVDOCX export \"$DIR/sound.bin\"", 2, {}, {"export: missing OUT"}},
    {"export with a third operand", "$ZVDOCX export \"$DIR/sound.bin\" \"$DIR/a.docx\" extra", 2, {},
     {"export: unexpected argument 'extra'"}},
    {"export of a host document",
     "$ZVDOCX export \"$DIR/sound.bin\" \"$DIR/out.docx\" && python3 \"$SRC/tests/export/check_package.py\" "
     "\"$DIR/out.docx\" && echo accepted",
     0, {"zvdocx: wrote ", "/out.docx (", " bytes)", "accepted"}, {}},
    {"export of a missing file",
     "$ZVDOCX export \"$DIR/missing.bin\" \"$DIR/m.docx\"; s=$?; test -e \"$DIR/m.docx\" && echo written; exit $s", 1,
     {}, {"missing.bin: No such file or directory"}},
    {"export of a file that is no host document",
     "$ZVDOCX export \"$DIR/random.bin\" \"$DIR/r.docx\"; s=$?; test -e \"$DIR/r.docx\" && echo written; exit $s", 10,
     {}, {"random.bin: the export failed: unsupported version (result 10)"}},
    {"export of a cut document", "$ZVDOCX export \"$DIR/cut.bin\" \"$DIR/c.docx\"", 1, {},
     {"cut.bin: the export failed: bad input (result 1)"}},
    {"export into a missing folder", "$ZVDOCX export \"$DIR/sound.bin\" \"$DIR/none/out.docx\"", 5, {},
     {"none/out.docx: No such file or directory"}},
    {"export to a full device", "$ZVDOCX export \"$DIR/sound.bin\" /dev/full", 5, {},
     {"/dev/full: No space left on device"}},
    {"export of a DOCX, imported first",
     "$ZVDOCX export \"$DIR/hello.docx\" \"$DIR/rt.docx\" && python3 \"$SRC/tests/export/check_package.py\" "
     "\"$DIR/rt.docx\" && $ZVDOCX dump --text \"$DIR/rt.docx\"",
     0, {"zvdocx: wrote ", "/rt.docx (", "Hello world\nnext\n"}, {}},
    {"export of a DOCX imported with option flags keeps its field",
     "$ZVDOCX export --flags 0x80000 \"$DIR/fields.docx\" \"$DIR/kept.docx\" && python3 "
     "\"$SRC/tests/export/check_package.py\" \"$DIR/kept.docx\" && $ZVDOCX dump --text --flags 80000 \"$DIR/kept.docx\"",
     0, {"zvdocx: wrote ", "/kept.docx (", "pages 9\n"}, {}},
    {"export of a DOCX imported with the option word 0 loses the field's result",
     "$ZVDOCX export --flags 0 \"$DIR/fields.docx\" \"$DIR/plain.docx\" && $ZVDOCX dump --text --flags 80000 "
     "\"$DIR/plain.docx\"", 0,
     {"/plain.docx (", "pages \n"}, {}},
    {"export of a DOCX keeps its field with the host's round-trip options by default",
     "$ZVDOCX export \"$DIR/fields.docx\" \"$DIR/host.docx\" && $ZVDOCX dump --text --flags 80000 \"$DIR/host.docx\"", 0,
     {"/host.docx (", "pages 9\n"}, {}},
    {"export --flags of a host document",
     "$ZVDOCX export --flags 80000 \"$DIR/sound.bin\" \"$DIR/h.docx\"; s=$?; test -e \"$DIR/h.docx\" && echo written; "
     "exit $s", 2, {}, {"export: --flags needs a DOCX package as IN"}},
    {"export --flags without a word", "$ZVDOCX export \"$DIR/fields.docx\" \"$DIR/w.docx\" --flags", 2, {},
     {"export: --flags needs a hexadecimal word"}},
    {"export --flags with a word that is not hexadecimal",
     "$ZVDOCX export --flags 0x \"$DIR/fields.docx\" \"$DIR/w.docx\"", 2, {}, {"export: --flags needs a hexadecimal word"}},
    {"info", "$ZVDOCX info", 0,
     {"record size: 56", "host format version: 1800", "second version: 1800", "flags: 0x002000FF",
      "first host-defined word: 1", "second host-defined word: 4", "host-defined short: 300", "all zero"},
     {}},
};

// The outcome of one script; status is -1 when the shell did not exit normally.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// command opens it. A failed write is not reported here.
void Write(const std::string& path, const fx::Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes a fresh folder of input files and runs shell lines against it. SetUp checks its binary
// documents with the verifier before writing them, so a change in the fixtures fails there and not
// as a puzzling command result. The one test below goes through the whole table, so the files are
// built once for all rows.
class Command : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zvdocx-command-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    // Open to others, so that the unprivileged user meets the file's own permissions.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);

    // The cases that expect "findings: none" rest on this document having no findings, hence the
    // check before it is written.
    const fx::Bytes sound = fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"Hello"))});
    ASSERT_TRUE(qo::VerifyHostDocument(sound.data(), sound.size()).empty());
    Write(dir + "/sound.bin", sound);

    // The first half of the sound document. The verifier must give exactly one finding, "walk";
    // the cases expect result 1 from it, unlike the 10 for random bytes.
    const fx::Bytes cut(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(sound.size() / 2));
    const auto cutFindings = qo::VerifyHostDocument(cut.data(), cut.size());
    ASSERT_EQ(cutFindings.size(), 1u);
    ASSERT_EQ(cutFindings[0].rule, "walk");
    Write(dir + "/cut.bin", cut);

    // The same document with one word that should be zero set to 7. Exactly one finding is
    // required because the dump case expects "findings: 1" and status 16.
    fx::DocLayout layout;
    layout.blocks = {fx::MakeBlock(fx::SimpleBlock(u"Hello"))};
    layout.zeroWord = 7;
    const fx::Bytes finding = fx::MakeDoc(layout);
    const auto findings = qo::VerifyHostDocument(finding.data(), finding.size());
    ASSERT_EQ(findings.size(), 1u);
    ASSERT_EQ(findings[0].rule, "zero-word");
    Write(dir + "/finding.bin", finding);

    // The seed is fixed and the standard defines this engine's sequence, so the 4096 bytes are the
    // same on each run and platform. The cases expect result 10, which depends on those bytes.
    std::mt19937 engine(1800);
    fx::Bytes noise(4096);
    for (u8& b : noise) b = static_cast<u8>(engine());
    Write(dir + "/random.bin", noise);

    // The tab between the two words appears as <TAB> in the full dump and as a space with --text,
    // and the second paragraph gives the text its second line.
    const std::string docx = zvtest::Package(
        zvtest::Document("<w:p><w:r><w:t>Hello</w:t><w:tab/><w:t>world</w:t></w:r></w:p><w:p><w:r><w:t>next</w:t></w:r></w:p>"));
    Write(dir + "/hello.docx", fx::Bytes(docx.begin(), docx.end()));

    // A complex field whose stored result is 9. A plain import drops the result, leaving "pages "
    // and a line end; option word 80000 keeps it, giving "pages 9". The preserve attribute
    // protects the space before the field.
    const std::string fields = zvtest::Package(zvtest::Document(
        "<w:p><w:r><w:t xml:space=\"preserve\">pages </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
        "<w:r><w:instrText>NUMPAGES</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
        "<w:r><w:t>9</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"));
    Write(dir + "/fields.docx", fx::Bytes(fields.begin(), fields.end()));

    // Two kinds of deletion. The run "gone" is deleted between a and b, and the second paragraph's
    // own mark is deleted, so c and d join on one line. The live text is therefore "ab" and "cd",
    // while --deleted prints "gone" and a line end for the mark.
    const std::string revised = zvtest::Package(zvtest::Document(
        "<w:p><w:r><w:t>a</w:t></w:r><w:del w:id=\"1\" w:author=\"Ann\"><w:r><w:delText>gone</w:delText></w:r></w:del>"
        "<w:r><w:t>b</w:t></w:r></w:p><w:p><w:pPr><w:rPr><w:del w:id=\"2\" w:author=\"Ann\"/></w:rPr></w:pPr>"
        "<w:r><w:t>c</w:t></w:r></w:p><w:p><w:r><w:t>d</w:t></w:r></w:p>"));
    Write(dir + "/revised.docx", fx::Bytes(revised.begin(), revised.end()));

    const auto cell = [](const std::string& content) { return "<w:tc>" + content + "</w:tc>"; };
    // A one-row table that goes into the second cell of the outer table, ahead of that cell's
    // paragraph b2. The dump prints the outer row first, with b2 in it, and the inner row below
    // it, indented by two spaces.
    const std::string nested = "<w:tbl><w:tr>" + cell(zvtest::Paragraphs({"n1"})) + cell(zvtest::Paragraphs({"n2"})) +
                               "</w:tr></w:tbl>";
    // The first cell has two paragraphs, which the dump joins with a pilcrow as "a1 ¶ a2". The
    // last cell holds only an empty paragraph and must still print as a cell, so the second row
    // reads "| c |  |".
    const std::string tables = zvtest::Package(zvtest::Document(
        zvtest::Paragraphs({"before"}) + "<w:tbl><w:tr>" + cell(zvtest::Paragraphs({"a1", "a2"})) +
        cell(nested + zvtest::Paragraphs({"b2"})) + "</w:tr><w:tr>" + cell(zvtest::Paragraphs({"c"})) +
        cell(zvtest::Paragraphs({""})) + "</w:tr></w:tbl>" + zvtest::Paragraphs({"after"})));
    Write(dir + "/tables.docx", fx::Bytes(tables.begin(), tables.end()));

    // Forty tables, each in the only cell of the one before.
    std::string deep;
    // Builds from the inside out, so d40 ends up innermost and d0 outermost. Each cell closes with
    // an empty paragraph because WordprocessingML wants a paragraph at the end of a cell. At two
    // spaces a level, d32 is indented by 64 spaces, which is where indentation stops: d33 to d40
    // are joined to its line.
    for (int d = 40; d >= 0; --d)
      deep = "<w:tbl><w:tr>" + cell(zvtest::Paragraphs({"d" + std::to_string(d)}) + deep + "<w:p/>") + "</w:tr></w:tbl>";
    const std::string deepPackage = zvtest::Package(zvtest::Document(deep + "<w:p/>"));
    Write(dir + "/deep.docx", fx::Bytes(deepPackage.begin(), deepPackage.end()));

    // A sound document with mode 0, so only the permission can make the dump fail. Root could read
    // it all the same, which is why its case runs through $UNPRIVILEGED.
    Write(dir + "/unreadable.bin", sound);
    ASSERT_EQ(chmod((dir + "/unreadable.bin").c_str(), 0), 0);
  }
  // Deleting the mode 0 file needs write permission on the folder, not on the file. GoogleTest
  // calls this even after a fatal failure in SetUp.
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs a line under a time limit and a memory limit, so that a read without bound
  // fails the case. AddressSanitizer reserves terabytes of address space, so its builds
  // limit the resident size instead.
  Result Run(const std::string& line) const {
    // The line goes into a script file so that its quotes and dollar signs need no second escaping
    // for std::system. Each call overwrites the script and the captured output, so two runs must
    // not overlap in one folder.
    const std::string script = dir + "/run.sh";
    // The paths stand in single quotes and so must not contain one. The cases use $ZVDOCX and
    // $UNPRIVILEGED unquoted: the setpriv prefix splits into words, and an empty prefix vanishes,
    // but a tool path with a space would break. ulimit counts in KiB, so 1048576 is 1 GiB, the
    // same bound as the sanitizers' 1024 MB and well above the command's own limit of 268435456
    // bytes.
    std::ofstream(script) << "ZVDOCX='" << ZV_TOOL_PATH << "'\n"
                          << "DIR='" << dir << "'\n"
                          << "SRC='" << ZV_SOURCE_DIR << "'\n"
                          << "UNPRIVILEGED='" << (geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "")
                          << "'\n"
#ifdef ZV_TEST_ASAN
                          << "export ASAN_OPTIONS=\"$ASAN_OPTIONS:hard_rss_limit_mb=1024\"\n"
                          // An import asks fontconfig about the fonts, and fontconfig keeps a
                          // few blocks of its first initialisation for the life of the process.
                          << "printf 'leak:libfontconfig.so\\n' >\"$DIR/lsan.supp\"\n"
                          << "export LSAN_OPTIONS=\"$LSAN_OPTIONS:suppressions=$DIR/lsan.supp:print_suppressions=0\"\n"
#elif defined(ZV_TEST_TSAN)
                          << "export TSAN_OPTIONS=\"$TSAN_OPTIONS:hard_rss_limit_mb=1024\"\n"
#else
                          << "ulimit -v 1048576\n"
#endif
                          << line << "\n";
    // When the 60 seconds are up, timeout exits with 124, a status that no case expects, so a hang
    // fails its row. Input comes from /dev/null so that a command reading standard input meets its
    // end at once.
    const std::string command =
        "timeout 60 sh '" + script + "' >'" + dir + "/out' 2>'" + dir + "/err' </dev/null";
    // std::system returns a wait status, not an exit code, so the value has to be taken apart with
    // the macros below.
    const int raw = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Read(dir + "/out");
    r.err = Read(dir + "/err");
    return r;
  }

  // Has no trailing slash; the paths built from it add their own.
  std::string dir;
};

// An empty list is the strict case: the stream must then hold nothing at all. Otherwise each word
// is searched for on its own, so the order of the words and any further text do not matter. The
// whole text is printed on failure, since the missing word alone would say little.
void ExpectWords(const std::string& text, const std::vector<std::string>& words, const Case& c, const char* stream) {
  if (words.empty()) {
    EXPECT_EQ(text, "") << c.name << ": " << stream << " is not empty";
  }
  for (const std::string& w : words)
    EXPECT_NE(text.find(w), std::string::npos) << c.name << ": " << stream << " lacks \"" << w << "\":\n" << text;
}

TEST_F(Command, EachInvocationEndsWithItsStatusAndSaysWhy) {
  // The checks are EXPECT, so a failing row does not stop the rows after it. The row's name in the
  // messages is what identifies it, as all rows belong to one test.
  for (const Case& c : kCases) {
    const Result r = Run(c.line);
    EXPECT_EQ(r.status, c.status) << c.name << ":\n" << r.err;
    ExpectWords(r.out, c.out, c, "standard output");
    ExpectWords(r.err, c.err, c, "standard error");
  }
}

}  // namespace
