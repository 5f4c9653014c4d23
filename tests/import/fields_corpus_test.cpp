// Real documents written by others: the corpus holds the fields, links and bookmarks
// counted from its XML; every document imports clean with each option word; the main
// text, the main story's host fields and bookmark names, and the page fields of headers
// and footers are the fields oracle's own reading of the XML.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "tests/corpusrun.h"

namespace {

// The oracle's lines for the checks named (comma-separated; the census comes with every
// run), printed except the documents that passed.
class OracleRun {
 public:
  explicit OracleRun(const std::string& checks)
      : out(zvtest::RunOracleOverCorpus("fields_oracle.py", "--checks=" + checks)) {
    for (const std::string& l : out.lines) {
      if (!zvtest::StartsWith(l, "OK ")) std::cout << l << "\n";
    }
  }

  int Status() const { return out.status; }

  // The line the oracle prints when the check waits for its library side, else empty.
  std::string Waiting(const std::string& check) const { return LineStarting("waiting " + check + " "); }

  std::string LineStarting(const std::string& prefix) const { return zvtest::LineStarting(out, prefix); }

  // "KEY M/N (P%), ...": matched, compared and the number after `then`.
  struct Rate {
    bool seen = false;
    unsigned matched = 0, compared = 0, count = 0;
  };
  Rate RateOf(const std::string& key, const std::string& then = "") const {
    Rate r;
    const std::string l = LineStarting(key + " ");
    if (l.empty()) return r;
    r.seen = std::sscanf(l.c_str() + key.size(), " %u/%u", &r.matched, &r.compared) == 2;
    if (const size_t at = then.empty() ? std::string::npos : l.find(", " + then + " "); at != std::string::npos) {
      std::sscanf(l.c_str() + at + then.size() + 2, " %u", &r.count);
    }
    return r;
  }

  // A document that crashed, had a sanitizer report, a verifier finding or an unexpected
  // code fails the test, and so does every MISMATCH line of its check.
  void ExpectNoFault(const std::string& check) const {
    for (const std::string& l : out.lines) {
      if (zvtest::StartsWith(l, "FAIL ")) ADD_FAILURE() << l;
      if (!zvtest::StartsWith(l, "MISMATCH ")) continue;
      const size_t name = l.find(' ', 9);
      if (name != std::string::npos && l.compare(name + 1, check.size(), check) == 0) ADD_FAILURE() << l;
    }
    EXPECT_EQ(out.status, 0) << "the oracle reports failures";
  }

