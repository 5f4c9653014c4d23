// The styles part: the host's style records loaded into the style table, the naming
// pass that gives built-in styles their built-in names and every other style a name
// and id of its own, and "/word/styles.xml" with one w:style per host style.
#include "export/styles.h"

#include <cstring>

#include "export/exporter.h"
#include "export/paraprops.h"
#include "foundation/errors.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/builtinstyles.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// Loads the host's style records into the style table, settles which style gets which built-in
// name, and writes the styles part. LoadStyleTable runs first: it gives each entry at most one
// candidate built-in number and the rule behind it, chooses the default style and deals with a
// tenth contents level. WriteStylesPart then has NameStyle settle rival candidates by rule
// strength, looks up the fonts and writes the entries in order. Style numbers count from 1, with 0
// for none, so style n is styleTable[n - 1]. Entries keep pointers into the record bytes, which
// must outlive the writing.
const char16_t* const kW = NamespaceTable[kNsW].uri;
constexpr u32 kRowStyles =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
constexpr u32 kReservedNormal = 0;
constexpr u32 kReservedTocLevel9 = 9;
constexpr u32 kReservedTocLevel10 = 10;
constexpr u32 kReservedFootnoteNumber = 12;
constexpr u32 kReservedFootnoteText = 13;
constexpr u8 kTocLevel9Outline = 9;
constexpr u16 kMaxScale = 600;
constexpr u16 kListKindFirst = 2;  // bullet; 3..7 numbered
constexpr u16 kListKindLast = 7;
constexpr i32 kDefaultBuiltin = 0;
constexpr i32 kFirstTocLevel = BuiltinStyleNumber(u"toc 1");
constexpr i32 kLastTocLevel = BuiltinStyleNumber(u"toc 9");
constexpr i32 kTocHeading = BuiltinStyleNumber(u"TOC Heading");
constexpr i32 kLastHeading = BuiltinStyleNumber(u"heading 9");

// TocFlags tests the contents levels as one range of numbers, so toc 1 to toc 9 must span exactly
// nine.
static_assert(kLastTocLevel - kFirstTocLevel == 8);
// The name follows the fixed part of a record, so this offset is also the smallest size
// LoadStyleTable accepts.
static_assert(style_record::kName == 274);

DomNode* Child(DomNode* parent, u32 row) { return AppendElement(parent, row, u"w", kW); }
void SetVal(DomNode* e, std::u16string_view value) { SetAttribute(*e->element, u"w:val", value); }

u32 TocFlags(i32 builtin) {
  if (builtin >= kFirstTocLevel && builtin <= kLastTocLevel) return kStyleTocLevel;
  return builtin == kTocHeading ? kStyleTocHeading : 0;
}

// The record's character attributes; scale and spacing within what a run may carry.
RunAttributes RecordAttributes(const u8* r) {
  RunAttributes a;
  a.baselineOffset = LoadI16(r + style_record::kBaselineOffset);
  a.textColour = LoadU32(r + style_record::kTextColor);
  a.shading = LoadU32(r + style_record::kShading);
  a.language = LoadU16(r + style_record::kLanguage);
  const u16 scale = LoadU16(r + style_record::kScale);
  // A stored 0 stands for the normal 100, and 900 would be cut to 600.
  a.scale = scale == 0 ? 100 : scale > kMaxScale ? kMaxScale : scale;
  a.spacing = ClampRunSpacing(LoadI16(r + style_record::kSpacing));
  a.effects = NormalizeRunEffects(r[style_record::kRunEffects]);
  return a;
}

}  // namespace

u32 ResolveBuiltinStyle(const StyleTableEntry& entry, i32* number) {
  *number = entry.candidate;
  return entry.candidate >= 0 ? entry.rule : kStyleRuleNone;
}

bool HeadingLevelMatches(const StyleTableEntry& entry, i32 number) {
  const u8 level = entry.paragraphFormat[para_format_record::kOutlineLevel];
  return level == 0 || level == number;
}

const StyleTableEntry* CExport::StyleEntry(u32 number) const {
  return number >= 1 && number <= styleTable.size() ? &styleTable[number - 1] : nullptr;
}

std::u16string_view CExport::StyleId(const StyleTableEntry& entry) const { return root->styleIds.GetString(entry.idId); }

// Number 0 stays 0, a folded style gives the style that stands for it, and a number past the table
// gives the default style.
u32 CExport::MapStyleNumber(u32 n) const {
  if (styleTable.empty()) return 0;
  return n < styleFold.size() ? styleFold[n] : defaultStyleIndex;
}

