// Host blocks with tables, built as the block layout stores them: the text of the cell
// paragraphs, the table sections with their 18-byte cells, the cell formats and their
// extensions, the per-cell extensions and the section entries; the documents around
// them; and an exporter opened on such a document with its story's first block current.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "export/exporter.h"
#include "tests/export/exportfixtures.h"

namespace tfx {

using efx::Bytes;
using efx::W;

// One host cell. A cell without text has end = start - 1.
struct HostCell {
  u32 start = 0;
  u32 end = 0;
  u32 left = 0;
  u32 width = 1440;
  u32 format = 1;   // 1-based in the block's cell formats
  u32 marks = 0;    // 1 merged with the previous cell, 2 with the cell above, 4 with the next
  u32 formula = 0;  // name index of the cell's formula (+16)
  // The per-cell extension: name index of the cell's name, of its number format, and
  // the cell type; written only in a block with cell extensions.
  u32 name = 0;
  u32 numberFormat = 0;
  u32 cellType = 0;
  bool HoldsText() const { return start <= end; }
};

struct HostTable {
  u32 rows = 0;
  u32 columns = 0;
  std::vector<HostCell> cells;  // row by row
  std::array<u8, 8> reserved{};

  HostCell& At(u32 row, u32 column) { return cells[row * columns + column]; }
  // Lays each row's cells out left to right with the given widths (one per column).
  HostTable& Widths(const std::vector<u32>& widths) {
    for (u32 r = 0; r < rows; ++r) {
      u32 left = 0;
      for (u32 c = 0; c < columns && c < widths.size(); ++c) {
        At(r, c).left = left;
        At(r, c).width = widths[c];
        left += widths[c];
      }
    }
    return *this;
  }
};

// The 12-byte head and the cells; rows and columns as given, whatever the cells hold.
inline Bytes TableBytes(const HostTable& t) {
  W w;
  w.U16(t.rows).U16(t.columns);
  for (u8 b : t.reserved) w.U8(b);
  for (const HostCell& c : t.cells)
    w.U16(c.start).U16(c.end).U32(c.left).U32(c.width).U16(c.format).U16(c.marks).U16(c.formula);
  return w.b;
}
inline Bytes TablesBytes(const std::vector<HostTable>& tables) {
  W w;
  for (const HostTable& t : tables) w.Add(TableBytes(t));
  return w.b;
}
// A table section led by its u16 count (F 0x0020 and F 0x0800).
inline Bytes CountedTables(const std::vector<HostTable>& tables) {
  return W().U16(static_cast<u32>(tables.size())).Add(TablesBytes(tables)).b;
}
// The 20-byte extension of each cell of the tables, in table and cell order.
inline Bytes CellExtensions(const std::vector<HostTable>& tables) {
  W w;
  for (const HostTable& t : tables)
    for (const HostCell& c : t.cells) w.U16(c.name).U16(c.numberFormat).U8(c.cellType).Zeros(15);
  return w.b;
}

// One cell format: the 28 bytes of the block's cell format and the 52 of its extension.
struct CellFormatSpec {
  std::array<i32, 4> borders{};  // twips: left, top, right, bottom
  std::array<i32, 4> margins{};  // twips: left, top, right, bottom
  u32 shading = qo::kColorNoBackground;
  u8 verticalAlignment = 0;
  u8 rowFlags = qo::cell_format::kRowFlagsImportDefault;
  i32 rowHeight = 0;
  std::array<u32, 4> borderColors = {qo::kColorAuto, qo::kColorAuto, qo::kColorAuto, qo::kColorAuto};
};
inline Bytes CellFormatHost(const CellFormatSpec& f) {
  W w;
  for (i32 b : f.borders) w.U16(static_cast<u32>(b));
  for (i32 m : f.margins) w.U16(static_cast<u32>(m));
  w.U32(f.shading).U8(f.verticalAlignment).U8(f.rowFlags).U16(static_cast<u32>(f.rowHeight)).Zeros(4);
  return w.b;
}
inline Bytes CellFormatExtension(const CellFormatSpec& f) {
  W w;
  w.Zeros(4);
  for (u32 c : f.borderColors) w.U32(c);
  return w.Zeros(32).b;
}
// The 80-byte in-memory form, as the block reader joins the two halves.
inline qo::CellFormatRecord CellFormatRecordOf(const CellFormatSpec& f, bool withExtension = true) {
  qo::CellFormatRecord r;
  qo::GetCellFormat(r.data(), CellFormatHost(f).data(), withExtension ? CellFormatExtension(f).data() : nullptr);
  return r;
}

// The text of a block with tables, written cell by cell: each call appends to the text
// and returns the cell it made, to be placed in a HostTable.
struct StoryText {
  std::u16string text;

