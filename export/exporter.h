// The export object CExport: all state of one ZV_Export call, and of the nested
// exporters that write text frames, grouped by the capability that owns it.
#pragma once

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "export/fieldwriter.h"
#include "export/fonts.h"
#include "export/hostsections.h"
#include "export/lists.h"
#include "export/markers.h"
#include "export/objects/records.h"
#include "export/objects/storedshapes.h"
#include "export/runs.h"
#include "export/sdttokens.h"
#include "export/sections.h"
#include "export/styles.h"
#include "export/tablemodel.h"
#include "foundation/buffers.h"
#include "foundation/protection/protection.h"
#include "foundation/stringtable.h"
#include "foundation/vocabulary/formfielddata.h"
#include "hostdoc/blockreader.h"
#include "hostdoc/customprops.h"
#include "markup/dates.h"
#include "markup/domtree.h"
#include "markup/package/package.h"
#include "markup/package/uri.h"
#include "platform/winapi.h"

namespace qo {

// Exporter flags.
constexpr u32 kExportToHandle = 0x8;
constexpr u32 kExportEvenHeaders = 0x400;
constexpr u32 kExportPermissionWritten = 0x1000;  // an editable range was written
constexpr u32 kExportTrackedChanges = 0x2000;
constexpr u32 kExportSuppressChars = 0x4000;
constexpr u32 kExportNoSectionList = 0x8000;
constexpr u32 kExportFieldOpen = 0x10000;  // a field's begin is written, its end due
constexpr u32 kExportTableSplit = 0x100;
constexpr u32 kExportCellOpen = 0x40000;
constexpr u32 kExportStoredSdtOpen = 0x80000;
constexpr u32 kExportStoredSdtToBlockEnd = 0x100000;  // the open control's runs reach the block end
constexpr u32 kExportStoredSdtContinues = 0x200000;
constexpr u32 kExportPlaceholderBlanks = 0x400000;
constexpr u32 kExportShapeTypeWritten = 0x20000;  // the picture shape type is in the package
constexpr u32 kExportInheritedFlags = 0x20200;  // the bits a nested exporter takes over

// propertyFlags; the bits 0x1 to 0x20 are those of propertyStrings' indexes 0 to 5.
constexpr u32 kPropertyCreated = 0x1;
constexpr u32 kPropertyModified = 0x2;
constexpr u32 kPropertyCreator = 0x4;
constexpr u32 kPropertySubject = 0x8;
constexpr u32 kPropertyApplication = 0x10;
constexpr u32 kPropertyKeywords = 0x20;
constexpr u32 kPropertyTitle = 0x40;
constexpr u32 kPropertyHyperlinkBase = 0x80;
constexpr u32 kPropertyAppRequested = 0x300;  // the host asks for the part without values
constexpr u32 kPropertyCustom = 0x400;
constexpr u32 kPropertyCustomRequested = 0x2000;  // the host asks for the part without items
constexpr u32 kPropertyIndexCreator = 2;
constexpr u32 kPropertyIndexSubject = 3;
constexpr u32 kPropertyIndexApplication = 4;
constexpr u32 kPropertyIndexKeywords = 5;

constexpr u32 kDefaultTabStop = 1134;
constexpr u32 kDefaultPageWidth = 12240;
constexpr u32 kDefaultPageHeight = 15840;
constexpr i32 kDefaultMarginLeft = 1800;
constexpr i32 kDefaultMarginTop = 1440;
constexpr i32 kDefaultMarginRight = 1800;
constexpr i32 kDefaultMarginBottom = 1440;
// Story kinds of the export (storyKind); named apart from the host story builder's.
constexpr u32 kExportStoryMain = 0;
constexpr u32 kExportStoryFootnotes = 1;
constexpr u32 kExportStoryHeaderFooter = 2;

class CExport {
 public:
  CExport(HGLOBAL hostDocument, HANDLE outputHandle, HGLOBAL* resultBlock, FilterSettings* settings, u32* sizeOut);
  CExport(CExport* parent, CEFrame* frame, u32 storySelector);
  ~CExport();
  CExport(const CExport&) = delete;
  CExport& operator=(const CExport&) = delete;

