// Real documents written by others, imported and exported again: the headers and footers
// each section shows, and the style names and resolved formatting of every body paragraph
// and run, as python3-docx reads the written package, match the source (fidelity_oracle.py;
// the losses it lists as known are the import's).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "tests/export/exportfixtures.h"

namespace fs = std::filesystem;

namespace {

struct Rate {
  unsigned compared = 0, matched = 0, known = 0, faults = 0;
};

TEST(ExportFidelity, CorpusHeadersFootersAndFormattingMatchTheSource) {
  const fs::path corpus = fs::path(ZV_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (!efx::HavePythonDocx()) GTEST_SKIP() << "python3-docx is not installed";
  int status = 0;
  const std::string out =
      efx::RunCommand(efx::PythonCommand() + " " + efx::ShellQuote(ZV_SOURCE_DIR "/tests/export/fidelity_oracle.py") +
                          " " + efx::ShellQuote(ZV_TOOL_PATH) + " " + efx::ShellQuote(corpus.string()),
                      status);
  EXPECT_EQ(status, 0) << "the oracle reports failures";

  std::map<std::string, Rate> rates;
  unsigned headerDocuments = 0, sections = 0, defaultKinds = 0, firstKinds = 0, evenKinds = 0;
  unsigned paragraphs = 0, paired = 0, stylesInUse = 0, customStyles = 0, unreadControls = 0;
  size_t from = 0;
  for (size_t to; (to = out.find('\n', from)) != std::string::npos; from = to + 1) {
    const std::string line = out.substr(from, to - from);
    char column[16] = {};
    Rate r;
    if (line.rfind("FAIL ", 0) == 0 || line.rfind("FAULT ", 0) == 0) {
      ADD_FAILURE() << line;
    } else if (std::sscanf(line.c_str(), "rate %15s compared %u matched %u known %u faults %u", column, &r.compared,
                           &r.matched, &r.known, &r.faults) == 5) {
      rates[column] = r;
      std::cout << line << "\n";
    } else if (std::sscanf(line.c_str(), "headers in %u documents, sections %u, kinds default %u first %u even %u",
                           &headerDocuments, &sections, &defaultKinds, &firstKinds, &evenKinds) == 5 ||
               std::sscanf(line.c_str(), "paragraphs %u paired %u", &paragraphs, &paired) == 2 ||
               std::sscanf(line.c_str(), "styles in use %u custom %u", &stylesInUse, &customStyles) == 2 ||
               line.rfind("known ", 0) == 0) {
      std::sscanf(line.c_str(), "known docx-controls %u:", &unreadControls);
      std::cout << line << "\n";
    }
  }

  for (const char* column : {"documents", "kinds", "docx-kinds", "styles", "runs", "paragraphs"}) {
    SCOPED_TRACE(column);
    ASSERT_EQ(rates.count(column), 1u) << "no rate in:\n" << out;
    const Rate r = rates[column];
    EXPECT_EQ(r.faults, 0u);
    EXPECT_EQ(r.matched + r.known, r.compared);
    RecordProperty(std::string(column) + "_compared", static_cast<int>(r.compared));
    RecordProperty(std::string(column) + "_matched", static_cast<int>(r.matched));
    RecordProperty(std::string(column) + "_known", static_cast<int>(r.known));
  }
  EXPECT_GT(rates["documents"].compared, 100u) << "the corpus holds more documents that import than that";
  for (const char* column : {"styles", "runs", "paragraphs"}) EXPECT_GT(rates[column].compared, 1000u) << column;

  // The corpus's headers and footers: nine documents, every section showing its default
  // kind, some a first page; none sets w:evenAndOddHeaders.
  EXPECT_EQ(headerDocuments, 9u);
  EXPECT_EQ(defaultKinds, sections);
  EXPECT_GT(firstKinds, 0u);
  EXPECT_EQ(rates["kinds"].compared, defaultKinds + firstKinds + evenKinds);
  EXPECT_EQ(rates["docx-kinds"].compared, rates["kinds"].compared);
  // Page fields are fields on both sides now: no known class excuses a story's text but
  // python3-docx's, which does not read into a content control: the header control of
  // docx_anchor_header_after_anchor, in both kinds its section shows.
  EXPECT_EQ(rates["kinds"].known, 0u);
  EXPECT_EQ(rates["docx-kinds"].known, unreadControls);
  EXPECT_EQ(unreadControls, 2u);

  // Paragraphs are paired by text: nearly all of the source's find theirs.
  EXPECT_GE(paired * 100, paragraphs * 99u) << paired << " of " << paragraphs << " paragraphs paired";
  EXPECT_EQ(rates["paragraphs"].compared, paired);
  // Both naming rules are met: built-in names exactly, custom names numbered.
  EXPECT_GT(customStyles, 10u);
  EXPECT_GT(stylesInUse - customStyles, 10u);
}

}  // namespace
