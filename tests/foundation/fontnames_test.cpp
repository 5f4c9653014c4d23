// Family names from a font's 'name' table: hand-built tables, a fake font service and
// the system service on an installed font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/gdi.h"

// fontconfig keeps a few blocks of its first initialisation for the life of the
// process; they are not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this function by its name, hence the C linkage and the default visibility.
  // The rule hides only leaks whose call stack goes through a matching library; others are still
  // reported.
  return "leak:libfontconfig.so\n";
}

namespace qo {
namespace {

// The defaults describe a record that the parser accepts, so a test changes just the field it is
// about.
struct NameRecord {
  u16 platform = 3;
  u16 encoding = 1;
  u16 language = 0x0409;
  u16 nameId = 1;
  std::u16string text;
  // -1 writes the true length, two bytes for each unit of text.
  i32 lengthOverride = -1;  // to make a record run past the table
};

// Font tables store the high byte first. Bits above the low 16 are dropped.
void PutBE16(std::vector<u8>& v, u32 x) {
  v.push_back(static_cast<u8>(x >> 8));
  v.push_back(static_cast<u8>(x));
}

// A 'name' table of the records (and, for format 1, the language tags).
std::vector<u8> BuildNameTable(u16 format, const std::vector<NameRecord>& records,
                               const std::vector<std::u16string>& tags = {}) {
  // The strings are collected apart and appended at the end, because their offsets count from the
  // start of the string storage and not from the start of the table.
  std::vector<u8> storage;
  auto addString = [&storage](const std::u16string& s) {
    const u32 offset = static_cast<u32>(storage.size());
    for (char16_t c : s) PutBE16(storage, c);
    return offset;
  };
  std::vector<u8> t;
  // The header takes 6 bytes and each name record 12. Format 1 adds 2 bytes for the tag count and
  // 4 for each tag. One record and one tag give 6 + 12 + 2 + 4 = 24.
  const u32 storageOffset =
      static_cast<u32>(6 + records.size() * 12 + (format == 1 ? 2 + tags.size() * 4 : 0));
  PutBE16(t, format);
  PutBE16(t, static_cast<u32>(records.size()));
  PutBE16(t, storageOffset);
  for (const NameRecord& r : records) {
    const u32 offset = addString(r.text);
    PutBE16(t, r.platform);
    PutBE16(t, r.encoding);
    PutBE16(t, r.language);
    PutBE16(t, r.nameId);
    // An override changes only the stated length. The text in the storage stays as it is, so a
    // large value points past the end of the table.
    PutBE16(t, r.lengthOverride >= 0 ? static_cast<u32>(r.lengthOverride) : static_cast<u32>(r.text.size() * 2));
    PutBE16(t, offset);
  }
  if (format == 1) {
    PutBE16(t, static_cast<u32>(tags.size()));
    for (const std::u16string& tag : tags) {
      const u32 offset = addString(tag);
      PutBE16(t, static_cast<u32>(tag.size() * 2));
      PutBE16(t, offset);
    }
  }
  t.insert(t.end(), storage.begin(), storage.end());
  return t;
}

std::vector<std::u16string> Names(const std::vector<FontNameRecord>& names) {
  std::vector<std::u16string> out;
  for (const FontNameRecord& n : names) out.push_back(n.name);
  return out;
}

NameRecord Family(std::u16string text, u16 language) {
  NameRecord r;
  r.text = std::move(text);
  r.language = language;
  return r;
}

TEST(FontNameTable, LocalizedNameComesFirst) {
  const std::vector<u8> table = BuildNameTable(0, {Family(u"Arial", 0x0409), Family(u"Ariel Local", 0x0407)});
  std::vector<FontNameRecord> names;
  // The last argument is the wanted language. The name in it gets priority 4 and passes the
  // English one, which gets 3.
  ASSERT_TRUE(ParseFontNameTable(table, names, 0x0407));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].name, u"Ariel Local");
  EXPECT_EQ(names[0].priority, 4u);
  EXPECT_EQ(names[0].languageId, 0x0407u);
  EXPECT_EQ(names[1].name, u"Arial");
  EXPECT_EQ(names[1].priority, 3u);
}

