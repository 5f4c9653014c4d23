// The XML text of a content control made from a host control: one w:sdt element with
// its w:sdtPr, as the stored-control writer reads it back, and its text appenders.
#pragma once

#include <string>
#include <string_view>

#include "platform/winapi.h"

namespace qo {

class CExport;
struct FieldRecord;

// FieldRecord::flags of a converted control.
constexpr u32 kSdtNeedsW14 = 64;  // the text uses the w14 prefix

// The content-control scopes of a converted record's fieldCode.
constexpr u32 kSdtScopeCell = 100;
constexpr u32 kSdtScopeRun = 101;
constexpr u32 kSdtScopeBlock = 102;
constexpr u32 kSdtScopeRow = 103;

// "<" or "</", prefix and name, then close (">", "/>" or nothing).
void AppendTagText(std::u16string& out, bool endTag, std::u16string_view prefix, std::u16string_view name,
                   std::u16string_view close);
// "<", prefix and name, and the start of its val attribute: ` prefix:val="`.
void AppendTagWithValText(std::u16string& out, std::u16string_view prefix, std::u16string_view name);
// ` prefix:val="`.
void AppendValAttributeText(std::u16string& out, std::u16string_view prefix);

// Opens w:sdt (declaring w, and w14 with kSdtNeedsW14) and w:sdtPr, then the id from the
// root's counter, the lock (0 none, 1-3) and, with the placeholder flag, showingPlcHdr.
void BuildSdtPrHead(CExport& exporter, std::u16string& out, std::u16string_view prefix, u32 lock, u32 flags);
// Closes w:sdtPr and w:sdt and puts the payload's leading NUL (no result text) in front.
void FinishSdtXml(std::u16string& out, std::u16string_view prefix);

// The whole text of a control of kind 14, 15, 16 or 17.
void BuildSdtCheckbox(CExport& exporter, FieldRecord& record, std::u16string& out);
void BuildSdtListItems(CExport& exporter, FieldRecord& record, std::u16string& out);
void BuildSdtRichText(CExport& exporter, FieldRecord& record, std::u16string& out);
void BuildSdtDate(CExport& exporter, FieldRecord& record, std::u16string& out);

}  // namespace qo
