// Writes /word/numbering.xml from the list table: one w:abstractNum per definition and
// one w:num per instance, with a full w:lvl for each level an instance overrides.
#include <algorithm>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// Turns the root exporter's list table into the numbering part, definitions first and then the
// instances that point at them. Level texts are gathered in one string with an end offset per
// level, and WriteNumberingLevel cuts its own piece from it, or takes everything from the start
// for cumulative lists. Overridden levels go through the same writer, after their text has been
// appended to that of the definition's outer levels. The text must therefore be built before a
// level is written.
const char16_t* const kW = NamespaceTable[kNsW].uri;
constexpr u32 kRowNumbering =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml");
constexpr u16 kKindBullet = 2;
constexpr u8 kSuffixTab = 9;
constexpr u8 kSuffixSpace = 32;
constexpr u16 kBoldWeight = 700;
constexpr u8 kUnderlineSingle = 0x1;
constexpr u8 kUnderlineDouble = 0x2;
constexpr u8 kUnderlineWords = 0x4;

DomNode* Child(DomNode* parent, u32 row) { return AppendElement(parent, row, u"w", kW); }
void SetVal(DomNode* e, std::u16string_view value) { SetAttribute(*e->element, u"w:val", value); }
void SetOnOff(DomNode* e, bool on) { SetVal(e, on ? u"on" : u"off"); }

// The bits are tested by precedence, so 0x5 gives "words" and 0x3 gives "double"; a value with
// none of the three bits gives "none".
std::u16string_view UnderlineWord(u8 bits) {
  if (bits & kUnderlineWords) return u"words";
  if (bits & kUnderlineDouble) return u"double";
  if (bits & kUnderlineSingle) return u"single";
  return u"none";
}

}  // namespace

// Appends one level's text and returns the offset just after its placeholder, before any suffix.
// With prefix "(" and suffix ")" level 0 appends "(%1)" to an empty string and returns 3. A bullet
// has no placeholder: its character code is kept in start.
u32 AppendLevelText(const ListLevel& level, const CStringTable& texts, std::u16string& text) {
  if (level.kind == kKindBullet) {
    text.push_back(static_cast<char16_t>(level.start));
    return static_cast<u32>(text.size());
  }
  // A string id of 0 means there is no prefix; the suffix below follows the same rule.
  if (level.prefixId) text += texts.GetString(level.prefixId);
  text.push_back(u'%');
  text.push_back(static_cast<char16_t>(u'1' + level.level % kListLevels));
  const u32 placeholderEnd = static_cast<u32>(text.size());
  if (level.suffixId) text += texts.GetString(level.suffixId);
  return placeholderEnd;
}

// Joins the texts of the first n levels and notes where each one ends. Levels "%1." and "%2." give
// "%1.%2." with ends 3 and 6, so the second level's own text is the range from 3 to 6. Ends from n
// on stay 0.
void BuildLevelText(const ListDefinition& d, const CStringTable& texts, LevelText& out, u32 n) {
  n = std::min(n, kListLevels);
  out.text.clear();
  out.ends.fill(0);
  for (u32 l = 0; l < n; ++l) {
    AppendLevelText(d.levels[l], texts, out.text);
    out.ends[l] = static_cast<u32>(out.text.size());
  }
}

