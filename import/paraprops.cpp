// Reads w:pPr into the current paragraph format (ParaFormat): on/off properties,
// indents, spacing, alignment words, tab stops, frame properties, borders, shading,
// the paragraph mark's own run properties and the section break; and applies a
// style's recorded paragraph properties (a token list) to a ParaFormat.
#include <algorithm>

#include "foundation/vocabulary/values.h"
#include "import/import.h"
#include "import/paraflags.h"
#include "markup/corenames.h"
#include "markup/measures.h"

namespace qo {

namespace {

using namespace para_words;

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// OnSpacing stores the row found in kHeightRule directly as the line rule, and LineSpacing
// switches on the kLineRule constants. These asserts hold the two numberings together.
static_assert(RowOf(kHeightRule, u"atLeast") == kLineRuleAtLeast && RowOf(kHeightRule, u"auto") == kLineRuleAuto &&
              RowOf(kHeightRule, u"exact") == kLineRuleExact);

// An off value clears the bit instead of being skipped, so a paragraph can switch off what its
// style switched on.
void SetFlag(u32& flags, u32 flag, bool on) {
  if (on) {
    flags |= flag;
  } else {
    flags &= ~flag;
  }
}

// A word of table, or fallback when the word is unknown; nothing when absent.
template <size_t N>
u32 RowOr(const std::u16string& value, const char16_t* const (&table)[N], u32 fallback) {
  const i32 row = Find(value, table);
  return row < 0 ? fallback : static_cast<u32>(row);
}

// The indents of w:ind, from the element or from a style's group: the order of
// firstLine and hanging matters, the later clearing the earlier, except that a
// firstLine after a hanging in the same element is ignored.
struct IndentReader {
  ParaFormat& format;
  // The two flags live as long as the reader, which is made anew for each element or style group.
  // An inherited hanging indent therefore does not block a firstLine. The character-based pair is
  // tracked separately from the twips pair.
  bool hangingSeen = false;
  bool hangingCharsSeen = false;

