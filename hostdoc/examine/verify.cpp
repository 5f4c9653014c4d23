// Checks the block and document invariants of the host format.
#include "hostdoc/examine/verify.h"

#include <cstdio>
#include <set>

#include "foundation/errors.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/docdataview.h"
#include "hostdoc/hostdoc.h"
#include "hostdoc/objectpayload.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {
namespace {

using namespace section_flag;
using namespace section_flag2;

std::string Num(u64 v) { return std::to_string(v); }
// Builds the location path one step at a time. An empty prefix adds no leading space, so the
// outermost document yields "block 1", and a frame in it yields "block 1 frame 2".
std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : a + " " + b; }

void Add(std::vector<VerifyFinding>& out, const char* rule, const std::string& where, const std::string& detail) {
  out.push_back({rule, where, detail});
}

// Declared ahead because the checks recurse: a document checks its blocks, a block its payloads,
// and a payload that is itself a document comes back here through VerifyNested.
void VerifyDocument(const u8* doc, size_t size, const std::string& where, u32 depth, HostDocForm form,
                    std::vector<VerifyFinding>& out);

// A payload that is a nested host document: a text frame's.
void VerifyNested(const u8* data, size_t size, const std::string& where, u32 depth, std::vector<VerifyFinding>& out) {
  // The limit is tested before descending, so input that nests documents inside documents cannot
  // drive the recursion without bound. The payload is then reported once and not opened.
  if (depth >= kMaxDocumentNesting) {
    Add(out, "nesting-depth", where, "documents nested deeper than " + Num(kMaxDocumentNesting));
    return;
  }
  VerifyDocument(data, size, where, depth + 1, HostDocForm::kFrame, out);
}

// The payload of any object record: its own framing must fill the length its head
// gives, and a nested document must be sound.
void VerifyPayload(u32 kind, const u8* data, size_t size, const std::string& where, u32 depth,
                   std::vector<VerifyFinding>& out) {
  ObjectPayloadView view;
  // A framing fault is recorded but does not end the check: when the view's form is kDocument, the
  // nested document is still walked, so one payload can give findings at both levels.
  if (const std::string fault = ReadObjectPayload(kind, data, size, view); !fault.empty())
    Add(out, "object-payload", where, fault);
  if (view.form == PayloadForm::kDocument) VerifyNested(data, size, where, depth, out);
}

// Declared ahead because VerifyNotes and VerifyBlockTree call each other: a note entry holds a
// block, and that block can hold notes of its own.
void VerifyBlockTree(const CBlockReader& r, const std::string& where, u32 sectionCount, u32 depth,
                     std::vector<VerifyFinding>& out);

// Note entries carry one complete block each.
void VerifyNotes(const CBlockReader& r, const std::string& where, u32 depth, std::vector<VerifyFinding>& out) {
  const u8* p = r.section[kSecNoteEntries];
  for (u32 i = 0; i < r.noteCount && (r.sectionFlags2 & kNoteEntries); ++i) {
    // A zero length means the entry has no block; it gives no finding and the walk only steps over
    // its head. Otherwise the length must describe exactly one block.
    const u32 length = LoadU32(p + block_note::kDataLength);
    const std::string at = Join(where, "note " + Num(i + 1));
    // Note blocks draw on the same depth budget as nested frame documents, so a mix of the two is
    // bounded as well.
    if (length && depth >= kMaxDocumentNesting) {
      Add(out, "nesting-depth", at, "blocks nested deeper than " + Num(kMaxDocumentNesting));
    } else if (length) {
      CBlockReader note;
      // The limit is the end of this entry's payload, not of the document, so the block is
      // measured against the bytes its own entry gives it.
      note.SetLimit(p + block_note::kHeadSize + length);
      try {
        note.Parse(p + block_note::kHeadSize, kParseNames);
        // Both the reader's end position and its parsed size must agree with the entry's length. A
        // block that stops short, say 90 bytes in a payload of 100, is reported, and its contents
        // are still checked afterwards.
        if (note.next != p + block_note::kHeadSize + length || note.parsedSize != length)
          Add(out, "note-payload", at, "payload of " + Num(length) + " bytes holds a block of " + Num(note.parsedSize));
        // The 0xFFFFFFFF turns off the section number check, since no section count is at hand for
        // a note's block.
        VerifyBlockTree(note, Join(at, "block 1"), 0xFFFFFFFF, depth + 1, out);
      } catch (const exception& e) {
        // A payload that cannot be parsed becomes a finding, and the walk goes on to the next
        // entry, whose place depends only on the length and not on the parse.
        Add(out, "note-payload", at, "payload is not a block (code " + Num(e.code) + ")");
      }
    }
    p += block_note::kHeadSize + length;
  }
}

