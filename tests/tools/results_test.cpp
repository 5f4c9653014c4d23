// zvdocx import and dump with --results: every result block the import hands out is
// printed, one line each, and nothing is printed for a block not handed out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/import/packages.h"
#include "tests/tools/shell.h"

namespace {

// Builds small .docx packages in a temporary folder, runs the zvdocx command on them through the
// shell and compares what it prints. The fixture writes one package with core properties, custom
// properties and protection, and one with none of them. The lines expected for the full package
// are kept in one constant, so import and both forms of dump are held to the same text.
std::string WithParts(const std::string& core, const std::string& custom, const std::string& settings) {
  std::vector<zvtest::Entry> more;
  std::string overrides;
  auto add = [&](const std::string& xml, const char* name, const char* type) {
    // Empty XML leaves the part out altogether, with neither an entry nor a content-type override.
    if (xml.empty()) return;
    more.push_back({name, xml});
    overrides += std::string("<Override PartName=\"/") + name + "\" ContentType=\"" + type + "\"/>";
  };
  add(core, "docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
  add(custom, "docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml");
  add(settings, "word/settings.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
  return zvtest::Package(zvtest::Document(zvtest::Paragraphs({"x"})), std::move(more), overrides);
}

class Results : public ::testing::Test {
 protected:
  void SetUp() override {
    // TempDir leaves its path empty when the folder cannot be made; going on would write the
    // packages into the current directory.
    ASSERT_FALSE(dir.path().empty());
    // The quotes, the two-byte UTF-8 letter and the comma are there to show up in the printed
    // lines as an escape, as unchanged bytes and as a tab.
    const std::string core =
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>A \"quoted\" title</dc:title>"
        "<dc:creator>Zo\xC3\xAB</dc:creator><cp:keywords>a,b</cp:keywords></cp:coreProperties>";
    const std::string custom =
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
        "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Client\">"
        "<vt:lpwstr>back\\slash</vt:lpwstr></property>"
        "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"Done\"><vt:bool>1</vt:bool></property>"
        "</Properties>";
    const std::string settings = std::string("<w:settings xmlns:w=\"") + zvtest::kWordNs +
                                 "\"><w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\" "
                                 "w:algorithmName=\"SHA-512\" w:hashValue=\"AAAA\" w:saltValue=\"QQ==\" "
                                 "w:spinCount=\"10\"/></w:settings>";
    Write("full.docx", WithParts(core, custom, settings));
    Write("plain.docx", WithParts("", "", ""));
  }
  void Write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // command reads it.
    std::ofstream((dir.path() / name).string(), std::ios::binary) << bytes;
  }
  zvtest::Ran Run(const std::string& arguments) {
    // Only the tool's path is quoted here; file arguments must come through In(), which quotes
    // them.
    return zvtest::Shell(zvtest::Quote(ZV_TOOL_PATH) + " " + arguments);
  }
  std::string In(const std::string& name) { return zvtest::Quote((dir.path() / name).string()); }
  zvtest::TempDir dir;
};

// Values are printed escaped: the title's quotes and the backslash of "Client" each gain a
// backslash, and the keywords "a,b" come out as a and b with a tab between, shown as \t. Core
// properties the package lacks still print as empty strings. The permission line repeats the edit
// mode, algorithm, hash, salt and spin count from settings.xml.
const char* const kFullLines =
    "result title \"A \\\"quoted\\\" title\"\n"
    "result property created \"\"\n"
    "result property modified \"\"\n"
    "result property creator \"Zo\xC3\xAB\"\n"
    "result property subject \"\"\n"
    "result property application \"\"\n"
    "result property keywords \"a\\tb\"\n"
    "result custom \"Client\" String \"back\\\\slash\"\n"
    "result custom \"Done\" Boolean \"True\"\n"
    "result protection flags 0x000007D0\n"
    "result permission \"__ZV_PERM__;__ZV_ZEL_Begin__;readOnly;0;1;SHA-512;AAAA;QQ==;10;rsaAES;hash;typeAny;14;;;;;;24;"
    "32782;;0;__ZV_ZEL_End__;\"\n";

TEST_F(Results, ImportPrintsEveryBlockHandedOut) {
  const zvtest::Ran r = Run("import --results " + In("full.docx") + " " + In("out.bin"));
  EXPECT_EQ(r.status, 0) << r.output;
  const size_t at = r.output.find("(result 0)\n");
  ASSERT_NE(at, std::string::npos) << r.output;
  // "(result 0)" and its newline are 11 characters. Comparing all that follows also catches an
  // extra line after the blocks.
  EXPECT_EQ(r.output.substr(at + 11), kFullLines);
}

TEST_F(Results, DumpOfAPackagePrintsThemAfterTheDump) {
  zvtest::Ran r = Run("dump --text --results " + In("full.docx"));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, std::string("x\n\n") + kFullLines);
  r = Run("dump --results " + In("full.docx"));
  EXPECT_EQ(r.status, 0);
  // The full dump has more text before this point, so the test looks for the result lines directly
  // after the findings line instead of comparing the whole output.
  EXPECT_NE(r.output.find(std::string("findings: none\n") + kFullLines), std::string::npos) << r.output;
}

// Without protection or custom properties those blocks are not handed out: only the title
// offset's absence and the six empty strings remain.
TEST_F(Results, OnlyWhatIsHandedOut) {
  zvtest::Ran r = Run("dump --text --results " + In("plain.docx"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "x\n\nresult property created \"\"\nresult property modified \"\"\nresult property creator \"\"\n"
            "result property subject \"\"\nresult property application \"\"\nresult property keywords \"\"\n");
  // The full package again, so the missing lines come from the missing option and not from missing
  // data.
  r = Run("dump --text " + In("full.docx"));
  EXPECT_EQ(r.output, "x\n\n") << "without --results nothing is asked for";
}

}  // namespace
