// Complex fields: the block's field records, and the runs of w:fldChar and w:instrText
// for links, page numbers, kept field codes and kept instructions.
#include <algorithm>
#include <string_view>
#include <vector>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/fieldnames.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

namespace {

const char16_t* const kW = NamespaceTable[kNsW].uri;
// A form field made up of exactly this one character is flagged as a placeholder in CollectFields.
constexpr char16_t kPlaceholderChar = 2;

constexpr u32 kCodeXe = FieldTypeFromName(u"XE");
constexpr u32 kCodeTc = FieldTypeFromName(u"TC");
constexpr u32 kCodePrivate = FieldTypeFromName(u"PRIVATE");
constexpr u32 kCodeEmbed = FieldTypeFromName(u"EMBED");
constexpr u32 kCodeShape = FieldTypeFromName(u"SHAPE");
constexpr u32 kCodeFormText = FieldTypeFromName(u"FORMTEXT");
constexpr u32 kCodeFormCheckBox = FieldTypeFromName(u"FORMCHECKBOX");
constexpr u32 kCodeFormDropDown = FieldTypeFromName(u"FORMDROPDOWN");
// AnalyseFieldCode and WriteFieldCode recognise content controls by a range test on the code, so
// the two end names must map to the ends of that range.
static_assert(FieldTypeFromName(u"SDTCELL") == kContentControlCodeFirst &&
              FieldTypeFromName(u"SDTROW") == kContentControlCodeLast);

// Indexed by the mode given to WriteFieldBegin, so the order must stay that of kFieldBegin,
// kFieldEnd, kFieldSeparate.
constexpr std::u16string_view kFieldCharTypes[] = {u"begin", u"end", u"separate"};

// The number-format words of a page-number field, by the entry's format value.
std::u16string_view PageFormatWord(const u8* entry) {
  // A null entry counts as format 0 and ends up as Arabic. The format is the second 16-bit half of
  // the value; CollectFields reads the same two bytes as uncheckedChar.
  switch (entry ? LoadU16(entry + field_data::kValue + 2) : 0) {
    case 4: return u"alphabetic";
    case 5: return u"ALPHABETIC";
    case 6: return u"ROMAN";
    case 7: return u"roman";
    default: return u"Arabic";
  }
}

// " NAME \* format \* MERGEFORMAT", the instruction of a page-number field.
std::u16string PageFieldInstruction(std::u16string_view name, const u8* entry) {
  std::u16string instruction = u" ";
  instruction += name;
  instruction += u" \\* ";
  instruction += PageFormatWord(entry);
  instruction += u" \\* MERGEFORMAT";
  return instruction;
}

// The data of an entry as UTF-16 units (the bytes need not be aligned).
std::u16string EntryText(const u8* entry) {
  std::u16string text;
  if (!entry) return text;
  // The length counts bytes, so an odd last byte is dropped: 7 bytes give 3 units. The length is
  // trusted to fit the document, which FieldDataEntries has checked for the entries it returns.
  const u32 n = LoadU32(entry + field_data::kDataLength) / 2;
  const u8* data = entry + field_data::kHeadSize;
  text.resize(n);
  for (u32 i = 0; i < n; ++i) text[i] = LoadU16(data + 2 * i);
  return text;
}

// The entries of the block's field data in order. Each head and its data must lie
// inside the host document.
std::vector<const u8*> FieldDataEntries(const CBlockReader& r) {
  std::vector<const u8*> entries;
  const u8* p = r.Section(kSecFieldData);
  if (!p) return entries;
  entries.reserve(r.fieldDataCount);
  for (u32 i = 0; i < r.fieldDataCount; ++i) {
    // The order comparison comes first because a negative difference cast to u64 would look like
    // plenty of room.
    if (r.limit < p || static_cast<u64>(r.limit - p) < field_data::kHeadSize) ThrowBadInput();
    // Summed in 64 bits, so that a data length near the 32-bit maximum can't wrap to a small size
    // and pass the next test.
    const u64 size = field_data::kHeadSize + static_cast<u64>(LoadU32(p + field_data::kDataLength));
    if (size > static_cast<u64>(r.limit - p)) ThrowBadInput();
    entries.push_back(p);
    p += size;
  }
  return entries;
}

// Backslashes are doubled and each quote is replaced by the caller's spelling of it. With "%22" as
// the quote, C:\a"b becomes C:\\a%22b.
void AppendDoubledBackslashes(std::u16string& out, std::u16string_view text, std::u16string_view quote) {
  for (char16_t c : text) {
    if (c == u'\\') out += u"\\\\";
    else if (c == u'"') out += quote;
    else out.push_back(c);
  }
}

}  // namespace

