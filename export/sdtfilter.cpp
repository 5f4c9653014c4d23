// Turns a stored control's w:sdt text into tokens: the text is loaded (well-formed, no
// DOCTYPE), and only the allow-listed names of its properties with checked values pass;
// the text itself is never copied into the output.
#include "export/sdtfilter.h"

#include <span>

#include "export/exporter.h"
#include "foundation/vocabulary/controlwords.h"
#include "foundation/vocabulary/runwords.h"
#include "foundation/vocabulary/shadingpatterns.h"
#include "foundation/vocabulary/vocabulary.h"
#include "foundation/vocabulary/wordtables.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// Rebuilds a stored control's properties as a token list by walking the parsed XML against
// constant rule tables. EncodeStoredSdt resets the exporter's state and has EncodeStoredText
// extract and load the text, then hand the property elements to EncodeSdtPr and EncodeSdtEndPr.
// These look up each child in a table and recurse through EncodeElement, while run formatting goes
// through EncodeRunProperties. Names without a rule are skipped, but a node that cannot be
// identified fails the whole control. Tokens are appended during the walk, so a failure leaves a
// partial list that EncodeStoredSdt throws away.
constexpr u32 kNoControlType = 0xFFFFFFFF;
static_assert(kSdtNoNamespace == kNoNamespace);  // the tokens' and the vocabulary's "no namespace"

// The namespace family of an allow-listed name: w, w14 or w15.
enum class Family : u8 { kW, kW14, kW15 };

// What an attribute's value must be to pass.
enum class Check : u8 {
  // Lets an empty value through as well.
  kAny,
  kNonEmpty,
  kOnOff,            // "0", "1", "false", "true"
  kOnOffNormalised,  // also "on" and "off", written "true" and "false"
  kWord,             // one of a keyword table's words
};

using WordFinder = i32 (*)(std::u16string_view);

// The words function is called for kWord without a null test, so a rule with that check has to
// name one.
struct AttributeRule {
  u32 row;
  Family family;
  Check check;
  WordFinder words;
};

// One entry of the allow list. The spans refer to the constant arrays below, which is why the
// lists of attributes and children are declared before the elements that use them.
struct ElementRule {
  u32 row;
  Family family;
  std::span<const AttributeRule> attributes;
  std::span<const ElementRule> children;  // empty: the stored children are not looked at
  bool controlType;                       // of w:sdtPr: only the first one passes
  bool runProperties;                     // w:rPr, through EncodeRunProperties
};

// Evaluated at compile time, so the rules hold row numbers and no names are looked up for the
// tables at run time.
consteval AttributeRule A(Family f, std::u16string_view name, Check check = Check::kAny, WordFinder words = nullptr) {
  return {AttributeRow(name), f, check, words};
}
consteval AttributeRule W(std::u16string_view name, Check check = Check::kAny, WordFinder words = nullptr) {
  return A(Family::kW, name, check, words);
}
// With the default arguments an element passes bare: its stored attributes and children are
// dropped.
consteval ElementRule E(Family f, std::u16string_view name, std::span<const AttributeRule> attributes = {},
                        std::span<const ElementRule> children = {}) {
  return {ElementRow(name), f, attributes, children, false, false};
}
// Marks the element as one that decides the control's type, which EncodeSdtPr lets through once
// per control.
consteval ElementRule Control(Family f, std::u16string_view name, std::span<const AttributeRule> attributes = {},
                              std::span<const ElementRule> children = {}) {
  return {ElementRow(name), f, attributes, children, true, false};
}
// Carries no lists of its own, because EncodeElement hands the node to EncodeRunProperties before
// it would look at them.
consteval ElementRule RunProperties() { return {ElementRow(u"rPr"), Family::kW, {}, {}, false, true}; }

constexpr Family kW = Family::kW;
constexpr Family kW14 = Family::kW14;
constexpr Family kW15 = Family::kW15;

// ---- Attribute lists

