// The import object qo::CImport: the whole state of one ZV_Import call (arguments,
// settings, package, reading state, stories, sections and results) and the members
// that drive the passes and handle the elements. One file per capability in import/.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/buffers.h"
#include "foundation/protection/protection.h"
#include "foundation/stringtable.h"
#include "foundation/strings.h"
#include "foundation/vocabulary/builtinstyles.h"
#include "foundation/vocabulary/formfielddata.h"
#include "hostdoc/assembly.h"
#include "hostdoc/blockwriter.h"
#include "hostdoc/borders.h"
#include "hostdoc/customprops.h"
#include "hostdoc/formats.h"
#include "hostdoc/noteprops.h"
#include "hostdoc/outcursor.h"
#include "hostdoc/sections.h"
#include "hostdoc/story.h"
#include "hostdoc/storyowner.h"
#include "import/contentcontrols.h"
#include "import/docsettings.h"
#include "import/drawing/records.h"
#include "import/fields.h"
#include "import/fonts.h"
#include "import/fontslots.h"
#include "import/formatrecords.h"
#include "import/numbering.h"
#include "import/propertylists.h"
#include "import/styledef.h"
#include "import/themecolors.h"
#include "markup/corenames.h"
#include "markup/dates.h"
#include "markup/package/zip.h"
#include "markup/readingcore.h"
#include "platform/winapi.h"

namespace qo {

// Pass numbers (the `pass` member while a part is parsed).
namespace import_pass {
constexpr u32 kContentTypes = 1;
constexpr u32 kPackageRelationships = 2;
constexpr u32 kPartRelationships = 3;
constexpr u32 kPrescan = kPrescanPass;
constexpr u32 kStory = kImportPass;
constexpr u32 kStyles = 6;
}  // namespace import_pass

// The driver's steps, in their order; a test hook sees each one at its entry.
enum class ImportStep : u32 {
  kOpenSource = 1,
  kReadContentTypes,
  kReadPackageRelationships,
  kLocateParts,
  kLoadDocumentProperties,
  kResolveBasePath,
  kImportFontTable,
  kImportThemePart,
  kImportSettingsPart,
  kReadNotesParts,
  kPrescanMainDocument,
  kLoadNumberingPart,
  kImportStylesPart,
  kImportComments,
  kImportMainDocument,
  kImportNotes,
  kImportHeadersFooters,
  kBuildHostDocument,
  kWriteImportResults,
  kHandOver,
};
constexpr u32 kImportStepCount = 20;

// Story kinds of the import beyond those of the story builder.
constexpr u32 kStoryTextBoxMain = 6;
constexpr u32 kStoryTextBoxHeaderFooter = 7;

// Bits of the import flag word (the reading core owns 0x1000, 0x2000, 0x10000).
namespace import_flag {
constexpr u32 kReadingStyles = 0x1;
constexpr u32 kCharacterStyleRecord = 0x2;
constexpr u32 kNoStyles = 0x4;
constexpr u32 kClosingMarkWritten = 0x10;
constexpr u32 kParagraphBits = 0xE0;  // bits 5-7, cleared at every paragraph mark
constexpr u32 kNumberedParagraph = 0x20;
constexpr u32 kSectionBreak = 0x800;  // bit 11: the paragraph ends a section
constexpr u32 kCompatibilityA = 0x20000;
constexpr u32 kCompatibilityB = 0x40000;
constexpr u32 kKeptControlEnded = 0x200000;  // bit 21: a kept control's field was ended early
constexpr u32 kTocEntry = 0x1000000;  // bit 24: inside a table-of-contents entry
constexpr u32 kTocRange = 0x2000000;  // bit 25: inside a table-of-contents range
constexpr u32 kUnequalColumns = 0x4000000;
constexpr u32 kCommentMode = 0x8000000;
constexpr u32 kInShapeType = 0x4000;  // inside v:shapetype
constexpr u32 kInObject = 0x8000;     // inside w:object, until its end handler
constexpr u32 kAtConstruction = kCompatibilityA | kCompatibilityB;
}  // namespace import_flag

// Bits of the paragraph state word.
namespace para_state {
constexpr u32 kPropertiesClosed = 0x1;
constexpr u32 kNumPr = 0x2;
constexpr u32 kNumberingApplied = 0x4;
constexpr u32 kMarkRunProps = 0x8;
constexpr u32 kMarkInserted = 0x10;
constexpr u32 kMarkDeleted = 0x20;
constexpr u32 kStyleApplied = 0x40;
constexpr u32 kRunBegun = 0x80;
constexpr u32 kKeepMark = 0x200;
// A paragraph's list and its style's list level.
constexpr u32 kStyleNamed = 0x400;         // a w:pStyle was read
constexpr u32 kNumberingDeferred = 0x800;  // w:numPr read before any w:pStyle, not applied yet
constexpr u32 kNumIdRead = 0x1000;         // w:numPr gave w:numId
constexpr u32 kLevelRead = 0x2000;         // and w:ilvl
constexpr u32 kStyleListLevel = 0x4000;    // the formats hold the style's list level
}  // namespace para_state

// Entries of the part table.
namespace part_entry {
constexpr u32 kMainDocument = 0;
constexpr u32 kCoreProperties = 1;
constexpr u32 kExtendedProperties = 2;
constexpr u32 kCustomProperties = 3;
constexpr u32 kStyles = 4;
constexpr u32 kTheme = 5;
constexpr u32 kSettings = 6;
constexpr u32 kFontTable = 7;
constexpr u32 kNumbering = 8;
constexpr u32 kComments = 9;
constexpr u32 kCommentsExtended = 10;
constexpr u32 kCommentIds = 11;
constexpr u32 kCommentsExtensible = 12;
constexpr u32 kFootnotes = 13;
constexpr u32 kCount = 14;
}  // namespace part_entry

// Which part's relationships are loaded.
constexpr i32 kRelsNone = -1;
constexpr i32 kRelsMainDocument = 0;
constexpr i32 kRelsHeaderFooter = 2;

// The content type of a part that no Override names, and of one nothing names.
constexpr i32 kNoOverride = 85;
constexpr i32 kNoContentType = -1;

constexpr u32 kTargetModeExternal = 0;
constexpr u32 kTargetModeInternal = 1;
constexpr u32 kTargetModeOther = 0xFFFFFFFF;

struct RelationshipRecord {
  std::u16string id;
  std::u16string target;
  i32 type = -1;
  u32 targetMode = kTargetModeInternal;
};
using RelationshipList = std::vector<RelationshipRecord>;

struct ContentTypeEntry {
  std::u16string name;
  i32 contentType = -1;
};

struct PartEntry {
  std::u16string name;
  i32 contentType = -1;
};

// One default tab stop {u8 0, u8 kind, u16 position}.
struct DefaultTabStop {
  u8 leader = 0;
  u8 kind = 1;
  u16 position = 0x7FFF;
};
constexpr u32 kDefaultTabCount = 14;
using DefaultTabTable = std::array<DefaultTabStop, kDefaultTabCount>;

// Blocks handed to the caller by a successful run, so that the entry can take them
// back when the destruction of the object fails afterwards.
struct ImportHandover {
  HGLOBAL document = nullptr;
  // The result blocks written into FilterSettings, by offset; 0 offset: none.
  struct Result {
    size_t offset = 0;
    HGLOBAL block = nullptr;
  };
  std::array<Result, 4> results{};
  u32 resultCount = 0;
};

// What an import adds up about the markup it captured, for the benchmarks: counted
// once per capture, as its sink takes it.
struct ImportStatistics {
  u64 noteMarkupUnits = 0;     // UTF-16 units of the notes' captured markup
  u64 controlMarkupUnits = 0;  // of the content controls' (start tag and properties)
  u32 noteCaptures = 0;
  u32 controlCaptures = 0;
};

// What tests and benchmarks may attach to an import: a record of the driver's steps
// and parses, a failure injected into the destruction that follows a successful run,
// the fonts the import finds installed and where it adds up its captures.
struct ImportHooks {
  void (*step)(void* context, ImportStep step) = nullptr;
  void (*parse)(void* context, u32 pass) = nullptr;
  void* context = nullptr;
  u32 failOnDestroy = 0;  // a result code the destruction raises, 0 none
  FontService* fontService = nullptr;  // the installed fonts; null: the system's
  u32 firstFieldCounter = 0;  // the field counter every story starts from (0: ids from 1)
  const LocaleSeparators* locale = nullptr;  // the user locale's separators; null: the platform's
  ImportStatistics* statistics = nullptr;     // null: nothing is added up
};

// A table pre-scan record.
struct TablePrescan {
  struct RowGroup {
    u32 firstRow = 0;
    u32 lastRow = 0;
    u32 cellCount = 0;
  };
  std::vector<RowGroup> rowGroups;
  std::vector<u32> cellEnds;
  u32 ordinal = 0;
  u32 depth = 0;
  u32 rowCount = 0;
  u32 cellCount = 0;
  u32 parentOrdinal = 0;
};

// A main-story paragraph's positions (for the table-of-contents import).
struct ParagraphPosition {
  u32 start = 0;
  u32 end = 0;
  u32 style = 0xFFFFFFFF;
  u32 entry = 0;
};

// The import's table model and its records (import/tablemodel.h).
class TableModel;
struct TableProps;
struct RowProps;
struct CellProps;

// A revision record with no change in it (id 0x80000000).
RevisionRecord EmptyRevision();
// w:ins, w:del, w:moveTo or w:moveFrom.
bool IsRevisionElement(i32 row);

class CImport final : public SaxReadingCore, public CaptureSink, public IStoryOwner, public IBlockObjectWriter {
 public:
  CImport(HGLOBAL package, HANDLE file, const void* bytes, u64* versionAndResult, u8* settings, void* reserved);
  ~CImport() override;
  CImport(const CImport&) = delete;
  CImport& operator=(const CImport&) = delete;

