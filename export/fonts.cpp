// The font table: every face name the export writes gets a 1-based index and the facts
// of the font the system provides for it (its real family name, charset, pitch and
// family, signature, PANOSE, and other names it is known by); then fontTable.xml.
// "The face GDI chose" is the face the font service resolves the request to.
#include <algorithm>
#include <cstring>

#include "export/exporter.h"
#include "foundation/codepages.h"
#include "foundation/errors.h"
#include "foundation/gdi.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/bytes.h"
#include "platform/charsets.h"

namespace qo {

namespace {

// Turns requested face names into font indexes and writes the collected entries as the font table
// part. A descriptor goes through FindOrAddFont, which looks its name up in the shared
// root->fontTable and, when nothing matches, lets CollectFonts ask the font service and append an
// entry. The name map and the entry list must agree: an index in the map is an entry's position
// plus one, and 0 means no font. WriteFontTablePart writes the entries present when it runs, so
// fonts have to be registered before it.
const char16_t* const kW = NamespaceTable[kNsW].uri;
constexpr u32 kRowFontTable =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml");
constexpr size_t kMaxFaceChars = 31;
constexpr u32 kEastAsianBits = 0x1E0000;  // code-page bits 17..20

// The East Asian code-page bit a name's language stands for, 0 for others.
u32 EastAsianBit(u32 language) {
  switch (language) {
    case 1028: return 0x100000;
    case 1041: return 0x20000;
    case 1042: return 0x80000;
    case 2052: return 0x40000;
    default: return 0;
  }
}

void SetW(DomNode* node, std::u16string_view name, std::u16string_view value) {
  std::u16string q = u"w:";
  q += name;
  SetAttribute(*node->element, q, value);
}

}  // namespace

bool EndsWithCharsetSuffix(const std::u16string& name) {
  // A suffix must follow at least one other character, so a name that is nothing but a suffix does
  // not count.
  for (const CharsetRow& row : kCharsetTable)
    if (!row.suffix.empty() && name.size() > row.suffix.size() &&
        std::u16string_view(name).substr(name.size() - row.suffix.size()) == row.suffix)
      return true;
  return false;
}

bool GetCharsetSuffix(i32 row, std::u16string& out) {
  out.clear();
  if (row < 0 || static_cast<u32>(row) >= kCharsetRowCount || kCharsetTable[row].suffix.empty()) return false;
  out = kCharsetTable[row].suffix;
  return true;
}

std::u16string DescriptorFaceName(const u8* d) {
  std::u16string name;
  for (size_t i = 0; i < font_descriptor::kWideNameChars; ++i) {
    const char16_t c = LoadU16(d + font_descriptor::kWideName + 2 * i);
    if (c == 0) break;
    name.push_back(c);
  }
  if (!name.empty()) return name;
  size_t n = 0;
  while (n < font_descriptor::kAnsiNameBytes && d[font_descriptor::kAnsiName + n]) ++n;
  // The ANSI bytes are read as code page 1252 whatever charset the descriptor carries.
  if (n) DecodeCodePage(name, d + font_descriptor::kAnsiName, static_cast<u32>(n), 1252);
  if (name.size() > font_descriptor::kWideNameChars) name.resize(font_descriptor::kWideNameChars);
  return name;
}

u32 CExport::FindFontByName(const std::u16string& name, bool* aliasHit) {
  if (aliasHit) *aliasHit = false;
  FontTable& t = root->fontTable;
  if (auto it = t.names.find(name); it != t.names.end()) return it->second;
  // A match that ignores ASCII case needs a walk over the keys. aliasHit tells the caller that
  // this spelling is not a key yet.
  for (const auto& [key, index] : t.names) {
    if (EqualNoCaseAscii(key, name)) {
      if (aliasHit) *aliasHit = true;
      return index;
    }
  }
  return 0;
}

void CExport::MapFontName(const std::u16string& name, u32 index) { root->fontTable.names[name] = index; }

u32 CExport::AddFont(const std::u16string& name, u8 pitchAndFamily, u8 charset, bool keepPitch) {
  u8 d[font_descriptor::kSize] = {};
  d[font_descriptor::kPitchAndFamily] = pitchAndFamily;
  d[font_descriptor::kCharset] = charset;
  // At most 31 of the 32 units are filled, so the zeroed descriptor keeps a terminator. Names that
  // agree in their first 31 characters therefore share an entry.
  const size_t n = std::min(name.size(), kMaxFaceChars);
  for (size_t i = 0; i < n; ++i) StoreU16(d + font_descriptor::kWideName + 2 * i, name[i]);
  return FindOrAddFont(d, keepPitch);
}

u32 CExport::FindOrAddFont(const u8* d, bool keepPitch) {
  const std::u16string name = DescriptorFaceName(d);
  if (name.empty()) return 0;
  bool alias = false;
  u32 index = FindFontByName(name, &alias);
  // Registering the new spelling makes its next lookup an exact hit.
  if (index && alias) MapFontName(name, index);
  if (!index) index = CollectFonts(name, d);
  if (!keepPitch && index) {
    FontTableEntry& e = root->fontTable.entries[index - 1];
    const u8 pf = d[font_descriptor::kPitchAndFamily];
    if (pf != 0 && pf != e.pitchFamily) {
      // Only a part that is still blank is filled in: an entry with 0x02 asked for with 0x12
      // becomes 0x12, while one with 0x22 keeps its family.
      if (!(e.pitchFamily & kPitchMask)) e.pitchFamily |= pf & kPitchMask;
      if (!(e.pitchFamily & kFamilyMask)) e.pitchFamily |= pf & kFamilyMask;
    }
  }
  return index;
}

u32 CExport::CollectFonts(const std::u16string& requested, const u8* d) {
  FontTable& table = root->fontTable;
  // The index the new entry will have. It goes into the name map before the entry is stored, so
  // nothing between here and store() may append to the table.
  const u32 k = static_cast<u32>(table.entries.size()) + 1;
  FontTableEntry e;
  e.name = requested;
  e.weight = LoadU16(d + font_descriptor::kWeight);
  if (e.weight == 0) e.weight = 400;
  e.charset = d[font_descriptor::kCharset];
  e.pitchFamily = d[font_descriptor::kPitchAndFamily];

  auto store = [&]() {
    u32 codePage = 0;
    u32 row = 0;
    if (LookupCharsetRow(e.charset, &codePage, &row)) {
      e.row = static_cast<i32>(row);
      e.codePage = codePage;
      e.rowFonts[row] = k;
      if (e.flags & kFontNameEndsWithSuffix) GetCharsetSuffix(e.row, e.suffix);
    }
    table.entries.push_back(std::move(e));
    return k;
  };
  // Used when the service gives no face or one that does not carry the requested name: the entry
  // keeps that name and the descriptor's charset and pitch, with an empty signature and PANOSE.
  auto substitute = [&]() {
    MapFontName(requested, k);
    return store();
  };

  FontService* service = root->fonts;
  FontRequest request;
  request.faceName = requested;
  request.height = LoadI16(d + font_descriptor::kHeight);
  // Apart from symbol fonts the charset is left open, so the descriptor's charset does not steer
  // which face is chosen.
  request.charset = d[font_descriptor::kCharset] == SYMBOL_CHARSET ? SYMBOL_CHARSET : DEFAULT_CHARSET;
  request.pitchAndFamily = d[font_descriptor::kPitchAndFamily];
  FontFace face;
  if (!service || !service->Resolve(request, face) || face.faceName.empty()) return substitute();

  // The chosen face first, then the family names of its 'name' table.
  std::vector<FontNameRecord> names;
  names.push_back(FontNameRecord{face.faceName, {}, 0, 0});
  const bool tableRead = ReadFontNameTable(*service, face, names, userLcid);
  u32 eastAsianMask = 0;
  for (const auto& n : names) eastAsianMask |= EastAsianBit(n.languageId);

  // Position 0 means the request named the face itself, a later one another of its family names;
  // the list's size stands for no match.
  size_t requestedAt = names.size();
  for (size_t i = 0; i < names.size(); ++i)
    if (EqualNoCaseAscii(names[i].name, requested)) {
      requestedAt = i;
      break;
    }
  if (requestedAt == names.size()) return substitute();

  e.name = names[0].name;
  // FindFontByName also accepts a match in another case, so the count check limits this to an
  // exact key. The requested name then joins the existing entry and the e built so far is dropped.
  if (u32 j = FindFontByName(e.name, nullptr); j != 0 && table.names.count(e.name)) {
    MapFontName(requested, j);
    return j;
  }
  // Must come before the calls of resolvesHere, which look for a name mapped to k.
  MapFontName(e.name, k);
  if (EndsWithCharsetSuffix(e.name)) e.flags |= kFontNameEndsWithSuffix;
  e.signature = face.signature;
  if (tableRead && face.outline) std::memcpy(e.panose, face.panose, sizeof e.panose);

  e.weight = face.weight;
  // TMPF_FIXED_PITCH is set for variable-pitch fonts despite its name, so it gives 2, which
  // WriteFontTablePart writes as variable.
  if (!(e.pitchFamily & 0x03)) e.pitchFamily |= (face.pitchAndFamily & TMPF_FIXED_PITCH) ? 2 : 1;
  if (!(e.pitchFamily & kFamilyMask)) e.pitchFamily |= face.pitchAndFamily & kFamilyMask;

  // The face the service gives for a name maps to this entry.
  auto resolvesHere = [&](const std::u16string& name, u8 charset) {
    FontRequest again = request;
    again.faceName = name.substr(0, kMaxFaceChars);
    again.charset = charset;
    FontFace other;
    if (!service->Resolve(again, other)) return false;
    auto it = table.names.find(other.faceName);
    return it != table.names.end() && it->second == k;
  };

  const u8 metric = face.charset;
  u8 charset = metric;
  if (metric != SYMBOL_CHARSET) {
    const u32 csb0 = e.signature.fsCsb[0];
    if (csb0 == 0) {
      charset = metric;
    } else if ((csb0 & 0x80000000u) && face.charset == SYMBOL_CHARSET) {
      charset = SYMBOL_CHARSET;
    } else if (csb0 & kEastAsianBits) {
      // When the font's own names point to one of its East Asian code pages, that one wins over
      // the fixed order below. With csb0 0x60000 and a name in language 2052, within is 0x40000
      // and the charset 134; without such a name it would be 128.
      const u32 within = (csb0 & eastAsianMask) ? (csb0 & eastAsianMask) : csb0;
      charset = (within & 0x20000) ? 128 : (within & 0x80000) ? 129 : (within & 0x40000) ? 134 : 136;
    } else {
      u32 codePage = 0;
      u32 bit = 0;
      u8 found = 0;
      charset = FindCharsetBySignature(csb0, &codePage, &found, &bit) ? found : metric;
    }
    // A charset derived from the signature is kept only if asking for the face with it still leads
    // to this entry; otherwise the charset the face reported stands.
    if (charset != metric && !resolvesHere(e.name, charset)) charset = metric;
  }
  e.charset = charset;

  std::vector<FontNameRecord> kept{names[0]};
  for (size_t i = 1; i < names.size(); ++i) {
    // A name already in the map may belong to another entry, and remapping it would move that
    // font's later lookups here. Repeats of names[0] drop out the same way.
    if (table.names.count(names[i].name)) continue;
    // The first request already showed that this name leads to the face, so no second one is
    // needed.
    if (i == requestedAt) {
      MapFontName(names[i].name, k);
      kept.push_back(names[i]);
      continue;
    }
    if (resolvesHere(names[i].name, DEFAULT_CHARSET)) {
      MapFontName(names[i].name, k);
      kept.push_back(names[i]);
    }
  }
  // The alternative is the first extra name kept, and only when exactly one of the two names is
  // East Asian: languages 1033 and 1041 qualify, 1041 and 2052 do not.
  if (kept.size() >= 2 && (EastAsianBit(kept[1].languageId) != 0) != (EastAsianBit(kept[0].languageId) != 0))
    e.altNames.push_back(kept[1].name);
  return store();
}

void CExport::RegisterBlockFonts() {
  blockFontIndexes.clear();
  if (!blockReader) return;
  u8 d[font_descriptor::kSize];
  // Position i holds the font of format i, with 0 for a nameless one. Stopping at the first
  // unreadable format keeps that pairing but leaves the list shorter than charFormatCount.
  for (u32 i = 0; i < blockReader->charFormatCount; ++i) {
    if (!blockReader->GetCharFormatFont(i, d)) break;
    blockFontIndexes.push_back(FindOrAddFont(d, false));
  }
}

u32 CExport::FindFontForFormat(const u8* hostCharFormat, const u8* extension) {
  u8 d[font_descriptor::kSize];
  GetCharFormatFont(d, hostCharFormat, extension, 0);
  return FindOrAddFont(d, false);
}

void CExport::WriteFontTablePart() {
  const FontTable& table = root->fontTable;
  if (table.entries.empty()) return;
  auto tree = CreatePart(u"/word/fontTable.xml", kRowFontTable, nullptr);
  if (!tree) ThrowGeneralError();
  BeginPartRoot(*tree, ElementRow(u"fonts"), u"w", kW, {}, nullptr);
  for (const FontTableEntry& e : table.entries) {
    DomNode* font = AppendElement(&tree->root, ElementRow(u"font"), u"w", kW);
    SetW(font, u"name", e.name);
    if (!e.altNames.empty()) SetW(AppendElement(font, ElementRow(u"altName"), u"w", kW), u"val", e.altNames[0]);
    if (std::any_of(std::begin(e.panose), std::end(e.panose), [](u8 b) { return b != 0; })) {
      char16_t text[kPanoseTextSize];
      SetW(AppendElement(font, ElementRow(u"panose1"), u"w", kW), u"val", FormatPanose(text, e.panose));
    }
    char16_t hex[kHexTextSize];
    // The last two of eight hex digits: charset 128 is 00000080 and becomes 80.
    SetW(AppendElement(font, ElementRow(u"charset"), u"w", kW), u"val", FormatHex8(hex, e.charset) + 6);
    const char16_t* family = u"auto";
    switch (e.pitchFamily & kFamilyMask) {
      case 0x10: family = u"roman"; break;
      case 0x20: family = u"swiss"; break;
      case 0x30: family = u"modern"; break;
      case 0x40: family = u"script"; break;
      case 0x50: family = u"decorative"; break;
    }
    SetW(AppendElement(font, ElementRow(u"family"), u"w", kW), u"val", family);
    const u8 pitch = e.pitchFamily & 0x03;
    SetW(AppendElement(font, ElementRow(u"pitch"), u"w", kW), u"val",
         pitch == 1 ? u"fixed" : pitch == 2 ? u"variable" : u"default");
    const u32 words[6] = {e.signature.fsUsb[0], e.signature.fsUsb[1], e.signature.fsUsb[2],
                          e.signature.fsUsb[3], e.signature.fsCsb[0], e.signature.fsCsb[1]};
    // A substitute entry has six zero words and so gets no sig element.
    if (std::any_of(std::begin(words), std::end(words), [](u32 w) { return w != 0; })) {
      DomNode* sig = AppendElement(font, ElementRow(u"sig"), u"w", kW);
      const char16_t* names[6] = {u"usb0", u"usb1", u"usb2", u"usb3", u"csb0", u"csb1"};
      for (u32 i = 0; i < 6; ++i) SetW(sig, names[i], FormatHex8(hex, words[i]));
    }
  }
  tree->Finish();
}

}  // namespace qo
