// Real documents written by others: after the theme step their colour slots, style lists
// and font slots, and after the styles step the records of styles coloured by the theme,
// match the theme oracle's own reading of the XML.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "import/import.h"
#include "platform/bytes.h"
#include "platform/utf.h"
#include "tests/corpusrun.h"
#include "tests/import/openedpackage.h"

namespace zvtest {
namespace {

// Runs the oracle script once, gathers its tab-separated lines into one Expected per document,
// then imports each document the oracle listed and compares the two. CheckDocument adds to a Tally
// that all documents share, and the corpus test judges the run by those totals. An ASSERT or FAIL
// inside CheckDocument ends only that document, so the loop goes on to the next one.
struct Expected {
  bool themed = false;
  unsigned slots = 0, fills = 0, bgFills = 0, lines = 0;
  std::vector<std::u16string> faces;
  std::vector<std::pair<std::u16string, uint32_t>> styles;  // style id, RRGGBB
};

// Empty fields between tabs are kept, but an empty last one is lost: "a\t\tb" gives three fields,
// "a\t" only one.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
  return out;
}

std::u16string Wide(const std::string& utf8) {
  std::u16string out;
  AppendUtf8AsUtf16(out, utf8);
  return out;
}

// The loop has no step of its own: NextCodePoint takes i and has to move it on.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) AppendUtf8(out, NextCodePoint(s, i));
  return out;
}

// Binary mode keeps the package bytes unchanged on Windows. A file that cannot be opened gives an
// empty string, not an error.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Swaps red and blue and leaves green in place, so the oracle's 0x1F497D becomes 0x7D491F, the
// order in which the importer keeps colours.
constexpr uint32_t ColorRef(uint32_t rrggbb) {
  return (rrggbb >> 16 & 0xFF) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
}

// themed and styled count documents, records counts single styles. A document whose theme step
// raises is in none of them.
struct Tally {
  unsigned themed = 0, themesMatched = 0, styled = 0, records = 0, recordsMatched = 0;
};

// The driver's steps up to the styles, with the theme state looked at after its own.
void CheckDocument(const std::string& path, const Expected& want, Tally& tally) {
  SCOPED_TRACE(path);
  OpenedPackage object(FileBytes(path), Through::kLocateParts);
  ASSERT_EQ(object.code, 0u);
  qo::CImport& imp = *object;
  try {
    imp.LoadDocumentProperties();
    imp.ResolveBasePath();
    imp.ImportFontTable();
    imp.ImportThemePart();
  } catch (const qo::exception& e) {
    FAIL() << "the theme step raised " << e.code;
  }
  if (want.themed) {
    ++tally.themed;
    unsigned slots = 0;
    // Adds one for each slot that has a colour. The whole table is counted, copied background and
    // text slots included, so the oracle's figure must include them too.
    for (const qo::ThemeColorRecord& c : imp.themeColors) slots += c.rgb != qo::kNoColour;
    bool ok = true;
    // Notes a mismatch without leaving the function, so one run shows every difference of a
    // document, while ok still gives it at most one point in themesMatched.
    auto expect = [&ok](bool same, const std::string& what) {
      EXPECT_TRUE(same) << what;
      ok = ok && same;
    };
    expect(slots == want.slots, "colour slots set " + std::to_string(slots) + ", expected " + std::to_string(want.slots));
    expect(imp.themeColors[qo::kThemeSlotPlaceholder].rgb == qo::kNoColour, "the placeholder slot stays unset");
    auto count = [&expect](size_t got, unsigned wanted, const char* what) {
      expect(got == wanted, std::string(what) + " " + std::to_string(got) + ", expected " + std::to_string(wanted));
    };
    count(imp.themeFillStyles.size(), want.fills, "fill styles");
    count(imp.themeBgFillStyles.size(), want.bgFills, "background fill styles");
    count(imp.themeLineStyles.size(), want.lines, "line styles");
    // themeFonts holds indexes into fontList, not faces, hence the second lookup.
    for (size_t s = 0; s < want.faces.size() && s < imp.themeFonts.size(); ++s) {
      const std::u16string face = imp.fontList.fonts.at(imp.themeFonts[s]).FaceName();
      expect(face == want.faces[s], "font slot " + std::to_string(s) + " \"" + Narrow(face) + "\", expected \"" +
                                        Narrow(want.faces[s]) + "\"");
    }
    tally.themesMatched += ok;
  }
  // Without styles to compare, the remaining import steps are not run for this document.
  if (want.styles.empty()) return;
  ++tally.styled;
  try {
    // These steps go on with the same import object, so the styles step finds the theme state
    // checked above.
    imp.ImportSettingsPart();
    imp.ReadNotesParts();
    imp.ImportMainDocument(qo::import_pass::kPrescan);
    imp.LoadNumberingPart();
    imp.ImportStylesPart();
  } catch (const qo::exception& e) {
    FAIL() << "the steps up to the styles raised " << e.code;
  }
  for (const auto& [id, rgb] : want.styles) {
    ++tally.records;
    const qo::StyleDef* s = imp.StyleAt(imp.FindStyleById(id));
    // The last condition keeps the four-byte read below inside hostStyles. A style that fails here
    // already counts in records, so the final totals disagree as well.
    if (s == nullptr || !(s->flags & qo::style_flag::kHostRecord) ||
        s->hostOffset + qo::style_record::kTextColor + 4 > imp.hostStyles.size()) {
      ADD_FAILURE() << "style " << Narrow(id) << " has no record";
      continue;
    }
    const uint32_t colour = qo::LoadU32(imp.hostStyles.data() + s->hostOffset + qo::style_record::kTextColor);
    EXPECT_EQ(colour, ColorRef(rgb)) << "style " << Narrow(id);
    tally.recordsMatched += colour == ColorRef(rgb);
  }
}