constexpr AttributeRule kVal[] = {W(u"val")};
// An empty value costs the attribute, not the element: the element is still written, just without
// w:val.
constexpr AttributeRule kValNonEmpty[] = {W(u"val", Check::kNonEmpty)};
// Stored "on" and "off" come out as "true" and "false"; "0" and "1" stay as they are.
constexpr AttributeRule kValOnOff[] = {W(u"val", Check::kOnOffNormalised)};
constexpr AttributeRule kValLock[] = {W(u"val", Check::kWord, FindLockWord)};
constexpr AttributeRule kValCalendar[] = {W(u"val", Check::kWord, FindCalendarType)};
constexpr AttributeRule kValDateMapping[] = {W(u"val", Check::kWord, FindDateMapping)};
constexpr AttributeRule kValTextEffect[] = {W(u"val", Check::kWord, FindTextEffect)};
constexpr AttributeRule kValEmphasis[] = {W(u"val", Check::kWord, FindEmphasisMark)};
constexpr AttributeRule kValHighlight[] = {W(u"val", Check::kWord, FindHighlight)};
constexpr AttributeRule kValVertAlign[] = {W(u"val", Check::kWord, FindVertAlign)};
constexpr AttributeRule kDataBinding[] = {W(u"prefixMappings"), W(u"xpath"), W(u"storeItemID")};
// Has the names of the list above, but its attributes are accepted and written in the w15
// namespace.
constexpr AttributeRule kDataBinding15[] = {A(kW15, u"prefixMappings"), A(kW15, u"xpath"), A(kW15, u"storeItemID")};
constexpr AttributeRule kAppearance15[] = {A(kW15, u"val", Check::kWord, FindAppearanceWord)};
constexpr AttributeRule kVal15OnOff[] = {A(kW15, u"val", Check::kOnOff)};
constexpr AttributeRule kVal15[] = {A(kW15, u"val")};
constexpr AttributeRule kVal14OnOff[] = {A(kW14, u"val", Check::kOnOff)};
constexpr AttributeRule kBoxState14[] = {A(kW14, u"val"), A(kW14, u"font")};
// Serves w:color in run properties and also w15:color in w:sdtPr, so the latter keeps its
// attributes in the w family.
constexpr AttributeRule kColor[] = {W(u"val"), W(u"themeColor"), W(u"themeTint"), W(u"themeShade")};
constexpr AttributeRule kLastValue[] = {W(u"lastValue")};
constexpr AttributeRule kListItem[] = {W(u"displayText"), W(u"value")};
constexpr AttributeRule kFullDate[] = {W(u"fullDate")};
constexpr AttributeRule kLanguage[] = {W(u"val"), W(u"eastAsia"), W(u"bidi")};
constexpr AttributeRule kFitText[] = {W(u"val"), W(u"id")};
constexpr AttributeRule kUnderline[] = {W(u"val", Check::kWord, FindUnderline), W(u"color"), W(u"themeColor"),
                                        W(u"themeTint"), W(u"themeShade")};
// Empty values are refused here, whereas kUnderline and kShading accept them for their colours.
constexpr AttributeRule kBorder[] = {
    W(u"val", Check::kWord, FindBorderStyle), W(u"color", Check::kNonEmpty),    W(u"themeColor", Check::kNonEmpty),
    W(u"themeTint", Check::kNonEmpty),        W(u"themeShade", Check::kNonEmpty), W(u"sz", Check::kNonEmpty),
    W(u"space", Check::kNonEmpty),            W(u"shadow", Check::kOnOffNormalised),
    W(u"frame", Check::kOnOffNormalised)};
constexpr AttributeRule kShading[] = {
    W(u"val", Check::kWord, FindShadingPattern), W(u"color"), W(u"fill"), W(u"themeColor"), W(u"themeTint"),
    W(u"themeShade"), W(u"themeFill"), W(u"themeFillTint"), W(u"themeFillShade")};
constexpr AttributeRule kFonts[] = {
    W(u"ascii", Check::kNonEmpty),  W(u"hAnsi", Check::kNonEmpty), W(u"eastAsia", Check::kNonEmpty),
    W(u"cs", Check::kNonEmpty),     W(u"asciiTheme", Check::kWord, FindThemeFont),
    W(u"hAnsiTheme", Check::kWord, FindThemeFont), W(u"eastAsiaTheme", Check::kWord, FindThemeFont),
    W(u"cstheme", Check::kWord, FindThemeFont)};