  // ---- object (import.cpp)
  void SetDefaultTabStops(u32 width);
  u32 InternUserName(const std::u16string& name);

  // ---- driver (driver.cpp)
  void Import();
  void OpenSource();
  void ReadSourceFromMemory();
  void OpenPackageBytes(const u8* bytes, size_t size);
  void OpenEmbeddedPackage(const u8* bytes, size_t size);
  bool OpenPart(const std::u16string& name, Part& out) const;
  // The part's bytes (code 3 when memory runs out, else 4 when they cannot be read).
  void ReadPartBytes(const Part& part, std::vector<u8>& out) const;
  // One parse of bytes under pass with root as the depth-0 handler.
  void ParsePart(const std::vector<u8>& bytes, u32 passNumber, ChildHandler root);
  // The reader's state for a parse under pass with root as the depth-0 handler.
  void BeginParse(u32 passNumber, ChildHandler root);
  void ImportMainDocument(u32 passNumber);
  void OnDocumentRoot();
  void ImportHeadersFooters();
  void ImportHeaderFooterPart(u32 sectionIndex, u32 kind);
  void OnHeaderFooterRoot();
  // Steps whose parts are read as absent until their readers exist.
  void LoadDocumentProperties();
  void ImportThemePart();
  void ImportSettingsPart();
  void LoadNumberingPart();
  void CheckNoParse() const;
  void Step(ImportStep step);

  // ---- assembly (assemble.cpp)
  void BuildHostDocument();

  // ---- content types (contenttypes.cpp)
  void ReadContentTypes();
  void OnTypesRoot();
  void OnTypesChild();
  i32 FindOverrideContentType(const std::u16string& partName) const;
  const ContentTypeEntry* FindDefaultContentType(const std::u16string& partName) const;
  i32 GetPartContentType(const std::u16string& partName) const;
  const ContentTypeEntry* FindDefaultByContentType(i32 row) const;
  const ContentTypeEntry* FindOverrideByContentType(i32 row) const;
  const ContentTypeEntry* FindOverrideByName(const std::u16string& partName) const;

  // ---- relationships and parts (relationships.cpp)
  void ReadPackageRelationships();
  void ReadPartRelationships(const std::u16string& partName, i32 partNumber);
  void OnRelationshipsRoot();
  void OnRelationship();
  bool FindRelationship(const std::u16string& id, const RelationshipRecord*& out) const;
  void ResolveTargetName(std::u16string& target) const;
  void LocateParts();

  // ---- settings and results (settings.cpp)
  void ReadImportSettings();
  void ResolveBasePath();
  void WriteImportResults();
  void ReturnResultHandles();

  // ---- stories (stories.cpp)
  void NewStory();
  bool CloseStory();
  void FlushStory();
  void ResetStoryFormatting();
  void AppendStoryChar(char16_t ch, u32 flushKind);
  void AppendObjectAnchor();
  void AppendControlChar(char16_t ch);
  bool CanOutputText();
  void AddParagraphToStory();
  void WriteParagraphMark(bool closing);
  void EndSection(bool last);
  void OnStoryEnd(u32 depth);
  void ImportTextBoxStories(u32 kind, const BlockList& blocks);
  void ClearContentControls();
  u32 CurrentParagraphStyle() const;
  void FinishParagraph();
  void FlushCharFormat(u32 kind);
  u32 ResolveShadingColor(const ShadingSpec& shading, u32 defaultColour) const;
  bool ResolveThemeColor(u32 theme, u32 shade, u32 tint, u32& colour) const;
  void ApplyParagraphNumbering();
  void ReapplyParagraphStyleInTable();

  // ---- body (body.cpp)
  void OnDocumentChild();
  void OnBackgroundChild();
  void OnBackgroundEnd(u32 depth);
  void OnBodyChild();
  void OnStoryBlockContent();
  void OnBlockContent();
  void PassChildrenOn();
  bool PassContainerOn(bool blockLevel);
  void OnTableChild();
  void OnTableEnd(u32 depth);
  void OnRowChild();
  void BeginParagraph();
  void OnParagraphChild();
  void OnParaPropChild();
  void OnParaPropEnd(u32 depth);
  void CloseParagraphProperties();
  void OnParagraphEnd(u32 depth);
  void OnInlineContainer();
  void OnRunContainerChild();
  void OnDirectionEnd(u32 depth);
  void OnRevisionMarker();
  void OnRangeMarker();
  void OnRunChild();
  void OnRunPropEnd(u32 depth);
  void OutputText(const char16_t* text, i32 count);
  void UpdateTextAreaWidth();

  // ---- pre-scan (prescan.cpp)
  void PrescanBodyChild();
  void PrescanBlockContent();
  void PrescanTableContent();
  void PrescanRowContent();
  void PrescanParagraphChild();
  void PrescanParagraphPropChild();
  void PrescanSectionRun();
  void PrescanInlineContainer();
  void PrescanParagraphContent();
  void PrescanMarkers();
  void PrescanStoryEnd(u32 depth);
  void EndPrescanTable(u32 depth);
  void EndPrescanRow(u32 depth);
  void EndPrescanCell(u32 depth);
  void EndPrescanParagraph(u32 depth);
  void EndSectionText(u32 depth);
  void IgnoreRunText(const char16_t* text, i32 count);

  // ---- section properties (sectionprops.cpp)
  void BeginSectionProperties();
  void AddSectionRecord();
  void OnSectionPropChild();
  void EndSectionProperties(u32 depth);
  void OnColumn();
  SectionRecord* CurrentSection();

  // ---- font table (fonttable.cpp)
  void ImportFontTable();

  // ---- font per character (fontchoice.cpp)
  char16_t SelectFontForChar(char16_t ch);
  // The same; true when the selection now stays for the ASCII characters that follow in
  // the same text (ChoiceSettlesAscii), which may then be stored without a choice.
  bool SelectFontSettling(char16_t ch);
  u8 LastStoryCharset() const;
  // The host format of the chosen font with the chosen charset, for the flush.
  CharacterFormatRecord ChosenFontFormat();

  // ---- symbol characters (symbolchar.cpp)
  // fontIndex 1-based (0: the run's fonts), size in half-points (0: the run's).
  void OutputSymbolChar(char16_t ch, u32 fontIndex, u32 size, bool checkBox);

  // ---- paragraph properties (paraprops.cpp; the host format and the token applier in paraformat.cpp)
  void OnParagraphStyle();
  void OnNumPrChild();
  void OnNumPrEnd(u32 depth);
  void OnIndentation();
  void OnSpacing();
  void OnTabsChild();
  void OnFramePr(FrameProperties& frame);
  void OnParagraphBordersEnd(u32 depth);
  void OnMarkRunPropChild();
  void OnMarkRunPropEnd(u32 depth);
  void ApplyParagraphProperties(ParaFormat& format, const TokenList& tokens);
  // The style that the paragraph's own properties name and what it brings (styles.cpp).
  bool ApplyParagraphStyle(u32 style);
  u32 ParagraphStyleFlags() const;
  // Marks the style as holding its stops; unless flagOnly its record takes format's.
  void CopyTabsToParagraphStyle(const ParagraphFormatRecord& format, u32 written, bool flagOnly);
  // w:pgBorders of a section (sectionprops.cpp).
  void OnPageBorders(SectionRecord& section);
  void EndPageBorders(u32 depth);

  // ---- borders, shading, shared operations, property token lists (borders.cpp, shading.cpp, sharedops.cpp, propertylists.cpp)
  void ReadBorder(BorderSpec& out);
  // Child handler of w:pBdr, w:tblBorders, w:tcBorders and w:pgBorders: fills workingBorders.
  void OnBorderSetChild();
  void ReadShading(ShadingSpec& out);
  // Root handler of a parse whose root is one property element, for the readers that
  // take an element on its own: a border set (w:pBdr, w:tblBorders, w:tcBorders,
  // w:pgBorders) into workingBorders reset to not given, w:shd into fragmentShading,
  // a width element into fragmentWidth, w:tblCellMar and w:tcMar into cellMargins, a
  // property list element onto the token stack.
  void OnPropertyFragmentRoot();
  ShadingSpec fragmentShading;
  TableWidth fragmentWidth;  // w:tblW, w:tblInd, w:tcW, w:wBefore, w:wAfter as the root
  // w:type and w:w of a width element (w:tblW, w:tcW, margin sides ...).
  void ReadWidth(TableWidth& out);
  // Child handler of w:tblCellMar and w:tcMar: fills cellMargins.
  void OnCellMarginChild();
  CellMargins cellMargins;
  // Property token lists: a list-valued element (w:pPr, w:rPr, w:tblPr, w:trPr, w:tcPr)
  // empties the stack and its children go to their collector; the owner's end takes it.
  bool BeginPropertyList(EndHandler end);
  TokenList TakePropertyTokens();
  void PushToken(u32 token);
  void PushTokenPair(u32 key, u32 value);
  void PushEndToken();
  void EndTokenGroup(u32 depth);  // the end handler of a group: its end token
  void BeginBorderGroup(u32 key);
  void BeginMarginGroup(u32 key);
  void CollectBorder();
  void CollectMarginSide();
  void CollectParaProperty();
  void CollectRunProperty();
  void CollectTableProperty();
  void CollectRowProperty();
  void CollectCellProperty();
  void CollectNumPrChild();
  void CollectTab();
  // False, with nothing left on the stack, when no attribute gave a pair.
  bool CollectShading(u32 key);
  void CollectWidthGroup(u32 key);
  u32 ReadCnfStyle();
  u32 ReadTableLook();
  // Finds the next val attribute in one of the namespaces.
  bool FindValIn(i32 ns, i32 otherNs = -3);
  // Or-ed into the style masks while import flag bit 3 is set.
  void AddStyleMasks(u32 a, u32 b);
  TokenList propertyTokens;
  u32 styleMaskA = 0, styleMaskB = 0;