TEST(ThemeCorpus, ThemeStateAndThemedStylesMatchTheOracle) {
  ZV_SKIP_WITHOUT_CORPUS();
  const Printed out = RunOracle("theme_oracle.py", Quote(CorpusDir().string()));
  ASSERT_EQ(out.status, 0) << "the oracle did not run to its end";
  std::map<std::string, Expected> documents;
  // The map sorts by path; this list keeps the oracle's order and decides which documents are
  // checked.
  std::vector<std::string> order;
  for (const std::string& line : out.lines) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() < 2) continue;
    if (f[0] == "NOTHEME" || f[0] == "THEME") {
      order.push_back(f[1]);
      Expected& e = documents[f[1]];
      if (f[0] == "THEME") {
        // Tag, path, four counts and eight font faces make 14 fields.
        ASSERT_EQ(f.size(), 14u) << line;
        e.themed = true;
        e.slots = static_cast<unsigned>(std::stoul(f[2]));
        e.fills = static_cast<unsigned>(std::stoul(f[3]));
        e.bgFills = static_cast<unsigned>(std::stoul(f[4]));
        e.lines = static_cast<unsigned>(std::stoul(f[5]));
        for (size_t k = 6; k < 14; ++k) e.faces.push_back(Wide(f[k]));
      }
    } else if (f[0] == "STYLE") {
      ASSERT_EQ(f.size(), 4u) << line;
      // The map creates a missing entry, so a STYLE line may come before its document's THEME
      // line. The colour is read as hexadecimal.
      documents[f[1]].styles.emplace_back(Wide(f[2]), static_cast<uint32_t>(std::stoul(f[3], nullptr, 16)));
    } else if (f[0] == "SKIP") {
      std::cout << line << "\n";
    }
  }
  Tally tally;
  for (const std::string& path : order) CheckDocument(path, documents[path], tally);
  std::cout << "themes " << tally.themesMatched << "/" << tally.themed << ", styled documents " << tally.styled
            << ", style records " << tally.recordsMatched << "/" << tally.records << "\n";
  // Every document of the corpus but two carries a theme; most colour some styles with it.
  EXPECT_GT(tally.themed, 150u);
  EXPECT_GT(tally.styled, 50u);
  // Both equalities would also hold at 0 of 0; the minimum counts above rule that out.
  EXPECT_EQ(tally.themesMatched, tally.themed);
  EXPECT_EQ(tally.recordsMatched, tally.records);
  RecordProperty("themes", static_cast<int>(tally.themed));
  RecordProperty("styled_documents", static_cast<int>(tally.styled));
  RecordProperty("style_records", static_cast<int>(tally.records));
}

// Asks only for python3, so it can run where the corpus test is skipped.
TEST(ThemeCorpus, TheOracleReadsItsOwnFixtures) {
  if (const std::string why = Missing({"python3"}); !why.empty()) GTEST_SKIP() << why;
  ExpectSelftestPasses("theme_oracle.py");
}

}  // namespace
}  // namespace zvtest
