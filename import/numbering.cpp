// Reads the numbering part: abstract numberings with their nine levels, numbering
// instances with level overrides, each level's text split around its own number, and
// at the end the levels shared by template code and the instances tied to their lists.
#include <algorithm>

#include "foundation/keywords.h"
#include "import/import.h"
#include "markup/corenames.h"
#include "markup/measures.h"

namespace qo {

namespace {

// Evaluated at compile time, so the chains of comparisons below test integers and look up no
// element name while the part is read.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

bool IsWordElement(const ElementFrame& f, i32 row) { return IsWordNamespace(f.namespaceRow) && f.elementRow == row; }

constexpr const char16_t* kMultiLevelTypes[] = {u"hybridMultilevel", u"multilevel", u"singleLevel"};
// The index of "singleLevel" in kMultiLevelTypes, which is also what a word outside the table
// becomes; reordering the table changes the stored types and this number together.
constexpr u32 kSingleLevel = 2;
static_assert(IsStrictlySorted(kMultiLevelTypes, 3));

constexpr std::u16string_view kSuffixTabWord = u"tab", kSuffixSpaceWord = u"space";

// A placeholder takes two code units, so the index moves on once more after each: "%1.%2" leaves
// ".".
std::u16string WithoutPlaceholders(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (ListPlaceholderAt(text, i) >= 0) {
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Up to eight hexadecimal digits from the start.
u32 ReadTemplateCode(const std::u16string& text) {
  // Eight digits fill the 32 bits exactly, so no shift loses a digit. Reading ends at the first
  // other character: "12G4" gives 0x12, and an empty text gives 0.
  u32 v = 0;
  for (size_t i = 0; i < text.size() && i < 8; ++i) {
    const char16_t c = text[i];
    u32 d = 0;
    if (c >= u'0' && c <= u'9') {
      d = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
      d = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
      d = c - u'A' + 10;
    } else {
      break;
    }
    v = v << 4 | d;
  }
  return v;
}

void SetLevelFlag(NumLevel& level, u32 flag, bool on) {
  if (on) {
    level.flags |= flag;
  } else {
    level.flags &= ~flag;
  }
}

void InitLevel(NumLevel& level, u32 index, u32 flags) {
  level = NumLevel{};
  level.levelIndex = index;
  // By default a level restarts after any higher one. NumberListLevel marks a used level as its
  // index plus 1, and a restart needs restartLevel to reach that marker: index 2 restarts after
  // index 1 (marker 2) and index 0 (marker 1). Index 0 gets 0, which never restarts.
  level.restartLevel = index;
  level.flags = flags;
}

}  // namespace

AbstractNum::AbstractNum(i32 abstractNumId) : id(abstractNumId) {
  // Each level stays undefined until a w:lvl gives it, and ListLevelOf and NumberListLevel then
  // take no format from it.
  for (u32 i = 0; i < kListLevelCount; ++i) InitLevel(levels[i], i, level_flag::kUndefined);
}

// ---- the part

void CImport::LoadNumberingPart() {
  CheckNoParse();
  const PartEntry& entry = parts[part_entry::kNumbering];
  Part part;
  // Without the part, or when it cannot be opened, no list is added, and the lookup of a
  // paragraph's numId finds nothing new.
  if (entry.name.empty() || !OpenPart(entry.name, part)) return;
  std::vector<u8> xml;
  ReadPartBytes(part, xml);
  ParsePart(xml, import_pass::kNumbering, AsChildHandler(&CImport::OnNumberingRoot));
}

void CImport::OnNumberingRoot() {
  // Another root is no numbering part: nothing of it is read.
  if (!IsWordElement(CurrentFrame(), Row(u"numbering"))) return;
  eventFlags |= kEventRootAccepted;
  InstallChildHandlers(AsChildHandler(&CImport::OnNumberingChild), AsEndHandler(&CImport::OnNumberingEnd));
}

// Adds one record for each new id. Both vectors stay sorted by id, which the binary searches here
// and in the Find methods need. The pointer to the current record holds only until the next
// insertion, and that comes no earlier than the next sibling element.
void CImport::OnNumberingChild() {
  const ElementFrame& f = CurrentFrame();
  if (IsWordElement(f, Row(u"abstractNum"))) {
    BeginAbstractNum();
    return;
  }
  if (!IsWordElement(f, Row(u"num"))) return;
  i32 id = 0;
  while (NextAttribute()) {
    if (IsWordNamespace(attributeCursor.namespaceRow) && attributeCursor.attributeRow == Attr(u"numId")) {
      ParseInteger(attributeCursor.value, &id);
    }
  }
  auto at = std::lower_bound(numInstances.begin(), numInstances.end(), id,
                             [](const NumInstance& n, i32 v) { return n.numId < v; });
  // Id 0 stands for "no list" in a paragraph's format, so no instance may carry it; a missing
  // w:numId ends here too. For a repeated id the first w:num stays, and returning before the
  // handlers are installed leaves the children of the second unread.
  if (id == 0 || (at != numInstances.end() && at->numId == id)) return;
  at = numInstances.insert(at, NumInstance{});
  at->numId = id;
  currentNumInstance = &*at;
  InstallChildHandlers(AsChildHandler(&CImport::OnNumChild), AsEndHandler(&CImport::EndNumberingRecord));
}

void CImport::BeginAbstractNum() {
  i32 id = 0;
  while (NextAttribute()) {
    if (IsWordNamespace(attributeCursor.namespaceRow) && attributeCursor.attributeRow == Attr(u"abstractNumId")) {
      ParseInteger(attributeCursor.value, &id);
    }
  }
  auto at = std::lower_bound(abstractNums.begin(), abstractNums.end(), id,
                             [](const AbstractNum& a, i32 v) { return a.id < v; });
  // Unlike a w:num, an abstract numbering may have id 0, which is also what a missing attribute
  // gives. The first definition of an id wins.
  if (at != abstractNums.end() && at->id == id) return;
  at = abstractNums.insert(at, AbstractNum(id));
  currentAbstractNum = &*at;
  InstallChildHandlers(AsChildHandler(&CImport::OnAbstractNumChild), AsEndHandler(&CImport::EndNumberingRecord));
}

// Serves the ends of w:abstractNum, w:num and w:lvlOverride. The end of an override must leave
// currentNumInstance set, because further overrides of the same w:num may follow.
void CImport::EndNumberingRecord(u32 atDepth) {
  const i32 row = frames[atDepth].elementRow;
  if (row == Row(u"lvlOverride")) {
    currentLevelOverride = nullptr;
  } else {
    currentAbstractNum = nullptr;
    currentNumInstance = nullptr;
  }
}

void CImport::OnAbstractNumChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  AbstractNum& a = *currentAbstractNum;
  if (f.elementRow == Row(u"lvl")) {
    BeginLevel(false);
  } else if (f.elementRow == Row(u"multiLevelType")) {
    if (!FindValIn(kWordTransitional, kWordStrict)) return;
    const i32 row = FindKeywordN(attributeCursor.value, kMultiLevelTypes, 3, false);
    a.multiLevelType = row < 0 ? kSingleLevel : static_cast<u32>(row);
  } else if (f.elementRow == Row(u"tmpl")) {
    if (FindValIn(kWordTransitional, kWordStrict)) a.templateCode = ReadTemplateCode(attributeCursor.value);
  }
  // w:nsid, w:name, w:numStyleLink, w:styleLink ... are skipped: a list that only links
  // to a numbering style shares the levels of its template code's list.
}

void CImport::OnNumChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  NumInstance& n = *currentNumInstance;
  if (f.elementRow == Row(u"abstractNumId")) {
    i32 v = 0;
    if (FindValIn(kWordTransitional, kWordStrict) && ParseInteger(attributeCursor.value, &v)) n.abstractNumId = v;
  } else if (f.elementRow == Row(u"lvlOverride")) {
    // Starts out of range, so an override without a readable w:ilvl is dropped with its children.
    i32 level = -1;
    while (NextAttribute()) {
      if (IsWordNamespace(attributeCursor.namespaceRow) && attributeCursor.attributeRow == Attr(u"ilvl")) {
        if (!ParseInteger(attributeCursor.value, &level)) level = -1;
      }
    }
    if (level < 0 || level >= static_cast<i32>(kListLevelCount)) return;
    // Kept sorted by level and free of duplicates, the first override of a level winning. When the
    // overrides run from level 0 without a gap, FindLevelOverride hits at its first try; otherwise
    // it scans.
    auto at = std::lower_bound(n.overrides.begin(), n.overrides.end(), level,
                               [](const LevelOverride& o, i32 v) { return o.level < v; });
    if (at != n.overrides.end() && at->level == level) return;
    at = n.overrides.insert(at, LevelOverride{});
    at->level = level;
    currentLevelOverride = &*at;
    InstallChildHandlers(AsChildHandler(&CImport::OnLevelOverrideChild), AsEndHandler(&CImport::EndNumberingRecord));
  }
}

void CImport::OnLevelOverrideChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  if (f.elementRow == Row(u"startOverride")) {
    i32 v = 0;
    if (!FindValIn(kWordTransitional, kWordStrict) || !ParseInteger(attributeCursor.value, &v)) return;
    // A start below 1 becomes 1, as FinishLevel does for numbered levels. The flag tells a given
    // start from none; NumberListLevel applies it once per instance and level, and prefers the
    // start of the override's own w:lvl when there is one.
    currentLevelOverride->startOverride = std::max(v, 1);
    currentLevelOverride->flags |= override_flag::kStartGiven;
  } else if (f.elementRow == Row(u"lvl")) {
    BeginLevel(true);
  }
}