  // Driver and host document (export/driver.cpp).
  void Export();
  void CreateMainDocumentPart();
  void OpenHostDocument();
  void ReadSettingsProperties();
  void LoadProtection();
  void LoadDocumentData();
  std::shared_ptr<CZelDomTree> CreatePart(const char16_t* partName, u32 contentType,
                                          std::shared_ptr<CZelPackageRelation>* relOut);
  void ResetStream(wchar_t fill);

  // Sections, headers and footers (export/sectionwriter.cpp, export/headerfooter.cpp).
  void BuildSections();
  u32 WriteSectionProperties(DomNode* parent, u32 sectionNumber);
  void WritePageBorders(DomNode* sectPr, const ExportSection& s);
  void MoveSectionBreak(u32 entryIndex, u32 position);
  void WriteHeaderFooterParts();

  // Story writer (export/story.cpp).
  void WriteDocumentPart(DomNode* element, u32 objectList);
  void BeginStory(const u8* firstBlock, u32 blockCount, const u8* docRecord, const std::vector<std::u16string>* userNames);
  void EndStory(DomNode* element);
  void WriteStory(DomNode* parent, u32 objectList, u32 sectionNumber, u32 slotIndex);
  u32 MapStyleNumber(u32 n) const;
  // The block-level range markers due at the position, written into parent.
  void WriteDueBlockMarkers(DomNode* parent);
  // Whether the next block's first run belongs to the field (the current one for 0).
  bool IsFieldContinued(const CBlockReader* next, u32 fieldId) const;
  // StoryState::position from the block position of the next character.
  void SyncStoryPosition();

  // Story set-up and range collection (export/storysetup.cpp, export/storyranges.cpp).
  CBlockReader* BuildStoryMarkers(StoryState& story, const u8* firstBlock, u32 count, const u8* docRecordView,
                                  const std::vector<std::u16string>* names);
  void CollectComments(StoryState& story);
  void CollectNamedPositions(StoryState& story);
  u32 InternCommentAuthor(std::u16string name);
  // Range markers (export/markers.cpp).
  void WriteBookmarkField(DomNode* parent, const u8* entry);
  bool WriteCommentRangeStart(RangeMarker& marker, DomNode* parent);

  // Fields (export/fieldwriter.cpp).
  void CollectFields();
  void WriteField(DomNode* parent, bool placeholder);
  void WriteFieldEnd(DomNode* parent);
  DomNode* WriteFieldBegin(DomNode* parent, int mode);
  void WriteFieldSeparate(DomNode* parent);
  bool WriteInstrText(DomNode* parent, const std::u16string& text);
  void WriteHyperlinkField(DomNode* parent, const u8* entry);
  void WritePageField(DomNode* parent, const u8* entry);
  void WriteNumPagesField(DomNode* parent, const u8* entry);
  void WriteInstructionField(DomNode* parent, const u8* entry);
  void WriteFieldCode(DomNode* parent, FieldRecord& record);
  bool AnalyseFieldCode(FieldRecord& record);
  // Link targets, field text and note blocks (export/linktargets.cpp, export/noteblocks.cpp).
  u32 MakeRelativeTarget(std::u16string& target, u32 options);
  u32 CollectFieldText(u32 fieldId, std::u16string& text);
  const u8* PrepareNoteBlock(const u8* recordBlock, u32 size);
  const u8* MakeEmptyNoteBlock();
  // Table of contents (export/toc.cpp).
  bool WriteTocSdt(RangeMarker& marker, DomNode* parent);
  bool WriteTocField(RangeMarker& marker, DomNode* parent);
  bool WriteTocPageRef(RangeMarker& marker, DomNode* parent);
  bool WriteTocFieldEnd(RangeMarker& marker, DomNode* parent);
  bool CloseTocSdt();
  // Form fields (export/formfieldprops.cpp, export/legacyforms.cpp).
  bool WriteFormFieldData(DomNode* fldChar);
  bool WriteFormField(DomNode* parent);
  void WriteFormTextDefaultResult(DomNode* parent);
  void WriteCheckBoxField(const u8* entry, DomNode* parent);
  void WriteDropDownField(const u8* entry, bool placeholder, DomNode* parent);
  void WriteTextInputField(bool placeholder, DomNode* parent);
  void WriteDateFormField(const u8* entry, bool placeholder, DomNode* parent);
  bool WriteFormTextField(const char16_t* begin, const char16_t* end, DomNode* parent);
  bool WriteFormCheckBoxField(const char16_t* begin, const char16_t* end, DomNode* parent);
  bool WriteFormDropDownField(const char16_t* begin, const char16_t* end, DomNode* parent);
  // Content controls made from host controls; leaves a record it cannot place as it is.
  void ConvertControlToSdt(FieldRecord& record);

