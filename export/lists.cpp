// The list table: each numbered or bulleted paragraph, and each paragraph style with
// list attributes, gets a w:num and a level; equal levels share a definition, a free
// level of a running list is filled, and a differing level becomes an instance override.
#include <algorithm>
#include <cstring>

#include "export/exporter.h"
#include "foundation/codepages.h"
#include "platform/bytes.h"

namespace qo {

namespace {

namespace ext = host_para_format_ext;

// Gives the current list request a w:num id and a level. RegisterListParagraph has ReadListLevel
// build a ListLevel, completes its font, texts and number, and hands it to a short-lived
// ListResolver, which looks through the tables on the root exporter for a level that
// ListLevelsMatch accepts and adds to them when none fits. Counters carry state between
// paragraphs: the number and the numId that run at a level, and where a list must start afresh.
// The numIds are read while resolving and updated afterwards, so the order of the steps matters.
constexpr u16 kKindBullet = 2;
constexpr u16 kKindDecimal = 3;
constexpr u16 kKindLast = 7;
constexpr u16 kHostLevels = 9;
constexpr u16 kListFlagRestart = 0x1;
constexpr u16 kListFlagOutline = 0x8;
constexpr char16_t kDefaultBullet = 0xF0B7;
constexpr char16_t kSymbolBase = 0xF000;
constexpr i32 kDefaultSizeHalfPoints = 24;
constexpr i32 kIndentStep = 360;  // twips per level of a default level
constexpr u8 kSuffixTab = 9;
constexpr u16 kBoldWeight = 700;
constexpr u8 kUnderlineBits = 0x7;
constexpr u8 kSymbolCharset = 2;
constexpr u32 kDotTextId = 1;  // "." in listTexts
constexpr size_t kOverrideSlots = kListLevels;

// The running counters are indexed by level and kind, and a numbered kind goes up to 7, so fewer
// than eight columns would be read past their end.
static_assert(kListKinds > kKindLast, "the counters hold a column per list kind");

const u8* Attributes(const ListLevel& l) { return l.paragraphFormat.data() + para_format_record::kExtension; }
u8 NumberSuffix(const ListLevel& l) { return Attributes(l)[ext::kCharAfterNumber]; }
i16 Indent(const ListLevel& l, size_t at) { return LoadI16(l.paragraphFormat.data() + at); }
u8 CharByte(const ListLevel& l, size_t at) { return l.charFormat ? l.charFormat[at] : 0; }
// Weights compare as bold or not: 700 and 900 match, while 400 and 700 differ.
bool IsBold(const ListLevel& l) { return l.charFormat && LoadU16(l.charFormat + host_char_format::kWeight) >= kBoldWeight; }
bool InUse(const ListLevel& l) { return l.flags & list_level::kInUse; }

// Levels 0..8 of a numbered definition before any paragraph uses them.
void InitNumberedListDefinition(ListDefinition& d) {
  for (u32 k = 0; k < kListLevels; ++k) {
    ListLevel& l = d.levels[k];
    // The reset leaves kInUse off, so ListLevelsMatch rejects the default and Numbered may put a
    // paragraph's own level in its place.
    l = ListLevel{};
    l.kind = kKindDecimal;
    l.level = k;
    l.start = 1;
    l.suffixId = kDotTextId;
    l.leftIndent = kIndentStep * static_cast<i32>(k + 1);
    l.firstIndent = -kIndentStep;
  }
}

// The override of an instance at a level, when it has one in use.
ListLevel* OverrideAt(ListInstance& instance, u32 level) {
  // The vector stays empty until a first override is stored, so its size is tested before
  // indexing.
  if (instance.overrides.size() < kOverrideSlots || !InUse(instance.overrides[level])) return nullptr;
  return &instance.overrides[level];
}

// Steps that choose the numId of a level read from a request.
class ListResolver {
 public:
  ListResolver(CExport& owner, ListLevel& read, ListCounterBlock& block)
      : exporter(owner), root(*owner.root), level(read), counters(block) {}

