// The settings part: background display, page-border surround, document protection,
// the default tab stop, even and odd headers, the footnote options, the compatibility
// settings, the writer's version and the host's protection state.
#include "export/exporter.h"
#include "export/sections.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/docdataview.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

namespace {
const char16_t* const kW = NamespaceTable[kNsW].uri;
constexpr u32 kRowSettings =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
constexpr u32 kSettingsNamespaces[] = {kNsMc, kNsZv24, kNsZv25};
constexpr char16_t kWriterVersion[] = u"32.0.434.500";
constexpr char16_t kCompatibilityUri[] = u"http://schemas.microsoft.com/office/word";
constexpr u8 kDecimalKind = 3;  // note number formats up to it are written as the default
constexpr i32 kSeparatorNoteIds[] = {-1, 0};
}  // namespace

void CExport::WriteSettingsPart() {
  auto tree = CreatePart(u"/word/settings.xml", kRowSettings, nullptr);
  if (!tree) ThrowGeneralError();
  BeginPartRoot(*tree, ElementRow(u"settings"), u"w", kW, kSettingsNamespaces, u"zv24 zv25");
  DomNode* root = &tree->root;
  if (pageColor != kColorNoPage) AppendElement(root, ElementRow(u"displayBackgroundShape"), u"w", kW);
  if (flags & kExportNoSurroundHeader) AppendElement(root, ElementRow(u"bordersDoNotSurroundHeader"), u"w", kW);
  if (flags & kExportNoSurroundFooter) AppendElement(root, ElementRow(u"bordersDoNotSurroundFooter"), u"w", kW);
  if (protectionEnforced || protectionUnenforced) WriteDocumentProtection(root, true);
  else if (flags & kExportPermissionWritten) WriteDocumentProtection(root, false);
  SetAttributeUInt(*AppendElement(root, ElementRow(u"defaultTabStop"), u"w", kW)->element, u"w:val", defaultTabStop);
  if (flags & kExportEvenHeaders) AppendElement(root, ElementRow(u"evenAndOddHeaders"), u"w", kW);
  if (footnoteCount > 0) {
    DomNode* footnotePr = AppendElement(root, ElementRow(u"footnotePr"), u"w", kW);
    if (noteSettings) {
      const u8 format = noteSettings[doc_data::kTailNoteNumberStyle];
      const u32 start = LoadU16(noteSettings + doc_data::kTailNoteStart);
      if (format > kDecimalKind)
        SetAttribute(*AppendElement(footnotePr, ElementRow(u"numFmt"), u"w", kW)->element, u"w:val",
                     NumberFormatName(format));
      if (start > 1) SetAttributeUInt(*AppendElement(footnotePr, ElementRow(u"numStart"), u"w", kW)->element, u"w:val", start);
    }
    for (i32 id : kSeparatorNoteIds)
      SetAttributeInt(*AppendElement(footnotePr, ElementRow(u"footnote"), u"w", kW)->element, u"w:id", id);
  }
  DomNode* compat = AppendElement(root, ElementRow(u"compat"), u"w", kW);
  AppendElement(compat, ElementRow(u"noExtraLineSpacing"), u"w", kW);
  AppendElement(compat, ElementRow(u"doNotUseHTMLParagraphAutoSpacing"), u"w", kW);
  DomNode* setting = AppendElement(compat, ElementRow(u"compatSetting"), u"w", kW);
  SetAttribute(*setting->element, u"w:name", u"compatibilityMode");
  SetAttribute(*setting->element, u"w:uri", kCompatibilityUri);
  SetAttribute(*setting->element, u"w:val", u"15");
  DomNode* version = AppendElement(root, ElementRow(u"zvVer"), u"zv24", NamespaceTable[kNsZv24].uri);
  SetAttribute(*version->element, u"zv24:val", kWriterVersion);
  if (protectionEnforced || protectionUnenforced) {
    DomNode* state = AppendElement(root, ElementRow(u"zvProtect"), u"zv25", NamespaceTable[kNsZv25].uri);
    if (protectionUnenforced) SetAttribute(*state->element, u"zv25:none", u"1");
    SetAttributeUInt(*state->element, u"zv25:perm", protectionFlags);
    if (protection.legacyKey != 0) {
      SetAttributeUInt(*state->element, u"zv25:doch", protection.legacyKey);
      if (!protection.hashOk) SetAttribute(*state->element, u"zv25:doceh", u"0");
    }
  }
  tree->Finish();
}

}  // namespace qo
