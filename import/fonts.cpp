// Font records, their normalisation against the known fonts, the font list's lookups
// and the reader of the font table part (w:fonts).
#include "import/fonts.h"

#include <algorithm>
#include <cstring>

#include "foundation/errors.h"
#include "foundation/keywords.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/values.h"
#include "markup/corenames.h"

namespace qo {

namespace {

using keyword_detail::FoldAscii;

// Charsets kept as given; 78 (Mac Japanese) is taken as 128 and given too.
constexpr u8 kGivenCharsets[] = {1, 2, 77, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238};
constexpr u8 kMacJapaneseCharset = 78;
constexpr u8 kShiftJisCharset = 128;
constexpr u8 kCyrillicCharset = 204;

// <0, 0 or >0, ASCII case ignored, over the 16-bit units.
int CompareFolded(std::u16string_view a, std::u16string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = FoldAscii(a[i]);
    const char16_t y = FoldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With equal common parts the shorter text sorts first, so "Courier" comes before "Courier New".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Up to the first NUL of a fixed field.
std::u16string_view FieldText(const char16_t* units, size_t n) {
  // The bound n ends the scan when the field is full and holds no NUL.
  size_t len = 0;
  while (len < n && units[len] != 0) ++len;
  return {units, len};
}

// Cuts both sides to 32 units first, so texts that differ only after that count as equal.
bool EqualFolded32(std::u16string_view a, std::u16string_view b) {
  if (a.size() > font_record::kNameUnits) a = a.substr(0, font_record::kNameUnits);
  if (b.size() > font_record::kNameUnits) b = b.substr(0, font_record::kNameUnits);
  return CompareFolded(a, b) == 0;
}

bool IsDigit1To9(char16_t c) { return c >= u'1' && c <= u'9'; }

}  // namespace


// Builds a new string because the name lies inside head at byte offsets: unit 3 is read at 66 + 6
// = 72.
std::u16string FontRecord::FaceName() const {
  std::u16string out;
  for (size_t i = 0; i < font_record::kNameUnits; ++i) {
    const char16_t c = head.U16(font_record::kFaceName + 2 * i);
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

// The view points into this record: it goes stale when altName is rewritten or the record is
// moved, as happens when the font list grows.
std::u16string_view FontRecord::AltName() const { return FieldText(altName, font_record::kNameUnits); }

void FontRecord::SetFaceName(std::u16string_view name) {
  // Every unit is written, so no tail of a longer earlier name survives. The test i + 1 < 32 keeps
  // the last unit zero: of a 40-unit name, 31 are stored and the terminator stays.
  for (size_t i = 0; i < font_record::kNameUnits; ++i) {
    head.SetU16(font_record::kFaceName + 2 * i, i + 1 < font_record::kNameUnits && i < name.size() ? name[i] : 0);
  }
}

void FontRecord::SetAltName(std::u16string_view name) {
  for (size_t i = 0; i < font_record::kNameUnits; ++i) {
    altName[i] = i + 1 < font_record::kNameUnits && i < name.size() ? name[i] : 0;
  }
}

bool FontRecord::HasName(std::u16string_view name) const {
  // A stored name has at most 31 characters, so a longer one is refused here and not cut to fit by
  // EqualFolded32.
  if (name.size() >= font_record::kNameUnits) return false;
  if (EqualFolded32(name, FaceName())) return true;
  const std::u16string_view alt = AltName();
  // Without the empty test an empty name would match each record that has no alternate spelling.
  return !alt.empty() && EqualFolded32(name, alt);
}

bool FontRecord::HasNameChars(const char16_t* name) const {
  if (name == nullptr) return false;
  // At most 32 units are looked at; with no NUL among them the text is 32 long and HasName refuses
  // it.
  return HasName(FieldText(name, font_record::kNameUnits));
}

FontRecord NewFontRecord(HDC dc) {
  FontRecord rec;
  rec.SetHeight(kCreatedFontHeight);
  rec.SetWeight(kCreatedFontWeight);
  rec.SetQuality(kProofQuality);
  rec.dc = dc;
  rec.scriptIndex = -1;
  // script is exactly four bytes with no room for a terminator, so it must not be used as a C
  // string.
  std::memcpy(rec.script, "Zzzz", 4);
  return rec;
}

i32 FindKnownFont(std::u16string_view face) {
  // Rows in table order stand for a search by halves, which could step past
  // "Wingdings" for "Wingdings2" (a digit sorts after the "-" of "Wingdings-Regular").
  for (size_t i = 0; i < std::size(KnownFontTable); ++i) {
    const KnownFont& row = KnownFontTable[i];
    const std::u16string_view name(row.name);
    // A prefix row compares as many units as its own name has: "ZvFntB12" is cut to "ZvFntB" and
    // matches. A face shorter than the row is compared whole and fails.
    const std::u16string_view compared = row.prefix && face.size() > name.size() ? face.substr(0, name.size()) : face;
    if (CompareFolded(compared, name) != 0) continue;
    // A row with flags 6 needs the number test below. Plain "Wingdings" fails it and ends as -1,
    // while "Wingdings-Regular" goes on to its own row.
    if (row.flags != 6) return static_cast<i32>(i);
    // Only "Wingdings" with a number after it, at once or after one space.
    const std::u16string_view rest = face.substr(name.size());
    if ((!rest.empty() && IsDigit1To9(rest[0])) || (rest.size() >= 2 && rest[0] == u' ' && IsDigit1To9(rest[1]))) {
      return static_cast<i32>(i);
    }
  }
  return -1;
}

// Works in two steps: the charset is first reduced to c, with given telling whether it was a
// listed one, then the known font's rule decides what is stored. An unlisted charset such as 200
// becomes 0 and not given. A record without a face name returns before the charset is written and
// keeps the one it had.
void NormalizeFontRecord(FontRecord& rec, char16_t* altName, bool keepJapaneseCharset) {
  // Clears the field ahead of the early returns, so no spelling from an earlier name remains.
  // altName must have room for all 32 units.
  if (altName) std::memset(altName, 0, sizeof(rec.altName));
  u8 c = rec.Charset();
  bool given = false;
  if (c == kMacJapaneseCharset) {
    c = kShiftJisCharset;
    given = true;
  } else if (c != 0) {
    given = std::find(std::begin(kGivenCharsets), std::end(kGivenCharsets), c) != std::end(kGivenCharsets);
    if (!given) c = 0;
  }
  // 900 is the top of the Windows weight scale, and 0 leaves the weight open.
  if (rec.Weight() > 900) rec.SetWeight(0);
  const std::u16string face = rec.FaceName();
  if (face.empty()) return;
  const i32 row = FindKnownFont(face);
  if (row < 0) {
    rec.SetCharset(c);
    return;
  }
  const KnownFont& known = KnownFontTable[row];
  auto symbolRule = [&](u8 pitchBit) {
    // A given charset of 2 or more is kept, so 204 stays 204; 0 and 1 become SYMBOL_CHARSET, which
    // is 2.
    rec.SetCharset(given && c >= 2 ? c : SYMBOL_CHARSET);
    const u8 pf = rec.PitchAndFamily();
    // The pitch is added when bits 0, 1 and 3 are all clear: 0x10 with the variable bit becomes
    // 0x12, while 0x11 stays.
    if ((pf & 0x0B) == 0) rec.SetPitchAndFamily(pf | pitchBit);
  };
  switch (known.rule) {
    case KnownFontRule::kSymbol: symbolRule(kPitchVariable); break;
    case KnownFontRule::kFixedPitch: symbolRule(kPitchFixed); break;
    case KnownFontRule::kCourier:
      // Replaces the whole byte, so any pitch bits that were read are dropped.
      rec.SetPitchAndFamily(FF_MODERN);
      rec.SetCharset(c);
      break;
    case KnownFontRule::kTimes:
      rec.SetPitchAndFamily(kTimesPitchAndFamily);
      rec.SetCharset(c);
      break;
    // Charset 78 has already become 128 above, so it ends as 0 here too.
    case KnownFontRule::kCourierNew: rec.SetCharset(c == kShiftJisCharset ? 0 : c); break;
    case KnownFontRule::kCyrillic: rec.SetCharset(given ? c : kCyrillicCharset); break;
    case KnownFontRule::kJapanese:
      // Both callers in the font list pass false, so there a Japanese font gets 128 whatever
      // charset was read.
      rec.SetCharset(keepJapaneseCharset ? c : kShiftJisCharset);
      if (altName) {
        const std::u16string_view other(known.other);
        // No terminator is copied; the clearing at the top of the function provides it.
        for (size_t i = 0; i < other.size(); ++i) altName[i] = other[i];
      }
      break;
    case KnownFontRule::kNumberedWingdings: {
      std::u16string renamed(known.other);
      // Takes from face what follows the nine units of "Wingdings": "wingdings 3" becomes
      // "Wingdings 3". The prefix match has ensured that face is at least that long.
      renamed.append(face, renamed.size(), std::u16string::npos);
      rec.SetFaceName(renamed);
      symbolRule(kPitchVariable);
      break;
    }
    case KnownFontRule::kRenamedSymbol:
      rec.SetFaceName(known.other);
      symbolRule(kPitchVariable);
      break;
  }
}

void QueryFontInfo(FontRecord& rec, FontService* service) {
  rec.queried = 1;
  const std::u16string face = rec.FaceName();
  if (face.empty() || service == nullptr) return;
  try {
    FontRequest request;
    request.faceName = face;
    request.height = rec.Height();
    request.weight = rec.Weight();
    request.italic = rec.head.U8(font_record::kItalic);
    request.charset = rec.Charset();
    request.pitchAndFamily = rec.PitchAndFamily();
    FontFace chosen;
    if (!service->Resolve(request, chosen)) return;
    // Another face means the font is not installed under this name.
    if (!rec.HasName(chosen.faceName)) return;
    if (service->HasGlyph(chosen, kBallotBox) && service->HasGlyph(chosen, kBallotBoxWithX)) {
      rec.hasCheckBoxGlyphs = 1;
    }
    // Reached when the installed face bears the record's name, and then replaces the signature
    // read from w:sig. For a font that is not installed, or when a glyph query throws, the
    // document's signature stays and signatureValid is not set.
    rec.signature = chosen.signature;
    const FONTSIGNATURE& s = rec.signature;
    const bool unicode = (s.fsUsb[0] | s.fsUsb[1] | s.fsUsb[2] | s.fsUsb[3]) != 0;
    rec.signatureValid = unicode && (s.fsCsb[0] | s.fsCsb[1]) != 0 ? 1 : 0;
  } catch (...) {
    // What could not be learnt stays unknown; the record is still usable.
  }
}

FontList::FontList(FontService* fontService, HDC deviceContext)
    : current(NewFontRecord(deviceContext)), service(fontService), dc(deviceContext) {
  // This is room and no limit: past ten entries the vector moves its records, so references into
  // fonts must not be kept across an add.
  fonts.reserve(10);
}

// Changes the caller's rec as well as storing it. Normalising comes first because the query asks
// by the name, charset and pitch that it settles. The returned count is also the 1-based position
// of the new entry, hence the callers that subtract 1.
u32 FontList::AddFontRecord(FontRecord& rec) {
  NormalizeFontRecord(rec, rec.altName, false);
  QueryFontInfo(rec, service);
  fonts.push_back(rec);
  return static_cast<u32>(fonts.size());
}

u32 FontList::FindOrAddFont(const char16_t* name, u32 length) {
  // A null name gives an empty text whatever the length says.
  std::u16string_view text = length != 0 || name == nullptr ? std::u16string_view(name, name ? length : 0)
                                                             : std::u16string_view(name);
  FontRecord rec = NewRecord();
  rec.SetFaceName(text);
  // The stored entries went through the same step, so the name must too: "Zapf Dingbats" has to
  // look for "ZapfDingbats".
  NormalizeFontRecord(rec, rec.altName, false);
  const std::u16string face = rec.FaceName();
  // alt points into rec and must not be used after AddFontRecord, which clears and refills that
  // field.
  const std::u16string_view alt = rec.AltName();
  i32 remembered = -1;
  for (size_t i = 0; i < fonts.size(); ++i) {
    const FontRecord& entry = fonts[i];
    const std::u16string entryFace = entry.FaceName();
    // The alternate spelling lets "MS Gothic" find an entry stored under its Japanese name, and
    // the reverse.
    if (!EqualFolded32(entryFace, face) && (alt.empty() || !EqualFolded32(entryFace, alt))) continue;
    if (entry.Charset() == SYMBOL_CHARSET || entry.Charset() == rec.Charset()) return static_cast<u32>(i + 1);
    // The first candidate, unless a later one has charset 0.
    if (remembered < 0 || (entry.Charset() == 0 && fonts[remembered].Charset() != 0)) remembered = static_cast<i32>(i);
  }
  // An entry of the same name but another charset, say 204 against 0, is reused rather than
  // doubled.
  if (remembered >= 0) return static_cast<u32>(remembered + 1);
  // Normalises rec a second time with the same result: "Wingdings-Regular" is by now "Wingdings"
  // with charset 2, which is a given charset and stays.
  return AddFontRecord(rec);
}

// Unlike FindOrAddFont, it compares the name as passed in, looks at the entries' alternate names
// and ignores the charset.
u32 FontList::FindFontByName(std::u16string_view name) {
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (fonts[i].HasName(name)) return static_cast<u32>(i);
  }
  FontRecord rec = NewRecord();
  rec.SetFaceName(name);
  return AddFontRecord(rec) - 1;
}

// Compares current as it stands, without normalising it. When nothing matches, AddFontRecord
// normalises current in place before the copy is stored.
u32 FontList::CurrentFontIndex() {
  const std::u16string face = current.FaceName();
  for (size_t i = 0; i < fonts.size(); ++i) {
    FontRecord& entry = fonts[i];
    if (!entry.HasName(face) || entry.Charset() != current.Charset()) continue;
    if (entry.PitchAndFamily() == 0) entry.SetPitchAndFamily(current.PitchAndFamily());
    return static_cast<u32>(i);
  }
  return AddFontRecord(current) - 1;
}

// Overwrites current, so it must not run while a font is being read into it. The default index
// stays right when the next lookup adds a font, since entries are appended at the end.
u32 FontList::SettleDefaultFonts() {
  current = NewRecord();
  current.SetFaceName(kDefaultFontName);
  current.SetPitchAndFamily(kTimesPitchAndFamily);
  defaultFontIndex = CurrentFontIndex();
  const u32 gothic = FindOrAddFont(kCheckBoxFontName);
  // Taken after the lookup, which may have moved the records; gothic is 1-based. Without the
  // glyphs the font stays in the list but is not recorded for check boxes.
  const FontRecord& entry = fonts[gothic - 1];
  checkBoxFont = entry.hasCheckBoxGlyphs ? gothic : 0;
  checkBoxCharset = entry.hasCheckBoxGlyphs ? entry.Charset() : 0;
  return defaultFontIndex;
}

// The font table part.

namespace {

constexpr i32 kRowFonts = static_cast<i32>(ElementRow(u"fonts"));
constexpr i32 kRowFont = static_cast<i32>(ElementRow(u"font"));
constexpr i32 kRowCharset = static_cast<i32>(ElementRow(u"charset"));
constexpr i32 kRowFamily = static_cast<i32>(ElementRow(u"family"));
constexpr i32 kRowPitch = static_cast<i32>(ElementRow(u"pitch"));
constexpr i32 kRowSig = static_cast<i32>(ElementRow(u"sig"));
constexpr i32 kAttrName = static_cast<i32>(AttributeRow(u"name"));
constexpr i32 kAttrCharacterSet = static_cast<i32>(AttributeRow(u"characterSet"));
// The order must match the fields array in OnFontChild, because the two are paired by index: four
// Unicode words, then two code-page words.
constexpr i32 kAttrSignature[6] = {
    static_cast<i32>(AttributeRow(u"usb0")), static_cast<i32>(AttributeRow(u"usb1")),
    static_cast<i32>(AttributeRow(u"usb2")), static_cast<i32>(AttributeRow(u"usb3")),
    static_cast<i32>(AttributeRow(u"csb0")), static_cast<i32>(AttributeRow(u"csb1")),
};

// The Windows family values lie in the upper four bits, so they can be joined to pitch bits with a
// plain or.
struct FamilyWord {
  std::u16string_view word;
  u8 family;
};
constexpr FamilyWord kFamilies[] = {
    {u"decorative", FF_DECORATIVE}, {u"modern", FF_MODERN}, {u"roman", FF_ROMAN},
    {u"script", FF_SCRIPT},         {u"swiss", FF_SWISS},
};

bool IsWordRow(i32 ns) { return ns == kWordStrict || ns == kWordTransitional; }

}  // namespace

FontTableReader::FontTableReader(FontList& fonts) : list(fonts) { CreateCaptureWriter(); }

// Resets the state of one parse, so a reader can be used again; fonts from a further part are
// added to the same list. The two frame stacks are enlarged when too small and never shrunk here.
void FontTableReader::Prepare() {
  rootSeen = false;
  pass = kFontTablePass;
  depth = 0;
  skipDepth = 0;
  if (handlerSlots.size() < kInitialFrameCount) handlerSlots.resize(kInitialFrameCount);
  if (frames.size() < kInitialFrameCount) frames.resize(kInitialFrameCount);
  InstallChildHandlers(AsChildHandler(&FontTableReader::OnFontsRoot), nullptr);
}

void FontTableReader::Read(const void* bytes, size_t size) {
  Prepare();
  ParseWithSaxReader(bytes, size);
}

void FontTableReader::Read(std::u16string_view xml) {
  Prepare();
  ParseWithSaxReader(xml);
}

bool FontTableReader::InWordNamespace() const { return IsWordRow(CurrentFrame().namespaceRow); }

void FontTableReader::OnFontsRoot() {
  // rootSeen lets a single w:fonts element open the part.
  if (rootSeen || CurrentFrame().elementRow != kRowFonts || !InWordNamespace()) return;
  rootSeen = true;
  eventFlags |= kEventRootAccepted;
  InstallChildHandlers(AsChildHandler(&FontTableReader::BeginFont),
                       static_cast<EndHandler>(&SaxReadingCore::RestoreParentHandler));
}

void FontTableReader::BeginFont() {
  if (CurrentFrame().elementRow != kRowFont || !InWordNamespace()) return;
  // list.current is the working record: the children fill it and EndFont stores it. Starting from
  // a new one keeps values of the previous font out.
  list.current = list.NewRecord();
  while (NextAttribute()) {
    if (attributeCursor.attributeRow == kAttrName && IsWordRow(attributeCursor.namespaceRow)) {
      list.current.SetFaceName(attributeCursor.value);
    }
  }
  if (list.current.FaceName().empty()) return;  // skipped with its children
  InstallChildHandlers(&FontTableReader::OnFontChild, &FontTableReader::EndFont);
}

void FontTableReader::OnFontChild() {
  const ElementFrame& frame = CurrentFrame();
  if (!IsWordRow(frame.namespaceRow)) return;
  FontRecord& rec = list.current;
  // Refers to the cursor itself, so it shows the attribute at which reading last stopped.
  const AttributeCursor& a = attributeCursor;
  if (frame.elementRow == kRowCharset) {
    while (NextAttribute()) {
      if (!IsWordRow(a.namespaceRow)) continue;
      if (a.attributeRow == kAttrCharacterSet) {
        i32 charset = 0;
        if (CharsetNameToCharset(a.value, &charset)) rec.SetCharset(static_cast<u8>(charset));
      } else if (a.attributeRow == kAttrVal && frame.namespaceRow == kWordTransitional) {
        // val is tried as hexadecimal first: "80" gives 128 and ends the loop, so a later
        // characterSet cannot replace it. Text that ParseHex refuses goes to ParseWideInt, and the
        // loop goes on.
        u32 hex = 0;
        if (ParseHex(a.value, &hex, 2)) {
          rec.SetCharset(static_cast<u8>(hex));
          break;
        }
        rec.SetCharset(static_cast<u8>(ParseWideInt(a.value.c_str(), false)));
      }
    }
  } else if (frame.elementRow == kRowFamily) {
    if (!HasWordValAttribute()) return;
    for (const FamilyWord& f : kFamilies) {
      // Keeps the pitch bits and replaces the family: 0x02 with "roman" becomes 0x12. An unknown
      // word changes nothing.
      if (a.value == f.word) rec.SetPitchAndFamily((rec.PitchAndFamily() & 0x0B) | f.family);
    }
  } else if (frame.elementRow == kRowPitch) {
    if (!HasWordValAttribute()) return;
    // Keeps the family, so w:family and w:pitch may come in either order: 0x31 with "variable"
    // becomes 0x32.
    const u8 others = rec.PitchAndFamily() & ~kPitchMask;
    if (a.value == u"default") rec.SetPitchAndFamily(others);
    if (a.value == u"fixed") rec.SetPitchAndFamily(others | kPitchFixed);
    if (a.value == u"variable") rec.SetPitchAndFamily(others | kPitchVariable);
  } else if (frame.elementRow == kRowSig) {
    // The values go straight into list.current; a word that is absent keeps the zero of the new
    // record.
    u32* fields[6] = {&rec.signature.fsUsb[0], &rec.signature.fsUsb[1], &rec.signature.fsUsb[2],
                      &rec.signature.fsUsb[3], &rec.signature.fsCsb[0], &rec.signature.fsCsb[1]};
    while (NextAttribute()) {
      if (!IsWordRow(a.namespaceRow)) continue;
      for (size_t i = 0; i < 6; ++i) {
        if (a.attributeRow == kAttrSignature[i]) ParseHex(a.value, fields[i], 8);
      }
    }
  }
}

// Waits for the end of w:font because normalising weighs the charset and pitch from the children
// together with the name.
void FontTableReader::EndFont(u32) { list.AddFontRecord(list.current); }

}  // namespace qo