// ---- levels

void CImport::BeginLevel(bool inOverride) {
  i32 index = -1;
  bool tentative = false;
  while (NextAttribute()) {
    if (!IsWordNamespace(attributeCursor.namespaceRow)) continue;
    if (attributeCursor.attributeRow == Attr(u"ilvl")) {
      if (!ParseInteger(attributeCursor.value, &index)) index = -1;
    } else if (attributeCursor.attributeRow == Attr(u"tentative")) {
      bool on = false;
      tentative = ParseOnOff(attributeCursor.value, &on) && on;
    }
  }
  NumLevel* level = nullptr;
  if (inOverride) {
    NumInstance& n = *currentNumInstance;
    LevelOverride& o = *currentLevelOverride;
    n.overrideLevels.emplace_back();
    level = &n.overrideLevels.back();
    InitLevel(*level, static_cast<u32>(o.level), level_flag::kOverride);
    // One more than the position in overrideLevels, 0 meaning no level. A pointer would dangle
    // when the vector grows. A second w:lvl in the same override is appended too and replaces the
    // first here.
    o.levelIndex = static_cast<u32>(n.overrideLevels.size());
  } else {
    if (index < 0 || index >= static_cast<i32>(kListLevelCount)) return;
    AbstractNum& a = *currentAbstractNum;
    a.flags |= abstract_flag::kOwnLevels;
    level = &a.levels[static_cast<u32>(index)];
    // The first w:lvl of an index defines it.
    if (!(level->flags & level_flag::kUndefined)) return;
    level->flags &= ~level_flag::kUndefined;
  }
  if (tentative) level->flags |= level_flag::kTentative;
  currentNumLevel = level;
  InstallChildHandlers(AsChildHandler(&CImport::OnLevelChild), AsEndHandler(&CImport::FinishLevel));
}

