// Hand-built ZIP archives for the container tests, made with zlib directly so that the
// reader is checked against bytes it did not write itself.
#pragma once

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "markup/package/zip.h"
#include "platform/bytes.h"

namespace ziptest {

// Tests fill this by position in braces, so the order of the fields matters. versionNeeded is
// written to the local and the central header alike.
struct FixtureEntry {
  std::string name;
  std::string content;  // uncompressed
  bool deflate = false;
  bool descriptor = false;  // bit 3: zeros in the local header, a data descriptor after the data
  u16 versionNeeded = 20;
};

// local[i] and central[i] belong to entry i, which lets a test patch a single header field.
// Inserting bytes leaves the recorded offsets behind it stale until the test moves them itself.
struct FixtureArchive {
  std::vector<u8> bytes;
  std::vector<size_t> local;    // offset of each local header
  std::vector<size_t> central;  // offset of each central record
  size_t directory = 0;
  size_t end = 0;  // offset of the end record
};

// Negative window bits give a bare deflate stream without zlib header or checksum, the form a ZIP
// entry holds. The buffer is at least deflateBound, so a single call with Z_FINISH completes the
// stream, and total_out then cuts the surplus.
inline std::vector<u8> RawDeflate(const std::string& in) {
  z_stream s{};
  deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::vector<u8> out(deflateBound(&s, in.size()) + 16);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  s.avail_in = static_cast<uInt>(in.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// The spare byte gives zlib somewhere to write even when nothing is expected, and leaves room for
// a stream that is one byte too long to show itself. A stream that does not reach its end yields
// an empty string.
inline std::string RawInflate(const u8* p, size_t n, size_t expected) {
  std::string out(expected + 1, '\0');
  z_stream s{};
  inflateInit2(&s, -MAX_WBITS);
  s.next_in = const_cast<Bytef*>(p);
  s.avail_in = static_cast<uInt>(n);
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&s, Z_FINISH);
  out.resize(r == Z_STREAM_END ? s.total_out : 0);
  inflateEnd(&s);
  return out;
}

inline u32 Crc(const std::string& s) {
  return static_cast<u32>(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Low byte first, as ZIP stores its numbers; bits above the sixteenth are dropped.
inline void Put16(std::vector<u8>& b, u32 v) {
  b.push_back(static_cast<u8>(v));
  b.push_back(static_cast<u8>(v >> 8));
}
// The low half goes first, so 0x04034b50 comes out as the bytes 50 4B 03 04.
inline void Put32(std::vector<u8>& b, u32 v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void PutText(std::vector<u8>& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// Local headers with their data, the central directory, the end record, then an
// optional archive comment and trailing bytes.
inline FixtureArchive BuildArchive(const std::vector<FixtureEntry>& entries, const std::string& comment = {},
                                   size_t trailing = 0) {
  FixtureArchive a;
  // Kept until the second loop, which needs the packed sizes again for the central records.
  std::vector<std::vector<u8>> data;
  for (const FixtureEntry& e : entries) {
    data.push_back(e.deflate ? RawDeflate(e.content) : std::vector<u8>(e.content.begin(), e.content.end()));
    const std::vector<u8>& d = data.back();
    a.local.push_back(a.bytes.size());
    Put32(a.bytes, 0x04034b50);
    Put16(a.bytes, e.versionNeeded);
    // The two eights differ in meaning: here it is flag bit 3, on the next line the deflate
    // method.
    Put16(a.bytes, e.descriptor ? 8 : 0);
    Put16(a.bytes, e.deflate ? 8 : 0);
    Put32(a.bytes, 0);  // time and date
    // With a descriptor the real values follow the data instead.
    Put32(a.bytes, e.descriptor ? 0 : Crc(e.content));
    Put32(a.bytes, e.descriptor ? 0 : static_cast<u32>(d.size()));
    Put32(a.bytes, e.descriptor ? 0 : static_cast<u32>(e.content.size()));
    Put16(a.bytes, static_cast<u32>(e.name.size()));
    Put16(a.bytes, 0);
    PutText(a.bytes, e.name);
    a.bytes.insert(a.bytes.end(), d.begin(), d.end());
    if (e.descriptor) {
      Put32(a.bytes, 0x08074b50);
      Put32(a.bytes, Crc(e.content));
      Put32(a.bytes, static_cast<u32>(d.size()));
      Put32(a.bytes, static_cast<u32>(e.content.size()));
    }
  }
  a.directory = a.bytes.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    const FixtureEntry& e = entries[i];
    a.central.push_back(a.bytes.size());
    Put32(a.bytes, 0x02014b50);
    Put16(a.bytes, 20);
    Put16(a.bytes, e.versionNeeded);
    Put16(a.bytes, e.descriptor ? 8 : 0);
    Put16(a.bytes, e.deflate ? 8 : 0);
    Put32(a.bytes, 0);
    // The central record holds the true CRC and sizes even when the local header has zeros.
    Put32(a.bytes, Crc(e.content));
    Put32(a.bytes, static_cast<u32>(data[i].size()));
    Put32(a.bytes, static_cast<u32>(e.content.size()));
    Put16(a.bytes, static_cast<u32>(e.name.size()));
    Put16(a.bytes, 0);
    Put16(a.bytes, 0);
    Put16(a.bytes, 0);
    Put16(a.bytes, 0);
    Put32(a.bytes, 0);
    Put32(a.bytes, static_cast<u32>(a.local[i]));
    PutText(a.bytes, e.name);
  }
  // Must be taken before the end record is written, since the directory size below is the distance
  // from directory to here.
  a.end = a.bytes.size();
  Put32(a.bytes, 0x06054b50);
  Put16(a.bytes, 0);
  Put16(a.bytes, 0);
  Put16(a.bytes, static_cast<u32>(entries.size()));
  Put16(a.bytes, static_cast<u32>(entries.size()));
  Put32(a.bytes, static_cast<u32>(a.end - a.directory));
  Put32(a.bytes, static_cast<u32>(a.directory));
  Put16(a.bytes, static_cast<u32>(comment.size()));
  PutText(a.bytes, comment);
  // Trailing bytes are not counted in the comment length, so they lie outside the archive proper.
  a.bytes.insert(a.bytes.end(), trailing, 0x5A);
  return a;
}

// Overwrites in place, so no offset moves; the two bytes at that position must already exist.
inline void Patch16(std::vector<u8>& b, size_t at, u32 v) { qo::StoreU16(b.data() + at, v); }
inline void Patch32(std::vector<u8>& b, size_t at, u32 v) { qo::StoreU32(b.data() + at, v); }

constexpr u32 kNotFound = 0xFFFF;

// The code of reading one entry, or kNotFound.
inline u32 ReadEntry(const ZipPackage& zip, const std::string& name, std::string* text = nullptr) {
  Part part;
  // text is left alone when the name is missing, but assigned even after a failed read, so a
  // caller can tell the two apart.
  if (!zip.FindPart(name, part)) return kNotFound;
  std::vector<u8> out;
  const u32 code = part.GetData(out);
  if (text) text->assign(out.begin(), out.end());
  return code;
}

}  // namespace ziptest
