// Prints a host document as text: every field by name, special characters by name,
// nested documents indented, then the verifier's findings.
#include "hostdoc/examine/dump.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/bytes.h"
#include "foundation/errors.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/docdataview.h"
#include "hostdoc/examine/verify.h"
#include "hostdoc/hostdoc.h"
#include "hostdoc/objectpayload.h"
#include "hostdoc/objects.h"
#include "hostdoc/records.h"
#include "platform/crypto.h"
#include "platform/utf.h"

namespace qo {
namespace {

using namespace section_flag;
using namespace section_flag2;

// Builds one piece of a line by printf rules in a 1024-byte buffer, so a result past 1023
// characters is cut there. Text of unbounded length, such as names, block text and markup, is
// therefore joined on with + outside the call, not passed as a %s argument. The attribute lets the
// compiler check the arguments against the format string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  return buffer;
}


// Host text with its special characters by name.
std::string Escape(const char16_t* t, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = t[i];
    switch (c) {
      case host_char::kObject: s += "<OBJ>"; continue;
      case host_char::kControlPlaceholder: s += "<CC>"; continue;
      case host_char::kTab: s += "<TAB>"; continue;
      case host_char::kParagraphEnd: s += "<P>"; continue;
      case host_char::kLineBreak: s += "<LB>"; continue;
      case host_char::kPageBreak: s += "<PB>"; continue;
      case host_char::kNoteReference: s += "<NOTE>"; continue;
      case host_char::kPending: s += "<ANCHOR>"; continue;
      case u'<': s += "<LT>"; continue;
      case u'\\': s += "\\\\"; continue;
      case u'"': s += "\\\""; continue;
      default: break;
    }
    if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(t[i + 1])) {
      AppendUtf8(s, CombineSurrogates(c, t[i + 1]));
      ++i;
      continue;
    }
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    const bool nonChar = (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF;
    const bool surrogate = IsSurrogate(c);
    if (control || nonChar || surrogate) {
      s += Format("\\u%04X", static_cast<unsigned>(c));
      continue;
    }
    AppendUtf8(s, c);
  }
  return s;
}