  // A new definition with its first instance; continued is the list whose outer levels
  // the new one carries on (a body paragraph below the outer level of a running list).
  u32 NewDefinition(const ListDefinition* continued) {
    // Built as a local and pushed last: continued points into listDefinitions, and push_back may
    // move that storage.
    ListDefinition d;
    if (level.kind == kKindBullet) InitBulletListDefinition(d, exporter.symbolFontIndex);
    else InitNumberedListDefinition(d);
    if (level.flags & list_level::kOutline) d.flags |= list_definition::kCumulative | list_definition::kMultilevel;
    else if (level.level != 0) d.flags |= list_definition::kMultilevel;
    if (continued) {
      // Outer levels are copied with the number they have reached, so an outer list standing at 4
      // gets start 4 here. A counter still at 0 gives 1.
      for (u32 j = 0; j < level.level; ++j) {
        d.levels[j] = continued->levels[j];
        d.levels[j].start = std::max<u32>(1, counters.running[j][d.levels[j].kind % kListKinds]);
      }
    }
    d.levels[level.level] = level;
    ListInstance instance;
    // Ids are 1-based: with four definitions stored the new one is 5, computed before it is
    // pushed. numId is read after its own push and needs no addition.
    instance.definition = static_cast<u32>(root.listDefinitions.size() + 1);
    root.listInstances.push_back(std::move(instance));
    const u32 numId = static_cast<u32>(root.listInstances.size());
    d.firstNumId = d.lastNumId = numId;
    if (level.flags & list_level::kFromStyle) d.flags |= list_definition::kStyleOwned;
    root.listDefinitions.push_back(d);
    if (level.flags & list_level::kFromStyle) root.styleListCount = static_cast<u32>(root.listDefinitions.size());
    return numId;
  }

  bool FromStyle() const { return level.flags & list_level::kFromStyle; }
  // Style-owned definitions come first; body paragraphs only join those after them.
  bool HasBodyDefinitions() const { return root.listDefinitions.size() > root.styleListCount; }

  // Takes the first body definition whose level looks the same. Failing that, the level goes into
  // the first bullet definition with this level unused, and otherwise into a new one. Bullets take
  // no overrides, so the definition's first instance is returned.
  u32 Bullet() {
    if (FromStyle() || !HasBodyDefinitions()) return NewDefinition(nullptr);
    size_t free = root.listDefinitions.size();
    for (size_t i = root.styleListCount; i < root.listDefinitions.size(); ++i) {
      ListDefinition& d = root.listDefinitions[i];
      if (!(d.flags & list_definition::kBullet)) continue;
      const ListLevel& l = d.levels[level.level];
      if (InUse(l)) {
        if (ListLevelsMatch(level, l)) return d.firstNumId;
      } else if (free == root.listDefinitions.size()) {
        // Remembered rather than filled at once, since a later definition may still hold an exact
        // match.
        free = i;
      }
    }
    if (free == root.listDefinitions.size()) return NewDefinition(nullptr);
    ListDefinition& d = root.listDefinitions[free];
    if (level.level != 0) d.flags |= list_definition::kMultilevel;
    d.levels[level.level] = level;
    return d.firstNumId;
  }

