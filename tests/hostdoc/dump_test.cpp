// `zvdocx dump` of each fixture against its golden text, and the verifier's findings:
// each broken fixture breaks exactly one invariant. ZV_UPDATE_GOLDEN=1 rewrites the
// golden files.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "hostdoc/dump.h"
#include "hostdoc/verify.h"

namespace {

using namespace qo;
using fx::Bytes;
using fx::W;

struct Fixture {
  const char* name;
  Bytes doc;
  const char* rule;  // the one finding, or null for a sound document
};

Bytes Broken(const std::function<void(fx::BlockSpec&)>& edit) {
  auto spec = fx::SimpleBlock(u"abc");
  edit(spec);
  return fx::Doc({fx::MakeBlock(spec)});
}

Bytes EightBitDocument() {
  fx::BlockSpec s = fx::SimpleBlock(u"xxxx");
  s.eightBit = true;
  s.text8 = {'C', 'a', 'f', 0xE9};
  s.F |= section_flag::kCodePage;
  s.sections[kSecCodePage] = W().Zeros(16).U32(1252).b;
  return fx::Doc({fx::MakeBlock(s)});
}

Bytes SpecialCharacters() {
  return fx::Doc({fx::MakeBlock(fx::SimpleBlock(std::u16string(u"a\x0002\t\x000B\x000C<\\\"\x00E9\xD83D\xDE00\x0007\n")))});
}

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> f;
  f.push_back({"template", fx::Doc({fx::TemplateBlock()}), nullptr});
  f.push_back({"rich", fx::RichDocument(), nullptr});
  f.push_back({"eight-bit", EightBitDocument(), nullptr});
  f.push_back({"special-characters", SpecialCharacters(), nullptr});
  f.push_back({"runs-short", Broken([](fx::BlockSpec& s) { s.sections[kSecRuns] = fx::Run(1, 1, 2); }), "runs-cover"});
  f.push_back({"paragraph-end", Broken([](fx::BlockSpec& s) { s.sections[kSecParagraphs] = fx::Paragraph(1, 1, 3); }),
               "paragraphs"});
  f.push_back({"format-index-0", Broken([](fx::BlockSpec& s) { s.sections[kSecRuns] = fx::Run(0, 1, 3); }), "index-range"});
  f.push_back({"name-index", Broken([](fx::BlockSpec& s) {
                 s.F |= section_flag::kNames | section_flag::kCharRanges;
                 s.sections[kSecNames] = W().U16(1).Wide(u"n").b;
                 s.sections[kSecCharRanges] = W().U16(1).Add(fx::CharRange(0, 1, 2)).b;
               }),
               "index-range"});
  f.push_back({"section-number", Broken([](fx::BlockSpec& s) {
                 s.F |= section_flag::kSectionRanges;
                 s.sections[kSecSectionRanges] = W().U16(1).U16(1).U16(1).U16(4).Zeros(16).b;
               }),
               "index-range"});
  f.push_back({"object-count", fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"a\x0001"))}), "object-count"});
  f.push_back({"noncharacter", fx::Doc({fx::MakeBlock(fx::SimpleBlock(u"a\xFDD0"))}), "noncharacter"});
  f.push_back({"block-length", [] {
                 auto spec = fx::SimpleBlock(u"abc");
                 spec.lengthDelta = 2;
                 auto block = fx::MakeBlock(spec);
                 block.push_back(0);
                 block.push_back(0);
                 return fx::Doc({block});
               }(),
               "block-length"});
  f.push_back({"field-data-unused", Broken([](fx::BlockSpec& s) {
                 s.counts[7] = 1;
                 s.sections[kSecFieldData] = fx::FieldData(9, 1, {});
               }),
               "field-data-unused"});
  f.push_back({"field-data-order", Broken([](fx::BlockSpec& s) {
                 s.counts[7] = 2;
                 s.sections[kSecRuns] = fx::Run(1, 1, 3, 1, 3);
                 s.sections[kSecFieldData] = W().Add(fx::FieldData(1, 3, {})).Add(fx::FieldData(1, 0, {})).b;
               }),
               "field-data-order"});
  f.push_back({"note-payload", Broken([](fx::BlockSpec& s) {
                 s.F |= section_flag::kSecondFlagWord;
                 s.G = section_flag2::kNoteEntries;
                 s.sections[kSecNoteEntries] = W().U16(1).Zeros(23).U32(250).Zeros(16).Add(fx::TemplateBlock()).Zeros(4).b;
               }),
               "note-payload"});
  {
    fx::DocSpec d;
    d.blocks = {fx::TemplateBlock()};
    d.objects = {fx::PageItem(0x8000, {}, u"x")};
    d.gapBeforeObjects = {0, 0, 0, 0};
    f.push_back({"object-offset", fx::MakeDoc(d), "object-offset"});
  }
  {
    fx::DocSpec d;
    d.blocks = {fx::TemplateBlock()};
    d.zeroWord = 5;
    f.push_back({"zero-word", fx::MakeDoc(d), "zero-word"});
  }
  {
    fx::DocSpec d;
    d.blocks = {fx::TemplateBlock()};
    StoreU16(d.docData.data() + 4 + doc_data::kStringCount, 2);
    f.push_back({"doc-data", fx::MakeDoc(d), "doc-data"});
  }
  {
    fx::DocSpec d;
    d.blocks = {fx::TemplateBlock()};
    auto record = fx::SectionRecord({}, 2);
    record.push_back(0);
    record.push_back(0);
    d.sections = {fx::SectionRecord(), record};
    f.push_back({"section-size", fx::MakeDoc(d), "section-size"});
  }
  {
    fx::DocSpec d;
    d.blocks = {fx::TemplateBlock()};
    d.trailing = {1, 2, 3};
    f.push_back({"trailing-bytes", fx::MakeDoc(d), "trailing-bytes"});
  }
  f.push_back({"unreadable", [] {
                 auto doc = fx::Doc({fx::TemplateBlock()});
                 doc.resize(100);
                 return doc;
               }(),
               "walk"});
  f.push_back({"version", [] {
                 auto doc = fx::Doc({fx::TemplateBlock()});
                 StoreU16(doc.data(), 1801);
                 return doc;
               }(),
               "header"});
  return f;
}