  // Runs and revisions (export/runs.cpp).
  void BuildRunList();
  DomNode* BeginRun(DomNode* container);
  DomNode* AppendRevisionElement(DomNode* parent, u32 elementRow, u32 author, u64 time);
  u32 WriteTextElement(DomNode* container, std::u16string& text, DomNode** runOut);
  u32 AuthorNumber(const CBlockReader& reader, u32 nameIndex);

  // The colour text of colour attributes (export/properties.cpp).
  std::u16string FormatColor(u32 colour, bool withHash = false);

  // Fonts (export/fonts.cpp).
  u32 AddFont(const std::u16string& name, u8 pitchAndFamily, u8 charset, bool keepPitch);
  u32 FindOrAddFont(const u8* descriptor, bool keepPitch);
  u32 CollectFonts(const std::u16string& name, const u8* descriptor);
  u32 FindFontByName(const std::u16string& name, bool* aliasHit);
  void MapFontName(const std::u16string& name, u32 index);
  void RegisterBlockFonts();
  u32 FindFontForFormat(const u8* hostCharFormat, const u8* extension);
  void WriteFontTablePart();

  // Settings and document protection (export/settings.cpp, export/protection.cpp).
  void WriteSettingsPart();
  void WriteDocumentProtection(DomNode* settingsElement, bool fromRecord);

  // Core, application and custom property parts (export/propertyparts.cpp).
  void WriteCorePropertiesPart();
  void WriteAppPropertiesPart();
  void WriteCustomPropertiesPart();

  // The footnotes and comments parts (export/footnotes.cpp, export/comments.cpp).
  void WriteFootnotesPart();
  // Writes the comments whose range start the main text wrote, then clears the comments.
  void WriteCommentParts();

  // Lists and the numbering part (export/lists.cpp, export/numberingpart.cpp).
  void RegisterListParagraph();
  void ResetListCounters();
  void ResetListTexts();
  void WriteNumberingPart();
  void WriteNumberingLevel(DomNode* parent, const ListLevel& level, const LevelText& text,
                           const ListDefinition& definition);

  // Table model (export/tablemodel.cpp).
  void LoadBlockTables();
  void ResetTables(bool full);
  void ReserveTables(u32 n, bool reset);

  // Table writing (export/tablewriter.cpp) and the story writer's paragraphs around
  // tables (export/story.cpp).
  void OpenTables();
  u32 AdvanceTableCell();
  void WriteTableProperties();
  void WriteTableRow();
  void WriteTableCell();
  bool ReadRowRevision();
  // Closes the tables still open at a block's end, each cell with a paragraph.
  void CloseOpenTables();
  // The open cell's width less its side margins (the borders included).
  i32 CellTextWidth() const;
  void WriteSizedParagraph(DomNode* parent, DomNode** pOut, DomNode** pPrOut, i32 runHeight, i32 styleHeight);
  void WriteStyledEmptyParagraph(DomNode* parent);