void CExport::WriteNumberingPart() {
  const CExport& r = *root;
  // Instances without definitions, or the reverse, produce no part at all.
  if (r.listDefinitions.empty() || r.listInstances.empty()) return;
  auto tree = CreatePart(u"/word/numbering.xml", kRowNumbering, nullptr);
  if (!tree) ThrowGeneralError();
  BeginPartRoot(*tree, ElementRow(u"numbering"), u"w", kW, {}, nullptr);

  LevelText text;
  // The w:abstractNum elements have to precede the w:num elements in the part, so the two loops
  // can't be merged.
  for (u32 d = 0; d < r.listDefinitions.size(); ++d) {
    const ListDefinition& definition = r.listDefinitions[d];
    DomNode* abstractNum = Child(&tree->root, ElementRow(u"abstractNum"));
    SetAttributeUInt(*abstractNum->element, u"w:abstractNumId", d);
    const bool multilevel = definition.flags & list_definition::kMultilevel;
    SetVal(Child(abstractNum, ElementRow(u"multiLevelType")), multilevel ? u"multilevel" : u"singleLevel");
    // A single-level list writes level 0 only, even if its definition holds more.
    const u32 levels = multilevel ? kListLevels : 1;
    BuildLevelText(definition, r.listTexts, text, levels);
    for (u32 l = 0; l < levels; ++l) WriteNumberingLevel(abstractNum, definition.levels[l], text, definition);
  }

  for (u32 i = 0; i < r.listInstances.size(); ++i) {
    const ListInstance& instance = r.listInstances[i];
    // Instances refer to definitions by 1-based index, so 0 is as invalid as an index past the
    // end.
    if (instance.definition == 0 || instance.definition > r.listDefinitions.size()) ThrowGeneralError();
    const ListDefinition& definition = r.listDefinitions[instance.definition - 1];
    DomNode* num = Child(&tree->root, ElementRow(u"num"));
    // Ids start at 1 because a w:numId of 0 means no numbering in WordprocessingML. Definition ids
    // start at 0, so an instance of definition 1 refers to w:abstractNumId 0.
    SetAttributeUInt(*num->element, u"w:numId", i + 1);
    SetAttributeUInt(*Child(num, ElementRow(u"abstractNumId"))->element, u"w:val", instance.definition - 1);
    // A shorter list of overrides counts as none, which also keeps the indexing below in range.
    if (instance.overrides.size() < kListLevels) continue;
    for (u32 l = 0; l < kListLevels; ++l) {
      const ListLevel& level = instance.overrides[l];
      if (!(level.flags & list_level::kInUse)) continue;
      // The override's text follows the definition's own outer levels.
      BuildLevelText(definition, r.listTexts, text, l);
      // With l = 1, an outer text "%1." and an override suffix ")", the text becomes "%1.%2)" with
      // ends 3 and 6. At l = 0 the override's text stands alone.
      AppendLevelText(level, r.listTexts, text.text);
      text.ends[l] = static_cast<u32>(text.text.size());
      DomNode* lvlOverride = Child(num, ElementRow(u"lvlOverride"));
      SetAttributeUInt(*lvlOverride->element, u"w:ilvl", l);
      WriteNumberingLevel(lvlOverride, level, text, definition);
    }
  }
  tree->Finish();
}