// Gives the lowest matching style number. The style being named passes its own number as the
// exception, so that it does not find itself.
u32 CExport::FindStyleByNameId(u32 nameId, u32 except) const {
  for (u32 i = 1; nameId != 0 && i <= styleTable.size(); ++i)
    if (i != except && !styleTable[i - 1].foldedInto && styleTable[i - 1].nameId == nameId) return i;
  return 0;
}

u32 CExport::FindStyleByIdId(u32 idId, u32 except) const {
  for (u32 i = 1; idId != 0 && i <= styleTable.size(); ++i)
    if (i != except && !styleTable[i - 1].foldedInto && styleTable[i - 1].idId == idId) return i;
  return 0;
}

// Records lie back to back, each opening with its own size, and the result points just past the
// last one. A size or type that does not fit throws.
const u8* CExport::LoadStyleTable(const u8* records, u32 count, const u8* end) {
  CStringTable& names = root->styleNames;
  styleTable.assign(count, StyleTableEntry{});
  styleFold.resize(count + 1);
  for (u32 i = 0; i <= count; ++i) styleFold[i] = i;
  std::vector<u32> holder(kBuiltinStyleCount, 0);
  u32 recordDefault = 0, namedNormal = 0, firstTocLevel10 = 0;
  normalStyleIndex = footnoteTextStyleIndex = footnoteNumberStyleIndex = 0;
  bool recordNumbers = true;  // until a record's own number disagrees or conflicts
  const u8* r = records;
  for (u32 i = 1; i <= count; ++i) {
    if (end - r < 4) ThrowGeneralError();
    const u32 size = LoadU32(r);
    // Each check makes the next read possible: the size field, then the fixed part, then the name.
    // A name of 20 bytes needs a record of at least 274 + 20 = 294 bytes.
    if (size < style_record::kName || size > static_cast<u64>(end - r)) ThrowGeneralError();
    const u32 nameBytes = LoadU16(r + style_record::kNameBytes);
    if (size < static_cast<u64>(style_record::kName) + nameBytes) ThrowGeneralError();
    StyleTableEntry& e = styleTable[i - 1];
    e.record = r;
    e.type = LoadU16(r + style_record::kType);
    if (e.type != kStyleTypeParagraph && e.type != kStyleTypeCharacter) ThrowGeneralError();
    std::u16string name;
    for (u32 k = 0; k + 1 < nameBytes; k += 2) {
      const char16_t c = LoadU16(r + style_record::kName + k);
      if (c == 0) break;
      name.push_back(c);
    }
    e.nameId = e.idId = names.Intern(name);
    GetCharFormatFont(e.charFormat.data(), r + style_record::kCharFormat, r + style_record::kCharFormatExt, 0);
    e.attributes = RecordAttributes(r);
    if (e.type == kStyleTypeCharacter) e.propertyMask = LoadU32(r + style_record::kPropertyMask) & kRunPropertiesAll;
    e.baseStyle = LoadU16(r + style_record::kBaseStyle);
    e.nextStyle = LoadU16(r + style_record::kNextStyle);

    u8* f = e.paragraphFormat.data();
    StyleParagraphFormat(f, r + style_record::kParaFormat, r + style_record::kTabs, r + style_record::kParaFormatExt,
                         r + style_record::kLeaders, r[style_record::kOutlineLevel]);
    CountTabStops(f);
    u16 flags = LoadU16(f) & para_flag::kStyleMask;
    if (flags & para_flag::kWidowControl) flags |= para_flag::kWidowControl;
    StoreU16(f, flags);
    SetParagraphColours(f, &e.borderColour, &e.shading);

    const u32 reserved = LookupReservedStyleName(name.data(), name.size());
    if (reserved != kNoReservedStyle) {
      e.reservedKind = static_cast<i32>(reserved);
      if (reserved == kReservedNormal && !normalStyleIndex) normalStyleIndex = i;
      if (reserved == kReservedFootnoteText) footnoteTextStyleIndex = i;
      if (reserved == kReservedFootnoteNumber) footnoteNumberStyleIndex = i;
      if (reserved == kReservedTocLevel10 && !firstTocLevel10) firstTocLevel10 = i;
      // Level 10 gets no number yet, because the level 9 it may fold into can come later in the
      // records.
      const i32 b = reserved == kReservedTocLevel10 ? -1 : ReservedStyleBuiltin(reserved);
      if (b >= 0) {
        // The later reserved name takes the number, even from a style that held it by plain name,
        // and the earlier holder loses its candidate.
        if (u32 h = holder[b]) {
          StyleTableEntry& earlier = styleTable[h - 1];
          earlier.candidate = -1;
          earlier.rule = kStyleRuleNone;
          earlier.flags &= ~(kStyleTocLevel | kStyleTocHeading);
        }
        e.candidate = b;
        e.rule = kStyleRuleReserved;
        e.flags |= TocFlags(b);
        holder[b] = i;
      }
    } else {
      i32 b = FindBuiltinStyleByName(name.data(), name.size());
      e.rule = kStyleRuleName;
      if (b < 0) {
        b = FindBuiltinStyleByDisplayName(name.data(), name.size());
        e.rule = kStyleRuleDisplayName;
      }
      if (b >= 0) {
        e.candidate = b;
        // A plain name does not displace the holder. Both styles keep the candidate, and NameStyle
        // settles it by rule.
        if (!holder[b]) holder[b] = i;
        if (b == kDefaultBuiltin && !namedNormal) namedNormal = i;
      } else {
        e.rule = kStyleRuleNone;
      }
    }

    // The record's own number, while the records' numbers have agreed with the names.
    if (recordNumbers && (LoadU16(r + style_record::kFlags) & kStyleRecordNumbered)) {
      const u32 own = LoadU16(r + style_record::kBuiltInNumber);
      if (own < kBuiltinStyleCount) {
        const bool agrees = e.candidate < 0 || e.candidate == static_cast<i32>(own);
        const bool free = holder[own] == 0 || holder[own] == i;
        const u32 rowType = BuiltinStyleTable[own].type;
        if (agrees && free && (rowType == kStyleTypeParagraph || rowType == kStyleTypeCharacter)) {
          e.candidate = static_cast<i32>(own);
          // A plain name's rule rises from 2 to 3 here, but a reserved name keeps its stronger 4.
          if (e.rule < kStyleRuleRecordNumber) e.rule = kStyleRuleRecordNumber;
          holder[own] = i;
          if (own == kDefaultBuiltin && !recordDefault) recordDefault = i;
        } else {
          // One number that fails the test is enough to ignore the numbers of all later records;
          // those already taken stay.
          recordNumbers = false;
        }
      }
    }
    r += size;
  }

  // The default paragraph style; a host "[Normal]" stands for it before the first style.
  defaultStyleIndex = recordDefault ? recordDefault : namedNormal ? namedNormal : normalStyleIndex ? normalStyleIndex : count ? 1 : 0;
  if (defaultStyleIndex) {
    StyleTableEntry& d = styleTable[defaultStyleIndex - 1];
    // The strongest rule puts the default style ahead of its rivals for this number. With nothing
    // to mark a default, style 1 gets the role: if the only styles are Body and Title, in that
    // order, it is Body.
    d.candidate = kDefaultBuiltin;
    d.rule = kStyleRuleDefault;
  }

  // Level 10 of a table of contents has no built-in style: it is shown as level 9.
  if (firstTocLevel10) {
    u32 level9 = 0;
    for (u32 i = 1; i <= count && !level9; ++i)
      if (styleTable[i - 1].reservedKind == static_cast<i32>(kReservedTocLevel9)) level9 = i;
    StyleTableEntry& e = styleTable[firstTocLevel10 - 1];
    if (level9) {
      // With level 9 as style 8 and level 10 as style 12, styleFold[12] becomes 8, so base and
      // next references to 12 are written as references to 8.
      styleFold[firstTocLevel10] = level9;
      e.foldedInto = level9;
    } else {
      e.reservedKind = static_cast<i32>(kReservedTocLevel9);
      e.paragraphFormat[para_format_record::kOutlineLevel] = kTocLevel9Outline;
      e.nameId = e.idId = names.Intern(ReservedStyleName(kReservedTocLevel9));
      e.candidate = kLastTocLevel;
      e.rule = kStyleRuleReserved;
      e.flags |= kStyleTocLevel;
    }
  }
  return r;
}

