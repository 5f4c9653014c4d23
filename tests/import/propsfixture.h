// Packages with property and settings parts, and an import that takes back every result
// block handed out through FilterSettings.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tests/import/importfixture.h"
#include "tests/import/packages.h"

namespace zvtest {

// Builds packages whose property and settings parts can each be present or absent, imports them
// and collects what the importer hands back. The XML helpers wrap a body fragment in the root
// element and namespaces of one part, and PropsPackage joins the parts held in PropsParts into a
// package string. ImportWithResults imports that string with a FilterSettings buffer, then
// TakeBlock turns the handles left in the buffer into strings and frees them, so they are read
// after the import and once each.
inline const char* const kCoreNs =
    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

// The body goes in as it is, so markup characters inside a value must already be escaped by the
// caller.
inline std::string CoreXml(const std::string& body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cp:coreProperties ") + kCoreNs + ">" + body +
         "</cp:coreProperties>";
}
inline std::string AppXml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Properties "
         "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">" +
         body + "</Properties>";
}
inline std::string CustomXml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Properties "
         "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
         "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
         body + "</Properties>";
}
// extraNs lands right after the closing quote of the w namespace, so it must begin with a space,
// as kZvNs does, or the XML is not well-formed.
inline std::string SettingsXml(const std::string& body, const std::string& extraNs = "") {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:settings xmlns:w=\"") + kWordNs + "\"" +
         extraNs + ">" + body + "</w:settings>";
}
inline const char* const kZvNs =
    " xmlns:zv24=\"http://schemas.zv.example/zv/2400\" xmlns:zv25=\"http://schemas.zv.example/zv/2500\"";

// A custom property of the custom property set.
inline std::string CustomProperty(const std::string& name, const std::string& value,
                                  const std::string& fmtid = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}") {
  // The pid is fixed at 2, so several properties in one part differ by name and value but share
  // it.
  return "<property fmtid=\"" + fmtid + "\" pid=\"2\" name=\"" + name + "\">" + value + "</property>";
}

// The parts of a package beside the main document; empty ones are left out.
struct PropsParts {
  // An empty string means no part at all; for a part that is there but holds nothing, pass a
  // wrapper with an empty body, such as CoreXml("").
  std::string core, app, custom, settings;
  std::string body = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
};

inline std::string PropsPackage(const PropsParts& p) {
  std::vector<Entry> more;
  std::string overrides;
  // The part and its content type override are added together or not at all, so the overrides
  // never name a part that was skipped.
  auto add = [&](const std::string& xml, const char* name, const char* type) {
    if (xml.empty()) return;
    more.push_back({name, xml});
    overrides += std::string("<Override PartName=\"/") + name + "\" ContentType=\"" + type + "\"/>";
  };
  add(p.core, "docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
  add(p.app, "docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
  add(p.custom, "docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml");
  add(p.settings, "word/settings.xml",
      "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
  return Package(Document(p.body), std::move(more), overrides);
}

// What the import handed out: each block's bytes (absent ones empty) and the flags word.
struct Results {
  // A text is empty both for an absent block and for one without characters; the bools tell the
  // two apart.
  uint16_t code = 0;
  std::vector<uint8_t> doc;
  bool title = false, strings = false, custom = false, permission = false;
  std::u16string titleText, stringsText, customText, permissionText;
  uint32_t protectionFlags = 0;
};

// The slot holds the handle as a 64-bit integer, zero meaning absent. The block is freed here but
// the slot keeps its old value, so a second call for the same offset would use a freed handle.
inline std::u16string TakeBlock(uint8_t* settings, size_t offset, bool& present) {
  auto h = reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(qo::LoadU64(settings + offset)));
  present = h != nullptr;
  if (!h) return {};
  const auto* p = static_cast<const uint8_t*>(ZV_GlobalLock(h));
  // The size is in bytes: a 10-byte block gives 5 units. Nothing is trimmed, so terminators and
  // separators in the block stay in the text.
  std::u16string text(ZV_GlobalSize(h) / 2, u'\0');
  for (size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char16_t>(qo::LoadU16(p + 2 * k));
  ZV_GlobalUnlock(h);
  ZV_GlobalFree(h);
  return text;
}

// The protection flags offset keeps this value when nothing writes it.
constexpr uint32_t kUntouchedFlags = 0xCCCCCCCC;

inline Results ImportWithResults(const std::string& package, uint32_t options, const qo::ImportHooks* hooks = nullptr) {
  // Zero-filled, so a handle slot the import leaves alone reads as null and its block as absent.
  std::vector<uint8_t> settings(ZV_FILTER_SETTINGS_SIZE, 0);
  qo::StoreU16(settings.data() + ZV_FS_VERSION_OFFSET, 1800);
  qo::StoreU32(settings.data() + ZV_FS_OPTIONS_OFFSET, options);
  // Stored before the import, so flags written as zero differ from flags not written.
  qo::StoreU32(settings.data() + ZV_FS_PROTECTION_FLAGS_OFFSET, kUntouchedFlags);
  Results r;
  const ImportResult i = ImportBlock(package, settings.data(), 1800, hooks);
  r.code = i.code;
  r.doc = i.doc;
  uint8_t* s = settings.data();
  // Blocks are taken whatever the code is, so one handed out by a failing import is still freed.
  r.titleText = TakeBlock(s, ZV_FS_TITLE_OFFSET, r.title);
  r.stringsText = TakeBlock(s, ZV_FS_PROPERTIES_OFFSET, r.strings);
  r.customText = TakeBlock(s, ZV_FS_CUSTOM_PROPERTIES_OFFSET, r.custom);
  r.permissionText = TakeBlock(s, ZV_FS_PERMISSION_RESULT_OFFSET, r.permission);
  r.protectionFlags = qo::LoadU32(s + ZV_FS_PROTECTION_FLAGS_OFFSET);
  return r;
}

inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c == 0) out += "\\0";
    else if (c == 1) out += "\\1";
    else if (c == u'\t') out += "\\t";
    else if (c < 0x80) out.push_back(static_cast<char>(c));
    else out += "\\u" + std::to_string(static_cast<unsigned>(c));
  }
  return out;
}

}  // namespace zvtest