  u32 Numbered() {
    // The list last seen at this level; 0 means none is running. A style's level does not join a
    // running list.
    const u32 n = counters.numIds[level.level];
    const bool running = n != 0 && n <= root.listInstances.size() && !FromStyle();
    const ListDefinition* continued = nullptr;
    if (running && level.level != 0) continued = &root.listDefinitions.at(root.listInstances[n - 1].definition - 1);
    // A marked level was skipped on the way down; it opens a new definition even though numIds
    // names a running list.
    if (!running || !HasBodyDefinitions() || (level.flags & list_level::kRestart) || counters.restartMarks[level.level])
      return NewDefinition(continued);

    const u32 definition = root.listInstances[n - 1].definition;
    ListDefinition& d = root.listDefinitions.at(definition - 1);
    ListLevel& l = d.levels[level.level];
    if (!InUse(l)) {
      if (level.level != 0) d.flags |= list_definition::kMultilevel;
      l = level;
      return d.firstNumId;
    }
    // An override in use hides the definition's level, so it is compared in its stead. If it
    // differs but the definition's level fits, the first instance serves: the search for a taker
    // starts after firstNumId, so that instance carries no override.
    const ListLevel* own = OverrideAt(root.listInstances[n - 1], level.level);
    if (own ? ListLevelsMatch(level, *own) : ListLevelsMatch(level, l)) return n;
    if (own && ListLevelsMatch(level, l)) return d.firstNumId;
    if (l.kind != level.kind) return NewDefinition(continued);

    // The same kind drawn otherwise: an instance of the definition overrides the level.
    level.start = l.start;
    u32 freeId = 0;
    // Instances of different definitions share one table, so ids between first and last may belong
    // to another list; hence the definition test. A matching override is reused, and the lowest id
    // with this level free is kept as fallback.
    for (u32 id = d.firstNumId + 1; id <= d.lastNumId && id <= root.listInstances.size(); ++id) {
      ListInstance& other = root.listInstances[id - 1];
      if (other.definition != definition) continue;
      if (const ListLevel* o = OverrideAt(other, level.level)) {
        if (ListLevelsMatch(level, *o)) return id;
      } else if (freeId == 0) {
        freeId = id;
      }
    }
    if (freeId == 0) {
      ListInstance added;
      added.definition = definition;
      root.listInstances.push_back(std::move(added));
      freeId = static_cast<u32>(root.listInstances.size());
      d.lastNumId = freeId;
    }
    // Looked up after the push, which may have moved the instances. The reference d stays valid,
    // as the definitions were not touched.
    ListInstance& taker = root.listInstances[freeId - 1];
    taker.overrides.resize(kOverrideSlots);
    taker.overrides[level.level] = level;
    ++taker.overrideCount;
    return freeId;
  }