// Runs the flat checks of VerifyBlock first, then descends into object payloads, frame payloads
// and notes. The depth is passed on unchanged; it grows only on entering a nested document or a
// note's block. The reader must already hold the parsed block.
void VerifyBlockTree(const CBlockReader& r, const std::string& where, u32 sectionCount, u32 depth,
                     std::vector<VerifyFinding>& out) {
  VerifyBlock(r, where, sectionCount, out);
  const u8* o = r.section[kSecObjects];
  for (u32 i = 0; i < r.objectCount; ++i) {
    const u32 length = LoadU32(o + block_object::kDataLength);
    VerifyPayload(LoadU16(o + block_object::kObjectType), o + block_object::kHeadSize, length,
                  Join(where, "object " + Num(i + 1)), depth, out);
    // Records vary in size, so the next one is found only by adding the head and this record's
    // data length; the frame loop below steps the same way.
    o += block_object::kHeadSize + length;
  }
  const u8* f = r.section[kSecFrames];
  for (u32 i = 0; i < r.frameCount && (r.sectionFlags & kFrames); ++i) {
    const u32 length = LoadU32(f + block_frame::kDataLength);
    VerifyPayload(LoadU16(f + block_frame::kKind), f + block_frame::kHeadSize, length,
                  Join(where, "frame " + Num(i + 1)), depth, out);
    f += block_frame::kHeadSize + length;
  }
  VerifyNotes(r, where, depth, out);
}

void VerifyPageItem(const u8* item, const std::string& where, u32 depth, std::vector<VerifyFinding>& out) {
  const u32 body = LoadU32(item + page_item::kBodyBytes);
  const u32 tailBytes = LoadU32(item + page_item::kTailBytes);
  // The body length includes the extension at its end, so the payload is body minus tail. Testing
  // tail against body first keeps that unsigned subtraction from wrapping: a body of 40 with a
  // tail of 60 would otherwise give a payload of nearly 4 GB.
  if (tailBytes > body || tailBytes < page_item_ext::kSize) {
    Add(out, "index-range", where, "extension of " + Num(tailBytes) + " bytes in a body of " + Num(body));
    return;
  }
  VerifyPayload(LoadU16(item + page_item::kKind), item + page_item::kHeadSize, body - tailBytes, where, depth, out);
}

const char* ObjectListName(u16 bit) {
  using namespace section_record;
  switch (bit) {
    case kDefaultHeaderObjects: return "default header";
    case kFirstHeaderObjects: return "first-page header";
    case kDefaultFooterObjects: return "default footer";
    case kFirstFooterObjects: return "first-page footer";
    case kEvenHeaderObjects: return "even-page header";
    default: return "even-page footer";
  }
}

