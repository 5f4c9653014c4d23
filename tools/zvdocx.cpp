// zvdocx: a stand-in host on the command line. It reaches the library only through its
// public interface (zvdocx.h), as a host does; `dump` reads host documents with the
// host-side reader (hostdoc/examine), which holds no module state of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "platform/utf.h"
#include "foundation/errors.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/examine/dump.h"
#include "hostdoc/ranges.h"
#include "hostdoc/hostdoc.h"
#include "tools/handover.h"
#include "zvdocx.h"

#if defined(__SANITIZE_ADDRESS__)
// The export asks fontconfig for fonts; fontconfig keeps a few blocks of its first
// initialisation for the life of the process, which are not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace {

// Exit statuses besides 0 and the result codes (1 to 10) of a refused document.
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFindings = 16;

// The most dump reads; a pipe or device that gives more is refused, as is a larger file.
constexpr size_t kMaxInput = size_t{256} << 20;
static_assert(kMaxInput == 268435456, "the usage text and the README state the cap in bytes");

constexpr char kUsage[] =
    "usage: zvdocx info\n"
    "       zvdocx dump [--hex | --text] [--flags HEX] [--results] FILE\n"
    "       zvdocx dump --deleted [--flags HEX] [--results] FILE\n"
    "       zvdocx import [--flags HEX] [--results] IN.docx OUT\n"
    "       zvdocx export [--flags HEX] IN OUT\n"
    "       zvdocx --help\n"
    "\n"
    "  info         print the filter information record of libzvdocx.so\n"
    "  dump FILE    print a host document as text, then the verifier's findings; a DOCX\n"
    "               package (ZIP or OLE compound file) is imported in memory first;\n"
    "               FILE may be a pipe or a device; at most 268435456 bytes (256 MiB);\n"
    "               each object shows its payload: kind, scales, file type and the\n"
    "               SHA-256 of its picture bytes or its link's name\n"
    "    --hex      add each record's raw bytes\n"
    "    --text     print only the main story's text, one line per paragraph:\n"
    "               U+0009, U+000B, U+000C and U+000E print as a space, U+002D as \"-\";\n"
    "               U+001F, U+202A to U+202E and the host's special characters\n"
    "               (U+0001, U+0002, U+FDD0 to U+FDEF, U+FFFE, U+FFFF) are dropped;\n"
    "               a table prints one line per row, \"| \" before its first cell,\n"
    "               \" | \" between its cells and \" |\" after the last, with \" \u00B6 \"\n"
    "               between the paragraphs of a cell (trailing empty ones and blanks\n"
    "               left out); a nested table's rows follow the line of the row\n"
    "               that holds it, indented two spaces a level; below 32 levels a\n"
    "               nested table's text stays in its cell; characters under a\n"
    "               deletion revision are left out (the live text)\n"
    "    --deleted  print only the main story's characters under deletion\n"
    "               revisions, in their order, each as --text prints it (a\n"
    "               paragraph or cell mark as a line end); tables are not laid out\n"
    "  import       import IN.docx into a host document written to OUT; prints one\n"
    "               line naming the result\n"
    "    --flags HEX  the import's option word (FilterSettings offset 194), e.g. 400\n"
    "               links from HYPERLINK fields, 80000 keep fields, 4000000 bookmark\n"
    "               ranges, 20000000 form fields as host form fields; default 0\n"
    "    --results  (import, and dump of a DOCX) also ask for the title, the six\n"
    "               property strings, the custom properties and the protection\n"
    "               (option bits 7, 25, 27, 28) and print each block handed out,\n"
    "               one line each, texts in double quotes with \\\\, \\\", \\t, \\n\n"
    "               and \\uXXXX escapes: result title TEXT; result property NAME\n"
    "               TEXT for created, modified, creator, subject, application and\n"
    "               keywords; result custom NAME TYPE VALUE; result protection\n"
    "               flags 0xHEX; result permission TEXT\n"
    "  export IN OUT  write the host document IN as a DOCX package to OUT; a DOCX\n"
    "               package as IN is imported first (a round trip, as a host runs\n"
    "               it: the import's title, property strings, custom properties\n"
    "               and protection are handed to the export); IN at most\n"
    "               268435456 bytes\n"
    "    --flags HEX  the option word of that import, as for import; only with a\n"
    "               DOCX package as IN; default 4080400 (links, kept fields and\n"
    "               content controls, bookmark ranges); the result bits 7, 25,\n"
    "               27 and 28 are always added\n"
    "\n"
    "exit status: 0 done; 1 FILE (or IN) cannot be read or is too large; 2 usage error;\n"
    "N the document was refused with result code N (1 malformed, 10 another version);\n"
    "import and a dump of a DOCX: N the import's result code (1 to 10), 1 also when\n"
    "OUT cannot be written;\n"
    "16 the verifier reported findings (the dump is printed); for export, N the\n"
    "import or the export failed with result code N (5 OUT cannot be written).\n";