void CExport::WriteNumberingLevel(DomNode* parent, const ListLevel& level, const LevelText& text,
                                  const ListDefinition& definition) {
  const bool inUse = level.flags & list_level::kInUse;
  const bool bullets = definition.flags & list_definition::kBullet;
  const u8 suffix = inUse ? level.paragraphFormat[para_format_record::kExtension + host_para_format_ext::kCharAfterNumber]
                          : kSuffixTab;
  // The callers fill text.ends by position in the level array, while it is read here by the
  // level's own number, so the two must agree.
  const u32 l = level.level % kListLevels;

  // The schema fixes the order of the children of w:lvl, so the steps below can't be rearranged
  // freely.
  DomNode* lvl = Child(parent, ElementRow(u"lvl"));
  SetAttributeUInt(*lvl->element, u"w:ilvl", l);
  // A bullet's start holds its character code and must not be written as a number; bullets, unused
  // levels and a start of 0 write 1.
  SetAttributeUInt(*Child(lvl, ElementRow(u"start"))->element, u"w:val",
                   inUse && !bullets && level.start != 0 ? level.start : 1);
  SetVal(Child(lvl, ElementRow(u"numFmt")), NumberFormatName(static_cast<i16>(level.kind)));
  if (const StyleTableEntry* style = StyleEntry(level.paragraphStyle))
    SetVal(Child(lvl, ElementRow(u"pStyle")), StyleId(*style));
  // 0 and 1 mean nothing follows the number, 32 is a space, and other values, 9 among them, become
  // a tab.
  SetVal(Child(lvl, ElementRow(u"suff")), suffix <= 1 ? u"nothing" : suffix == kSuffixSpace ? u"space" : u"tab");

  if (bullets) {
    const char16_t bullet = static_cast<char16_t>(level.start);
    SetVal(Child(lvl, ElementRow(u"lvlText")), std::u16string_view(&bullet, 1));
  } else {
    const bool cumulative = definition.flags & list_definition::kCumulative;
    const size_t end = std::min<size_t>(text.ends[l], text.text.size());
    // For "%1.%2." with ends 3 and 6, level 1 writes "%2.", or the whole string if cumulative.
    // Both offsets are clamped, so the length can't go negative or past the text.
    const size_t begin = l > 0 && !cumulative ? std::min<size_t>(text.ends[l - 1], end) : 0;
    SetVal(Child(lvl, ElementRow(u"lvlText")), std::u16string_view(text.text).substr(begin, end - begin));
  }

  if (level.leftIndent != 0 || level.firstIndent != 0) {
    DomNode* pPr = Child(lvl, ElementRow(u"pPr"));
    // The number's tab stops at the text; w:tabs precedes w:ind in w:pPr.
    if (level.firstIndent < 0 && level.leftIndent != 0 && suffix == kSuffixTab) {
      DomNode* tab = Child(Child(pPr, ElementRow(u"tabs")), ElementRow(u"tab"));
      SetVal(tab, u"num");
      SetAttributeInt(*tab->element, u"w:pos", level.leftIndent);
    }
    DomNode* ind = Child(pPr, ElementRow(u"ind"));
    SetAttributeInt(*ind->element, u"w:left", level.leftIndent);
    // A negative first indent is a hanging one and is written as a positive amount: left 720 with
    // first -360 gives w:left 720 and w:hanging 360.
    if (level.firstIndent < 0) SetAttributeInt(*ind->element, u"w:hanging", -level.firstIndent);
    else SetAttributeInt(*ind->element, u"w:firstLine", level.firstIndent);
  }

  // A level not in use carries no character formatting.
  if (!inUse) return;
  DomNode* rPr = Child(lvl, ElementRow(u"rPr"));
  const FontTable& fonts = root->fontTable;
  // The font index is 1-based; 0 or an index past the table leaves w:rFonts out.
  if (level.fontIndex >= 1 && level.fontIndex <= fonts.entries.size()) {
    const std::u16string& name = fonts.entries[level.fontIndex - 1].name;
    DomNode* rFonts = Child(rPr, ElementRow(u"rFonts"));
    SetAttribute(*rFonts->element, u"w:hint", u"default");
    for (const char16_t* a : {u"w:ascii", u"w:hAnsi", u"w:eastAsia", u"w:cs"}) SetAttribute(*rFonts->element, a, name);
  }
  // May be null, so each read below tests it first; bold, italic and strike are then written as
  // off and the underline as "none".
  const u8* f = level.charFormat;
  SetOnOff(Child(rPr, ElementRow(u"b")), f && LoadU16(f + host_char_format::kWeight) >= kBoldWeight);
  // Bullets take the bold setting above, but their italic, strike and underline are forced off.
  SetOnOff(Child(rPr, ElementRow(u"i")), !bullets && f && f[host_char_format::kItalic]);
  SetOnOff(Child(rPr, ElementRow(u"strike")), !bullets && f && f[host_char_format::kStrikeOut]);
  SetVal(Child(rPr, ElementRow(u"color")), FormatColor(level.colour));
  SetAttributeUInt(*Child(rPr, ElementRow(u"position"))->element, u"w:val", 0);
  // w:sz counts half-points and the size is written unscaled, so level.size must already be in
  // that unit: 24 is 12 points. Zero or less writes no size.
  if (level.size > 0) SetAttributeUInt(*Child(rPr, ElementRow(u"sz"))->element, u"w:val", static_cast<u32>(level.size));
  SetVal(Child(rPr, ElementRow(u"u")), bullets || !f ? u"none" : UnderlineWord(f[host_char_format::kUnderline]));
  WriteShading(rPr, level.shading);
}

}  // namespace qo