// Appends the lowest number that makes name and id both new, to the string tables and to the
// built-in list alike. At least 1 is added even to an unrivalled name, since its own spelling is
// already interned: Body becomes Body1, or Body2 if either table holds Body1.
void CExport::MakeStyleNamesUnique(StyleTableEntry& e) {
  CStringTable& names = root->styleNames;
  CStringTable& ids = root->styleIds;
  const std::u16string name(names.GetString(e.nameId));
  const std::u16string id(e.idId ? ids.GetString(e.idId) : names.GetString(e.nameId));
  for (u32 n = 1;; ++n) {
    std::u16string number;
    for (u32 v = n; v; v /= 10) number.insert(number.begin(), static_cast<char16_t>(u'0' + v % 10));
    const std::u16string nextName = name + number;
    const std::u16string nextId = id + number;
    if (names.Find(nextName) || ids.Find(nextId) || FindBuiltinStyleByName(nextName.data(), nextName.size()) >= 0 ||
        FindBuiltinStyleById(nextId.data(), nextId.size()) >= 0)
      continue;
    e.nameId = names.Intern(nextName);
    e.idId = ids.Intern(nextId);
    break;
  }
  // The style gives up any number it held and is written with w:customStyle, unless its own turn
  // in NameStyle is still to come and wins it a number.
  e.builtin = -1;
  e.flags &= ~(kStyleTocLevel | kStyleTocHeading);
}