// Looks at the front of the queue alone, so links must be written in the order their targets were
// queued. A front entry with another field id, or a name number outside 1 to Count(), stays queued
// and the name comes back empty.
bool TakeHyperlinkBookmarkName(StoryState& story, const CStringTable& names, u32 fieldId, std::u16string& name) {
  name.clear();
  if (story.linkTargets.empty()) return false;
  const auto [id, nameId] = story.linkTargets.front();
  if (id != fieldId || nameId == 0 || nameId > names.Count()) return false;
  name = names.GetString(nameId);
  story.linkTargets.erase(story.linkTargets.begin());
  return true;
}

// A target that isn't local is split at its first '#': C:\docs\a.doc#part becomes HYPERLINK
// "C:\\docs\\a.doc" \l "part". A local target goes whole into the \l switch, including any '#' in
// it.
std::u16string HyperlinkInstruction(const std::u16string& target, bool local) {
  std::u16string out = u"HYPERLINK";
  std::u16string_view rest = target;
  if (!local) {
    const size_t hash = rest.find(u'#');
    out += u" \"";
    // In the address a quote is its URI escape: no path holds one.
    AppendDoubledBackslashes(out, rest.substr(0, hash), u"%22");
    out += u'"';
    // Without a '#', or with nothing after it, the rest is empty and no \l switch is written.
    rest = hash == std::u16string_view::npos ? std::u16string_view() : rest.substr(hash + 1);
  }
  if (!rest.empty()) {
    out += u" \\l \"";
    AppendDoubledBackslashes(out, rest, u"\\\"");
    out += u'"';
  }
  return out;
}