void CImport::OnLevelChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  NumLevel& v = *currentNumLevel;
  const i32 row = f.elementRow;
  const AttributeCursor& a = attributeCursor;
  i32 n = 0;
  if (row == Row(u"start")) {
    // Stored as read: whether a start below 1 is raised depends on the format, which may come
    // later, so FinishLevel decides.
    if (FindValIn(kWordTransitional, kWordStrict) && ParseInteger(a.value, &n)) v.start = n;
  } else if (row == Row(u"numFmt")) {
    // An unknown word becomes kNoNumberFormat, which is neither bullet nor none, so the level
    // still counts and HostListStyle shows it as decimal.
    v.format = ListLevelNumberFormat(ReadValNumberFormat(*this));
  } else if (row == Row(u"lvlRestart")) {
    // 0 means the level never restarts; a negative value keeps the default. With 1 at index 2, a
    // number at index 0 (marker 1) restarts the level, but one at index 1 (marker 2) does not.
    if (FindValIn(kWordTransitional, kWordStrict) && ParseInteger(a.value, &n) && n >= 0) {
      v.restartLevel = static_cast<u32>(n);
    }
  } else if (row == Row(u"lvlText")) {
    while (NextAttribute()) {
      if (!IsWordNamespace(a.namespaceRow)) continue;
      if (a.attributeRow == kAttrVal) {
        v.text = a.value;
      } else if (a.attributeRow == Attr(u"null")) {
        SetLevelFlag(v, level_flag::kNullText, ParseValOnOff(a.value));
      }
    }
  } else if (row == Row(u"isLgl")) {
    // The element without a w:val switches the flag on.
    SetLevelFlag(v, level_flag::kLegal, !FindValIn(kWordTransitional, kWordStrict) || ParseValOnOff(a.value));
  } else if (row == Row(u"legacy")) {
    // The element's presence switches this on; its own attribute, read next, may switch it off
    // again.
    v.flags |= level_flag::kLegacy;
    while (NextAttribute()) {
      if (!IsWordNamespace(a.namespaceRow)) continue;
      u32 twips = 0;
      if (a.attributeRow == Attr(u"legacy")) {
        SetLevelFlag(v, level_flag::kLegacy, ParseValOnOff(a.value));
      } else if (a.attributeRow == Attr(u"legacyIndent")) {
        ReadSignedTwipsMeasure(a.value, &v.legacyIndent);
      } else if (a.attributeRow == Attr(u"legacySpace") && ReadTwipsMeasure(a.value, &twips)) {
        v.legacySpace = twips;
      }
    }
  } else if (row == Row(u"suff")) {
    if (!FindValIn(kWordTransitional, kWordStrict)) return;
    // Any word other than "tab" and "space" counts as "nothing"; without the element the level
    // keeps its default suffix.
    v.suffix = a.value == kSuffixTabWord ? kSuffixTab : a.value == kSuffixSpaceWord ? kSuffixSpace : kSuffixNothing;
  } else if (row == Row(u"pStyle")) {
    if (FindValIn(kWordTransitional, kWordStrict)) v.paragraphStyle = a.value;
  } else if (row == Row(u"pPr") || row == Row(u"rPr")) {
    BeginPropertyList(AsEndHandler(&CImport::EndLevelList));
  }
  // w:lvlJc, w:lvlPicBulletId ... are skipped.
}