 private:
  zvtest::Printed out;
};

TEST(FieldsOracle, ReadsItsOwnFixtures) {
  if (const std::string why = zvtest::Missing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  zvtest::ExpectSelftestPasses("fields_oracle.py");
}

// The counts the checks below rest on, read from the XML: a differing count means the
// oracle's reading of the corpus changed.
TEST(FieldsCorpus, HoldsTheCountedFieldsLinksAndBookmarks) {
  ZV_SKIP_WITHOUT_CORPUS();
  const OracleRun run("");
  EXPECT_EQ(run.LineStarting("census "),
            "census files 161, fldChar 21, fldChar main 18, fldChar margins 4, fldChar notes 1, fldSimple 3, "
            "nested in result 5, nested in instruction 0, across paragraphs 7, without separate 3, HYPERLINK 4, "
            "TOC 4, two TOC \\c 1, PAGE in margins 3, w:hyperlink 17, w:hyperlink main 15, "
            "hyperlink relationships 32, of main parts 19, of notes parts 13, External 32, bookmarks 100, "
            "bookmarks main 97, unreserved names 23, w:ffData 0, w:permStart 0, SYMBOL 0, NUMPAGES 0, w:pgNum 0");
  EXPECT_EQ(run.Status(), 0);
}

TEST(FieldsCorpus, EveryDocumentImportsCleanWithEachOptionWord) {
  ZV_SKIP_WITHOUT_CORPUS();
  const OracleRun run("clean");
  run.ExpectNoFault("clean");
  const OracleRun::Rate clean = run.RateOf("imported clean");
  ASSERT_TRUE(clean.seen);
  EXPECT_EQ(clean.compared, 161u);
  EXPECT_EQ(clean.matched, clean.compared);
  if (const std::string w = run.Waiting("flags"); !w.empty()) GTEST_SKIP() << w << ": default flags only";
}

TEST(FieldsCorpus, MainTextMatchesTheOracle) {
  ZV_SKIP_WITHOUT_CORPUS();
  const OracleRun run("text");
  run.ExpectNoFault("text:");
  const OracleRun::Rate text = run.RateOf("text");
  ASSERT_TRUE(text.seen);
  EXPECT_GE(text.matched * 100, text.compared * 95u) << text.matched << " of " << text.compared;
  if (const std::string w = run.Waiting("text"); !w.empty()) GTEST_SKIP() << w;
  unsigned matched = 0, compared = 0, leftOut = 1;
  const std::string l = run.LineStarting("text ");
  std::sscanf(l.c_str() + l.find("with fields"), "with fields, links or bookmarks %u/%u, left out %u", &matched,
              &compared, &leftOut);
  EXPECT_EQ(matched, compared) << "every document with fields, links or bookmarks matches";
  EXPECT_EQ(compared, 104u);
  EXPECT_EQ(leftOut, 0u) << "the corpus has no form fields, SYMBOL or GOTOBUTTON";
}

TEST(FieldsCorpus, KeepFieldsModeKeepsTheText) {
  ZV_SKIP_WITHOUT_CORPUS();
  const OracleRun run("keep");
  if (const std::string w = run.Waiting("keep"); !w.empty()) GTEST_SKIP() << w;
  run.ExpectNoFault("keep-fields text:");
  const OracleRun::Rate keep = run.RateOf("keep-fields text");
  ASSERT_TRUE(keep.seen);
  EXPECT_EQ(keep.matched, keep.compared);
  EXPECT_EQ(keep.compared, 161u);
}

TEST(FieldsCorpus, LinksHoldTheirTargetsAndText) {
  ZV_SKIP_WITHOUT_CORPUS();
  const OracleRun run("links");
  if (const std::string w = run.Waiting("links"); !w.empty()) GTEST_SKIP() << w;
  run.ExpectNoFault("links (");
  const OracleRun::Rate links = run.RateOf("links", "fields");
  ASSERT_TRUE(links.seen);
  EXPECT_EQ(links.matched, links.compared);
  // 15 documents with w:hyperlink in the main text, one more with a HYPERLINK field only.
  EXPECT_EQ(links.compared, 16u);
  EXPECT_EQ(links.count, 49u);
}

TEST(FieldsCorpus, KeptFieldsHoldTheirNamesAndResults) {
  ZV_SKIP_WITHOUT_CORPUS();
  const OracleRun run("kept");
  if (const std::string w = run.Waiting("kept"); !w.empty()) GTEST_SKIP() << w;
  run.ExpectNoFault("kept (");
  const OracleRun::Rate kept = run.RateOf("kept", "kind 7");
  ASSERT_TRUE(kept.seen);
  EXPECT_EQ(kept.matched, kept.compared);
  // Kept content controls count too: 2 documents have them outside other fields, and
  // 11 kept controls hold text.
  EXPECT_EQ(kept.compared, 25u) << "documents with host fields in keep-fields mode";
  EXPECT_EQ(kept.count, 32u) << "kept fields with result text";
}

TEST(FieldsCorpus, BookmarkNamesMatchTheOracle) {
  ZV_SKIP_WITHOUT_CORPUS();
  const OracleRun run("bookmarks");
  if (const std::string w = run.Waiting("bookmarks"); !w.empty()) GTEST_SKIP() << w;
  run.ExpectNoFault("bookmarks (");
  const OracleRun::Rate bookmarks = run.RateOf("bookmarks", "names");
  ASSERT_TRUE(bookmarks.seen);
  EXPECT_EQ(bookmarks.matched, bookmarks.compared);
  EXPECT_EQ(bookmarks.compared, 23u) << "the documents with names that are not reserved";
  EXPECT_EQ(bookmarks.count, 52u);
}

TEST(FieldsCorpus, HeadersAndFootersHoldPageFields) {
  ZV_SKIP_WITHOUT_CORPUS();
  const OracleRun run("margins");
  if (const std::string w = run.Waiting("margins"); !w.empty()) GTEST_SKIP() << w;
  run.ExpectNoFault("margins:");
  const OracleRun::Rate margins = run.RateOf("margins", "page fields");
  ASSERT_TRUE(margins.seen);
  EXPECT_EQ(margins.matched, margins.compared);
  // Of the three documents with PAGE in headers or footers, docx_image_vml.docx has its
  // PAGE in a VML text box: a text frame's story, not the footer's text.
  EXPECT_EQ(margins.compared, 2u);
  EXPECT_EQ(margins.count, 5u);
}

}  // namespace
