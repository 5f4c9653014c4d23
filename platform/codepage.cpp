// The code-page calls over our byte tables, glibc iconv and our own UTF-8.
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/bytes.h"
#include "platform/charsets.h"
#include "platform/codepage_tables.h"
#include "platform/lasterror.h"
#include "platform/utf.h"

namespace {

// FindPage picks one of these kinds and the public calls branch on it: kTable looks units up in a
// single-byte table, kIconv opens a glibc converter for each call, and kUtf8 uses the UTF-8
// helpers. kNone marks a page that was not found, which the conversion calls turn into
// ERROR_INVALID_PARAMETER.
enum class PageKind { kNone, kTable, kIconv, kUtf8 };

struct IconvPage {
  u32 codePage;
  const char* name;
};

constexpr IconvPage kIconvPages[] = {
    {932, "CP932"}, {936, "CP936"}, {949, "CP949"}, {950, "CP950"}, {1361, "CP1361"},
};

// Only the pointer that belongs to the kind is set: table for kTable, iconvName for kIconv.
// Neither is owned.
struct Page {
  PageKind kind = PageKind::kNone;
  const char16_t* table = nullptr;
  const char* iconvName = nullptr;
};

// Tables are tried before the iconv list. CP_ACP (0) and CP_SYMBOL (42) are first rewritten to
// 1252, so both convert exactly as that page does.
Page FindPage(u32 codePage) {
  Page page;
  if (codePage == CP_ACP || codePage == CP_SYMBOL) codePage = 1252;
  if (codePage == CP_UTF8) {
    page.kind = PageKind::kUtf8;
    return page;
  }
  for (const SingleByteCodePage& p : SingleByteCodePages()) {
    if (p.codePage == codePage) {
      page.kind = PageKind::kTable;
      page.table = p.table;
      return page;
    }
  }
  for (const IconvPage& p : kIconvPages) {
    if (p.codePage == codePage) {
      page.kind = PageKind::kIconv;
      page.iconvName = p.name;
      return page;
    }
  }
  return page;
}

// Owns one conversion descriptor for the length of a call. Copying is deleted because two owners
// would close the same descriptor twice.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (Ok()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  // iconv_open reports failure as the value -1, not as null, so the test and the destructor
  // compare against that.
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Decoders append to out and count the bytes they had to substitute.
void DecodeTable(const char16_t* table, const u8* p, size_t n, std::u16string& out, size_t& bad) {
  for (size_t i = 0; i < n; ++i) {
    // The byte indexes the table directly, so a table needs 256 entries. An entry of U+FFFD marks
    // a byte without a character and is counted as bad.
    const char16_t c = table[p[i]];
    if (c == kReplacementChar) ++bad;
    out.push_back(c);
  }
}

// Returns false only when the converter cannot be opened; bad bytes are substituted and counted in
// bad.
bool DecodeIconv(const char* name, const u8* p, size_t n, std::u16string& out, size_t& bad) {
  IconvHandle cd("UTF-16LE", name);
  if (!cd.Ok()) return false;
  std::string buffer(4096, '\0');
  char* in = const_cast<char*>(reinterpret_cast<const char*>(p));
  size_t inLeft = n;
  // Empties the buffer after each iconv call, including one that stopped on an error, since the
  // units converted before the stop are already in it.
  auto drain = [&](char* outEnd) {
    const size_t bytes = static_cast<size_t>(outEnd - buffer.data());
    const u8* units = reinterpret_cast<const u8*>(buffer.data());
    for (size_t k = 0; k + 1 < bytes; k += 2) out.push_back(qo::LoadU16(units + k));
  };
  while (inLeft > 0) {
    char* o = buffer.data();
    size_t oLeft = buffer.size();
    const size_t r = iconv(cd.Get(), &in, &inLeft, &o, &oLeft);
    drain(o);
    if (r != static_cast<size_t>(-1)) break;
    // The output buffer was full. iconv has advanced in and inLeft past what it converted, so the
    // next round continues from there.
    if (errno == E2BIG) continue;
    // EILSEQ or a sequence cut off at the end: one substitute, step over one byte.
    out.push_back(kReplacementChar);
    ++bad;
    // glibc's CP949 reports some bad pairs only after consuming them: nothing is
    // left to step over, and stepping would send iconv past the input.
    if (inLeft == 0) break;
    // Only one byte is stepped over, so the byte after a bad lead byte is decoded afresh. A lone
    // lead byte at the end gives one U+FFFD and brings inLeft to 0.
    ++in;
    --inLeft;
    // Null arguments put the descriptor back in its initial state, so nothing of the failed
    // sequence affects the next bytes.
    iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

bool Decode(const Page& page, const u8* p, size_t n, std::u16string& out, size_t& bad) {
  switch (page.kind) {
    case PageKind::kTable: DecodeTable(page.table, p, n, out, bad); return true;
    case PageKind::kUtf8:
      bad += AppendUtf8AsUtf16(out, std::string_view(reinterpret_cast<const char*>(p), n));
      return true;
    case PageKind::kIconv: return DecodeIconv(page.iconvName, p, n, out, bad);
    case PageKind::kNone: break;
  }
  return false;
}

// Encoders append to out; a unit without a byte becomes the default bytes.
void EncodeTable(const char16_t* table, const char16_t* w, size_t n, const std::string& fallback, std::string& out,
                 size_t& defaulted) {
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = w[i];
    // Units below 0x80 are written as the same byte without consulting the table; the search below
    // covers only 0x80 to 0xFF.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    int found = -1;
    // U+FFFD must not be searched for: it would match the first undefined byte of the table. It
    // takes the fallback instead.
    if (c != kReplacementChar) {
      for (int b = 0x80; b < 256; ++b) {
        if (table[b] == c) {
          found = b;
          break;
        }
      }
    }
    if (found < 0) {
      out += fallback;
      ++defaulted;
    } else {
      out.push_back(static_cast<char>(found));
    }
  }
}

void EncodeUtf8(const char16_t* w, size_t n, std::string& out, size_t& bad) {
  const std::u16string_view text(w, n);
  for (size_t i = 0; i < n;) {
    // NextCodePoint advances i, which is why the loop has no step of its own. A surrogate coming
    // back from it is unpaired and is written as U+FFFD, the bytes EF BF BD.
    char32_t cp = NextCodePoint(text, i);
    if (IsSurrogate(cp)) {
      cp = kReplacementChar;
      ++bad;
    }
    AppendUtf8(out, cp);
  }
}

bool EncodeIconv(const char* name, const char16_t* w, size_t n, const std::string& fallback, std::string& out,
                 size_t& defaulted) {
  IconvHandle cd(name, "UTF-16LE");
  if (!cd.Ok()) return false;
  std::string in(n * 2, '\0');
  // Storing byte by byte gives the UTF-16LE order the converter was opened for, whatever the byte
  // order of the host.
  for (size_t i = 0; i < n; ++i) qo::StoreU16(reinterpret_cast<u8*>(in.data()) + 2 * i, w[i]);
  char* ip = in.data();
  size_t inLeft = in.size();
  std::string buffer(4096, '\0');
  while (inLeft > 0) {
    char* o = buffer.data();
    size_t oLeft = buffer.size();
    const size_t r = iconv(cd.Get(), &ip, &inLeft, &o, &oLeft);
    out.append(buffer.data(), static_cast<size_t>(o - buffer.data()));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // A unit (or pair) the page cannot hold, or a lone surrogate.
    size_t skip = 2;
    if (inLeft >= 4) {
      const u8* units = reinterpret_cast<const u8*>(ip);
      // A whole pair is skipped at once, so D83D DE00 in a page that lacks it gives one fallback
      // and one count, not two. A lone surrogate skips 2 bytes.
      if (IsHighSurrogate(qo::LoadU16(units)) && IsLowSurrogate(qo::LoadU16(units + 2))) skip = 4;
    }
    if (skip > inLeft) skip = inLeft;
    ip += skip;
    inLeft -= skip;
    // The fallback goes out as raw bytes, without conversion, so it must already be in the target
    // page.
    out += fallback;
    ++defaulted;
    iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

// Returns 0, the failure result of both conversion calls, so they can set the error and leave in
// one statement.
int Fail(u32 error) {
  SetLastError(error);
  return 0;
}

}  // namespace

// Must stay the page that FindPage substitutes for CP_ACP.
u32 GetACP() { return 1252; }

BOOL IsValidCodePage(u32 codePage) {
  // Rejected here because FindPage would turn 0 into 1252 and report it as found.
  if (codePage == CP_ACP) return 0;
  const Page page = FindPage(codePage);
  if (page.kind != PageKind::kIconv) return page.kind != PageKind::kNone;
  // Being listed is not enough for an iconv page: the converter has to open on this system, so it
  // is tried.
  IconvHandle cd("UTF-16LE", page.iconvName);
  return cd.Ok() ? 1 : 0;
}

int MultiByteToWideChar(u32 codePage, u32 flags, const char* bytes, int byteCount, char16_t* wide,
                        int wideCount) {
  if (bytes == nullptr || byteCount == 0 || byteCount < -1 || wideCount < 0 || (wideCount > 0 && wide == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if ((flags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) != 0) return Fail(ERROR_INVALID_FLAGS);
  const Page page = FindPage(codePage);
  if (page.kind == PageKind::kNone) return Fail(ERROR_INVALID_PARAMETER);
  // With -1 the terminator is converted too: "ab" gives n = 3 and a result of 3. With an explicit
  // count no terminator is added.
  const size_t n = byteCount == -1 ? std::strlen(bytes) + 1 : static_cast<size_t>(byteCount);
  std::u16string out;
  size_t bad = 0;
  // Allocation failures end here as an error code, so no exception leaves the call.
  try {
    out.reserve(n);
    if (!Decode(page, reinterpret_cast<const u8*>(bytes), n, out, bad)) return Fail(ERROR_INVALID_PARAMETER);
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  if (bad != 0 && (flags & MB_ERR_INVALID_CHARS) != 0) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  if (out.size() > 0x7FFFFFFF) return Fail(ERROR_INVALID_PARAMETER);
  // A length query decodes the whole input first, so it reports the same errors and the same size
  // as the real call.
  if (wideCount == 0) return static_cast<int>(out.size());
  // The size is checked before copying, so a buffer that is too small is left untouched.
  if (out.size() > static_cast<size_t>(wideCount)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(wide, out.data(), out.size() * sizeof(char16_t));
  return static_cast<int>(out.size());
}

int WideCharToMultiByte(u32 codePage, u32 flags, const char16_t* wide, int wideCount, char* bytes,
                        int byteCount, const char* defaultChar, BOOL* usedDefaultChar) {
  // Cleared before any check, so the caller finds 0 here even after an invalid argument.
  if (usedDefaultChar != nullptr) *usedDefaultChar = 0;
  if (wide == nullptr || wideCount == 0 || wideCount < -1 || byteCount < 0 || (byteCount > 0 && bytes == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const Page page = FindPage(codePage);
  if (page.kind == PageKind::kNone) return Fail(ERROR_INVALID_PARAMETER);
  size_t n = 0;
  if (wideCount == -1) {
    while (wide[n] != 0) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(wideCount);
  }
  std::string out;
  size_t defaulted = 0;
  try {
    if (page.kind == PageKind::kUtf8) {
      if ((flags & ~WC_ERR_INVALID_CHARS) != 0) return Fail(ERROR_INVALID_FLAGS);
      // Both must be null for UTF-8, where an unpaired surrogate becomes U+FFFD and never a
      // caller's default.
      if (defaultChar != nullptr || usedDefaultChar != nullptr) return Fail(ERROR_INVALID_PARAMETER);
      EncodeUtf8(wide, n, out, defaulted);
      if (defaulted != 0 && (flags & WC_ERR_INVALID_CHARS) != 0) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
      // An empty default string counts as none given and also yields "?".
      const std::string fallback = defaultChar != nullptr && defaultChar[0] != 0 ? std::string(defaultChar) : "?";
      if (page.kind == PageKind::kTable) {
        EncodeTable(page.table, wide, n, fallback, out, defaulted);
      } else if (!EncodeIconv(page.iconvName, wide, n, fallback, out, defaulted)) {
        return Fail(ERROR_INVALID_PARAMETER);
      }
      // Set before the size checks below, so a length query or a buffer that is too small still
      // reports whether defaults were used.
      if (usedDefaultChar != nullptr) *usedDefaultChar = defaulted != 0 ? 1 : 0;
    }
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  if (out.size() > 0x7FFFFFFF) return Fail(ERROR_INVALID_PARAMETER);
  if (byteCount == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(byteCount)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(bytes, out.data(), out.size());
  return static_cast<int>(out.size());
}

// Returns 0 and leaves *info alone when no row matches or flags is not one of the three kinds.
BOOL TranslateCharsetInfo(u32 source, CHARSETINFO* info, u32 flags) {
  if (info == nullptr) return 0;
  const qo::CharsetRow* hit = nullptr;
  for (const qo::CharsetRow& row : qo::kCharsetTable) {
    // Skips the Mac and default rows. Code page 0 or charset 1 therefore finds nothing.
    if (!row.translated) continue;
    bool match = false;
    switch (flags) {
      case TCI_SRCCHARSET: match = row.charset == source; break;
      case TCI_SRCCODEPAGE: match = row.codePage == source; break;
      // source & (0 - source) isolates the lowest set bit: 0x6 gives 0x2, the row of code page
      // 1250 and charset 238. If that bit has no translated row the call fails; higher bits are
      // not tried.
      case TCI_SRCFONTSIG: match = source != 0 && (source & (0u - source)) == row.signatureBit; break;
      default: return 0;
    }
    if (match) {
      hit = &row;
      break;
    }
  }
  if (hit == nullptr) return 0;
  *info = CHARSETINFO{};
  info->ciCharset = hit->charset;
  info->ciACP = hit->codePage;
  // Only this word of the signature is filled; the rest stays zero from the reset above.
  info->fs.fsCsb[0] = hit->signatureBit;
  return 1;
}