  // ---- run properties (runprops.cpp; the applier in runapply.cpp)
  void OnRunPropChild();
  void OnRunStyle();
  void ReadRunFonts();
  void ReadRunColour();
  void ReadRunLanguages();
  // Styles as runs see them (styles.cpp): 1-based style indexes, 0 none.
  u32 FindStyleById(const std::u16string& id) const;
  const TokenList* StyleRunProperties(u32 style) const;  // null: none
  u32 StyleHostNumber(u32 style) const;
  u32 DefaultCharacterStyle() const;

  // ---- styles part (styles.cpp, the host records in stylesheet.cpp, styleformats.cpp)
  void ImportStylesPart();
  void OnStylesRoot();
  void OnStylesChild();
  void OnDocDefaultsChild();
  void OnParaDefaultChild();
  void EndParaDefault(u32 depth);
  void OnRunDefaultChild();
  void EndRunDefault(u32 depth);
  // The font of a theme font row (the theme step fills themeFonts).
  u32 ThemeSlotFont(u32 themeRow) const;
  std::array<u32, kThemeFontSlotCount> themeFonts{};
  void BeginStyle();
  void EndStyle(u32 depth);
  void OnStyleChild();
  void OnStyleName();
  void OnTableStylePartChild();
  void EndTableStylePart(u32 depth);
  void BeginStyleList();
  void StoreStyleList(u32 depth);
  void EndStylesPart(u32 depth);
  bool ResolveStyleInheritance(u32 style);
  u32 MakeUniqueStyleName(const std::u16string& name, bool findFirst, bool allowNormal);
  void EnsureNormalStyle();
  void WriteStyleSheet();
  // Without styles: the no-styles bit, no style records, the style state emptied.
  void ClearStyles();
  const StyleDef* StyleAt(u32 style) const;  // 1..styleCount, else null
  // The conditional parts of the current table's style that cellConditionalMask names.
  void ApplyConditionalFormatting();
  void ApplyStyleFormats(const StyleDef& style);
  std::vector<StyleDef> styles;  // the counted ones, then perhaps a spare
  u32 currentStyle = 0;          // while a w:style is read
  u32 styleCount = 0;
  u32 styleElementCount = 0;
  u32 defaultParagraphStyle = 0, normalStyle = 0, defaultCharacterStyle = 0, defaultParagraphFont = 0;
  std::array<u32, kBuiltinStyleCount> builtinSlots{};
  std::array<u32, kReservedStyleCount> reservedSlots{};
  CStringTable styleRefs;        // w:basedOn, w:next, w:link
  std::vector<u32> stylesById;   // by style-id table id: the style, 0 none
  std::map<std::u16string, u32> numberedNames;  // the next number a name takes
  u32 hostStyleCount = 0;
  std::vector<u8> hostStyles;
  CStringTable documentStrings;
  CharacterFormatRecord flushedCharFormat;  // the flush's host format while styles are written
  u32 cellConditionalMask = 0;

  // ---- numbering (the part in numbering.cpp, numbered paragraphs in numberedparas.cpp)
  void OnNumberingRoot();
  void OnNumberingChild();
  void BeginAbstractNum();
  void OnAbstractNumChild();
  void OnNumChild();
  void OnLevelOverrideChild();
  void BeginLevel(bool inOverride);
  void OnLevelChild();
  void EndLevelList(u32 depth);
  void FinishLevel(u32 depth);
  void EndNumberingRecord(u32 depth);  // w:abstractNum, w:num and w:lvlOverride
  void OnNumberingEnd(u32 depth);
  void FinishAbstractNum(AbstractNum& list);
  // By id; the index id - 1 (numId) or id (abstractNumId) is tried first. Null: none.
  NumInstance* FindNumInstance(u32 numId);
  AbstractNum* FindAbstractNum(i32 abstractNumId);
  // The paragraph's numId and level (in paraFormat) into the numbering record, copied
  // into the pending paragraph format; also for a style's numbering while the styles
  // are written. Sets import flag bit 5.
  void ApplyNumbering(bool applyParagraphList);
  // Its steps for a list found: counters, record fields, level text and continuity.
  void NumberListLevel(NumInstance& list, u32 level, bool applyParagraphList);
  // The prefix of a level that shows the level above's number, as this paragraph
  // follows that level; false when it stays.
  bool RebuildListPrefix(NumInstance& list, const NumLevel& used, u32 level, u32 key);
  void SetBulletSymbol(char16_t c);
  void MapNumberFormat(NumLevel& level, bool legal);
  // The pending format's list texts and bullet font as ids of the document's strings,
  // for a style record.
  void MoveListTextsToDocumentStrings();
  void ResetNumberingCounters();
  void ResetNumberingContinuity();
  std::vector<AbstractNum> abstractNums;  // by id
  std::vector<NumInstance> numInstances;  // by numId
  AbstractNum* currentAbstractNum = nullptr;
  NumInstance* currentNumInstance = nullptr;
  LevelOverride* currentLevelOverride = nullptr;
  NumLevel* currentNumLevel = nullptr;
  NumberingRecord numberingRecord;
  CharFormat numberingSavedCharFormat;  // the run format before the level's
  // [1] for lists with a level that shows higher levels' numbers, [0] for the others.
  std::array<ContinuitySet, 2> continuity;
  std::array<LastWrittenLevel, kListLevelCount> lastWritten{};

  // ---- a list's level under the style that names it (styles.cpp, paraprops.cpp)
  // The level whose paragraph properties a paragraph of numId at level takes (the
  // instance's override level, else the list's own), null when there is none.
  const NumLevel* ListLevelOf(u32 numId, u32 level);
  // A paragraph style's formats with its list level's paragraph properties under its own.
  void PutListLevelUnderStyle(StyleDef& style, const ParaFormat& base);
  // The paragraph's formats lose what its style's list level gave them.
  void DropStyleListLevel();
  // The formats the paragraph took from its style, with and without the list level.
  ParaFormat styleListFormat, styleListFreeFormat;

  // ---- tables: the walk and the table, row and cell property handlers (tables.cpp, tableprops.cpp)
  TableModel* ReadingTable() const;  // the story's current table, null outside tables
  bool InCommentMode() const;
  // w:tbl as block content: false when the table is not taken (its content is skipped).
  bool BeginTableElement();
  // A table starts when the pre-scan recorded it with rows and cells.
  bool BeginTable(u32 textLength);
  void OnTableContent();
  void OnRowContent();
  void OnTablePropChild();
  void EndTableBorders(u32 depth);
  void EndTableCellMargins(u32 depth);
  void OnTableGridChild();
  void OnRowEnd(u32 depth);
  void OnTablePropExChild();
  void EndRowBorders(u32 depth);
  void EndRowCellMargins(u32 depth);
  void OnRowPropChild();
  void OnCellChild();
  void OnCellEnd(u32 depth);
  void OnCellEndForFields(u32 cellEnd);  // formfields.cpp
  void OnCellPropChild();
  void EndCellBorders(u32 depth);
  void EndCellMargins(u32 depth);
  void ReadCellExtension();
  void EndCellExtensionText(u32 depth);
  // The element's own text into collectedText, its children skipped; end reads it.
  void CollectElementText(EndHandler end);
  void AppendCollectedText(const char16_t* text, i32 count);
  std::u16string collectedText;
  // A width that is not usable (IsUsableWidth) gives {0, 0}.
  void ReadUsableWidth(TableWidth& out);
  u32 ReadDxaWidth();          // a width's dxa value, else 0
  i32 ReadTableAlignment();    // a row of TableAlignmentTable, -1 none
  bool ReadTableLayoutFixed();
  void BeginWorkingBorders(void (CImport::*end)(u32));
  void BeginCellMargins(const CellMargins& from, void (CImport::*end)(u32));

