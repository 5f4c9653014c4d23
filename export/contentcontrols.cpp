// Host controls (check box, list, text input, date) as content controls: where a
// control can stand as w:sdt, and the w:sdt text its converted record then carries.
#include "export/contentcontrols.h"

#include <iterator>

#include "export/exporter.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/records.h"
#include "markup/dates.h"
#include "platform/bytes.h"
#include "platform/systime.h"

namespace qo {

namespace {

constexpr std::u16string_view kW = u"w:";
constexpr std::u16string_view kW14 = u"w14:";
constexpr std::u16string_view kLockWords[] = {u"", u"sdtLocked", u"contentLocked", u"sdtContentLocked"};

// The run's option byte: bits 0-1 the lock; for a list bit 0 the lock and bit 1 the
// drop-down choice.
constexpr u8 kListLocked = 0x1;
constexpr u8 kListDropDown = 0x2;
constexpr u8 kLockMask = 0x3;

u8 RunOptions(const CBlockReader& r, u32 firstRun) {
  const u8* runs = r.Section(kSecRuns);
  if (!runs || firstRun == 0 || firstRun > r.runCount) return 0;
  return runs[(firstRun - 1) * char_run::kSize + char_run::kFieldFlags];
}

// Host text as an attribute value: characters XML cannot hold become blanks (the text is
// parsed again before it is written), the rest is escaped.
void AppendValue(std::u16string& out, std::u16string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool high = c >= 0xD800 && c < 0xDC00, low = c >= 0xDC00 && c < 0xE000;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      ++i;
      continue;
    }
    if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF || high || low)
      text[i] = u' ';
  }
  EscapeXmlText(text);
  out += text;
}

// `prefix:name="value"` after a blank.
void AppendAttribute(std::u16string& out, std::u16string_view prefix, std::u16string_view name,
                     const std::u16string& value) {
  out += u' ';
  out += prefix;
  out += name;
  out += u"=\"";
  AppendValue(out, value);
  out += u'"';
}

// The UTF-16 string at byte offset `at` of the data, when it ends with a NUL inside the
// data's bytes.
bool ReadDataString(const u8* data, u32 bytes, u32 at, std::u16string& out) {
  out.clear();
  if (!data) return false;
  for (u64 p = at; p + 2 <= bytes; p += 2) {
    const char16_t c = LoadU16(data + p);
    if (c == 0) return true;
    out.push_back(c);
  }
  return false;
}

// The font of the control's run: the format's wide face name, else its 8-bit one.
std::u16string RunFontName(const CBlockReader& r, u32 firstRun) {
  const u8* runs = r.Section(kSecRuns);
  if (!runs || firstRun == 0 || firstRun > r.runCount) return {};
  const u32 format = LoadU16(runs + (firstRun - 1) * char_run::kSize + char_run::kFormatIndex);
  u8 record[char_format_record::kSize];
  if (format == 0 || !r.GetCharFormatFont(format - 1, record)) return {};
  std::u16string name;
  for (size_t k = 0; k < host_char_format_ext::kFaceNameChars; ++k) {
    const char16_t c = LoadU16(record + char_format_record::kFaceName + 2 * k);
    if (c == 0) break;
    name.push_back(c);
  }
  return name;
}

struct Paragraph {
  u32 start = 0;
  u32 end = 0;
};

// The first paragraph from index `from` whose end is at or after position; false when none.
bool ParagraphEndingAtOrAfter(const CBlockReader& r, u32 position, u32 from, u32& index, Paragraph& out) {
  const u8* p = r.Section(kSecParagraphs);
  for (u32 i = from; p && i < r.paragraphCount; ++i) {
    const u8* para = p + i * host_paragraph::kSize;
    if (LoadU16(para + host_paragraph::kEnd) < position) continue;
    index = i;
    out = {LoadU16(para + host_paragraph::kStart), LoadU16(para + host_paragraph::kEnd)};
    return true;
  }
  return false;
}

