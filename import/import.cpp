// The import object: construction defaults, destruction, the default tab stops, the
// user-name table and the initialisers of the working format records.
#include "import/import.h"

#include "foundation/errors.h"
#include "foundation/keywords.h"
#include "foundation/vocabulary/bookmarknames.h"
#include "platform/codepage.h"
#include "platform/syscolor.h"

namespace qo {

namespace {

constexpr i32 kColorWindowText = 8;  // COLOR_WINDOWTEXT
constexpr u32 kPresetTabWidth = 1134;
// One above the last usable position, so no real stop can be mistaken for an unused one.
constexpr u16 kUnusedTabPosition = 0x7FFF;
constexpr u32 kLastTabPosition = 32766;

// 14 stops at 1134 x k; the width's own tables, kept as data as the host keeps them.
constexpr DefaultTabTable MakePresetTable(u8 kind) {
  DefaultTabTable t{};
  for (u32 k = 0; k < kDefaultTabCount; ++k) {
    t[k] = DefaultTabStop{0, kind, static_cast<u16>(kPresetTabWidth * (k + 1))};
  }
  return t;
}
constexpr DefaultTabTable kPresetLeftTabs = MakePresetTable(1);
constexpr DefaultTabTable kPresetRightTabs = MakePresetTable(2);
static_assert(kPresetLeftTabs[kDefaultTabCount - 1].position == 15876);

}  // namespace

void InitShadingSpec(ShadingSpec& shading, u32 pattern, u32 colour, u32 fill) {
  shading = ShadingSpec{};
  shading.pattern = pattern;
  shading.colour = colour;
  shading.fill = fill;
}

void InitParaFormat(ParaFormat& format) {
  // The whole record is reset first; the borders and shading are set afterwards because their "not
  // given" values differ from plain defaults.
  format = ParaFormat{};
  InitBorderSet(format.borders, kBorderStyleNone);
  InitShadingSpec(format.shading, kShadingNil, kColorUnset, kColorUnset);
}

void InitCharFormat(CharFormat& format) {
  format = CharFormat{};
  InitShadingSpec(format.shading, kShadingNil, kColorUnset, kColorUnset);
}

CImport::CImport(HGLOBAL packageBlock, HANDLE fileHandle, const void* memory, u64* versionAndResult,
                 u8* settingsRecord, void* sixth)
    : file(fileHandle), bytes(memory), resultCell(versionAndResult), settings(settingsRecord), reserved(sixth) {
  // The block stays the caller's: it is attached as not owned, so destroying the import does not
  // free it.
  if (packageBlock) source.Attach(packageBlock, kGlobalNotOwned);
  capturedElementRow = -1;
  ResetAttributeCursor(attributeCursor);
  attributeCursor.namespaceRow = -3;
  attributeCursor.defaultNamespace = -3;
  InitBorderSet(workingBorders, kBorderStyleNone);
  windowTextColour = GetSysColor(kColorWindowText);
  windowTextColour2 = windowTextColour;
  codePages.fill(GetACP());
  importFlags |= import_flag::kAtConstruction;
  InitShadingSpec(pageBackground, kShadingSolid, kColorNoPage, kColorUnset);
  InitParaFormat(paraFormat);
  InitParaFormat(defaultParaFormat);
  InitCharFormat(charFormat);
  InitCharFormat(defaultCharFormat);
  InitCharFormat(markCharFormat);
  InitCharFormat(markOwnCharFormat);
  InitCharFormat(savedCharFormat);
  InitParagraphFormat(&pendingParagraphFormat, nullptr);
  defaultCellFormat = ImportDefaultCellFormat();
  blockContext.sectionFlags = kImportSectionFlags;
  blockContext.sectionFlags2 = kImportSectionFlags2;
  // The context holds plain pointers into this object's own members. They stay valid because the
  // import cannot be copied and the context is a member beside them.
  blockContext.sharedNames = &assembly.names;
  blockContext.editorNames = &editorNames;
  blockContext.userNames = &assembly.userNames;
  blockContext.commentTexts = &assembly.commentTexts;
  blockContext.cellTexts = &assembly.cellTexts;
  blockContext.objects = this;
  assembly.objectWriter = this;
  ResetFieldState();
  // At 720 twips the 14 stops run from 720 to 10080, and they hold until another width is set.
  SetDefaultTabStops(kDefaultTabWidth);
  InitCodePageBits(codePageState);
  fontSlotContext.fonts = &fontList;
  fontSlotContext.codePages = &codePageState;
  // Captures this, so the callback reads the story as it is at the time of the call, not as it is
  // during construction.
  fontSlotContext.lastStoryCharset = [this] { return LastStoryCharset(); };
  SelectFontForChar(1);
}

CImport::~CImport() = default;

void CImport::SetDefaultTabStops(u32 width) {
  defaultTabWidth = width;
  // The loop below would give the same stops for this width, the last at 15876; a change to one
  // path must keep the two equal.
  if (width == kPresetTabWidth) {
    defaultTabs = kPresetLeftTabs;
    defaultTabsRtl = kPresetRightTabs;
    return;
  }
  // Once set it stays set for the remaining stops. A width of 0 makes all 14 unused, which keeps
  // them from piling up at position 0.
  bool unused = width == 0;
  for (u32 k = 0; k < kDefaultTabCount; ++k) {
    // Multiplied in 64 bits, so a huge width cannot wrap round to a small position.
    const u64 position = static_cast<u64>(width) * (k + 1);
    // At width 3000 the tenth stop is 30000 and is kept; the eleventh would be 33000, so stops 11
    // to 14 are unused.
    if (position > kLastTabPosition) unused = true;
    if (unused) {
      defaultTabs[k] = DefaultTabStop{0, 1, kUnusedTabPosition};
      // Unused stops have kind 1 in both tables; only used right-to-left stops have kind 2.
      defaultTabsRtl[k] = DefaultTabStop{0, 1, kUnusedTabPosition};
    } else {
      defaultTabs[k] = DefaultTabStop{0, 1, static_cast<u16>(position)};
      defaultTabsRtl[k] = DefaultTabStop{0, 2, static_cast<u16>(position)};
    }
  }
}

u32 CImport::InternUserName(const std::u16string& name) {
  // Names that count as unknown share the answer 0 and never enter the user table.
  if (IsUnknownName(name)) return 0;
  return assembly.userNames.Intern(name);
}

void CImport::ShiftObjectsOnRangeDelete(u32 from, u32 to) {
  // The qualifier is needed: without it the name would find this member, which hides the free
  // function. The last argument tells that function whether the deletion is in the main story.
  qo::ShiftObjectsOnRangeDelete(assembly, from, to, storyKind == kStoryMain);
}

}  // namespace qo