constexpr AttributeRule kEastAsianLayout[] = {
    W(u"id", Check::kNonEmpty), W(u"combine", Check::kOnOffNormalised), W(u"vert", Check::kOnOffNormalised),
    W(u"vertCompress", Check::kOnOffNormalised), W(u"combineBrackets", Check::kWord, FindCombineBrackets)};
constexpr AttributeRule kRevision[] = {W(u"id"), W(u"author"), W(u"date")};

// ---- Elements

constexpr ElementRule kPlaceholderChildren[] = {E(kW, u"docPart", kVal)};
constexpr ElementRule kListChildren[] = {E(kW, u"listItem", kListItem)};
constexpr ElementRule kDateChildren[] = {E(kW, u"lid", kVal), E(kW, u"dateFormat", kVal),
                                         E(kW, u"calendar", kValCalendar), E(kW, u"storeMappedDataAs", kValDateMapping)};
constexpr ElementRule kGalleryChildren[] = {E(kW, u"docPartGallery", kVal), E(kW, u"docPartCategory", kVal),
                                            E(kW, u"docPartUnique")};
constexpr ElementRule kCheckboxChildren[] = {E(kW14, u"checked", kVal14OnOff), E(kW14, u"checkedState", kBoxState14),
                                             E(kW14, u"uncheckedState", kBoxState14)};
constexpr ElementRule kRepeatingChildren[] = {E(kW15, u"sectionTitle", kVal15),
                                              E(kW15, u"doNotAllowInsertDeleteSection", kVal15OnOff)};

// FindRule returns the first match, so the order counts where a name appears twice. A dataBinding
// stored without a namespace fits both families and is taken as the w one, because that entry
// comes first.
constexpr ElementRule kSdtPrChildren[] = {
    E(kW, u"alias", kVal),
    E(kW, u"tag", kVal),
    E(kW, u"id", kValNonEmpty),
    E(kW, u"label", kValNonEmpty),
    E(kW, u"tabIndex", kValNonEmpty),
    E(kW, u"lock", kValLock),
    E(kW, u"showingPlcHdr", kValOnOff),
    E(kW, u"temporary"),
    E(kW, u"placeholder", {}, kPlaceholderChildren),
    E(kW, u"dataBinding", kDataBinding),
    E(kW15, u"dataBinding", kDataBinding15),
    E(kW15, u"appearance", kAppearance15),
    E(kW15, u"color", kColor),
    E(kW15, u"webExtensionCreated", kVal15OnOff),
    E(kW15, u"webExtensionLinked", kVal15OnOff),
    RunProperties(),
    Control(kW, u"richText"),
    Control(kW, u"text"),
    Control(kW, u"picture"),
    Control(kW, u"citation"),
    Control(kW, u"bibliography"),
    Control(kW, u"equation"),
    Control(kW, u"group"),
    Control(kW14, u"entityPicker"),
    Control(kW15, u"repeatingSectionItem"),
    Control(kW, u"comboBox", kLastValue, kListChildren),
    Control(kW, u"dropDownList", kLastValue, kListChildren),
    Control(kW, u"date", kFullDate, kDateChildren),
    Control(kW, u"docPartObj", {}, kGalleryChildren),
    Control(kW, u"docPartList", {}, kGalleryChildren),
    Control(kW14, u"checkbox", {}, kCheckboxChildren),
    Control(kW15, u"repeatingSection", {}, kRepeatingChildren),
};