  // ---- fields: records and states (fields.cpp), instructions (fieldinstructions.cpp),
  // kept fields (keptfields.cpp)
  void OnFieldChar();
  void OnFieldCharChild();
  void OnInstrText();
  void AppendFieldInstruction(const char16_t* text, i32 count);
  void OnSimpleField();
  void OnSimpleFieldChild();
  // False when the new field is suppressed or sits in its parent's instruction.
  bool PushFieldRecord(u8 state);
  // Ends the top field and pops it; nothing when no field is open.
  void FinishField();
  // FinishField as the end handler of w:fldSimple and w:hyperlink.
  void EndFieldElement(u32 depth);
  // Opens a host field and returns its id; 0 (and no field opens) when the story has
  // handed out id 65535 already, so the caller leaves the result plain text.
  u32 BeginField(u8 kind, u8 flagByte);
  // The same, with pendingEntry cleared and given the id and kind.
  u32 BeginFieldWithResult(u8 kind, u8 flagByte);
  void EndField(u32 mode);  // end_field_mode bits
  void EndFieldById(u32 id, bool dropEmpty);
  void ResetFieldState();
  void AdoptFieldAtText();
  // At a story's end: open fields are discarded, what their runs carry stays.
  void DiscardOpenFields();
  void InterpretFieldInstruction();
  bool IsFieldTypeKept(u32 type) const;
  void LoadKeptFieldTypes();
  // The kept-field text into fieldData and its entry added to the story.
  void SerializeKeptField(u32 type, const std::u16string& arguments);
  // The current host field's id, kind, flag byte and run attributes onto a run.
  void StampFieldRun(FormatRun& run) const;
  // The current field's data entry removed; its id is handed out again when newest.
  void DropCurrentFieldEntry();
  void AppendFieldPlaceholder();  // U+0002 closed as a placeholder run
  // pendingEntry with data (UTF-16, its length in bytes) added to the story.
  void AddPendingFieldEntry(const std::u16string& data, u32 fieldType);
  FieldRecord* TopField() const { return fieldStack.top; }
  FieldStack fieldStack;
  // The current host field.
  u32 fieldId = 0;  // 0: none
  u8 fieldKind = 0;
  u8 fieldFlagByte = 0;
  u8 runAttrA = 0;  // each run extension's first field byte (0x08, 0x01 added by the flush)
  u8 runAttrB = 0;  // each run's field byte (60 for form fields)
  u32 runAttrC = 0;  // each run's field value
  u32 outerFieldType = 0;  // the last type interpreted while no host field was current
  FieldDataEntry pendingEntry;
  u32 fieldStateFlags = 0;  // field_state_flag bits
  u32 fieldCounter = 0;  // the last id handed out in the story
  u32 deferredFieldId = 0;  // a text form field whose ending waits, 0 none
  std::u16string fieldData;  // the data of the kept or form field being made
  std::vector<u8> fieldDataBytes;  // fieldData as the entry's bytes
  std::array<bool, kFieldTypeCount> keptFieldTypes{};

  // ---- field type routines of the link, table-of-contents, page and symbol readers
  // (hyperlinks.cpp, tocfields.cpp)
  bool ImportHyperlinkField(const std::u16string& arguments);  // true: a link field was made
  bool ImportGotoButton(const std::u16string& arguments);
  void ImportTocField(const std::u16string& arguments);
  void EndTocField();  // a TOC field at depth 1 of the main story ends
  void ImportPageCountField(u8 formatCode);
  void ImportPageNumberField(u8 formatCode, bool takeAlignment, bool firstPageOne);
  void ImportSymbolField(const std::u16string& arguments);

  // ---- form-field routines (formfields.cpp)
  void OnFormFieldData();  // w:ffData under a begin mark
  void ResetFormFieldData();
  void BeginCheckBoxField();
  void BeginDropDownField();
  void BeginTextInputField();
  void EndCheckBoxField();
  void EndDropDownField(bool fromContentControl);
  void EndTextInputField(bool fromContentControl);
  void EndDateInputField();
  void EndDeferredField(bool clearLast, u32 from, u32 to);
  // The form-field attribute text appended to fieldData (kept types 70, 71, 83).
  void SerializeFormFieldData(u32 type);
  // ---- form fields (formfields.cpp; the date parser in dateinput.cpp)
  // Readers of w:ffData and its w:checkBox, w:ddList and w:textInput into formField.
  void OnFormFieldDataChild();
  void OnCheckBoxChild();
  void OnDropDownChild();
  void OnTextInputChild();
  // The result tracking of a new host form field (field state bits 1 and 2).
  void BeginFormFieldResult();
  // Tracking ends: the record's form data, the positions and the current host field go.
  void EndFormFieldResult();
  // Before the first character of a form field's result (field state bit 2).
  void InsertFormFieldPlaceholder();
  // Recorded cell ends at the result's end leave the field.
  void TrimFormFieldResultEnds();
  void ShiftFieldPositionsOnDelete(u32 from, u32 to) override;
  // A converted content control showing its placeholder (contentcontrols.cpp).
  bool ClearPlaceholderResult(bool fromControl, u32 mode);
  // PAGE or NUMPAGES inside a kept control ends the control's field (contentcontrols.cpp).
  bool EndKeptControlField();
  // The special value a placeholder run (flush kind 3) takes.
  u16 PlaceholderRunWidth() const;
  enum class FormOutcome { kEmpty, kKeep, kDeferred };
  bool CanOpenFormField() const;
  bool OpenFormField(u8 kind, u8 flagByte, bool withResult, bool markRuns);
  u8 FormFieldFlagByte() const;
  void AppendFormPlaceholder();
  bool InCellLastParagraph() const;
  bool FieldOwnsLastRun() const;
  void SetFirstRunWidth(u32 width);
  void FinishFormResult(u8 kind, bool fromContentControl);
  FormOutcome SettleFormResult(u8 kind, bool fromContentControl);
  void ReplaceEnSpaceResult();
  FormFieldData formField;
  // Story text lengths: before the result's first character, and after its last.
  u32 formResultStart = 0, formResultEnd = 0;
  u32 placeholderWidth = 0;          // twips
  std::vector<u32> formResultEnds;   // cell ends met inside the result, increasing
  char16_t boxChecked = 0, boxUnchecked = 0;


  // ---- links, table of contents, page numbers, symbols, bookmarks and editable ranges (hyperlinks.cpp, tocfields.cpp, bookmarks.cpp)
  void OnBookmarkStart();
  void OnBookmarkEnd();
  void OnPermStart();
  void OnPermEnd();
  // The main story's editable ranges into the document data, at the story's flush.
  void MoveEditableRangesToDocData();
  TablePosition tablePosition{};  // refreshed from the current table for each bookmark
  void OnHyperlink();
  void MakeHyperlink(FieldRecord& record);
  // A link target resolved in place against the base locations; false: no link.
  bool ResolveLinkTarget(std::u16string& target) const;
  // A host link of the kind with its data; false when no field could open.
  bool BeginLinkField(u8 kind, const std::u16string& data);
  // Inside a table-of-contents range: the name becomes the entry's "TOC_" name, and the
  // bookmark of the old name takes it.
  void MakeTocBookmarkName(std::u16string& name);
  // PAGE and NUMPAGES: whether a page field may be made here; the pending run closed.
  bool BeginPageField();
  void AddPageField(u8 kind, u32 value);
  // A symbol's units (one, or a surrogate pair) written as OutputSymbolChar writes one
  // (symbolchar.cpp).
  void OutputSymbolText(const char16_t* text, i32 count, u32 fontIndex, u32 size, bool checkBox);
  u32 RunAsciiFont() const;  // 0-based font of the character format's ASCII slot
  u32 tocCounter = 0;  // tables of contents so far, never reset in an import


  // ---- footnotes (footnotes.cpp): the part kept as XML per note, references, the note
  // stories and the numbering properties
  void ReadNotesParts();
  void OnNotesRoot();
  void EndNotesRoot(u32 depth);
  void OnNoteRoot();
  void BeginKeptNote();
  void OnNoteReference();
  void ImportNotes();
  // A note's kept XML parsed under pass with root as the depth-0 handler.
  void ParseNoteXml(const std::u16string& xml, u32 passNumber);
  void EndNotePrescan(u32 depth);
  void EndNoteStory(u32 depth);
  // A closed note story's block goes to the current note.
  void TakeNoteBlocks(BlockList& blocks);
  // At the main story's flush: without note entries no note is imported.
  void CountMainNoteEntries();
  // The first record with that id not marked duplicate; null when none.
  NoteRecord* FindNote(u32 id);
  void ReleaseNotes();
  // Children of w:footnotePr in the settings (into footnoteProperties) and in a
  // section's properties (into its record).
  void OnNotePropsInSettings();
  void OnNotePropsInSection();
  void ReadNoteProperty(NoteProperties& into);
  void ApplyNoteNumbering(const NoteProperties& record);
  // What the import keeps of a note beside the assembly's record, at the same place.
  struct NoteSource {
    std::u16string xml;
    std::vector<TablePrescan> tablePrescans;
    u32 sectionIndex = 0;
    u32 endOrdinal = 0;  // the last paragraph's ordinal, from the note's pre-scan
  };
  std::vector<NoteSource> noteSources;
  std::map<u32, u32> noteIndexById;  // FindNote's answers: the place of the first usable record
  i32 currentNote = -1;              // place in assembly.notes, -1 none

  // ---- comments (comments.cpp): the comments part between the main document's passes,
  // the three extension parts and the range markers of the main text
  void ImportComments();
  void OnCommentsRoot();
  void OnComment();
  void EndComment(u32 depth);
  void BeginCommentParagraph();
  void OnCommentParagraphChild();
  void OnCommentRunChild();
  void CommentTextHandler(const char16_t* text, i32 count);
  void AppendCommentChar(char16_t ch);
  void EndCommentParagraph(u32 depth);
  void OnCommentsExRoot();
  void OnCommentEx();
  void OnCommentsIdsRoot();
  void OnCommentId();
  void OnCommentsExtensibleRoot();
  void OnCommentExtensible();
  void OnCommentRangeStart();
  void OnCommentRangeEnd();
  // The record of the comment id (FindCommentById's answer), null when none.
  CommentRecord* FindComment(u32 id);
  // The comment next in order when its field (comment_record::kParaId or kDurableId)
  // holds the key, else the one the story finds by it, null when none; the comment
  // after the answer becomes the next in order.
  CommentRecord* TakeCommentByKey(size_t field, u32 key);
  // The first root of that name starts the walk over the records from the first.
  void AcceptCommentExtensionRoot(i32 ns, i32 row, ChildHandler child);
  std::u16string commentText;
  i32 currentComment = -1;  // place in the main story's comments; -1 none
  std::map<u32, u32> commentIndexById;  // built once the comments part is read