  // ---- objects-collect (export/collectobjects.cpp, export/objectparts.cpp)
  void CollectObjects();
  void CollectBlockObjects(const u8* firstBlock, u32 count, ObjectList& characterList, ObjectList* paragraphList,
                           u32 kind, bool nested, const u8* items, u32 itemCount);
  void CollectStoryObjects(const CBlockReader* block, ObjectList& list, u32 firstIndex, u32 sectionNumber, u32 kind,
                           i32 slot, u32 tableKind, bool nested, const u8* items, u32 itemCount);
  // One line per collected record of each list, for tests.
  std::string DescribeObjectLists() const;
  // The picture steps for a picture record within [picture, picture + available), or
  // none (null): the media part, or the external target, and the relationship number.
  void CollectPicture(CEObject& record, const u8* picture, u32 available, bool copyBytes);
  // The custom XML part of a chart's or barcode's data.
  void WriteObjectDataPart(CEObject& record, const u8* data, u32 size);
  // folder + base + the number in at least four digits + "." + extension.
  std::u16string NumberedPartName(std::u16string_view folder, std::u16string_view base, u32 number,
                                  std::u16string_view extension);
  // Exporter flag: some collected object carries a stacking value.
  static constexpr u32 kObjectStackingFlag = 0x200;
  // end of objects-collect
  // ---- objects-offsets (export/hostextent.cpp, export/pageitems.cpp)
  void PrepareDocumentFrame(const u8* items, u32 count);
  i32 QueryHostTextExtent(const u8* block, i32 width);
  // The offsets of the items of a header or footer slot whose story starts at block.
  void HeaderFooterItemOffsets(const ExportSection& section, u32 slot, const u8* block, i32& xOffset,
                               i32& yOffset);
  // A document-level item's placement from its tail's placement words.
  void PlacePageItem(CEObjectHead& head);
  void NumberObjects();
  // end of objects-offsets
  // ---- objects-write (export/storyobjects.cpp, export/drawings.cpp)
  // The list of story list n (the frame's lists in a nested exporter).
  ObjectList& CharacterObjectList(u32 n);
  ObjectList& ParagraphObjectList(u32 n);
  u32 WriteObject(DomNode* parent, u32 storyList, bool fromParagraphList);
  void SkipStoryObject(u32 storyList);
  void ClearStoryObjects();
  bool WritePictureDrawing(DomNode* parent, CEObject& record);
  void WriteObjectExtension(const CEObject& record, DomNode* parent, u32 uriIndex, bool withData, bool withPicture);
  // The same a:ext in an extension list the caller made.
  void WriteObjectExtensionEntry(const CEObject& record, DomNode* extensionList, u32 uriIndex, bool withData,
                                 bool withPicture);
  // The story writer's side: the story's records are those of its section and slot.
  bool IsStoryObject(const CEObjectHead* record) const;
  // The story position of the character at position (paragraph-list anchors count so).
  u32 ObjectAnchorPosition() const;
  // Writes the story's paragraph-list records anchored at or before upTo into parent;
  // nextObjectPosition becomes the next one's anchor when it is not after lastInside.
  void WriteParagraphObjects(DomNode* parent, u32 upTo, u32 lastInside);
  // At an object mark: writes, or with skip passes, the story's next character record.
  void TakeCharacterObject(DomNode* container, bool skip);
  // At the story's end: the cursors pass the story's records not reached.
  void PassStoryObjects();
  // Main text: the document frame goes into the first paragraph, once.
  void WriteDocumentFrameOnce(DomNode* paragraph);
  u32 storyObjectList = 0;
  u32 storyObjectSection = 0;
  i32 storyObjectSlot = -1;
  i64 nextObjectPosition = -1;
  // end of objects-write
  // ---- ole-objects: embeddings, previews and w:object (export/oleobjects.cpp)
  // Makes the preview and embedding parts and files the record (appended at a
  // character, else sorted in); false only for missing arguments.
  bool WriteOleEmbedding(ObjectPtr record, const u8* storage, u32 storageSize, ObjectList& list, u32 firstIndex);
  bool WriteOleObject(DomNode* parent, CEOleObject& record);
  void WriteErrorTextBox(DomNode* parent, CEObjectHead& record, const std::u16string& message);
  // end of ole-objects
  // ---- vml-shapes: the style text and the shapes every VML object shares (export/vmlshapes.cpp)
  // Lengths in twips.
  void BuildVmlStyle(std::u16string& out, const CEObjectHead& record, i32 width, i32 height, i32 x, i32 y,
                     u32 anchorKind, bool isFrame);
  // The v:textbox of a new text-frame shape; null only for missing arguments.
  DomNode* WriteTextFrameShape(DomNode* parent, CEObjectHead& record, u32 fillColor, u32 strokeWeight,
                               u32 strokeColor, u32 doubleLine);
  // The picture shape type, once per export.
  bool WritePictureShapeType(DomNode* parent);
  // end of vml-shapes
  // ---- text-frames: frame documents and their stories (export/textframes.cpp)
  bool ReadFrameDocumentData(CEFrame& frame);
  bool WriteTextFrameContent(DomNode* textBox, CEFrame& record, u32 storySelector);
  bool WriteDocumentFrame(DomNode* paragraph);
  // A nested exporter's frame story into element (w:txbxContent).
  void WriteFrameStory(DomNode* element, u32 storySelector);
  // end of text-frames
  // ---- signature-lines (export/signaturelines.cpp)
  bool WriteSignatureLine(DomNode* parent, CEObject& record);
  // end of signature-lines
  // ---- stored-markup: drawings written as their stored shapes (export/storedmarkup.cpp)
  // The drawing's stored document and its shape, group or canvas; false when the record
  // has none or it does not load in its form.
  bool LoadStoredShapeMarkup(const CEObject& record, StoredShapeMarkup& out);
  // Fills graphicData with the stored element and the object extension; false when the
  // copy breaks the allow-list.
  bool WriteStoredShape(const CEObject& record, DomNode* graphicData, const dom::Node& stored,
                        StoredShapeKind kind, const ExtentOverride* extent);
  // end of stored-markup