// Settles the name, id and built-in number of style x. holderOf lists the style that has won each
// number so far, and the loser of a contest is renamed by MakeStyleNamesUnique.
void CExport::NameStyle(u32 x, std::vector<u32>& holderOf) {
  CStringTable& names = root->styleNames;
  CStringTable& ids = root->styleIds;
  StyleTableEntry& e = styleTable[x - 1];
  i32 b = -1;
  const u32 p = ResolveBuiltinStyle(e, &b);
  // The number of heading 2 fits a style whose outline level is 0 or 2; with level 3 the style is
  // renamed without a contest.
  if (p == kStyleRuleNone || (b >= 1 && b <= kLastHeading && !HeadingLevelMatches(e, b))) {
    MakeStyleNamesUnique(e);
    return;
  }
  const BuiltinStyle& row = BuiltinStyleTable[b];
  const u32 candidateName = names.Intern(row.name);
  const u32 candidateId = row.id ? ids.Intern(row.id) : e.idId;
  bool wins = row.id && row.type == e.type;
  if (wins) {
    if (const u32 h = holderOf[b]) {
      StyleTableEntry& held = styleTable[h - 1];
      // On equal priority the style named first keeps the number. A holder by plain name, 2, gives
      // way to a reserved name, 4.
      if (held.priority >= p) {
        wins = false;
      } else {
        MakeStyleNamesUnique(held);
        holderOf[b] = 0;
      }
    } else {
      bool nameCheck = true;
      if (const u32 y = FindStyleByIdId(candidateId, x)) {
        i32 c = -1;
        const u32 q = ResolveBuiltinStyle(styleTable[y - 1], &c);
        // Style y still carries the id this style wants. A stronger y makes this style lose if it
        // is after the same number or its rule is below the reserved one. A stronger y with a
        // reserved or default rule and another number is left alone; any other y is renamed.
        if (q > 0 && q > p && (c == b || q < kStyleRuleReserved)) {
          wins = false;
          nameCheck = false;
        } else if (!(q > 0 && c != b && q > p)) {
          MakeStyleNamesUnique(styleTable[y - 1]);
        }
      }
      if (nameCheck) {
        if (const u32 z = FindStyleByNameId(candidateName, x)) {
          i32 c = -1;
          const u32 q = ResolveBuiltinStyle(styleTable[z - 1], &c);
          if (q > 0 && c == b) {
            if (q > p) wins = false;
            else MakeStyleNamesUnique(styleTable[z - 1]);
          } else if (q > 0 && c != b && q > p) {
            // Style z has the wanted name but a stronger claim to another number. If that claim
            // comes from a reserved or default rule, this style still wins and z is not renamed;
            // otherwise this style loses.
            wins = q >= kStyleRuleReserved;
          } else {
            MakeStyleNamesUnique(styleTable[z - 1]);
          }
        }
      }
    }
  }
  // Set before the outcome is acted on, so a loser is numbered from the built-in name and not from
  // its own: a second heading 1 becomes heading 11 if that is free.
  e.nameId = candidateName;
  e.idId = candidateId;
  e.priority = p;
  if (!wins) {
    MakeStyleNamesUnique(e);
    return;
  }
  e.builtin = b;
  e.flags = (e.flags & ~(kStyleTocLevel | kStyleTocHeading)) | TocFlags(b);
  holderOf[b] = x;
}