// Runs before FinishLevel clears currentNumLevel, since the property lists lie inside the w:lvl. A
// repeated list replaces the earlier one.
void CImport::EndLevelList(u32 atDepth) {
  TokenList list = TakePropertyTokens();
  (frames[atDepth].elementRow == Row(u"pPr") ? currentNumLevel->pPr : currentNumLevel->rPr) = std::move(list);
}

// Needs the whole w:lvl read, as format, start and text may depend on each other. Index 1 with
// "%1.%2." sets kHigherBefore at "%1", then placeholder 4 (one-based) at "%2"; the suffix starts
// at offset 5, so suffixChar is '.' and no suffix text is needed.
void CImport::FinishLevel(u32) {
  NumLevel& v = *currentNumLevel;
  currentNumLevel = nullptr;
  const i32 own = static_cast<i32>(v.levelIndex);
  // A bullet keeps its text whole and its start unraised; NumberListLevel takes the first
  // character outside a placeholder as the symbol.
  if (v.format == kFormatBullet) {
    v.current = v.start;
    return;
  }
  if (v.start < 1) v.start = 1;
  if (v.text.empty()) {
    v.current = v.start;
    return;
  }
  // Deeper levels' placeholders go; the own one splits the text.
  std::u16string out;
  bool anyPlaceholder = false;
  const std::u16string& text = v.text;
  for (size_t i = 0; i < text.size(); ++i) {
    const i32 d = ListPlaceholderAt(text, i);
    if (d < 0) {
      out.push_back(text[i]);
      continue;
    }
    anyPlaceholder = true;
    ++i;
    if (d > own) continue;
    if (d == own && v.placeholder == 0) {
      v.placeholder = static_cast<u32>(out.size()) + 1;
      // With a higher number in front, the prefix depends on the text of the level above, so it is
      // left to FinishAbstractNum and RebuildListPrefix. Otherwise "Article %1" gives prefixChar '
      // ' and prefixText "Article ", while "(%1)" needs only the character.
      if (!(v.flags & level_flag::kHigherBefore)) {
        v.prefixChar = out.empty() ? 0 : out.back();
        if (out.size() > 1) v.prefixText = assembly.names.Intern(out);
      }
    } else if (v.placeholder == 0) {
      v.flags |= level_flag::kHigherBefore;
    } else {
      v.flags |= level_flag::kPlaceholderAfter;
    }
    out.push_back(text[i - 1]);
    out.push_back(text[i]);
  }
  v.text = std::move(out);
  // What follows the own number: its first character, and all of it as the suffix text
  // unless another number follows.
  const size_t after = v.placeholder + 1;
  if (v.placeholder != 0 && after < v.text.size()) {
    v.suffixChar = v.text[after];
    if (!(v.flags & level_flag::kPlaceholderAfter) && v.text.size() - after > 1) {
      v.suffixText = assembly.names.Intern(v.text.substr(after));
    }
  }
  if (v.placeholder == 0) {
    // Keeps the rule that kHigherBefore implies a placeholder above 0, on which FinishAbstractNum
    // relies when it subtracts 1.
    v.flags &= ~level_flag::kHigherBefore;
    // A text without any number is a bullet.
    if (!anyPlaceholder) {
      v.format = kFormatBullet;
      v.flags &= ~level_flag::kLegal;
    }
  }
  v.current = v.start;
}