  // Group 1: entry and output.
  CGlobalMem hostDocument;
  HANDLE outputHandle = INVALID_HANDLE_VALUE;
  HGLOBAL* resultBlock = nullptr;
  FilterSettings* settings = nullptr;
  u32* sizeOut = nullptr;
  CExport* parent = nullptr;
  CExport* root = nullptr;
  CEFrame* frame = nullptr;
  u32 flags = 0;
  u32 windowColor = 0;
  u32 windowTextColor = 0;
  CGlobalMem packageBlock;
  u32 packageSize = 0;
  HGLOBAL handedOut = nullptr;  // the block stored through resultBlock
  std::wostringstream numberStream;
  std::ios_base::fmtflags streamFlags{};
  std::streamsize streamPrecision = 0;
  std::streamsize streamWidth = 0;

  // Group 2: package and host document.
  std::shared_ptr<CZelPackage> package;
  std::shared_ptr<CZelPackagePart> documentPart;
  std::shared_ptr<CZelDomTree> documentTree;
  const u8* header = nullptr;
  const u8* documentEnd = nullptr;  // every read of the host document stays below it
  u16 version = 0;
  u16 blockCount = 0;
  u32 firstBlockOffset = 0;
  u16 objectRecordCount = 0;
  u32 objectRecordOffset = 0;
  HWND hostWindow = nullptr;
  void* deviceContext = nullptr;
  u32 settingsFlags = 0;
  u32 protectionFlags = 0;
  CBlockReader firstBlockReader;
  const u8* docRecord = nullptr;  // the record's fixed part
  u32 docRecordSize = 0;
  std::array<u8, 48> docFixedPart{};
  const u8* noteSettings = nullptr;
  u32 pageWidth = 0;
  u32 pageHeight = 0;
  i32 marginLeft = 0;
  i32 marginTop = 0;
  i32 marginRight = 0;
  i32 marginBottom = 0;
  u32 pageColor = 0x80000000;
  std::vector<HostSection> hostSections;
  u32 hostSectionCount = 0;
  std::vector<std::u16string> userNames;
  u32 rangeCount = 0;
  u32 defaultTabStop = kDefaultTabStop;
  std::u16string basePath;
  UriRecord baseUri{};
  std::u16string title;
  std::u16string hyperlinkBase;
  std::array<std::u16string, 6> propertyStrings;
  W3CDTFDate created;
  W3CDTFDate modified;
  std::vector<CustomProperty> customProperties;
  u32 propertyFlags = 0;
  std::vector<const u8*> footnoteRecords;
  u32 footnoteCount = 0;
  u32 userLcid = 0;
  u16 userLanguage = 0;
  // The note anchors rewritten in the main story's text (block index, first and last
  // 1-based positions); applied to every reader's own copy of the text.
  struct NoteAnchor {
    u32 block;
    u32 first;
    u32 last;
  };
  std::vector<NoteAnchor> noteAnchors;