// Works in stages, and the early ones are gates: a refused header or a failed walk gives one
// finding and returns, because the offsets used further down come from the view that the walk
// fills. Past those gates a broken rule is recorded and checking continues, so one pass can report
// several faults.
void VerifyDocument(const u8* doc, size_t size, const std::string& where, u32 depth, HostDocForm form,
                    std::vector<VerifyFinding>& out) {
  if (const u32 code = CheckHostDocHeader(doc, size)) {
    Add(out, "header", where, "document refused with code " + Num(code));
    return;
  }
  HostDocView v;
  try {
    ReadHostDocument(doc, size, v, kResultBadInput, form);
  } catch (const exception& e) {
    Add(out, "walk", where, "document cannot be walked (code " + Num(e.code) + ")");
    return;
  }
  // A frame document ends after its document data or with a section count of 0.
  if (form == HostDocForm::kFrame && v.sectionCount)
    Add(out, "frame-end", where, "frame document holds " + Num(v.sectionCount) + " section records");
  CBlockReader r;
  // One reader serves the document's blocks in turn. Parse replaces what it holds, so a block's
  // whole tree must be checked before the next Parse.
  r.SetLimit(doc + size);
  for (size_t i = 0; i < v.blocks.size(); ++i) {
    r.Parse(doc + v.blocks[i], kParseNames);
    VerifyBlockTree(r, Join(where, "block " + Num(i + 1)), v.sectionCount, depth, out);
  }
  // Object records must follow the last block directly. Without records the stored offset must be
  // 0, which the next test covers.
  if (v.objectRecordCount && v.objectRecordOffset != v.blocksEnd)
    Add(out, "object-offset", where,
        "object records at " + Num(v.objectRecordOffset) + ", blocks end at " + Num(v.blocksEnd));
  if (!v.objectRecordCount && v.objectRecordOffset)
    Add(out, "object-offset", where, "object records at " + Num(v.objectRecordOffset) + " without records");
  for (size_t i = 0; i < v.objects.size(); ++i)
    VerifyPageItem(doc + v.objects[i].offset, Join(where, "object record " + Num(i + 1)), depth, out);
  if (const u32 zero = LoadU32(doc + v.zeroWordOffset))
    Add(out, "zero-word", where, "word before the document data is " + Num(zero));
  // Size 0 means there is no document data and nothing to check. Otherwise the record is read from
  // 4 bytes past its offset, and its parts must end exactly at the stated size.
  if (v.docDataSize) {
    DocDataView dv;
    if (!ParseDocDataRecord(doc + v.docDataOffset + 4, v.docDataSize, &dv))
      Add(out, "doc-data", where, "document data of " + Num(v.docDataSize) + " bytes is refused");
    else if (dv.end != v.docDataSize)
      Add(out, "doc-data", where, "document data parts end at " + Num(dv.end) + " of " + Num(v.docDataSize));
  }
  for (size_t i = 0; i < v.sections.size(); ++i) {
    const SectionRecordView& s = v.sections[i];
    const std::string at = Join(where, "section " + Num(i + 1));
    // The size stored in the record is compared with where the walk over its parts really ended. A
    // record at 1000 with size 200 must have its parts end at 1200.
    if (s.partsEnd != s.offset + s.recordSize)
      Add(out, "section-size", at, "record size " + Num(s.recordSize) + ", parts take " + Num(s.partsEnd - s.offset));
    for (const SectionPart& part : s.parts) {
      if (part.kind == SectionPartKind::kBlock) {
        r.Parse(doc + part.offset, kParseNames);
        // The location names a section's block by its part bit in hex, such as "block 0x0004",
        // because these blocks have no running number. Four digits and the terminator fit the
        // buffer.
        VerifyBlockTree(r, Join(at, "block 0x" + [&] {
          char b[8];
          std::snprintf(b, sizeof b, "%04X", part.bit);
          return std::string(b);
        }()), 0xFFFFFFFF, depth, out);
      } else if (part.kind == SectionPartKind::kObjectList) {
        // The items start 2 bytes into the part. The step to the next item uses the body length
        // alone, as that already includes the extension.
        const u8* item = doc + part.offset + 2;
        for (u32 k = 0; k < part.count; ++k) {
          VerifyPageItem(item, Join(at, std::string(ObjectListName(part.bit)) + " object " + Num(k + 1)), depth, out);
          item += page_item::kHeadSize + LoadU32(item + page_item::kBodyBytes);
        }
      }
    }
  }
  if (v.end != size) Add(out, "trailing-bytes", where, Num(size - v.end) + " bytes after the last record");
}

}  // namespace