  // ---- IStoryOwner
  u32 CurrentStoryKind() const override { return storyKind; }
  CStringTable& BookmarkNames() override { return bookmarkNames; }
  CStringTable& EditorNames() override { return editorNames; }
  void DropNoteReference(u32 noteId) override;
  void ShiftObjectsOnRangeDelete(u32 from, u32 to) override;
  const BlockWriteContext* BlockContext() const override { return &blockContext; }

  // ---- CaptureSink: footnotes and kept content controls keep their markup.
  void TakeFootnoteXml(std::u16string&& xml) override;
  void StoreCapturedMarkup(std::u16string&& xml) override;
  void TakeTextBoxXml(std::u16string&& xml) override;
  u32 ContentControlNesting() const override { return controlNesting; }
  void ResetCaptureState() override;

  // ---- content controls (contentcontrols.cpp)
  void PrescanContentControl(u32 level);
  void OnSdtChild();  // pass 4
  void OnContentControlProps();
  void OnControlTypeChild();
  void SetControlType(u32 row);
  void EndContentControlProps(u32 depth);
  void DecideContentControl();
  void EndPrescanContentControl(u32 depth);
  ContentControlRecord* PrescanControl();
  // The last val attribute of namespace ns among the element's attributes left into val;
  // false (val untouched) when there is none.
  bool ReadControlVal(i32 ns, std::u16string& val);
  void BeginContentControl();  // pass 5
  bool BeginControlFormField(const ContentControlRecord& record);
  void OnContentControlChild();
  void EndContentControl(u32 depth);
  std::vector<ContentControlRecord> controls;  // the story's, in pre-scan order
  ControlModeDecider controlDecider;
  u32 currentControl = kNoControl;  // pass 4
  u32 nextControl = 0;              // pass 5: the first record not yet met
  u32 controlNesting = 0;           // pass 5
  std::vector<u32> contentControlStack;  // pass 5: each open w:sdt's record, kNoControl none
  u32 captureFieldType = 0;
  u32 captureKind = control_capture::kNone;
  u32 captureControlDepth = 0;  // the nesting at which the capture or conversion began
  u8 captureFormKind = 0;       // the host field kind of a converted control

  // ---- tracked changes (revisions.cpp)
  bool ReadRevisionAttributes(RevisionRecord& record);
  bool RevisionIdParses();  // pass 4: whether the element's w:id reads
  void BeginRunRevision(i32 row);
  void EndRunRevision(u32 depth);
  // A child of the paragraph mark's w:rPr; true when it was a revision (consumed).
  bool OnParagraphMarkRevision();
  // Around the paragraph mark's writing: its pending revisions become the open ones,
  // and afterwards the open ones are again what they were.
  bool OpenMarkRevisions();
  void CloseMarkRevisions(bool opened);
  void BeginRowRevision(i32 row);
  bool DeletedTextOpen() const;  // w:delText is written only under a deletion
  // Each open revision gets a range over the text from..to a run flush covered.
  void StretchRevisions(u32 from, u32 to);
  void ResetRevisions();
  struct OuterRevision {
    RevisionRecord record;
    bool insertion = false;
  };
  RevisionRecord openInsertion = EmptyRevision(), openDeletion = EmptyRevision();
  RevisionRecord markInsertion = EmptyRevision(), markDeletion = EmptyRevision();
  std::array<RevisionRecord, 2> markOuter{};
  std::vector<OuterRevision> revisionStack;  // the outer records of the open revisions

  // Caller's arguments.
  CImport* self = this;
  CGlobalMem source;  // the package block (not owned when the caller's)
  HANDLE file = INVALID_HANDLE_VALUE;
  const void* bytes = nullptr;
  u64* resultCell = nullptr;
  u8* settings = nullptr;  // FilterSettings, or null
  void* reserved = nullptr;
  std::vector<u8> embeddedPackage;  // a package read from a compound file
  ImportHandover* handover = nullptr;
  ImportHooks hooks;

  // Settings.
  u32 interfaceVersion = 0;
  HWND hostWindow = nullptr;
  u64 referenceDc = 0;
  u32 settingsFlags = 0;
  std::u16string firstBase, hyperlinkBase, documentLocation;
  u32 screenDpi = 96;
  i32 twoPixelsTwips = 30;

  // Package and parts.
  ZipPackage package;
  std::vector<ContentTypeEntry> overrides, defaults;
  std::array<PartEntry, part_entry::kCount> parts;
  std::u16string relsExtension = u".rels";
  RelationshipList packageRelationships;
  RelationshipList partRelationships;
  // partRelationships' places ordered by Id, then by place, so that a lookup finds the
  // first record of an Id; rebuilt when the list's length is not the one it was built
  // over (records read after a lookup).
  mutable std::vector<u32> relationshipOrder;
  mutable size_t relationshipsOrdered = 0;
  i32 relsPart = kRelsNone;
  std::u16string relsPartName;
  std::u16string baseDirectory = u"/";
  std::vector<u8> mainDocument;  // kept from pass 4 to the end of pass 5
  std::vector<u8> partBytes;     // a header or footer while it is read

  // Stories.
  AssemblyContext assembly;  // result, main blocks, sections, document data, names
  BlockWriteContext blockContext;
  std::unique_ptr<StoryBuilder> story;
  u32 storyKind = kStoryMain;
  u32 headerFooterKind = 0;
  u32 currentSectionIndex = 0;
  CStringTable bookmarkNames, editorNames, styleIds, styleNames, numberingTexts;
  u32 paragraphState = 0;
  u32 paragraphStartLength = 0;  // the text length when the paragraph began
  std::vector<bool> directionMarks;  // by depth: a w:dir or w:bdo wrote its start mark
  i32 textAreaWidth = 0;
  ParagraphPosition currentParagraph, previousParagraph;
  ParagraphFormatRecord pendingParagraphFormat;
  FormatRun pendingRun;
  CellFormatRecord defaultCellFormat;
  u32 tableNesting = 0;
  u32 currentSlotState = 0;
  u8 currentSlot = 255;

  // Pre-scan.
  u32 paragraphOrdinal = 0;
  u32 storyEndOrdinal = 0;      // the last paragraph's ordinal, at the story's end
  u32 mainStoryEndOrdinal = 0;
  u32 sectionCount = 0;
  std::vector<TablePrescan> tablePrescans;
  i32 currentTablePrescan = -1;
  u32 prescanTableDepth = 0;

  // Fonts.
  FontList fontList;
  FontSelection fontSelection;  // the one in force
  CodePageState codePageState;
  FontSlotContext fontSlotContext;
  bool checkBoxRequested = false;  // for the next character, by the symbol output
  // The last ChosenFontFormat answer and all it was made of: flushes in one font ask
  // again and again, and the face name's conversion is the cost.
  struct ChosenFontCache {
    bool valid = false;
    CharacterFormatRecord head;  // the font-list entry's
    u8 charset = 0;              // the selection's
    u32 codePage = 0;            // the default code page
    CharacterFormatRecord format;
  };
  ChosenFontCache chosenFont;

  // Formats.
  BorderSet workingBorders;
  u32 windowTextColour = 0, windowTextColour2 = 0;
  std::array<u32, 3> codePages{};
  NoteProperties footnoteProperties;
  ShadingSpec pageBackground;
  ParaFormat paraFormat, defaultParaFormat;
  CharFormat charFormat, defaultCharFormat, markCharFormat, markOwnCharFormat, savedCharFormat;
  u32 defaultTabWidth = 0;
  DefaultTabTable defaultTabs{}, defaultTabsRtl{};

  // Paragraph properties: the producer's tab stop at a hanging indent (on without
  // settings).
  bool tabHangingIndent = true;

  // Results.
  u32 propertyFlags = 0;