const char* Meaning(unsigned code) {
  switch (code) {
    case ZV_OK: return "success";
    case ZV_BAD_INPUT: return "bad input";
    case ZV_CORRUPT_DATA: return "inconsistent content";
    case ZV_OUT_OF_MEMORY: return "out of memory";
    case ZV_READ_ERROR: return "read failure";
    case ZV_WRITE_ERROR: return "write failure";
    case ZV_GENERAL_ERROR: return "internal failure";
    case ZV_VERSION_TOO_NEW: return "unsupported version";
    default: return "unknown result";
  }
}

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "zvdocx: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

int Fail(const char* path, const std::string& reason, int status) {
  std::fprintf(stderr, "zvdocx: %s: %s\n", path, reason.c_str());
  return status;
}

// The filter information record in offset order. The meaning of the words at 12 and
// 16 and the half-word at 24 belongs to the host; the filter writes them as given.
constexpr size_t kInfoSize = ZV_FILTER_INFO_SIZE;
constexpr size_t kInfoReserved = ZV_FILTER_INFO_HOST_SHORT_OFFSET + 2;
struct InfoField {
  size_t offset;
  size_t width;  // 2 or 4 bytes
  const char* name;
  bool hex;
};
constexpr InfoField kInfoFields[] = {
    {ZV_FILTER_INFO_SIZE_OFFSET, 4, "record size", false},
    {ZV_FILTER_INFO_VERSION_OFFSET, 4, "host format version", false},
    {ZV_FILTER_INFO_SECOND_VERSION_OFFSET, 4, "second version", false},
    {ZV_FILTER_INFO_FIRST_HOST_WORD_OFFSET, 4, "first host-defined word", false},
    {ZV_FILTER_INFO_SECOND_HOST_WORD_OFFSET, 4, "second host-defined word", false},
    {ZV_FILTER_INFO_FLAGS_OFFSET, 4, "flags", true},
    {ZV_FILTER_INFO_HOST_SHORT_OFFSET, 2, "host-defined short", false},
};
static_assert(kInfoFields[std::size(kInfoFields) - 1].offset + 2 == kInfoReserved);

int Info() {
  u8 record[kInfoSize] = {};
  qo::StoreU32(record, kInfoSize);
  GetFilterInfo(record);
  const u32 size = qo::LoadU32(record);
  if (size != kInfoSize) return Fail("info", "the record has " + std::to_string(size) + " bytes", ZV_GENERAL_ERROR);
  for (const InfoField& f : kInfoFields) {
    const u32 v = f.width == 4 ? qo::LoadU32(record + f.offset) : qo::LoadU16(record + f.offset);
    std::printf(f.hex ? "%s: 0x%08X\n" : "%s: %u\n", f.name, v);
  }
  const bool zeros = std::all_of(record + kInfoReserved, record + kInfoSize, [](u8 b) { return b == 0; });
  std::printf("reserved, %zu bytes at %zu: %s\n", kInfoSize - kInfoReserved, kInfoReserved,
              zeros ? "all zero" : "not all zero");
  return 0;
}