  void Left(i32 v) { format.left = v; }
  void Right(i32 v) { format.right = v; }
  void FirstLine(u32 v) {
    // Within one element hanging wins in either order: hanging 360 then firstLine 200 ignores the
    // 200, and the reverse order clears it.
    if (hangingSeen) return;
    format.firstLine = v;
    format.hanging = 0;
  }
  void Hanging(u32 v) {
    hangingSeen = true;
    format.hanging = v;
    // Needed because FinishParagraph prefers a nonzero firstLine; an inherited one left here would
    // hide the new hanging indent.
    format.firstLine = 0;
  }
  void FirstLineChars(i32 v) {
    if (hangingCharsSeen) return;
    format.firstLineChars = v;
    format.hangingChars = 0;
  }
  void HangingChars(i32 v) {
    hangingCharsSeen = true;
    format.hangingChars = v;
    format.firstLineChars = 0;
  }
};

}  // namespace

// ---- tab stops and whole records

bool IsValidTabPosition(const TabStop& tab) { return tab.position >= 1 && tab.position < 32767; }

// Keeps the stops sorted by position with one stop per position. FinishParagraph relies on the
// order when it stops at the first position too large for the host. A stop with a bad position, a
// bar stop or a type beyond kTabStart leaves the list as it was.
void SetTabStop(ParaFormat& format, const TabStop& tab) {
  if (!IsValidTabPosition(tab) || tab.type > kTabStart || tab.type == kTabBar) return;
  std::vector<TabStop>& tabs = format.tabs;
  auto at = std::lower_bound(tabs.begin(), tabs.end(), tab.position,
                             [](const TabStop& t, i32 position) { return t.position < position; });
  const bool same = at != tabs.end() && at->position == tab.position;
  // A clear stop is an instruction and is not stored: it removes the inherited stop at exactly its
  // position, and does nothing when there is none.
  if (tab.type == kTabClear) {
    if (same) tabs.erase(at);
  } else if (same) {
    *at = tab;
  } else {
    tabs.insert(at, tab);
  }
}

void CopyParaFormat(ParaFormat& to, const ParaFormat& from) {
  if (&to != &from) to = from;
}

void ResetParaFormat(ParaFormat& format) {
  const u32 style = format.style;
  // The stops are moved out before InitParaFormat runs and moved back after it, so the style and
  // the stops are what survives the reset.
  std::vector<TabStop> tabs = std::move(format.tabs);
  InitParaFormat(format);
  format.style = style;
  format.tabs = std::move(tabs);
}

// Exchanges the base under a format while keeping what was set on top of it. A field still equal
// to the old base counts as inherited and takes the new base's value. With left 720 in the old
// base and 0 in the new, a left of 720 becomes 0 and a left of 1440 stays. A value set explicitly
// to the same number as the old base cannot be told from an inherited one. The style, numId and
// level have no line here and keep their values.
void ReplaceParaFormatBase(ParaFormat& format, const ParaFormat& from, const ParaFormat& to) {
  // A field added to ParaFormat needs its line here.
  static_assert(sizeof(ParaFormat) == 424);
  auto take = [&](auto ParaFormat::*field) {
    if (format.*field == from.*field) format.*field = to.*field;
  };
  take(&ParaFormat::frame);
  take(&ParaFormat::borders);
  take(&ParaFormat::shading);
  // The list is compared as a whole, so one added or removed stop makes all of it the format's
  // own. The border set works the same way.
  take(&ParaFormat::tabs);
  take(&ParaFormat::before);
  take(&ParaFormat::beforeLines);
  take(&ParaFormat::after);
  take(&ParaFormat::afterLines);
  take(&ParaFormat::line);
  take(&ParaFormat::lineRule);
  take(&ParaFormat::left);
  take(&ParaFormat::right);
  take(&ParaFormat::hanging);
  take(&ParaFormat::firstLine);
  take(&ParaFormat::leftChars);
  take(&ParaFormat::rightChars);
  take(&ParaFormat::hangingChars);
  take(&ParaFormat::firstLineChars);
  take(&ParaFormat::jc);
  take(&ParaFormat::textDirection);
  take(&ParaFormat::textAlignment);
  take(&ParaFormat::textboxTightWrap);
  take(&ParaFormat::outlineLevel);
  take(&ParaFormat::divId);
  take(&ParaFormat::cnfStyle);
  // Flags bit by bit: each is a property of its own.
  const u32 ownFlags = format.flags ^ from.flags, ownFlags2 = format.flags2 ^ from.flags2;
  // A bit that differs from the old base is kept and the others come from the new one. With format
  // 011, old base 001 and new base 100, the own bit is 010 and the result 110.
  format.flags = (format.flags & ownFlags) | (to.flags & ~ownFlags);
  format.flags2 = (format.flags2 & ownFlags2) | (to.flags2 & ~ownFlags2);
}

// ---- w:pPr

void CImport::OnParaPropChild() {
  const ElementFrame& f = CurrentFrame();
  // A list read before any w:pStyle waits for the next property: a w:pStyle there
  // becomes its base.
  if ((paragraphState & para_state::kNumberingDeferred) &&
      !(IsWordNamespace(f.namespaceRow) && f.elementRow == Row(u"pStyle"))) {
    // An element of another namespace ends the wait as well, since the namespace is checked only
    // after this block.
    paragraphState &= ~para_state::kNumberingDeferred;
    ApplyParagraphNumbering();
  }
  if (!IsWordNamespace(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  if (!(importFlags & import_flag::kReadingStyles) && !(paragraphState & para_state::kStyleApplied) &&
      row != Row(u"pStyle")) {
    // Comes before the property is stored, so that the property lies over whatever the style sets.
    // Once a named style has been applied there is no need for it.
    ReapplyParagraphStyleInTable();
  }
  ParaFormat& p = paraFormat;
  // OnOffFlagOf gives 0 for a row outside its table, so the on/off elements are settled here and
  // the rest fall through to the branches below.
  if (const u32 flag = OnOffFlagOf(static_cast<u32>(row))) {
    SetFlag(p.flags, flag, ReadValOnOff());
  } else if (row == Row(u"pStyle")) {
    OnParagraphStyle();
  } else if (row == Row(u"numPr")) {
    // Records that the list is named by the paragraph itself; ApplyParagraphNumbering passes this
    // on to ApplyNumbering. The values arrive through the child handler and take effect at the end
    // of the element.
    paragraphState |= para_state::kNumPr;
    InstallChildHandlers(AsChildHandler(&CImport::OnNumPrChild), AsEndHandler(&CImport::OnNumPrEnd));
  } else if (row == Row(u"ind")) {
    OnIndentation();
  } else if (row == Row(u"spacing")) {
    OnSpacing();
  } else if (row == Row(u"jc") || row == Row(u"textAlignment") || row == Row(u"textDirection") ||
             row == Row(u"textboxTightWrap")) {
    while (NextAttribute()) {
      const AttributeCursor& a = attributeCursor;
      if (a.attributeRow != kAttrVal || a.namespaceRow != f.namespaceRow) continue;
      if (row == Row(u"jc")) {
        // An unknown word here means left alignment, while the three branches below fall back to
        // the value already held.
        p.jc = RowOr(a.value, kJustification, kJcLeft);
      } else if (row == Row(u"textAlignment")) {
        p.textAlignment = RowOr(a.value, kTextAlignment, p.textAlignment);
      } else if (row == Row(u"textDirection")) {
        p.textDirection = RowOr(a.value, kTextDirection, p.textDirection);
      } else {
        p.textboxTightWrap = RowOr(a.value, kTightWrap, p.textboxTightWrap);
      }
      break;
    }
  } else if (row == Row(u"outlineLvl")) {
    i32 v = 0;
    // Level 9 is accepted although it is no heading level: FinishParagraph writes levels 0 to 8 as
    // 1 to 9, and anything above as 0. An unreadable or out-of-range value keeps the inherited
    // level.
    if (FindAttribute(kAttrVal) && ParseInteger(attributeCursor.value, &v) && v >= 0 && v <= 9) {
      p.outlineLevel = static_cast<u32>(v);
    }
  } else if (row == Row(u"divId")) {
    i32 v = 0;
    if (FindAttribute(kAttrVal) && ParseInteger(attributeCursor.value, &v)) p.divId = static_cast<u32>(v);
  } else if (row == Row(u"cnfStyle")) {
    if (tableNesting > 0) p.cnfStyle = ReadCnfStyle();
  } else if (row == Row(u"shd")) {
    ReadShading(p.shading);
  } else if (row == Row(u"pBdr")) {
    InitBorderSet(workingBorders, kBorderStyleNone);
    InstallChildHandlers(AsChildHandler(&CImport::OnBorderSetChild), AsEndHandler(&CImport::OnParagraphBordersEnd));
  } else if (row == Row(u"tabs")) {
    // Each w:tab goes straight into paraFormat, changing the inherited stops one by one, so
    // nothing is left to do when the element ends.
    InstallChildHandlers(AsChildHandler(&CImport::OnTabsChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"framePr")) {
    p.flags2 |= 0x2;
    OnFramePr(p.frame);
  } else if (row == Row(u"rPr")) {
    // The mark's run properties are read by the ordinary run handlers, which write to charFormat.
    // OnMarkRunPropEnd puts the saved copy back so that the mark's formatting does not spread to
    // the runs.
    savedCharFormat = charFormat;
    InstallChildHandlers(AsChildHandler(&CImport::OnMarkRunPropChild), AsEndHandler(&CImport::OnMarkRunPropEnd));
  } else if (row == Row(u"sectPr")) {
    // Read in the pre-scan; here it only marks the paragraph that ends a section.
    if (storyKind == kStoryMain && tableNesting == 0 && currentSectionIndex + 1 < assembly.sections.size()) {
      importFlags |= import_flag::kSectionBreak;
    }
  }
  // Everything else (w:pPrChange among them) is skipped with its subtree.
}

void CImport::OnParagraphStyle() {
  // Set even when the style turns out to be unknown, because it tells OnNumPrEnd that no w:pStyle
  // needs to be waited for any more.
  paragraphState |= para_state::kStyleNamed;
  if (!(importFlags & import_flag::kNoStyles) && FindAttribute(kAttrVal)) {
    const u32 n = FindStyleById(attributeCursor.value);
    if (n != 0) {
      paragraphState |= para_state::kStyleApplied;
      // Applying the style may overwrite both fields, so the values a preceding w:numPr left there
      // are saved first.
      const u32 numId = paraFormat.numId, level = paraFormat.level;
      // A style that is neither a paragraph nor a table style changes nothing.
      if (!ApplyParagraphStyle(n)) return;
      paraFormat.style = n;
      charFormat.style = n;
      if (paragraphState & para_state::kNumberingDeferred) {
        // The w:numPr read before names the paragraph's own list, over the style.
        paragraphState &= ~para_state::kNumberingDeferred;
        // Removes the style's list formatting before the paragraph's own list goes on. Only fields
        // that were really read are then restored: a w:numPr with a numId of 5 and no w:ilvl takes
        // list 5 at the level the style gives.
        DropStyleListLevel();
        if (paragraphState & para_state::kNumIdRead) paraFormat.numId = numId;
        if (paragraphState & para_state::kLevelRead) paraFormat.level = level;
        ApplyParagraphNumbering();
      }
      return;
    }
  }
  // Reached when styles are switched off, the attribute is missing or no style has that id.
  ReapplyParagraphStyleInTable();
}

void CImport::OnNumPrChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  const bool level = f.elementRow == Row(u"ilvl");
  if (!level && f.elementRow != Row(u"numId")) return;
  i32 v = 0;
  if (!FindAttribute(kAttrVal) || !ParseInteger(attributeCursor.value, &v)) return;
  (level ? paraFormat.level : paraFormat.numId) = static_cast<u32>(v);
  // Marked only after a successful parse, so that OnParagraphStyle does not restore a value the
  // paragraph never gave.
  paragraphState |= level ? para_state::kLevelRead : para_state::kNumIdRead;
}

void CImport::OnNumPrEnd(u32) {
  // The paragraph's own w:numPr: no list level of its style lies under its formats.
  DropStyleListLevel();
  // Before any w:pStyle the numbering waits for the next property or the end of w:pPr,
  // in case a w:pStyle follows (some writers put w:numPr first); nothing comes between.
  if (!(paragraphState & para_state::kStyleNamed)) {
    // The flag is resolved in OnParaPropChild by the next property, or in OnParagraphStyle when
    // that property is a w:pStyle which applies.
    paragraphState |= para_state::kNumberingDeferred;
    return;
  }
  ApplyParagraphNumbering();
}

void CImport::DropStyleListLevel() {
  if (!(paragraphState & para_state::kStyleListLevel)) return;
  // Cleared first, so a second call changes nothing. The exchange itself touches only fields that
  // still hold what the style's list gave them; indents set since then stay.
  paragraphState &= ~para_state::kStyleListLevel;
  ReplaceParaFormatBase(paraFormat, styleListFormat, styleListFreeFormat);
}

void CImport::OnIndentation() {
  // Explicit indents win over the list's.
  if (paraFormat.numId != 0) ApplyParagraphNumbering();
  // The list went on just before this, and ApplyParagraphNumbering runs only once, so a w:numPr
  // that comes later cannot overwrite the indents read here.
  IndentReader r{paraFormat};
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    const i32 at = a.attributeRow;
    i32 v = 0;
    u32 u = 0;
    // Both spellings write the same field, so the later one wins when an element has both. A
    // measure that cannot be read leaves the inherited value in place.
    if (at == Attr(u"start") || at == Attr(u"left")) {
      if (ReadSignedTwipsMeasure(a.value, &v)) r.Left(v);
    } else if (at == Attr(u"end") || at == Attr(u"right")) {
      if (ReadSignedTwipsMeasure(a.value, &v)) r.Right(v);
    } else if (at == Attr(u"firstLine")) {
      if (ReadTwipsMeasure(a.value, &u)) r.FirstLine(u);
    } else if (at == Attr(u"hanging")) {
      if (ReadTwipsMeasure(a.value, &u)) r.Hanging(u);
    } else if (at == Attr(u"startChars") || at == Attr(u"leftChars")) {
      if (ParseInteger(a.value, &v)) paraFormat.leftChars = v;
    } else if (at == Attr(u"endChars") || at == Attr(u"rightChars")) {
      if (ParseInteger(a.value, &v)) paraFormat.rightChars = v;
    } else if (at == Attr(u"firstLineChars")) {
      if (ParseInteger(a.value, &v)) r.FirstLineChars(v);
    } else if (at == Attr(u"hangingChars")) {
      if (ParseInteger(a.value, &v)) r.HangingChars(v);
    }
  }
}

void CImport::OnSpacing() {
  ParaFormat& p = paraFormat;
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    const i32 at = a.attributeRow;
    i32 v = 0;
    u32 u = 0;
    if (at == Attr(u"before")) {
      if (ReadTwipsMeasure(a.value, &u)) p.before = u;
    } else if (at == Attr(u"after")) {
      if (ReadTwipsMeasure(a.value, &u)) p.after = u;
    } else if (at == Attr(u"beforeLines")) {
      if (ParseInteger(a.value, &v)) p.beforeLines = v;
    } else if (at == Attr(u"afterLines")) {
      if (ParseInteger(a.value, &v)) p.afterLines = v;
    } else if (at == Attr(u"line")) {
      // The sign is kept because LineSpacing treats a negative line as an exact height.
      if (ReadSignedTwipsMeasure(a.value, &v)) p.line = v;
    } else if (at == Attr(u"lineRule")) {
      p.lineRule = RowOr(a.value, kHeightRule, kLineRuleAuto);
    } else if (at == Attr(u"beforeAutospacing")) {
      // The flag is stored beside the measured spacing and does not change it; FinishParagraph
      // decides later which of the two counts.
      SetFlag(p.flags, para_flag::kBeforeAutospacing, ParseValOnOff(a.value));
    } else if (at == Attr(u"afterAutospacing")) {
      SetFlag(p.flags, para_flag::kAfterAutospacing, ParseValOnOff(a.value));
    }
  }
}

void CImport::OnTabsChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow) || f.elementRow != Row(u"tab")) return;
  // Position 0 is not a valid one, so a w:tab without w:pos is turned away by SetTabStop.
  TabStop tab{0, kTabTypeUnset, kLeaderNone};
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    const i32 at = a.attributeRow;
    if (at == Attr(u"pos")) {
      ReadSignedTwipsMeasure(a.value, &tab.position);
    } else if (at == Attr(u"val")) {
      tab.type = RowOr(a.value, kTabType, kTabTypeUnset);
    } else if (at == Attr(u"leader")) {
      tab.leader = RowOr(a.value, TabLeaderTable, kLeaderNone);
    }
  }
  // Waits until all attributes are read, since they may come in any order and the type decides
  // between setting and removing.
  SetTabStop(paraFormat, tab);
}

