// The settings part: background display, page-border surround, the default tab stop,
// even and odd headers, the compatibility settings and the writer's version.
// Protection and note settings come with their writers.
#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/records.h"

namespace qo {

namespace {
const char16_t* const kW = NamespaceTable[kNsW].uri;
constexpr u32 kRowSettings =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
constexpr u32 kSettingsNamespaces[] = {kNsMc, kNsZv24, kNsZv25};
constexpr char16_t kWriterVersion[] = u"32.0.434.500";
constexpr char16_t kCompatibilityUri[] = u"http://schemas.microsoft.com/office/word";
}  // namespace

void CExport::WriteSettingsPart() {
  auto tree = CreatePart(u"/word/settings.xml", kRowSettings, nullptr);
  if (!tree) ThrowGeneralError();
  BeginPartRoot(*tree, ElementRow(u"settings"), u"w", kW, kSettingsNamespaces, u"zv24 zv25");
  DomNode* root = &tree->root;
  if (pageColor != kColorNoPage) AppendElement(root, ElementRow(u"displayBackgroundShape"), u"w", kW);
  if (flags & kExportNoSurroundHeader) AppendElement(root, ElementRow(u"bordersDoNotSurroundHeader"), u"w", kW);
  if (flags & kExportNoSurroundFooter) AppendElement(root, ElementRow(u"bordersDoNotSurroundFooter"), u"w", kW);
  SetAttributeUInt(*AppendElement(root, ElementRow(u"defaultTabStop"), u"w", kW)->element, u"w:val", defaultTabStop);
  if (flags & kExportEvenHeaders) AppendElement(root, ElementRow(u"evenAndOddHeaders"), u"w", kW);
  DomNode* compat = AppendElement(root, ElementRow(u"compat"), u"w", kW);
  AppendElement(compat, ElementRow(u"noExtraLineSpacing"), u"w", kW);
  AppendElement(compat, ElementRow(u"doNotUseHTMLParagraphAutoSpacing"), u"w", kW);
  DomNode* setting = AppendElement(compat, ElementRow(u"compatSetting"), u"w", kW);
  SetAttribute(*setting->element, u"w:name", u"compatibilityMode");
  SetAttribute(*setting->element, u"w:uri", kCompatibilityUri);
  SetAttribute(*setting->element, u"w:val", u"15");
  DomNode* version = AppendElement(root, ElementRow(u"zvVer"), u"zv24", NamespaceTable[kNsZv24].uri);
  SetAttribute(*version->element, u"zv24:val", kWriterVersion);
  tree->Finish();
}

}  // namespace qo
