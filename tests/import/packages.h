// Test packages: a ZIP writer of its own (stored or deflated entries), so that the
// container's reader is not checked by its own writer, and the few XML parts a DOCX needs.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zvtest {

struct Entry {
  std::string name;
  std::string data;
};

inline void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8 & 0xFF));
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// How a package's entries are held: stored, or deflated where the parts must stay
// small in the package but large once read.
enum class Packing { kStored, kDeflated };

inline std::string Deflate(const std::string& data) {
  std::string packed(compressBound(static_cast<uLong>(data.size())), '\0');
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  const int done = deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  if (done != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return packed;
}

// A ZIP of the entries in the given order.
inline std::string Zip(const std::vector<Entry>& entries, Packing packing) {
  std::string out, central;
  for (const Entry& e : entries) {
    const std::string deflated = packing == Packing::kDeflated ? Deflate(e.data) : std::string();
    const std::string& packed = packing == Packing::kDeflated ? deflated : e.data;
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    const uint32_t offset = static_cast<uint32_t>(out.size());
    auto head = [&](std::string& s, bool isCentral) {
      Put32(s, isCentral ? 0x02014b50 : 0x04034b50);
      if (isCentral) Put16(s, 20);
      Put16(s, 20);
      Put16(s, 0);
      Put16(s, packing == Packing::kDeflated ? 8 : 0);
      Put32(s, 0);
      Put32(s, crc);
      Put32(s, static_cast<uint32_t>(packed.size()));
      Put32(s, static_cast<uint32_t>(e.data.size()));
      Put16(s, static_cast<uint32_t>(e.name.size()));
      Put16(s, 0);
      if (isCentral) {
        Put16(s, 0);
        Put16(s, 0);
        Put16(s, 0);
        Put32(s, 0x20);
        Put32(s, offset);
      }
      s += e.name;
    };
    head(out, false);
    out += packed;
    head(central, true);
  }
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

inline std::string StoredZip(const std::vector<Entry>& entries) { return Zip(entries, Packing::kStored); }

inline const char* const kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// What a w:drawing with a picture declares: wp, a and pic.
inline const std::string kDrawingNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

inline std::string ContentTypes(const std::string& overrides) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
         overrides + "</Types>";
}

inline std::string MainOverride(const std::string& name = "/word/document.xml") {
  return "<Override PartName=\"" + name +
         "\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
}

inline std::string Relationship(const std::string& id, const std::string& type, const std::string& target,
                                const std::string& extra = "") {
  return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"" + extra + "/>";
}

inline std::string Relationships(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

inline std::string OfficeDocumentType() {
  return "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
}

// A main document with body as the children of w:body.
inline std::string Document(const std::string& body, const std::string& extraNs = "") {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"") + kWordNs +
         "\" xmlns:r=\"" + kRelNs + "\"" + extraNs + "><w:body>" + body + "</w:body></w:document>";
}

// The smallest package: content types, package relationships, the main document, and
// any further entries.
inline std::string Package(const std::string& documentXml, std::vector<Entry> more = {},
                           const std::string& extraOverrides = "", Packing packing = Packing::kStored) {
  std::vector<Entry> entries = {
      {"[Content_Types].xml", ContentTypes(MainOverride() + extraOverrides)},
      {"_rels/.rels", Relationships(Relationship("rId1", OfficeDocumentType(), "word/document.xml"))},
      {"word/document.xml", documentXml},
  };
  for (Entry& e : more) entries.push_back(std::move(e));
  return Zip(entries, packing);
}

inline std::string Paragraphs(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t.empty() ? "<w:p/>" : "<w:p><w:r><w:t>" + t + "</w:t></w:r></w:p>";
  return out;
}

}  // namespace zvtest
