// Packages with a footnotes part or the comments parts, and reading back what the host
// document holds of them: each note entry of the main story with its note's text, and
// each comment record with its author, text and date.
#pragma once

#include <string>
#include <vector>

#include "tests/import/hostfields.h"
#include "tests/import/packages.h"

namespace zvtest {

inline const std::string kFootnotesRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes";
inline const std::string kEndnotesRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes";
inline const std::string kCommentsRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
inline const std::string kCommentsExRelType = "http://schemas.microsoft.com/office/2011/relationships/commentsExtended";
inline const std::string kCommentIdsRelType = "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds";
inline const std::string kCommentsExtensibleRelType =
    "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible";

inline const char* const kW14Ns = "http://schemas.microsoft.com/office/word/2010/wordml";
inline const char* const kW15Ns = "http://schemas.microsoft.com/office/word/2012/wordml";
inline const char* const kW16cidNs = "http://schemas.microsoft.com/office/word/2016/wordml/cid";
inline const char* const kW16cexNs = "http://schemas.microsoft.com/office/word/2018/wordml/cex";

// One part the main document names: its relationship type, its name under word/ and
// its XML; optionally its own relationships.
struct WordPart {
  std::string type, name, xml, rels;
};

// The main document's body with the parts it names.
inline std::string PackageWithParts(const std::string& body, const std::vector<WordPart>& parts) {
  std::string rels;
  std::vector<Entry> entries;
  for (size_t i = 0; i < parts.size(); ++i) {
    rels += Relationship("rIdP" + std::to_string(i), parts[i].type, parts[i].name);
    entries.push_back({"word/" + parts[i].name, parts[i].xml});
    if (!parts[i].rels.empty()) entries.push_back({"word/_rels/" + parts[i].name + ".rels", parts[i].rels});
  }
  entries.push_back({"word/_rels/document.xml.rels", Relationships(rels)});
  return Package(Document(body), entries);
}

// A w:footnotes part of the notes given whole.
inline std::string FootnotesXml(const std::string& notes) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:footnotes xmlns:w=\"") + kWordNs + "\" xmlns:r=\"" +
         kRelNs + "\">" + notes + "</w:footnotes>";
}

// A normal note of one paragraph: its number mark, then the text.
inline std::string Note(int id, const std::string& text, const std::string& attributes = "") {
  return "<w:footnote w:id=\"" + std::to_string(id) + "\"" + attributes +
         "><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p></w:footnote>";
}

inline std::string NoteReference(int id) {
  return "<w:r><w:footnoteReference w:id=\"" + std::to_string(id) + "\"/></w:r>";
}

inline std::string CommentsXml(const std::string& comments) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:comments xmlns:w=\"") + kWordNs +
         "\" xmlns:w14=\"" + kW14Ns + "\">" + comments + "</w:comments>";
}

// A comment of the paragraphs given whole.
inline std::string Comment(int id, const std::string& author, const std::string& paragraphs,
                           const std::string& date = "") {
  return "<w:comment w:id=\"" + std::to_string(id) + "\" w:author=\"" + author + "\"" +
         (date.empty() ? "" : " w:date=\"" + date + "\"") + ">" + paragraphs + "</w:comment>";
}

inline std::string RangeStart(int id) { return "<w:commentRangeStart w:id=\"" + std::to_string(id) + "\"/>"; }
inline std::string RangeEnd(int id) { return "<w:commentRangeEnd w:id=\"" + std::to_string(id) + "\"/>"; }

// What the host document holds of one note reference.
struct HostNote {
  uint32_t start = 0, end = 0;
  uint32_t flags = 0, color = 0, value = 0, noteId = 0;
  std::u16string text;  // the note block's characters without the final one; empty without a block
  bool hasBlock = false;
  BlockFields fields;  // the note block's host fields
};

// What the host document holds of one comment.
struct HostComment {
  uint32_t start = 0, end = 0;
  uint16_t id = 0, flags = 0;
  std::u16string author, text;  // empty when the record names none
  uint16_t authorName = 0, textName = 0;  // the names' indexes in the block
  uint64_t date = 0;
};

struct MainNotesAndComments {
  std::u16string text;  // the main story's characters, every block's final one included
  std::vector<HostNote> notes;
  std::vector<HostComment> comments;
};

inline MainNotesAndComments ReadNotesAndComments(const std::vector<uint8_t>& doc) {
  MainNotesAndComments out;
  ForEachMainBlock(doc, qo::kParseNames, [&](const qo::CBlockReader& r) {
    out.text.append(r.text, r.TextLength() + 1);
    const bool second = (r.sectionFlags & qo::section_flag::kSecondFlagWord) != 0;
    if (second && (r.sectionFlags2 & qo::section_flag2::kNoteEntries)) {
      const uint8_t* p = r.section[qo::kSecNoteEntries];
      for (uint32_t i = 0; i < r.noteCount; ++i) {
        HostNote n;
        n.start = qo::LoadU32(p + qo::block_note::kStart);
        n.end = qo::LoadU32(p + qo::block_note::kEnd);
        n.flags = qo::LoadU32(p + qo::block_note::kFlags);
        n.color = qo::LoadU32(p + qo::block_note::kColor);
        n.value = p[qo::block_note::kValue];
        n.noteId = qo::LoadU32(p + qo::block_note::kNoteId);
        const uint32_t length = qo::LoadU32(p + qo::block_note::kDataLength);
        if (length) {
          const std::vector<uint8_t> block(p + qo::block_note::kHeadSize, p + qo::block_note::kHeadSize + length);
          n.fields = ReadBlockFields(block, 0);
          n.text = n.fields.text;
          n.hasBlock = true;
        }
        out.notes.push_back(n);
        p += qo::block_note::kHeadSize + length;
      }
    }
    if (second && (r.sectionFlags2 & qo::section_flag2::kCommentRanges)) {
      for (uint32_t i = 0; i < r.commentCount; ++i) {
        const uint8_t* p = r.section[qo::kSecCommentRanges] + i * qo::block_comment::kSize;
        HostComment c;
        c.start = qo::LoadU32(p + qo::block_comment::kStart);
        c.end = qo::LoadU32(p + qo::block_comment::kEnd);
        c.id = qo::LoadU16(p + qo::block_comment::kCommentId);
        c.flags = qo::LoadU16(p + qo::block_comment::kFlags);
        c.date = qo::LoadU64(p + qo::block_comment::kDate);
        c.authorName = qo::LoadU16(p + qo::block_comment::kAuthorName);
        c.textName = qo::LoadU16(p + qo::block_comment::kTextName);
        if (c.authorName) r.GetName(c.authorName, c.author);
        if (c.textName) r.GetName(c.textName, c.text);
        out.comments.push_back(c);
      }
    }
  });
  return out;
}

}  // namespace zvtest