// Turns each stretch of neighbouring runs with the same field id into one record, which WriteField
// later takes in order through nextFieldRecord. The records point into the block's field data, so
// they are usable only while that data stays in place.
void CExport::CollectFields() {
  fieldRecords.clear();
  nextFieldRecord = 0;
  if (!blockReader || !blockReader->Section(kSecRuns)) return;
  const CBlockReader& r = *blockReader;
  const u8* runs = r.Section(kSecRuns);
  const std::vector<const u8*> entries = FieldDataEntries(r);
  // The entry search starts after the last match and wraps round, so repeated fields with the same
  // id and kind get successive entries. With 3 entries and a match at index 1, the next search
  // tries 2, 0, 1.
  size_t searchFrom = 0;  // where the previous search of this block ended

  for (u32 i = 0; i < r.runCount;) {
    const u8* run = runs + i * char_run::kSize;
    const u16 id = LoadU16(run + char_run::kFieldId);
    const u8 kind = run[char_run::kFieldKind];
    if (id == 0 || kind == 0) {
      ++i;
      continue;
    }
    FieldRecord rec;
    rec.fieldId = id;
    rec.kind = kind;
    // Run numbers in a record count from 1, and lastRun is inclusive.
    rec.firstRun = rec.lastRun = i + 1;
    rec.start = LoadU16(run + char_run::kStart);
    const u32 length = LoadU16(run + char_run::kLength);
    // The end is inclusive: start 5 and length 3 give 5 to 7. An empty run has its end equal to
    // its start, just like a run of one character, so kEmpty is needed to tell them apart.
    rec.end = length ? rec.start + length - 1 : rec.start;
    if (length == 0) rec.flags |= field_record_flag::kEmpty;
    u32 j = i + 1;
    for (; j < r.runCount; ++j) {
      const u8* next = runs + j * char_run::kSize;
      // The id alone extends the field; the kind is taken from its first run.
      if (LoadU16(next + char_run::kFieldId) != id) break;
      const u32 n = LoadU16(next + char_run::kLength);
      rec.lastRun = j + 1;
      rec.end = n ? LoadU16(next + char_run::kStart) + n - 1 : LoadU16(next + char_run::kStart);
      // One run with characters is enough to make the whole field non-empty.
      if (n) rec.flags &= ~field_record_flag::kEmpty;
    }
    if (j < r.runCount) {
      const u8* next = runs + j * char_run::kSize;
      if (LoadU16(next + char_run::kFieldId) == 0 && LoadU16(next + char_run::kLength) != 0)
        rec.flags |= field_record_flag::kTextFollows;
    } else {
      rec.flags |= field_record_flag::kReachesBlockEnd;
      // The last run of this block may be cut off by the block boundary. A field that goes on in
      // the next block isn't treated as empty, even if it has no characters here.
      if (!r.isLast && storyBlocks && IsFieldContinued(storyBlocks->nextReader, id)) {
        rec.flags |= field_record_flag::kContinues;
        rec.flags &= ~field_record_flag::kEmpty;
      }
    }
    i = j;

    if (IsFieldKindWithData(kind)) {
      const u8* found = nullptr;
      // Both id and kind must match. If no entry does, the record falls back to kind 0, plain
      // text.
      for (size_t k = 0; k < entries.size() && !found; ++k) {
        const size_t at = (searchFrom + k) % entries.size();
        if (LoadU16(entries[at] + field_data::kFieldId) == id && entries[at][field_data::kKind] == kind) {
          found = entries[at];
          searchFrom = at + 1;
        }
      }
      if (found) {
        rec.entry = found;
        rec.data = found + field_data::kHeadSize;
        rec.entryKind = found[field_data::kKind];
        rec.checkedChar = LoadU16(found + field_data::kValue);
        rec.uncheckedChar = LoadU16(found + field_data::kValue + 2);
        rec.payloadBytes = LoadU32(found + field_data::kDataLength);
        // Counted in UTF-16 units, while payloadBytes keeps the byte count.
        rec.dataLength = rec.payloadBytes / 2;
      } else {
        rec.kind = 0;
      }
    }

    switch (rec.kind) {
      case host_field_kind::kHyperlink:
      case host_field_kind::kLocalLink:
      case host_field_kind::kPageNumber:
      case host_field_kind::kBookmark:
      case host_field_kind::kInstruction:
      case host_field_kind::kPageCount:
        break;
      case host_field_kind::kFieldCode:
        if (!AnalyseFieldCode(rec)) {
          rec.kind = 0;
          rec.fieldCode = 0;
        }
        break;
      case host_field_kind::kCheckBox:
        ConvertControlToSdt(rec);
        break;
      case host_field_kind::kDropDown:
      case host_field_kind::kTextInput:
      case host_field_kind::kDateInput:
        // Positions count from 1, hence the -1 into the text. The kEmpty test is needed because an
        // empty field also has start equal to end. The flag is set before ConvertControlToSdt
        // receives the record.
        if (rec.start == rec.end && !(rec.flags & field_record_flag::kEmpty) && rec.start >= 1 &&
            rec.start <= r.charCount && r.text[rec.start - 1] == kPlaceholderChar)
          rec.flags |= field_record_flag::kPlaceholder;
        ConvertControlToSdt(rec);
        break;
      default:  // 0, 5, 6, 10-13 and above 17: plain text
        rec.kind = 0;
        rec.fieldCode = 0;
    }
    // Refused fields are stored too, with kind 0, so that WriteField finds them by id and leaves
    // them as characters.
    fieldRecords.push_back(std::move(rec));
  }
}

