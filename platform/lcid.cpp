// The LCID table (from the published Windows LCID list) and the locale calls over it.
#include "platform/lcid.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/lasterror.h"

namespace {

// Grouped by language as the published list reads; sorted at compile time below.
constexpr LocaleRow kLocaleRows[] = {
    // Neutral languages.
    {0x0001, u"ar"}, {0x0002, u"bg"}, {0x0003, u"ca"}, {0x0004, u"zh-Hans"}, {0x0005, u"cs"},
    {0x0006, u"da"}, {0x0007, u"de"}, {0x0008, u"el"}, {0x0009, u"en"}, {0x000A, u"es"},
    {0x000B, u"fi"}, {0x000C, u"fr"}, {0x000D, u"he"}, {0x000E, u"hu"}, {0x000F, u"is"},
    {0x0010, u"it"}, {0x0011, u"ja"}, {0x0012, u"ko"}, {0x0013, u"nl"}, {0x0014, u"no"},
    {0x0015, u"pl"}, {0x0016, u"pt"}, {0x0017, u"rm"}, {0x0018, u"ro"}, {0x0019, u"ru"},
    {0x001A, u"hr"}, {0x001B, u"sk"}, {0x001C, u"sq"}, {0x001D, u"sv"}, {0x001E, u"th"},
    {0x001F, u"tr"}, {0x0020, u"ur"}, {0x0021, u"id"}, {0x0022, u"uk"}, {0x0023, u"be"},
    {0x0024, u"sl"}, {0x0025, u"et"}, {0x0026, u"lv"}, {0x0027, u"lt"}, {0x0028, u"tg"},
    {0x0029, u"fa"}, {0x002A, u"vi"}, {0x002B, u"hy"}, {0x002C, u"az"}, {0x002D, u"eu"},
    {0x002E, u"hsb"}, {0x002F, u"mk"}, {0x0030, u"st"}, {0x0031, u"ts"}, {0x0032, u"tn"},
    {0x0033, u"ve"}, {0x0034, u"xh"}, {0x0035, u"zu"}, {0x0036, u"af"}, {0x0037, u"ka"},
    {0x0038, u"fo"}, {0x0039, u"hi"}, {0x003A, u"mt"}, {0x003B, u"se"}, {0x003C, u"ga"},
    {0x003E, u"ms"}, {0x003F, u"kk"}, {0x0040, u"ky"}, {0x0041, u"sw"}, {0x0042, u"tk"},
    {0x0043, u"uz"}, {0x0044, u"tt"}, {0x0045, u"bn"}, {0x0046, u"pa"}, {0x0047, u"gu"},
    {0x0048, u"or"}, {0x0049, u"ta"}, {0x004A, u"te"}, {0x004B, u"kn"}, {0x004C, u"ml"},
    {0x004D, u"as"}, {0x004E, u"mr"}, {0x004F, u"sa"}, {0x0050, u"mn"}, {0x0051, u"bo"},
    {0x0052, u"cy"}, {0x0053, u"km"}, {0x0054, u"lo"}, {0x0055, u"my"}, {0x0056, u"gl"},
    {0x0057, u"kok"}, {0x0059, u"sd"}, {0x005A, u"syr"}, {0x005B, u"si"}, {0x005C, u"chr"},
    {0x005D, u"iu"}, {0x005E, u"am"}, {0x005F, u"tzm"}, {0x0060, u"ks"}, {0x0061, u"ne"},
    {0x0062, u"fy"}, {0x0063, u"ps"}, {0x0064, u"fil"}, {0x0065, u"dv"}, {0x0067, u"ff"},
    {0x0068, u"ha"}, {0x006A, u"yo"}, {0x006B, u"quz"}, {0x006C, u"nso"}, {0x006D, u"ba"},
    {0x006E, u"lb"}, {0x006F, u"kl"}, {0x0070, u"ig"}, {0x0072, u"om"}, {0x0073, u"ti"},
    {0x0074, u"gn"}, {0x0075, u"haw"}, {0x0077, u"so"}, {0x0078, u"ii"}, {0x007A, u"arn"},
    {0x007C, u"moh"}, {0x007E, u"br"}, {0x0080, u"ug"}, {0x0081, u"mi"}, {0x0082, u"oc"},
    {0x0083, u"co"}, {0x0084, u"gsw"}, {0x0085, u"sah"}, {0x0086, u"quc"}, {0x0087, u"rw"},
    {0x0088, u"wo"}, {0x008C, u"prs"}, {0x0091, u"gd"}, {0x0092, u"ku"},
    // Arabic.
    {0x0401, u"ar-SA"}, {0x0801, u"ar-IQ"}, {0x0C01, u"ar-EG"}, {0x1001, u"ar-LY"}, {0x1401, u"ar-DZ"},
    {0x1801, u"ar-MA"}, {0x1C01, u"ar-TN"}, {0x2001, u"ar-OM"}, {0x2401, u"ar-YE"}, {0x2801, u"ar-SY"},
    {0x2C01, u"ar-JO"}, {0x3001, u"ar-LB"}, {0x3401, u"ar-KW"}, {0x3801, u"ar-AE"}, {0x3C01, u"ar-BH"},
    {0x4001, u"ar-QA"},
    {0x0402, u"bg-BG"}, {0x0403, u"ca-ES"}, {0x0803, u"ca-ES-valencia"},
    // Chinese.
    {0x0404, u"zh-TW"}, {0x0804, u"zh-CN"}, {0x0C04, u"zh-HK"}, {0x1004, u"zh-SG"}, {0x1404, u"zh-MO"},
    {0x7804, u"zh"}, {0x7C04, u"zh-Hant"},
    {0x0405, u"cs-CZ"}, {0x0406, u"da-DK"},
    {0x0407, u"de-DE"}, {0x0807, u"de-CH"}, {0x0C07, u"de-AT"}, {0x1007, u"de-LU"}, {0x1407, u"de-LI"},
    {0x0408, u"el-GR"},
    // English.
    {0x0409, u"en-US"}, {0x0809, u"en-GB"}, {0x0C09, u"en-AU"}, {0x1009, u"en-CA"}, {0x1409, u"en-NZ"},
    {0x1809, u"en-IE"}, {0x1C09, u"en-ZA"}, {0x2009, u"en-JM"}, {0x2409, u"en-029"}, {0x2809, u"en-BZ"},
    {0x2C09, u"en-TT"}, {0x3009, u"en-ZW"}, {0x3409, u"en-PH"}, {0x3C09, u"en-HK"}, {0x4009, u"en-IN"},
    {0x4409, u"en-MY"}, {0x4809, u"en-SG"},
    // Spanish.
    {0x040A, u"es-ES_tradnl"}, {0x080A, u"es-MX"}, {0x0C0A, u"es-ES"}, {0x100A, u"es-GT"}, {0x140A, u"es-CR"},
    {0x180A, u"es-PA"}, {0x1C0A, u"es-DO"}, {0x200A, u"es-VE"}, {0x240A, u"es-CO"}, {0x280A, u"es-PE"},
    {0x2C0A, u"es-AR"}, {0x300A, u"es-EC"}, {0x340A, u"es-CL"}, {0x380A, u"es-UY"}, {0x3C0A, u"es-PY"},
    {0x400A, u"es-BO"}, {0x440A, u"es-SV"}, {0x480A, u"es-HN"}, {0x4C0A, u"es-NI"}, {0x500A, u"es-PR"},
    {0x540A, u"es-US"}, {0x580A, u"es-419"}, {0x5C0A, u"es-CU"},
    {0x040B, u"fi-FI"},
    // French.
    {0x040C, u"fr-FR"}, {0x080C, u"fr-BE"}, {0x0C0C, u"fr-CA"}, {0x100C, u"fr-CH"}, {0x140C, u"fr-LU"},
    {0x180C, u"fr-MC"}, {0x1C0C, u"fr-029"}, {0x200C, u"fr-RE"}, {0x240C, u"fr-CD"}, {0x280C, u"fr-SN"},
    {0x2C0C, u"fr-CM"}, {0x300C, u"fr-CI"}, {0x340C, u"fr-ML"}, {0x380C, u"fr-MA"}, {0x3C0C, u"fr-HT"},
    {0x040D, u"he-IL"}, {0x040E, u"hu-HU"}, {0x040F, u"is-IS"}, {0x0410, u"it-IT"}, {0x0810, u"it-CH"},
    {0x0411, u"ja-JP"}, {0x0412, u"ko-KR"}, {0x0413, u"nl-NL"}, {0x0813, u"nl-BE"},
    {0x0414, u"nb-NO"}, {0x0814, u"nn-NO"}, {0x7814, u"nn"}, {0x7C14, u"nb"},
    {0x0415, u"pl-PL"}, {0x0416, u"pt-BR"}, {0x0816, u"pt-PT"}, {0x0417, u"rm-CH"},
    {0x0418, u"ro-RO"}, {0x0818, u"ro-MD"}, {0x0419, u"ru-RU"}, {0x0819, u"ru-MD"},
    // Croatian, Serbian, Bosnian.
    {0x041A, u"hr-HR"}, {0x081A, u"sr-Latn-CS"}, {0x0C1A, u"sr-Cyrl-CS"}, {0x101A, u"hr-BA"},
    {0x141A, u"bs-Latn-BA"}, {0x181A, u"sr-Latn-BA"}, {0x1C1A, u"sr-Cyrl-BA"}, {0x201A, u"bs-Cyrl-BA"},
    {0x241A, u"sr-Latn-RS"}, {0x281A, u"sr-Cyrl-RS"}, {0x2C1A, u"sr-Latn-ME"}, {0x301A, u"sr-Cyrl-ME"},
    {0x641A, u"bs-Cyrl"}, {0x681A, u"bs-Latn"}, {0x6C1A, u"sr-Cyrl"}, {0x701A, u"sr-Latn"}, {0x781A, u"bs"},
    {0x7C1A, u"sr"},
    {0x041B, u"sk-SK"}, {0x041C, u"sq-AL"}, {0x041D, u"sv-SE"}, {0x081D, u"sv-FI"}, {0x041E, u"th-TH"},
    {0x041F, u"tr-TR"}, {0x0420, u"ur-PK"}, {0x0820, u"ur-IN"}, {0x0421, u"id-ID"}, {0x0422, u"uk-UA"},
    {0x0423, u"be-BY"}, {0x0424, u"sl-SI"}, {0x0425, u"et-EE"}, {0x0426, u"lv-LV"}, {0x0427, u"lt-LT"},
    {0x0428, u"tg-Cyrl-TJ"}, {0x7C28, u"tg-Cyrl"}, {0x0429, u"fa-IR"}, {0x042A, u"vi-VN"}, {0x042B, u"hy-AM"},
    {0x042C, u"az-Latn-AZ"}, {0x082C, u"az-Cyrl-AZ"}, {0x742C, u"az-Cyrl"}, {0x782C, u"az-Latn"},
    {0x042D, u"eu-ES"}, {0x042E, u"hsb-DE"}, {0x082E, u"dsb-DE"}, {0x7C2E, u"dsb"}, {0x042F, u"mk-MK"},
    {0x0430, u"st-ZA"}, {0x0431, u"ts-ZA"}, {0x0432, u"tn-ZA"}, {0x0832, u"tn-BW"}, {0x0433, u"ve-ZA"},
    {0x0434, u"xh-ZA"}, {0x0435, u"zu-ZA"}, {0x0436, u"af-ZA"}, {0x0437, u"ka-GE"}, {0x0438, u"fo-FO"},
    {0x0439, u"hi-IN"}, {0x043A, u"mt-MT"},
    // Sami.
    {0x043B, u"se-NO"}, {0x083B, u"se-SE"}, {0x0C3B, u"se-FI"}, {0x103B, u"smj-NO"}, {0x143B, u"smj-SE"},
    {0x183B, u"sma-NO"}, {0x1C3B, u"sma-SE"}, {0x203B, u"sms-FI"}, {0x243B, u"smn-FI"}, {0x703B, u"smn"},
    {0x743B, u"sms"}, {0x783B, u"sma"}, {0x7C3B, u"smj"},
    {0x083C, u"ga-IE"}, {0x043E, u"ms-MY"}, {0x083E, u"ms-BN"}, {0x043F, u"kk-KZ"}, {0x0440, u"ky-KG"},
    {0x0441, u"sw-KE"}, {0x0442, u"tk-TM"},
    {0x0443, u"uz-Latn-UZ"}, {0x0843, u"uz-Cyrl-UZ"}, {0x7843, u"uz-Cyrl"}, {0x7C43, u"uz-Latn"},
    {0x0444, u"tt-RU"}, {0x0445, u"bn-IN"}, {0x0845, u"bn-BD"},
    {0x0446, u"pa-IN"}, {0x0846, u"pa-Arab-PK"}, {0x7C46, u"pa-Arab"},
    {0x0447, u"gu-IN"}, {0x0448, u"or-IN"}, {0x0449, u"ta-IN"}, {0x0849, u"ta-LK"}, {0x044A, u"te-IN"},
    {0x044B, u"kn-IN"}, {0x044C, u"ml-IN"}, {0x044D, u"as-IN"}, {0x044E, u"mr-IN"}, {0x044F, u"sa-IN"},
    {0x0450, u"mn-MN"}, {0x0850, u"mn-Mong-CN"}, {0x0C50, u"mn-Mong-MN"}, {0x7850, u"mn-Cyrl"},
    {0x7C50, u"mn-Mong"},
    {0x0451, u"bo-CN"}, {0x0C51, u"dz-BT"}, {0x0452, u"cy-GB"}, {0x0453, u"km-KH"}, {0x0454, u"lo-LA"},
    {0x0455, u"my-MM"}, {0x0456, u"gl-ES"}, {0x0457, u"kok-IN"}, {0x0859, u"sd-Arab-PK"}, {0x7C59, u"sd-Arab"},
    {0x045A, u"syr-SY"}, {0x045B, u"si-LK"}, {0x045C, u"chr-Cher-US"}, {0x7C5C, u"chr-Cher"},
    {0x045D, u"iu-Cans-CA"}, {0x085D, u"iu-Latn-CA"}, {0x785D, u"iu-Cans"}, {0x7C5D, u"iu-Latn"},
    {0x045E, u"am-ET"}, {0x085F, u"tzm-Latn-DZ"}, {0x105F, u"tzm-Tfng-MA"}, {0x785F, u"tzm-Tfng"},
    {0x7C5F, u"tzm-Latn"}, {0x0460, u"ks-Arab"}, {0x0461, u"ne-NP"}, {0x0861, u"ne-IN"}, {0x0462, u"fy-NL"},
    {0x0463, u"ps-AF"}, {0x0464, u"fil-PH"}, {0x0465, u"dv-MV"},
    {0x0467, u"ff-Latn-NG"}, {0x0867, u"ff-Latn-SN"}, {0x7C67, u"ff-Latn"},
    {0x0468, u"ha-Latn-NG"}, {0x7C68, u"ha-Latn"}, {0x046A, u"yo-NG"},
    {0x046B, u"quz-BO"}, {0x086B, u"quz-EC"}, {0x0C6B, u"quz-PE"},
    {0x046C, u"nso-ZA"}, {0x046D, u"ba-RU"}, {0x046E, u"lb-LU"}, {0x046F, u"kl-GL"}, {0x0470, u"ig-NG"},
    {0x0472, u"om-ET"}, {0x0473, u"ti-ET"}, {0x0873, u"ti-ER"}, {0x0474, u"gn-PY"}, {0x0475, u"haw-US"},
    {0x0477, u"so-SO"}, {0x0478, u"ii-CN"}, {0x047A, u"arn-CL"}, {0x047C, u"moh-CA"}, {0x047E, u"br-FR"},
    {0x0480, u"ug-CN"}, {0x0481, u"mi-NZ"}, {0x0482, u"oc-FR"}, {0x0483, u"co-FR"}, {0x0484, u"gsw-FR"},
    {0x0485, u"sah-RU"}, {0x0486, u"quc-Latn-GT"}, {0x0487, u"rw-RW"}, {0x0488, u"wo-SN"},
    {0x048C, u"prs-AF"}, {0x0491, u"gd-GB"}, {0x0492, u"ku-Arab-IQ"}, {0x7C92, u"ku-Arab"},
    // Locales the list marks as reserved, with the names Windows gives them.
    {0x043D, u"yi-001"}, {0x0458, u"mni-IN"}, {0x0459, u"sd-Deva-IN"}, {0x045F, u"tzm-Arab-MA"},
    {0x0466, u"bin-NG"}, {0x0469, u"ibb-NG"}, {0x0471, u"kr-Latn-NG"}, {0x0479, u"pap-029"},
    {0x0860, u"ks-Deva-IN"},
};

// Taken from the array itself, so a row added to any group above is sorted and searched without a
// count to update.
constexpr size_t kLocaleCount = sizeof(kLocaleRows) / sizeof(kLocaleRows[0]);

// Copies the grouped rows into an array and sorts that, since the source array is constant. Only
// the LCID and the name pointer move; the names stay string literals.
constexpr std::array<LocaleRow, kLocaleCount> SortByLcid() {
  std::array<LocaleRow, kLocaleCount> rows{};
  for (size_t i = 0; i < kLocaleCount; ++i) rows[i] = kLocaleRows[i];
  std::sort(rows.begin(), rows.end(), [](const LocaleRow& a, const LocaleRow& b) { return a.lcid < b.lcid; });
  return rows;
}

// The sorted table is a compile-time constant, so it needs no initialisation at startup and no
// lock, and pointers to its rows stay valid for the whole run.
constexpr std::array<LocaleRow, kLocaleCount> kLocales = SortByLcid();

// Checks the order that the binary search in FindLcid depends on. Sorting makes equal LCIDs
// neighbours, so a second row for 0x0409 would make the comparison hold and stop the build.
// Repeated names are not checked here.
constexpr bool StrictlyAscending() {
  for (size_t i = 1; i < kLocaleCount; ++i) {
    if (kLocales[i - 1].lcid >= kLocales[i].lcid) return false;
  }
  return true;
}
static_assert(StrictlyAscending(), "each LCID once");

// Names Windows still accepts for a locale whose own name differs.
constexpr LocaleRow kLegacyNames[] = {{0x0004, u"zh-CHS"}, {0x7C04, u"zh-CHT"}};

// Binary search by LCID, shared by LCIDToLocaleName and GetLocaleInfoW. Returns a pointer into the
// static table, or null without setting the last error; the callers set it.
const LocaleRow* FindLcid(LCID lcid) {
  // Both default ids become en-US before the search, so callers see a row whose lcid is 0x0409 and
  // not the id they passed in.
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT) lcid = 0x0409;
  // An id with bits above the low 16, such as 0x00010407, is refused and not reduced to 0x0407.
  if (lcid > 0xFFFF) return nullptr;  // sort ids are not kept
  const auto it = std::lower_bound(kLocales.begin(), kLocales.end(), lcid,
                                   [](const LocaleRow& row, LCID id) { return row.lcid < id; });
  // lower_bound gives the first row not below the id, which need not be a match. For 0x003D, which
  // has no row, it stops at 0x003E, and the equality test turns that into null.
  return it != kLocales.end() && it->lcid == lcid ? &*it : nullptr;
}