void CImport::OnFramePr(FrameProperties& frame) {
  while (NextAttribute()) {
    const AttributeCursor& a = attributeCursor;
    const i32 at = a.attributeRow;
    i32 v = 0;
    u32 u = 0;
    if (at == Attr(u"dropCap")) {
      // An unknown word comes back as 0xFFFFFFFF and the minimum turns it into 2; vAnchor is
      // handled the same way.
      frame.dropCap = std::min<u32>(RowOr(a.value, kDropCap, 0xFFFFFFFF), 2);
    } else if (at == Attr(u"lines")) {
      if (ParseInteger(a.value, &v)) frame.lines = v;
    } else if (at == Attr(u"w")) {
      if (ReadTwipsMeasure(a.value, &u)) frame.w = u;
    } else if (at == Attr(u"h")) {
      if (ReadTwipsMeasure(a.value, &u)) frame.h = u;
    } else if (at == Attr(u"hSpace")) {
      if (ReadTwipsMeasure(a.value, &u)) frame.hSpace = u;
    } else if (at == Attr(u"vSpace")) {
      if (ReadTwipsMeasure(a.value, &u)) frame.vSpace = u;
    } else if (at == Attr(u"wrap")) {
      frame.wrap = RowOr(a.value, kFrameWrap, 2);
    } else if (at == Attr(u"hAnchor")) {
      frame.hAnchor = RowOr(a.value, kFrameAnchor, 2);
    } else if (at == Attr(u"vAnchor")) {
      frame.vAnchor = std::min<u32>(RowOr(a.value, kFrameAnchor, 0xFFFFFFFF), 2);
    } else if (at == Attr(u"x")) {
      if (ReadSignedTwipsMeasure(a.value, &v)) frame.x = v;
    } else if (at == Attr(u"y")) {
      if (ReadSignedTwipsMeasure(a.value, &v)) frame.y = v;
    } else if (at == Attr(u"xAlign")) {
      frame.xAlign = RowOr(a.value, kFrameXAlign, 0);
    } else if (at == Attr(u"yAlign")) {
      frame.yAlign = RowOr(a.value, kFrameYAlign, 1);
    } else if (at == Attr(u"hRule")) {
      frame.hRule = RowOr(a.value, kHeightRule, 1);
    } else if (at == Attr(u"anchorLock")) {
      frame.anchorLock = ParseValOnOff(a.value) ? 1 : 0;
    }
  }
}