// ---- the end of the part

void CImport::FinishAbstractNum(AbstractNum& list) {
  for (u32 l = 1; l < kListLevelCount; ++l) {
    NumLevel& v = list.levels[l];
    const NumLevel& previous = list.levels[l - 1];
    if (previous.placeholder == 0 || !(v.flags & level_flag::kHigherBefore)) continue;
    list.flags |= abstract_flag::kShowsHigher;
    // The prefix starts after the last character that the previous level's text also
    // has from its own number on: what stands between the two numbers.
    const std::u16string before = v.text.substr(0, v.placeholder - 1);
    const std::u16string from = previous.text.substr(previous.placeholder - 1);
    // With "%1" above and "%1.%2" here, before is "%1." and from is "%1": '.' is not found, '1'
    // is, so cut is 2 and the prefix is ".". With "%1." above, '.' is found at once and the prefix
    // is empty.
    size_t cut = before.size();
    while (cut > 0 && from.find(before[cut - 1]) == std::u16string::npos) --cut;
    if (cut == 0) continue;
    const std::u16string prefix = WithoutPlaceholders(before.substr(cut));
    v.prefixChar = prefix.empty() ? 0 : prefix.back();
    v.prefixText = prefix.size() > 1 ? assembly.names.Intern(prefix) : 0;
  }
  list.flags |= abstract_flag::kFinished;
}

void CImport::OnNumberingEnd(u32) {
  // Lists with their own levels are finished first, so the levels copied below already carry their
  // prefixes.
  for (AbstractNum& a : abstractNums) {
    if ((a.flags & abstract_flag::kOwnLevels) && !(a.flags & abstract_flag::kFinished)) FinishAbstractNum(a);
  }
  // A list without levels of its own (one that links to a numbering style, say) takes
  // those of the first list with its template code that has some.
  for (AbstractNum& a : abstractNums) {
    if (a.flags & abstract_flag::kOwnLevels) continue;
    const AbstractNum* from = nullptr;
    for (const AbstractNum& b : abstractNums) {
      if (&b != &a && b.templateCode == a.templateCode && (b.flags & abstract_flag::kOwnLevels)) {
        from = &b;
        break;
      }
    }
    if (!from) {
      FinishAbstractNum(a);
      continue;
    }
    // A copy, so each list counts for itself. kOwnLevels is not passed on, so a borrowing list is
    // never a source and the outcome does not hang on the order of borrowing.
    a.levels = from->levels;
    a.flags |= from->flags & (abstract_flag::kShowsHigher | abstract_flag::kFinished);
  }
  // Set only now, because every insertion into abstractNums may move its elements. An id without a
  // list gives null, which NumberListLevel allows for.
  for (NumInstance& n : numInstances) n.abstractNum = FindAbstractNum(n.abstractNumId);
}

NumInstance* CImport::FindNumInstance(u32 numId) {
  const i32 id = static_cast<i32>(numId);
  // Tries position numId - 1 first, which hits when the ids run 1, 2, 3 without a gap; otherwise
  // the binary search decides.
  if (numId >= 1 && numId <= numInstances.size() && numInstances[numId - 1].numId == id) {
    return &numInstances[numId - 1];
  }
  auto at = std::lower_bound(numInstances.begin(), numInstances.end(), id,
                             [](const NumInstance& n, i32 v) { return n.numId < v; });
  return at != numInstances.end() && at->numId == id ? &*at : nullptr;
}

AbstractNum* CImport::FindAbstractNum(i32 id) {
  // The index is tried only inside the list: the id comes from the document.
  if (id >= 0 && static_cast<u32>(id) < abstractNums.size() && abstractNums[static_cast<u32>(id)].id == id) {
    return &abstractNums[static_cast<u32>(id)];
  }
  auto at = std::lower_bound(abstractNums.begin(), abstractNums.end(), id,
                             [](const AbstractNum& a, i32 v) { return a.id < v; });
  return at != abstractNums.end() && at->id == id ? &*at : nullptr;
}

}  // namespace qo