  // ---- document properties (properties.cpp), custom properties (customprops.cpp),
  // settings and document protection (settingspart.cpp)
  void OnCorePropertiesRoot();
  void OnCoreProperty();
  void EndCoreProperties(u32 depth);
  void OnAppPropertiesRoot();
  void OnAppProperty();
  // The element's text is collected for target, which EndCollectedText (or an end
  // handler that calls it) fills; the caller installs the end handler.
  void CollectTextInto(std::u16string& target);
  void EndCollectedText(u32 depth);
  void EndTitle(u32 depth);
  void EndApplication(u32 depth);
  void TakeProducerVersion(const std::u16string& text, bool fromSettings);
  // The six strings handed to the caller, each ended by U+0000, and one more U+0000.
  std::u16string PropertyStringsText() const;
  void OnCustomPropertiesRoot();
  void OnCustomProperty();
  void OnCustomPropertyValue();
  void EndCustomPropertyValue(u32 depth);
  void EndCustomProperty(u32 depth);
  void OnSettingsRoot();
  void OnSettingsChild();
  void OnCompatChild();
  void ReadDocumentProtection();
  void ReadProtectionExtension();
  void ReadColorSchemeMapping();
  void SettleNumberSeparators();
  std::array<std::u16string, property_string::kCount> propertyStrings;
  std::u16string* collectTarget = nullptr;
  W3CDTFDate createdDate, modifiedDate;
  std::array<u32, 4> producerVersion{};
  CustomProperty customProperty;  // the one being read
  std::vector<CustomProperty> customProperties;
  u32 revisionSettings = 0;  // revision_setting bits
  // The section records' page-border bits for the header and footer: the border
  // surrounds both unless the settings say otherwise.
  u32 settingsBorderFlags = page_border_flag::kSurroundsHeader | page_border_flag::kSurroundsFooter;
  char16_t documentDecimalSymbol = 0, documentListSeparator = 0;  // 0: not given
  NumberSeparators numberSeparators;
  ProtectionInfo protection;
  u32 permissionFlags = kDefaultPermissionFlags;
  u8 unprotected = 0;
  ThemeColorSlots themeColors;
  mutable ThemeColorCacheSlots themeColorCache;  // grows on lookups, which are const

  // ---- drawings: the state the drawing handlers share
  CFIShape* currentShape = nullptr;
  CFIShape* currentParent = nullptr;
  std::shared_ptr<CFIShape> topShape;  // the top-level item of the drawing being read
  CFIShape* textFrameShape = nullptr;  // the item whose text-box story is being read
  CObject* currentObject = nullptr;
  i32 objectOrigWidth = 0, objectOrigHeight = 0;  // w:dxaOrig, w:dyaOrig of w:object
  u32 pictItemStart = 0;  // the story's item count at a w:pict or w:object
  u32 defaultShapeColor = 0;  // of a solid fill that names none

  // ---- shape items (shapeitems.cpp; the end of a VML shape in vmlshapeend.cpp)
  void CreateShapeItem(u32 kindFlags);
  void SetCurrentShape(CFIShape* item);
  void DiscardShapeItem(CFIShape* item);
  void MarkShapeRegistered();
  void AddShapeToStory(const std::shared_ptr<CFIShape>& item);
  void FinishVmlShapeItem();
  // End handler of every VML shape element that made an item.
  void OnVmlShapeEnd(u32 depth);
  // end of shape items

  // ---- drawing entry and anchors (drawingentry.cpp, anchors.cpp)
  void OnDrawingChild();
  void OnDrawingEnd(u32 depth);
  void OnGraphicData();
  // The record the current element's children fill, until the element ends.
  void SetDrawingTarget(void* target);
  void OnAnchorStart();
  void OnAnchorChild();
  // Copies the placement into the current item's frame and object; runs when a:graphic
  // starts, so anchor children after it stay in the record only.
  void ApplyAnchorToFrame(ooxml::CT_Anchor& anchor);
  void OnInlineStart();
  void OnInlineChild();
  void ApplyInlineToFrame(ooxml::CT_Inline& record);
  void ApplyDrawingIdentity(const ooxml::CT_NonVisualDrawingProps& props,
                            const ooxml::CT_GraphicalObjectFrameLocking& locks);
  void OnPositionHChild();
  void OnPositionVChild();
  void EndPositionHValue(u32 depth);
  void EndPositionVValue(u32 depth);
  void OnSizeRelH();
  void OnSizeRelV();
  void EndSizeRelHValue(u32 depth);
  void EndSizeRelVValue(u32 depth);
  void OnWrapChild();
  void OnGraphicFramePropsChild();
  // Attribute readers on the current element; attributes in its own namespace.
  // Both x and y, or both become 0; false unless both were present and parsed.
  bool ReadPoint2D(ooxml::CT_Point2D& point);
  // Both cx and cy in range, or both become 0.
  bool ReadPositiveSize2D(ooxml::CT_PositiveSize2D& size);
  void ReadEffectExtent(ooxml::CT_EffectExtent& extent);
  // id, name, hidden; then props becomes the target of a:hlinkClick.
  void ReadDrawingProps(ooxml::CT_NonVisualDrawingProps& props);
  void OnDrawingPropsChild();
  // The attribute on the cursor, when it is one of the ten shared locks: true.
  bool ReadLockingAttributes(ooxml::CT_ShapeLocking& locks);
  bool ReadLockingAttributes(ooxml::CT_PictureLocking& locks);
  bool ReadLockingAttributes(ooxml::CT_ConnectorLocking& locks);
  // end of drawing entry and anchors

  // ---- pictures (pictures.cpp, blipfill.cpp, drawingext.cpp)
  void OnGraphicDataPicture();
  // pic:pic of a graphic frame (the anchor's item takes it) or of a group or canvas.
  void OnPicStart(bool fromGraphicFrame);
  void OnPicChild();
  void OnNvPicPrChild();
  void OnPicNvPropsChild();
  void OnPicEnd(u32 depth);
  // Identity, locks and picture part of the current picture; false: it is dropped.
  bool LoadBlipPicture();
  // U+0001 for the item's object, in a hyperlink field when it carries a link and no
  // field is open; the object joins the story's object list.
  void AddInlineObject(CFIShape& item, const std::shared_ptr<CObject>& object);
  void TakePendingOleObject(CObject& object, u32 key, bool drawingML);
  void AttachOleObjectToShape(CObject& object, const CFIShape& item);
  void BeginBlipFill(ooxml::CT_BlipFillProperties& fill);
  void OnBlipFillChild();
  void OnStretchChild();
  void OnBlipExtListChild();
  void OnSvgBlipExtension();
  // l, t, r, b of the current element; all four are 0 first.
  void ReadRelativeRect(ooxml::CT_RelativeRect& rect);
  // The current element's children go to the extension dispatcher (an a:extLst).
  void SkipUnknownDrawingChild();
  void OnExtension();
  void OnExtensionEnd(u32 depth);
  u32 extensionDepth = 0;      // extension lists open
  u32 extensionListDepth = 0;  // element depth of the most recent one, 0 none
  // end of pictures

  // ---- host object records (objectrecords.cpp, picturepart.cpp, hostobjects.cpp)
  void LoadPicturePart(CObject& object);
  // mode 1: a target inside the package only, 0: an external one only, -1: either.
  bool ResolvePictureTarget(CObject& object, const std::u16string& relationshipId, i32 mode);
  bool StripObjectNamePrefix(u32& nameIndex);
  // IBlockObjectWriter: the records of the import's objects, measured and written.
  u32 MeasureObjectRecord(CObject& object, u32 form) override;
  u8* WriteObjectRecord(u8* record, CObject& object, u32 form) override;
  u64 MeasureObjectRecords(std::vector<std::shared_ptr<CObject>>& objects) override;
  u8* WriteObjectRecords(u8* out, std::vector<std::shared_ptr<CObject>>& objects) override;
  u8* WriteObjectExtensions(u8* out, std::vector<std::shared_ptr<CObject>>& objects) override;
  void RemapObjectStrings(std::vector<std::shared_ptr<CObject>>& objects, CStringTable& blockNames) override;
  // The record's bytes in 64 bits; 0 for a kind without a record.
  u64 ObjectRecordBytes(CObject& object, u32 form);
  // The link name in the document code page, as the record stores it.
  std::string LinkNameBytes(const CObject& object) const;
  void WritePictureRecord(OutCursor& out, CObject& object);
  void WriteOleItem(OutCursor& out, CObject& object);
  // The picture's bytes: in memory, or read from its part (which must still have the
  // size it had when loaded, else code 9).
  const u8* PictureBytes(const CObject& object, std::vector<u8>& scratch) const;
  // Turns a pending OLE object into its host form; the bytes of the OLE item it makes,
  // 0 when it stays a picture.
  u32 ConvertOleObject(CObject& object);
  // The program's own object element (zv19:NetControl) in a DrawingML extension.
  void OnHostObjectExtension();
  void LoadHostObjectData(CObject& object, u32 kind, u32 version, const std::u16string& dataId,
                          const std::u16string& previewId);
  u32 oleItemCount = 0;  // OLE items written; the next one's number is one more
  // end of host object records

  // ---- placement (placement.cpp)
  bool CheckHeaderFooterItem(CFIShape* item);
  void PlaceObject(CFIShape& item, const TBlock& block, bool withSection);
  // end of placement

  // ---- theme and colour elements (themepart.cpp, colorelements.cpp)
  // The record becomes the colour target: the current element's colour child is read
  // into it (its transforms applied once), and `end` ends the element.
  void BeginColorChoice(ooxml::EG_ColorChoice& target, EndHandler end);
  // BeginColorChoice ending with the parent's handlers restored.
  void BeginColorTarget(ooxml::EG_ColorChoice& target);
  // One of the six colour elements into the current target; other children leave the
  // target without a colour.
  void OnColorChoice();
  void OnColorTransform();
  // The colour element's own transforms, applied in document order.
  void EndColorElement(u32 depth);
  void ReadHslColor(ooxml::EG_ColorChoice& target);
  void ReadScRgbColor(ooxml::EG_ColorChoice& target);
  size_t colorTransformStart = 0;  // the target's transforms before its colour element
  // The theme part: colour scheme, font scheme and the format scheme's style lists.
  void OnThemeRoot();
  void OnThemeChild();
  void OnThemeElementsChild();
  void OnColorSchemeChild();
  void OnFontSchemeChild();
  void OnThemeFontChild();
  // typeface, charset and pitchFamily of the current element into the font list's
  // current record, which then names the slot's font.
  void ReadThemeFont(u32 slot);
  void OnFormatSchemeChild();
  void OnFillStyleListChild();
  void OnBgFillStyleListChild();
  void OnLineStyleListChild();
  u32 themeFontBase = 0;  // slot of the major or minor font being read
  // The theme's style lists, in document order (a:fillStyleLst, a:bgFillStyleLst,
  // a:lnStyleLst); style references index them from 1.
  std::vector<std::shared_ptr<ooxml::EG_FillProperties>> themeFillStyles;
  std::vector<std::shared_ptr<ooxml::EG_FillProperties>> themeBgFillStyles;
  std::vector<std::shared_ptr<ooxml::CT_LineProperties>> themeLineStyles;
  // end of theme and colour elements