// The data is a name, a NUL, then the arguments. False makes CollectFields turn the field into
// plain text; that happens for data of two units or fewer, a missing or blank name, or a name
// without a NUL.
bool CExport::AnalyseFieldCode(FieldRecord& rec) {
  rec.dataLength = rec.payloadBytes / 2;
  if (rec.dataLength <= 2 || !rec.entry) return false;
  const std::u16string text = EntryText(rec.entry);
  const size_t nul = text.find(u'\0');
  if (nul == 0 || nul == std::u16string::npos) return false;
  // Measured before the blanks are trimmed, because WriteFieldCode finds the arguments at
  // nameLength + 1. For " XE" this is 3, so the arguments start at unit 4.
  rec.nameLength = static_cast<u32>(nul);
  std::u16string name = text.substr(0, nul);
  if (TrimBlanks(name) == 0) return false;
  rec.fieldCode = FieldTypeFromName(name.c_str());
  if (rec.fieldCode == kCodeEmbed || rec.fieldCode == kCodeShape) return false;
  // Tested before the check on currentFieldCode, so a content control is accepted even while
  // another is being written.
  if (rec.fieldCode >= kContentControlCodeFirst && rec.fieldCode <= kContentControlCodeLast) return true;
  // No other field is kept while a content control of this export is being written.
  return currentFieldCode < kContentControlCodeFirst;
}

// Fields must arrive in the order they were collected. Setting currentFieldKind to 0 tells the
// rest of the export, WriteFieldEnd included, that there is no field to close.
void CExport::WriteField(DomNode* parent, bool placeholder) {
  if (currentFieldKind == 0) return;
  if (!parent || currentFieldId == 0 || nextFieldRecord >= fieldRecords.size()) {
    currentFieldKind = 0;
    return;
  }
  // Records with other ids are passed over and not revisited. If nextFieldRecord is 2 and records
  // 2 and 3 have ids 7 and 9, a search for 9 takes record 3 and leaves nextFieldRecord at 4.
  u32 at = nextFieldRecord++;
  while (at < fieldRecords.size() && fieldRecords[at].fieldId != currentFieldId) at = nextFieldRecord++;
  if (at >= fieldRecords.size()) {
    currentFieldKind = 0;
    return;
  }
  FieldRecord& rec = fieldRecords[at];
  // The record decides: a field without its entry, or one the collection refused, is
  // its characters.
  currentFieldKind = rec.kind;
  switch (rec.kind) {
    case host_field_kind::kHyperlink:
    case host_field_kind::kLocalLink:
      WriteHyperlinkField(parent, rec.entry);
      break;
    case host_field_kind::kPageNumber:
      WritePageField(parent, rec.entry);
      break;
    case host_field_kind::kPageCount:
      WriteNumPagesField(parent, rec.entry);
      break;
    case host_field_kind::kInstruction:
      WriteInstructionField(parent, rec.entry);
      break;
    case host_field_kind::kFieldCode:
      WriteFieldCode(parent, rec);
      break;
    case host_field_kind::kBookmark:
      WriteBookmarkField(parent, rec.entry);
      break;
    case host_field_kind::kCheckBox:
      WriteCheckBoxField(rec.entry, parent);
      break;
    case host_field_kind::kDropDown:
      WriteDropDownField(rec.entry, placeholder, parent);
      break;
    case host_field_kind::kTextInput:
      WriteTextInputField(placeholder, parent);
      break;
    case host_field_kind::kDateInput:
      WriteDateFormField(rec.entry, placeholder, parent);
      break;
    default:
      currentFieldKind = 0;
  }
}

// Closes whatever WriteField opened, then clears the field state even when nothing was written, so
// that the next field starts afresh.
void CExport::WriteFieldEnd(DomNode* parent) {
  if (currentFieldKind == host_field_kind::kBookmark) {
    if (fieldBookmarkId != 0) WriteBookmarkEnd(*this, parent, fieldBookmarkId);
    fieldBookmarkId = 0;
  } else if (currentFieldKind != 0 && parent && (flags & kExportFieldOpen)) {
    // The open flag matters because a writer may have returned before its begin mark, as
    // WriteHyperlinkField does for an unusable target; an end mark would then have no partner.
    WriteFieldBegin(parent, kFieldEnd);
  }
  currentFieldId = currentFieldCode = 0;
  currentFieldKind = currentFieldFlags = 0;
  formField.reset();
  flags &= ~(kExportFieldOpen | kExportSuppressChars);
}