void CExport::WriteStylesPart() {
  if (styleTable.empty()) return;
  // Ids start as a copy of the names, so the idId values set during loading, which are numbers in
  // styleNames, stand for the same strings in styleIds.
  root->styleIds = root->styleNames;
  for (StyleTableEntry& e : styleTable) {
    e.builtin = -1;
    e.priority = 0;
  }
  std::vector<u32> holderOf(kBuiltinStyleCount, 0);
  const u32 count = static_cast<u32>(styleTable.size());
  // The default style goes first, so others meet it as the holder of its number. All names are
  // settled before writing starts, because basedOn and next may refer to styles further on.
  if (defaultStyleIndex) NameStyle(defaultStyleIndex, holderOf);
  for (u32 i = 1; i <= count; ++i)
    if (i != defaultStyleIndex && !styleTable[i - 1].foldedInto) NameStyle(i, holderOf);

  // Every style's font is known before any style is compared with its base.
  for (StyleTableEntry& e : styleTable)
    if (!e.foldedInto) e.fontIndex = FindOrAddFont(e.charFormat.data(), false);

  auto tree = CreatePart(u"/word/styles.xml", kRowStyles, nullptr);
  if (!tree) ThrowGeneralError();
  BeginPartRoot(*tree, ElementRow(u"styles"), u"w", kW, {}, nullptr);
  DomNode* defaults = Child(Child(Child(&tree->root, ElementRow(u"docDefaults")), ElementRow(u"rPrDefault")), ElementRow(u"rPr"));
  SetAttribute(*Child(defaults, ElementRow(u"rFonts"))->element, u"w:ascii", u"Arial");
  // w:sz counts half-points, so 24 is 12 points.
  SetAttributeUInt(*Child(defaults, ElementRow(u"sz"))->element, u"w:val", 24);

  const std::u16string_view normalId = BuiltinStyleTable[kDefaultBuiltin].id;
  currentStyle = 0;
  for (u32 i = 1; i <= count; ++i) {
    StyleTableEntry& e = styleTable[i - 1];
    if (e.foldedInto) continue;
    const bool paragraph = e.type == kStyleTypeParagraph;
    DomNode* style = Child(&tree->root, ElementRow(u"style"));
    SetAttribute(*style->element, u"w:type", paragraph ? u"paragraph" : u"character");
    SetAttribute(*style->element, u"w:styleId", StyleId(e));
    if (e.builtin < 0) SetAttribute(*style->element, u"w:customStyle", u"1");
    SetVal(Child(style, ElementRow(u"name")), root->styleNames.GetString(e.nameId));

    // A base beyond the table counts as none, which is the default paragraph style.
    const u32 base = e.baseStyle >= 1 && e.baseStyle <= count ? styleFold[e.baseStyle] : defaultStyleIndex;
    // Set only together with basedOn, so that the property writers compare a style with the base
    // named in the part.
    const StyleTableEntry* compare = nullptr;
    if (StyleId(e) != normalId && base != i && base != 0) {
      const StyleTableEntry& b = styleTable[base - 1];
      if (b.type == e.type && StyleId(b) != StyleId(e)) {
        SetVal(Child(style, ElementRow(u"basedOn")), StyleId(b));
        compare = &b;
      }
    }
    if (paragraph) {
      u32 next = i;
      // A next number of 0 means the style itself. One past the table gives the default style,
      // which exists whenever the table is not empty, so next - 1 is a valid index.
      if (e.nextStyle != 0) next = e.nextStyle <= count ? styleFold[e.nextStyle] : defaultStyleIndex;
      SetVal(Child(style, ElementRow(u"next")), StyleId(styleTable[next - 1]));
      Child(style, ElementRow(u"qFormat"));
      paragraphFormat = e.paragraphFormat;
      paragraphBorderColour = e.borderColour;
      paragraphShading = e.shading;
      const u16 listKind = LoadU16(e.paragraphFormat.data() + para_format_record::kExtension + host_para_format_ext::kListKind);
      if (listKind >= kListKindFirst && listKind <= kListKindLast && e.record) {
        // The list's number takes the style's own character format and colours.
        listRequest = ListRequest{};
        listRequest.ownerStyle = &e;
        listRequest.paragraphFormat = e.paragraphFormat.data();
        listRequest.charFormat = e.record + style_record::kCharFormat;
        listRequest.charFormatExtension = e.record + style_record::kCharFormatExt;
        listRequest.styleIndex = i;
        listRequest.fontIndex = e.fontIndex;
        listRequest.colour = LoadU32(e.record + style_record::kTextColor);
        listRequest.shading = LoadU32(e.record + style_record::kShading);
        listNames = &userNames;
        RegisterListParagraph();
      }
      // Read after the registration, which is given this entry as its owner; LoadStyleTable leaves
      // both values 0.
      paragraphNumId = e.numId;
      paragraphListLevel = e.ilvl;
      DomNode* pPr = Child(style, ElementRow(u"pPr"));
      WriteParagraphProperties(pPr, 0, compare);
      DiscardIfEmpty(pPr);
    } else {
      Child(style, ElementRow(u"qFormat"));
    }
    DomNode* rPr = Child(style, ElementRow(u"rPr"));
    WriteRunProperties(rPr, e.charFormat.data(), &e, compare);
    DiscardIfEmpty(rPr);
  }
  tree->Finish();
}

}  // namespace qo
