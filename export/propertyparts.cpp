// The package's property parts: core properties (title, subject, keywords, creator and
// the two dates), application properties and custom properties, each written only when
// one of its properties is present.
#include "export/exporter.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/vocabulary.h"

namespace qo {

namespace {

// Writes up to three XML parts for the document's properties, each through its own method. A
// method returns at once when propertyFlags has none of the bits in its part's mask; otherwise it
// creates the part, opens the root, appends an element for each flagged property and calls Finish.
// If CreatePart gives null, the method ends without writing or reporting anything. The flags
// decide, not the strings, so a flagged property with empty text still gets its element.
constexpr u32 kRowCoreProperties = ContentTypeRow(u"application/vnd.openxmlformats-package.core-properties+xml");
constexpr u32 kRowAppProperties =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.extended-properties+xml");
constexpr u32 kRowCustomProperties =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.custom-properties+xml");

constexpr u32 kCoreNamespaces[] = {kNsDc, kNsDcTerms, kNsDcmiType, kNsXsi};
constexpr u32 kVtNamespaces[] = {kNsVt};

// The flags that ask for each part.
constexpr u32 kCoreFlags = kPropertyCreated | kPropertyModified | kPropertyCreator | kPropertySubject |
                           kPropertyKeywords | kPropertyTitle;
// kPropertyAppRequested has no element of its own: alone it gives a part with just the root.
// kPropertyCustomRequested does the same for the custom part.
constexpr u32 kAppFlags = kPropertyApplication | kPropertyHyperlinkBase | kPropertyAppRequested;
constexpr u32 kCustomFlags = kPropertyCustom | kPropertyCustomRequested;

// The format's identifier of every user-defined property; pids 0 and 1 are reserved.
constexpr char16_t kCustomFmtid[] = u"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";
constexpr u32 kFirstCustomPid = 2;

const char16_t* Uri(u32 row) { return NamespaceTable[row].uri; }
const char16_t* Prefix(u32 row) { return NamespaceTable[row].prefix; }

DomNode* AppendTextElement(DomNode* parent, u32 elementRow, u32 ns, std::u16string_view text) {
  DomNode* e = AppendElement(parent, elementRow, Prefix(ns), Uri(ns));
  AppendText(e, text);
  return e;
}

}  // namespace

void CExport::WriteCorePropertiesPart() {
  if (!(propertyFlags & kCoreFlags)) return;
  auto tree = CreatePart(u"/docProps/core.xml", kRowCoreProperties, nullptr);
  if (!tree) return;
  BeginPartRoot(*tree, ElementRow(u"coreProperties"), Prefix(kNsCoreProperties), Uri(kNsCoreProperties),
                kCoreNamespaces, nullptr);
  DomNode* root = &tree->root;
  // Elements come out in table order. Each row carries its namespace because keywords belongs to
  // the core properties namespace, while the other three are Dublin Core elements.
  const struct {
    u32 flag;
    u32 element;
    u32 ns;
    const std::u16string* text;
  } strings[] = {
      {kPropertyTitle, ElementRow(u"title"), kNsDc, &title},
      {kPropertySubject, ElementRow(u"subject"), kNsDc, &propertyStrings[kPropertyIndexSubject]},
      {kPropertyKeywords, ElementRow(u"keywords"), kNsCoreProperties, &propertyStrings[kPropertyIndexKeywords]},
      {kPropertyCreator, ElementRow(u"creator"), kNsDc, &propertyStrings[kPropertyIndexCreator]},
  };
  for (const auto& s : strings)
    if (propertyFlags & s.flag) AppendTextElement(root, s.element, s.ns, *s.text);
  // The type attribute holds a qualified name, so its prefix must be declared on the root.
  // kCoreNamespaces does that, and both take the prefix from the same table row.
  const std::u16string w3cdtf = std::u16string(Prefix(kNsDcTerms)) + u":W3CDTF";
  const struct {
    u32 flag;
    u32 element;
    const W3CDTFDate* date;
  } dates[] = {{kPropertyCreated, ElementRow(u"created"), &created},
               {kPropertyModified, ElementRow(u"modified"), &modified}};
  for (const auto& d : dates) {
    if (!(propertyFlags & d.flag)) continue;
    std::u16string text;
    FormatW3CDTF(*d.date, text, 0);
    DomNode* e = AppendTextElement(root, d.element, kNsDcTerms, text);
    SetAttributeNS(*e->element, u"type", Prefix(kNsXsi), w3cdtf);
  }
  tree->Finish();
}

void CExport::WriteAppPropertiesPart() {
  if (!(propertyFlags & kAppFlags)) return;
  auto tree = CreatePart(u"/docProps/app.xml", kRowAppProperties, nullptr);
  if (!tree) return;
  BeginPartRoot(*tree, ElementRow(u"Properties"), nullptr, Uri(kNsExtendedProperties), kVtNamespaces, nullptr);
  DomNode* root = &tree->root;
  if (propertyFlags & kPropertyApplication)
    AppendText(AppendElement(root, ElementRow(u"Application"), nullptr, nullptr),
               propertyStrings[kPropertyIndexApplication]);
  if (propertyFlags & kPropertyHyperlinkBase)
    AppendText(AppendElement(root, ElementRow(u"HyperlinkBase"), nullptr, nullptr), hyperlinkBase);
  tree->Finish();
}

void CExport::WriteCustomPropertiesPart() {
  if (!(propertyFlags & kCustomFlags)) return;
  auto tree = CreatePart(u"/docProps/custom.xml", kRowCustomProperties, nullptr);
  if (!tree) return;
  // The root and its property elements go without a prefix; kVtNamespaces declares the one the
  // typed value elements use.
  BeginPartRoot(*tree, ElementRow(u"Properties"), nullptr, Uri(kNsCustomProperties), kVtNamespaces, nullptr);
  DomNode* root = &tree->root;
  if (propertyFlags & kPropertyCustom) {
    u32 pid = kFirstCustomPid;
    for (const CustomProperty& p : customProperties) {
      DomNode* property = AppendElement(root, ElementRow(u"property"), nullptr, nullptr);
      SetAttribute(*property->element, u"fmtid", kCustomFmtid);
      // The pid rises for each property, including one of unknown type: if the second of three is
      // unknown, the pids are still 2, 3 and 4.
      SetAttributeUInt(*property->element, u"pid", pid++);
      SetAttribute(*property->element, u"name", p.name);
      u32 valueRow = 0;
      switch (p.typeIndex) {
        case kPropertyBoolean: valueRow = ElementRow(u"bool"); break;
        case kPropertyDouble: valueRow = ElementRow(u"r8"); break;
        case kPropertyInt32: valueRow = ElementRow(u"i4"); break;
        case kPropertyString: valueRow = ElementRow(u"lpwstr"); break;
        default: continue;  // an unknown type keeps its name, without a value
      }
      // Booleans are worded from the stored value, any nonzero one being true. The other types
      // take valueText, which must be filled in before this method runs.
      const std::u16string_view text =
          p.typeIndex == kPropertyBoolean ? (p.value.boolVal != 0 ? u"true" : u"false") : std::u16string_view(p.valueText);
      AppendTextElement(property, valueRow, kNsVt, text);
    }
  }
  // The list is emptied once written, so a second call with the same flags would write a part
  // without properties. The early returns above leave it untouched.
  customProperties.clear();
  tree->Finish();
}

}  // namespace qo