  // Group 2b: objects. objectNames to customXmlCounter and objectZCounter are read
  // on the root.
  CStringTable objectNames;
  u32 objectNameCounter = 0;
  CStringTable objectDescriptions;
  u32 imageCounter = 0;
  u32 customXmlCounter = 0;
  u32 oleCounter = 0;
  u32 objectZCounter = 1000000;
  u32 frameZCounter = 1;
  ShapeIdMap shapeIdMap;  // root; the ids of one stored object's copied shapes
  CEFrame documentFrame;
  std::array<ObjectList, kObjectListCount> characterObjects;
  std::array<ObjectList, kObjectListCount> paragraphObjects;
  std::array<u32, kObjectListCount> characterCursor{};
  std::array<u32, kObjectListCount> paragraphCursor{};
  // Buffers the media parts own (placeholders, the default picture); they live until
  // the package is saved.
  std::vector<CByteBuffer> ownedMedia;

  // Group 3: sections.
  std::vector<ExportSection> sections;
  u32 sectionCount = 0;
  u32 currentSectionNumber = 0;

  // Group 4: story and run state.
  u32 storyKind = kExportStoryMain;
  std::unique_ptr<CBlockList> storyBlocks;
  CBlockReader* blockReader = nullptr;
  u32 storyPosition = 0;
  u32 position = 0;
  u32 paragraphStart = 0;
  u32 paragraphEnd = 0;
  u32 paragraphFormatIndex = 0;
  u32 paragraphStyleNumber = 0;
  u32 lastFormatIndex = 0;
  u32 currentStyle = 0;
  u32 runEnd = 0;
  u32 runIndex = 0;
  ExportRun currentRun;
  std::vector<ExportRun> runs;
  u32 skipBreakPosition = 0;
  DomNode* currentParent = nullptr;
  u32 markupId = 0;  // root
  CStringTable authors;  // root
  std::array<u8, 130> currentCharFormat{};
  u32 noteNumber = 0;
  std::u16string pendingText;
  // The section cursor of the main text.
  std::vector<std::array<u16, 3>> sectionEntries;  // host section number, start, end
  u32 sectionEntryIndex = 0;
  u32 nextSectionStart = 0;
  u32 sectionEnd = 0;
  u32 sectionCursor = 0;  // 1-based ExportSection; 0 before the first
  u32 previousEntrySection = 0;
  DomNode* container = nullptr;  // receives the runs of the paragraph
  bool blankForNext = false;     // a surrogate pair was cut by a run end
  bool inLastParagraph = false;  // the block's last written paragraph

  // Group 5: fonts.
  FontService* fonts = nullptr;  // root; the system's unless a test gives its own
  FontTable fontTable;           // root
  std::vector<u32> blockFontIndexes;
  u32 symbolFontIndex = 0;

  // Group 6: styles, run and paragraph properties (export/styles.cpp, runprops.cpp,
  // paraprops.cpp). Without a style argument the writers compare with the current
  // paragraph's style and the current run's character style.
  u32 WriteRunProperties(DomNode* rPr, const u8* descriptor, const StyleTableEntry* styleRecord = nullptr,
                         const StyleTableEntry* compareStyle = nullptr);
  u32 WriteParagraphProperties(DomNode* pPr, i32 styleHeight, const StyleTableEntry* compareStyle = nullptr);
  void WriteShading(DomNode* parent, u32 colour);
  void WriteRunSize(DomNode* element, i32 height);
  // The root's tag for a language; null when none can be formed.
  const std::u16string* WriteLanguage(u16 lcid);
  RunAttributes CurrentRunAttributes() const;
  u32 RunFontIndex(const u8* descriptor);
  // Builds paragraphFormat and its colours from the block's format (1-based index).
  void LoadParagraphFormat(u32 index);
  i32 AvailableTabWidth() const;
  const u8* LoadStyleTable(const u8* records, u32 count, const u8* end);
  void WriteStylesPart();
  void MakeStyleNamesUnique(StyleTableEntry& entry);
  void NameStyle(u32 index, std::vector<u32>& holderOf);
  u32 FindStyleByNameId(u32 nameId, u32 except = 0) const;
  u32 FindStyleByIdId(u32 idId, u32 except = 0) const;
  const StyleTableEntry* StyleEntry(u32 number) const;  // 1-based; null for 0 or beyond
  std::u16string_view StyleId(const StyleTableEntry& entry) const;