 private:
  CExport& exporter;
  CExport& root;  // holds the tables the exporters share
  ListLevel& level;
  ListCounterBlock& counters;
};

}  // namespace

// Leaves out untouched when the format is missing or the kind is refused. The paragraph format is
// copied into the level, but the character formats stay pointers into the request's data, which
// must outlive their use through the level.
bool ReadListLevel(ListLevel& out, const ListRequest& request, u32 defaultBulletFont) {
  if (!request.paragraphFormat) return false;
  const u8* a = request.paragraphFormat + para_format_record::kExtension;
  const u16 kind = LoadU16(a + ext::kListKind);
  if (kind < kKindBullet || kind > kKindLast) return false;

  out = ListLevel{};
  out.ownerStyle = request.ownerStyle;
  std::memcpy(out.paragraphFormat.data(), request.paragraphFormat, para_format_record::kSize);
  out.charFormat = request.charFormat;
  out.charFormatExtension = request.charFormatExtension;
  out.styleIndex = request.styleIndex;
  out.fontIndex = request.fontIndex;
  out.colour = request.colour;
  out.shading = request.shading;
  // Heights are negative twips; the size is in half-points.
  const i32 h = request.charFormat ? LoadI16(request.charFormat + host_char_format::kHeight) : 0;
  // Ten twips make a half-point, rounded to nearest: -240 gives 245 / 10 = 24 and -234 gives 239 /
  // 10 = 23. A height of 0 or above, or a missing format, gives the default of 24.
  out.size = h < 0 ? std::max(1, (5 - h) / 10) : kDefaultSizeHalfPoints;
  if (request.ownerStyle) {
    out.flags |= list_level::kFromStyle;
    out.paragraphStyle = request.styleIndex;
  }
  out.kind = kind;
  if (kind == kKindBullet) {
    out.fontIndex = defaultBulletFont;
    out.flags |= list_level::kSymbolForm;
    const u8 symbol = a[ext::kBulletSymbol];
    // For a bullet, start holds a character code and not a number; symbol byte 0xA7 becomes
    // 0xF0A7.
    out.start = symbol ? kSymbolBase + symbol : kDefaultBullet;
    const i16 bulletSize = LoadI16(a + ext::kBulletSize);
    if (bulletSize > 0) out.size = std::max(1, (bulletSize + 5) / 10);
    if (LoadU16(a + ext::kBulletChar) && LoadU16(a + ext::kBulletFont)) out.flags |= list_level::kNamedFont;
  } else {
    const u16 listFlags = LoadU16(a + ext::kListFlags);
    if (listFlags & kListFlagRestart) out.flags |= list_level::kRestart;
    if (listFlags & kListFlagOutline) out.flags |= list_level::kOutline;
  }
  const u16 level = LoadU16(a + ext::kListLevel);
  // The stored level is 1-based: 1 to 9 become 0 to 8, and 0 also becomes 0. A deeper bullet is
  // held at level 8, while a deeper number is refused.
  if (level > kHostLevels) {
    if (kind != kKindBullet) return false;
    out.level = kListLevels - 1;
  } else {
    out.level = level == 0 ? 0 : level - 1u;
  }
  return true;
}

bool ListLevelsMatch(const ListLevel& a, const ListLevel& b) {
  if (!InUse(b) || a.level != b.level) return false;
  const u8 suffix = NumberSuffix(a);
  if (suffix != NumberSuffix(b)) return false;
  // A tab after the number stops at the indent, so the indents belong to the level.
  if (suffix == kSuffixTab && (Indent(a, host_para_format::kLeftIndent) != Indent(b, host_para_format::kLeftIndent) ||
                               Indent(a, host_para_format::kFirstLineIndent) !=
                                   Indent(b, host_para_format::kFirstLineIndent)))
    return false;
  if (a.colour != b.colour || a.shading != b.shading || IsBold(a) != IsBold(b)) return false;
  if (a.kind == kKindBullet)
    return b.kind == kKindBullet && a.start == b.start && a.fontIndex == b.fontIndex && a.size == b.size;
  // The start is left out for numbers, so the fifth paragraph of a list fits a level that began at
  // 1. Prefix and suffix compare by interned id.
  return a.kind == b.kind && a.size == b.size && a.prefixId == b.prefixId && a.suffixId == b.suffixId &&
         (CharByte(a, host_char_format::kItalic) != 0) == (CharByte(b, host_char_format::kItalic) != 0) &&
         (CharByte(a, host_char_format::kStrikeOut) != 0) == (CharByte(b, host_char_format::kStrikeOut) != 0) &&
         (CharByte(a, host_char_format::kUnderline) & kUnderlineBits) ==
             (CharByte(b, host_char_format::kUnderline) & kUnderlineBits);
}

void InitBulletListDefinition(ListDefinition& d, u32 fontIndex) {
  for (u32 k = 0; k < kListLevels; ++k) {
    ListLevel& l = d.levels[k];
    l = ListLevel{};
    l.kind = kKindBullet;
    l.level = k;
    l.start = kDefaultBullet;
    l.flags = list_level::kSymbolForm;
    l.fontIndex = fontIndex;
    l.leftIndent = kIndentStep * static_cast<i32>(k + 1);
    l.firstIndent = -kIndentStep;
  }
  d.flags |= list_definition::kBullet;
}

void CExport::RegisterListParagraph() {
  CExport& r = *root;
  ListLevel level;
  const bool read = ReadListLevel(level, listRequest, symbolFontIndex);
  const bool numbered = level.kind > kKindBullet;
  ListCounterBlock& counters = listCounters[(level.flags & list_level::kOutline) ? 1 : 0];
  u32 numId = 0;
  bool resolved = read;

  const u8* a = listRequest.paragraphFormat ? listRequest.paragraphFormat + para_format_record::kExtension : nullptr;
  if (resolved && (level.flags & list_level::kNamedFont)) {
    const u32 nameIndex = LoadU16(a + ext::kBulletFont);
    // The index is 1-based. Without a usable name the paragraph gets numId 0.
    if (nameIndex == 0 || !listNames || nameIndex > listNames->size()) {
      resolved = false;
    } else {
      const char16_t bullet = LoadU16(a + ext::kBulletChar);
      const u32 font = AddFont((*listNames)[nameIndex - 1], 0, 0, true);
      if (font >= 1 && font <= r.fontTable.entries.size()) {
        level.flags &= ~(list_level::kSymbolForm | list_level::kNamedFont);
        level.fontIndex = font;
        level.start = bullet;
        if (r.fontTable.entries[font - 1].charset == kSymbolCharset) {
          level.flags |= list_level::kSymbolForm;
          level.start = EncodeSymbolChar(bullet, 0);
        }
      }
      level.flags &= ~list_level::kNamedFont;
    }
  }

  if (resolved) {
    if (numbered) {
      // A text index beyond the name list leaves that text out.
      auto textId = [&](size_t indexAt, size_t charAt) -> u32 {
        // A nonzero index takes precedence over the single character, and characters 0 and 1 count
        // as no text. The ids must be set before the resolver runs, as ListLevelsMatch compares
        // them.
        const u32 index = LoadU16(a + indexAt);
        if (index != 0) return listNames && index <= listNames->size() ? r.listTexts.Intern((*listNames)[index - 1]) : 0;
        const char16_t ch = LoadU16(a + charAt);
        return ch >= 2 ? r.listTexts.Intern(std::u16string(1, ch)) : 0;
      };
      level.prefixId = textId(ext::kPrefixText, ext::kPrefixChar);
      level.suffixId = textId(ext::kSuffixText, ext::kSuffixChar);
      // Style levels do not count. For a paragraph, a running value of 3 gives start 4; on a
      // restart, or with nothing running, the host's start value is taken. Clearing the deeper
      // levels makes their next sublist begin afresh.
      if (!(level.flags & list_level::kFromStyle)) {
        u32& running = counters.running[level.level][level.kind];
        level.start = !(level.flags & list_level::kRestart) && running != 0 ? running + 1 : LoadU16(a + ext::kStartValue);
        running = level.start;
        for (u32 j = level.level + 1; j < kListLevels; ++j) counters.running[j].fill(0);
      }
    }
    // Set before resolving, because the resolver stores copies of the level and a copy without the
    // flag would look unused.
    level.flags |= list_level::kInUse;
    level.leftIndent = LoadI16(paragraphFormat.data() + host_para_format::kLeftIndent);
    level.firstIndent = LoadI16(paragraphFormat.data() + host_para_format::kFirstLineIndent);
    ListResolver resolver(*this, level, counters);
    numId = level.kind == kKindBullet ? resolver.Bullet() : resolver.Numbered();
  }

  paragraphNumId = numId;
  paragraphListLevel = level.level;
  // The style receives its id, and the counters are wiped so that body paragraphs do not continue
  // a style's list.
  if (listRequest.ownerStyle && level.ownerStyle) {
    listRequest.ownerStyle->numId = numId;
    listRequest.ownerStyle->ilvl = level.level;
    ResetListCounters();
    return;
  }
  // Bullets leave the counters alone, so a numbered list can run on after them.
  if (!numbered) return;
  // Clearing comes before marking. Going from level 0 to level 3 then marks 1 and 2, so a later
  // paragraph at level 1 opens a new definition.
  std::fill(counters.restartMarks.begin() + level.level, counters.restartMarks.end(), u8{0});
  // Levels skipped on the way down may not continue the list they would belong to.
  for (u32 j = counters.lastLevel + 1; j < level.level; ++j) counters.restartMarks[j] = 1;
  counters.lastLevel = level.level;
  // Deeper levels get the id as well, so a sublevel that follows finds this list running. An
  // unresolved number stores 0, which ends it.
  std::fill(counters.numIds.begin() + level.level, counters.numIds.end(), numId);
}

void CExport::ResetListCounters() { listCounters = ListCounters{}; }

void CExport::ResetListTexts() { listTexts.Reset(); }

}  // namespace qo