// Lowercases A to Z by adding 32, as 0x41 becomes 0x61, and leaves other units as they are. No
// system locale takes part, so the result is the same on every machine.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The length test comes first because the loop indexes both views by the length of the first.
bool EqualFolded(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// Gives the text functions their common buffer rules. For "en-US" the need is 6 units with the
// terminator: a size of 0 returns 6 and writes nothing, 5 fails with nothing written, and 6 writes
// the text and returns 6.
int Copy(std::u16string_view text, char16_t* out, int cch) {
  // A null buffer is accepted only together with size 0, the query for the needed length.
  if (cch < 0 || (cch > 0 && out == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int need = static_cast<int>(text.size()) + 1;
  if (cch == 0) return need;
  if (cch < need) {
    SetLastError(122);  // ERROR_INSUFFICIENT_BUFFER
    return 0;
  }
  text.copy(out, text.size());
  // The view's copy writes no terminator, so it is added here; need has already counted its place.
  out[text.size()] = 0;
  return need;
}

// Tells a region subtag by its shape: two letters as in "US", or three digits as in "419". Scripts
// such as "Latn" and variants such as "valencia" have other lengths and fail.
bool IsRegion(std::u16string_view s) {
  auto alpha = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  if (s.size() == 2) return alpha(s[0]) && alpha(s[1]);
  if (s.size() == 3) return digit(s[0]) && digit(s[1]) && digit(s[2]);
  return false;
}

struct AnsiPage {
  std::u16string_view language;  // with a script subtag where the script decides
  // 0 is a real answer, for locales with no ANSI code page. Such a language must be listed,
  // because one without a row falls through to 1252.
  u16 codePage;
};

// The ANSI code page by language (and script); every other language uses 1252.
constexpr AnsiPage kAnsiPages[] = {
    {u"ar", 1256},       {u"fa", 1256},       {u"ur", 1256},       {u"ps", 1256},      {u"prs", 1256},
    {u"ug", 1256},       {u"sd-Arab", 1256},  {u"ku-Arab", 1256},  {u"pa-Arab", 1256}, {u"he", 1255},
    {u"th", 874},        {u"vi", 1258},       {u"et", 1257},       {u"lv", 1257},      {u"lt", 1257},
    {u"el", 1253},       {u"tr", 1254},       {u"az", 1254},       {u"az-Latn", 1254}, {u"uz", 1254},
    {u"uz-Latn", 1254},  {u"az-Cyrl", 1251},  {u"uz-Cyrl", 1251},  {u"sr-Cyrl", 1251}, {u"bs-Cyrl", 1251},
    {u"bg", 1251},       {u"ru", 1251},       {u"uk", 1251},       {u"be", 1251},      {u"mk", 1251},
    {u"kk", 1251},       {u"ky", 1251},       {u"tt", 1251},       {u"ba", 1251},      {u"sah", 1251},
    {u"tg", 1251},       {u"mn", 1251},       {u"mn-Cyrl", 1251},  {u"mn-Mong", 0},    {u"cs", 1250},
    {u"hu", 1250},       {u"pl", 1250},       {u"ro", 1250},       {u"sk", 1250},      {u"sl", 1250},
    {u"sq", 1250},       {u"hr", 1250},       {u"bs", 1250},       {u"sr", 1250},      {u"tk", 1250},
    {u"ja", 932},        {u"ko", 949},        {u"zh", 936},        {u"zh-Hans", 936},  {u"zh-Hant", 950},
    {u"hi", 0},          {u"bn", 0},          {u"pa", 0},          {u"gu", 0},         {u"or", 0},
    {u"ta", 0},          {u"te", 0},          {u"kn", 0},          {u"ml", 0},         {u"as", 0},
    {u"mr", 0},          {u"sa", 0},          {u"kok", 0},         {u"hy", 0},         {u"ka", 0},
    {u"si", 0},          {u"syr", 0},         {u"dv", 0},          {u"km", 0},         {u"lo", 0},
    {u"my", 0},          {u"bo", 0},          {u"dz", 0},          {u"am", 0},         {u"ti", 0},
    {u"iu-Cans", 0},     {u"iu-Latn", 1252}, {u"iu", 0},          {u"chr", 0},         {u"ii", 0},         {u"ne", 0},
    {u"ks", 0},          {u"tzm-Tfng", 0},    {u"tzm-Arab", 1256}, {u"sd-Deva", 0},    {u"mni", 0},
};

// Traditional Chinese is told by region where the name has no script.
u32 AnsiCodePage(std::u16string_view name) {
  // With no dash, find gives npos and the substr below takes the whole name as the language.
  const size_t dash = name.find(u'-');
  const std::u16string_view language = name.substr(0, dash);
  // Names such as "zh-TW" and "zh-HK" carry no script, so the general lookup would see just "zh"
  // and answer 936 for them. They are settled here; a bare "zh" goes on to the table.
  if (language == u"zh" && dash != std::u16string_view::npos) {
    const std::u16string_view rest = name.substr(dash + 1);
    if (rest == u"TW" || rest == u"HK" || rest == u"MO" || rest == u"Hant") return 950;
    return 936;
  }
  // A four-letter subtag after the language is a script.
  std::u16string_view withScript = language;
  // A four-letter subtag fills the positions dash + 1 to dash + 4, so the name must end or have
  // another dash at dash + 5. In "sr-Cyrl-RS" the dash is at 2 and position 7 holds the next one,
  // giving "sr-Cyrl". In "ca-ES-valencia" position 7 is a letter, so the language stays alone. The
  // size test also keeps the index within the name.
  if (dash != std::u16string_view::npos && name.size() >= dash + 5 &&
      (name.size() == dash + 5 || name[dash + 5] == u'-')) {
    withScript = name.substr(0, dash + 5);
  }
  // The row with the script must win over the row for the language alone: "sr-Cyrl-RS" finds
  // "sr-Cyrl" and 1251 here, before "sr" could answer 1250.
  for (const AnsiPage& page : kAnsiPages) {
    if (page.language == withScript) return page.codePage;
  }
  // A script without a row of its own takes the language's page: "sr-Latn-RS" finds no "sr-Latn"
  // and gets 1250 from "sr". Comparison is case-sensitive, which suits names taken from the locale
  // table.
  for (const AnsiPage& page : kAnsiPages) {
    if (page.language == language) return page.codePage;
  }
  return 1252;
}

}  // namespace

std::span<const LocaleRow> LocaleTable() { return kLocales; }

// FindLcid resolves the id and Copy applies the buffer rules. Neutral ids are answered as well, so
// 0x0009 gives "en", while a default id gives "en-US". The flags have no effect.
int LCIDToLocaleName(LCID lcid, char16_t* name, int cchName, u32 /*flags*/) {
  const LocaleRow* row = FindLcid(lcid);
  if (row == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Copy(row->name, name, cchName);
}

LCID LocaleNameToLCID(const char16_t* name, u32 /*flags*/) {
  // A null name returns 0 without touching the last error, unlike an unknown name.
  if (name == nullptr) return 0;
  const std::u16string_view wanted(name);
  // The table is ordered by LCID and not by name, so this is a linear scan. Case is folded on both
  // sides, and "EN-us" finds 0x0409.
  for (const LocaleRow& row : kLocales) {
    if (EqualFolded(row.name, wanted)) return row.lcid;
  }
  // Legacy names work in this direction only: "zh-CHS" gives 0x0004, but LCIDToLocaleName turns
  // 0x0004 into "zh-Hans". They are kept out of the main table because a second row for the same
  // LCID would break its strict order.
  for (const LocaleRow& row : kLegacyNames) {
    if (EqualFolded(row.name, wanted)) return row.lcid;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

// Finds the row first, then derives most answers by cutting up its name or looking it up in the
// code page table. Every success goes through Copy, so a size of 0 asks for the needed length for
// each supported type. An unsupported type falls through to the error at the end.
int GetLocaleInfoW(LCID lcid, u32 type, char16_t* data, int cchData) {
  const LocaleRow* row = FindLcid(lcid);
  if (row == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string_view name(row->name);
  const size_t dash = name.find(u'-');
  if (type == LOCALE_SDECIMAL || type == LOCALE_STHOUSAND || type == LOCALE_SLIST) {
    // The default ids pass this test too, since FindLcid has already replaced them with the en-US
    // row. The thousands and list separators are both a comma.
    if (row->lcid == 0x0409) return Copy(type == LOCALE_SDECIMAL ? u"." : u",", data, cchData);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The language is everything before the first dash, or the whole name of a neutral locale. It
  // may have three letters, as "kok" does for "kok-IN".
  if (type == LOCALE_SISO639LANGNAME) return Copy(name.substr(0, dash), data, cchData);
  if (type == LOCALE_IDEFAULTANSICODEPAGE) {
    char16_t digits[8] = {};
    u32 value = AnsiCodePage(name);
    // Starts one past the last slot; digits are stored from the back because the division yields
    // the lowest one first. Eight slots are ample, as a 16-bit code page has at most five digits.
    size_t at = sizeof(digits) / sizeof(digits[0]);
    // The body runs once even for 0, so that locales without a code page give "0" and not an empty
    // text. For 1252 it stores 2, 5, 2, 1 in slots 7 down to 4, leaving at on 4.
    do {
      digits[--at] = static_cast<char16_t>(u'0' + value % 10);
      value /= 10;
    } while (value != 0);
    // The length is passed explicitly because the digits reach the end of the array with no
    // terminator after them. For 1252 it is 8 - 4 = 4.
    return Copy(std::u16string_view(digits + at, sizeof(digits) / sizeof(digits[0]) - at), data, cchData);
  }
  if (type == LOCALE_SISO3166CTRYNAME) {
    // The region is the subtag of two letters or three digits after the language.
    size_t start = dash;
    // Here start is the position of the separator before the subtag under test. For "sr-Latn-CS"
    // it is 2, where "Latn" is rejected, then 7, where "CS" is accepted. A name with no dash skips
    // the loop and fails below.
    while (start != std::u16string_view::npos) {
      // An underscore ends a subtag too, so "es-ES_tradnl" yields "ES".
      const size_t end = name.find_first_of(u"-_", start + 1);
      // For the last subtag the count stays npos, which makes substr take the rest of the name.
      const std::u16string_view part = name.substr(start + 1, end == std::u16string_view::npos ? end : end - start - 1);
      if (IsRegion(part)) return Copy(part, data, cchData);
      // Stops at the end of the name or at an underscore; text after an underscore is not searched
      // for a region.
      if (end == std::u16string_view::npos || name[end] == u'_') break;
      start = end;
    }
  }
  // Reached for a type not handled above, and for a region query on a name without one, such as
  // "en" or "zh-Hant".
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}
