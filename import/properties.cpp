// Reads the core and extended properties parts (and, when the caller asks for them,
// the custom properties part): the property strings, the title, the hyperlink base and
// the producer version that selects the compatibility behaviour.
#include "foundation/errors.h"
#include "import/import.h"

namespace qo {

namespace {

// Parses up to three parts in turn, each with its own root handler that accepts or ignores the
// root element. A property's start handler sets its bit in propertyFlags and calls
// CollectTextInto; the end handler then moves the gathered text into propertyStrings, and whatever
// needs the finished text runs after that. Dates are parsed when the core root closes, and the
// application's text goes on to TakeProducerVersion. PropertyStringsText later packs the results
// into one string and relies on the bits and dates left by the parse.
constexpr u32 kCorePropertiesPass = 10;
constexpr u32 kAppPropertiesPass = 11;
constexpr u32 kCustomPropertiesPass = 12;

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

constexpr i32 kNsCore = static_cast<i32>(kNsCoreProperties);
constexpr i32 kNsDcElements = static_cast<i32>(kNsDc);
constexpr i32 kNsTerms = static_cast<i32>(kNsDcTerms);
constexpr i32 kNsSchemaInstance = static_cast<i32>(kNsXsi);

bool IsExtendedNs(i32 ns) {
  return ns == static_cast<i32>(kNsExtendedProperties) || ns == static_cast<i32>(kNsStrictExtendedProperties);
}

// The application property names a version only after this prefix, blank included.
constexpr std::u16string_view kProducerPrefix = u"ZV_ZEL ";
constexpr std::u16string_view kW3CDTFType = u"W3CDTF";

// Thresholds below which a version from the settings is not taken, and below which
// compatibility flag A goes.
constexpr u32 kSettingsMinMajor = 24, kSettingsMinBuild = 310;
constexpr u32 kCurrentSpacingMajor = 28, kCurrentSpacingBuild = 400;
constexpr std::array<u32, 4> kOldTableLayoutVersion = {14, 0, 100, 500};

// Strips U+0020 alone, so tabs and line breaks stay. The result is a view into the caller's text
// and must not outlive it.
std::u16string_view TrimSpaces(std::u16string_view t) {
  while (!t.empty() && t.front() == u' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == u' ') t.remove_suffix(1);
  return t;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

bool ParseProducerVersion(std::u16string_view text, std::array<u32, 4>& out) {
  out.fill(0);
  size_t at = 0;
  for (u32 n = 0; n < 4; ++n) {
    if (at == text.size() || !IsDigit(text[at])) return false;
    u64 v = 0;
    while (at < text.size() && IsDigit(text[at])) {
      v = v * 10 + static_cast<u64>(text[at++] - u'0');
      // Saturates instead of wrapping. Since v is at most 0xFFFFFFFF before each step, v * 10 + 9
      // still fits in 64 bits.
      if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
    }
    out[n] = static_cast<u32>(v);
    if (n == 3) break;  // what follows the fourth number is not read
    if (at == text.size() || text[at] != u'.') return false;
    if (++at == text.size()) break;  // the numbers not read stay 0
  }
  return true;
}

void CImport::LoadDocumentProperties() {
  CheckNoParse();
  struct Step {
    u32 entry;
    u32 pass;
    ChildHandler root;
  };
  const Step steps[] = {
      {part_entry::kCoreProperties, kCorePropertiesPass, AsChildHandler(&CImport::OnCorePropertiesRoot)},
      {part_entry::kExtendedProperties, kAppPropertiesPass, AsChildHandler(&CImport::OnAppPropertiesRoot)},
      {part_entry::kCustomProperties, kCustomPropertiesPass, AsChildHandler(&CImport::OnCustomPropertiesRoot)},
  };
  for (const Step& s : steps) {
    // Without the caller's request the custom part is not even opened.
    if (s.entry == part_entry::kCustomProperties && !(settingsFlags & ZV_FS_WANT_CUSTOM_PROPERTIES)) continue;
    const PartEntry& entry = parts[s.entry];
    Part part;
    // A part that has no name or cannot be opened is skipped, and its properties keep their state.
    if (entry.name.empty() || !OpenPart(entry.name, part)) continue;
    std::vector<u8> xml;
    ReadPartBytes(part, xml);
    ParsePart(xml, s.pass, s.root);
  }
}

void CImport::OnCorePropertiesRoot() {
  const ElementFrame& f = CurrentFrame();
  if (f.namespaceRow != kNsCore || f.elementRow != Row(u"coreProperties")) return;
  eventFlags |= kEventRootAccepted;
  InstallChildHandlers(AsChildHandler(&CImport::OnCoreProperty), AsEndHandler(&CImport::EndCoreProperties));
}

void CImport::OnCoreProperty() {
  using namespace property_string;
  const ElementFrame& f = CurrentFrame();
  u32 index = kCount;
  if (f.namespaceRow == kNsDcElements && f.elementRow == Row(u"creator")) index = kCreator;
  if (f.namespaceRow == kNsDcElements && f.elementRow == Row(u"subject")) index = kSubject;
  if (f.namespaceRow == kNsCore && f.elementRow == Row(u"keywords")) index = kKeywords;
  // The title has its own end handler because its text also goes into the document data.
  if (f.namespaceRow == kNsDcElements && f.elementRow == Row(u"title")) {
    propertyFlags |= Bit(kTitle);
    CollectTextInto(propertyStrings[kTitle]);
    InstallChildHandlers(nullptr, AsEndHandler(&CImport::EndTitle));
    return;
  }
  if (f.namespaceRow == kNsTerms && (f.elementRow == Row(u"created") || f.elementRow == Row(u"modified"))) {
    // Only a date typed as dcterms:W3CDTF, the prefix resolved where it is used.
    bool typed = false;
    while (NextAttribute()) {
      if (attributeCursor.namespaceRow != kNsSchemaInstance || attributeCursor.attributeRow != Attr(u"type")) continue;
      size_t colon = 0;
      // The namespace test runs first and fills in colon, which substr then needs. For
      // "dcterms:W3CDTF" colon is 7, and the text from 8 on is the type name.
      typed = ResolveQualifiedValue(colon) == kNsTerms &&
              std::u16string_view(attributeCursor.value).substr(colon + 1) == kW3CDTFType;
    }
    if (!typed) return;
    index = f.elementRow == Row(u"created") ? kCreated : kModified;
  }
  if (index == kCount) return;
  // The bit is set at the start tag, so an empty element counts as present with an empty string.
  // If the element is repeated, CollectTextInto clears the earlier text and the last one stays.
  propertyFlags |= Bit(index);
  CollectTextInto(propertyStrings[index]);
  InstallChildHandlers(nullptr, AsEndHandler(&CImport::EndCollectedText));
}

// Turns the collected date texts into createdDate and modifiedDate. A text that does not parse
// loses both its bit and its string, so PropertyStringsText formats a date just when its parse
// succeeded.
void CImport::EndCoreProperties(u32) {
  using namespace property_string;
  for (const u32 index : {kCreated, kModified}) {
    if (!(propertyFlags & Bit(index))) continue;
    W3CDTFDate& date = index == kCreated ? createdDate : modifiedDate;
    if (!ParseW3CDTF(date, propertyStrings[index], 0)) {
      propertyFlags &= ~Bit(index);
      propertyStrings[index].clear();
    }
  }
}

void CImport::OnAppPropertiesRoot() {
  const ElementFrame& f = CurrentFrame();
  if (!IsExtendedNs(f.namespaceRow) || f.elementRow != Row(u"Properties")) return;
  eventFlags |= kEventRootAccepted;
  InstallChildHandlers(AsChildHandler(&CImport::OnAppProperty), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnAppProperty() {
  using namespace property_string;
  const ElementFrame& f = CurrentFrame();
  if (!IsExtendedNs(f.namespaceRow)) return;
  if (f.elementRow == Row(u"Application")) {
    propertyFlags |= Bit(kApplication);
    CollectTextInto(propertyStrings[kApplication]);
    InstallChildHandlers(nullptr, AsEndHandler(&CImport::EndApplication));
  } else if (f.elementRow == Row(u"HyperlinkBase")) {
    propertyFlags |= Bit(kHyperlinkBase);
    CollectTextInto(propertyStrings[kHyperlinkBase]);
    InstallChildHandlers(nullptr, AsEndHandler(&CImport::EndCollectedText));
  }
}

// Starts one collection at a time: collectTarget and collectedText are shared, so an end handler
// must finish this one before the next begins. The target has to stay in place until then.
void CImport::CollectTextInto(std::u16string& target) {
  target.clear();
  collectTarget = &target;
  collectedText.clear();
  textHandler = AsTextHandler(&CImport::AppendCollectedText);
}

void CImport::EndCollectedText(u32) {
  if (collectTarget) *collectTarget = std::move(collectedText);
  collectTarget = nullptr;
  // A moved-from string has no specified content, so it is cleared before it is used again.
  collectedText.clear();
  ClearTextHandler();
}

void CImport::EndTitle(u32 depth) {
  // Must come first: until it has run, the title string is still empty and the text sits in
  // collectedText.
  EndCollectedText(depth);
  assembly.docData.SetApplicationName(propertyStrings[property_string::kTitle]);
}

void CImport::EndApplication(u32 depth) {
  EndCollectedText(depth);
  TakeProducerVersion(propertyStrings[property_string::kApplication], false);
}

void CImport::TakeProducerVersion(const std::u16string& text, bool fromSettings) {
  // The properties come before the settings: the application's version wins.
  if (importFlags & import_flag::kProducerVersionTaken) return;
  std::u16string_view t = TrimSpaces(text);
  if (t.empty()) return;
  if (!fromSettings) {
    if (t.size() <= kProducerPrefix.size() || t.substr(0, kProducerPrefix.size()) != kProducerPrefix) return;
    t.remove_prefix(kProducerPrefix.size());
  }
  std::array<u32, 4> v{};
  const bool wellFormed = ParseProducerVersion(t, v);
  if (wellFormed && fromSettings && (v[0] < kSettingsMinMajor || v[2] < kSettingsMinBuild)) return;
  // Set for a malformed text too: the version then becomes all zeros, the compatibility flags stay
  // as they are, and a later call changes nothing.
  importFlags |= import_flag::kProducerVersionTaken;
  if (!wellFormed) {
    producerVersion.fill(0);
    return;
  }
  producerVersion = v;
  if (v[0] < kCurrentSpacingMajor || v[2] < kCurrentSpacingBuild) importFlags &= ~import_flag::kCompatibilityA;
  if (v == kOldTableLayoutVersion) importFlags &= ~import_flag::kCompatibilityB;
}

// Writes the strings in index order, each closed by a zero, with one more zero at the end. An
// absent property leaves an empty string, so positions stay fixed and a reader must count entries,
// not stop at the first empty one. Keywords "a,b" come out with a tab in place of the comma.
std::u16string CImport::PropertyStringsText() const {
  using namespace property_string;
  std::u16string out;
  for (u32 index = 0; index < kHandedOut; ++index) {
    std::u16string s;
    const bool present = (propertyFlags & Bit(index)) != 0;
    if (present && (index == kCreated || index == kModified)) {
      FormatW3CDTF(index == kCreated ? createdDate : modifiedDate, s, kW3CDTFSecondsNoZone);
    } else if (present) {
      s = propertyStrings[index];
      if (index == kKeywords) {
        for (char16_t& c : s) {
          if (c == u',') c = u'\t';
        }
      }
    }
    out += s;
    out.push_back(0);
  }
  out.push_back(0);
  return out;
}

}  // namespace qo
