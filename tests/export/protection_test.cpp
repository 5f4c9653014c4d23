// Document protection through the round trip a host runs: the password check value the
// export writes is the one the import reads back, so that VerifyPassword still accepts
// the right password and refuses another.
#include <gtest/gtest.h>

#include "export/settingsrecord.h"
#include "foundation/protection/protection.h"
#include "foundation/strings.h"
#include "tests/export/hostroundtrip.h"
#include "tests/foundation/protection/permission_text.h"
#include "tests/import/packages.h"

namespace {

using namespace efx;

constexpr char kZv25[] = "http://schemas.zv.example/zv/2500";

// The published SHA-512 vector: the hash of "12345" itself, salted, 100000 rounds.
constexpr char kVectorHash[] = "E+qAhyIg/HM0dUrPaENfimFOZp7wlOkJsf/sdG+AGHOA9grOv7VLb1ik2vuYohljI9G36e0ea9wnixCK0MMuyQ==";
constexpr char kVectorSalt[] = "aVvPw1DNH3evPqRAd/y3UQ==";

// A package whose settings part holds the given children.
std::string PackageWithSettings(const std::string& children) {
  const std::string settings = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:settings xmlns:w=\"") +
                               zvtest::kWordNs + "\" xmlns:zv25=\"" + kZv25 + "\">" + children + "</w:settings>";
  const std::string rels = zvtest::Relationships(zvtest::Relationship(
      "rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings", "settings.xml"));
  return zvtest::Package(
      zvtest::Document(zvtest::Paragraphs({"Protected text"})),
      {{"word/_rels/document.xml.rels", rels}, {"word/settings.xml", settings}},
      "<Override PartName=\"/word/settings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>");
}

std::string Fields(const std::u16string& permission, size_t k) {
  size_t at = 0;
  for (size_t i = 0; i < k; ++i) at = permission.find(u';', at) + 1;
  return Utf8(permission.substr(at, permission.find(u';', at) - at));
}

TEST(ProtectionRoundTrip, APasswordGivenToTheExportVerifiesAfterTheReimport) {
  for (const char16_t* password : {u"secret", u"a password longer than fifteen characters", u"\u00E4\u00F6\u00FC"}) {
    const std::u16string permission = TakeString(EncryptPassword(password));
    Settings s;
    for (u32 k = 0; k < 4; ++k) s.I16(qo::filter_settings::kMargins + 2 * k, -1);
    s.U32(qo::filter_settings::kProtectionFlags, 0x400);
    s.Ptr(qo::filter_settings::kProtectionText, permission.c_str());
    const Bytes doc = SkeletonDoc();
    ExpectValidHostDocument(doc);
    const Exported e = ExportToMemory(doc, s.get());
    ASSERT_EQ(e.code, 0);
    const auto results = ImportResultsWithTool(e.package);
    ASSERT_EQ(results.count("permission"), 1u) << "the re-import hands out no protection";
    const std::u16string back = Wide(results.at("permission"));
    EXPECT_EQ(VerifyPassword(password, back.c_str()), 1u) << Utf8(password);
    EXPECT_EQ(VerifyPassword(u"another", back.c_str()), 0u) << Utf8(password);
    EXPECT_EQ(results.at("protection flags"), "0x00000400");
  }
}

// Documents written by others: the host imports them, hands the protection to the
// export, and imports the export again; the password still verifies, and the check
// value comes back as it was.
TEST(ProtectionRoundTrip, ADocumentsCheckValueSurvivesTheHostsRoundTrip) {
  const std::u16string encrypted = TakeString(EncryptPassword(u"secret"));
  const std::string hash = Fields(encrypted, 6), salt = Fields(encrypted, 7);
  char16_t buffer[qo::kIntTextSize];
  const std::string key = Utf8(qo::FormatUInt(buffer, qo::LegacyPasswordHash(u"secret")));
  struct Case {
    const char* name;
    std::string settings;  // children of w:settings
    const char16_t* password;
    std::string hash, salt;
    std::string doch;  // zv25:doch expected; empty: none
  };
  const Case cases[] = {
      {"salted SHA-512 as the format writes it",
       std::string("<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\" w:algorithmName=\"SHA-512\" "
                   "w:hashValue=\"") + kVectorHash + "\" w:saltValue=\"" + kVectorSalt + "\" w:spinCount=\"100000\"/>",
       u"12345", kVectorHash, kVectorSalt, ""},
      {"a provider name holding \";\", with the legacy key",
       "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\" w:cryptProviderType=\"rsaAES\" "
       "w:cryptAlgorithmClass=\"hash\" w:cryptAlgorithmType=\"typeAny\" w:cryptAlgorithmSid=\"14\" "
       "w:cryptSpinCount=\"100000\" w:cryptProvider=\"A;B\" w:hash=\"" + hash + "\" w:salt=\"" + salt + "\"/>"
       "<zv25:zvProtect zv25:perm=\"0\" zv25:doch=\"" + key + "\"/>",
       u"secret", hash, salt, key},
  };
  for (const Case& c : cases) {
    const std::string source = PackageWithSettings(c.settings);
    const auto first = ImportResultsWithTool(Bytes(source.begin(), source.end()));
    ASSERT_EQ(first.count("permission"), 1u) << c.name;
    EXPECT_EQ(VerifyPassword(c.password, Wide(first.at("permission")).c_str()), 1u) << c.name;

    std::string why;
    const Bytes exported = ExportPackageWithTool(source, &why);
    ASSERT_FALSE(exported.empty()) << c.name << ": " << why;
    auto settings = Package(exported).Dom("word/settings.xml");
    ASSERT_TRUE(settings) << c.name;
    const auto protection = All(*settings, u"w:documentProtection");
    ASSERT_EQ(protection.size(), 1u) << c.name;
    EXPECT_EQ(Attr(*protection[0], u"w:edit"), "readOnly") << c.name;
    EXPECT_EQ(Attr(*protection[0], u"w:enforcement"), "1") << c.name;
    EXPECT_EQ(Attr(*protection[0], u"w:hash"), c.hash) << c.name;
    EXPECT_EQ(Attr(*protection[0], u"w:salt"), c.salt) << c.name;
    EXPECT_EQ(Attr(*protection[0], u"w:cryptSpinCount"), "100000") << c.name;
    EXPECT_EQ(Attr(*protection[0], u"w:cryptAlgorithmSid"), "14") << c.name;
    EXPECT_EQ(Attr(*protection[0], u"w:cryptProvider"), "<none>") << c.name;
    const auto state = All(*settings, u"zv25:zvProtect");
    ASSERT_EQ(state.size(), 1u) << c.name;
    EXPECT_EQ(Attr(*state[0], u"zv25:doch"), c.doch.empty() ? "<none>" : c.doch) << c.name;

    const auto again = ImportResultsWithTool(exported);
    ASSERT_EQ(again.count("permission"), 1u) << c.name;
    const std::u16string permission = Wide(again.at("permission"));
    EXPECT_EQ(VerifyPassword(c.password, permission.c_str()), 1u) << c.name;
    EXPECT_EQ(VerifyPassword(u"wrong", permission.c_str()), 0u) << c.name;
  }
}

}  // namespace
