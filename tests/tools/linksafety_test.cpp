// Link targets and kept instructions that name a local file, a network share or a
// socket address arrive as text: under strace the import opens no file they name and
// makes no socket, with default options and with links, kept fields and bookmarks on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/import/packages.h"

namespace {

namespace fs = std::filesystem;
using namespace zvtest;

const char* const kTargets[] = {"file:///etc/passwd", "\\\\host\\share\\doc.docx", "http://127.0.0.1:1/"};

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '&' ? std::string("&amp;") : c == '"' ? std::string("&quot;") : std::string(1, c);
  return out;
}

// A hyperlink per target through an External relationship, and HYPERLINK, INCLUDETEXT,
// INCLUDEPICTURE and DDE fields naming each.
std::string TargetsPackage() {
  std::string body, rels;
  int n = 0;
  for (const char* target : kTargets) {
    const std::string id = "rIdL" + std::to_string(++n);
    rels += Relationship(id, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
                         Escaped(target), " TargetMode=\"External\"");
    body += "<w:p><w:hyperlink r:id=\"" + id + "\"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>";
    for (const char* field : {"HYPERLINK", "INCLUDETEXT", "INCLUDEPICTURE", "DDE Excel.Sheet"}) {
      body += "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " +
              std::string(field) + " \"" + Escaped(target) +
              "\" </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
              "<w:r><w:t>result</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    }
  }
  return Package(Document(body), {{"word/_rels/document.xml.rels", Relationships(rels)}});
}

std::string Shell(const std::string& command, int& status) {
  std::string out;
  status = -1;
  if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (size_t k; (k = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, k);
    status = pclose(p);
  }
  return out;
}

TEST(LinkSafety, TargetsAreNeitherOpenedNorConnectedTo) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const fs::path dir = fs::temp_directory_path() / ("zv_linksafety_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path input = dir / "targets.docx";
  std::ofstream(input, std::ios::binary) << TargetsPackage();
  int status = 0;
  const std::string probe = Shell("/usr/bin/strace -f -o /dev/null /bin/true", status);
  if (status != 0) {
    fs::remove_all(dir);
    GTEST_SKIP() << "strace cannot trace here: " << probe;
  }
  for (const char* flags : {"0", "4080400"}) {
    const fs::path trace = dir / (std::string("trace-") + flags);
    // The leak checker cannot run under ptrace; the other tests check for leaks.
    const std::string out = Shell("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 /usr/bin/strace -f "
                                  "-e trace=file,network -o '" + trace.string() + "' '" +
                                    ZV_TOOL_PATH + "' import --flags " + flags + " '" + input.string() + "' '" +
                                    (dir / "out.host").string() + "'",
                                status);
    ASSERT_EQ(status, 0) << flags << ": " << out;
    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    const std::string calls = text.str();
    ASSERT_FALSE(calls.empty()) << "strace wrote no trace";
    std::istringstream lines(calls);
    for (std::string line; std::getline(lines, line);) {
      for (const char* word : {"passwd", "host\\\\share", "host/share", "127.0.0.1", "socket(", "connect("})
        EXPECT_EQ(line.find(word), std::string::npos) << flags << ": " << line;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