// end, or one before it when the control may take the position after its own.
bool EndsAt(u32 end, u32 target, bool mayExtend, bool& extended) {
  if (end == target) return true;
  if (mayExtend && end + 1 == target) {
    extended = true;
    return true;
  }
  return false;
}

// The scope of the control over [start, end] among the block's tables; 0 when it fits
// none. fallback is the scope of a control that covers a whole paragraph.
u32 TableScope(exp::CETable* root, u32 start, u32 end, u32 paragraphEnd, u32 fallback, bool mayExtend, u32& depth,
               bool& extended) {
  exp::CETable* level = root;
  u32 enclosingCellEnd = 0;  // the end of the cell entered at the level above; 0 at the top
  depth = 0;
  for (;;) {
    exp::CETable* startTable = nullptr;
    exp::CETable* endTable = nullptr;
    const bool startIn = FindTableAt(level, start, &startTable) == 1;
    const bool endIn = FindTableAt(level, end, &endTable) == 1;
    if (!startIn && !endIn) {
      if (end == paragraphEnd) return kSdtScopeBlock;
      if (mayExtend && enclosingCellEnd != 0 && end + 1 == enclosingCellEnd) {
        extended = true;
        return kSdtScopeBlock;
      }
      return fallback;
    }
    u32 startRow = 0, startColumn = 0, endRow = 0, endColumn = 0;
    ExportCell* startCell = nullptr;
    ExportCell* endCell = nullptr;
    const bool startInCell = startIn && FindCellAt(startTable, start, &startRow, &startColumn, nullptr, &startCell);
    const bool endInCell = endIn && FindCellAt(endTable, end, &endRow, &endColumn, nullptr, &endCell);
    // Whole tables: from a table's first position past its cells, or from a table's
    // first position (or from outside the cells) to a table's last position.
    if (startIn && start == startTable->firstPosition &&
        !(endIn && endTable == startTable && endInCell))
      return kSdtScopeBlock;
    if (endIn && (!startInCell || start == endTable->firstPosition) &&
        EndsAt(end, endTable->lastPosition, mayExtend, extended))
      return kSdtScopeBlock;
    if (!startInCell || !endInCell || startTable != endTable) return fallback;
    ++depth;
    if (startCell != endCell) {
      if (start == startCell->start && startColumn == 0 && endColumn + 1 == endTable->columns &&
          EndsAt(end, endCell->end, mayExtend, extended))
        return kSdtScopeRow;
      return fallback;
    }
    if (start == startCell->start && EndsAt(end, startCell->end, mayExtend, extended)) return kSdtScopeCell;
    enclosingCellEnd = startCell->end;
    level = startTable;
  }
}

}  // namespace

void AppendTagText(std::u16string& out, bool endTag, std::u16string_view prefix, std::u16string_view name,
                   std::u16string_view close) {
  out += endTag ? u"</" : u"<";
  out += prefix;
  out += name;
  out += close;
}

void AppendValAttributeText(std::u16string& out, std::u16string_view prefix) {
  out += u' ';
  out += prefix;
  out += u"val=\"";
}

void AppendTagWithValText(std::u16string& out, std::u16string_view prefix, std::u16string_view name) {
  AppendTagText(out, false, prefix, name, u"");
  AppendValAttributeText(out, prefix);
}

void BuildSdtPrHead(CExport& exporter, std::u16string& out, std::u16string_view prefix, u32 lock, u32 flags) {
  AppendTagText(out, false, prefix, u"sdt", u"");
  out += u" xmlns:w=\"";
  out += NamespaceTable[kNsW].uri;
  out += u'"';
  if (flags & kSdtNeedsW14) {
    out += u" xmlns:w14=\"";
    out += NamespaceTable[kNsW14].uri;
    out += u'"';
  }
  out += u'>';
  AppendTagText(out, false, prefix, u"sdtPr", u">");
  AppendTagWithValText(out, prefix, u"id");
  char16_t number[kIntTextSize];
  out += FormatUInt(number, ++exporter.root->markupId);
  out += u"\"/>";
  if (lock != 0 && lock < std::size(kLockWords)) {
    AppendTagWithValText(out, prefix, u"lock");
    out += kLockWords[lock];
    out += u"\"/>";
  }
  if (flags & field_record_flag::kPlaceholder) AppendTagText(out, false, prefix, u"showingPlcHdr", u"/>");
}