TEST(FontNameTable, PriorityOrderWithLaterNamesFirstAmongEquals) {
  const std::vector<u8> table = BuildNameTable(
      0, {Family(u"Other A", 0x0419), Family(u"East", 0x0411), Family(u"Other B", 0x040C), Family(u"English", 0x0409),
          Family(u"Mine", 0x0405)});
  // The entry already in the list is the primary name and stays first, although its priority is 0.
  // The rest follow by rank: wanted language, English, 0x0411, then the others. Other B and Other
  // A rank equally, so the later record comes first.
  std::vector<FontNameRecord> names{{u"Primary", u"", 0, 0}};
  ASSERT_TRUE(ParseFontNameTable(table, names, 0x0405));
  EXPECT_EQ(Names(names), (std::vector<std::u16string>{u"Primary", u"Mine", u"English", u"East", u"Other B",
                                                        u"Other A"}));
}

TEST(FontNameTable, OnlyWindowsFamilyNamesCount) {
  NameRecord mac = Family(u"Mac", 0);
  mac.platform = 1;
  NameRecord symbolEncoding = Family(u"Symbolic", 0x0409);
  symbolEncoding.encoding = 0;
  NameRecord ucs4 = Family(u"Wide", 0x0409);
  ucs4.encoding = 10;
  NameRecord badEncoding = Family(u"Shift", 0x0409);
  badEncoding.encoding = 2;
  NameRecord subfamily = Family(u"Bold", 0x0409);
  subfamily.nameId = 2;
  NameRecord tooShort = Family(u"X", 0x0409);
  // One byte cannot hold a UTF-16 unit, so the record gives no name.
  tooShort.lengthOverride = 1;
  const std::vector<u8> table = BuildNameTable(0, {mac, symbolEncoding, ucs4, badEncoding, subfamily, tooShort});
  std::vector<FontNameRecord> names;
  ASSERT_TRUE(ParseFontNameTable(table, names, 0));
  // Encodings 0, 1 and 10 are accepted and 2 is not. Both names are English and rank equally, so
  // the later record, Wide, comes first.
  EXPECT_EQ(Names(names), (std::vector<std::u16string>{u"Wide", u"Symbolic"}));
}

TEST(FontNameTable, DuplicatesFoldAsciiCase) {
  // A lower-ranked spelling is ignored; a higher-ranked one takes over the entry.
  const std::vector<u8> table = BuildNameTable(
      0, {Family(u"Gothic", 0x0409), Family(u"GOTHIC", 0x0419), Family(u"Mincho", 0x0419), Family(u"MINCHO", 0x0411)});
  // Differs from the table's spellings only in case. Gothic has priority 3 against 0 and takes
  // over the entry, then GOTHIC ranks below that and is ignored, so one entry remains.
  std::vector<FontNameRecord> names{{u"gothic", u"", 0, 0}};
  ASSERT_TRUE(ParseFontNameTable(table, names, 0));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].name, u"Gothic");  // the primary keeps its place
  EXPECT_EQ(names[0].priority, 3u);
  // The 0x0411 record outranks the 0x0419 one, so its spelling and its language replace those of
  // Mincho.
  EXPECT_EQ(names[1].name, u"MINCHO");
  EXPECT_EQ(names[1].languageId, 0x0411u);
}

TEST(FontNameTable, RaisedDuplicateMovesUp) {
  const std::vector<u8> table = BuildNameTable(
      0, {Family(u"Alpha", 0x0411), Family(u"Beta", 0x0419), Family(u"beta", 0x0409)});
  std::vector<FontNameRecord> names;
  ASSERT_TRUE(ParseFontNameTable(table, names, 0));
  // Beta starts below Alpha. The English spelling raises that entry to priority 3, and it has to
  // be sorted again to end up in front.
  EXPECT_EQ(Names(names), (std::vector<std::u16string>{u"beta", u"Alpha"}));
}

TEST(FontNameTable, KeepsOnlyThePrimaryOfEarlierNames) {
  const std::vector<u8> table = BuildNameTable(0, {Family(u"New", 0x0409)});
  std::vector<FontNameRecord> names{{u"Primary", u"", 0, 0}, {u"Stale", u"", 0x0409, 3}};
  ASSERT_TRUE(ParseFontNameTable(table, names, 0));
  EXPECT_EQ(Names(names), (std::vector<std::u16string>{u"Primary", u"New"}));
  std::vector<FontNameRecord> kept{{u"Primary", u"", 0, 0}, {u"Stale", u"", 0x0409, 3}};
  // The stale entry is removed even though the table is empty and the call fails.
  EXPECT_FALSE(ParseFontNameTable({}, kept, 0));
  EXPECT_EQ(Names(kept), (std::vector<std::u16string>{u"Primary"}));
}