// Borders the element does not name become none.
void CImport::OnParagraphBordersEnd(u32) { paraFormat.borders = workingBorders; }

// A revision of the paragraph mark, else a run property of the mark.
void CImport::OnMarkRunPropChild() {
  if (!OnParagraphMarkRevision()) OnRunPropChild();
}

void CImport::OnMarkRunPropEnd(u32) {
  // The mark's format has to be copied out before charFormat is restored on the next line, or it
  // would be lost.
  markOwnCharFormat = charFormat;
  charFormat = savedCharFormat;
  paragraphState |= para_state::kMarkRunProps;
}

// ---- numbering

void CImport::ApplyParagraphNumbering() {
  // Several handlers call this, whichever comes first in the element. The flag is set before any
  // work and stays set when the paragraph turns out to have no list, so later calls return here.
  if (paragraphState & para_state::kNumberingApplied) return;
  paragraphState |= para_state::kNumberingApplied;
  // In a cell the list may come from the paragraph style, whose lists go on now.
  ReapplyParagraphStyleInTable();
  // Tested only after the style has been reapplied, because that call may be what supplies the
  // numId.
  if (paraFormat.numId == 0) return;
  // The paragraph that only carries a section break shows no number. The break is known
  // by the section's ordinal, or by its w:sectPr when that came first.
  const SectionRecord* s = CurrentSection();
  // The test leaves out the last section, which ends without a break paragraph. A section flagged
  // kTextAfterBreak keeps the number. Returning here skips ApplyNumbering altogether, so the
  // list's formatting is not applied either.
  if (storyKind == kStoryMain && s && currentSectionIndex + 1 < assembly.sections.size() &&
      (paragraphOrdinal == s->elementOrdinal || (importFlags & import_flag::kSectionBreak)) &&
      !(s->sectionFlags & section_props::kTextAfterBreak)) {
    return;
  }
  SelectFontForChar(1);
  ApplyNumbering((paragraphState & para_state::kNumPr) != 0);
}