  u32 Next() const { return static_cast<u32>(text.size()) + 1; }
  // A cell of one paragraph: content and its paragraph mark ("" gives only the mark).
  HostCell Cell(const std::u16string& content) {
    HostCell c;
    c.start = Next();
    text += content;
    text += u'\n';
    c.end = Next() - 1;
    return c;
  }
  // A cell of several paragraphs.
  HostCell Cell(const std::vector<std::u16string>& paragraphs) {
    HostCell c;
    c.start = Next();
    for (const auto& p : paragraphs) text += p + u'\n';
    c.end = Next() - 1;
    return c;
  }
  // A cell without text, as merged cells are stored.
  HostCell NoText() const {
    HostCell c;
    c.start = Next();
    c.end = c.start - 1;
    return c;
  }
  // A paragraph outside any table.
  StoryText& Paragraph(const std::u16string& content) {
    text += content;
    text += u'\n';
    return *this;
  }
  // A rows x columns table of one-paragraph cells; "-" stands for a cell without text.
  HostTable Table(u32 rows, u32 columns, const std::vector<std::u16string>& contents, u32 width = 1440) {
    HostTable t;
    t.rows = rows;
    t.columns = columns;
    for (u32 k = 0; k < rows * columns; ++k) {
      const std::u16string& s = k < contents.size() ? contents[k] : std::u16string();
      t.cells.push_back(s == u"-" ? NoText() : Cell(s));
    }
    std::vector<u32> widths(columns, width);
    t.Widths(widths);
    return t;
  }
};

// A block with tables: one run and one character and paragraph format over the text,
// a paragraph at each line feed and one that the closing character ends.
struct TableBlock {
  std::u16string text;
  std::vector<HostTable> tables;         // F 0x0800
  std::vector<HostTable> legacyTables;   // the base table section (c6)
  std::vector<HostTable> legacyTables2;  // F 0x0020
  std::vector<CellFormatSpec> formats = {CellFormatSpec{}};
  bool formatExtensions = true;  // F 0x0400
  bool cellExtensions = false;   // G 0x0001
  std::vector<std::array<u32, 3>> sectionEntries;  // {host section number, start, end}
  std::vector<std::u16string> names;               // F 0x0100

  fx::BlockLayout Layout() const {
    fx::BlockLayout s = efx::ParagraphBlock(text);
    using namespace qo::section_flag;
    if (!legacyTables.empty()) {
      s.counts[5] = static_cast<u32>(legacyTables.size());
      s.sections[qo::kSecLegacyTables] = TablesBytes(legacyTables);
    }
    s.counts[6] = static_cast<u32>(formats.size());
    if (!formats.empty()) {
      W host, ext;
      for (const CellFormatSpec& f : formats) {
        host.Add(CellFormatHost(f));
        ext.Add(CellFormatExtension(f));
      }
      s.sections[qo::kSecCellFormats] = host.b;
      if (formatExtensions) {
        s.F |= kCellFormatExt;
        s.sections[qo::kSecCellFormatExt] = ext.b;
      }
    }
    if (!legacyTables2.empty()) {
      s.F |= kSecondLegacyTables;
      s.sections[qo::kSecLegacyTables2] = CountedTables(legacyTables2);
    }
    if (!tables.empty()) {
      s.F |= kTables;
      s.sections[qo::kSecTables] = CountedTables(tables);
    }
    if (cellExtensions) {
      s.F |= kSecondFlagWord;
      s.G |= qo::section_flag2::kCellExt;
      s.sections[qo::kSecCellExt] = CellExtensions(tables);
    }
    if (!sectionEntries.empty()) {
      s.F |= kSectionRanges;
      s.sections[qo::kSecSectionRanges] = efx::SectionEntries(sectionEntries);
    }
    if (!names.empty()) {
      s.F |= kNames;
      W w;
      w.U16(static_cast<u32>(names.size()));
      for (const auto& n : names) w.Wide(n);
      s.sections[qo::kSecNames] = w.b;
    }
    return s;
  }
  Bytes Block() const { return fx::MakeBlock(Layout()); }
};

// A document whose main story is the block, with `sectionRecords` plain section records
// (0: no section list). A document meant to be sound goes through the verifier with
// efx::ExpectValidHostDocument.
inline Bytes DocOf(const Bytes& block, u32 sectionRecords = 0) {
  fx::DocLayout d;
  d.blocks = {block};
  for (u32 k = 0; k < sectionRecords; ++k) d.sections.push_back(fx::SectionRecord());
  return fx::MakeDoc(d);
}
inline Bytes DocOf(const TableBlock& block, u32 sectionRecords = 0) { return DocOf(block.Block(), sectionRecords); }

// An exporter opened on a host document as the driver opens it (document data and
// sections loaded), its main story begun, so that the first block is current.
struct ExporterOn {
  explicit ExporterOn(const Bytes& doc) : holder(doc), exporter(holder.h, ZV_INVALID_HANDLE, &result, nullptr, nullptr) {
    exporter.CreateMainDocumentPart();
    exporter.LoadDocumentData();
    exporter.BuildSections();
    exporter.BeginStory(exporter.header + exporter.firstBlockOffset, exporter.blockCount, nullptr, nullptr);
  }
  struct Global {
    explicit Global(const Bytes& doc) : h(efx::ToGlobal(doc)) {}
    ~Global() { ZV_GlobalFree(h); }
    ZV_HGLOBAL h;
  };
  qo::CBlockReader& Reader() { return *exporter.blockReader; }
  Global holder;
  ZV_HGLOBAL result = nullptr;
  qo::CExport exporter;
};

}  // namespace tfx