// read() that survives signals.
ssize_t ReadSome(int fd, u8* p, size_t n) {
  for (;;) {
    const ssize_t got = read(fd, p, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// A whole file: a regular file by its size, anything else until its end, both at most
// kMaxInput bytes. Empty reason on success.
std::string ReadInput(const char* path, std::vector<u8>& bytes) {
  struct File {
    int fd;
    ~File() {
      if (fd >= 0) close(fd);
    }
  } file{open(path, O_RDONLY | O_CLOEXEC)};
  struct stat st;
  if (file.fd < 0 || fstat(file.fd, &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  const std::string tooLarge = "larger than " + std::to_string(kMaxInput) + " bytes";
  if (S_ISREG(st.st_mode)) {
    if (static_cast<u64>(st.st_size) > kMaxInput) return tooLarge;
    bytes.resize(static_cast<size_t>(st.st_size));
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t got = ReadSome(file.fd, bytes.data() + at, bytes.size() - at);
      if (got < 0) return std::strerror(errno);
      if (got == 0) return "shorter than its size; it changed while it was read";
      at += static_cast<size_t>(got);
    }
    return "";
  }
  // A pipe or a device: the buffer grows to the cap, then one more byte decides.
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled == kMaxInput) {
        u8 probe;
        const ssize_t got = ReadSome(file.fd, &probe, 1);
        if (got < 0) return std::strerror(errno);
        if (got > 0) return tooLarge;
        return "";
      }
      bytes.resize(std::min(kMaxInput, std::max<size_t>(2 * filled, 65536)));
    }
    const ssize_t got = ReadSome(file.fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) return std::strerror(errno);
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  bytes.resize(filled);
  return "";
}

// ---- import

// A DOCX package: a ZIP archive (its first local header, or the end record of an empty
// one) or a compound file, which holds the ZIP in a stream. A host document starts
// with its version, 1800, so neither signature is one.
bool IsPackage(const std::vector<u8>& b) {
  static constexpr u8 kZip[] = {'P', 'K', 3, 4};
  static constexpr u8 kEmptyZip[] = {'P', 'K', 5, 6};
  static constexpr u8 kCompound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  auto startsWith = [&b](const u8* s, size_t n) { return b.size() >= n && std::memcmp(b.data(), s, n) == 0; };
  return startsWith(kZip, sizeof kZip) || startsWith(kEmptyZip, sizeof kEmptyZip) ||
         startsWith(kCompound, sizeof kCompound);
}

// ---- the result blocks of --results

using zvhost::ImportSettings;
using zvhost::kResultOptions;

// A text in double quotes: backslash, quote, TAB, LF and the other units below U+0020
// (and lone surrogates) escaped, everything else as UTF-8.
std::string Quoted(std::u16string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const char32_t c = NextCodePoint(text, i);
    char escape[8];
    if (c == u'\\' || c == u'"') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == u'\t') {
      out += "\\t";
    } else if (c == u'\n') {
      out += "\\n";
    } else if (c < 0x20 || IsSurrogate(c)) {
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      out += escape;
    } else {
      AppendUtf8(out, c);
    }
  }
  out.push_back('"');
  return out;
}

// The UTF-16 text of a block (its whole size), freed.
std::u16string TakeBlockText(ZV_HGLOBAL h) {
  const auto* p = static_cast<const u8*>(ZV_GlobalLock(h));
  std::u16string text(ZV_GlobalSize(h) / 2, u'\0');
  for (size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char16_t>(qo::LoadU16(p + 2 * k));
  ZV_GlobalUnlock(h);
  ZV_GlobalFree(h);
  return text;
}

// The text up to the next U+0000 from at, at stepped past it.
std::u16string_view NextItem(std::u16string_view text, size_t& at) {
  const size_t end = std::min(text.find(u'\0', at), text.size());
  const std::u16string_view item = text.substr(at, end - at);
  at = end + 1;
  return item;
}

// Each block the import handed out through the settings record, as printed lines.
std::string ResultLines(const std::vector<u8>& settings) {
  auto handle = [&settings](size_t offset) {
    return reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(qo::LoadU64(settings.data() + offset)));
  };
  std::string out;
  if (ZV_HGLOBAL h = handle(ZV_FS_TITLE_OFFSET)) {
    const std::u16string text = TakeBlockText(h);
    size_t at = 0;
    out += "result title " + Quoted(NextItem(text, at)) + "\n";
  }
  if (ZV_HGLOBAL h = handle(ZV_FS_PROPERTIES_OFFSET)) {
    static constexpr const char* kNames[] = {"created", "modified", "creator", "subject", "application", "keywords"};
    const std::u16string text = TakeBlockText(h);
    size_t at = 0;
    for (const char* name : kNames) out += std::string("result property ") + name + " " + Quoted(NextItem(text, at)) + "\n";
  }
  if (ZV_HGLOBAL h = handle(ZV_FS_CUSTOM_PROPERTIES_OFFSET)) {
    const std::u16string text = TakeBlockText(h);
    for (size_t at = 0; at < text.size();) {
      const std::u16string_view entry = NextItem(text, at);
      if (entry.empty()) break;
      // name U+0001 type U+0001 U+0001 value
      const size_t a = entry.find(u'\x01');
      const size_t b = a == std::u16string_view::npos ? a : entry.find(u'\x01', a + 1);
      if (b == std::u16string_view::npos || b + 1 >= entry.size() || entry[b + 1] != u'\x01') {
        out += "result custom " + Quoted(entry) + "\n";
        continue;
      }
      std::string type;
      for (char16_t c : entry.substr(a + 1, b - a - 1)) type.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      out += "result custom " + Quoted(entry.substr(0, a)) + " " + type + " " + Quoted(entry.substr(b + 2)) + "\n";
    }
  }
  if (ZV_HGLOBAL h = handle(ZV_FS_PERMISSION_RESULT_OFFSET)) {
    char flags[40];
    std::snprintf(flags, sizeof flags, "result protection flags 0x%08X\n",
                  static_cast<unsigned>(qo::LoadU32(settings.data() + ZV_FS_PROTECTION_FLAGS_OFFSET)));
    out += flags;
    const std::u16string text = TakeBlockText(h);
    size_t at = 0;
    out += "result permission " + Quoted(NextItem(text, at)) + "\n";
  }
  return out;
}