TEST(FontNameTable, StringPastTheTableEndsTheWalk) {
  NameRecord cut = Family(u"Cut", 0x0409);
  // 200 bytes reach past the end of this small table. The walk stops there, so the sound record
  // after it is not read either, but the names found before it count and the call succeeds.
  cut.lengthOverride = 200;
  const std::vector<u8> table = BuildNameTable(0, {Family(u"First", 0x0409), cut, Family(u"Never", 0x0409)});
  std::vector<FontNameRecord> names;
  ASSERT_TRUE(ParseFontNameTable(table, names, 0));
  EXPECT_EQ(Names(names), (std::vector<std::u16string>{u"First"}));
}

TEST(FontNameTable, LanguageTagsOfFormatOne) {
  // From 0x8000 on, the language is an index into the tags: 0x8001 is tag 1, counted from 0, which
  // is zh-Hant.
  NameRecord tagged = Family(u"Tagged", 0x8001);
  NameRecord beyond = Family(u"Beyond", 0x8005);  // only two tags exist
  const std::vector<u8> table = BuildNameTable(1, {tagged, beyond, Family(u"Plain", 0x0409)}, {u"en", u"zh-Hant"});
  std::vector<FontNameRecord> names;
  ASSERT_TRUE(ParseFontNameTable(table, names, 0));
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].name, u"Plain");
  // 0x8005 asks for tag 5 of two. The name is kept without a tag, and the language id is 0 as for
  // other tagged names. It ranks equally with Tagged and comes first as the later record.
  EXPECT_EQ(names[1].name, u"Beyond");
  EXPECT_EQ(names[1].languageTag, u"");
  EXPECT_EQ(names[1].languageId, 0u);
  EXPECT_EQ(names[2].name, u"Tagged");
  EXPECT_EQ(names[2].languageTag, u"zh-Hant");
  EXPECT_EQ(names[2].languageId, 0u);
  EXPECT_EQ(names[2].priority, 1u);
}

TEST(FontNameTable, TagStringPastTheTableIsIgnored) {
  std::vector<u8> table = BuildNameTable(1, {Family(u"Tagged", 0x8000)}, {u"en"});
  // The tag record sits after the one name record and the tag count.
  const size_t tagRecord = 6 + 12 + 2;
  // A tag record holds the length and then the offset, so this is the offset's high byte. The
  // offset turns from 12, behind the six units of Tagged, into 0x7F0C.
  table[tagRecord + 2] = 0x7F;  // offset far beyond the table
  std::vector<FontNameRecord> names;
  ASSERT_TRUE(ParseFontNameTable(table, names, 0));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].languageTag, u"");
}

TEST(FontNameTable, MalformedTables) {
  const std::vector<u8> good = BuildNameTable(0, {Family(u"Name", 0x0409)});
  std::vector<FontNameRecord> names;
  // One byte less than the 6-byte header.
  EXPECT_FALSE(ParseFontNameTable(std::span<const u8>(good.data(), 5), names, 0));
  std::vector<u8> t = good;
  t[1] = 2;  // format 2
  EXPECT_FALSE(ParseFontNameTable(t, names, 0));
  t = good;
  t[3] = 0;  // no records
  EXPECT_FALSE(ParseFontNameTable(t, names, 0));
  t = good;
  // Three records would need 6 + 3 * 12 = 42 bytes, but the strings start at 18.
  t[3] = 3;  // records overlap the strings
  EXPECT_FALSE(ParseFontNameTable(t, names, 0));
  t = good;
  // Sets the high byte of the storage offset, which turns 18 into 0x1012 and puts it far behind
  // the end.
  t[4] = 0x10;  // storage beyond the table
  EXPECT_FALSE(ParseFontNameTable(t, names, 0));
  std::vector<u8> f1 = BuildNameTable(1, {Family(u"Name", 0x0409)}, {u"en"});
  // The low byte of the tag count. 40 tags would need 160 bytes, and there is room for 4 before
  // the strings.
  f1[6 + 12 + 1] = 40;  // more tag records than fit before the strings
  EXPECT_FALSE(ParseFontNameTable(f1, names, 0));
  // The unchanged table parses, so the failures above come from the edited bytes.
  EXPECT_TRUE(ParseFontNameTable(good, names, 0));
}