TEST(Verifier, EachBrokenFixtureBreaksOneInvariant) {
  for (const Fixture& f : Fixtures()) {
    const auto findings = VerifyHostDocument(f.doc.data(), f.doc.size());
    if (!f.rule) {
      EXPECT_TRUE(findings.empty()) << f.name << ": " << (findings.empty() ? "" : findings[0].Text());
      continue;
    }
    ASSERT_EQ(findings.size(), 1u) << f.name << (findings.empty() ? "" : ": " + findings[0].Text() + " ...");
    EXPECT_EQ(findings[0].rule, f.rule) << f.name << ": " << findings[0].Text();
  }
}

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

void CheckGolden(const std::string& name, const std::string& text) {
  const std::string path = std::string(ZV_SOURCE_DIR) + "/tests/hostdoc/golden/" + name + ".txt";
  if (std::getenv("ZV_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(text, golden.str()) << name;
}

TEST(Dump, ToolMatchesTheGoldenText) {
  const std::string dir = ::testing::TempDir();
  for (const Fixture& f : Fixtures()) {
    const std::string file = dir + "zvdump-" + f.name + ".bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(f.doc.data()),
                                                static_cast<std::streamsize>(f.doc.size()));
    const std::string text = RunCommand(std::string(ZV_TOOL_PATH) + " dump " + file);
    EXPECT_EQ(text, DumpHostDocument(f.doc.data(), f.doc.size(), {})) << f.name;
    CheckGolden(f.name, text);
    std::remove(file.c_str());
  }
  const auto rich = fx::RichDocument();
  const std::string file = dir + "zvdump-rich-hex.bin";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(rich.data()),
                                              static_cast<std::streamsize>(rich.size()));
  CheckGolden("rich-hex", RunCommand(std::string(ZV_TOOL_PATH) + " dump --hex " + file));
  std::remove(file.c_str());
}

}  // namespace
