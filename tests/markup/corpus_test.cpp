// Every XML part of the shared corpus documents parses through the reading core, in
// the pre-scan and the import pass, without a failure code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "probe.h"
#include "tests/corpusrun.h"

namespace fs = std::filesystem;

namespace {

// The extension is compared exactly, so upper-case spellings are not selected.
bool IsXmlPart(const fs::path& p) {
  std::string ext = p.extension().string();
  return ext == ".xml" || ext == ".rels" || ext == ".vml";
}

// Unpacks each document into its own numbered directory and parses each selected part once per
// pass, with a new Probe each time so that no state carries over.
TEST(Corpus, EveryXmlPartParses) {
  if (const std::string why = zvtest::CorpusMissing({"unzip"}); !why.empty()) GTEST_SKIP() << why;
  const fs::path corpus = zvtest::CorpusDir();
  char pattern[] = "/tmp/zvcorpusXXXXXX";
  // mkdtemp writes the final name over the X characters, so pattern has to be a writable array and
  // scratch may be built only afterwards.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path scratch = pattern;
  size_t documents = 0, parts = 0, notes = 0;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.is_regular_file() && entry.path().extension() == ".docx") files.push_back(entry.path());
  }
  // Directory iteration has no fixed order; sorting keeps the numbering and the order of failures
  // the same from run to run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    // The number is used up even if unpacking fails, so such a file still counts in documents.
    const fs::path out = scratch / std::to_string(documents++);
    std::string cmd = "unzip -qq -o " + zvtest::Quote(file.string()) + " -d " + zvtest::Quote(out.string()) +
                      " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) continue;  // not a ZIP unzip can read
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (!entry.is_regular_file() || !IsXmlPart(entry.path())) continue;
      // Binary mode hands the parser the bytes as they are stored.
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      const std::string xml = bytes.str();
      for (u32 pass : {qo::kPrescanPass, qo::kImportPass}) {
        zvtest::Probe p;
        // Setting the handler before the parse sends text through it from the start, without
        // waiting for a hook.
        p.textHandler = qo::SaxReadingCore::AsTextHandler(&zvtest::Probe::OnText);
        EXPECT_EQ(p.Parse(std::string_view(xml), pass), 0u)
            << file.filename() << " " << fs::relative(entry.path(), out) << " pass " << pass;
        EXPECT_EQ(p.elementStartCount, p.elementEndCount) << file.filename();
      }
      ++parts;
      if (entry.path().filename() == "footnotes.xml") {
        // Each note kept as XML reads back alone.
        zvtest::Probe keep;
        keep.hooks["footnote"] = [&keep] { keep.eventFlags |= qo::kEventCaptureRequest; };
        keep.skip = {"footnote"};
        ASSERT_EQ(keep.Parse(std::string_view(xml), 18), 0u) << file.filename();
        for (const std::u16string& note : keep.footnotes) {
          zvtest::Probe again;
          EXPECT_EQ(again.Parse(std::u16string_view(note)), 0u) << file.filename();
          // One dispatched element already logs two entries, its start and its end, so more than
          // one entry shows that the note was really read.
          EXPECT_GT(again.log.size(), 1u) << file.filename();
          ++notes;
        }
      }
    }
  }
  fs::remove_all(scratch);
  // These totals keep the test from passing on nothing: the corpus must yield more parts than
  // documents and at least one footnote.
  EXPECT_GT(parts, documents);
  EXPECT_GT(notes, 0u);
  RecordProperty("parts", static_cast<int>(parts));
}

}  // namespace
