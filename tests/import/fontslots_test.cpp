// The font slot, charset and code page of each character: the slot table, the
// code-page masks, the charset cache and the choice over runs of text.
#include "import/fontslots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "scriptedfonts.h"

namespace {

using namespace qo;
using zvtest::ScriptedFace;
using zvtest::ScriptedFontService;
using zvtest::Signature;

TEST(CodePageMasks, TheDocumentedExamples) {
  struct Case {
    char16_t c;
    u32 mask;
  };
  // Each bit is a code page that can encode the character. U+0401 has 0x20004, which is 0x4 for
  // page 1251 and 0x20000 for page 932; U+05D0 has only 0x20, page 1255.
  const Case cases[] = {{0x00E9, 0x1D3},  {0x0401, 0x20004}, {0x05D0, 0x20},
                        {0x0E01, 0x10000}, {0x20AC, 0x101FF}, {0x2122, 0x1FF}};
  for (const Case& c : cases) EXPECT_EQ(CodePageMask(c.c), c.mask) << std::hex << unsigned(c.c);
  // Most of these lie just outside a range that the masks cover, such as U+009F and U+20D0. A mask
  // of 0 does not mean that no page has the character: U+0041 and U+4E00 also give 0, though page
  // 932 encodes both.
  for (char16_t c : {0x0041, 0x009F, 0x0700, 0x0E80, 0x1FFF, 0x20D0, 0x2115, 0x2117, 0x4E00}) {
    EXPECT_EQ(CodePageMask(c), 0u) << std::hex << unsigned(c);
  }
}

// The generated masks agree with the platform's own code-page calls: a bit is set
// exactly when the page encodes the character to bytes that decode back to it.
TEST(CodePageMasks, AgreeWithStrictEncodingByThePlatform) {
  struct Page {
    u32 codePage;
    u32 bit;
  };
  // The bits are those of the first code-page word in a font signature, so a mask can be tested
  // directly against a font's fsCsb[0].
  const Page pages[] = {{1252, 0x1},  {1250, 0x2},  {1251, 0x4},  {1253, 0x8},    {1254, 0x10},   {1255, 0x20},
                        {1256, 0x40}, {1257, 0x80}, {1258, 0x100}, {874, 0x10000}, {932, 0x20000}};
  // The ranges the masks cover, with the two single characters U+2116 and U+2122. The neighbours
  // of these ranges are checked in the test above.
  std::vector<char16_t> chars;
  for (char16_t c = 0x00A0; c <= 0x06FF; ++c) chars.push_back(c);
  for (char16_t c = 0x0E00; c <= 0x0E7F; ++c) chars.push_back(c);
  for (char16_t c = 0x2000; c <= 0x20CF; ++c) chars.push_back(c);
  chars.push_back(0x2116);
  chars.push_back(0x2122);
  int mismatches = 0;
  for (char16_t c : chars) {
    u32 expected = 0;
    for (const Page& p : pages) {
      char bytes[8];
      BOOL defaulted = 0;
      // Without WC_NO_BEST_FIT_CHARS the platform may put a look-alike in place of a character the
      // page lacks, and the page would wrongly seem to have it.
      const int n = WideCharToMultiByte(p.codePage, WC_NO_BEST_FIT_CHARS, &c, 1, bytes, 8, nullptr, &defaulted);
      // Either sign means that the page lacks the character: nothing was written, or the page's
      // default character was used in its place.
      if (n <= 0 || defaulted) continue;
      char16_t back[4];
      // The bytes must decode to exactly one unit, and to the same one, before the bit counts as
      // expected.
      if (MultiByteToWideChar(p.codePage, 0, bytes, n, back, 4) == 1 && back[0] == c) expected |= p.bit;
    }
    // All mismatches are counted, but only the first nine are printed, so that a broken table does
    // not flood the log. The total is checked after the loop.
    if (CodePageMask(c) != expected && ++mismatches < 10) {
      ADD_FAILURE() << std::hex << "U+" << unsigned(c) << ": mask " << CodePageMask(c) << ", platform " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Runs the generator in its check mode over the source tree, so masks edited by hand, or a
// generator changed without writing them anew, fail here. The test needs Python 3 at this path.
TEST(CodePageMasks, TheDataIsWhatItsGeneratorWrites) {
  const std::string command = std::string("/usr/bin/python3 ") + ZV_SOURCE_DIR + "/scripts/gen-codepage-masks.py --check";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The slot depends on the character first, and in some ranges also on the hint, the East Asian
// language and the charset of the East Asian font.
TEST(FontSlots, SlotOfEachRange) {
  struct Case {
    char16_t c;
    bool hint;
    u32 eastAsiaLanguage;
    u8 eastAsiaCharset;
    u32 slot;
  };
  // U+00E9 needs the hint and a Chinese language for the East Asian slot: 0x0804 and 0x0404 give
  // it, Japanese 0x0411 does not. For U+0101 a font of charset 134 or 136 does as well, but
  // without the hint neither language nor charset counts. Hebrew and Arabic letters go to the
  // ascii slot, and kana or ideographs to the East Asian slot even without a hint. Several rows
  // stand just past the end of a range, such as U+2FE0 and U+D7B0.
  const Case cases[] = {
      {u'A', true, 0x0804, 0, kSlotAscii},       {0x0085, true, 0, 0, kSlotHAnsi},
      {0x00A7, false, 0, 0, kSlotHAnsi},         {0x00A7, true, 0x0411, 0, kSlotEastAsia},
      {0x00E9, true, 0x0411, 0, kSlotHAnsi},     {0x00E9, true, 0x0804, 0, kSlotEastAsia},
      {0x00E9, true, 0x0404, 0, kSlotEastAsia},  {0x00FF, true, 0x0804, 0, kSlotHAnsi},
      {0x0101, true, 0x0411, 0, kSlotHAnsi},     {0x0101, true, 0x0411, 134, kSlotEastAsia},
      {0x0101, true, 0x0411, 136, kSlotEastAsia}, {0x0101, true, 0x0804, 0, kSlotEastAsia},
      {0x0101, false, 0x0804, 134, kSlotHAnsi},  {0x02B0, true, 0, 0, kSlotEastAsia},
      {0x0410, true, 0, 0, kSlotEastAsia},       {0x0410, false, 0, 0, kSlotHAnsi},
      {0x0500, true, 0, 0, kSlotHAnsi},          {0x05D0, true, 0, 0, kSlotAscii},
      {0x0627, false, 0, 0, kSlotAscii},         {0x07C0, true, 0, 0, kSlotHAnsi},
      {0x1100, false, 0, 0, kSlotEastAsia},      {0x1E00, true, 0x0411, 0, kSlotHAnsi},
      {0x1EA0, true, 0x0804, 0, kSlotEastAsia},  {0x2014, true, 0, 0, kSlotEastAsia},
      {0x2014, false, 0, 0, kSlotHAnsi},         {0x27C0, true, 0, 0, kSlotHAnsi},
      {0x2E80, true, 0, 0, kSlotEastAsia},       {0x2F00, false, 0, 0, kSlotEastAsia},
      {0x2FE0, true, 0, 0, kSlotHAnsi},          {0x3042, false, 0, 0, kSlotEastAsia},
      {0x31A0, false, 0, 0, kSlotHAnsi},         {0x4DC0, false, 0, 0, kSlotHAnsi},
      {0x4E2D, false, 0, 0, kSlotEastAsia},      {0x9FB0, false, 0, 0, kSlotHAnsi},
      {0xA000, false, 0, 0, kSlotEastAsia},      {0xA4D0, false, 0, 0, kSlotHAnsi},
      {0xAC00, false, 0, 0, kSlotEastAsia},      {0xD7B0, false, 0, 0, kSlotHAnsi},
      {0xD800, false, 0, 0, kSlotEastAsia},      {0xE000, true, 0, 0, kSlotEastAsia},
      {0xE000, false, 0, 0, kSlotHAnsi},         {0xF900, false, 0, 0, kSlotEastAsia},
      {0xFB00, true, 0, 0, kSlotEastAsia},       {0xFB1D, true, 0, 0, kSlotAscii},
      {0xFE00, true, 0, 0, kSlotHAnsi},          {0xFE30, false, 0, 0, kSlotEastAsia},
      {0xFE70, false, 0, 0, kSlotAscii},         {0xFEFF, false, 0, 0, kSlotHAnsi},
      {0xFF21, false, 0, 0, kSlotEastAsia},      {0xFFF0, true, 0, 0, kSlotHAnsi},
      {0xFFFF, true, 0, 0, kSlotHAnsi},
  };
  for (const Case& c : cases) {
    // The list has no service and holds a single entry, the font that carries the charset of the
    // case. That charset is what moves U+0101 to the East Asian slot in the rows with 134 and 136.
    FontList fonts;
    FontRecord ea = fonts.NewRecord();
    ea.SetFaceName(u"East");
    ea.SetCharset(c.eastAsiaCharset);
    fonts.AddFontRecord(ea);
    RunFontContext run;
    // The value 1 stands for a hint other than the East Asian one and has to act like no hint.
    run.hint = c.hint ? kHintEastAsia : 1;
    run.languages[kLanguageEastAsia] = c.eastAsiaLanguage;
    EXPECT_EQ(SlotForChar(c.c, run, fonts), c.slot) << std::hex << "U+" << unsigned(c.c) << " hint " << c.hint;
  }
}

TEST(CodePages, CharsetAnswersAreCached) {
  struct Case {
    u8 charset;
    u32 codePage;
    u32 bit;
  };
  // A symbol charset has no page of its own and is read in 1252, with bit 0x1. Charset 99 gets the
  // default page in the same way, though nothing is known about it.
  const Case cases[] = {
      {2, 1252, 0x1},      {128, 932, 0x20000},    {204, 1251, 0x4}, {222, 874, 0x10000},
      {177, 1255, 0x20},   {77, 10000, 0x20000000}, {99, 1252, 0x1},  // unknown: the default page
  };
  CodePageState state;
  InitCodePageBits(state);
  EXPECT_EQ(state.defaultCodePage, 1252u);
  EXPECT_EQ(state.defaultBit, 0x1u);
  EXPECT_NE(state.installedBits & 0x4, 0u);
  for (const Case& c : cases) {
    FontSelection sel;
    sel.fontCharset = c.charset;
    CodePageForCharset(sel, state);
    // The charset itself is kept even where the page is the default one: 99 stays 99 with page
    // 1252.
    EXPECT_EQ(sel.charset, c.charset);
    EXPECT_EQ(sel.codePage, c.codePage) << int(c.charset);
    EXPECT_EQ(sel.signatureBit, c.bit) << int(c.charset);
  }
  // One entry for each charset asked about, the unknown one included.
  ASSERT_EQ(state.cache.size(), std::size(cases));
  EXPECT_EQ(state.cache.front().charset, 2);  // symbol entries go first
  // Asking about charset 77 is what makes the state look for the Mac code page.
  EXPECT_TRUE(state.macCodePageChecked);
  // The second round has to give the same answers from the cache; the unchanged size at the end
  // shows that no charset was entered twice.
  for (const Case& c : cases) {
    FontSelection sel;
    sel.fontCharset = c.charset;
    CodePageForCharset(sel, state);
    EXPECT_EQ(sel.codePage, c.codePage) << int(c.charset);
    EXPECT_EQ(sel.charset, c.charset) << int(c.charset);
  }
  EXPECT_EQ(state.cache.size(), std::size(cases));
}

// A font list, the run and the selection in force, with what each character chose.
class Choice : public ::testing::Test {
 protected:
  // These are indexes from 0 into the font list, so their order must be that of the Add calls in
  // SetUp. A font added in the middle has to be put in both places.
  enum Font : u32 { kArial, kTimes, kMincho, kSimSun, kWingdings, kGothic, kCyrillicLess, kUnsigned, kMacFont };

  void SetUp() override {
    // The signature has the nine Windows pages of 0x1FF and page 932. The glyph list holds just
    // the letter A, so this font lacks the ballot boxes, while Times New Roman with its empty list
    // has them.
    service.Install({u"Arial", Signature(0x1FF | 0x20000), {U'A'}, 0});
    service.Install({u"Times New Roman", Signature(0x1FF), {}, 0});
    service.Install({u"MS Mincho", Signature(0x20000), {}, 128});
    service.Install({u"SimSun", Signature(0x40000), {}, 134});
    service.Install({u"Wingdings", Signature(0x80000000), {}, 2});
    service.Install({u"MS Gothic", Signature(0x20000), {kBallotBox, kBallotBoxWithX}, 128});
    // 0x3 is pages 1252 and 1250, so this font has no Cyrillic. It is the entry called
    // kCyrillicLess.
    service.Install({u"Latin Only", Signature(0x3), {}, 0});
    // This replaces the whole list, so it has to come before the fonts are added.
    fonts = FontList(&service);
    Add(u"Arial", 0);
    Add(u"Times New Roman", 0);
    Add(u"MS Mincho", 128);
    Add(u"SimSun", 134);
    Add(u"Wingdings", 2);
    Add(u"MS Gothic", 128);
    Add(u"Latin Only", 0);
    // No face is installed under this name or the next, so neither entry gets a signature from the
    // service.
    Add(u"Not Installed", 0);
    Add(u"Mac Font", 77);
    // The check-box font counts from 1, with 0 for none, while the enum counts from 0.
    fonts.checkBoxFont = kGothic + 1;
    fonts.checkBoxCharset = 128;
    InitCodePageBits(codePages);
    ctx.fonts = &fonts;
    ctx.codePages = &codePages;
    // Theme fonts have no effect until a test points one of the run's themes at an entry.
    for (u32& slot : themeSlots) slot = kTimes;
    ctx.themeFontSlots = themeSlots;
    // All slots start with one font, so that a test changes just the slots it is about, and a
    // different font in the result shows which slot was taken.
    for (u32& f : run.fonts) f = kArial;
    run.languages[kLanguageVal] = 0x0409;
    // Japanese and not Chinese: with the hint, accented Latin letters then stay in the hAnsi slot.
    run.languages[kLanguageEastAsia] = 0x0411;
    run.languages[kLanguageBidi] = 0x0401;
  }

  // The record goes in as given, and its position becomes the font's index.
  void Add(const char16_t* name, u8 charset) {
    FontRecord rec = fonts.NewRecord();
    rec.SetFaceName(name);
    rec.SetCharset(charset);
    fonts.AddFontRecord(rec);
  }

  // The selection as it stood after one character, and whether that character had to start a new
  // format.
  struct Step {
    u32 font;
    u8 charset;
    u32 codePage;
    bool changed;
  };
  // Each character in turn, storing each choice as the import does.
  std::vector<Step> Run(std::u16string_view text) {
    std::vector<Step> steps;
    for (char16_t c : text) {
      const FontChoice choice = ChooseFontForChar(c, run, inForce, ctx);
      // The selection is a member and lives on from one Run call to the next, as it does from one
      // run of text to the next. Tests with independent cases therefore reset inForce first.
      inForce = choice.selection;
      steps.push_back({inForce.fontIndex, inForce.charset, inForce.codePage, choice.changed});
    }
    return steps;
  }

  // Declared before the list that points to it, so it is destroyed after the list.
  ScriptedFontService service;
  FontList fonts;
  CodePageState codePages;
  u32 themeSlots[kThemeFontSlotCount];
  FontSlotContext ctx;
  RunFontContext run;
  FontSelection inForce;
};

TEST_F(Choice, LatinAndAccentedLettersTakeTheirSlotsFonts) {
  // Only the hAnsi slot differs, so the change to Times New Roman and back shows that the accented
  // letter alone went there.
  run.fonts[kSlotHAnsi] = kTimes;
  const std::vector<Step> s = Run(u"A\u00E9b");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].font, kArial);
  EXPECT_TRUE(s[0].changed);  // the first character always starts a format
  EXPECT_EQ(s[0].charset, 0);
  EXPECT_EQ(s[1].font, kTimes);
  EXPECT_TRUE(s[1].changed);
  EXPECT_EQ(s[1].charset, 0);
  EXPECT_EQ(s[1].codePage, 1252u);
  EXPECT_EQ(s[2].font, kArial);
  EXPECT_TRUE(s[2].changed);
  // The same font, language and charset again changes nothing.
  EXPECT_FALSE(Run(u"c")[0].changed);
}

TEST_F(Choice, TheEastAsiaHintAndChineseLanguages) {
  run.fonts[kSlotEastAsia] = kMincho;
  run.fonts[kSlotHAnsi] = kTimes;
  // With the hint the section sign moves to the East Asian slot, which brings charset 128 and page
  // 932.
  run.hint = kHintEastAsia;
  std::vector<Step> s = Run(u"\u00A7\u00E9");
  EXPECT_EQ(s[0].font, kMincho);
  EXPECT_EQ(s[0].charset, 128);
  EXPECT_EQ(s[0].codePage, 932u);
  EXPECT_EQ(s[1].font, kTimes);  // Japanese: é stays with hAnsi
  // The same letter and the same hint, now with Chinese: the slot changes from hAnsi to East
  // Asian, and SimSun brings charset 134.
  run.languages[kLanguageEastAsia] = 0x0804;
  run.fonts[kSlotEastAsia] = kSimSun;
  s = Run(u"\u00E9");
  EXPECT_EQ(s[0].font, kSimSun);
  EXPECT_EQ(s[0].charset, 134);
  EXPECT_TRUE(s[0].changed);
}

TEST_F(Choice, CjkTextThenLatinText) {
  run.fonts[kSlotEastAsia] = kMincho;
  run.fonts[kSlotAscii] = kTimes;
  // Mincho sets charset 128 at the first ideograph and the second changes nothing. The letter a
  // moves to the ascii slot and starts a format with charset 0, which b then keeps.
  const std::vector<Step> s = Run(u"\u65E5\u672Cab");
  EXPECT_EQ(s[0].font, kMincho);
  EXPECT_EQ(s[0].charset, 128);
  EXPECT_TRUE(s[0].changed);
  EXPECT_FALSE(s[1].changed);
  // The Latin font does not inherit the Japanese font's charset.
  EXPECT_EQ(s[2].font, kTimes);
  EXPECT_EQ(s[2].charset, 0);
  EXPECT_EQ(s[2].codePage, 1252u);
  EXPECT_TRUE(s[2].changed);
  EXPECT_FALSE(s[3].changed);
}

TEST_F(Choice, HebrewLetters) {
  // Neither complex script nor right to left: the ascii slot, charset 177, and back to
  // 0 for the space after it.
  std::vector<Step> s = Run(u"\u05D0\u05D1 a");
  // Arial is in all the slots, so here it is the charset that starts a new format: it goes from 0
  // to 177 for the two letters and back to 0 at the space.
  EXPECT_EQ(s[0].font, kArial);
  EXPECT_EQ(s[0].charset, 177);
  EXPECT_EQ(s[0].codePage, 1255u);
  EXPECT_FALSE(s[1].changed);
  EXPECT_EQ(s[2].charset, 0);
  EXPECT_TRUE(s[2].changed);
  // A font whose signature lacks Hebrew still gets the Hebrew charset for the letter.
  run.fonts[kSlotAscii] = kUnsigned;
  s = Run(u"\u05D0");
  EXPECT_EQ(s[0].charset, 177);
}

TEST_F(Choice, RightToLeftRunsTakeTheirLanguagesScript) {
  struct Case {
    const char* name;
    u32 bidiLanguage;
    // The charset last used in the story, which the choice asks for through a callback. It matters
    // when the language does not settle the script.
    u8 lastStoryCharset;
    bool readingStyles;
    u8 charset;
    u32 codePage;
  };
  // Hebrew and Arabic languages decide by themselves. English or no language takes the story's
  // last charset, if that is 177 or 178; with 0 there the result is Arabic, 178. While styles are
  // read none of this applies, and even a Hebrew language leaves charset 0 and page 1252.
  const Case cases[] = {
      {"Hebrew language", 0x040D, 0, false, 177, 1255},
      {"Arabic language", 0x0401, 0, false, 178, 1256},
      {"Persian language", 0x0429, 0, false, 178, 1256},  // primary language 41
      {"Urdu: its default page", 0x0420, 0, false, 178, 1256},
      {"Yiddish: its default page", 0x043D, 177, false, 177, 1255},
      {"no language: the story's last charset", 0x0400, 177, false, 177, 1255},
      {"English: the story's last charset", 0x0409, 178, false, 178, 1256},
      {"English after Latin text: Arabic", 0x0409, 0, false, 178, 1256},
      {"while styles are read", 0x040D, 0, true, 0, 1252},
  };
  for (const Case& c : cases) {
    // Without a fresh selection a case could pass on what the case before it had chosen.
    inForce = FontSelection{};
    run.rightToLeft = true;
    run.fonts[kSlotCs] = kTimes;
    run.languages[kLanguageBidi] = c.bidiLanguage;
    ctx.readingStyles = c.readingStyles;
    const u8 last = c.lastStoryCharset;
    // Captured by value, because the context keeps the callback after this variable is gone.
    ctx.lastStoryCharset = [last] { return last; };
    // A Latin letter is used on purpose: the run's direction, not the character, takes it to the
    // complex-script slot.
    const std::vector<Step> s = Run(u"a");
    EXPECT_EQ(s[0].font, kTimes) << c.name;
    EXPECT_EQ(s[0].charset, c.charset) << c.name;
    EXPECT_EQ(s[0].codePage, c.codePage) << c.name;
    EXPECT_EQ(inForce.slot, kSlotCs) << c.name;
    EXPECT_EQ(inForce.languageId, c.bidiLanguage) << c.name;
  }
}

TEST_F(Choice, CyrillicInACharsetZeroFontBySignature) {
  struct Case {
    const char* name;
    u32 font;
    u8 charset;
    u32 codePage;
  };
  // U+0401 has the mask 0x20004. Arial's signature, 0x201FF, has both of these bits and the result
  // is 204, so page 1251 goes before 932. The signature 0x3 has neither, and a font that is not
  // installed has no signature to compare, so both keep charset 0.
  const Case cases[] = {
      {"signature with 1251", kArial, 204, 1251},
      {"signature without 1251", kCyrillicLess, 0, 1252},
      {"not installed: no signature", kUnsigned, 0, 1252},
  };
  for (const Case& c : cases) {
    inForce = FontSelection{};
    for (u32& f : run.fonts) f = c.font;
    const std::vector<Step> s = Run(u"\u0401");
    EXPECT_EQ(s[0].charset, c.charset) << c.name;
    EXPECT_EQ(s[0].codePage, c.codePage) << c.name;
  }
  // The next Cyrillic letter keeps the selection; a Latin accented one returns to 0.
  inForce = FontSelection{};
  for (u32& f : run.fonts) f = kArial;
  // U+0451 is Cyrillic too and keeps 204. U+00E9 has the mask 0x1D3, without the 0x4 of page 1251,
  // so the charset returns to 0.
  const std::vector<Step> s = Run(u"\u0401\u0451\u00E9");
  EXPECT_EQ(s[1].charset, 204);
  EXPECT_FALSE(s[1].changed);
  EXPECT_EQ(s[2].charset, 0);
  EXPECT_TRUE(s[2].changed);
}

TEST_F(Choice, ThemeFontsAndOutOfRangeIndexes) {
  // A theme index goes before the slot's own font: it picks an entry in the context's theme table,
  // and that entry is the font index.
  run.themes[kSlotAscii] = 4;  // minorAscii
  themeSlots[4] = kMincho;
  EXPECT_EQ(Run(u"a")[0].font, kMincho);
  // An entry that has no font yet sends the choice back to the slot's own font, Arial.
  themeSlots[4] = kNoThemeFont;  // before the theme step
  EXPECT_EQ(Run(u"a")[0].font, kArial);
  run.themes[kSlotAscii] = -1;
  // The list has nine fonts, so index 99 is beyond it and the default font is taken instead.
  run.fonts[kSlotAscii] = 99;
  fonts.defaultFontIndex = kTimes;
  EXPECT_EQ(Run(u"a")[0].font, kTimes);
}

TEST_F(Choice, MacAndSymbolCharsets) {
  // The charset of the font entry decides here, though no face of this name is installed: 77 leads
  // to page 10000.
  for (u32& f : run.fonts) f = kMacFont;
  std::vector<Step> s = Run(u"a");
  EXPECT_EQ(s[0].charset, 77);
  EXPECT_EQ(s[0].codePage, 10000u);
  for (u32& f : run.fonts) f = kWingdings;
  s = Run(u"\u00FC");
  // The charset stays that of the symbol font, while the page is 1252, as in the charset table
  // above.
  EXPECT_EQ(s[0].charset, 2);
  EXPECT_EQ(s[0].codePage, 1252u);
}

TEST_F(Choice, CheckBoxesWithoutBallotGlyphsTakeTheCheckBoxFont) {
  struct Case {
    const char* name;
    u32 font;
    u32 checkBoxFont;
    u32 want;
  };
  // The wanted font is an index from 0, so a checkBoxFont of kGothic + 1 comes out as kGothic.
  // Without a check-box font the run keeps its own, even though that lacks the glyph.
  const Case cases[] = {
      {"font without the glyphs", kArial, kGothic + 1, kGothic},
      {"font with the glyphs", kTimes, kGothic + 1, kTimes},
      {"no check-box font", kArial, 0, kArial},
  };
  for (const Case& c : cases) {
    inForce = FontSelection{};
    for (u32& f : run.fonts) f = c.font;
    fonts.checkBoxFont = c.checkBoxFont;
    // The request is good for one character: the choice clears it, so the letter after the box is
    // back in the run's font.
    run.checkBoxRequested = true;
    const std::vector<Step> s = Run(u"\u2612a");
    EXPECT_EQ(s[0].font, c.want) << c.name;
    EXPECT_FALSE(run.checkBoxRequested) << c.name;
    EXPECT_EQ(s[1].font, c.font) << c.name << ": only one character";
  }
}

// Compares member by member, so a member added to FontSelection has to be added here too, or the
// tests below would not notice a difference in it.
bool SameSelection(const FontSelection& a, const FontSelection& b) {
  return a.slot == b.slot && a.languageSelector == b.languageSelector && a.fontIndex == b.fontIndex &&
         a.codePage == b.codePage && a.codePageInEffect == b.codePageInEffect && a.signatureBit == b.signatureBit &&
         a.languageId == b.languageId && a.charset == b.charset && a.fontCharset == b.fontCharset;
}

// The import stores the ASCII characters after a settling choice without choosing: each
// of them must choose the very selection in force again, unchanged.
TEST_F(Choice, ASettledSelectionIsEveryAsciiCharactersChoice) {
  struct Case {
    const char* name;
    u32 font;
    i32 theme;               // of the ascii slot
    const char16_t* before;  // chosen first, from no selection
  };
  const Case cases[] = {
      {"a charset-0 font", kArial, -1, u""},
      {"after accented Latin text", kArial, -1, u"\u00E9"},
      {"after CJK text in another slot", kArial, -1, u"\u65E5"},
      {"after Hebrew", kArial, -1, u"\u05D0"},
      {"after Cyrillic", kArial, -1, u"\u0401"},
      {"a Japanese font", kMincho, -1, u""},
      {"a symbol font", kWingdings, -1, u""},
      {"a Mac font", kMacFont, -1, u""},
      {"a font without a signature", kUnsigned, -1, u""},
      {"an index beyond the list", 99, -1, u""},
      {"a theme font", kArial, 4, u""},
  };
  // The ideograph in the third case then takes another font as well as another slot, so the way
  // back to ASCII is a real change.
  run.fonts[kSlotEastAsia] = kMincho;
  for (const Case& c : cases) {
    inForce = FontSelection{};
    run.fonts[kSlotAscii] = c.font;
    run.themes[kSlotAscii] = c.theme;
    // Sets up the selection that the ASCII text has to take over from; an empty string leaves none
    // in force.
    Run(c.before);
    // This first space may still change the selection. Only the choice after it, which finds
    // nothing left to change, can settle ASCII.
    Run(u" ");
    const FontSelection held = inForce;
    const FontChoice choice = ChooseFontForChar(u' ', run, inForce, ctx);
    EXPECT_TRUE(ChoiceSettlesAscii(u' ', run, held, choice)) << c.name << ": the second space";
    // All 128 codes, control characters included, are tried against the same held selection and
    // never against each other's result. If one of them chose differently, the import's shortcut
    // would store it in the wrong format.
    for (char16_t ch = 0; ch < 0x80; ++ch) {
      const FontChoice again = ChooseFontForChar(ch, run, held, ctx);
      EXPECT_FALSE(again.changed) << c.name << ": " << int(ch);
      EXPECT_TRUE(SameSelection(again.selection, held)) << c.name << ": " << int(ch);
      EXPECT_TRUE(ChoiceSettlesAscii(ch, run, held, again)) << c.name << ": " << int(ch);
    }
  }
}

TEST_F(Choice, OnlyAsciiOutsideComplexAndRightToLeftRunsSettles) {
  struct Case {
    const char* name;
    char16_t c;
    bool complexScript, rightToLeft;
  };
  const Case cases[] = {
      {"a Latin letter", u'\u00E9', false, false},
      {"a CJK letter", u'\u65E5', false, false},
      {"complex script", u'a', true, false},
      {"right to left", u'a', false, true},
  };
  for (const Case& c : cases) {
    inForce = FontSelection{};
    run.complexScript = c.complexScript;
    run.rightToLeft = c.rightToLeft;
    // The character is given twice so that the selection has come to rest. The third choice then
    // changes nothing, and the refusal to settle must come from the character or the run.
    const std::u16string twice{c.c, c.c};
    Run(twice);
    const FontChoice choice = ChooseFontForChar(c.c, run, inForce, ctx);
    ASSERT_FALSE(choice.changed) << c.name;
    EXPECT_FALSE(ChoiceSettlesAscii(c.c, run, inForce, choice)) << c.name;
  }
  // A choice that changed the selection settles nothing.
  run.complexScript = run.rightToLeft = false;
  inForce = FontSelection{};
  // There is no selection in force, so even a plain ASCII letter starts a format here. The
  // shortcut may start only at a later choice.
  const FontChoice first = ChooseFontForChar(u'a', run, inForce, ctx);
  ASSERT_TRUE(first.changed);
  EXPECT_FALSE(ChoiceSettlesAscii(u'a', run, inForce, first));
}

TEST(SymbolChars, PrivateCodesAndSymbolFonts) {
  struct Case {
    const char* name;
    char16_t c;
    u32 fontIndex;
    u8 fontCharset;
    char16_t want;
    bool symbol;
  };
  // Private codes from U+F000 keep their low byte, and bytes from 0x80 are read in Windows-1252:
  // F080 becomes U+20AC, and 0x92 becomes U+2019. This holds in a text font too, as F020 shows.
  // Other codes count as symbols when the font's charset is 2, and U+263A, which is no single
  // byte, passes unchanged. Font index 0 stands for the run's own fonts; the charset is then not
  // considered, so plain text stays text.
  const Case cases[] = {
      {"w:sym F0FC in Wingdings", 0xF0FC, 5, 2, 0x00FC, true},
      {"F020 in a text font", 0xF020, 1, 0, 0x0020, true},
      {"F080 reads as 1252", 0xF080, 5, 2, 0x20AC, true},
      {"a low code in a symbol font", 0x0041, 5, 2, 0x0041, true},
      {"0x92 in a symbol font reads as 1252", 0x0092, 5, 2, 0x2019, true},
      {"a high code in a symbol font", 0x263A, 5, 2, 0x263A, true},
      {"text in a text font", 0x00E9, 1, 0, 0x00E9, false},
      {"the run's fonts: private code", 0xF041, 0, 0, 0x0041, true},
      {"the run's fonts: plain text", 0x0041, 0, 2, 0x0041, false},
  };
  for (const Case& c : cases) {
    const SymbolChar s = PrepareSymbolChar(c.c, c.fontIndex, c.fontCharset);
    EXPECT_EQ(s.c, c.want) << c.name;
    EXPECT_EQ(s.symbol, c.symbol) << c.name;
  }
}

}  // namespace