// The revision element w:rPrChange is left out on purpose of the table, since EncodeRunProperties
// handles it before the lookup and just where a revision is allowed.
constexpr ElementRule kRunChildren[] = {
    E(kW, u"b", kValOnOff),          E(kW, u"bCs", kValOnOff),       E(kW, u"i", kValOnOff),
    E(kW, u"iCs", kValOnOff),        E(kW, u"caps", kValOnOff),      E(kW, u"smallCaps", kValOnOff),
    E(kW, u"strike", kValOnOff),     E(kW, u"dstrike", kValOnOff),   E(kW, u"outline", kValOnOff),
    E(kW, u"shadow", kValOnOff),     E(kW, u"emboss", kValOnOff),    E(kW, u"imprint", kValOnOff),
    E(kW, u"noProof", kValOnOff),    E(kW, u"snapToGrid", kValOnOff), E(kW, u"vanish", kValOnOff),
    E(kW, u"webHidden", kValOnOff),  E(kW, u"rtl", kValOnOff),       E(kW, u"cs", kValOnOff),
    E(kW, u"specVanish", kValOnOff), E(kW, u"oMath", kValOnOff),
    E(kW, u"rStyle", kVal),          E(kW, u"position", kVal),       E(kW, u"kern", kVal),
    E(kW, u"spacing", kVal),         E(kW, u"w", kVal),              E(kW, u"sz", kVal),
    E(kW, u"szCs", kVal),
    E(kW, u"effect", kValTextEffect), E(kW, u"em", kValEmphasis),    E(kW, u"highlight", kValHighlight),
    E(kW, u"vertAlign", kValVertAlign),
    E(kW, u"lang", kLanguage),       E(kW, u"fitText", kFitText),    E(kW, u"color", kColor),
    E(kW, u"u", kUnderline),         E(kW, u"bdr", kBorder),         E(kW, u"shd", kShading),
    E(kW, u"rFonts", kFonts),        E(kW, u"eastAsianLayout", kEastAsianLayout),
};

// Names that the code tests directly instead of finding them through a rule table.
constexpr u32 kRowSdt = ElementRow(u"sdt");
constexpr u32 kRowSdtPr = ElementRow(u"sdtPr");
constexpr u32 kRowSdtEndPr = ElementRow(u"sdtEndPr");
constexpr u32 kRowRPr = ElementRow(u"rPr");
constexpr u32 kRowRPrChange = ElementRow(u"rPrChange");

// A name without a namespace fits any family, and the w family takes both the transitional and the
// strict namespace. An unknown namespace matches none, so its elements are skipped.
bool Accepts(Family f, u32 namespaceRow) {
  if (namespaceRow == kSdtNoNamespace) return true;
  switch (f) {
    case Family::kW:
      return namespaceRow == kNsW || namespaceRow == kNsStrictW;
    case Family::kW14:
      return namespaceRow == kNsW14;
    case Family::kW15:
      return namespaceRow == kNsW15;
  }
  return false;
}

// The namespace of the output follows the rule's family, not the stored text. A w name read from
// the strict namespace, or from none, is written under sdtDefaultNs like the others.
u32 OutputNamespace(const CExport& e, Family f) {
  switch (f) {
    case Family::kW14:
      return kNsW14;
    case Family::kW15:
      return kNsW15;
    case Family::kW:
      break;
  }
  return e.sdtDefaultNs;
}

bool Is(const SdtName& name, u32 row, Family f) { return name.row == row && Accepts(f, name.namespaceRow); }

// True for an empty string too, so an empty text node does not fail a walk.
bool IsWhiteSpaceOnly(std::u16string_view s) {
  for (char16_t c : s) {
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
  }
  return true;
}

// Calls visit(child, name) for each child element in order. Whitespace-only text
// between the elements is skipped (an indented source keeps its indentation); any other
// node cannot be identified and fails the walk, as does a false visit.
template <typename Visit>
bool ForEachChildElement(const dom::Node& parent, Visit&& visit) {
  for (const dom::NodePtr& child : parent.children) {
    if (child->type == dom::NodeType::kText && IsWhiteSpaceOnly(child->value)) continue;
    SdtName name;
    // Failing to identify a node differs from finding no rule for it: a comment between the
    // properties ends the walk here, while an element with an unlisted name reaches visit and can
    // be skipped there.
    if (!IdentifySdtElement(*child, name)) return false;
    if (!visit(*child, name)) return false;
  }
  return true;
}