void FinishSdtXml(std::u16string& out, std::u16string_view prefix) {
  AppendTagText(out, true, prefix, u"sdtPr", u">");
  AppendTagText(out, true, prefix, u"sdt", u">");
  out.insert(out.begin(), u'\0');
}

void BuildSdtCheckbox(CExport& exporter, FieldRecord& record, std::u16string& out) {
  const CBlockReader& r = *exporter.blockReader;
  record.flags |= kSdtNeedsW14;
  BuildSdtPrHead(exporter, out, kW, RunOptions(r, record.firstRun) & kLockMask, record.flags);
  AppendTagText(out, false, kW14, u"checkbox", u">");
  const bool checked = record.checkedChar != 0 && record.start >= 1 && record.start <= r.charCount &&
                       r.text[record.start - 1] == record.checkedChar;
  AppendTagWithValText(out, kW14, u"checked");
  out += checked ? u"1" : u"0";
  out += u"\"/>";
  const std::u16string font = RunFontName(r, record.firstRun);
  const auto state = [&](std::u16string_view name, u16 symbol) {
    if (symbol == 0 && font.empty()) return;
    AppendTagText(out, false, kW14, name, u"");
    if (symbol != 0) {
      char16_t hex[kHexTextSize];
      AppendAttribute(out, kW14, u"val", FormatHex4(hex, symbol));
    }
    if (!font.empty()) AppendAttribute(out, kW14, u"font", font);
    out += u"/>";
  };
  state(u"checkedState", record.checkedChar);
  state(u"uncheckedState", record.uncheckedChar);
  AppendTagText(out, true, kW14, u"checkbox", u">");
  FinishSdtXml(out, kW);
}

void BuildSdtListItems(CExport& exporter, FieldRecord& record, std::u16string& out) {
  const u8 options = RunOptions(*exporter.blockReader, record.firstRun);
  BuildSdtPrHead(exporter, out, kW, (options & kListLocked) ? 1 : 0, record.flags);
  const std::u16string_view list = (options & kListDropDown) ? u"dropDownList" : u"comboBox";
  AppendTagText(out, false, kW, list, u">");
  // Items while at least two characters remain: a non-empty string ended inside the data.
  std::u16string item;
  for (u64 at = 0; at + 4 <= record.payloadBytes;) {
    if (!ReadDataString(record.data, record.payloadBytes, static_cast<u32>(at), item) || item.empty()) break;
    AppendTagText(out, false, kW, u"listItem", u"");
    AppendAttribute(out, kW, u"displayText", item);
    AppendAttribute(out, kW, u"value", item);
    out += u"/>";
    at += 2 * (static_cast<u64>(item.size()) + 1);
  }
  AppendTagText(out, true, kW, list, u">");
  FinishSdtXml(out, kW);
}

void BuildSdtRichText(CExport& exporter, FieldRecord& record, std::u16string& out) {
  BuildSdtPrHead(exporter, out, kW, RunOptions(*exporter.blockReader, record.firstRun) & kLockMask, record.flags);
  AppendTagText(out, false, kW, u"richText", u"/>");
  FinishSdtXml(out, kW);
}

void BuildSdtDate(CExport& exporter, FieldRecord& record, std::u16string& out) {
  constexpr u32 kFileTimeBytes = 8;
  BuildSdtPrHead(exporter, out, kW, RunOptions(*exporter.blockReader, record.firstRun) & kLockMask, record.flags);
  AppendTagText(out, false, kW, u"date", u"");
  if (record.data && record.payloadBytes >= kFileTimeBytes) {
    const FILETIME ft = U64ToFileTime(LoadU64(record.data));
    std::u16string text;
    if ((ft.dwLowDateTime | ft.dwHighDateTime) != 0 && FormatW3CDTF(W3CDTFDate::FromFileTime(ft, 0, 5), text, 0))
      AppendAttribute(out, kW, u"fullDate", text);
  }
  out += u'>';
  std::u16string format;
  if (record.payloadBytes > kFileTimeBytes + 2 &&
      ReadDataString(record.data, record.payloadBytes, kFileTimeBytes, format) && !format.empty()) {
    AppendTagWithValText(out, kW, u"dateFormat");
    AppendValue(out, format);
    out += u"\"/>";
  }
  AppendTagText(out, true, kW, u"date", u">");
  FinishSdtXml(out, kW);
}