// ---- recorded paragraph properties

namespace {

bool IsElement(u32 id, u32 row) { return IsWordId(id) && IdRow(id) == row; }

struct TokenCursor {
  const u32* at;
  const u32* end;
  bool More() const { return at != end; }
};

}  // namespace

// The list is a run of element keys, each followed by one value, a group of attribute pairs or a
// nested group. Reading ends at the first key it does not know, since the length of what follows
// is unknown too, and at a list that breaks off. What was applied up to that point stays in p.
void CImport::ApplyParagraphProperties(ParaFormat& p, const TokenList& tokens) {
  TokenCursor c{tokens.data(), tokens.data() + tokens.size()};
  while (c.More()) {
    const u32 key = *c.at++;
    if (!IsWordId(key)) return;
    const u32 row = IdRow(key);
    // Takes the single value after a key. When the list ends there, it returns false before
    // assigning, so the fields passed in directly, such as p.numId, keep their old value.
    auto simple = [&](u32& value) {
      if (!c.More()) return false;
      value = *c.at++;
      return true;
    };
    u32 value = 0;
    if (const u32 flag = OnOffFlagOf(row)) {
      if (!simple(value)) return;
      SetFlag(p.flags, flag, value != 0);
    } else if (row == ElementRow(u"jc")) {
      if (!simple(value)) return;
      p.jc = value > kJcThaiDistribute ? kJcLeft : value;
    } else if (row == ElementRow(u"outlineLvl")) {
      if (!simple(value)) return;
      // An out-of-range value is consumed but not stored, which keeps the cursor on the next key.
      // Text alignment and direction work alike, whereas an unknown w:jc becomes left.
      if (value <= 9) p.outlineLevel = value;
    } else if (row == ElementRow(u"textAlignment")) {
      if (!simple(value)) return;
      if (value < Rows(kTextAlignment)) p.textAlignment = value;
    } else if (row == ElementRow(u"textDirection")) {
      if (!simple(value)) return;
      if (value < Rows(kTextDirection)) p.textDirection = value;
    } else if (row == ElementRow(u"textboxTightWrap")) {
      if (!simple(value)) return;
      // Read as signed, so a value with the top bit set is passed over.
      if (static_cast<i32>(value) >= 0) p.textboxTightWrap = value;
    } else if (row == ElementRow(u"cnfStyle")) {
      if (!simple(p.cnfStyle)) return;
    } else if (row == ElementRow(u"divId")) {
      if (!simple(p.divId)) return;
    } else if (row == ElementRow(u"ilvl")) {
      // The list fields are only stored here; putting the list into effect is left to
      // ApplyParagraphNumbering.
      if (!simple(p.level)) return;
    } else if (row == ElementRow(u"numId")) {
      if (!simple(p.numId)) return;
    } else if (row == ElementRow(u"ind")) {
      IndentReader r{p};
      u32 at = 0, v = 0;
      TokenPairReader g(c.at, c.end);
      while (g.Next(at, v)) {
        if (!IsWordId(at)) return;
        const u32 a = IdRow(at);
        // Tokens are unsigned, and the signed measures travel in them as two's complement:
        // 0xFFFFFE98 is an indent of -360.
        const i32 s = static_cast<i32>(v);
        if (a == AttributeRow(u"start") || a == AttributeRow(u"left")) {
          r.Left(s);
        } else if (a == AttributeRow(u"end") || a == AttributeRow(u"right")) {
          r.Right(s);
        } else if (a == AttributeRow(u"firstLine")) {
          r.FirstLine(v);
        } else if (a == AttributeRow(u"hanging")) {
          r.Hanging(v);
        } else if (a == AttributeRow(u"startChars") || a == AttributeRow(u"leftChars")) {
          p.leftChars = s;
        } else if (a == AttributeRow(u"endChars") || a == AttributeRow(u"rightChars")) {
          p.rightChars = s;
        } else if (a == AttributeRow(u"firstLineChars")) {
          r.FirstLineChars(s);
        } else if (a == AttributeRow(u"hangingChars")) {
          r.HangingChars(s);
        } else {
          return;
        }
      }
      // Tells a group that was closed from one that broke off. Attributes already read from a
      // broken group remain applied, but no further property is read.
      if (!g.ended) return;
    } else if (row == ElementRow(u"spacing")) {
      u32 at = 0, v = 0;
      TokenPairReader g(c.at, c.end);
      while (g.Next(at, v)) {
        if (!IsWordId(at)) return;
        const u32 a = IdRow(at);
        if (a == AttributeRow(u"before")) {
          p.before = v;
        } else if (a == AttributeRow(u"after")) {
          p.after = v;
        } else if (a == AttributeRow(u"beforeLines")) {
          p.beforeLines = static_cast<i32>(v);
        } else if (a == AttributeRow(u"afterLines")) {
          p.afterLines = static_cast<i32>(v);
        } else if (a == AttributeRow(u"line")) {
          p.line = static_cast<i32>(v);
        } else if (a == AttributeRow(u"lineRule")) {
          // A rule above kLineRuleExact becomes auto, as an unknown word does in OnSpacing.
          p.lineRule = v > kLineRuleExact ? kLineRuleAuto : v;
        } else if (a == AttributeRow(u"beforeAutospacing")) {
          SetFlag(p.flags, para_flag::kBeforeAutospacing, v != 0);
        } else if (a == AttributeRow(u"afterAutospacing")) {
          SetFlag(p.flags, para_flag::kAfterAutospacing, v != 0);
        } else {
          return;
        }
      }
      if (!g.ended) return;
    } else if (row == ElementRow(u"tabs")) {
      // One group per w:tab, then the end of the tabs group.
      for (;;) {
        if (!c.More()) return;
        const u32 tabKey = *c.at++;
        if (tabKey == kTokenEnd) break;
        if (!IsElement(tabKey, ElementRow(u"tab"))) return;
        TabStop tab{0, kTabTypeUnset, kLeaderNone};
        u32 at = 0, v = 0;
        TokenPairReader g(c.at, c.end);
        while (g.Next(at, v)) {
          if (!IsWordId(at)) return;
          const u32 a = IdRow(at);
          if (a == AttributeRow(u"pos")) {
            tab.position = static_cast<i32>(v);
          } else if (a == AttributeRow(u"val")) {
            // Stored unchecked, because SetTabStop refuses the types it cannot use. A clear stop
            // in a style removes a stop that p already has.
            tab.type = v;
          } else if (a == AttributeRow(u"leader")) {
            tab.leader = v < kTabLeaderRows ? v : kLeaderNone;
          } else {
            return;
          }
        }
        if (!g.ended) return;
        // Reached only for a complete group, so a w:tab that breaks off adds nothing, while the
        // stops before it stay.
        SetTabStop(p, tab);
      }
    } else if (row == ElementRow(u"pBdr")) {
      for (;;) {
        if (!c.More()) return;
        const u32 borderKey = *c.at++;
        if (borderKey == kTokenEnd) break;
        if (!IsWordId(borderKey)) return;
        BorderSpec border;
        if (!ReadBorderTokens(border, c.at, c.end)) return;
        const i32 side = BorderSideOf(static_cast<i32>(IdRow(borderKey)));
        if (side < 0) return;
        // Replaces the named side alone and leaves the others as they were, unlike a w:pBdr read
        // from the paragraph, which replaces the whole set.
        p.borders[static_cast<u32>(side)] = border;
      }
    } else if (row == ElementRow(u"shd")) {
      if (!ReadShadingTokens(p.shading, c.at, c.end)) return;
    } else {
      return;
    }
  }
}

}  // namespace qo