  std::vector<StyleTableEntry> styleTable;
  std::vector<u32> styleFold;  // per style number + 1: the entry it is written as
  u32 defaultStyleIndex = 0;
  u32 normalStyleIndex = 0;
  u32 footnoteTextStyleIndex = 0;
  u32 footnoteNumberStyleIndex = 0;
  CStringTable styleNames;  // root
  CStringTable styleIds;    // root
  std::array<u8, para_format_record::kSize> paragraphFormat{};
  u32 paragraphBorderColour = 0xFF000000;
  u32 paragraphShading = 0xFF000000;
  u32 paragraphNumId = 0;
  u32 paragraphListLevel = 0;
  struct LanguageTag {
    std::u16string tag;
    u16 lcid;
  };
  std::vector<LanguageTag> languageTags;  // root
  u32 lastLanguageTag = 0;                // root
  std::vector<u32> tabScratch;            // kept between paragraphs so that none allocates

  // Lists: definitions, instances and texts on the root, the rest per exporter.
  std::vector<ListDefinition> listDefinitions;  // root
  std::vector<ListInstance> listInstances;      // root
  CStringTable listTexts;                       // root; id 1 is "."
  ListCounters listCounters{};
  u32 styleListCount = 0;
  ListRequest listRequest;
  // The name list of the story that asks: the block's names, or userNames for styles.
  const std::vector<std::u16string>* listNames = nullptr;

  // Group 7: tables of the current block.
  std::vector<std::shared_ptr<exp::CETable>> tables;  // slot 0 the root record; only grows
  u32 tablesInUse = 0;
  std::vector<exp::CETable*> openTables;  // by nesting level
  std::vector<u32> cellFormatMap;
  exp::CETable* rootTable = nullptr;
  exp::CETable* currentTable = nullptr;
  u32 tableLevel = 0;
  u32 nextTableStart = 0;
  u32 cellEnd = 0;
  // The w:tbl open at each nesting level. The host keeps a table's rows as tables of
  // their own that adjoin one another; they are written as one w:tbl over the union of
  // their grids, with the first one's table properties.
  struct TableRun {
    exp::CETable* head = nullptr;
    exp::CETable* last = nullptr;
    std::vector<u32> grid;
  };
  std::vector<TableRun> tableRuns;  // only grows

  // Fields of the current block (export/fieldwriter.cpp).
  std::vector<FieldRecord> fieldRecords;
  u32 nextFieldRecord = 0;
  u32 currentFieldId = 0;
  u8 currentFieldKind = 0;
  u8 currentFieldFlags = 0;  // kFieldDisabled
  u32 currentFieldCode = 0;
  std::unique_ptr<FormFieldData> formField;  // released by WriteFieldEnd
  u32 emptyDropDownCounter = 0;              // root: the number of "ZVDDEmpty" names

  // Group 7: range markers, comments and notes.
  std::unique_ptr<StoryState> storyState;
  StoryState* markerList = nullptr;  // the same record, as the marker writer sees it
  CStringTable bookmarkNames;        // root
  u32 bookmarkNameCounter = 0;       // root
  u32 fieldBookmarkId = 0;
  CStringTable editorNames;  // root
  std::vector<exp::CommentRecord> commentRecords;  // root
  std::vector<RangeMarker> commentMarkers;    // root; pairs, sized before they are linked
  CStringTable commentAuthors;                // root
  CStringTable commentNames;                  // root
  u32 commentParaIdCounter = 0;               // root
  std::vector<RangeMarker*> startedComments;
  CByteBuffer noteBuffer;

