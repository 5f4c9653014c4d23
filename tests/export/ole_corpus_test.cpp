// OLE objects of real documents imported and exported again, by the checks of
// ole_roundtrip.py: the corpus documents with w:object come back as pictures, and a
// variant whose embedding is declared an OLE object keeps its embedding, gets a valid
// metafile preview and both relationships, and on a second round trip keeps every
// stream while the presentation becomes the first output's preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/export/oraclerun.h"

namespace fs = std::filesystem;

namespace {

TEST(ExportOleCorpus, EmbeddingsRoundTrip) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const efx::OracleRun run =
      efx::RunExportOracle("ole_roundtrip.py", efx::ShellQuote(ZV_TOOL_PATH) + " " + efx::ShellQuote(corpus.string()));
  EXPECT_EQ(run.status, 0) << run.out;
  ASSERT_FALSE(run.lines.empty()) << run.out;
  EXPECT_EQ(run.lines.front(), "documents 2: TestFiles_Strict01.docx docx_image_vml_as_object.docx") << run.out;
  std::vector<std::string> passed;
  for (const std::string& line : run.lines) {
    if (line.rfind("FAIL ", 0) == 0) ADD_FAILURE() << line;
    if (line.rfind("PASS ", 0) == 0) passed.push_back(line.substr(5));
  }
  std::vector<std::string> expected = {"pictures TestFiles_Strict01.docx", "pictures docx_image_vml_as_object.docx",
                                       "embedding", "preview", "links", "preview again"};
  const bool olefile = std::find(run.lines.begin(), run.lines.end(), "skip olefile") == run.lines.end();
  if (olefile) expected.push_back("again");
  EXPECT_EQ(passed, expected) << run.out;
}

}  // namespace