// A NUL-terminated UTF-16 string of at most maxChars characters.
std::u16string WideZ(const u8* p, size_t maxChars) {
  // The terminator is not part of the result. A field filled to its last character has none, and
  // then maxChars ends the loop; with maxChars 0 nothing is read from p. Callers that walk packed
  // strings add one character themselves to step over the terminator.
  std::u16string s;
  for (size_t i = 0; i < maxChars; ++i) {
    const char16_t c = static_cast<char16_t>(LoadU16(p + 2 * i));
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

std::string Quote(const std::u16string& s) {
  std::string q = "\"";
  q += Escape(s.data(), s.size());
  q += '"';
  return q;
}

std::string AnsiZ(const u8* p, size_t max) {
  std::u16string s;
  for (size_t i = 0; i < max && p[i]; ++i) s.push_back(p[i]);
  return Quote(s);
}

// A FILETIME as UTC ISO text.
std::string FileTime(u64 ft) {
  // Zero stands for "no date" in the output and is kept apart from the real date 1601-01-01 that
  // the arithmetic below would give.
  if (ft == 0) return "0";
  // A FILETIME counts 100 ns ticks from 1601, so dividing by 10000000 gives whole seconds and
  // 11644473600 moves the origin to 1970. The fraction of a second is dropped.
  const i64 seconds = static_cast<i64>(ft / 10000000) - 11644473600LL;
  // Division rounds down for dates before 1970 too, which C++ division by itself does not do. For
  // seconds = -1 it gives days = -1, so rest is 86399 and the time prints as 23:59:59 on
  // 1969-12-31.
  i64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  const i64 rest = seconds - days * 86400;
  // The day count is moved to start at 1 March of year 0, so that the leap day falls at the end of
  // a computed year. It is then split into eras of 146097 days, the length of 400 Gregorian years.
  // Day 0 of 1970 becomes 719468: era 4, day 135080 of the era, year 369 of the era, day 306 of
  // the year.
  days += 719468;
  const i64 era = (days >= 0 ? days : days - 146096) / 146097;
  const i64 doe = days - era * 146097;
  const i64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const i64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are counted from March, mp 0 to 11, and the factor 153/5 follows their 31 and 30 day
  // pattern. Day 306 gives mp = 1532 / 153 = 10 and d = 306 - 306 + 1 = 1; mp 10 is January, so m
  // = 1.
  const i64 mp = (5 * doy + 2) / 153;
  const i64 d = doy - (153 * mp + 2) / 5 + 1;
  const i64 m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so they get one year added: 369 +
  // 4 * 400 + 1 = 1970.
  const i64 y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return Format("%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(y), static_cast<long long>(m),
                static_cast<long long>(d), static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                static_cast<long long>(rest % 60));
}

// Names the set bits in table order and prints what no entry covers as one hex number, so unknown
// bits are not lost. With 0x1000 named "insertion", the value 0x1005 gives "insertion 0x5"; a
// value of 0 gives "-".
std::string Flags(u32 value, std::initializer_list<std::pair<u32, const char*>> names) {
  std::string s;
  u32 left = value;
  for (const auto& [bit, name] : names) {
    // An entry with several bits matches when all of them are set. The !bit test is needed because
    // a zero mask would otherwise match any value.
    if ((value & bit) != bit || !bit) continue;
    s += s.empty() ? "" : " ";
    s += name;
    left &= ~bit;
  }
  if (left) s += (s.empty() ? "" : " ") + Format("0x%X", left);
  return s.empty() ? "-" : s;
}

// Returns null for a kind it does not know. Payload takes that as "print nothing", and its callers
// still offer the raw bytes to Hex.
const char* KindName(u32 kind) {
  switch (kind) {
    case host_kind::kPicture: return "picture";
    case host_kind::kOlePicture: return "OLE object";
    case host_kind::kTextFrame: return "text frame";
    case kKindTextFrame2: return "text frame";
    case host_kind::kChart: return "chart";
    case host_kind::kBarcode: return "barcode";
    case host_kind::kDrawing: return "drawing";
    case host_kind::kSignatureLine: return "signature line";
    default: return nullptr;
  }
}

// The length of the well-formed UTF-8 sequence at p (at most n bytes) and its code
// point, or 0 for a byte that starts none.
size_t Utf8Sequence(const u8* p, size_t n, char32_t& cp) {
  // Needs n of at least 1. A return of 0 can leave cp holding a partial value, so callers test the
  // length before they look at cp.
  const u8 b = p[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  size_t need = 0;
  // lo and hi bound the second byte, where UTF-8 is stricter than 80 to BF after some lead bytes:
  // E0 and F0 raise the lower bound to shut out overlong forms, ED lowers the upper one to shut
  // out surrogates, and F4 to stay at or below U+10FFFF. Lead bytes C0 and C1 match no range,
  // since they could start overlong forms alone.
  u8 lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // The sequence takes need + 1 bytes, so need equal to n already means that it is cut off by the
  // end of the input.
  if (need >= n) return 0;
  for (size_t k = 1; k <= need; ++k) {
    const u8 c = p[k];
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return 0;
    // Six payload bits are added per following byte. For E2 82 AC cp goes from 2 to 0x82 to
    // 0x20AC, and the length returned is 3.
    cp = (cp << 6) | (c & 0x3F);
  }
  return need + 1;
}

// Stored markup as lines of text: a line end (LF, or CR LF) splits, the backslash is
// doubled, and every byte of a control character, a byte-order mark or a sequence that
// is not UTF-8 shows as \xNN, so that a reader can take the document back (its line
// ends as LF; the hash above stands for the exact bytes).
std::vector<std::string> MarkupLines(const u8* p, size_t n) {
  // The list starts with one open line and a line end opens the next. An empty input thus ends
  // with one empty line, which the pop at the end removes, giving zero lines; "a\n\n" gives "a"
  // and one empty line.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < n;) {
    // A CR without an LF after it is no line end here. It goes on to the decoder and shows as
    // \x0D, so it can be told from the line ends that the split drops.
    if (p[i] == '\n' || (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')) {
      i += p[i] == '\r' ? 2 : 1;
      lines.emplace_back();
      continue;
    }
    char32_t cp = 0;
    size_t length = Utf8Sequence(p + i, n - i, cp);
    const bool shown = length && cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) && cp != 0xFEFF;
    // A malformed byte is passed one at a time, so that decoding picks up again at the very next
    // byte and a valid character after it still shows as text.
    if (!length) length = 1;
    std::string& line = lines.back();
    // The backslash is tested before the plain copy because it is itself a printable character.
    // Doubling it keeps a backslash in the markup distinct from the start of a \xNN escape.
    if (p[i] == '\\')
      line += "\\\\";
    else if (shown)
      line.append(reinterpret_cast<const char*>(p + i), length);
    else
      for (size_t k = 0; k < length; ++k) line += Format("\\x%02X", p[i + k]);
    i += length;
  }
  if (lines.back().empty()) lines.pop_back();  // the line end after the last line
  return lines;
}

// Stands in the dump for data too long to print, so two dumps can be compared without the bytes.
// When hashing fails the word "unavailable" takes its place and the dump goes on.
std::string Sha256(const u8* p, size_t n) {
  u8 digest[32];
  if (CryptHashBytes(PROV_RSA_AES, CALG_SHA_256, p, n, digest, sizeof digest) != S_OK) return "unavailable";
  std::string s;
  for (u8 b : digest) s += Format("%02x", b);
  return s;
}

// Holds the growing text and the current indent. Document walks one host document and hands its
// blocks to Block, its object records to PageItem and its sections to Section; these come back to
// Document through Nested for the documents inside. All of them write through Line, so the indent
// in force at a call decides where its text stands. The depth argument counts nesting and is
// separate from the indent.
class Dumper {
 public:
  explicit Dumper(const DumpOptions& o) : options(o) {}

  // One call writes one line: two spaces per indent level, the text, then LF. The cast means that
  // indent must not be negative, so code that lowers it by hand may do so just inside a Scope that
  // raised it.
  void Line(const std::string& s) {
    out.append(static_cast<size_t>(indent) * 2, ' ');
    out += s;
    out += '\n';
  }
  void Hex(const u8* p, size_t n) {
    // Does nothing unless the raw bytes were asked for, so callers need no test of their own.
    // Bytes go out 16 to a line: 20 bytes give one line of 16 and one of 4.
    if (!options.hex) return;
    for (size_t i = 0; i < n; i += 16) {
      std::string s = "hex";
      for (size_t k = i; k < n && k < i + 16; ++k) s += Format(" %02X", p[k]);
      Line(s);
    }
  }

  void Document(const u8* doc, size_t size, u32 depth, HostDocForm form = HostDocForm::kWhole);

  // Line is the one place that appends here; DumpHostDocument returns it as the result.
  std::string out;
  u32 refusal = 0;  // the code with which the outermost document was refused

 private:
  // Raises the indent for the life of a C++ block. The destructor lowers it on early returns and
  // when an exception passes through, which Notes relies on to print its "unreadable" line after a
  // failed block.
  struct Scope {
    explicit Scope(Dumper& d) : dumper(d) { ++dumper.indent; }
    ~Scope() { --dumper.indent; }
    Dumper& dumper;
  };

  // Names are numbered from 1, and 0 means that there is none. A number the reader cannot resolve
  // is printed with "(out of range)" in place of text, so a bad reference shows in the dump and
  // does not stop it.
  std::string Name(const CBlockReader& r, u32 index) {
    if (index == 0) return "0";
    std::u16string s;
    if (!r.GetName(index, s)) return Format("%u (out of range)", index);
    return Format("%u ", index) + Quote(s);
  }
  void Nested(const u8* data, size_t size, u32 depth) {
    Scope scope(*this);
    // This test bounds the mutual recursion of Document, Block, Objects, Frames and PageItem. A
    // document at the limit is mentioned, but its bytes are not interpreted.
    if (depth >= kMaxDocumentNesting) {
      Line("nested document: not shown, nested too deep");
      return;
    }
    Line(Format("nested document: %zu bytes", size));
    Scope inner(*this);
    // The greater depth also keeps a refusal of an inner document out of the refusal field, which
    // Document sets at depth 0 alone. The frame form is passed because such a document may end
    // after its document data, with no section count.
    Document(data, size, depth + 1, HostDocForm::kFrame);
  }
  void Block(const CBlockReader& r, u32 depth);
  void Runs(const CBlockReader& r);
  void CharFormats(const CBlockReader& r);
  void Paragraphs(const CBlockReader& r);
  void ParaFormats(const CBlockReader& r);
  void Objects(const CBlockReader& r, u32 depth);
  void Tables(const CBlockReader& r, const u8* p, u32 count, const char* what, bool withExt);
  void CellFormats(const CBlockReader& r);
  void FieldRecords(const u8* p, u32 count, const char* what);
  void Frames(const CBlockReader& r, u32 depth);
  void Ranges(const CBlockReader& r);
  void Notes(const CBlockReader& r, u32 depth);
  void PageItem(const u8* item, size_t size, u32 depth);
  void Payload(u32 kind, const u8* p, size_t length);
  void Picture(const PictureRecordView& v);
  void StoredMarkup(const u8* p, size_t n);
  void DocData(const u8* p, u32 size);
  void Section(const u8* doc, size_t size, const SectionRecordView& s, size_t index, u32 depth);

  DumpOptions options;
  int indent = 0;
};

// Expects a reader on which Parse has succeeded, and prints from its counts and section pointers.
// The depth goes on to Objects, Frames and Notes, the parts that can hold further content; the
// others are flat records.
void Dumper::Block(const CBlockReader& r, u32 depth) {
  const u8* h = r.blockHeader;
  Line(Format("characters %u, %s, parsed %u bytes", r.charCount,
              r.charWidth == 2 ? "UTF-16" : Format("8-bit, code page %u", r.codePage).c_str(), r.parsedSize));
  Line(Format("header: length %u, runs %u, char formats %u, paragraphs %u, para formats %u, objects %u, "
              "legacy tables %u, cell formats %u, field data %u",
              r.length, r.runCount, r.charFormatCount, r.paragraphCount, r.paraFormatCount, r.objectCount,
              r.legacyTableCount, r.cellFormatCount, r.fieldDataCount));
  Hex(h, block_header::kSize);
  // The word is printed in hex and then by name. These bits say which optional sections exist, and
  // the same bits guard the printing of those sections further down; "G" marks that a second flag
  // word follows.
  Line("F 0x" + Format("%04X ", r.sectionFlags) +
       Flags(r.sectionFlags, {{kCharFormatExt, "char-format-ext"}, {kCodePage, "code-page"}, {kParaFormatExt, "para-format-ext"},
                              {kRunExt, "run-ext"}, {kParagraphExt, "paragraph-ext"}, {kSecondLegacyTables, "legacy-tables-2"},
                              {kFrames, "frames"}, {kSectionRanges, "section-ranges"}, {kNames, "names"},
                              {kObjectExt, "object-ext"}, {kCellFormatExt, "cell-format-ext"}, {kTables, "tables"},
                              {kCharRanges, "char-ranges"}, {kEditableRanges, "editable-ranges"},
                              {kRangeRecords, "range-records"}, {kSecondFlagWord, "G"}}));
  // The second word counts only when the first one announces it. Every later test of sectionFlags2
  // in this class is made behind the same check.
  if (r.sectionFlags & kSecondFlagWord)
    Line("G 0x" + Format("%04X ", r.sectionFlags2) +
         Flags(r.sectionFlags2, {{kCellExt, "cell-ext"}, {kSecondVariable, "variable-2"}, {kPositionRecords, "positions"},
                                 {kTabLeaders, "tab-leaders"}, {kNamedRanges, "named-ranges"},
                                 {kCommentRanges, "comments"}, {kNoteEntries, "notes"}}));
  // The text, a line per paragraph mark.
  Line("text:");
  {
    Scope scope(*this);
    u32 start = 0;
    // The loop runs one step past the last character so that text after the final paragraph mark
    // gets a line. For "ab", a mark and "cd" it prints "1:" with the first three characters and
    // "4:" with "cd"; positions count from 1. The end test comes first, so the closing character
    // is not taken for a paragraph mark here. Text that is empty or ends in a mark gives a last
    // line with empty quotes.
    for (u32 i = 0; i <= r.charCount; ++i) {
      if (i == r.charCount || r.text[i] == host_char::kParagraphEnd) {
        const u32 end = i == r.charCount ? i : i + 1;
        if (end > start || i == r.charCount)
          Line(Format("%u: \"", start + 1) + Escape(r.text + start, end - start) + "\"");
        start = end;
      }
    }
    // The text holds one character beyond charCount. It is shown by number and apart from the
    // text, because the count does not include it.
    Line(Format("closing: \\u%04X", static_cast<unsigned>(r.text[r.charCount])));
  }
  Runs(r);
  CharFormats(r);
  Paragraphs(r);
  ParaFormats(r);
  Objects(r, depth);
  if (r.legacyTableCount) Tables(r, r.section[kSecLegacyTables], r.legacyTableCount, "legacy table", false);
  CellFormats(r);
  FieldRecords(r.section[kSecFieldData], r.fieldDataCount, "field data");
  if (r.sectionFlags & kCodePage) {
    Line(Format("code page record: %u", r.codePage));
    Hex(r.section[kSecCodePage], block_code_page::kSize);
  }
  if (r.sectionFlags & kSecondLegacyTables)
    Tables(r, r.section[kSecLegacyTables2], r.legacyTable2Count, "legacy table 2", false);
  Frames(r, depth);
  if (r.sectionFlags & kSectionRanges) {
    Line(Format("section ranges: %u", r.sectionRangeCount));
    Scope scope(*this);
    for (u32 i = 0; i < r.sectionRangeCount; ++i) {
      // The records have a fixed size, so the index gives the address directly. Sections whose
      // records carry data of their own length, such as objects, frames and notes, must be walked
      // instead.
      const u8* p = r.section[kSecSectionRanges] + i * block_section_range::kSize;
      Line(Format("range %u: section %u, %u..%u", i + 1, LoadU16(p), LoadU16(p + block_section_range::kStart),
                  LoadU16(p + block_section_range::kEnd)));
      Hex(p, block_section_range::kSize);
    }
  }
  if (r.sectionFlags & kNames) {
    Line(Format("names: %u", r.nameCount));
    Scope scope(*this);
    // Numbered from 1 like the indexes stored in the records, so a "name 3" in this list is the 3
    // that Name prints elsewhere.
    for (u32 i = 0; i < r.names.size(); ++i) Line(Format("name %u: ", i + 1) + Quote(r.names[i]));
  }
  // This is the one table list that asks for cell extensions; the two legacy lists pass false.
  if (r.sectionFlags & kTables) Tables(r, r.section[kSecTables], r.tableCount, "table", true);
  Ranges(r);
  if ((r.sectionFlags & kSecondFlagWord) && (r.sectionFlags2 & kSecondVariable))
    FieldRecords(r.section[kSecVariable2], r.variable2Count, "variable record");
  Notes(r, depth);
}

void Dumper::Runs(const CBlockReader& r) {
  for (u32 i = 0; i < r.runCount; ++i) {
    const u8* p = r.section[kSecRuns] + i * char_run::kSize;
    Line(Format("run %u: start %u, length %u, format %u, shift %d, color 0x%08X, background 0x%08X, field %u, "
                "kind %u, flags 0x%02X",
                i + 1, LoadU16(p + char_run::kStart), LoadU16(p + char_run::kLength),
                LoadU16(p + char_run::kFormatIndex), LoadI16(p + char_run::kBaselineShift),
                LoadU32(p + char_run::kTextColor), LoadU32(p + char_run::kBackgroundColor),
                LoadU16(p + char_run::kFieldId), p[char_run::kFieldKind], p[char_run::kFieldFlags]));
    Scope scope(*this);
    Hex(p, char_run::kSize);
    // Extensions form a second array parallel to the runs, with the record of run i at place i.
    // The section pointer is used only when the flag says that the array exists.
    if (r.sectionFlags & kRunExt) {
      const u8* e = r.section[kSecRunExt] + i * char_run_ext::kSize;
      Line(Format("ext: style %u, language 0x%04X, scale %u, spacing %d, run flags ", LoadU16(e + char_run_ext::kStyleNumber),
                  LoadU16(e + char_run_ext::kLanguageId), LoadU16(e + char_run_ext::kScale),
                  LoadI16(e + char_run_ext::kSpacing)) +
           Flags(e[char_run_ext::kRunFlags], {{0x01, "superscript"}, {0x02, "subscript"}, {0x10, "caps"},
                                              {0x20, "small-caps"}, {0x80, "note-reference"}}) +
           Format(", field A 0x%02X B 0x%02X C 0x%08X, special %u, reserved %u", e[char_run_ext::kFieldAttrA],
                  e[char_run_ext::kFieldAttrB], LoadU32(e + char_run_ext::kFieldAttrC),
                  LoadU16(e + char_run_ext::kSpecialValue), e[char_run_ext::kReserved]));
      Hex(e, char_run_ext::kSize);
    }
  }
}

void Dumper::CharFormats(const CBlockReader& r) {
  for (u32 i = 0; i < r.charFormatCount; ++i) {
    const u8* p = r.section[kSecCharFormats] + i * host_char_format::kSize;
    const i32 height = LoadI16(p + host_char_format::kHeight);
    // The height is kept in twentieths of a point with the sign turned, so -240 prints as 12.00pt.
    // The stored number stands beside it for exact comparison.
    Line(Format("char format %u: height %d (%.2fpt), width %d, escapement %d, orientation %d, weight %d, italic %u, "
                "underline %u, strike %u, charset %u, precision %u/%u, quality %u, pitch-family 0x%02X, face ",
                i + 1, height, -height / 20.0, LoadI16(p + host_char_format::kWidth),
                LoadI16(p + host_char_format::kEscapement), LoadI16(p + host_char_format::kOrientation),
                LoadI16(p + host_char_format::kWeight), p[host_char_format::kItalic], p[host_char_format::kUnderline],
                p[host_char_format::kStrikeOut], p[host_char_format::kCharset], p[host_char_format::kOutPrecision],
                p[host_char_format::kClipPrecision], p[host_char_format::kQuality],
                p[host_char_format::kPitchAndFamily]) +
         AnsiZ(p + host_char_format::kFaceName, host_char_format::kFaceNameBytes));
    Scope scope(*this);
    Hex(p, host_char_format::kSize);
    if (r.sectionFlags & kCharFormatExt) {
      const u8* e = r.section[kSecCharFormatExt] + i * host_char_format_ext::kSize;
      // The narrow face name above and this wide one are separate fields and both print, so a
      // difference between them can be seen. Each read is bounded by its field's size, as a name
      // that fills the field has no terminator.
      Line("ext: wide face " + Quote(WideZ(e + host_char_format_ext::kFaceName, host_char_format_ext::kFaceNameChars)));
      Hex(e, host_char_format_ext::kSize);
    }
  }
}

void Dumper::Paragraphs(const CBlockReader& r) {
  for (u32 i = 0; i < r.paragraphCount; ++i) {
    const u8* p = r.section[kSecParagraphs] + i * host_paragraph::kSize;
    Line(Format("paragraph %u: start %u, end %u, format %u", i + 1, LoadU16(p + host_paragraph::kStart),
                LoadU16(p + host_paragraph::kEnd), LoadU16(p + host_paragraph::kFormatIndex)));
    Scope scope(*this);
    Hex(p, host_paragraph::kSize);
    if (r.sectionFlags & kParagraphExt) {
      const u8* e = r.section[kSecParagraphExt] + i * host_paragraph_ext::kSize;
      // These bytes are printed even without the hex option. The style number from
      // ParagraphStyleNumber stands next to the plain u16 at offset 0, so the two can be compared.
      std::string s = "ext:";
      for (size_t k = 0; k < host_paragraph_ext::kSize; ++k) s += Format(" %02X", e[k]);
      Line(s + Format(", style %u (u16 at 0: %u)", ParagraphStyleNumber(e), LoadU16(e)));
    }
  }
}

void Dumper::ParaFormats(const CBlockReader& r) {
  static const char* const kAlign[] = {"left", "right", "centre", "justified"};
  for (u32 i = 0; i < r.paraFormatCount; ++i) {
    const u8* p = r.section[kSecParaFormats] + i * host_para_format::kSize;
    const u32 flags = LoadU16(p + host_para_format::kFlags);
    const u32 line = LoadU16(p + host_para_format::kLineSpacing);
    // The top two bits of the flags hold the alignment, a number from 0 to 3 that fits the four
    // names. They are masked off before Flags so that they do not show up as unknown bits. The
    // flags 0x8021 give "centre" with "keep-lines widow-control". In the line spacing the top bit
    // selects an exact value: 0x80F0 prints "exact 240", 0x0078 prints "120%".
    Line(Format("para format %u: align %s, flags ", i + 1, kAlign[flags >> 14]) +
         Flags(flags & 0x3FFF, {{0x0001, "keep-lines"}, {0x0002, "exact-spacing"}, {0x0008, "keep-next"},
                                {0x0010, "page-break-before"}, {0x0020, "widow-control"}, {0x0100, "rtl"},
                                {0x0200, "kashida"}}) +
         Format(", indent left %d right %d first %d, space before %u after %u, line %s", LoadI16(p + 2), LoadI16(p + 4),
                LoadI16(p + 6), LoadU16(p + 8), LoadU16(p + 10),
                (line & 0x8000) ? Format("exact %u", line & 0x7FFF).c_str() : Format("%u%%", line).c_str()));
    Scope scope(*this);
    const u32 border = LoadU16(p + host_para_format::kBorderFlags);
    Line(Format("border 0x%04X ", border) +
         Flags(border, {{0x01, "left"}, {0x02, "right"}, {0x04, "top"}, {0x08, "bottom"}, {0x20, "single"},
                        {0x40, "double"}, {0x80, "no-between"}}) +
         Format(", width %u, distance %u", LoadU16(p + host_para_format::kBorderWidth),
                LoadU16(p + host_para_format::kBorderDistance)));
    std::string tabs = "tabs:";
    for (size_t k = 0; k < host_para_format::kTabCount; ++k) {
      const u8* stop = p + host_para_format::kTabs + k * host_para_format::kTabSize;
      const u32 pos = LoadU16(stop + 1);
      // A stop of kind 1 at 0x7FFF is an empty place in the fixed-size tab array. It prints as
      // "-", so the remaining stops keep their position in the list.
      if (stop[0] == 1 && pos == 0x7FFF) {
        tabs += " -";
        continue;
      }
      static const char* const kKinds[] = {"?", "left", "right", "centre", "decimal", "margin"};
      // Each stop is one kind byte followed by a u16 position: kind 2 at 720 prints "right@720". A
      // kind above 5 would run past the table of names, so it is printed by number, as in "kind9".
      tabs += Format(" %s@%u", stop[0] <= 5 ? kKinds[stop[0]] : Format("kind%u", stop[0]).c_str(), pos);
    }
    Line(tabs);
    Hex(p, host_para_format::kSize);
    if (r.sectionFlags & kParaFormatExt) {
      const u8* e = r.section[kSecParaFormatExt] + i * host_para_format_ext::kSize;
      using namespace host_para_format_ext;
      Line(Format("numbering: kind %u, level %u, after %u, flags 0x%04X, start %u, prefix %u, suffix %u, bullet symbol %u, "
                  "bullet size %d, prefix text ",
                  LoadU16(e + kListKind), LoadU16(e + kListLevel), e[kCharAfterNumber], LoadU16(e + kListFlags),
                  LoadU16(e + kStartValue), LoadU16(e + kPrefixChar), LoadU16(e + kSuffixChar), e[kBulletSymbol],
                  LoadI16(e + kBulletSize)) +
           Name(r, LoadU16(e + kPrefixText)) + ", suffix text " + Name(r, LoadU16(e + kSuffixText)) +
           Format(", bullet 0x%04X, bullet font ", LoadU16(e + kBulletChar)) + Name(r, LoadU16(e + kBulletFont)));
      Line(Format("border color 0x%08X, background 0x%08X", LoadU32(e + kBorderColor), LoadU32(e + kBackgroundColor)));
      Hex(e, host_para_format_ext::kSize);
    }
    // Tab leaders are announced by the second flag word, hence the double test. They are again one
    // record per paragraph format, at the same index.
    if ((r.sectionFlags & kSecondFlagWord) && (r.sectionFlags2 & kTabLeaders)) {
      const u8* e = r.section[kSecTabLeaders] + i * host_tab_leaders::kSize;
      std::string s = Format("outline level %u, leaders", e[host_tab_leaders::kOutlineLevel]);
      for (size_t k = 0; k < 14; ++k) s += Format(" %u", e[host_tab_leaders::kLeaders + k]);
      Line(s);
      Hex(e, host_tab_leaders::kSize);
    }
  }
}

void Dumper::Objects(const CBlockReader& r, u32 depth) {
  // Object records have different lengths, so p is moved from one to the next by head plus data.
  // The extension records are not part of this chain; they lie in an array of their own and are
  // found by index.
  const u8* p = r.section[kSecObjects];
  for (u32 i = 0; i < r.objectCount; ++i) {
    const u32 length = LoadU32(p + block_object::kDataLength);
    const u32 type = LoadU16(p + block_object::kObjectType);
    Line(Format("object %u: type 0x%04X, scale %u/%u, size %ux%u, word at 14 %u, data %u bytes", i + 1, type,
                LoadU16(p + block_object::kScaleX), LoadU16(p + block_object::kScaleY), LoadU16(p + block_object::kWidth),
                LoadU16(p + block_object::kHeight), LoadU16(p + 14), length));
    Scope scope(*this);
    Hex(p, block_object::kHeadSize);
    if (r.sectionFlags & kObjectExt) {
      const u8* e = r.section[kSecObjectExt] + i * block_object_ext::kSize;
      Line("ext: name " + Name(r, LoadU16(e + block_object_ext::kNameIndex)) +
           Format(", transparency %u, size %ux%u, word at 20 %u, name 2 ", LoadU16(e + block_object_ext::kTransparency),
                  LoadU32(e + block_object_ext::kWidth), LoadU32(e + block_object_ext::kHeight),
                  LoadU16(e + block_object_ext::kSignatureHeadOnly)) +
           Name(r, LoadU16(e + block_object_ext::kNameIndex2)));
      Hex(e, block_object_ext::kSize);
    }
    if (IsNestedDocumentKind(type)) {
      // Nested raises the indent itself. Taking back the level of the enclosing Scope first puts
      // the "nested document" line level with the other details of this object and not one deeper.
      --indent;
      Nested(p + block_object::kHeadSize, length, depth);
      ++indent;
    } else {
      Payload(type, p + block_object::kHeadSize, length);
      Hex(p + block_object::kHeadSize, length);
    }
    p += block_object::kHeadSize + length;
  }
}

void Dumper::Tables(const CBlockReader& r, const u8* p, u32 count, const char* what, bool withExt) {
  // Counts cells across all tables of the list, because the extensions are one array for all of
  // them. If the first table is 2 x 3, it uses extensions 0 to 5 and the second table begins at 6.
  // It must therefore advance for each cell, even where no extension is printed.
  u32 cellIndex = 0;
  for (u32 i = 0; i < count; ++i) {
    // Both numbers are u16 values, so their product is at most 4294836225 and still fits the u32
    // used by the cell loop.
    const u32 rows = LoadU16(p + host_table::kRows), columns = LoadU16(p + host_table::kColumns);
    Line(Format("%s %u: %u x %u", what, i + 1, rows, columns));
    Scope scope(*this);
    Hex(p, host_table::kHeadSize);
    for (u32 k = 0; k < rows * columns; ++k, ++cellIndex) {
      const u8* c = p + host_table::kHeadSize + k * host_table_cell::kSize;
      Line(Format("cell %u: %u..%u, left %u, width %u, format %u, merge ", k + 1, LoadU16(c), LoadU16(c + 2),
                  LoadU32(c + host_table_cell::kLeft), LoadU32(c + host_table_cell::kWidth),
                  LoadU16(c + host_table_cell::kCellFormatIndex)) +
           Flags(LoadU16(c + host_table_cell::kMergeFlags), {{1, "into-previous"}, {2, "continues-above"}, {4, "group-first"}}) +
           ", formula " + Name(r, LoadU16(c + host_table_cell::kFormulaName)));
      Scope cellScope(*this);
      Hex(c, host_table_cell::kSize);
      // The extension array can be shorter than the number of cells; a cell at or past cellCount
      // is printed without one.
      if (withExt && (r.sectionFlags & kSecondFlagWord) && (r.sectionFlags2 & kCellExt) && cellIndex < r.cellCount) {
        const u8* e = r.section[kSecCellExt] + cellIndex * host_table_cell_ext::kSize;
        Line("ext: name " + Name(r, LoadU16(e)) + ", number format " + Name(r, LoadU16(e + 2)) +
             Format(", type %u", e[host_table_cell_ext::kCellType]));
        Hex(e, host_table_cell_ext::kSize);
      }
    }
    // The widening to size_t comes before the multiplication, since cells times cell size can
    // exceed 32 bits. The next table starts directly after the last cell.
    p += host_table::kHeadSize + static_cast<size_t>(rows) * columns * host_table_cell::kSize;
  }
}

void Dumper::CellFormats(const CBlockReader& r) {
  for (u32 i = 0; i < r.cellFormatCount; ++i) {
    const u8* p = r.section[kSecCellFormats] + i * cell_format::kHostSize;
    Line(Format("cell format %u: borders %d %d %d %d, margins %d %d %d %d, shading 0x%08X, valign %u, row flags 0x%02X, "
                "row height %u",
                i + 1, LoadI16(p), LoadI16(p + 2), LoadI16(p + 4), LoadI16(p + 6), LoadI16(p + 8), LoadI16(p + 10),
                LoadI16(p + 12), LoadI16(p + 14), LoadU32(p + cell_format::kShading), p[cell_format::kVerticalAlignment],
                p[cell_format::kRowFlags], LoadU16(p + cell_format::kRowHeight)));
    Scope scope(*this);
    Hex(p, cell_format::kHostSize);
    if (r.sectionFlags & kCellFormatExt) {
      const u8* e = r.section[kSecCellFormatExt] + i * cell_format::kExtSize;
      // The offset constant counts from the start of the whole cell format, host part and
      // extension together. Subtracting the host part's size turns it into an offset inside the
      // extension record.
      const u8* colors = e + (cell_format::kBorderColors - cell_format::kHostSize);
      Line(Format("ext: border colors 0x%08X 0x%08X 0x%08X 0x%08X", LoadU32(colors), LoadU32(colors + 4),
                  LoadU32(colors + 8), LoadU32(colors + 12)));
      Hex(e, cell_format::kExtSize);
    }
  }
}

// Serves both the field data and the variable records, which share one layout: a head with the
// data length, then the data. The records are walked in order, since the length of one gives the
// place of the next.
void Dumper::FieldRecords(const u8* p, u32 count, const char* what) {
  for (u32 i = 0; i < count; ++i) {
    const u32 kind = p[field_data::kKind];
    const u32 length = LoadU32(p + field_data::kDataLength);
    std::string s = Format("%s %u: field %u, kind %u, value %u, data %u bytes", what, i + 1,
                           LoadU16(p + field_data::kFieldId), kind, LoadU32(p + field_data::kValue), length);
    const u8* data = p + field_data::kHeadSize;
    const bool text = kind == 1 || kind == 2 || kind == 7 || kind == 15 || kind == 17;
    if (text && length % 2 == 0) {
      std::u16string t;
      for (u32 k = 0; k + 1 < length; k += 2) t.push_back(static_cast<char16_t>(LoadU16(data + k)));
      s += ", text " + Quote(t);
      Line(s);
    } else {
      Line(s);
      Scope scope(*this);
      std::string h = "data";
      // These bytes appear with or without the hex option, up to 64 of them, with " ..." marking
      // longer data. A record of 70 bytes shows 64 and the dots.
      for (u32 k = 0; k < length && k < 64; ++k) h += Format(" %02X", data[k]);
      if (length > 64) h += " ...";
      if (length) Line(h);
    }
    Scope scope(*this);
    Hex(p, field_data::kHeadSize);
    p += field_data::kHeadSize + length;
  }
}

void Dumper::Frames(const CBlockReader& r, u32 depth) {
  if (!(r.sectionFlags & kFrames)) return;
  Line(Format("frames: %u", r.frameCount));
  const u8* p = r.section[kSecFrames];
  for (u32 i = 0; i < r.frameCount; ++i) {
    // Frames are chained like objects, a fixed head and then the data. The length is taken from
    // the head first because both the printing and the step to the next frame depend on it.
    const u32 length = LoadU32(p + block_frame::kDataLength);
    const u32 kind = LoadU16(p + block_frame::kKind);
    Scope scope(*this);
    Line(Format("frame %u: kind 0x%04X, frame kind %u, anchor %u, at %d,%d, size %ux%u, scale %u/%u, align 0x%04X, "
                "wrap distances %u %u %u %u, z %d, transparency %u, signature %u, data %u bytes",
                i + 1, kind, LoadU16(p + block_frame::kFrameKind), LoadU16(p + block_frame::kAnchor),
                LoadI32(p + block_frame::kLeft), LoadI32(p + block_frame::kTop), LoadU32(p + block_frame::kWidth),
                LoadU32(p + block_frame::kHeight), LoadU16(p + block_frame::kScaleX), LoadU16(p + block_frame::kScaleY),
                LoadU16(p + block_frame::kAlignFlags), LoadU16(p + 32), LoadU16(p + 34), LoadU16(p + 36),
                LoadU16(p + 38), LoadI32(p + block_frame::kZOrder), LoadU16(p + block_frame::kTransparency),
                LoadU16(p + block_frame::kSignature), length));
    {
      Scope inner(*this);
      Line("name " + Name(r, LoadU16(p + block_frame::kNameIndex)) + ", name 2 " +
           Name(r, LoadU16(p + block_frame::kNameIndex2)));
      Hex(p, block_frame::kHeadSize);
      if (!IsNestedDocumentKind(kind)) {
        Payload(kind, p + block_frame::kHeadSize, length);
        Hex(p + block_frame::kHeadSize, length);
      }
    }
    // Called after the inner Scope has closed, because Nested opens its own. The nested document
    // thus lines up with the frame's name line.
    if (IsNestedDocumentKind(kind)) Nested(p + block_frame::kHeadSize, length, depth);
    p += block_frame::kHeadSize + length;
  }
}

void Dumper::Ranges(const CBlockReader& r) {
  // Character ranges and editable ranges have the same record layout, so one function prints both
  // from the section, the count and the heading it is given.
  auto charRanges = [&](BlockSection s, u32 count, const char* what) {
    Line(Format("%s: %u", what, count));
    Scope scope(*this);
    for (u32 i = 0; i < count; ++i) {
      const u8* p = r.section[s] + i * block_char_range::kSize;
      Line(Format("range %u: %u..%u, flags 0x%04X, color 0x%08X, value %u, name ", i + 1, LoadU32(p), LoadU32(p + 4),
                  LoadU16(p + block_char_range::kFlags), LoadU32(p + block_char_range::kColor),
                  p[block_char_range::kValue]) +
           Name(r, LoadU16(p + block_char_range::kNameIndex)) +
           Format(", u16 at 21 %u", LoadU16(p + block_char_range::kJoinWord)));
      Hex(p, block_char_range::kSize);
    }
  };
  if (r.sectionFlags & kCharRanges) charRanges(kSecCharRanges, r.charRangeCount, "character ranges");
  if (r.sectionFlags & kEditableRanges) charRanges(kSecEditableRanges, r.editableRangeCount, "editable ranges");
  if (r.sectionFlags & kRangeRecords) {
    Line(Format("range records: %u", r.rangeRecordCount));
    Scope scope(*this);
    for (u32 i = 0; i < r.rangeRecordCount; ++i) {
      const u8* p = r.section[kSecRangeRecords] + i * block_range_record::kSize;
      const u32 flags = LoadU16(p + block_range_record::kFlags);
      Line(Format("record %u: %u..%u, u16 at 8 %u, kind %u, color 0x%08X, value %u, name ", i + 1, LoadU32(p),
                  LoadU32(p + 4), LoadU16(p + 8), LoadU16(p + block_range_record::kKind),
                  LoadU32(p + block_range_record::kColor), p[block_range_record::kValue]) +
           Name(r, LoadU16(p + block_range_record::kNameIndex)) + ", date " +
           FileTime(LoadU64(p + block_range_record::kDate)) + Format(", flags 0x%04X ", flags) +
           Flags(flags, {{0x1000, "insertion"}, {0x2000, "deletion"}}));
      Hex(p, block_range_record::kSize);
    }
  }
  // The sections below belong to the second flag word; without it there is nothing more to print.
  if (!(r.sectionFlags & kSecondFlagWord)) return;
  if (r.sectionFlags2 & kPositionRecords) {
    Line(Format("position records: %u", r.positionCount));
    Scope scope(*this);
    for (u32 i = 0; i < r.positionCount; ++i) {
      const u8* p = r.section[kSecPositions] + i * block_position::kSize;
      Line(Format("position %u: at %u, u16 at 6 %u, name ", i + 1, LoadU32(p), LoadU16(p + block_position::kHostFlags)) +
           Name(r, LoadU16(p + block_position::kNameIndex)));
      Hex(p, block_position::kSize);
    }
  }
  if (r.sectionFlags2 & kNamedRanges) {
    Line(Format("named ranges: %u", r.namedRangeCount));
    Scope scope(*this);
    for (u32 i = 0; i < r.namedRangeCount; ++i) {
      const u8* p = r.section[kSecNamedRanges] + i * block_named_range::kSize;
      Line(Format("named range %u: %u..%u, u16 at 19 %u, identifier %u, levels %u..%u, options 0x%04X, name ", i + 1,
                  LoadU32(p), LoadU32(p + 4), LoadU16(p + block_named_range::kReserved),
                  LoadU16(p + block_named_range::kIdentifier), p[block_named_range::kFirstLevel],
                  p[block_named_range::kLastLevel], LoadU16(p + block_named_range::kOptions)) +
           Name(r, LoadU16(p + block_named_range::kNameIndex)));
      Hex(p, block_named_range::kSize);
    }
  }
  if (r.sectionFlags2 & kCommentRanges) {
    Line(Format("comments: %u", r.commentCount));
    Scope scope(*this);
    for (u32 i = 0; i < r.commentCount; ++i) {
      const u8* p = r.section[kSecCommentRanges] + i * block_comment::kSize;
      // The comment's author and text are not in this record. Both are numbers into the block's
      // name list, so they depend on the names having been read by Parse.
      Line(Format("comment %u: %u..%u, id %u, flags 0x%04X, color 0x%08X, value %u, author ", i + 1, LoadU32(p),
                  LoadU32(p + 4), LoadU16(p + block_comment::kCommentId), LoadU16(p + block_comment::kFlags),
                  LoadU32(p + block_comment::kColor), p[block_comment::kValue]) +
           Name(r, LoadU16(p + block_comment::kAuthorName)) + ", date " + FileTime(LoadU64(p + block_comment::kDate)) +
           ", text " + Name(r, LoadU16(p + block_comment::kTextName)));
      Hex(p, block_comment::kSize);
    }
  }
}

void Dumper::Notes(const CBlockReader& r, u32 depth) {
  if (!(r.sectionFlags & kSecondFlagWord) || !(r.sectionFlags2 & kNoteEntries)) return;
  Line(Format("notes: %u", r.noteCount));
  Scope scope(*this);
  const u8* p = r.section[kSecNoteEntries];
  for (u32 i = 0; i < r.noteCount; ++i) {
    // Unlike an object or frame, a note carries a bare block and no document around it, so it is
    // parsed with a reader of its own and printed by Block.
    const u32 length = LoadU32(p + block_note::kDataLength);
    Line(Format("note %u: %u..%u, u32 at 8 0x%08X, u32 at 12 %u, u8 at 16 %u, note id %u, u16 at 21 %u, data %u bytes",
                i + 1, LoadU32(p), LoadU32(p + 4), LoadU32(p + 8), LoadU32(p + 12), p[16],
                LoadU32(p + block_note::kNoteId), LoadU16(p + block_note::kReserved), length));
    Scope inner(*this);
    Hex(p, block_note::kHeadSize);
    // A note's block can hold objects, frames and further notes, so the nesting limit of Nested
    // applies here too. A note with no data prints its head alone.
    if (length && depth >= kMaxDocumentNesting) {
      Line("note block: not shown, nested too deep");
    } else if (length) {
      CBlockReader note;
      // The reader is limited to this note's own data and not to the end of the document, so a
      // wrong count inside the note cannot make it take the next note for its own content.
      note.SetLimit(p + block_note::kHeadSize + length);
      // A failure stays with its note: the lines printed so far remain, the code is added, and the
      // loop goes on. That works because the step to the next note uses the length from the head
      // and not where the reader stopped.
      try {
        note.Parse(p + block_note::kHeadSize, kParseNames);
        Line("note block:");
        Scope blockScope(*this);
        Block(note, depth + 1);
      } catch (const exception& e) {
        Line(Format("note block: unreadable (code %u)", e.code));
      }
    }
    p += block_note::kHeadSize + length;
  }
}

void Dumper::PageItem(const u8* p, size_t size, u32 depth) {
  // The body is all that follows the head: first the data, then the tail made of the extension and
  // its strings. The data length is not stored but is the difference, so a body of 500 with a tail
  // of 80 leaves 420 bytes of data and puts the extension at offset 420 after the head.
  const u32 body = LoadU32(p + page_item::kBodyBytes);
  const u32 tailBytes = LoadU32(p + page_item::kTailBytes);
  const u32 kind = LoadU16(p + page_item::kKind);
  Line(Format("kind 0x%04X, wrap %u, at %u,%d, size %ux%u, scale %u/%u, align 0x%04X, wrap distances %u %u %u %u, "
              "extension and strings %u bytes, body %u bytes",
              kind, LoadU16(p + page_item::kWrap), LoadU16(p + page_item::kLeft), LoadI32(p + page_item::kTop),
              LoadU16(p + page_item::kWidth), LoadU16(p + page_item::kHeight), LoadU16(p + page_item::kScaleX),
              LoadU16(p + page_item::kScaleY), LoadU16(p + page_item::kAlignFlags), LoadU16(p + 28), LoadU16(p + 30),
              LoadU16(p + 32), LoadU16(p + 34), tailBytes, body));
  Hex(p, page_item::kHeadSize);
  // Both subtractions below are unsigned. A tail larger than the body would make dataBytes wrap
  // around, and one smaller than the extension would do the same to stringChars, so such an item
  // ends here after its head.
  if (tailBytes > body || tailBytes < page_item_ext::kSize) {
    Line("extension: out of range");
    return;
  }
  const u8* data = p + page_item::kHeadSize;
  const u32 dataBytes = body - tailBytes;
  const u8* e = data + dataBytes;
  Line(Format("extension: name chars %u, z %d, transparency %u, size %ux%u, anchor %u, codes %u/%u, signature %u, "
              "second chars %u",
              LoadU32(e + page_item_ext::kNameChars), LoadI32(e + page_item_ext::kZOrder),
              LoadU16(e + page_item_ext::kTransparency), LoadU32(e + page_item_ext::kWidth),
              LoadU32(e + page_item_ext::kHeight), LoadU32(e + page_item_ext::kAnchor),
              LoadU16(e + page_item_ext::kHorzCode), LoadU16(e + page_item_ext::kVertCode),
              LoadU16(e + page_item_ext::kSignature), LoadU16(e + page_item_ext::kSecondChars)));
  Hex(e, page_item_ext::kSize);
  const size_t stringChars = (tailBytes - page_item_ext::kSize) / 2;
  const u8* strings = e + page_item_ext::kSize;
  size_t at = 0;
  // Up to two terminated strings lie one after the other. For "ab", NUL, "cd", NUL, the first
  // moves at from 0 to 3 and the second to 6. A string that runs to the limit without a terminator
  // leaves at beyond stringChars, which ends the loop.
  for (int k = 0; k < 2 && at < stringChars; ++k) {
    std::u16string s = WideZ(strings + 2 * at, stringChars - at);
    Line(Format("string %d: ", k + 1) + Quote(s));
    at += s.size() + 1;
  }
  (void)size;
  if (IsNestedDocumentKind(kind)) {
    // As in Objects, the level of the caller's Scope is taken back because Nested adds one of its
    // own.
    --indent;
    Nested(data, dataBytes, depth);
    ++indent;
  } else {
    Payload(kind, data, dataBytes);
    Hex(data, dataBytes);
  }
}

// The payload of an object record by what its kind carries; a payload the reader
// refuses shows what was read and why.
void Dumper::Payload(u32 kind, const u8* p, size_t length) {
  const char* name = KindName(kind);
  if (!name) return;
  ObjectPayloadView v;
  // An empty fault means success. On failure the view may be filled in part, so the output below
  // depends on both: OLE numbers and the picture wait for success, while a data block already
  // found is printed even if what follows it was refused. The reason comes last.
  const std::string fault = ReadObjectPayload(kind, p, length, v);
  Line(Format("payload: %s, %zu bytes", name, length));
  Scope scope(*this);
  switch (v.form) {
    case PayloadForm::kOleItem:
      if (fault.empty())
        Line(Format("OLE item: number %u, storage %u bytes, %ux%u pixels", v.ole.itemNumber, v.ole.storageSize,
                    v.ole.widthPixels, v.ole.heightPixels));
      break;
    case PayloadForm::kDataAndPicture:
      if (v.data.data) {
        Line(Format("data block: version %u, %u bytes, sha256 ", v.data.version, v.data.size) +
             Sha256(v.data.data, v.data.size));
        // Other data blocks are shown by size and hash; a drawing's data is also printed as text.
        if (kind == host_kind::kDrawing && v.data.size) StoredMarkup(v.data.data, v.data.size);
      }
      break;
    default:
      break;
  }
  if (v.hasPicture && fault.empty()) Picture(v.picture);
  if (!fault.empty()) Line("unreadable: " + fault);
}

// A drawing's data is the stored markup of its shape, an XML document: shown as text,
// a line under the count per line of the document, each after "| ".
void Dumper::StoredMarkup(const u8* p, size_t n) {
  const std::vector<std::string> lines = MarkupLines(p, n);
  // The count tells a reader how many lines belong to the markup. The "| " prefix keeps markup
  // from being mistaken for lines of the dump, and an empty line is a bare "|" so that no space
  // ends the line.
  Line(Format("stored document: %zu lines", lines.size()));
  Scope scope(*this);
  for (const std::string& l : lines) Line(l.empty() ? std::string("|") : "| " + l);
}

void Dumper::Picture(const PictureRecordView& v) {
  // The type is printed as "-" when it is empty. A linked picture is described by its link name,
  // an embedded one by the size and hash of its bytes.
  std::string s = Format("picture record: %u bytes, scale %u/%u, type %s, ", v.recordLength, v.scaleX, v.scaleY,
                         v.fileType[0] ? v.fileType : "-");
  if (v.linked)
    s += Format("code-page name %u bytes, link ", v.linkCodePageBytes) + Quote(v.linkName);
  else
    s += Format("%u bytes, sha256 ", v.byteCount) + Sha256(v.bytes, v.byteCount);
  Line(s);
}

// Takes p just after the record's leading u32, with size being that number. A size of 0 means that
// there is no record, and nothing is printed.
void Dumper::DocData(const u8* p, u32 size) {
  if (size == 0) return;
  DocDataView v;
  // The view is filled only when the check passes, so the pointers and counts below must not be
  // used after a refusal. The raw bytes are then the one thing to show, and only with the hex
  // option.
  if (!ParseDocDataRecord(p, size, &v)) {
    Line("refused");
    Hex(p, size);
    return;
  }
  const u32 flags = LoadU16(p + doc_data::kFlags);
  Line(Format("fixed size %u, flags 0x%04X ", LoadU16(p), flags) +
       Flags(flags, {{doc_data::kFlagLongPart, "part-A"}, {doc_data::kFlagShortPart, "part-B"}, {doc_data::kFlagTail, "tail"}}));
  Line(Format("page %ux%u, margins %d %d %d %d, page color 0x%08X, border width %u", LoadU32(p + doc_data::kPageWidth),
              LoadU32(p + doc_data::kPageHeight), LoadI16(p + 12), LoadI16(p + 14), LoadI16(p + 16), LoadI16(p + 18),
              LoadU32(p + doc_data::kPageColor), LoadU16(p + doc_data::kBorderWidth)));
  Line(Format("title %u bytes, hyperlink base %u bytes, styles %u, strings %u (%u bytes), ranges %u, extra %u bytes",
              LoadU16(p + doc_data::kTitleBytes), LoadU16(p + doc_data::kHyperlinkBaseBytes),
              LoadU16(p + doc_data::kStyleCount), LoadU16(p + doc_data::kStringCount), LoadU32(p + doc_data::kStringBytes),
              LoadU16(p + doc_data::kRangeCount), LoadU32(p + doc_data::kExtraBytes)));
  Hex(p, doc_data::kSize);
  // Title and hyperlink base lengths are stored in bytes, so half of each is the limit in
  // characters. The pointer is tested first because the view starts with null pointers.
  if (v.title) Line("title: " + Quote(WideZ(v.title, LoadU16(p + doc_data::kTitleBytes) / 2)));
  if (v.hyperlinkBase) Line("hyperlink base: " + Quote(WideZ(v.hyperlinkBase, LoadU16(p + doc_data::kHyperlinkBaseBytes) / 2)));
  const u8* style = v.styles;
  for (u32 i = 0; i < LoadU16(p + doc_data::kStyleCount); ++i) {
    // A style's length counts from the start of its own u32, so adding it leads straight to the
    // next style. The fields are printed only if the record is long enough to reach the name, and
    // what is left after that offset limits the name.
    const u32 length = LoadU32(style);
    std::string s = Format("style %u: %u bytes", i + 1, length);
    if (length >= style_record::kName) {
      s += Format(", type %u, flags 0x%04X, base %u, next %u, built-in %u, name ", LoadU16(style + style_record::kType),
                  LoadU16(style + style_record::kFlags), LoadU16(style + style_record::kBaseStyle),
                  LoadU16(style + style_record::kNextStyle), LoadU16(style + style_record::kBuiltInNumber));
      s += Quote(WideZ(style + style_record::kName, (length - style_record::kName) / 2));
    }
    Line(s);
    Scope scope(*this);
    Hex(style, length);
    style += length;
  }
  std::vector<std::u16string> strings;
  const u8* sp = v.strings;
  const u32 stringBytes = LoadU32(p + doc_data::kStringBytes);
  // Strings are packed with their terminators: "ab" takes 4 + 2 = 6 bytes. The loop ends at the
  // stored count or at the end of the list's bytes, whichever comes first, so strings can hold
  // fewer entries than the count.
  for (u32 i = 0, at = 0; i < LoadU16(p + doc_data::kStringCount) && at < stringBytes; ++i) {
    strings.push_back(WideZ(sp + at, (stringBytes - at) / 2));
    at += static_cast<u32>(strings.back().size() * 2 + 2);
    Line(Format("string %u: ", i + 1) + Quote(strings.back()));
  }
  for (u32 i = 0; i < LoadU16(p + doc_data::kRangeCount); ++i) {
    const u8* r = v.ranges + i * doc_data::kRangeSize;
    // The number refers to this record's own string list and not to a block's names, which is why
    // Name is not used. It counts from 1: 0 prints no text, and a number above the strings read
    // prints "(out of range)". The field offsets are those of a block's character range.
    const u32 name = LoadU16(r + block_char_range::kNameIndex);
    Line(Format("range %u: %u..%u, flags 0x%04X, color 0x%08X, value %u, name %u", i + 1, LoadU32(r), LoadU32(r + 4),
                LoadU16(r + block_char_range::kFlags), LoadU32(r + block_char_range::kColor), r[block_char_range::kValue],
                name) +
         (name && name <= strings.size() ? " " + Quote(strings[name - 1]) : std::string(name ? " (out of range)" : "")) +
         Format(", u16 at 21 %u", LoadU16(r + block_char_range::kJoinWord)));
    Hex(r, doc_data::kRangeSize);
  }
  if (v.extra) Line(Format("extra part: %u bytes", LoadU32(p + doc_data::kExtraBytes)));
  // Parts A and B are reported by length, and B also by the value before its length; their bytes
  // are not interpreted.
  if (flags & doc_data::kFlagLongPart) Line(Format("part A: %u bytes", v.longPartLength));
  if (flags & doc_data::kFlagShortPart) Line(Format("part B: value %u, %u bytes", v.shortPartHead, v.shortPartLength));
  if (v.tail) {
    // Border fields and note fields are both printed from the same tail, whether or not the record
    // belongs to a text frame.
    Line(Format("tail: border color 0x%08X, border kind %u, note start %u, note number style %u, word at 32 %u",
                LoadU32(v.tail), LoadU16(v.tail + doc_data::kTailBorderKind), LoadU16(v.tail + doc_data::kTailNoteStart),
                v.tail[doc_data::kTailNoteNumberStyle], LoadU16(v.tail + doc_data::kTailWord)));
    Hex(v.tail, doc_data::kTailSize);
  }
}

// Runs after ReadHostDocument has laid the section out in s, whose offsets count from the start of
// the document. The fixed part is printed first, then the optional parts in the order of s.parts.
void Dumper::Section(const u8* doc, size_t size, const SectionRecordView& s, size_t index, u32 depth) {
  using namespace section_record;
  const u8* p = doc + s.offset;
  Line(Format("section %zu at %zu: record size %u, fixed size %u, parts 0x%04X", index + 1, s.offset, s.recordSize,
              s.fixedSize, s.partFlags));
  Scope scope(*this);
  const u32 layout = LoadU32(p + kLayoutFlags);
  Line(Format("header distance %u/%u, footer distance %u/%u, page %ux%u, margins %d %d %d %d",
              LoadU16(p + kHeaderDistance), LoadU16(p + kHeaderDistance + 2), LoadU16(p + kFooterDistance),
              LoadU16(p + kFooterDistance + 2), LoadU32(p + kPageWidth), LoadU32(p + kPageHeight), LoadI16(p + kMargins),
              LoadI16(p + kMargins + 2), LoadI16(p + kMargins + 4), LoadI16(p + kMargins + 6)));
  // Some choices have a bit for each answer, such as portrait and landscape or new-page and
  // no-new-page. They are named separately, so a record that sets both or neither can be
  // recognised.
  Line(Format("layout 0x%08X ", layout) +
       Flags(layout, {{0x80000000u, "portrait"}, {0x40000000u, "landscape"}, {0x200, "new-page"}, {0x100, "no-new-page"},
                      {0x20, "equal-columns"}, {0x400, "numbering-restarts"}, {0x800, "numbering-continues"},
                      {0x10000, "inherit-default-header"}, {0x20000, "inherit-first-header"},
                      {0x40000, "inherit-default-footer"}, {0x80000, "inherit-first-footer"},
                      {0x100000, "inherit-even-header"}, {0x200000, "inherit-even-footer"}}));
  Line(Format("sources: default header %u, first header %u, default footer %u, first footer %u",
              LoadU16(p + kDefaultHeaderSource), LoadU16(p + kFirstHeaderSource), LoadU16(p + kDefaultFooterSource),
              LoadU16(p + kFirstFooterSource)));
  Hex(p, kFixedPartSize);
  // A header or footer has one bit for its text block and another for its object list. Both lead
  // to the same name here, and the caller adds "block", "objects" or "source".
  auto story = [](u16 bit) -> const char* {
    switch (bit) {
      case kDefaultHeaderBlock: case kDefaultHeaderObjects: return "default header";
      case kFirstHeaderBlock: case kFirstHeaderObjects: return "first-page header";
      case kDefaultFooterBlock: case kDefaultFooterObjects: return "default footer";
      case kFirstFooterBlock: case kFirstFooterObjects: return "first-page footer";
      case kEvenHeaderBlock: case kEvenHeaderObjects: return "even-page header";
      case kEvenFooterBlock: case kEvenFooterObjects: return "even-page footer";
      default: return "?";
    }
  };
  for (const SectionPart& part : s.parts) {
    const u8* q = doc + part.offset;
    switch (part.kind) {
      case SectionPartKind::kBlock: {
        Line(Format("%s block at %zu: %zu bytes", story(part.bit), part.offset, part.size));
        CBlockReader r;
        // The limit is the end of the whole document, not of this part.
        r.SetLimit(doc + size);
        r.Parse(q, kParseNames);
        Scope inner(*this);
        Block(r, depth);
        break;
      }
      case SectionPartKind::kObjectList: {
        Line(Format("%s objects: %u", story(part.bit), part.count));
        Scope inner(*this);
        // The list starts with two bytes that come before the first item. Items have no index and
        // are found one after another, each taking its head plus the body length stored in that
        // head.
        const u8* item = q + 2;
        for (u32 i = 0; i < part.count; ++i) {
          const size_t itemSize = page_item::kHeadSize + LoadU32(item + page_item::kBodyBytes);
          Line(Format("item %u:", i + 1));
          Scope itemScope(*this);
          PageItem(item, itemSize, depth);
          item += itemSize;
        }
        break;
      }
      case SectionPartKind::kColumns:
        Line(Format("columns %u, separator %u, spacing %u", part.count, LoadU16(q + kColumnSeparator),
                    LoadU32(q + kColumnSpacing)));
        Hex(q, kColumnPartSize);
        break;
      case SectionPartKind::kWidths:
      case SectionPartKind::kGaps: {
        std::string w = part.kind == SectionPartKind::kWidths ? "column widths:" : "column gaps:";
        // Widths and gaps have the same form, part.count values of 4 bytes each; only the heading
        // differs.
        for (u32 i = 0; i < part.count; ++i) w += Format(" %u", LoadU32(q + 4 * i));
        Line(w);
        break;
      }
      case SectionPartKind::kBorders: {
        const u32 flags = LoadU32(q + kBorderFlags);
        // After the u16 size come four u16 widths from offset 2, four u16 spacings from 10 and
        // four u32 colors from 18, in the same order of sides. Offsets are written as numbers, so
        // they must move together if the layout changes.
        Line(Format("page borders: size %u, widths %u %u %u %u, spacings %u %u %u %u, colors 0x%08X 0x%08X 0x%08X 0x%08X, "
                    "flags 0x%02X ",
                    LoadU16(q), LoadU16(q + 2), LoadU16(q + 4), LoadU16(q + 6), LoadU16(q + 8), LoadU16(q + 10),
                    LoadU16(q + 12), LoadU16(q + 14), LoadU16(q + 16), LoadU32(q + 18), LoadU32(q + 22),
                    LoadU32(q + 26), LoadU32(q + 30), flags) +
             Flags(flags, {{0x01, "from-text"}, {0x02, "surrounds-header"}, {0x04, "surrounds-footer"},
                           {0x08, "first-page"}, {0x10, "not-first-page"}}));
        Hex(q, part.size);
        break;
      }
      case SectionPartKind::kSourceWord:
        // For this kind of part, count carries the source number itself and not a number of
        // elements.
        Line(Format("%s source: %u", story(part.bit), part.count));
        break;
    }
  }
}

void Dumper::Document(const u8* doc, size_t size, u32 depth, HostDocForm form) {
  Line(Format("document: %zu bytes", size));
  // The header is printed before it is checked, so a refused document still shows the fields that
  // may have caused it. Input shorter than a header skips this and goes to the check.
  if (size >= hostdoc_header::kSize) {
    Line(Format("header: version %u, blocks %u, first block at %u, object records %u at %u",
                LoadU16(doc + hostdoc_header::kVersion), LoadU16(doc + hostdoc_header::kBlockCount),
                LoadU32(doc + hostdoc_header::kFirstBlockOffset), LoadU16(doc + hostdoc_header::kObjectRecordCount),
                LoadU32(doc + hostdoc_header::kObjectRecordOffset)));
    Hex(doc, hostdoc_header::kSize);
  }
  if (const u32 code = CheckHostDocHeader(doc, size)) {
    Line(Format("refused: code %u", code));
    // The refusal code is for the outermost document. A nested one that fails leaves its line in
    // the text and the outer dump continues.
    if (depth == 0) refusal = code;
    return;
  }
  HostDocView v;
  try {
    // Finds all parts of the document before any is printed. If it throws, the dump of this
    // document ends with the code and no part is listed from a half-filled view.
    ReadHostDocument(doc, size, v, kResultBadInput, form);
  } catch (const exception& e) {
    Line(Format("unreadable: code %u", e.code));
    if (depth == 0) refusal = e.code;
    return;
  }
  CBlockReader r;
  // One reader serves all blocks in turn. The limit is set once, and each Parse replaces the
  // contents, so a block must be printed before the next is parsed.
  r.SetLimit(doc + size);
  for (size_t i = 0; i < v.blocks.size(); ++i) {
    r.Parse(doc + v.blocks[i], kParseNames);
    Line(Format("block %zu at %zu: %zu bytes", i + 1, v.blocks[i], static_cast<size_t>(r.next - r.block)));
    Scope scope(*this);
    Block(r, depth);
  }
  Line(Format("object area at %zu: %u records", v.objectArea, v.objectRecordCount));
  for (size_t i = 0; i < v.objects.size(); ++i) {
    Scope scope(*this);
    Line(Format("object record %zu at %zu: %zu bytes", i + 1, v.objects[i].offset, v.objects[i].size));
    Scope inner(*this);
    PageItem(doc + v.objects[i].offset, v.objects[i].size, depth);
  }
  Line(Format("word at %zu: %u", v.zeroWordOffset, LoadU32(doc + v.zeroWordOffset)));
  Line(Format("document data at %zu: %u bytes", v.docDataOffset, v.docDataSize));
  {
    Scope scope(*this);
    // The offset points at the record's size word, and DocData wants the address after it, hence
    // the 4.
    DocData(doc + v.docDataOffset + 4, v.docDataSize);
  }
  // A missing section count is reported differently from a count of 0, since a frame document may
  // end before that word.
  if (v.hasSectionCount)
    Line(Format("sections at %zu: %u", v.sectionCountOffset, v.sectionCount));
  else
    Line(Format("sections at %zu: none, the frame document ends after its document data", v.sectionCountOffset));
  for (size_t i = 0; i < v.sections.size(); ++i) {
    Scope scope(*this);
    Section(doc, size, v.sections[i], i, depth);
  }
  Line(Format("end at %zu", v.end));
  // Bytes after the last part are reported by number, and their content shows with the hex option.
  if (v.end < size) {
    Line(Format("trailing bytes: %zu", size - v.end));
    Hex(doc + v.end, size - v.end);
  }
}

}  // namespace

// The verifier is run on the same bytes even when the dump was refused, so its findings are listed
// in either case. The summary may be null; otherwise it receives the outermost refusal code, 0 if
// there was none, and the number of findings. The findings go through Line at indent 0, which is
// why their two spaces are written out.
std::string DumpHostDocument(const u8* doc, size_t size, const DumpOptions& options, DumpSummary* summary) {
  Dumper d(options);
  d.Document(doc, size, 0);
  const auto findings = VerifyHostDocument(doc, size);
  if (summary) *summary = {d.refusal, findings.size()};
  d.Line(findings.empty() ? std::string("findings: none") : Format("findings: %zu", findings.size()));
  for (const auto& f : findings) d.Line("  " + f.Text());
  return d.out;
}

}  // namespace qo