// Imports the package through ZV_Import, as a host does, without a host window; with
// results, the result blocks are asked for too and printed into it.
unsigned ImportPackage(const std::vector<u8>& package, std::vector<u8>& document, u32 options,
                       std::string* results = nullptr) {
  ZV_HGLOBAL block = ZV_GlobalAlloc(ZV_GMEM_MOVEABLE, package.size());
  if (block == nullptr) throw std::bad_alloc();
  std::memcpy(ZV_GlobalLock(block), package.data(), package.size());
  ZV_GlobalUnlock(block);
  std::vector<u8> settings = ImportSettings(results ? options | kResultOptions : options);
  uint64_t cell = ZV_HOST_FORMAT_VERSION;
  const unsigned code =
      ZV_Import(block, ZV_INVALID_HANDLE, nullptr, &cell, reinterpret_cast<FilterSettings*>(settings.data()), nullptr);
  ZV_GlobalFree(block);
  if (code != ZV_OK) return code;
  if (results) *results = ResultLines(settings);
  auto result = reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(cell));
  const auto* p = static_cast<const u8*>(ZV_GlobalLock(result));
  document.assign(p, p + ZV_GlobalSize(result));
  ZV_GlobalUnlock(result);
  ZV_GlobalFree(result);
  return code;
}

std::string ImportFailure(unsigned code) {
  return std::string("import failed: ") + Meaning(code) + " (result " + std::to_string(code) + ")";
}