  // ---- shapes, groups and canvases (shapes.cpp, groups.cpp, canvases.cpp)
  void OnGraphicDataShape();
  void OnGraphicDataGroup();
  void OnGraphicDataCanvas();
  void OnShapeStart(bool fromGraphicFrame);
  void OnShapeChild();
  void OnShapeNvPropsChild();
  void OnConnectorPropsChild();
  void ReadConnectionRef(ooxml::CT_Connection& connection);
  // Name, id, kind, locks and insets of the current shape; false: it is dropped.
  bool TakeShapeNameAndId();
  void OnShapeEnd(u32 depth);
  void OnGroupStart(bool fromGraphicFrame);
  void OnGroupChild();
  void OnGroupNvPropsChild();
  // Name, id and locks of the current group, and its child rectangle; false: dropped.
  bool TakeGroupNameAndLocks();
  void OnGroupEnd(u32 depth);
  void OnCanvasStart();
  void OnCanvasChild();
  void OnCanvasBackgroundChild();
  void OnCanvasOutlineChild();
  void OnCanvasEnd(u32 depth);
  // The item a shape or group element fills (kindFlags as for CreateShapeItem): the
  // frame's own item, or a new child of the current one; null when it is dropped.
  CFIShape* StartDrawingItem(u32 kindFlags, bool fromGraphicFrame);
  // Identity of an item that no wp:docPr named, from its own drawing properties;
  // false when the name marks it for dropping (it is then dropped).
  bool TakeDrawingName(CFIShape& item, CObject& object, const ooxml::CT_NonVisualDrawingProps* props);
  // Opens the hyperlink field of an inline drawing when no field is open: true if so.
  bool BeginObjectLink(const CObject& object);
  // The a:xfrm of a picture's or shape's properties, null for any other item.
  static ooxml::CT_Transform2D* MemberTransform(CFIShape& item);
  // The offsets and extent of the transform into the item's object size and frame.
  static void SetFrameFromTransform(CFIShape& item, const ooxml::CT_Transform2D& xfrm);
  // An object of a dissolved group or canvas as U+0001 with its object in the story's list.
  void AppendInlineMember(CFIShape& item);
  // A text frame of a dissolved group or canvas: its anchor character, then the story's list.
  void AppendInlineTextFrame(const std::shared_ptr<CFIShape>& item);
  // The end of a shape's, group's or canvas's element: its parent item is current again.
  void LeaveDrawingItem(CFIShape* parent);
  // A member of a dissolved group or canvas in the text: a text frame or an object.
  void AppendDissolvedMember(const std::shared_ptr<CFIShape>& item);
  // Starts a shape or picture member of a group or canvas, or skips the container's own
  // extension list: true if the current element was one of these.
  bool StartContainerMember(bool (*ownNamespace)(i32));
  // Kinds that are objects of their own once their group or canvas is flattened.
  static bool IsMemberObjectKind(u32 hostKind);
  // Locking of an item's drawing properties onto the item and its object.
  static void TakeMoveResizeLocks(CFIShape& item, CObject& object, bool noMove, bool noResize);
  // A floating member released from its container takes the container's anchor.
  static void TakeContainerAnchor(CFIShape& member, u32 anchorPosition);
  // end of shapes, groups and canvases

  // ---- shape geometry (geometry.cpp)
  // Start of pic:spPr / wps:spPr: bwMode, then its children into `props`.
  void BeginShapeProperties(ooxml::CT_ShapeProperties& props);
  // Start of wpg:grpSpPr: bwMode, then its children into `props`.
  void BeginGroupShapeProperties(ooxml::CT_GroupShapeProperties& props);
  // Child handlers; each reads into the record the current target is.
  void OnShapePropsChild();       // CT_ShapeProperties
  void OnTransformChild();        // CT_Transform2D
  void OnGroupShapePropsChild();  // CT_GroupShapeProperties
  void OnGroupTransformChild();   // CT_GroupTransform2D
  void OnPresetGeometryChild();   // CT_PresetGeometry2D
  void OnCustomGeometryChild();   // CT_CustomGeometry2D
  void OnGeomGuide();             // CT_GeomGuideList
  void OnAdjustHandle();          // CT_AdjustHandleList
  void OnConnectionSite();        // CT_ConnectionSiteList
  void OnHandlePosChild();        // CT_AdjPoint2D: a:pos of a handle or connection site
  void OnPathList();              // std::vector<CT_Path2D>
  void OnPathCommand();           // CT_Path2D
  void OnPathPointChild();        // CT_AdjPoint2D: a:pt of moveTo or lnTo
  void OnQuadBezierChild();       // std::vector<CT_AdjPoint2D>
  void OnCubicBezierChild();      // std::vector<CT_AdjPoint2D>
  void ReadXYHandleAttributes(ooxml::CT_XYAdjustHandle& handle);
  void ReadPolarHandleAttributes(ooxml::CT_PolarAdjustHandle& handle);
  // x and y of the current element; the point is unset first, so a later a:pt
  // replaces an earlier one whole.
  void ReadAdjPoint(ooxml::CT_AdjPoint2D& point);
  // end of shape geometry

  // ---- fills, lines and style references (fills.cpp, lines.cpp, stylerefs.cpp)
  // A child that is one of the six fill elements is read into `fill` (true); any other
  // child is left alone (false).
  bool BeginFillProperties(ooxml::EG_FillProperties& fill);
  // Start of an a:ln read into `line`; the parent's handlers come back at its end.
  void BeginLineProperties(ooxml::CT_LineProperties& line);
  void BeginThemeLineProperties(ooxml::CT_LineProperties& line, EndHandler end);
  // Start of wps:style: a new style becomes current; its references read, then applied.
  void BeginShapeStyle();
  std::shared_ptr<ooxml::CT_ShapeStyle> currentShapeStyle;
  // The readers below work on the current target, the record their element fills.
  void BeginGradientFill(ooxml::CT_GradientFillProperties& gradient);
  void OnGradientFillChild();
  void OnGradientStopListChild();
  // One a:gs appended to `list`.
  void OnGradientStop(ooxml::CT_GradientStopList& list);
  void OnFillToRectChild();
  void BeginPatternFill(ooxml::CT_PatternFillProperties& pattern);
  void OnPatternFillChild();
  void OnLinePropertiesChild();
  void ReadLineEndAttributes(ooxml::CT_LineEndProperties& end);
  void OnDashStop();
  void OnStyleMatrixRef();
  // End handlers of a:fillRef and a:lnRef whose index names a theme entry.
  void OnFillRefEnd(u32 depth);
  void OnLineRefEnd(u32 depth);
  // End of wps:style.
  void ApplyShapeStyle(u32 depth);
  // The theme entry a reference index names; null when it names none.
  const ooxml::EG_FillProperties* ThemeFillOfReference(u32 idx) const;
  const ooxml::CT_LineProperties* ThemeLineOfReference(u32 idx) const;
  // end of fills, lines and style references

  // ---- fill and line conversion (fillconvert.cpp)
  // The current item's host fill and line fields from its DrawingML fill and outline.
  void ConvertFillToHost(ooxml::EG_FillProperties& fill);
  void ApplySolidFillToShape(ooxml::EG_FillProperties& fill);
  void GradientToSolidFill(std::shared_ptr<ooxml::CT_GradientFillProperties>& gradient,
                           std::shared_ptr<ooxml::CT_SolidColorFillProperties>& solid);
  void ConvertLineToHost(ooxml::CT_LineProperties& line);
  // The line a style reference resolved to, merged into the current shape's outline.
  void MergeStyleLine(const ooxml::CT_LineProperties& styleLine);
  // end of fill and line conversion

  // ---- text bodies and text boxes (textbodies.cpp, textboxes.cpp)
  // Start of wps:bodyPr read into `body`.
  void OnBodyProps(ooxml::CT_TextBodyProperties& body);
  void OnBodyPropsChild();
  // Child handler of wps:txbx: w:txbxContent is captured as the item's text-box markup.
  void OnTextBoxChild();
  // After a story is closed: the text-box markup its items kept, each imported as a
  // story of the given kind whose blocks go to the item.
  // A frame given reads the item's markup into that frame's story (a text box inside
  // a text box's story); otherwise the item is its own frame.
  void ImportItemTextBoxes(CFIShape& item, CFIShape* frame = nullptr);
  void ImportGroupTextBoxes(CFIShape& group, CFIShape* frame = nullptr);
  void ImportTextBox(CFIShape& item, CFIShape* frame = nullptr);
  void OnTextBoxContentRoot();
  // The closed text-box story's blocks become the current text frame's.
  void TakeTextBoxBlocks(BlockList& blocks, bool placeholders, u32 textLength);
  // The items of the text-box story being closed that keep markup of their own.
  std::vector<std::shared_ptr<CFIShape>> nestedTextBoxes;
  bool readingNestedTextBox = false;
  // end of text bodies and text boxes