// Writes a run with one w:fldChar for any of the three modes, not just begin. An end is refused
// unless a field is open, which keeps begin and end marks paired. Null means no mark was written.
DomNode* CExport::WriteFieldBegin(DomNode* parent, int mode) {
  if (!parent || mode < kFieldBegin || mode > kFieldSeparate) return nullptr;
  if (mode == kFieldBegin) flags |= kExportFieldOpen;
  if (mode == kFieldEnd) {
    if (!(flags & kExportFieldOpen)) return nullptr;
    flags &= ~kExportFieldOpen;
  }
  DomNode* run = BeginRun(parent);
  DomNode* fldChar = AppendElement(run, ElementRow(u"fldChar"), u"w", kW);
  if (!fldChar) return nullptr;
  SetAttribute(*fldChar->element, u"w:fldCharType", kFieldCharTypes[mode]);
  return fldChar;
}

void CExport::WriteFieldSeparate(DomNode* parent) {
  if (parent && (flags & kExportFieldOpen)) WriteFieldBegin(parent, kFieldSeparate);
}

// False for a null parent or empty text; the callers here treat that as an error and throw.
bool CExport::WriteInstrText(DomNode* parent, const std::u16string& text) {
  if (!parent || text.empty()) return false;
  DomNode* run = BeginRun(parent);
  // Instruction text in a deleted run has its own element name, w:delInstrText.
  const bool deleted = currentRun.revisionKind & kRunDeleted;
  DomNode* e = AppendElement(run, deleted ? ElementRow(u"delInstrText") : ElementRow(u"instrText"), u"w", kW);
  if (!e) return false;
  // Without this, an XML reader may drop the blanks at either end of the text.
  SetAttribute(*e->element, u"xml:space", u"preserve");
  std::u16string padded;
  padded.reserve(text.size() + 2);
  // Blanks are added only where missing: "PAGE" becomes " PAGE ", and a single blank stays as it
  // is.
  if (text.front() != u' ') padded.push_back(u' ');
  padded += text;
  if (text.back() != u' ') padded.push_back(u' ');
  AppendText(e, padded);
  return true;
}

// The tests that can reject a target come before the begin mark, so a rejected link leaves no
// half-written field and its characters are still exported.
void CExport::WriteHyperlinkField(DomNode* parent, const u8* entry) {
  if (!parent || !entry || LoadU32(entry + field_data::kDataLength) < 2) return;
  std::u16string target = EntryText(entry);
  target.resize(target.find(u'\0') == std::u16string::npos ? target.size() : target.find(u'\0'));
  if (target.empty()) return;
  bool local = false;
  // Relies on WriteField having set currentFieldKind and on currentFieldId still naming this
  // field. If no bookmark name is queued for it, the target from the entry is kept.
  if (currentFieldKind == host_field_kind::kLocalLink) {
    local = true;
    std::u16string name;
    if (storyState && TakeHyperlinkBookmarkName(*storyState, root->bookmarkNames, currentFieldId, name))
      target = name;
  }
  // A leading '#' means a place in the document whatever the field's kind, and the mark itself
  // isn't part of the bookmark name.
  if (!target.empty() && target.front() == u'#') {
    target.erase(0, 1);
    local = true;
  }
  if (target.empty()) return;
  if (!local && MakeRelativeTarget(target, 0) == 0) return;
  WriteFieldBegin(parent, kFieldBegin);
  if (!WriteInstrText(parent, HyperlinkInstruction(target, local))) ThrowGeneralError();
  WriteFieldSeparate(parent);
}