// Checks only the block's own sections and never opens a payload; VerifyBlockTree does that. A
// finding does not stop the later checks. Positions and format indexes count from 1.
void VerifyBlock(const CBlockReader& r, const std::string& where, u32 sectionCount, std::vector<VerifyFinding>& out) {
  const u32 n = r.charCount;
  // Sizes: the length field must reach exactly the end of the last section.
  const u32 walked = r.parsedSize - static_cast<u32>(r.blockHeader - r.block) - 4;
  // The length field leaves out whatever precedes the block header and the header's first 4 bytes.
  // With the header 6 bytes in and 110 bytes parsed, it must be 100.
  if (r.length != walked) Add(out, "block-length", where, "length " + Num(r.length) + ", sections take " + Num(walked));

  // Runs must cover the text without gap or overlap. After a mismatch the expected position moves
  // to the run's real start, so one gap gives one finding. For 6 characters, runs 1 to 3 and 5 to
  // 6 report only that run 2 starts at 5, not 4; the end, 7, still matches n + 1.
  u32 expected = 1;
  for (u32 i = 0; i < r.runCount; ++i) {
    const u8* run = r.section[kSecRuns] + i * char_run::kSize;
    const u32 start = LoadU16(run + char_run::kStart);
    if (start != expected) {
      Add(out, "runs-cover", where, "run " + Num(i + 1) + " starts at " + Num(start) + ", expected " + Num(expected));
      expected = start;
    }
    expected += LoadU16(run + char_run::kLength);
    const u32 format = LoadU16(run + char_run::kFormatIndex);
    if (format == 0 || format > r.charFormatCount)
      Add(out, "index-range", where, "run " + Num(i + 1) + " format " + Num(format) + " of " + Num(r.charFormatCount));
  }
  if (expected != n + 1) Add(out, "runs-cover", where, "runs end at " + Num(expected - 1) + ", text has " + Num(n));

  expected = 1;
  for (u32 i = 0; i < r.paragraphCount; ++i) {
    const u8* para = r.section[kSecParagraphs] + i * host_paragraph::kSize;
    const u32 start = LoadU16(para + host_paragraph::kStart);
    const u32 end = LoadU16(para + host_paragraph::kEnd);
    // A paragraph must begin right after the previous one and may not end before it starts. Ends
    // are inclusive and the last lies one past the text: with 5 characters, 1..3 and 4..6 are
    // correct and leave expected at 7, which is n + 2.
    if (start != expected || end < start)
      Add(out, "paragraphs", where, "paragraph " + Num(i + 1) + " is " + Num(start) + ".." + Num(end));
    expected = end + 1;
    const u32 format = LoadU16(para + host_paragraph::kFormatIndex);
    if (format == 0 || format > r.paraFormatCount)
      Add(out, "index-range", where,
          "paragraph " + Num(i + 1) + " format " + Num(format) + " of " + Num(r.paraFormatCount));
  }
  if (expected != n + 2) Add(out, "paragraphs", where, "last paragraph ends at " + Num(expected - 1) + ", not " + Num(n + 1));

  u32 marks = 0;
  for (u32 i = 0; i < n; ++i) {
    const char16_t c = r.text[i];
    // Object marks in the text are counted here and matched against the object records below; only
    // the totals are compared.
    if (c == host_char::kObject) ++marks;
    if ((c >= host_char::kNonCharFirst && c <= host_char::kNonCharLast) || c == 0xFFFE || c == 0xFFFF) {
      char b[16];
      std::snprintf(b, sizeof b, "U+%04X", static_cast<unsigned>(c));
      Add(out, "noncharacter", where, std::string(b) + " at " + Num(i + 1));
    }
  }
  if (marks != r.objectCount)
    Add(out, "object-count", where, Num(marks) + " object marks, " + Num(r.objectCount) + " object records");

  // Name index 0 passes, unlike format index 0, which is reported. Only an index above the name
  // count is out of range.
  auto name = [&](u32 index, const std::string& what) {
    if (index > r.nameCount) Add(out, "index-range", where, what + " name " + Num(index) + " of " + Num(r.nameCount));
  };
  if (r.sectionFlags & kObjectExt) {
    for (u32 i = 0; i < r.objectCount; ++i) {
      const u8* e = r.section[kSecObjectExt] + i * block_object_ext::kSize;
      name(LoadU16(e + block_object_ext::kNameIndex), "object " + Num(i + 1));
      name(LoadU16(e + block_object_ext::kNameIndex2), "object " + Num(i + 1));
    }
  }
  const u8* f = r.section[kSecFrames];
  for (u32 i = 0; i < r.frameCount && (r.sectionFlags & kFrames); ++i) {
    name(LoadU16(f + block_frame::kNameIndex), "frame " + Num(i + 1));
    name(LoadU16(f + block_frame::kNameIndex2), "frame " + Num(i + 1));
    f += block_frame::kHeadSize + LoadU32(f + block_frame::kDataLength);
  }
  const u8* t = r.section[kSecTables];
  for (u32 i = 0; i < r.tableCount && (r.sectionFlags & kTables); ++i) {
    // The cast makes the product unsigned. Two 16-bit values of 65535 give 4294836225, which fits
    // u32 but would overflow the int they are otherwise promoted to.
    const u32 cells = static_cast<u32>(LoadU16(t + host_table::kRows)) * LoadU16(t + host_table::kColumns);
    for (u32 k = 0; k < cells; ++k) {
      const u8* cell = t + host_table::kHeadSize + k * host_table_cell::kSize;
      const u32 format = LoadU16(cell + host_table_cell::kCellFormatIndex);
      if (format == 0 || format > r.cellFormatCount)
        Add(out, "index-range", where,
            "table " + Num(i + 1) + " cell " + Num(k + 1) + " format " + Num(format) + " of " + Num(r.cellFormatCount));
      name(LoadU16(cell + host_table_cell::kFormulaName), "table " + Num(i + 1) + " cell " + Num(k + 1));
    }
    t += host_table::kHeadSize + cells * host_table_cell::kSize;
  }
  // The second flag word is consulted only when the first says it is there. Cells are numbered
  // here through the whole block, not per table.
  if ((r.sectionFlags & kSecondFlagWord) && (r.sectionFlags2 & kCellExt)) {
    for (u32 k = 0; k < r.cellCount; ++k) {
      const u8* e = r.section[kSecCellExt] + k * host_table_cell_ext::kSize;
      name(LoadU16(e + host_table_cell_ext::kCellName), "cell " + Num(k + 1));
      name(LoadU16(e + host_table_cell_ext::kNumberFormat), "cell " + Num(k + 1));
    }
  }
  // Handles sections of fixed-size records, where the name index sits at byte offset at within
  // each record of the given size. Callers test the section's flag first.
  auto rangeNames = [&](BlockSection s, u32 count, size_t size, size_t at, const char* what) {
    for (u32 i = 0; i < count; ++i) name(LoadU16(r.section[s] + i * size + at), std::string(what) + " " + Num(i + 1));
  };
  if (r.sectionFlags & kCharRanges)
    rangeNames(kSecCharRanges, r.charRangeCount, block_char_range::kSize, block_char_range::kNameIndex, "character range");
  if (r.sectionFlags & kEditableRanges)
    rangeNames(kSecEditableRanges, r.editableRangeCount, block_char_range::kSize, block_char_range::kNameIndex,
               "editable range");
  if (r.sectionFlags & kRangeRecords)
    rangeNames(kSecRangeRecords, r.rangeRecordCount, block_range_record::kSize, block_range_record::kNameIndex,
               "range record");
  if (r.sectionFlags & kSecondFlagWord) {
    if (r.sectionFlags2 & kPositionRecords)
      rangeNames(kSecPositions, r.positionCount, block_position::kSize, block_position::kNameIndex, "position record");
    if (r.sectionFlags2 & kNamedRanges)
      rangeNames(kSecNamedRanges, r.namedRangeCount, block_named_range::kSize, block_named_range::kNameIndex,
                 "named range");
    if (r.sectionFlags2 & kCommentRanges) {
      rangeNames(kSecCommentRanges, r.commentCount, block_comment::kSize, block_comment::kAuthorName, "comment");
      rangeNames(kSecCommentRanges, r.commentCount, block_comment::kSize, block_comment::kTextName, "comment");
    }
  }
  // Section numbers run from 1 to sectionCount. The check is skipped for blocks checked without a
  // count, such as those of notes and section records.
  if ((r.sectionFlags & kSectionRanges) && sectionCount != 0xFFFFFFFF) {
    for (u32 i = 0; i < r.sectionRangeCount; ++i) {
      const u32 number = LoadU16(r.section[kSecSectionRanges] + i * block_section_range::kSize);
      if (number == 0 || number > sectionCount)
        Add(out, "index-range", where,
            "section range " + Num(i + 1) + " section " + Num(number) + " of " + Num(sectionCount));
    }
  }

  // Field data: kind-0 records first, and every id carried by some run.
  std::set<u32> runFields;
  // Several runs can carry the same field id, so the ids are gathered into a set before the field
  // data is matched against it.
  for (u32 i = 0; i < r.runCount; ++i) runFields.insert(LoadU16(r.section[kSecRuns] + i * char_run::kSize + char_run::kFieldId));
  const u8* d = r.section[kSecFieldData];
  for (u32 i = 0; i < r.fieldDataCount; ++i) {
    const u32 id = LoadU16(d + field_data::kFieldId);
    // The first kind0FieldCount records are the place for kind 0. With a count of 2, a kind-0
    // record in third place is reported.
    if (i >= r.kind0FieldCount && d[field_data::kKind] == 0)
      Add(out, "field-data-order", where, "kind-0 record " + Num(i + 1) + " after other kinds");
    if (!runFields.count(id)) Add(out, "field-data-unused", where, "field data " + Num(i + 1) + " for field " + Num(id));
    d += field_data::kHeadSize + LoadU32(d + field_data::kDataLength);
  }
}

std::vector<VerifyFinding> VerifyHostDocument(const u8* doc, size_t size) {
  std::vector<VerifyFinding> out;
  // The outermost document starts with an empty location and depth 0, and is read in the whole
  // form, so the frame-end rule applies only to nested documents. An empty result means no rule
  // was found broken.
  VerifyDocument(doc, size, "", 0, HostDocForm::kWhole, out);
  return out;
}

}  // namespace qo