// Whether the value passes the rule; value may be rewritten ("on" to "true").
bool Passes(const AttributeRule& rule, std::u16string& value) {
  // A false result costs just the attribute; EncodeAttributes goes on with the next one.
  switch (rule.check) {
    case Check::kAny:
      return true;
    case Check::kNonEmpty:
      return !value.empty();
    case Check::kOnOffNormalised:
      if (value == u"on") {
        value = u"true";
        return true;
      }
      if (value == u"off") {
        value = u"false";
        return true;
      }
      // Values that are neither "on" nor "off" still have to be one of the four plain forms.
      [[fallthrough]];
    case Check::kOnOff:
      return value == u"0" || value == u"1" || value == u"false" || value == u"true";
    case Check::kWord:
      // The finders give a negative row for a word outside their table.
      return rule.words(value) >= 0;
  }
  return false;
}

// The attributes of node that pass one of rules, each rule at most once, in stored order.
bool EncodeAttributes(CExport& e, const dom::Node& node, std::span<const AttributeRule> rules) {
  // An element whose rule lists no attributes does not have them read at all.
  if (rules.empty()) return true;
  std::vector<SdtAttributeEntry> entries;
  if (!ReadSdtAttributes(node, entries)) return false;
  u32 used = 0;  // a bit per rule; no list has more than 32
  for (SdtAttributeEntry& entry : entries) {
    // An entry flagged as having no value is passed over before it can use up a rule.
    if (entry.noValue) continue;
    for (size_t k = 0; k < rules.size(); ++k) {
      const AttributeRule& rule = rules[k];
      if (rule.row != entry.attributeRow || !Accepts(rule.family, entry.namespaceRow)) continue;
      // The name has matched, so no other rule is tried. A repeated attribute is dropped, but a
      // refused value leaves the bit clear: after a bad w:val, a valid val without a namespace can
      // still pass.
      if ((used & (1u << k)) || !Passes(rule, entry.value)) break;
      used |= 1u << k;
      // Written under the rule's namespace, with the value as Passes may have rewritten it.
      if (!EmitSdtAttribute(e.sdtTokens, entry, OutputNamespace(e, rule.family))) return false;
      break;
    }
  }
  return true;
}

const ElementRule* FindRule(std::span<const ElementRule> rules, const SdtName& name) {
  for (const ElementRule& rule : rules) {
    if (Is(name, rule.row, rule.family)) return &rule;
  }
  return nullptr;
}

// Writes one allowed element and recurses into its children. The start token goes out before the
// contents are checked, so after a false result the list is unbalanced and must not be used.
bool EncodeElement(CExport& e, const dom::Node& node, const ElementRule& rule) {
  if (rule.runProperties) return EncodeRunProperties(e, node, true);
  EmitSdtElementStart(e.sdtTokens, rule.row, OutputNamespace(e, rule.family));
  if (!EncodeAttributes(e, node, rule.attributes)) return false;
  // An empty child list means that stored children are ignored, even ones that could not be
  // identified.
  if (!rule.children.empty()) {
    const bool ok = ForEachChildElement(node, [&](const dom::Node& child, const SdtName& name) {
      const ElementRule* childRule = FindRule(rule.children, name);
      // Having no rule counts as success, which drops the child with everything below it and
      // continues with its siblings.
      return !childRule || EncodeElement(e, child, *childRule);
    });
    if (!ok) return false;
  }
  EmitSdtElementEnd(e.sdtTokens);
  return true;
}

// Encodes the earlier formatting kept in a tracked change. The inner w:rPr is encoded with
// revisions disallowed, so a change nested inside a change is dropped and the recursion ends after
// one level.
bool EncodeRevision(CExport& e, const dom::Node& rPrChange) {
  EmitSdtElementStart(e.sdtTokens, kRowRPrChange, e.sdtDefaultNs);
  if (!EncodeAttributes(e, rPrChange, kRevision)) return false;
  const bool ok = ForEachChildElement(rPrChange, [&](const dom::Node& child, const SdtName& name) {
    return !Is(name, kRowRPr, kW) || EncodeRunProperties(e, child, false);
  });
  if (!ok) return false;
  EmitSdtElementEnd(e.sdtTokens);
  return true;
}