  // ---- VML (vmlpict.cpp, vmlshapes.cpp, vmlstyle.cpp)
  void OnPictStart();
  void OnPictChild();
  // End handler of w:pict and of w:object.
  void OnPictEnd(u32 depth);
  // The element row of the shape: v:rect, v:roundrect, v:oval, v:shape (in a group or
  // under w:object as well).
  void OnVmlShapeStart(i32 elementRow);
  void OnVmlGroupStart();
  void OnVmlGroupChild();
  void OnVmlGroupEnd(u32 depth);
  void OnVmlShapeTypeStart();
  void OnVmlShapeTypeEnd(u32 depth);
  void OnVmlChild();
  void OnVmlShapeChild();
  void OnVmlImageData();
  // Readers of the attribute at the cursor for the current item; true when taken.
  bool ReadVmlCommonAttribute();
  bool ReadVmlStrokeAttribute();
  bool ReadVmlFillAttribute();
  bool ReadVmlCoordAttribute(i32 attributeRow);
  // The style attribute's declarations into the current item.
  void ParseVmlStyle(const std::u16string& style);
  // Width and height kept in right and bottom become the far edges when both are at
  // least 1; otherwise the item is dropped.
  static void SettleVmlSize(CFIShape& item);
  // Shape types by name for the whole import, and the items current when one began.
  std::vector<std::shared_ptr<CFIShape>> vmlShapeTypes;
  std::vector<CFIShape*> vmlShapeTypeStack;
  // The first shape type of each name: its place in vmlShapeTypes.
  std::map<u32, size_t> vmlShapeTypeByName;
  // The appearance a shape takes from the type it names; never its story or anchor.
  static void CopyShapeTypeAttributes(CFIShape& item, const CFIShape& type);
  // The type attribute of a v:shape ("#name") applied to the current item.
  void ApplyVmlShapeType(const std::u16string& reference);
  // Defaults, name check and size of the current item, then its handlers (no child
  // handler for a dropped item).
  void SettleVmlItem(ChildHandler child, EndHandler end);
  // v:image of a group: its attributes and children are the group item's.
  void OnVmlGroupImage();
  void ReadVmlFill();
  void ReadVmlStroke();
  void ReadVmlWrap();
  // A top-level item's name, registered once and without the export's id prefix.
  void RegisterVmlName(CFIShape& item);
  // end of VML

  // ---- embedded objects and OLE (objects.cpp, oleobjects.cpp)
  void OnObjectStart();
  void OnObjectChild();
  void ReadObjectEmbed();
  // A w:object or w:pict of a taken markup-compatibility branch.
  void OnAlternateContentObject() override;
  void OnOleObject();
  // end of embedded objects and OLE

  // ---- VML text boxes and signature lines (vmltextboxes.cpp, signaturelines.cpp)
  // v:textbox: topLevel for a child of w:pict or w:object, else of the current shape.
  void OnVmlTextBox(bool topLevel);
  void OnVmlTextBoxChild();
  void ParseVmlTextBoxInset(const std::u16string& inset);
  // o:signatureline or a15:signatureLine at the cursor, for the current item.
  void ReadSignatureLine();
  void OnSignatureLineExtension();
  // end of VML text boxes and signature lines
};

// ---- table import (tables.cpp): the property lists of table styles, rows and cells
// started with their bands and conditional parts, and a finished row's cell formats.
// The table alignment words of w:jc in tables and rows, sorted.
inline constexpr const char16_t* TableAlignmentTable[] = {u"center", u"end", u"left", u"right", u"start"};
inline constexpr u32 kTableAlignmentRows = 5;
// w:vAlign with a word it does not have.
constexpr u32 kCellAlignUnknown = 0xFFFFFFFF;
// w:hRule of w:trHeight: a missing one counts as atLeast, an unknown one as auto.
constexpr u32 kHeightRuleMissing = 0, kHeightRuleUnknown = 1;

// auto, or dxa or pct with a value above 0.
bool IsUsableWidth(const TableWidth& width);
// Band sizes are 0 (no banding) to 3.
u32 ClampBandSize(i32 size);
// Twips: the value for atLeast, 0 for auto, the negated value for exact.
i32 RowHeightOf(u32 rule, u32 value);

// Each applies a style's token list as the property handlers apply the elements; the
// borders go into the part's slot (12 the style's own and wholeTable). True when a
// border was set. A token that cannot be read ends the walk, what came before it stays.
bool ApplyTablePropList(const TableModel& table, TableProps& props, const TokenList& list, u32 slot);
void ApplyRowPropList(RowProps& props, const TokenList& list);
bool ApplyCellPropList(CellProps& props, const TokenList& list, u32 slot);

// w:tblStyle: a table style's formats, properties and wholeTable part; any other style
// is none.
void SetTableStyle(TableModel& table, u32 style);
void BeginRow(TableModel& table, u32 textLength);
// w:tblPrEx/w:tblLook of the current row.
void SetRowLook(TableModel& table, u32 look);
void BeginCell(TableModel& table, u32 textLength);

// Where a cell of the row being finished lies.
struct CellPlace {
  bool firstCell = false, lastCell = false, firstRow = false, lastRow = false;
};
// The border a side (a BorderSet slot: left, top, right or bottom) of the cell takes,
// the first given of: its own, its conditional parts' (outer or inside side by its
// place in the part), the row's (outer or inside), the style's wholeTable; null none.
const BorderSpec* ChooseCellBorder(const TableModel& table, const CellProps& props, u32 side, const CellPlace& at);
// The cell's 80-byte format from its properties, the row's and the chosen borders; a
// dark fill gives the cell's runs without a colour white text.
CellFormatRecord ResolveCellFormat(const TableModel& table, const CellProps& props, const CellPlace& at,
                                   const TableCell& cell);

// ---- run formats (runprops.cpp, runapply.cpp)
namespace flush_kind {
constexpr u32 kText = 0;
constexpr u32 kNone = 1;          // the character is stored without a flush
constexpr u32 kAlways = 2;        // written even when empty: marks, field runs, style records
constexpr u32 kPlaceholder = 3;   // a form-field placeholder
constexpr u32 kNoteReference = 4;
}  // namespace flush_kind
void InitRunFonts(RunFonts& fonts);
void CopyCharFormat(CharFormat& to, const CharFormat& from);
// Applies a run property token list; with toggle, the toggling on/off properties flip.
// A key the list cannot hold ends the walk, the tokens before it staying applied.
void ApplyRunProps(CharFormat& to, const TokenList& list, bool toggle);

// The default tab width without a settings part, twips.
inline constexpr u32 kDefaultTabWidth = 720;

// ---- paragraph properties: tab stops and whole-record operations of ParaFormat
// 1 <= position < 32767.
bool IsValidTabPosition(const TabStop& tab);
// Inserts in position order (replacing a stop at the same position); "clear" removes
// the stop at its position; "bar", unknown types and invalid positions change nothing.
void SetTabStop(ParaFormat& format, const TabStop& tab);
void CopyParaFormat(ParaFormat& to, const ParaFormat& from);
// Every field to its default but the style and the tab stops.
void ResetParaFormat(ParaFormat& format);
// A style record's 14 stops {kind, position} and packed leaders from a paragraph
// format's; all unused when nothing was written.
void CopyTabStopsToStyleRecord(u8* styleRecord, const ParagraphFormatRecord& format, bool anyWritten);

// ---- form fields (formfields.cpp)
// Appends ` w:name="value"`, a double quote in the value written as "&quot;" and an
// ampersand as "&amp;" where it would otherwise start a character reference, then
// U+0000 when end is set.
void AppendXmlAttribute(std::u16string& out, std::u16string_view name, std::u16string_view value, bool end);
// The attribute text of a kept form field of type 70, 71 or 83: one item per property
// ("w:element w:val=..."), each ended by U+0000.
void AppendFormFieldAttributeText(std::u16string& out, const FormFieldData& f, u32 type);

// Bits 1 to 4 of the field state flags: a form field's result tracking.
namespace form_state {
constexpr u32 kTracking = 0x2;            // positions follow deletions
constexpr u32 kPlaceholderWanted = 0x4;   // before the first result character
constexpr u32 kPlaceholderPresent = 0x8;  // at the result start
constexpr u32 kEndTrimmed = 0x10;
static_assert((kTracking | kPlaceholderWanted | kPlaceholderPresent | kEndTrimmed) ==
              field_state_flag::kResultTracking);
}  // namespace form_state
constexpr u8 kFormFieldFlagByte = 16;
constexpr u8 kFormFieldDisabled = 2;
constexpr u8 kDropDownFlagByte = 18;
constexpr u8 kFormFieldRunAttrB = 60;
constexpr u32 kPlaceholderWidth = 567;  // twips
constexpr char16_t kBoxChecked = 0x2612;
constexpr char16_t kBoxUnchecked = 0x2610;
constexpr char16_t kEnSpace = 0x2002;
// Caps the width of every placeholder of a finished block at maxWidth and at the room
// its cell (less the cell margins) or maxWidth leaves beside the paragraph's indents,
// never below minWidth; the run extensions are rewritten in place.
void LimitPlaceholderWidths(TBlock& block, u32 maxWidth, i32 minWidth);

}  // namespace qo
