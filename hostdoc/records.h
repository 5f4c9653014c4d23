// Byte layouts of the host document format (version 1800): the document header, the
// block header and every entry of a block's sections, as named offsets into packed
// little-endian records. Records are read and written through platform/bytes.h.
#pragma once

#include <cstddef>

#include "foundation/tableaders.h"
#include "platform/winapi.h"

namespace qo {

constexpr u16 kHostDocVersion = 1800;

// HostDocHeader, 14 bytes.
namespace hostdoc_header {
constexpr size_t kVersion = 0;             // u16
constexpr size_t kBlockCount = 2;          // u16
constexpr size_t kFirstBlockOffset = 4;    // u32
constexpr size_t kObjectRecordCount = 8;   // u16
constexpr size_t kObjectRecordOffset = 10; // u32
constexpr size_t kSize = 14;
static_assert(kObjectRecordOffset + 4 == kSize);
}  // namespace hostdoc_header

// Smallest document a reader accepts.
constexpr size_t kMinHostDocSize = 15;

// The block's leading word: low half the character count, high half 2 for UTF-16.
constexpr u32 kBlockTextWide = 2;
constexpr u32 kMaxBlockChars = 0xFFFF;

// BlockHeader, 22 bytes, after the block's n + 1 characters.
namespace block_header {
constexpr size_t kLength = 0;            // u32: bytes after this field to the block's end
constexpr size_t kRunCount = 4;          // c1
constexpr size_t kCharFormatCount = 6;   // c2
constexpr size_t kParagraphCount = 8;    // c3
constexpr size_t kParaFormatCount = 10;  // c4
constexpr size_t kObjectCount = 12;      // c5
constexpr size_t kLegacyTableCount = 14; // c6
constexpr size_t kCellFormatCount = 16;  // c7
constexpr size_t kFieldDataCount = 18;   // c8
constexpr size_t kSectionFlags = 20;     // F
constexpr size_t kSize = 22;
static_assert(kSectionFlags + 2 == kSize);
}  // namespace block_header

// Section flag words F (in BlockHeader) and G (in the section sequence).
namespace section_flag {
constexpr u16 kCharFormatExt = 0x0001;
constexpr u16 kCodePage = 0x0002;
constexpr u16 kParaFormatExt = 0x0004;
constexpr u16 kRunExt = 0x0008;
constexpr u16 kParagraphExt = 0x0010;
constexpr u16 kSecondLegacyTables = 0x0020;
constexpr u16 kFrames = 0x0040;
constexpr u16 kSectionRanges = 0x0080;
constexpr u16 kNames = 0x0100;
constexpr u16 kObjectExt = 0x0200;
constexpr u16 kCellFormatExt = 0x0400;
constexpr u16 kTables = 0x0800;
constexpr u16 kCharRanges = 0x1000;
constexpr u16 kEditableRanges = 0x2000;
constexpr u16 kRangeRecords = 0x4000;
constexpr u16 kSecondFlagWord = 0x8000;
}  // namespace section_flag
namespace section_flag2 {
constexpr u16 kCellExt = 0x0001;
constexpr u16 kSecondVariable = 0x0002;
constexpr u16 kPositionRecords = 0x0004;
constexpr u16 kTabLeaders = 0x0008;
constexpr u16 kNamedRanges = 0x0010;
constexpr u16 kCommentRanges = 0x0020;
constexpr u16 kNoteEntries = 0x0040;
}  // namespace section_flag2

// What the import always sets.
constexpr u16 kImportSectionFlags = 0x801D;
constexpr u16 kImportSectionFlags2 = 0x0008;

// CharRun, 20 bytes.
namespace char_run {
constexpr size_t kFormatIndex = 0;
constexpr size_t kStart = 2;
constexpr size_t kLength = 4;
constexpr size_t kBaselineShift = 6;   // i16
constexpr size_t kTextColor = 8;       // u32
constexpr size_t kFieldId = 12;
constexpr size_t kFieldFlags = 14;     // u8
constexpr size_t kFieldKind = 15;      // u8
constexpr size_t kBackgroundColor = 16;
constexpr size_t kSize = 20;
static_assert(kBackgroundColor + 4 == kSize);
}  // namespace char_run

// Host field kinds: a character run's kind byte and its field-data entry's kind.
namespace host_field_kind {
constexpr u8 kHyperlink = 1;
constexpr u8 kLocalLink = 2;  // a place in the document
constexpr u8 kPageNumber = 3;
constexpr u8 kBookmark = 4;
constexpr u8 kFieldCode = 7;  // a kept field: its name and arguments
constexpr u8 kInstruction = 8;
constexpr u8 kPageCount = 9;
constexpr u8 kCheckBox = 14;
constexpr u8 kDropDown = 15;
constexpr u8 kTextInput = 16;
constexpr u8 kDateInput = 17;
constexpr u8 kLast = 17;
}  // namespace host_field_kind

// CharRunExt, 18 bytes.
namespace char_run_ext {
constexpr size_t kStyleNumber = 0;
constexpr size_t kFieldAttrA = 2;   // u8
constexpr size_t kReserved = 3;     // u8
constexpr size_t kLanguageId = 4;
constexpr size_t kFieldAttrC = 6;   // u32
constexpr size_t kFieldAttrB = 10;  // u8
constexpr size_t kSpecialValue = 11;
constexpr size_t kScale = 13;
constexpr size_t kSpacing = 15;
constexpr size_t kRunFlags = 17;    // u8
constexpr size_t kSize = 18;
static_assert(kRunFlags + 1 == kSize);
}  // namespace char_run_ext

// HostCharFormat, 50 bytes: a 16-bit LOGFONT.
namespace host_char_format {
constexpr size_t kHeight = 0;  // i16
constexpr size_t kWidth = 2;
constexpr size_t kEscapement = 4;
constexpr size_t kOrientation = 6;
constexpr size_t kWeight = 8;
constexpr size_t kItalic = 10;
constexpr size_t kUnderline = 11;
constexpr size_t kStrikeOut = 12;
constexpr size_t kCharset = 13;
constexpr size_t kOutPrecision = 14;
constexpr size_t kClipPrecision = 15;
constexpr size_t kQuality = 16;
constexpr size_t kPitchAndFamily = 17;
constexpr size_t kFaceName = 18;  // char[32]
constexpr size_t kFaceNameBytes = 32;
constexpr size_t kSize = 50;
static_assert(kFaceName + kFaceNameBytes == kSize);
}  // namespace host_char_format

// HostCharFormatExt, 80 bytes.
namespace host_char_format_ext {
constexpr size_t kReserved = 0;  // 16 bytes
constexpr size_t kFaceName = 16; // char16[32]
constexpr size_t kFaceNameChars = 32;
constexpr size_t kSize = 80;
static_assert(kFaceName + 2 * kFaceNameChars == kSize);
}  // namespace host_char_format_ext

// HostParagraph, 6 bytes; HostParagraphExt, 18 bytes.
namespace host_paragraph {
constexpr size_t kFormatIndex = 0;
constexpr size_t kStart = 2;
constexpr size_t kEnd = 4;
constexpr size_t kSize = 6;
static_assert(kEnd + 2 == kSize);
}  // namespace host_paragraph
namespace host_paragraph_ext {
// The paragraph's style number is the u16 after the extension's first 16 bytes.
constexpr size_t kStyleNumber = 16;
constexpr size_t kSize = 18;
static_assert(kStyleNumber + 2 == kSize);
}  // namespace host_paragraph_ext

// HostParagraphFormat, 62 bytes: 20 attribute bytes and 14 stops {u8 kind, u16 position}.
namespace host_para_format {
constexpr size_t kFlags = 0;
constexpr size_t kLeftIndent = 2;
constexpr size_t kRightIndent = 4;
constexpr size_t kFirstLineIndent = 6;
constexpr size_t kSpaceBefore = 8;
constexpr size_t kSpaceAfter = 10;
constexpr size_t kLineSpacing = 12;
constexpr size_t kBorderFlags = 14;
constexpr size_t kBorderWidth = 16;
constexpr size_t kBorderDistance = 18;
constexpr size_t kTabs = 20;
constexpr size_t kTabCount = 14;
constexpr size_t kTabSize = 3;
constexpr size_t kSize = 62;
static_assert(kTabs + kTabCount * kTabSize == kSize);
}  // namespace host_para_format

// HostParagraphFormatExt, 32 bytes: the numbering fields, then two colours.
namespace host_para_format_ext {
constexpr size_t kNumbering = 0;  // 24 bytes
constexpr size_t kListKind = 0;          // 1 none, 2 bullet, 3 decimal, 4..7 letters and numerals
constexpr size_t kListLevel = 2;         // 1..9
constexpr size_t kCharAfterNumber = 4;   // u8: 9 tab, 32 space, 0 or 1 none
constexpr size_t kListFlags = 5;         // 0x1 restart, 0x8 outline numbering
constexpr size_t kStartValue = 7;
constexpr size_t kPrefixChar = 9;
constexpr size_t kSuffixChar = 11;
constexpr size_t kBulletSymbol = 13;     // u8
constexpr size_t kBulletSize = 14;       // i16 twips
constexpr size_t kPrefixText = 16;       // name indexes
constexpr size_t kSuffixText = 18;
constexpr size_t kBulletChar = 20;
constexpr size_t kBulletFont = 22;
constexpr size_t kBorderColor = 24;
constexpr size_t kBackgroundColor = 28;
constexpr size_t kSize = 32;
static_assert(kBackgroundColor + 4 == kSize);
static_assert(kBulletFont + 2 == kBorderColor);
}  // namespace host_para_format_ext

// HostTabLeaders, 32 bytes.
namespace host_tab_leaders {
constexpr size_t kOutlineLevel = 0;
constexpr size_t kLeaders = 1;  // 14 kHostLeader codes
constexpr size_t kSize = 32;
static_assert(kLeaders + 14 + 17 == kSize);
}  // namespace host_tab_leaders

// BlockObjectRecord, 20-byte head then data; BlockObjectExt, 42 bytes.
namespace block_object {
constexpr size_t kObjectType = 0;
constexpr size_t kScaleX = 6;
constexpr size_t kScaleY = 8;
constexpr size_t kWidth = 10;
constexpr size_t kHeight = 12;
constexpr size_t kDataLength = 16;
constexpr size_t kHeadSize = 20;
static_assert(kDataLength + 4 == kHeadSize);
}  // namespace block_object
namespace block_object_ext {
constexpr size_t kNameIndex = 8;
constexpr size_t kTransparency = 10;
constexpr size_t kWidth = 12;
constexpr size_t kHeight = 16;
constexpr size_t kSignatureHeadOnly = 20;  // u16 1: a signature line kept as its head only
constexpr size_t kNameIndex2 = 22;
constexpr size_t kSize = 42;
static_assert(kNameIndex2 + 2 + 18 == kSize);
}  // namespace block_object_ext

// HostTable, 12-byte head then rows x columns HostTableCells of 18 bytes.
namespace host_table {
constexpr size_t kRows = 0;
constexpr size_t kColumns = 2;
constexpr size_t kHeadSize = 12;
}  // namespace host_table
namespace host_table_cell {
constexpr size_t kStart = 0;
constexpr size_t kEnd = 2;
constexpr size_t kLeft = 4;
constexpr size_t kWidth = 8;
constexpr size_t kCellFormatIndex = 12;
constexpr size_t kMergeFlags = 14;
constexpr size_t kFormulaName = 16;
constexpr size_t kSize = 18;
static_assert(kFormulaName + 2 == kSize);
}  // namespace host_table_cell
namespace host_table_cell_ext {
constexpr size_t kCellName = 0;
constexpr size_t kNumberFormat = 2;
constexpr size_t kCellType = 4;  // u8
constexpr size_t kSize = 20;
static_assert(kCellType + 1 + 15 == kSize);
}  // namespace host_table_cell_ext

// HostCellFormat, 28 bytes, and HostCellFormatExt, 52 bytes: the two halves of the
// 80-byte cell format.
namespace cell_format {
constexpr size_t kBorderWidths = 0;  // 4 x i16: left, top, right, bottom
constexpr size_t kMargins = 8;       // 4 x i16
constexpr size_t kShading = 16;
constexpr size_t kVerticalAlignment = 20;
constexpr size_t kRowFlags = 21;
constexpr size_t kRowHeight = 22;
constexpr size_t kBorderColors = 32;  // 4 x u32
constexpr size_t kHostSize = 28;
constexpr size_t kExtSize = 52;
constexpr size_t kSize = 80;
static_assert(kHostSize + kExtSize == kSize);
static_assert(kBorderColors + 16 + 32 == kSize);
}  // namespace cell_format

// FieldDataRecord, 14-byte head then data (also frames the G 0x0002 records).
namespace field_data {
constexpr size_t kFieldId = 0;
constexpr size_t kKind = 2;  // u8
constexpr size_t kValue = 6;
constexpr size_t kDataLength = 10;
constexpr size_t kHeadSize = 14;
static_assert(kDataLength + 4 == kHeadSize);
}  // namespace field_data

// BlockCodePage, 20 bytes.
namespace block_code_page {
constexpr size_t kCodePage = 16;
constexpr size_t kSize = 20;
static_assert(kCodePage + 4 == kSize);
}  // namespace block_code_page

// BlockFrameRecord, 60-byte head then data.
namespace block_frame {
constexpr size_t kKind = 4;
constexpr size_t kFrameKind = 6;
constexpr size_t kAnchor = 8;
constexpr size_t kLeft = 10;
constexpr size_t kTop = 14;
constexpr size_t kWidth = 18;
constexpr size_t kHeight = 22;
constexpr size_t kScaleX = 26;
constexpr size_t kScaleY = 28;
constexpr size_t kAlignFlags = 30;
constexpr size_t kWrapDistances = 32;  // 4 x u16
constexpr size_t kNameIndex = 44;
constexpr size_t kZOrder = 46;
constexpr size_t kTransparency = 50;
constexpr size_t kSignature = 52;
constexpr size_t kNameIndex2 = 54;
constexpr size_t kDataLength = 56;
constexpr size_t kHeadSize = 60;
static_assert(kDataLength + 4 == kHeadSize);
}  // namespace block_frame

// BlockSectionRange, 22 bytes.
namespace block_section_range {
constexpr size_t kSectionNumber = 0;
constexpr size_t kStart = 2;
constexpr size_t kEnd = 4;
constexpr size_t kSize = 22;
static_assert(kEnd + 2 + 16 == kSize);
}  // namespace block_section_range

// BlockCharRange, 37 bytes (character ranges, editable ranges, document-data ranges).
namespace block_char_range {
constexpr size_t kStart = 0;
constexpr size_t kEnd = 4;
constexpr size_t kFlags = 8;
constexpr size_t kColor = 10;
constexpr size_t kValue = 14;  // u8
constexpr size_t kNameIndex = 19;
constexpr size_t kJoinWord = 21;  // u16, compared when two pieces of one range are joined
constexpr size_t kSize = 37;
static_assert(kJoinWord + 16 == kSize);
}  // namespace block_char_range

// BlockRangeRecord, 45 bytes.
namespace block_range_record {
constexpr size_t kStart = 0;
constexpr size_t kEnd = 4;
constexpr size_t kReserved = 8;  // u16, 0 as written
constexpr size_t kKind = 10;
constexpr size_t kColor = 12;
constexpr size_t kValue = 16;  // u8
constexpr size_t kNameIndex = 17;
constexpr size_t kDate = 19;  // u64 FILETIME
constexpr size_t kFlags = 27;  // 0x1000 insertion, 0x2000 deletion
constexpr size_t kSize = 45;
static_assert(kFlags + 2 + 16 == kSize);
}  // namespace block_range_record

// BlockPositionRecord, 32 bytes.
namespace block_position {
constexpr size_t kPosition = 0;
constexpr size_t kHostFlags = 6;  // u16: the low half of the bookmark's host flags
constexpr size_t kNameIndex = 14;
constexpr size_t kSize = 32;
}  // namespace block_position

// BlockNamedRange, 49 bytes.
namespace block_named_range {
constexpr size_t kStart = 0;
constexpr size_t kEnd = 4;
constexpr size_t kReserved = 19;  // u16, kept as the range record holds it
constexpr size_t kIdentifier = 21;
constexpr size_t kFirstLevel = 23;  // u8
constexpr size_t kLastLevel = 24;   // u8
constexpr size_t kOptions = 25;
constexpr size_t kNameIndex = 27;
constexpr size_t kSize = 49;
static_assert(kNameIndex + 2 + 20 == kSize);
}  // namespace block_named_range

// BlockCommentRange, 47 bytes.
namespace block_comment {
constexpr size_t kStart = 0;
constexpr size_t kEnd = 4;
constexpr size_t kCommentId = 8;
constexpr size_t kFlags = 10;
constexpr size_t kColor = 12;
constexpr size_t kValue = 16;  // u8
constexpr size_t kAuthorName = 17;
constexpr size_t kDate = 19;  // u64 FILETIME
constexpr size_t kTextName = 27;
constexpr size_t kSize = 47;
static_assert(kTextName + 2 + 18 == kSize);
}  // namespace block_comment

// BlockNoteEntry, 43-byte head then one complete block.
namespace block_note {
constexpr size_t kStart = 0;
constexpr size_t kEnd = 4;
// Colour and value sit where the comment records keep theirs. The u32 at 8 is written
// as 0x04000000, which puts 0x0400 in the u16 at 10, where those records keep their flags.
constexpr size_t kFlags = 8;   // u32
constexpr size_t kColor = 12;  // u32, 255 as written
constexpr size_t kValue = 16;  // u8, 60 as written
constexpr size_t kNoteId = 17;  // u32
constexpr size_t kReserved = 21;  // u16, 0 as written
constexpr size_t kDataLength = 23;
constexpr size_t kHeadSize = 43;
static_assert(kDataLength + 4 + 16 == kHeadSize);
}  // namespace block_note

// A document-level object record (page item): a 36-byte head, the data, a 44-byte
// extension and the strings.
namespace page_item {
constexpr size_t kTailBytes = 0;  // u32: extension and string bytes
constexpr size_t kKind = 4;
constexpr size_t kWrap = 6;
constexpr size_t kLeft = 8;
constexpr size_t kTop = 10;  // u32
constexpr size_t kWidth = 14;
constexpr size_t kHeight = 16;
constexpr size_t kScaleX = 18;
constexpr size_t kAlignFlags = 20;
constexpr size_t kBodyBytes = 22;  // u32: bytes after the head
constexpr size_t kScaleY = 26;
constexpr size_t kWrapDistances = 28;
constexpr size_t kHeadSize = 36;
static_assert(kWrapDistances + 8 == kHeadSize);
}  // namespace page_item
namespace page_item_ext {
constexpr size_t kNameChars = 8;
constexpr size_t kZOrder = 12;
constexpr size_t kTransparency = 16;
constexpr size_t kWidth = 18;
constexpr size_t kHeight = 22;
constexpr size_t kAnchor = 26;
constexpr size_t kHorzCode = 30;
constexpr size_t kVertCode = 32;
constexpr size_t kSignature = 34;
constexpr size_t kSecondChars = 36;
constexpr size_t kSize = 44;
static_assert(kSecondChars + 2 + 6 == kSize);
}  // namespace page_item_ext

// Payload kinds that carry a nested host document.
constexpr u16 kKindTextFrame = 0x8007;
constexpr u16 kKindTextFrame2 = 0x8008;
inline bool IsNestedDocumentKind(u32 kind) { return kind == kKindTextFrame || kind == kKindTextFrame2; }
constexpr u32 kMaxDocumentNesting = 8;

// Special characters of host text.
namespace host_char {
constexpr char16_t kObject = 0x0001;
constexpr char16_t kControlPlaceholder = 0x0002;
constexpr char16_t kTab = 0x0009;
constexpr char16_t kParagraphEnd = 0x000A;
constexpr char16_t kLineBreak = 0x000B;
constexpr char16_t kPageBreak = 0x000C;
constexpr char16_t kPending = 0xFDD0;  // waits for an object or a deletion
constexpr char16_t kNoteReference = 0xFDD1;
constexpr char16_t kNonCharFirst = 0xFDD0;
constexpr char16_t kNonCharLast = 0xFDEF;
}  // namespace host_char

// Colour markers.
constexpr u32 kColorAuto = 0x40000000;
constexpr u32 kColorNoBackground = 0x50000000;
constexpr u32 kColorNoPage = 0x80000000;

// The in-memory character format, 130 bytes: the host format, then its extension.
namespace char_format_record {
constexpr size_t kHost = 0;
constexpr size_t kExt = host_char_format::kSize;  // 50
constexpr size_t kFaceName = kExt + host_char_format_ext::kFaceName;  // 66
constexpr size_t kSize = 130;
static_assert(kExt + host_char_format_ext::kSize == kSize);
static_assert(kFaceName == 66);
}  // namespace char_format_record

// The in-memory paragraph format, 109 bytes.
namespace para_format_record {
constexpr size_t kFlags = 0;
constexpr size_t kLineSpacing = 12;
constexpr size_t kBorderFlags = 14;
constexpr size_t kBorderWidth = 16;
constexpr size_t kExtension = 20;  // 32 bytes
constexpr size_t kBorderColor = 44;
constexpr size_t kBackgroundColor = 48;
constexpr size_t kTabs = 52;  // 14 x {u8 kHostLeader code, u8 kind, u16 position}
constexpr size_t kTabSize = 4;
constexpr size_t kTabCount = 14;
constexpr size_t kOutlineLevel = 108;
constexpr size_t kSize = 109;
static_assert(kExtension + host_para_format_ext::kSize == kTabs);
static_assert(kTabs + kTabCount * kTabSize == kOutlineLevel);
static_assert(kOutlineLevel + 1 == kSize);
static_assert(kExtension + host_para_format_ext::kBorderColor == kBorderColor);
}  // namespace para_format_record

// The style record of the document data, the fields a reader shows.
namespace style_record {
constexpr size_t kSize = 0;  // u32, counts itself
constexpr size_t kType = 4;  // 1 paragraph, 2 character
constexpr size_t kFlags = 6;
constexpr size_t kBaseStyle = 8;
constexpr size_t kCharFormat = 10;
constexpr size_t kCharFormatExt = 60;
constexpr size_t kBaselineOffset = 140;  // i16
constexpr size_t kTextColor = 142;
constexpr size_t kShading = 146;
constexpr size_t kParaFormat = 150;  // the first 20 bytes
constexpr size_t kTabs = 170;        // 14 x 3 bytes
constexpr size_t kParaFormatExt = 212;
constexpr size_t kNextStyle = 244;  // u16
constexpr size_t kNameBytes = 246;  // u16, with the terminator
constexpr size_t kPropertyMask = 248;
constexpr size_t kBuiltInNumber = 256;
constexpr size_t kRunEffects = 259;  // u8
constexpr size_t kOutlineLevel = 260;
constexpr size_t kLeaders = 261;  // 7 packed bytes
constexpr size_t kLanguage = 268;
constexpr size_t kScale = 270;
constexpr size_t kSpacing = 272;  // i16
constexpr size_t kName = 274;
static_assert(kCharFormat + host_char_format::kSize == kCharFormatExt);
static_assert(kCharFormatExt + host_char_format_ext::kSize == kBaselineOffset);
static_assert(kTabs + 14 * 3 == kParaFormatExt);
static_assert(kParaFormatExt + host_para_format_ext::kSize == kNextStyle);
}  // namespace style_record

}  // namespace qo