// Requires w:sdt as the document element and at least one of its two property elements. The
// control's content and other children are passed over, so stored body text does not reach the
// tokens.
bool EncodeStoredText(CExport& e, const FieldRecord& record) {
  std::u16string text;
  if (!StoredSdtText(record.data, record.dataLength, record.nameLength, text)) return false;
  const dom::NodePtr document = dom::LoadXml(text, true);
  if (!document) return false;
  const dom::Node* root = dom::DocumentElement(*document);
  SdtName name;
  if (!root || !IdentifySdtElement(*root, name) || !Is(name, kRowSdt, kW)) return false;
  EmitSdtElementStart(e.sdtTokens, kRowSdt, e.sdtDefaultNs);
  bool encoded = false;
  for (const dom::NodePtr& child : root->children) {
    // Text and comments are tolerated at this level, unlike inside the property elements, where
    // ForEachChildElement fails on comments.
    if (child->type != dom::NodeType::kElement) continue;
    if (!IdentifySdtElement(*child, name)) return false;
    if (Is(name, kRowSdtPr, kW)) {
      if (!EncodeSdtPr(e, *child)) return false;
      encoded = true;
    } else if (Is(name, kRowSdtEndPr, kW)) {
      if (!EncodeSdtEndPr(e, *child)) return false;
      encoded = true;
    }
  }
  if (!encoded) return false;
  EmitSdtElementEnd(e.sdtTokens);
  EmitSdtElementEnd(e.sdtTokens);
  return true;
}

}  // namespace

// False just for a node that is not an element. An element with an unknown name or namespace still
// counts as identified and gets a marker value that lets callers skip it.
bool IdentifySdtElement(const dom::Node& node, SdtName& name) {
  if (node.type != dom::NodeType::kElement) return false;
  const i32 row = FindElementRow(node.localName());
  name.row = row < 0 ? kSdtUnknownRow : static_cast<u32>(row);
  const std::u16string_view uri = node.namespaceUri();
  // No namespace and an unknown one are kept apart, because Accepts takes the first for any family
  // and refuses the second.
  if (uri.empty()) {
    name.namespaceRow = kSdtNoNamespace;
  } else {
    const i32 ns = FindNamespaceRow(uri);
    name.namespaceRow = ns < 0 ? kUnknownNamespace : static_cast<u32>(ns);
  }
  return true;
}

// Classifies names as IdentifySdtElement does, but against the attribute vocabulary, and it cannot
// fail.
SdtName IdentifySdtAttribute(const dom::Attribute& attribute) {
  SdtName name;
  const i32 row = FindAttributeRow(attribute.localName());
  name.row = row < 0 ? kSdtUnknownRow : static_cast<u32>(row);
  if (attribute.namespaceUri.empty()) {
    name.namespaceRow = kSdtNoNamespace;
  } else {
    const i32 ns = FindNamespaceRow(attribute.namespaceUri);
    name.namespaceRow = ns < 0 ? kUnknownNamespace : static_cast<u32>(ns);
  }
  return name;
}

// Replaces the contents of entries. Attributes with unknown names are left out here; those from a
// foreign namespace are still listed and get refused later by Accepts.
bool ReadSdtAttributes(const dom::Node& element, std::vector<SdtAttributeEntry>& entries) {
  entries.clear();
  if (element.type != dom::NodeType::kElement) return false;
  for (const dom::Attribute& attribute : element.attributes) {
    const SdtName name = IdentifySdtAttribute(attribute);
    if (name.row == kSdtUnknownRow) continue;
    SdtAttributeEntry& entry = entries.emplace_back();
    entry.attributeRow = name.row;
    entry.namespaceRow = name.namespaceRow;
    entry.value = attribute.value;
  }
  return true;
}

// Encodes the control's properties and, on the way, records its type in sdtType, which must hold
// kNoControlType before the call.
bool EncodeSdtPr(CExport& e, const dom::Node& sdtPr) {
  EmitSdtElementStart(e.sdtTokens, kRowSdtPr, e.sdtDefaultNs);
  const bool ok = ForEachChildElement(sdtPr, [&](const dom::Node& child, const SdtName& name) {
    const ElementRule* rule = FindRule(kSdtPrChildren, name);
    if (!rule) return true;
    if (rule->controlType) {
      // A second type element is skipped without failing: w:text followed by w:date writes just
      // w:text and leaves sdtType at its row.
      if (e.sdtType != kNoControlType) return true;
      e.sdtType = rule->row;
    }
    return EncodeElement(e, child, *rule);
  });
  if (!ok) return false;
  EmitSdtElementEnd(e.sdtTokens);
  return true;
}

