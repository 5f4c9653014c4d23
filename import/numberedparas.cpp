// Numbered paragraphs: a paragraph's list and level become the host's 32-byte numbering
// record in its paragraph format. The lists' counters are kept as WordprocessingML
// counts; the continuity slots map them onto the host's own counting, where a record
// that continues takes the number its run of records began with.
#include <algorithm>

#include "foundation/codepages.h"
#include "foundation/strings.h"
#include "import/import.h"

namespace qo {

namespace {

namespace nr = numbering_record;
namespace ext = host_para_format_ext;

constexpr char16_t kMiddleDot = 0x00B7;
constexpr u8 kSymbolCharset = 2;
constexpr char16_t kSymbolFace[] = u"Symbol";
// Half-points: ten times the size must fit the record's u16, as the run's height does.
constexpr u32 kRunSizeLimit = 3276;

// A shared-name id the record cannot hold would name another text: none instead.
u16 TextId(u32 id) { return id <= 0xFFFF ? static_cast<u16>(id) : 0; }

bool IsNumberedLevel(const NumLevel& v) { return v.format != kFormatBullet && v.format != kFormatNone; }

// The level restarts for a marker: its restart level reaches the marker's level.
bool RestartsAt(const NumLevel& v, i32 marker) {
  return v.restartLevel != 0 && static_cast<i64>(v.restartLevel) >= marker;
}

LevelOverride* FindLevelOverride(NumInstance& list, u32 level) {
  auto& o = list.overrides;
  if (level < o.size() && o[level].level == static_cast<i32>(level)) return &o[level];
  for (LevelOverride& x : o) {
    if (x.level == static_cast<i32>(level)) return &x;
  }
  return nullptr;
}

NumLevel* OverrideLevelOf(NumInstance& list, const LevelOverride* o) {
  if (!o || o->levelIndex == 0 || o->levelIndex > list.overrideLevels.size()) return nullptr;
  return &list.overrideLevels[o->levelIndex - 1];
}

// The host counts on where the slot of this style and level last wrote this list with
// the number just before; anything else restarts there at the record's number.
void UpdateContinuity(ContinuitySet& set, NumberingRecord& rec, u32 key, u32 level) {
  const u32 style = rec.Style();
  if (style >= kHostListStyles) return;
  ContinuitySlot& slot = set[style + kHostListStyles * level];
  const u16 start = rec.Start();
  const bool restarting = (rec.Flags() & nr::kRestart) != 0;
  if (slot.key == key && !restarting && (slot.last == 0 || start == static_cast<u32>(slot.last) + 1)) {
    if (slot.last == 0) {
      slot.first = slot.last = start;
    } else {
      slot.last = start;
      rec.SetU16(ext::kStartValue, slot.first);
    }
    for (u32 at = kHostListStyles * (level + 1); at < kContinuitySlotCount; ++at) set[at].last = 0;
  } else {
    // Key 0: a deeper slot that a higher level's number cleared; it takes the list
    // without a restart of its own.
    if (slot.key != 0) rec.AddFlags(nr::kRestart);
    slot = ContinuitySlot{key, start, start};
    for (u32 at = kHostListStyles * (level + 1); at < kContinuitySlotCount; ++at) set[at] = ContinuitySlot{0, 0, 0};
  }
  if (!(rec.Flags() & nr::kRestart)) rec.AddFlags(nr::kContinue);
}

}  // namespace

void NumberingRecord::Reset() {
  bytes.fill(0);
  SetU16(ext::kListKind, nr::kStyleNone);
  SetU32(ext::kBorderColor, kColorAuto);
  SetU32(ext::kBackgroundColor, kColorNoBackground);
}

void CImport::ApplyNumbering(bool applyParagraphList) {
  // 1.
  numberingSavedCharFormat = charFormat;
  const FontSelection savedFont = fontSelection;
  NumberingRecord& rec = numberingRecord;
  rec.Reset();
  const bool stylesPass = (importFlags & import_flag::kReadingStyles) != 0;

  // 2.
  const u32 level = paraFormat.level;
  NumInstance* list = paraFormat.numId != 0 && level < kListLevelCount ? FindNumInstance(paraFormat.numId) : nullptr;
  if (list) NumberListLevel(*list, level, applyParagraphList);

  // 13. A style's record continues, and its numbers count for no paragraph.
  if (stylesPass) {
    if (rec.Style() >= kHostListDecimal && !(rec.Flags() & nr::kRestart)) rec.AddFlags(nr::kContinue);
    ResetNumberingCounters();
  }

  // 14.
  charFormat = numberingSavedCharFormat;
  fontSelection = savedFont;
  if (rec.Style() != nr::kStyleNone) {
    std::copy(rec.bytes.begin(), rec.bytes.end(), pendingParagraphFormat.bytes.begin() + para_format_record::kExtension);
  } else if (!stylesPass) {
    // A level that shows no number still separates the text by its suffix.
    const u8 suffix = rec.U8(ext::kCharAfterNumber);
    if (suffix == kSuffixTab || suffix == kSuffixSpace) AppendStoryChar(suffix, flush_kind::kText);
  }
  importFlags |= import_flag::kNumberedParagraph;
}

const NumLevel* CImport::ListLevelOf(u32 numId, u32 level) {
  NumInstance* list = numId != 0 && level < kListLevelCount ? FindNumInstance(numId) : nullptr;
  if (!list) return nullptr;
  if (const NumLevel* o = OverrideLevelOf(*list, FindLevelOverride(*list, level))) return o;
  const AbstractNum* a = list->abstractNum;
  return a && !(a->levels[level].flags & level_flag::kUndefined) ? &a->levels[level] : nullptr;
}

void CImport::NumberListLevel(NumInstance& list, u32 level, bool applyParagraphList) {
  NumberingRecord& rec = numberingRecord;
  const bool stylesPass = (importFlags & import_flag::kReadingStyles) != 0;
  AbstractNum* a = list.abstractNum;
  NumLevel* own = a ? &a->levels[level] : nullptr;  // the list's level: it counts

  // 3. Levels skipped on the way down are shown with their numbers as they stand.
  if (a) {
    const u32 previousDepth = a->depth;
    a->depth = level + 1;
    std::fill(a->overrides.begin() + level, a->overrides.end(), nullptr);
    if (level > 0 && !(a->flags & abstract_flag::kUsed)) {
      for (u32 k = 0; k < level; ++k) a->levels[k].flags |= level_flag::kShownImplicitly;
    } else if (level > 0) {
      for (u32 k = previousDepth; k < level; ++k) {
        NumLevel& v = a->levels[k];
        if (!RestartsAt(v, v.restartMarker)) continue;
        v.restartMarker = kRestartPending;
        v.current = v.start;
        v.flags |= level_flag::kShownImplicitly;
      }
    }
    a->flags |= abstract_flag::kUsed;
  }

  // 4. The instance's override. The list's level points at this instance's override
  // level, or at none: another instance of the list keeps the list's own format.
  LevelOverride* o = FindLevelOverride(list, level);
  NumLevel* overrideLevel = OverrideLevelOf(list, o);
  if (own) {
    own->override = overrideLevel;
    if (overrideLevel) {
      own->flags &= ~level_flag::kUsed;
      a->overrides[level] = overrideLevel;
    }
  }
  if (o && (o->flags & override_flag::kStartGiven) && !(o->flags & override_flag::kStartApplied)) {
    o->flags |= override_flag::kStartApplied;
    rec.AddFlags(nr::kRestart);
    if (overrideLevel) overrideLevel->current = overrideLevel->start;
    if (own) {
      own->current = overrideLevel ? overrideLevel->start : o->startOverride;
      own->flags &= ~(level_flag::kUsed | level_flag::kCounting | level_flag::kShownImplicitly);
    }
  }

  // 5.
  NumLevel* used = overrideLevel ? overrideLevel : (own && !(own->flags & level_flag::kUndefined) ? own : nullptr);
  if (!used) return;

  // 6.
  const u32 key = static_cast<u32>(list.abstractNumId) + 1;
  const bool numbered = IsNumberedLevel(*used);
  bool rebuilt = false;
  if (used->format == kFormatNone) {
    rec.Reset();
  } else {
    rec.SetU16(ext::kListLevel, level + 1);
    rec.SetU8(ext::kCharAfterNumber, used->suffix);
    if (used->format != kFormatBullet && !(importFlags & import_flag::kNumberedParagraph)) {
      lastWritten[level] = LastWrittenLevel{key, used};
      rec.SetU16(ext::kPrefixText, TextId(used->prefixText));
      rec.SetU16(ext::kSuffixText, TextId(used->suffixText));
      rec.SetU16(ext::kPrefixChar, used->prefixChar);
      rec.SetU16(ext::kSuffixChar, used->suffixChar);
      if (level == 0 && a && (a->flags & abstract_flag::kShowsHigher)) rec.AddFlags(nr::kIncludesHigher);
      if (used->flags & level_flag::kHigherBefore) {
        rec.AddFlags(nr::kIncludesHigher);
        if (!stylesPass && level > 0) rebuilt = RebuildListPrefix(list, *used, level, key);
      }
    }
  }

  // 7. A level shown implicitly before counts on from the number it showed; a pending
  // restart marker restarts it.
  if (own) {
    if (own->flags & level_flag::kShownImplicitly) {
      if (numbered) {
        own->flags |= level_flag::kCounting;
        own->restartMarker = 0;
      }
      for (u32 k = level; k < kListLevelCount; ++k) a->levels[k].flags &= ~level_flag::kShownImplicitly;
    }
    if (level > 0 && own->restartMarker != 0) {
      const i32 marker = own->restartMarker;
      own->restartMarker = 0;
      if (RestartsAt(*own, marker)) {
        own->flags &= ~level_flag::kCounting;
        own->current = own->start;
        rec.AddFlags(nr::kRestart);
      }
    }
  }

  // 8.
  if (applyParagraphList) ApplyParagraphProperties(paraFormat, used->pPr);
  ApplyRunProps(charFormat, used->rPr, false);

  // 9. The level text: its own number counts, a bullet level's first character is the
  // bullet, and "none" writes what stands before the first number.
  NumLevel* counting = a ? own : overrideLevel;
  const bool bullet = used->format == kFormatBullet;
  const bool none = used->format == kFormatNone && !stylesPass;
  bool bulletTaken = false, ownSeen = false, beforeNumbers = true, wrote = false;
  const std::u16string& text = used->text;
  for (size_t i = 0; i < text.size(); ++i) {
    const i32 d = ListPlaceholderAt(text, i);
    if (d >= 0) {
      ++i;
      if (d > static_cast<i32>(level)) continue;
      beforeNumbers = false;
      if (d < static_cast<i32>(level) || ownSeen || !counting) continue;
      ownSeen = true;
      // Wraps rather than overflows: a counter at the i32 limit shows as 1.
      if (counting->flags & level_flag::kCounting) counting->current = static_cast<i32>(static_cast<u32>(counting->current) + 1);
      MapNumberFormat(*counting, (used->flags & level_flag::kLegal) != 0);
      counting->flags |= level_flag::kCounting;
      if (a && a->deepestUsed < static_cast<i32>(level)) a->deepestUsed = static_cast<i32>(level);
      continue;
    }
    const char16_t c = text[i];
    SelectFontForChar(c);
    if (bullet && !bulletTaken) {
      SetBulletSymbol(c);
      bulletTaken = true;
    }
    if (none && beforeNumbers && (c >= 0x20 || c == host_char::kTab)) {
      story->text.push_back(c);
      wrote = true;
    }
  }
  if (wrote) FlushCharFormat(flush_kind::kText);

  // 10. A deeper level used before restarts after this one.
  if (a && counting == own && a->deepestUsed > static_cast<i32>(level)) {
    i32 marker = static_cast<i32>(level) + 1;
    if (own->restartMarker != 0 && own->restartMarker < marker) marker = own->restartMarker;
    for (i32 k = static_cast<i32>(level) + 1; k <= a->deepestUsed; ++k) {
      NumLevel& v = a->levels[static_cast<u32>(k)];
      if (v.restartMarker == 0 || v.restartMarker > marker) v.restartMarker = marker;
      v.flags &= ~level_flag::kShownImplicitly;
    }
  }

  // 11. The texts around the number: a list's first level drops a leading '.', and a
  // text wins over its single character.
  if (rec.Style() >= kHostListDecimal && !(rec.Flags() & nr::kIncludesHigher)) rec.AddFlags(nr::kStandsAlone);
  const bool nothingAbove = level == 0 || lastWritten[level - 1].level == nullptr;
  u32 prefixText = rec.U16(ext::kPrefixText);
  u32 prefixChar = rec.U16(ext::kPrefixChar);
  if (!rebuilt && nothingAbove) {
    const std::u16string prefix(assembly.names.GetString(prefixText));
    if (!prefix.empty() && prefix[0] == u'.') {
      const std::u16string rest = prefix.substr(1);
      if (rest.size() == 1 && rest[0] < 0x100) {
        prefixChar = rest[0];
        prefixText = 0;
      } else {
        prefixText = TextId(assembly.names.Intern(rest));
      }
    } else if (prefix.empty() && prefixChar == u'.') {
      prefixChar = 0;
    }
  }
  if (prefixText != 0) prefixChar = 0;
  rec.SetU16(ext::kPrefixText, prefixText);
  rec.SetU16(ext::kPrefixChar, prefixChar);
  if (rec.U16(ext::kSuffixText) != 0) rec.SetU16(ext::kSuffixChar, 0);

  // 12.
  if (!stylesPass && numbered) {
    const bool showsHigher = a && (a->flags & abstract_flag::kShowsHigher);
    UpdateContinuity(continuity[showsHigher ? 1 : 0], rec, key, level);
  }
}

bool CImport::RebuildListPrefix(NumInstance& list, const NumLevel& used, u32 level, u32 key) {
  // The level above as this paragraph follows it: the one last written there by
  // another list, else this list's own.
  const LastWrittenLevel& above = lastWritten[level - 1];
  const NumLevel* ref = nullptr;
  if (above.level && above.key != key) {
    ref = above.level;
  } else if (AbstractNum* a = list.abstractNum) {
    ref = a->overrides[level - 1] ? a->overrides[level - 1] : &a->levels[level - 1];
  } else {
    ref = OverrideLevelOf(list, FindLevelOverride(list, level - 1));
  }
  if (!ref || ref->placeholder == 0) return false;
  std::u16string candidate;
  const std::u16string& text = used.text;
  const size_t end = used.placeholder != 0 ? used.placeholder - 1 : text.size();
  for (size_t i = 0; i < end; ++i) {
    if (ListPlaceholderAt(text, i) >= 0) {
      ++i;
    } else {
      candidate.push_back(text[i]);
    }
  }
  // What the level above writes after its number is not written twice.
  if (ref->suffixChar != 0) {
    const std::u16string suffix = ref->suffixText != 0 ? std::u16string(assembly.names.GetString(ref->suffixText))
                                                         : std::u16string(1, static_cast<char16_t>(ref->suffixChar));
    for (size_t n = std::min(suffix.size(), candidate.size()); n > 0; --n) {
      if (candidate.compare(0, n, suffix, suffix.size() - n, n) == 0) {
        candidate.erase(0, n);
        break;
      }
    }
  }
  NumberingRecord& rec = numberingRecord;
  rec.SetU16(ext::kPrefixChar, candidate.empty() ? 0 : candidate.back());
  rec.SetU16(ext::kPrefixText, candidate.size() > 1 ? TextId(assembly.names.Intern(candidate)) : 0);
  return true;
}

void CImport::MapNumberFormat(NumLevel& level, bool legal) {
  const u32 format = level.override ? level.override->format : level.format;
  const u16 style = HostListStyle(format, legal);
  if (style == 0) return;
  NumberingRecord& rec = numberingRecord;
  rec.SetU16(ext::kListKind, style);
  rec.SetU16(ext::kStartValue, HostListNumber(level.current, style));
  level.flags |= level_flag::kUsed;
}

void CImport::SetBulletSymbol(char16_t c) {
  NumberingRecord& rec = numberingRecord;
  rec.SetU16(ext::kListKind, nr::kStyleBullet);
  rec.SetU8(ext::kBulletSymbol, nr::kBulletByte);
  const u32 size = charFormat.size;
  rec.SetU16(ext::kBulletSize, size != numberingSavedCharFormat.size ? std::min(size, kRunSizeLimit) * 10
                                                                      : nr::kBulletSizeOfRun);
  const FontRecord* font = fontSelection.fontIndex < fontList.fonts.size() ? &fontList.fonts[fontSelection.fontIndex] : nullptr;
  u32 ch = c >= 0xD800 && c <= 0xDFFF ? 0 : c;  // half a pair names no character
  std::u16string face = font ? font->FaceName() : std::u16string();
  bool symbolFace = false;
  if (font && font->Charset() == kSymbolCharset) {
    if (ch == 0) {
      face.clear();
    } else if ((ch >= 0xF020 && ch <= 0xF0FF) || ch < 0x100) {
      ch = Windows1252Table()[ch & 0xFF];
    }
  }
  if (!face.empty() && !EqualNoCaseAscii(face, kSymbolFace)) {
    if (ch == 0) ch = kMiddleDot;
  } else {
    symbolFace = !face.empty() && ch != 0;
    face = kSymbolFace;
    if (!symbolFace) ch = kMiddleDot;
  }
  // In "Symbol" the byte is the character itself, when it has one byte.
  if (symbolFace) rec.SetU8(ext::kBulletSymbol, ch < 0x100 ? ch : nr::kBulletByte);
  rec.SetU16(ext::kBulletChar, ch);
  rec.SetU16(ext::kBulletFont, TextId(assembly.names.Intern(face)));
}

void CImport::MoveListTextsToDocumentStrings() {
  for (const size_t at : {ext::kPrefixText, ext::kSuffixText, ext::kBulletFont}) {
    const size_t offset = para_format_record::kExtension + at;
    const u32 id = pendingParagraphFormat.U16(offset);
    if (id == 0) continue;
    const std::u16string text(assembly.names.GetString(id));
    pendingParagraphFormat.SetU16(offset, TextId(documentStrings.Intern(text)));
  }
}

void CImport::ResetNumberingCounters() {
  auto reset = [](NumLevel& v) {
    v.flags &= ~level_flag::kCounters;
    v.current = v.start;
    v.restartMarker = 0;
    v.override = nullptr;
  };
  for (AbstractNum& a : abstractNums) {
    for (NumLevel& v : a.levels) reset(v);
    a.depth = 0;
    a.flags &= ~abstract_flag::kUsed;
    a.overrides.fill(nullptr);
  }
  for (NumInstance& n : numInstances) {
    for (NumLevel& v : n.overrideLevels) reset(v);
    for (LevelOverride& o : n.overrides) o.flags &= ~override_flag::kStartApplied;
  }
  lastWritten.fill(LastWrittenLevel{});
}

void CImport::ResetNumberingContinuity() {
  for (ContinuitySet& set : continuity) set.fill(ContinuitySlot{});
}

}  // namespace qo