// Records that all point into one run of text with different lengths made a 131 KB
// table into 5460 distinct names of up to 32767 units each (350 MB). Names sharing
// overlapping text beyond the table's size are refused.
TEST(FontNameTable, OverlappingNamesBeyondTheTableSizeAreRefused) {
  auto table = [](u32 records, bool sameLength) {
    std::vector<u8> t;
    PutBE16(t, 0);
    PutBE16(t, records);
    PutBE16(t, 6 + 12 * records);
    for (u32 i = 0; i < records; ++i) {
      // Only the first 8 bytes are given and copied: platform 3, encoding 1, language 0x0409 and
      // name id 1. Length and offset are appended separately.
      const u8 record[12] = {0x00, 0x03, 0x00, 0x01, 0x04, 0x09, 0x00, 0x01};
      t.insert(t.end(), record, record + 8);
      // The lengths go 800, 796 and so on down to 4 for 200 records. That makes 200 different
      // names with 80400 bytes of text in total, from a table of 6 + 2400 + 800 = 3206 bytes.
      PutBE16(t, sameLength ? 800 : 800 - 4 * i);  // length in bytes
      PutBE16(t, 0);                               // all at the start of the strings
    }
    for (u32 i = 0; i < 400; ++i) PutBE16(t, u'A');
    return t;
  };
  std::vector<FontNameRecord> names = {{u"Primary", u"", 0x0409, 3}};
  EXPECT_FALSE(ParseFontNameTable(table(200, false), names, 0x0409));
  // After the refusal none of the names read so far may remain, only the primary.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].name, u"Primary");
  // One string shared by every record is one name and reads as before.
  EXPECT_TRUE(ParseFontNameTable(table(200, true), names, 0x0409));
  // The 200 equal names fold into one entry behind the primary.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1].name, std::u16string(400, u'A'));
}

class FakeFonts final : public FontService {
 public:
  bool Resolve(const FontRequest& request, FontFace& face) override {
    face = FontFace{};
    face.faceName = request.faceName;
    return true;
  }
  bool GetTable(const FontFace&, u32 tag, std::vector<u8>& bytes) override {
    // Remembers which table was asked for, so the test can check the tag. The same bytes are
    // returned for any tag and any face, and an empty table counts as missing.
    lastTag = tag;
    bytes = table;
    return !table.empty();
  }
  bool HasGlyph(const FontFace&, char32_t) override { return false; }

  std::vector<u8> table;
  u32 lastTag = 0;
};

TEST(FontNameTable, ReadsThroughTheFontService) {
  FakeFonts fonts;
  fonts.table = BuildNameTable(0, {Family(u"Fake Sans", 0x0409)});
  std::vector<FontNameRecord> names;
  ASSERT_TRUE(ReadFontNameTable(fonts, FontFace{}, names, 0));
  EXPECT_EQ(fonts.lastTag, kNameTableTag);
  EXPECT_EQ(Names(names), (std::vector<std::u16string>{u"Fake Sans"}));
  fonts.table.clear();
  // The call fails, but the one entry in the list counts as the primary name and is kept.
  EXPECT_FALSE(ReadFontNameTable(fonts, FontFace{}, names, 0));
  EXPECT_EQ(Names(names), (std::vector<std::u16string>{u"Fake Sans"}));
}

TEST(FontNameTable, InstalledFontHasItsFamily) {
  FontService& fonts = SystemFontService();
  FontRequest request;
  request.faceName = u"DejaVu Sans";
  FontFace face;
  // Needs the font to be installed. Without it the test fails here and does not go on with an
  // unresolved face.
  ASSERT_TRUE(fonts.Resolve(request, face));
  // The primary starts with priority 0 and no language. The font's own English record has the same
  // name and matches the wanted language, so it raises the entry in place to priority 4.
  std::vector<FontNameRecord> names{{face.faceName, u"", 0, 0}};
  ASSERT_TRUE(ReadFontNameTable(fonts, face, names, 0x0409));
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0].name, u"DejaVu Sans");
  EXPECT_EQ(names[0].languageId, 0x0409u);
  EXPECT_EQ(names[0].priority, 4u);
}

}  // namespace
}  // namespace qo