// The begin, instruction and separate marks come from here; the end mark follows in WriteFieldEnd,
// after the field's result has been written.
void CExport::WritePageField(DomNode* parent, const u8* entry) {
  if (parent) WriteFieldBegin(parent, kFieldBegin);
  if (!WriteInstrText(parent, PageFieldInstruction(u"PAGE", entry))) ThrowGeneralError();
  WriteFieldSeparate(parent);
}

void CExport::WriteNumPagesField(DomNode* parent, const u8* entry) {
  if (parent) WriteFieldBegin(parent, kFieldBegin);
  if (!WriteInstrText(parent, PageFieldInstruction(u"NUMPAGES", entry))) ThrowGeneralError();
  WriteFieldSeparate(parent);
}

void CExport::WriteInstructionField(DomNode* parent, const u8* entry) {
  const std::u16string data = EntryText(entry);
  const size_t nul = data.find(u'\0');
  // A first string that runs to the data's end is no instruction.
  if (!data.empty() && nul == std::u16string::npos) return;
  // Whatever follows the first NUL is ignored. An empty instruction is refused by WriteInstrText
  // and ends in ThrowGeneralError.
  const std::u16string instruction = data.substr(0, nul);
  flags |= kExportFieldOpen;
  WriteFieldBegin(parent, kFieldBegin);
  if (!WriteInstrText(parent, instruction)) ThrowGeneralError();
  WriteFieldSeparate(parent);
}

void CExport::WriteFieldCode(DomNode* parent, FieldRecord& rec) {
  // Kept until WriteFieldEnd. While it holds a content control's code, AnalyseFieldCode refuses
  // other field codes.
  currentFieldCode = rec.fieldCode;
  if (rec.fieldCode == kCodeEmbed || rec.fieldCode == kCodeShape) {
    currentFieldCode = 0;
    return;
  }
  // Content controls get no field characters here, and since the open flag isn't set,
  // WriteFieldEnd adds no end mark for them.
  if (rec.fieldCode >= kContentControlCodeFirst && rec.fieldCode <= kContentControlCodeLast) return;
  const std::u16string data = EntryText(rec.entry);
  // Skips the name and its NUL, clamped so that the range is empty rather than past the data.
  const size_t argumentsAt = std::min<size_t>(rec.nameLength + 1, data.size());
  // These pointers refer to the local string, so they are valid only during the form field calls
  // below.
  const char16_t* begin = data.data() + argumentsAt;
  const char16_t* end = data.data() + data.size();
  if (rec.fieldCode == kCodeFormText) {
    WriteFormTextField(begin, end, parent);
    return;
  }
  if (rec.fieldCode == kCodeFormCheckBox) {
    WriteFormCheckBoxField(begin, end, parent);
    return;
  }
  if (rec.fieldCode == kCodeFormDropDown) {
    WriteFormDropDownField(begin, end, parent);
    return;
  }

  flags |= kExportFieldOpen;
  WriteFieldBegin(parent, kFieldBegin);
  // An unknown name (code 1) names nothing: the instruction is its arguments.
  std::u16string instruction;
  if (const std::u16string_view name = FieldTypeName(rec.fieldCode); !name.empty()) {
    instruction += u' ';
    instruction += name;
  }
  // Joins the NUL-ended arguments with single blanks and skips empty ones: XE followed by "one",
  // "" and "two" gives " XE one two ".
  for (size_t at = argumentsAt; at < data.size();) {
    const size_t nul = data.find(u'\0', at);
    if (nul == std::u16string::npos) break;  // a string must end before the data does
    if (nul > at) {
      instruction += u' ';
      instruction.append(data, at, nul - at);
    }
    at = nul + 1;
  }
  // Also keeps the instruction from being empty when there is neither a name nor an argument,
  // which WriteInstrText would refuse.
  instruction += u' ';
  if (!WriteInstrText(parent, instruction)) ThrowGeneralError();
  // These three fields have no result to show, so their end mark follows the instruction without a
  // separator.
  if (rec.fieldCode != kCodeXe && rec.fieldCode != kCodeTc && rec.fieldCode != kCodePrivate)
    WriteFieldSeparate(parent);
}

}  // namespace qo