// Just w:rPr children pass, with revisions disallowed; other elements are skipped.
bool EncodeSdtEndPr(CExport& e, const dom::Node& sdtEndPr) {
  EmitSdtElementStart(e.sdtTokens, kRowSdtEndPr, e.sdtDefaultNs);
  const bool ok = ForEachChildElement(sdtEndPr, [&](const dom::Node& child, const SdtName& name) {
    return !Is(name, kRowRPr, kW) || EncodeRunProperties(e, child, false);
  });
  if (!ok) return false;
  EmitSdtElementEnd(e.sdtTokens);
  return true;
}

// Encodes w:rPr against kRunChildren. EncodeSdtPr reaches it with allowRevision true, while the
// end properties and the inside of a revision pass false; w:rPrChange then finds no rule and is
// skipped.
bool EncodeRunProperties(CExport& e, const dom::Node& rPr, bool allowRevision) {
  EmitSdtElementStart(e.sdtTokens, kRowRPr, e.sdtDefaultNs);
  const bool ok = ForEachChildElement(rPr, [&](const dom::Node& child, const SdtName& name) {
    if (allowRevision && Is(name, kRowRPrChange, kW)) return EncodeRevision(e, child);
    const ElementRule* rule = FindRule(kRunChildren, name);
    return !rule || EncodeElement(e, child, *rule);
  });
  if (!ok) return false;
  EmitSdtElementEnd(e.sdtTokens);
  return true;
}

// Extracts the XML from a payload made of a name of nameLength units, one further unit, and a
// NUL-terminated text. Lengths count 16-bit units: with dataLength 20 and nameLength 4, five units
// are skipped, reading starts at byte 10 and 15 units remain.
bool StoredSdtText(const u8* data, u32 dataLength, u32 nameLength, std::u16string& text) {
  text.clear();
  if (!data) return false;
  // Computed in 64 bits so that the largest nameLength does not wrap to a skip of 0.
  const u64 skip = static_cast<u64>(nameLength) + 1;
  if (dataLength <= skip) return false;
  const u64 left = dataLength - skip;
  const u8* p = data + 2 * skip;
  u64 n = 0;
  while (n < left && LoadU16(p + 2 * n) != 0) ++n;
  if (n == 0 || n >= left) return false;  // empty, or no NUL inside the payload
  // Whatever precedes the first '<', such as a byte order mark, is dropped; a text without that
  // character is refused.
  u64 first = 0;
  while (first < n && LoadU16(p + 2 * first) != u'<') ++first;
  if (first == n) return false;
  text.resize(n - first);
  for (u64 i = first; i < n; ++i) text[i - first] = static_cast<char16_t>(LoadU16(p + 2 * i));
  return true;
}

// Prepares the tokens for one control and returns whether they can be used. The cursor and the
// node pointers are reset first, so a failed call leaves nothing of the previous control behind.
bool CExport::EncodeStoredSdt(u32, const FieldRecord& record) {
  sdtTokens.clear();
  sdtCursor = nullptr;
  sdtNode = nullptr;
  sdtContentNode = nullptr;
  sdtType = kNoControlType;
  bool encoded = false;
  try {
    encoded = EncodeStoredText(*this, record);
  } catch (...) {  // a damaged stored text costs its control, never the export
    encoded = false;
  }
  // The walk may have appended tokens and set the type before it failed, so both are reset
  // together.
  if (!encoded) {
    sdtTokens.clear();
    sdtType = kNoControlType;
    return false;
  }
  // A control that names no type counts as rich text. This sets just the member; no element for it
  // is added to the tokens.
  if (sdtType == kNoControlType) sdtType = ElementRow(u"richText");
  // Taken last because appending can move the vector's storage. Adding tokens after this point
  // would leave the cursor dangling.
  sdtCursor = sdtTokens.data();
  return true;
}

}  // namespace qo
