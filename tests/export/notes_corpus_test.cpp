// Real documents written by others, imported and exported again: the notes come back
// with their texts at their references, and each comment the import keeps with its
// author, paragraphs, date and parent, read from the XML by notes_oracle.py's rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/export/oraclerun.h"

namespace fs = std::filesystem;

namespace {

TEST(ExportNotes, CorpusNotesAndCommentsComeBack) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (!efx::HavePython()) GTEST_SKIP() << "no python3";
  const efx::OracleRun run = efx::RunExportOracle(
      "notes_oracle.py", efx::ShellQuote(ZV_TOOL_PATH) + " " + efx::ShellQuote(corpus.string()));
  EXPECT_EQ(run.status, 0) << "the oracle reports faults";
  efx::ExpectColumnsHold(run, {"export", "checker", "notes", "references", "comments"});
  if (HasFatalFailure()) return;
  const efx::Rate exported = run.rates.at("export");
  EXPECT_EQ(exported.compared, 161u);
  EXPECT_EQ(run.rates.at("checker").matched, exported.matched);
  for (const char* column : {"export", "checker", "notes", "references", "comments"})
    EXPECT_EQ(run.rates.at(column).known, 0u) << column << ": no known class";

  // The corpus as the source's XML shows it; a different count means a rule of the
  // oracle reads the documents otherwise.
  const std::vector<std::string> census = {
      "census footnotes in 8 documents, 10 references",
      "census comments in 7 documents, 15 comments, 13 dated, 1 replies",
      "census comments kept 15",
  };
  EXPECT_EQ(run.census, census);
  EXPECT_EQ(run.rates.at("notes").compared, 8u);
  EXPECT_EQ(run.rates.at("references").compared, 8u);
  EXPECT_EQ(run.rates.at("comments").compared, 15u);
  efx::RecordRates(run);
}

}  // namespace