  // Stored content controls: the pending or open control and its filtered properties
  // (export/storedsdt.cpp rebuilds them, export/sdtfilter.cpp encodes them).
  DomNode* sdtNode = nullptr;
  DomNode* sdtContentNode = nullptr;
  u32 sdtScope = 0;
  u32 sdtDefaultNs = 0;
  u32 sdtType = 0xFFFFFFFF;
  SdtTokenStream sdtTokens;
  const u16* sdtCursor = nullptr;
  u32 sdtFieldId = 0;
  u32 sdtNextRecord = 0;
  u32 sdtDepth = 0;
  u32 sdtStart = 0;
  u32 sdtEnd = 0;
  // True when sdtTokens holds the control; false writes the control's content bare.
  bool EncodeStoredSdt(u32 reserved, const FieldRecord& record);

  // Stored content controls placed and rebuilt (export/storedsdt.cpp). Scopes are the
  // field codes 100 cell, 101 run, 102 block (paragraphs and tables) and 103 row.
  void InitStoredSdtState();
  // Takes the block's next stored control (all of them again at a block start); false
  // when a control carried over from the previous block must be closed now.
  bool FindNextStoredSdt(bool blockStart);
  void ResetStoredSdt();
  // Moves currentParent or container out of the open control, then ResetStoredSdt.
  void CloseStoredSdt();
  // Opens a block control due before the paragraph under currentParent.
  void BeginStoredSdtBlock();
  bool IsStoredSdtRunDue();
  // Rebuilds the w:sdt under parent and returns its w:sdtContent; null when it cannot.
  DomNode* OpenStoredSdt(DomNode* parent);
  bool IsStoredSdtRunEnd() const;
  bool IsStoredSdtRunPassed() const;
  bool IsStoredSdtBlockEnd() const;
  // A control of the scope is open; one is due at the position and depth.
  bool IsStoredSdtOpen(u32 scope) const;
  bool IsStoredSdtDue(u32 scope, u32 depth) const;
  // Appends the elements of sdtTokens from sdtCursor under parent; the first one made
  // (the w:sdt) through first. False, with nothing added, for a damaged stream.
  bool ReplaySdtTokens(DomNode* parent, DomNode** first);
  // The search's placement from the control's run positions, its level and depth; the
  // writers' exit from an open control; a pending control given up.
  void PlaceStoredSdt(u32 start, u32 end, bool reachesBlockEnd);
  void LeaveStoredSdt();
  void DropStoredSdt();
  // Document protection from the caller's settings (export/protection.cpp).
  ProtectionInfo protection;
  bool protectionEnforced = false;
  bool protectionUnenforced = false;

 private:
  void InitMembers();
  void WriteStoryBlock(DomNode* parent, u32 objectList, bool lastBlock);
  void WriteParagraph(DomNode* parent, bool lastBlock, u32 index);
  void ChangeRun();
  void Flush(DomNode* container, DomNode** runOut);
  void ApplyNoteAnchors(CBlockList& list);
};

// Allocates a top-level exporter for the five arguments of ZV_Export.
CExport* CreateExporter(HGLOBAL hostDocument, HANDLE outputHandle, HGLOBAL* resultBlock, FilterSettings* settings,
                        u32* sizeOut);

// A new child element in the namespace of that row; raises the write error when none can be made.
DomNode* AppendElementNs(DomNode* parent, u32 elementRow, u32 namespaceRow);

// A size at a scale in percent (0 and 100 leave it), clamped to i32.
i32 ScaledObjectSize(i32 size, u16 scale);
// a + b, clamped to i32.
i32 AddClamped(i64 a, i64 b);

// The pieces of text between TABs, padded with empty pieces to at least four.
void SplitAtTabs(const std::u16string& text, std::vector<std::u16string>& fields);

// Whether runs may stand in the element (w:p, w:ins, w:del, w:hyperlink, w:fldSimple,
// w:moveFrom, w:moveTo, w:smartTag); fallback for w:customXml and w:sdtContent.
bool CanContainRun(u32 elementRow, bool fallback);

// The 15 namespace rows every story part declares besides w, and their ignorable list.
void BuildRootNamespaces(std::vector<u32>& list);
extern const char16_t kRootIgnorable[];

}  // namespace qo