void CExport::ConvertControlToSdt(FieldRecord& rec) {
  if (!blockReader || (rec.flags & field_record_flag::kContinues)) return;
  const CBlockReader& r = *blockReader;
  // Positions outside the block's text cannot be placed.
  if (rec.start == 0 || rec.end < rec.start || rec.end > r.charCount + 1) return;
  if (rec.kind != host_field_kind::kTextInput) {
    for (u32 p = rec.start; p <= rec.end; ++p)
      if (r.text[p - 1] == host_char::kObject) return;
  }

  u32 firstIndex = 0, lastIndex = 0;
  Paragraph first, last;
  if (!ParagraphEndingAtOrAfter(r, rec.start, 0, firstIndex, first) ||
      !ParagraphEndingAtOrAfter(r, rec.end, firstIndex, lastIndex, last))
    return;
  u32 scope = 0;
  u32 fallback = 0;  // the scope of a control over one whole paragraph
  u32 depth = 0;
  bool extended = false;
  if (firstIndex != lastIndex) {
    if (rec.start != first.start) return;
  } else if (rec.end < first.end) {
    scope = kSdtScopeRun;
  } else {
    if (rec.start != first.start || rec.start == rec.end) return;
    fallback = kSdtScopeBlock;
  }
  if (scope == 0) {
    if (!rootTable || !rootTable->firstChild) {
      scope = fallback != 0 ? fallback : rec.end == last.end ? kSdtScopeBlock : 0;
    } else {
      scope = TableScope(rootTable, rec.start, rec.end, last.end, fallback,
                         (rec.flags & field_record_flag::kTextFollows) != 0, depth, extended);
    }
    if (scope == 0) return;
  }

  rec.tableDepth = depth;
  rec.flags |= field_record_flag::kConverted;
  if (extended) {
    ++rec.end;
    rec.flags &= ~field_record_flag::kTextFollows;
  }
  std::u16string text;
  switch (rec.kind) {
    case host_field_kind::kCheckBox: BuildSdtCheckbox(*this, rec, text); break;
    case host_field_kind::kDropDown: BuildSdtListItems(*this, rec, text); break;
    case host_field_kind::kTextInput: BuildSdtRichText(*this, rec, text); break;
    default: BuildSdtDate(*this, rec, text); break;
  }

  const u8 controlKind = rec.kind;
  rec.kind = host_field_kind::kFieldCode;
  rec.fieldCode = scope;
  rec.nameLength = 0;
  rec.dataLength = static_cast<u32>(text.size()) + 1;
  rec.payloadBytes = 2 * rec.dataLength;
  rec.buffer = std::make_shared<CByteBuffer>();
  u32 mode = kResizeClear;
  u8* payload = rec.buffer->Resize(rec.payloadBytes, mode);
  for (size_t k = 0; k < text.size(); ++k) StoreU16(payload + 2 * k, text[k]);  // the NUL after it stays
  rec.data = payload;

  // The story writer takes the control's runs as the content of a stored control.
  size_t k = 0;
  while (k < runs.size() && !(runs[k].fieldId == rec.fieldId && runs[k].start + runs[k].length > rec.start - 1 &&
                              (runs[k].fieldFlags >> 8 & 0xFF) == controlKind))
    ++k;
  for (; k < runs.size() && runs[k].fieldId == rec.fieldId; ++k)
    runs[k].fieldFlags = (runs[k].fieldFlags & ~0xFF00u) | (static_cast<u32>(host_field_kind::kFieldCode) << 8);
}

}  // namespace qo