int Import(const char* in, const char* out, u32 options, bool withResults) {
  std::vector<u8> package;
  if (const std::string reason = ReadInput(in, package); !reason.empty()) return Fail(in, reason, kExitUnreadable);
  std::vector<u8> document;
  std::string results;
  const unsigned code = ImportPackage(package, document, options, withResults ? &results : nullptr);
  if (code != ZV_OK) return Fail(in, ImportFailure(code), static_cast<int>(code));
  struct File {
    int fd;
    ~File() {
      if (fd >= 0) close(fd);
    }
  } file{open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  if (file.fd < 0) return Fail(out, std::strerror(errno), kExitUnreadable);
  for (size_t at = 0; at < document.size();) {
    const ssize_t put = write(file.fd, document.data() + at, document.size() - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return Fail(out, std::strerror(errno), kExitUnreadable);
    at += static_cast<size_t>(put);
  }
  std::printf("%s: %zu bytes: %s (result 0)\n", out, document.size(), Meaning(ZV_OK));
  std::fwrite(results.data(), 1, results.size(), stdout);
  return 0;
}

// ---- the main story's text

// The rendering rule of --text (stated in the usage text) for the character at i; a
// surrogate pair takes i past its second half.
void RenderChar(std::string& out, const char16_t* text, size_t size, size_t& i) {
  const char16_t c = text[i];
  if (c == 0x000A || c == 0x0000) {
    out.push_back('\n');
  } else if (c == 0x0009 || c == 0x000B || c == 0x000C || c == 0x000E) {
    out.push_back(' ');
  } else if (c == 0x001F || (c >= 0x202A && c <= 0x202E) || c < 0x0020 || (c >= 0xFDD0 && c <= 0xFDEF) ||
             c == 0xFFFE || c == 0xFFFF) {
    return;
  } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
    AppendUtf8(out, 0x10000 + ((static_cast<u32>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
    ++i;
  } else if (c >= 0xD800 && c <= 0xDFFF) {
    AppendUtf8(out, 0xFFFD);
  } else {
    AppendUtf8(out, c);
  }
}

// One host table of a block: its cells row by row, each [start, end] in the block's
// 1-based positions, and the table whose cell holds it (-1 none).
struct TextTable {
  u32 rows = 0;
  u32 columns = 0;
  std::vector<std::pair<u32, u32>> cells;
  i32 parent = -1;
  u32 parentCell = 0;
  u32 First() const { return cells.front().first; }
  u32 Last() const { return cells.back().second; }
};

// The tables of a block in their order (a nested table follows the table that holds
// it); a table is nested in the closest earlier table one of whose cells holds it.
std::vector<TextTable> BlockTables(const qo::CBlockReader& r) {
  std::vector<TextTable> out;
  if (!(r.sectionFlags & qo::section_flag::kTables)) return out;
  const u8* p = r.Section(qo::kSecTables);
  for (u32 t = 0; t < r.tableCount; ++t) {
    TextTable table;
    table.rows = qo::LoadU16(p + qo::host_table::kRows);
    table.columns = qo::LoadU16(p + qo::host_table::kColumns);
    const u32 n = table.rows * table.columns;
    for (u32 k = 0; k < n; ++k) {
      const u8* c = p + qo::host_table::kHeadSize + static_cast<size_t>(k) * qo::host_table_cell::kSize;
      table.cells.push_back({qo::LoadU16(c + qo::host_table_cell::kStart), qo::LoadU16(c + qo::host_table_cell::kEnd)});
    }
    p += qo::host_table::kHeadSize + static_cast<size_t>(n) * qo::host_table_cell::kSize;
    if (n == 0) continue;
    for (i32 j = static_cast<i32>(out.size()) - 1; j >= 0 && table.parent < 0; --j) {
      const auto& holder = out[static_cast<size_t>(j)].cells;
      for (u32 k = 0; k < holder.size(); ++k) {
        if (holder[k].first <= table.First() && table.Last() <= holder[k].second) {
          table.parent = j;
          table.parentCell = k;
          break;
        }
      }
    }
    out.push_back(std::move(table));
  }
  return out;
}

constexpr u32 kMaxTextNesting = 32;
constexpr const char* kCellBefore = "| ";
constexpr const char* kCellBetween = " | ";
constexpr const char* kCellAfter = " |";
constexpr const char* kParagraphBetween = " \u00B6 ";

class TextRenderer {
 public:
  TextRenderer(const qo::CBlockReader& r, std::string& out) : r(r), out(out), tables(BlockTables(r)) {
    // Deleted text stays in a story under its deletion ranges: the live text leaves it out.
    deleted.assign(r.TextLength() + 2, false);
    const u8* range = r.Section(qo::kSecRangeRecords);
    for (u32 i = 0; range && i < r.rangeRecordCount; ++i, range += qo::block_range_record::kSize) {
      if (qo::LoadU16(range + qo::block_range_record::kFlags) != qo::revision_record::kDeletion) continue;
      const u32 end = std::min<u32>(qo::LoadU32(range + qo::block_range_record::kEnd), r.TextLength() + 1);
      for (u32 p = qo::LoadU32(range + qo::block_range_record::kStart) + 1; p <= end; ++p) deleted[p] = true;
    }
  }

  // The characters under deletions, in story order, without the table layout.
  void RenderDeleted() {
    const u32 last = r.TextLength() + 1;
    for (u32 p = 1; p <= last; ++p) {
      if (!deleted[p]) continue;
      size_t i = p - 1;
      RenderChar(out, r.text, last, i);
      p = static_cast<u32>(i + 1);
    }
  }

  // Positions 1 to the closing character: paragraphs as lines, the outermost tables
  // row by row in their places.
  void Render() {
    const u32 last = r.TextLength() + 1;
    for (u32 p = 1; p <= last; ++p) {
      const TextTable* t = TableAt(p, -1, 0);
      if (t) {
        RenderTable(*t, 0);
        p = std::max(p, t->Last());
        continue;
      }
      if (deleted[p]) continue;
      size_t i = p - 1;
      RenderChar(out, r.text, last, i);
      p = static_cast<u32>(i + 1);
    }
  }

 private:
  // The table that starts at p inside cell `cell` of table `parent` (-1: outermost).
  const TextTable* TableAt(u32 p, i32 parent, u32 cell) const {
    for (const TextTable& t : tables) {
      if (t.parent == parent && (parent < 0 || t.parentCell == cell) && t.First() == p) return &t;
    }
    return nullptr;
  }

  void RenderTable(const TextTable& t, u32 depth) {
    const i32 self = static_cast<i32>(&t - tables.data());
    for (u32 row = 0; row < t.rows; ++row) {
      std::string line(2 * depth, ' ');
      line += kCellBefore;
      std::vector<const TextTable*> nested;
      for (u32 column = 0; column < t.columns; ++column) {
        const u32 k = row * t.columns + column;
        if (column > 0) line += kCellBetween;
        line += CellText(t.cells[k], self, k, depth < kMaxTextNesting, nested);
      }
      line += kCellAfter;
      out += line;
      out.push_back('\n');
      for (const TextTable* n : nested) RenderTable(*n, depth + 1);
    }
  }

  // The cell's characters with its paragraph marks as visible marks; its nested tables
  // are left for the lines after the row.
  // Below the nesting limit a nested table's text stays in its cell's: a crafted host
  // document can nest every table in the one before, deeper than the stack allows.
  std::string CellText(std::pair<u32, u32> cell, i32 self, u32 k, bool nest, std::vector<const TextTable*>& nested) {
    std::string text;
    const u32 size = r.TextLength() + 1;
    for (u32 p = cell.first; p <= cell.second && p <= size; ++p) {
      if (const TextTable* n = nest ? TableAt(p, self, k) : nullptr) {
        nested.push_back(n);
        p = std::max(p, n->Last());
        continue;
      }
      if (deleted[p]) continue;
      std::string one;
      size_t i = p - 1;
      RenderChar(one, r.text, size, i);
      p = static_cast<u32>(i + 1);
      text += one == "\n" ? kParagraphBetween : one;
    }
    // Trailing blanks and marks are left out: a cell's last mark, and empty paragraphs.
    const std::string mark = " \u00B6";
    for (;;) {
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (text.size() < mark.size() || text.compare(text.size() - mark.size(), mark.size(), mark) != 0) break;
      text.resize(text.size() - mark.size());
    }
    return text;
  }

  const qo::CBlockReader& r;
  std::string& out;
  std::vector<TextTable> tables;
  std::vector<bool> deleted;  // by 1-based position
};

enum class TextView { kNone, kLive, kDeleted };

// The main story's text as --text (or --deleted) prints it, block by block.
std::string MainStoryText(const std::vector<u8>& doc, TextView textView) {
  qo::HostDocView view;
  qo::ReadHostDocument(doc.data(), doc.size(), view);
  std::string out;
  for (size_t at : view.blocks) {
    qo::CBlockReader r;
    r.Parse(doc.data() + at, doc.data() + doc.size(), 1);
    TextRenderer renderer(r, out);
    if (textView == TextView::kDeleted) {
      renderer.RenderDeleted();
    } else {
      renderer.Render();
    }
  }
  return out;
}

int Dump(const char* path, bool hex, TextView textView, u32 importOptions, bool withResults) {
  std::vector<u8> bytes;
  if (const std::string reason = ReadInput(path, bytes); !reason.empty()) return Fail(path, reason, kExitUnreadable);
  std::string results;
  if (IsPackage(bytes)) {
    std::vector<u8> document;
    const unsigned code = ImportPackage(bytes, document, importOptions, withResults ? &results : nullptr);
    if (code != ZV_OK) return Fail(path, ImportFailure(code), static_cast<int>(code));
    bytes = std::move(document);
  }
  if (textView != TextView::kNone) {
    const u32 refusal = qo::CheckHostDocHeader(bytes.data(), bytes.size());
    if (refusal) {
      return Fail(path, std::string("not a host document: ") + Meaning(refusal) + " (result " +
                            std::to_string(refusal) + ")",
                  static_cast<int>(refusal));
    }
    const std::string text = MainStoryText(bytes, textView);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fwrite(results.data(), 1, results.size(), stdout);
    return 0;
  }
  qo::DumpOptions options;
  options.hex = hex;
  qo::DumpSummary summary;
  const std::string text = qo::DumpHostDocument(bytes.data(), bytes.size(), options, &summary);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fwrite(results.data(), 1, results.size(), stdout);
  if (summary.refusal) {
    return Fail(path, std::string("not a host document: ") + Meaning(summary.refusal) + " (result " +
                          std::to_string(summary.refusal) + ")",
                static_cast<int>(summary.refusal));
  }
  if (summary.findings) {
    return Fail(path, "the verifier reports " + std::to_string(summary.findings) + " finding" +
                          (summary.findings == 1 ? "" : "s"),
                kExitFindings);
  }
  return 0;
}

bool IsHelp(std::string_view a) { return a == "--help" || a == "-h"; }

// One to eight hexadecimal digits, with or without "0x".
bool ParseFlags(std::string_view text, u32& out) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > 8) return false;
  u32 v = 0;
  for (char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return false;
    v = v << 4 | static_cast<u32>(d);
  }
  out = v;
  return true;
}

// A block of the library, freed when it goes out of scope.
struct Block {
  ZV_HGLOBAL handle = nullptr;
  Block() = default;
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() {
    if (handle) ZV_GlobalFree(handle);
  }
};

// The whole of [p, p + n) into a new file at path, or into what path names (a device,
// a pipe). Empty reason on success; a regular file left incomplete is removed.
std::string WriteOutput(const char* path, const u8* p, size_t n) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  std::string reason;
  for (size_t at = 0; at < n && reason.empty();) {
    const ssize_t put = write(fd, p + at, n - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) reason = std::strerror(put < 0 ? errno : EIO);
    else at += static_cast<size_t>(put);
  }
  struct stat st;
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
  if (!reason.empty() && regular) unlink(path);
  return reason;
}

std::string Result(const char* what, unsigned code) {
  return std::string(what) + " failed: " + Meaning(code) + " (result " + std::to_string(code) + ")";
}

// export IN OUT: the host's two calls in a row when IN is a package, the export alone
// otherwise; OUT is written only when the conversion succeeded. The import's option
// word is the host's round-trip word unless importOptions gives one; the result blocks
// are asked for in any case and handed to the export, as a host hands them.
int Export(const char* in, const char* out, const u32* importOptions) {
  Block source;
  bool package = false;
  {
    std::vector<u8> bytes;
    if (const std::string reason = ReadInput(in, bytes); !reason.empty()) return Fail(in, reason, kExitUnreadable);
    package = IsPackage(bytes);
    if (importOptions && !package) return UsageError(std::string("export: --flags needs a DOCX package as IN"));
    source.handle = ZV_GlobalAlloc(ZV_GMEM_MOVEABLE, bytes.size());
    if (!source.handle) return Fail(in, "out of memory", ZV_OUT_OF_MEMORY);
    if (!bytes.empty()) std::memcpy(ZV_GlobalLock(source.handle), bytes.data(), bytes.size());
    ZV_GlobalUnlock(source.handle);
  }
  Block imported;
  std::vector<u8> importSettings;
  if (package) {
    uint64_t cell = ZV_HOST_FORMAT_VERSION;
    importSettings = ImportSettings((importOptions ? *importOptions : zvhost::kRoundTripOptions) | kResultOptions);
    const unsigned code = ZV_Import(source.handle, ZV_INVALID_HANDLE, nullptr, &cell,
                                    reinterpret_cast<FilterSettings*>(importSettings.data()), nullptr);
    if (code != ZV_OK) return Fail(in, Result("the import", code), static_cast<int>(code));
    imported.handle = reinterpret_cast<ZV_HGLOBAL>(static_cast<uintptr_t>(cell));
  }
  const zvhost::ImportResults results(importSettings);
  std::vector<u8> exportSettings;
  if (package) exportSettings = results.ExportSettings();
  auto* filterSettings = exportSettings.empty() ? nullptr : reinterpret_cast<FilterSettings*>(exportSettings.data());
  Block written;
  uint32_t size = 0;
  const unsigned code =
      ZV_Export(package ? imported.handle : source.handle, ZV_INVALID_HANDLE, &written.handle, filterSettings, &size);
  if (code != ZV_OK) return Fail(in, Result("the export", code), static_cast<int>(code));
  const auto* bytes = static_cast<const u8*>(ZV_GlobalLock(written.handle));
  const std::string reason = WriteOutput(out, bytes, size);
  ZV_GlobalUnlock(written.handle);
  if (!reason.empty()) return Fail(out, reason, ZV_WRITE_ERROR);
  std::printf("zvdocx: wrote %s (%u bytes)\n", out, size);
  return 0;
}

int ExportCommand(int argc, char** argv) {
  std::vector<const char*> operands;
  bool options = true;
  bool flagsGiven = false;
  u32 flags = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && IsHelp(a)) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (options && a == "--flags") {
      if (i + 1 >= argc || !ParseFlags(argv[i + 1], flags)) {
        return UsageError("export: --flags needs a hexadecimal word (at most 8 digits)");
      }
      flagsGiven = true;
      ++i;
    } else if (options && a.size() > 1 && a[0] == '-') {
      return UsageError(std::string("export: unknown option '") + argv[i] + "'");
    } else {
      operands.push_back(argv[i]);
    }
  }
  if (operands.empty()) return UsageError("export: missing IN and OUT");
  if (operands.size() == 1) return UsageError("export: missing OUT");
  if (operands.size() > 2) return UsageError(std::string("export: unexpected argument '") + operands[2] + "'");
  return Export(operands[0], operands[1], flagsGiven ? &flags : nullptr);
}

