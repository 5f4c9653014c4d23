// Text frames: the appearance a frame takes from its nested document's record, and the
// frame's story, written by a nested exporter into the text box's w:txbxContent.
#include <memory>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/docdataview.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// The nested document's object records: a 36-byte head with the payload length at 22.
constexpr size_t kObjectHeadSize = 36;
constexpr size_t kObjectPayloadLength = 22;
// Before the record: a word nobody reads, then the record's size.
constexpr size_t kRecordSizeAt = 4;
constexpr size_t kRecordAt = 8;
constexpr u16 kDoubleBorder = 64;

// Where the nested document's record area starts, or null when it does not lie inside
// the frame's data.
const u8* LocateRecordArea(const CEFrame& f) {
  const u8* doc = f.document;
  const u8* end = doc + f.documentSize;
  const u32 objects = LoadU16(doc + hostdoc_header::kObjectRecordCount);
  if (objects != 0) {
    const u32 offset = LoadU32(doc + hostdoc_header::kObjectRecordOffset);
    if (offset > f.documentSize) return nullptr;
    const u8* p = doc + offset;
    for (u32 i = 0; i < objects; ++i) {
      if (static_cast<size_t>(end - p) < kObjectHeadSize) return nullptr;
      const u32 length = LoadU32(p + kObjectPayloadLength);
      p += kObjectHeadSize;
      if (length > static_cast<size_t>(end - p)) return nullptr;
      p += length;
    }
    return p;
  }
  const u8* first = f.firstBlock ? f.firstBlock : doc + LoadU32(doc + hostdoc_header::kFirstBlockOffset);
  if (first < doc || first > end) return nullptr;
  try {
    return SkipBlocks(first, f.blockCount, end, kResultBadInput);
  } catch (const qo::exception&) {
    return nullptr;  // the blocks run past the frame's data
  }
}

u32 PositiveTwips(const u8* at) {
  const i16 v = LoadI16(at);
  return v > 0 ? static_cast<u32>(v) : 0;
}

}  // namespace

bool CExport::ReadFrameDocumentData(CEFrame& f) {
  if (!f.document || f.documentSize < hostdoc_header::kSize) return false;
  const u8* end = f.document + f.documentSize;
  const u8* area = LocateRecordArea(f);
  if (!area || static_cast<size_t>(end - area) < kRecordAt) return false;

  const u32 size = LoadU32(area + kRecordSizeAt);
  const u8* record = area + kRecordAt;
  f.docRecordSize = size;
  DocDataView view;
  if (size < doc_data::kSize || size > static_cast<size_t>(end - record) || !ParseDocDataRecord(record, size, &view)) {
    f.docRecord = nullptr;
    f.docRecordSize = 0;
    return false;
  }
  f.docRecord = record;
  f.noteSettings = (LoadU16(record + doc_data::kFlags) & doc_data::kFlagTail) ? view.noteSettings : nullptr;
  f.insetLeft = PositiveTwips(record + doc_data::kMargins);
  f.insetTop = PositiveTwips(record + doc_data::kMargins + 2);
  f.insetRight = PositiveTwips(record + doc_data::kMargins + 4);
  f.insetBottom = PositiveTwips(record + doc_data::kMargins + 6);
  f.fillColor = LoadU32(record + doc_data::kPageColor);
  f.strokeWeight = LoadU16(record + doc_data::kBorderWidth);
  if (const u8* border = view.pageBorder) {
    f.strokeColor = LoadU32(border + doc_data::kTailBorderColor);
    if (LoadU16(border + doc_data::kTailBorderKind) == kDoubleBorder) {
      f.doubleLine = 1;
      f.strokeWeight *= 3;
    }
  }
  return true;
}

bool CExport::WriteTextFrameContent(DomNode* textBox, CEFrame& record, u32 storySelector) {
  if (!textBox || !textBox->element) return true;
  ResetStream(L' ');
  numberStream << record.insetLeft / 20.0 << L"pt," << record.insetTop / 20.0 << L"pt," << record.insetRight / 20.0
               << L"pt," << record.insetBottom / 20.0 << L"pt";
  const std::wstring inset = numberStream.str();
  SetAttribute(*textBox->element, u"inset", std::u16string(inset.begin(), inset.end()));
  DomNode* content = AppendElement(textBox, ElementRow(u"txbxContent"), u"w", NamespaceTable[kNsW].uri);
  if (!content) ThrowWriteError();
  // The frame's failures end the export; the nested exporter goes with them.
  auto nested = std::make_unique<CExport>(this, &record, storySelector);
  nested->WriteFrameStory(content, storySelector);
  return true;
}

bool CExport::WriteDocumentFrame(DomNode* paragraph) {
  if (!paragraph) return true;
  CEFrame& f = documentFrame;
  DomNode* textBox = WriteTextFrameShape(paragraph, f, pageColor, f.strokeWeight, f.strokeColor, f.doubleLine);
  if (textBox) WriteTextFrameContent(textBox, f, 0);
  return true;
}

void CExport::WriteFrameStory(DomNode* element, u32 storySelector) {
  // The frame's paragraphs name the styles of the document around it.
  if (parent && styleTable.empty()) {
    styleTable = parent->styleTable;
    styleFold = parent->styleFold;
    defaultStyleIndex = parent->defaultStyleIndex;
    normalStyleIndex = parent->normalStyleIndex;
    footnoteTextStyleIndex = parent->footnoteTextStyleIndex;
    footnoteNumberStyleIndex = parent->footnoteNumberStyleIndex;
  }
  DocDataView view;
  if (docRecord && docRecordSize >= doc_data::kSize && ParseDocDataRecord(docRecord, docRecordSize, &view)) {
    rangeCount = LoadU16(docRecord + doc_data::kRangeCount);
    if (rangeCount != 0) {
      userNames.clear();
      ReadRecordStringList(docRecord, view, userNames);
    }
  }
  WriteDocumentPart(element, storySelector);
}

}  // namespace qo
