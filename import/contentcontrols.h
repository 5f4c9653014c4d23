// The records of a story's content controls (w:sdt), made in the pre-scan and found
// again by element ordinal in the content pass, and the decision of what each becomes.
#pragma once

#include <queue>
#include <string>
#include <vector>

#include "foundation/vocabulary/controlwords.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/winapi.h"

namespace qo {

// Levels of a control: what its w:sdtContent holds.
namespace control_level {
constexpr u32 kCell = 0;   // w:tc
constexpr u32 kRun = 1;    // paragraph content
constexpr u32 kBlock = 2;  // paragraphs and tables
constexpr u32 kRow = 3;    // w:tr
}  // namespace control_level

// The field types of the four levels, SDTCELL to SDTROW, are 100 + level.
constexpr u32 kControlFieldTypeBase = 100;

// What a control becomes.
namespace control_mode {
constexpr u32 kUndecided = 0;  // also: an enclosing control whose inner one became a form field
constexpr u32 kKept = 1;
constexpr u32 kFormField = 2;
constexpr u32 kInsideKept = 3;
constexpr u32 kInsideFormField = 4;
constexpr u32 kDropped = 5;
}  // namespace control_mode

// The capture kind of the content pass.
namespace control_capture {
constexpr u32 kNone = 0;
constexpr u32 kKept = 1;
constexpr u32 kFormField = 2;
}  // namespace control_capture

constexpr u32 kNoControl = 0xFFFFFFFF;
constexpr i32 kControlNoInteger = static_cast<i32>(0x80000000u);
constexpr u32 kControlNone = 0xFFFFFFFF;
constexpr u32 kControlNoTheme = 14;
constexpr u32 kControlColourUnset = 0xFF000000;

struct ControlListItem {
  std::u16string displayText;
  std::u16string value;
};

struct ContentControlRecord {
  u32 parent = kNoControl;  // the enclosing control's index in the story's list
  u32 type = ElementRow(u"richText");
  u32 level = control_level::kBlock;
  u32 fieldType = kControlFieldTypeBase + control_level::kBlock;
  u32 depth = 1;  // 1 outermost
  u32 sequence = 0;
  u32 ordinal = 0;  // of the w:sdt
  u32 mode = control_mode::kUndecided;
  i32 gallery = -1;
  std::u16string galleryText, category;
  u8 documentPartUnique = 0;
  u8 active = 1;
  u8 formFieldCapable = 0;
  u8 textType = 0;
  u8 decided = 0;
  std::u16string alias, tag;
  i32 id = kControlNoInteger;
  u32 lock = kControlNone;  // a row of ControlLockWords
  std::u16string placeholderPart;
  u8 temporary = 0, showingPlaceholder = 0, webExtensionCreated = 0, webExtensionLinked = 0, multiLine = 0;
  std::u16string prefixMappings, xpath, storeItemId, storeItemChecksum;
  i32 label = kControlNoInteger;
  u32 tabIndex = kControlNone;
  u32 colour = kControlColourUnset, themeColour = kControlNoTheme, themeShade = kControlNone,
      themeTint = kControlNone;
  u32 appearance = kControlNone;  // a row of ControlAppearanceWords
  std::vector<ControlListItem> listItems;
  std::u16string lastValue;
  std::u16string checkedFont, uncheckedFont;
  u32 checkedChar = 0, uncheckedChar = 0;
  u8 checked = 0;
  std::u16string fullDate, dateFormat;
  u32 calendar = kControlNone;  // a row of ControlCalendarWords
  // The tree, for the decision: the first child and the next sibling.
  u32 firstChild = kNoControl, lastChild = kNoControl, nextSibling = kNoControl;
  u8 open = 1;  // until its w:sdt ends in the pre-scan
};

// Words of the properties, sorted; a property holds the row of its word.
inline constexpr const char16_t* ControlGalleryWords[] = {
    u"AutoText",     u"Bibliographies",
    u"Cover Pages",  u"Equations",
    u"Footers",      u"Headers",
    u"Page Numbers", u"Page Numbers (Bottom of Page)",
    u"Page Numbers (Margins)", u"Page Numbers (Top of Page)",
    u"Table of Contents", u"Tables",
    u"Text Boxes",   u"Watermarks"};
inline constexpr u32 kControlGalleryRows = 14;
inline constexpr i32 kGalleryTableOfContents = 10;
inline constexpr const auto& ControlCalendarWords = CalendarTypeTable;
inline constexpr u32 kControlCalendarRows = kCalendarTypeRows;
inline constexpr const auto& ControlLockWords = LockWordTable;
inline constexpr u32 kControlLockRows = kLockWordRows;
namespace control_lock {
constexpr u32 kContentLocked = 0;
constexpr u32 kSdtContentLocked = 1;
constexpr u32 kSdtLocked = 2;
}  // namespace control_lock
inline constexpr const auto& ControlAppearanceWords = AppearanceWordTable;
inline constexpr u32 kControlAppearanceRows = kAppearanceWordRows;

// The defaults of a w14:checkbox.
inline constexpr const char16_t* kControlBoxFont = u"MS Gothic";
inline constexpr u32 kControlBoxChecked = 0x2612;
inline constexpr u32 kControlBoxUnchecked = 0x2610;

// The modes of a story's controls as the pre-scan meets them: a control opens, is
// decided (before any control inside it opens) and closes. A control that becomes a
// form field inside kept controls unkeeps them for good, and the closed controls after
// the outermost one are looked at again; only those whose own mode or whose enclosing
// control's mode changed since they were last looked at can change, so only they are,
// in story order, and the whole pre-scan stays linear in the number of controls.
class ControlModeDecider {
 public:
  // records[index] (its parent and depth set) becomes the innermost open control.
  void Open(std::vector<ContentControlRecord>& records, u32 index);
  // Sets records[index].mode; convertible: it may become a form field; kept: its field
  // type is kept.
  void Decide(std::vector<ContentControlRecord>& records, u32 index, bool convertible, bool kept);
  // The innermost open control closes.
  void Close(std::vector<ContentControlRecord>& records);
  void Clear();
  u32 OpenCount() const { return static_cast<u32>(openRecords.size()); }
  u32 Innermost() const { return openRecords.empty() ? kNoControl : openRecords.back(); }
  // How many times a closed control was looked at again, over the decider's life.
  u64 Looks() const { return looks; }

 private:
  void SetMode(std::vector<ContentControlRecord>& records, u32 index, u32 mode);
  void MarkClosedChildren(const std::vector<ContentControlRecord>& records, u32 index);
  void Revisit(std::vector<ContentControlRecord>& records);

  std::vector<u32> openRecords;  // by depth - 1
  // The nearest of a record's enclosing controls (or itself) that is not dropped, by
  // index; an open control's mode stays dropped once dropped, so it holds while open.
  std::vector<u32> liveAncestor;
  // Closed controls of the current outermost one to look at again, smallest first.
  std::priority_queue<u32, std::vector<u32>, std::greater<u32>> pending;
  std::vector<u8> queued;
  std::vector<u8> keptType;  // by index
  u64 looks = 0;
};

}  // namespace qo