int Run(int argc, char** argv) {
  if (argc < 2) return UsageError("missing command");
  const std::string_view command = argv[1];
  if (IsHelp(command)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "export") return ExportCommand(argc, argv);
  if (command != "info" && command != "dump" && command != "import") {
    return UsageError("unknown command '" + std::string(command) + "'");
  }
  // Options first, then the operands; "--" ends the options.
  std::vector<const char*> operands;
  bool hex = false;
  TextView textView = TextView::kNone;
  bool withResults = false;
  bool options = true;
  u32 flags = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && IsHelp(a)) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (options && command == "dump" && a == "--hex" && textView == TextView::kNone) {
      hex = true;
    } else if (options && command == "dump" && a == "--text" && !hex && textView != TextView::kDeleted) {
      textView = TextView::kLive;
    } else if (options && command == "dump" && a == "--deleted" && !hex && textView != TextView::kLive) {
      textView = TextView::kDeleted;
    } else if (options && command != "info" && a == "--results") {
      withResults = true;
    } else if (options && command != "info" && a == "--flags") {
      if (i + 1 >= argc || !ParseFlags(argv[i + 1], flags)) {
        return UsageError(std::string(command) + ": --flags needs a hexadecimal word (at most 8 digits)");
      }
      ++i;
    } else if (options && a.size() > 1 && a[0] == '-') {
      return UsageError(std::string(command) + ": unknown option '" + argv[i] + "'");
    } else {
      options = false;
      operands.push_back(argv[i]);
    }
  }
  if (command == "info") {
    if (!operands.empty()) return UsageError(std::string("info: unexpected argument '") + operands[0] + "'");
    return Info();
  }
  if (command == "import") {
    if (operands.size() < 2) return UsageError(operands.empty() ? "import: missing IN.docx" : "import: missing OUT");
    if (operands.size() > 2) return UsageError(std::string("import: unexpected argument '") + operands[2] + "'");
    return Import(operands[0], operands[1], flags, withResults);
  }
  if (operands.empty()) return UsageError("dump: missing FILE");
  if (operands.size() > 1) return UsageError(std::string("dump: unexpected argument '") + operands[1] + "'");
  return Dump(operands[0], hex, textView, flags, withResults);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("zvdocx: out of memory\n", stderr);
    return ZV_OUT_OF_MEMORY;
  } catch (const qo::exception& e) {  // a document the dump accepted but could not finish
    std::fprintf(stderr, "zvdocx: the dump stopped: %s (result %u)\n", Meaning(e.code), e.code);
    return static_cast<int>(e.code);
  }
}
