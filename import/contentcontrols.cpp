// Content controls (w:sdt): the pre-scan reads each control's properties into a record
// and decides what it becomes; the content pass finds the record again by element
// ordinal and makes the control a host form field, a kept field holding the control's
// start tag and properties, or nothing. The control's content is always imported.
#include <algorithm>

#include "foundation/keywords.h"
#include "foundation/vocabulary/themecolors.h"
#include "foundation/vocabulary/values.h"
#include "import/import.h"
#include "markup/corenames.h"
#include "markup/dates.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// Carries content controls through two walks over the same document. In the first,
// PrescanContentControl appends a record, the property handlers fill it, and ControlModeDecider
// settles its mode from its own type and the controls around it, revising earlier choices when a
// form field turns up inside a kept control. In the second, BeginContentControl pairs elements
// with records and starts a form field or a markup capture, and EndContentControl closes what was
// started. Both walks must count element starts alike, or the ordinals no longer meet. One capture
// runs at a time, tracked by captureKind and captureControlDepth.
consteval u32 Row(std::u16string_view name) { return ElementRow(name); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

static_assert(IsStrictlySorted(ControlGalleryWords, kControlGalleryRows));
static_assert(IsStrictlySorted(ControlCalendarWords, kControlCalendarRows));
static_assert(IsStrictlySorted(ControlLockWords, kControlLockRows));
static_assert(IsStrictlySorted(ControlAppearanceWords, kControlAppearanceRows));
// Ties the constant to its row: OnControlTypeChild compares a found row with it, so a word
// inserted ahead of this one must fail to build rather than move the meaning.
static_assert(ControlGalleryWords[kGalleryTableOfContents] == std::u16string_view(u"Table of Contents"));

constexpr i32 kW14 = static_cast<i32>(kNsW14);
constexpr i32 kW15 = static_cast<i32>(kNsW15);
constexpr i32 kNsDataHash = static_cast<i32>(kNsW16sdtdh);

// The type elements of w:sdtPr (w:, w14: and w15: names).
constexpr u32 kTypeRows[] = {
    Row(u"richText"), Row(u"text"),        Row(u"dropDownList"), Row(u"comboBox"),         Row(u"date"),
    Row(u"checkbox"), Row(u"docPartObj"),  Row(u"docPartList"),  Row(u"picture"),          Row(u"group"),
    Row(u"citation"), Row(u"bibliography"), Row(u"equation"),    Row(u"entityPicker"),     Row(u"repeatingSection"),
    Row(u"repeatingSectionItem"),
};

bool IsTypeRow(u32 row) { return std::find(std::begin(kTypeRows), std::end(kTypeRows), row) != std::end(kTypeRows); }

i32 Keyword(const std::u16string& word, const char16_t* const* table, u32 rows) {
  return FindKeywordN(word, table, rows, false);
}

u32 RowOrNone(const std::u16string& word, const char16_t* const* table, u32 rows) {
  const i32 row = Keyword(word, table, rows);
  // The records hold unsigned rows, so a negative not-found result becomes kControlNone.
  return row < 0 ? kControlNone : static_cast<u32>(row);
}

// ST_OnOff: a missing value is on.
bool OnOff(bool found, const std::u16string& value) { return !found || ParseValOnOff(value); }

// One hexadecimal byte of a shade or tint.
u32 ShadeValue(const std::u16string& text) {
  u32 v = 0;
  return ParseHex(text, &v, 2) ? v : kControlNone;
}

}  // namespace

// ---- the decision

void ControlModeDecider::Clear() {
  openRecords.clear();
  liveAncestor.clear();
  pending = {};
  queued.clear();
  keptType.clear();
}

void ControlModeDecider::Open(std::vector<ContentControlRecord>& records, u32 index) {
  if (openRecords.empty()) {
    // Nothing before a new outermost control is looked at again.
    pending = {};
  }
  ContentControlRecord& r = records[index];
  // Children form a linked list by index (firstChild, nextSibling, lastChild), so that the links
  // outlive a reallocation of the records.
  if (r.parent != kNoControl) {
    ContentControlRecord& p = records[r.parent];
    if (p.lastChild == kNoControl) {
      p.firstChild = index;
    } else {
      records[p.lastChild].nextSibling = index;
    }
    p.lastChild = index;
  }
  const size_t n = std::max<size_t>(records.size(), index + 1);
  if (liveAncestor.size() < n) {
    liveAncestor.resize(n, kNoControl);
    queued.resize(n, 0);
    keptType.resize(n, 0);
  }
  openRecords.push_back(index);
}

void ControlModeDecider::MarkClosedChildren(const std::vector<ContentControlRecord>& records, u32 index) {
  for (u32 c = records[index].firstChild; c != kNoControl; c = records[c].nextSibling) {
    // Open children are left out because Close queues them when they end; queued ones are left out
    // so that none is on the list twice.
    if (records[c].open || queued[c]) continue;
    queued[c] = 1;
    pending.push(c);
  }
}

void ControlModeDecider::SetMode(std::vector<ContentControlRecord>& records, u32 index, u32 mode) {
  // No change means no children to look at, which is what lets Revisit come to an end.
  if (records[index].mode == mode) return;
  records[index].mode = mode;
  MarkClosedChildren(records, index);
}

void ControlModeDecider::Decide(std::vector<ContentControlRecord>& records, u32 index, bool convertible,
                                bool kept) {
  namespace m = control_mode;
  ContentControlRecord& r = records[index];
  r.decided = 1;
  // Kept for Revisit, which may have to judge the control by its own type long after the caller's
  // answer is gone.
  keptType[index] = kept ? 1 : 0;
  const u32 parent = r.parent;
  if (parent == kNoControl) {
    // An outermost control has nothing to consider but itself, and a form field is preferred to
    // keeping.
    r.mode = convertible ? m::kFormField : kept ? m::kKept : m::kDropped;
  } else {
    const u32 pm = records[parent].mode;
    if (pm == m::kFormField || pm == m::kInsideFormField) {
      // The outer form field wins, even over a control that could be one itself.
      r.mode = m::kInsideFormField;
    } else if (convertible) {
      // Example: A is kept, B inside it is inside-kept, and convertible C sits in B. C becomes a
      // form field, then B and A go back to kUndecided, and Revisit looks at their closed
      // children.
      r.mode = m::kFormField;
      // A kept field cannot hold a form field: the enclosing controls are unkept. Once
      // an open control was unkept, so were those around it.
      for (u32 a = liveAncestor[parent]; a != kNoControl && records[a].mode != m::kUndecided;) {
        SetMode(records, a, m::kUndecided);
        const u32 up = records[a].parent;
        a = up == kNoControl ? kNoControl : liveAncestor[up];
      }
      // The front entry is the outermost open control; under a dropped one nothing is looked at
      // again.
      if (records[openRecords.front()].mode != m::kDropped) Revisit(records);
    } else if (pm == m::kUndecided) {
      // An unkept parent captures nothing, so the control stands on its own type.
      r.mode = kept ? m::kKept : m::kDropped;
    } else if (pm == m::kKept || pm == m::kInsideKept) {
      // The parent's capture already holds this control's markup.
      r.mode = m::kInsideKept;
    } else {
      // Under a dropped parent a control that is no form field is dropped as well, whatever its
      // own type.
      r.mode = m::kDropped;
    }
  }
  const ContentControlRecord& d = records[index];
  // The nearest control that is not dropped, the control itself included. The loop above climbs by
  // it and so steps over dropped ones: with A unkept and B dropped inside it, B's entry is A.
  liveAncestor[index] = d.mode != m::kDropped ? index : parent == kNoControl ? kNoControl : liveAncestor[parent];
}

void ControlModeDecider::Revisit(std::vector<ContentControlRecord>& records) {
  namespace m = control_mode;
  while (!pending.empty()) {
    const u32 i = pending.top();
    pending.pop();
    // Cleared before SetMode, so the control can be queued again if its parent changes later.
    queued[i] = 0;
    ++looks;
    ContentControlRecord& r = records[i];
    const bool kept = keptType[i] != 0;
    u32 mode = r.mode;
    // An unkept control (mode 0) holds a form field and stays unkept: kept again, its
    // capture would leave the form fields inside it unmade.
    if (mode == m::kInsideKept) {
      // Only inside-kept controls can change. Say A was unkept and B, closed inside it, was
      // inside-kept: B becomes kept or dropped by its own type, and SetMode queues B's children,
      // which stay inside-kept under a kept B and are dropped under a dropped one.
      const u32 pm = r.parent == kNoControl ? m::kDropped : records[r.parent].mode;
      if (pm == m::kDropped) {
        mode = m::kDropped;
      } else if (pm != m::kKept && pm != m::kInsideKept) {
        mode = kept ? m::kKept : m::kDropped;
      }
    }
    SetMode(records, i, mode);
  }
}

void ControlModeDecider::Close(std::vector<ContentControlRecord>& records) {
  if (openRecords.empty()) return;
  const u32 i = openRecords.back();
  openRecords.pop_back();
  records[i].open = 0;
  // Inside an open control the closed one is queued, since a form field later in the same outer
  // control may still unkeep what surrounds it. An outermost control is final once closed.
  if (!openRecords.empty() && !queued[i]) {
    queued[i] = 1;
    pending.push(i);
  }
}

// ---- pass 4

void CImport::PrescanContentControl(u32 level) {
  eventFlags |= kEventConsumed;
  ContentControlRecord r;
  r.parent = controlDecider.Innermost();
  r.level = level;
  r.fieldType = kControlFieldTypeBase + level;
  r.depth = controlDecider.OpenCount() + 1;
  r.sequence = static_cast<u32>(controls.size());
  r.ordinal = elementStartCount;
  // A control inside a table of contents control inherits its inactive state and is passed over in
  // pass 5.
  if (r.parent != kNoControl) r.active = controls[r.parent].active;
  // May move the whole vector: references into controls taken before this line are dead, hence the
  // index kept in currentControl.
  controls.push_back(std::move(r));
  currentControl = static_cast<u32>(controls.size() - 1);
  controlDecider.Open(controls, currentControl);
  InstallChildHandlers(AsChildHandler(&CImport::OnSdtChild), AsEndHandler(&CImport::EndPrescanContentControl));
}

void CImport::OnSdtChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow)) return;
  if (static_cast<u32>(f.elementRow) == Row(u"sdtPr")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnContentControlProps), AsEndHandler(&CImport::EndContentControlProps));
  } else if (f.elementRow == kRowSdtContent) {
    // Settled before the content opens, because controls nested in it are judged by this one's
    // mode. It does nothing if w:sdtPr already settled it.
    DecideContentControl();
    // The content goes to the handler of the control's own level.
    InstallChildHandlers(handlerSlots[depth - 1].savedChild, &SaxReadingCore::RestoreParentHandler);
  }
}

void CImport::EndContentControlProps(u32) { DecideContentControl(); }

void CImport::DecideContentControl() {
  if (currentControl == kNoControl) return;
  ContentControlRecord& r = controls[currentControl];
  // The first call counts. It comes from the end of w:sdtPr, the start of the content or the end
  // of the control, whichever is reached first; properties read afterwards no longer affect the
  // mode.
  if (r.decided) return;
  // A form field needs the setting, a capable type and, for a control at row level, a text type.
  const bool convertible = (settingsFlags & ZV_FS_FORM_FIELDS_AS_TEXT) && r.formFieldCapable &&
                           !(r.level == control_level::kRow && !r.textType);
  controlDecider.Decide(controls, currentControl, convertible, IsFieldTypeKept(r.fieldType));
}

void CImport::EndPrescanContentControl(u32) {
  // For a control with neither properties nor content, which would otherwise close undecided.
  DecideContentControl();
  controlDecider.Close(controls);
  currentControl = controlDecider.Innermost();
}

ContentControlRecord* CImport::PrescanControl() {
  return currentControl == kNoControl ? nullptr : &controls[currentControl];
}

bool CImport::ReadControlVal(i32 ns, std::u16string& val) {
  bool found = false;
  while (NextAttribute()) {
    if (attributeCursor.attributeRow == kAttrVal && attributeCursor.namespaceRow == ns) {
      val = attributeCursor.value;
      found = true;
    }
  }
  return found;
}

void CImport::OnContentControlProps() {
  ContentControlRecord* rec = PrescanControl();
  if (!rec) return;
  ContentControlRecord& r = *rec;
  const ElementFrame& f = CurrentFrame();
  const i32 ns = f.namespaceRow;
  const u32 row = static_cast<u32>(f.elementRow);
  if (ns != kW14 && ns != kW15 && !IsWordNamespace(ns)) return;
  std::u16string val;
  bool hasVal = false;
  // A lambda, not a call up front: it reads through all attributes, and several branches need to
  // walk them for other names.
  const auto readVal = [&] { hasVal = ReadControlVal(ns, val); };
  if (ns == kW15) {
    if (row == Row(u"color")) {
      while (NextAttribute()) {
        const AttributeCursor& a = attributeCursor;
        u32 v = 0;
        if (a.attributeRow == kAttrVal) {
          if (ParseValHexRgb(a.value, v)) r.colour = v;
        } else if (a.attributeRow == Attr(u"themeColor")) {
          const i32 theme = FindThemeColor(a.value);
          // An unknown theme name overwrites an earlier one with none, whereas a colour value that
          // does not read changes nothing.
          r.themeColour = theme < 0 ? kControlNoTheme : static_cast<u32>(theme);
        } else if (a.attributeRow == Attr(u"themeShade")) {
          r.themeShade = ShadeValue(a.value);
        } else if (a.attributeRow == Attr(u"themeTint")) {
          r.themeTint = ShadeValue(a.value);
        }
      }
    } else if (row == Row(u"appearance")) {
      readVal();
      // A missing value changes nothing; an unknown word stores kControlNone.
      if (hasVal) r.appearance = RowOrNone(val, ControlAppearanceWords, kControlAppearanceRows);
    } else if (row == Row(u"webExtensionCreated") || row == Row(u"webExtensionLinked")) {
      readVal();
      (row == Row(u"webExtensionCreated") ? r.webExtensionCreated : r.webExtensionLinked) = OnOff(hasVal, val) ? 1 : 0;
    } else if (IsTypeRow(row)) {
      SetControlType(row);
    }
    // w15:dataBinding is not read.
    return;
  }
  if (ns == kW14) {
    if (row == Row(u"checkbox")) {
      SetControlType(row);
      // The states and characters of the box come as child elements, after SetControlType has put
      // the defaults in.
      InstallChildHandlers(AsChildHandler(&CImport::OnControlTypeChild), &SaxReadingCore::RestoreParentHandler);
    } else if (IsTypeRow(row)) {
      SetControlType(row);
    }
    return;
  }
  if (row == Row(u"alias") || row == Row(u"tag")) {
    readVal();
    (row == Row(u"alias") ? r.alias : r.tag) = val;
  } else if (row == Row(u"id") || row == Row(u"label")) {
    readVal();
    i32 v = 0;
    if (hasVal && ParseInteger(val, &v)) (row == Row(u"id") ? r.id : r.label) = v;
  } else if (row == Row(u"tabIndex")) {
    readVal();
    u32 v = 0;
    if (hasVal && ParseUInt32(val, &v)) r.tabIndex = v;
  } else if (row == Row(u"lock")) {
    readVal();
    if (hasVal) r.lock = RowOrNone(val, ControlLockWords, kControlLockRows);
  } else if (row == Row(u"temporary") || row == Row(u"showingPlcHdr")) {
    readVal();
    (row == Row(u"temporary") ? r.temporary : r.showingPlaceholder) = OnOff(hasVal, val) ? 1 : 0;
  } else if (row == Row(u"placeholder")) {
    InstallChildHandlers(AsChildHandler(&CImport::OnControlTypeChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"dataBinding")) {
    while (NextAttribute()) {
      const AttributeCursor& a = attributeCursor;
      if (IsWordNamespace(a.namespaceRow) && a.attributeRow == Attr(u"prefixMappings")) r.prefixMappings = a.value;
      if (IsWordNamespace(a.namespaceRow) && a.attributeRow == Attr(u"xpath")) r.xpath = a.value;
      if (IsWordNamespace(a.namespaceRow) && a.attributeRow == Attr(u"storeItemID")) r.storeItemId = a.value;
      if (a.namespaceRow == kNsDataHash && a.attributeRow == Attr(u"storeItemChecksum")) r.storeItemChecksum = a.value;
    }
  } else if (IsTypeRow(row)) {
    SetControlType(row);
    if (row == Row(u"text")) {
      while (NextAttribute()) {
        if (IsWordNamespace(attributeCursor.namespaceRow) && attributeCursor.attributeRow == Attr(u"multiLine")) {
          r.multiLine = ParseValOnOff(attributeCursor.value) ? 1 : 0;
        }
      }
    } else if (row == Row(u"comboBox") || row == Row(u"dropDownList") || row == Row(u"date")) {
      const i32 name = row == Row(u"date") ? Attr(u"fullDate") : Attr(u"lastValue");
      while (NextAttribute()) {
        if (IsWordNamespace(attributeCursor.namespaceRow) && attributeCursor.attributeRow == name) {
          (row == Row(u"date") ? r.fullDate : r.lastValue) = attributeCursor.value;
        }
      }
    }
    if (row == Row(u"comboBox") || row == Row(u"dropDownList") || row == Row(u"date") || row == Row(u"docPartObj") ||
        row == Row(u"docPartList")) {
      InstallChildHandlers(AsChildHandler(&CImport::OnControlTypeChild), &SaxReadingCore::RestoreParentHandler);
    }
  }
  // Everything else (w:rPr, the details of citations, repeating sections ...) is not read.
}

void CImport::SetControlType(u32 row) {
  ContentControlRecord& r = controls[currentControl];
  r.type = row;
  const bool text = row == Row(u"richText") || row == Row(u"text");
  const bool choice = row == Row(u"dropDownList") || row == Row(u"comboBox") || row == Row(u"date") ||
                      row == Row(u"checkbox");
  // A type outside these two groups can be kept or dropped but not become a form field.
  r.formFieldCapable = text || choice ? 1 : 0;
  r.textType = text ? 1 : 0;
  // Defaults for a w14 box, set before its children are read so that they can override them. A
  // w:checkbox does not get them.
  if (row == Row(u"checkbox") && CurrentFrame().namespaceRow == kW14) {
    r.checkedFont = r.uncheckedFont = kControlBoxFont;
    r.checkedChar = kControlBoxChecked;
    r.uncheckedChar = kControlBoxUnchecked;
    r.checked = 0;
  }
}

// Children of the type elements that have some, of w:placeholder, and of the states of
// a w14:checkbox.
void CImport::OnControlTypeChild() {
  ContentControlRecord* rec = PrescanControl();
  if (!rec) return;
  ContentControlRecord& r = *rec;
  const ElementFrame& f = CurrentFrame();
  const i32 ns = f.namespaceRow;
  const u32 row = static_cast<u32>(f.elementRow);
  std::u16string val;
  bool hasVal = false;
  const auto readVal = [&] { hasVal = ReadControlVal(ns, val); };
  if (ns == kW14) {
    if (row == Row(u"checked")) {
      readVal();
      r.checked = OnOff(hasVal, val) ? 1 : 0;
    } else if (row == Row(u"checkedState") || row == Row(u"uncheckedState")) {
      const bool on = row == Row(u"checkedState");
      while (NextAttribute()) {
        const AttributeCursor& a = attributeCursor;
        if (a.namespaceRow != kW14) continue;
        // A character that does not read, or reads as 0, leaves the default in place.
        u32 ch = 0;
        if (a.attributeRow == Attr(u"font")) {
          (on ? r.checkedFont : r.uncheckedFont) = a.value;
        } else if (a.attributeRow == kAttrVal && ParseHex(a.value, &ch, 4) && ch != 0) {
          (on ? r.checkedChar : r.uncheckedChar) = ch;
        }
      }
    }
    return;
  }
  if (!IsWordNamespace(ns)) return;
  if (row == Row(u"listItem")) {
    ControlListItem item;
    while (NextAttribute()) {
      const AttributeCursor& a = attributeCursor;
      if (!IsWordNamespace(a.namespaceRow)) continue;
      if (a.attributeRow == Attr(u"displayText")) item.displayText = a.value;
      if (a.attributeRow == Attr(u"value")) item.value = a.value;
    }
    r.listItems.push_back(std::move(item));
  } else if (row == Row(u"dateFormat")) {
    readVal();
    r.dateFormat = val;
  } else if (row == Row(u"calendar")) {
    readVal();
    const u32 calendar = RowOrNone(val, ControlCalendarWords, kControlCalendarRows);
    if (calendar != kControlNone) r.calendar = calendar;
  } else if (row == Row(u"docPartGallery")) {
    readVal();
    const i32 gallery = Keyword(val, ControlGalleryWords, kControlGalleryRows);
    if (gallery < 0) {
      r.galleryText = val;
    } else {
      r.gallery = gallery;
      // Takes effect for nested controls as well, because they copy the flag when they open.
      if (gallery == kGalleryTableOfContents) r.active = 0;
    }
  } else if (row == Row(u"docPartCategory")) {
    readVal();
    r.category = val;
  } else if (row == Row(u"docPartUnique")) {
    readVal();
    r.documentPartUnique = OnOff(hasVal, val) ? 1 : 0;
  } else if (row == Row(u"docPart")) {
    readVal();
    r.placeholderPart = val;
  }
}

// ---- pass 5

void CImport::BeginContentControl() {
  eventFlags |= kEventConsumed;
  // In a comment the control is read through without counting: no nesting level, no stack entry,
  // and so no EndContentControl to undo them.
  if (InCommentMode()) {
    InstallChildHandlers(AsChildHandler(&CImport::OnContentControlChild), &SaxReadingCore::RestoreParentHandler);
    return;
  }
  ++controlNesting;
  u32 found = kNoControl;
  // Records are in document order, so one forward walk is enough. With ordinals 5, 9 and 14,
  // element 9 skips the first record and takes the second; element 11 then stops at 14 and finds
  // none.
  while (nextControl < controls.size()) {
    const u32 ordinal = controls[nextControl].ordinal;
    if (ordinal > elementStartCount) break;
    ++nextControl;
    if (ordinal == elementStartCount) {
      found = nextControl - 1;
      break;
    }
  }
  // Pushed even when no record was found, so that the stack keeps pace with controlNesting and
  // captureControlDepth can index it.
  contentControlStack.push_back(found);
  InstallChildHandlers(AsChildHandler(&CImport::OnContentControlChild), AsEndHandler(&CImport::EndContentControl));
  if (found == kNoControl) return;
  const ContentControlRecord& r = controls[found];
  if (!r.active || captureKind != control_capture::kNone || fieldStack.depth != 0 || fieldId != 0) return;
  formField.Reset();
  captureFieldType = r.fieldType;
  bool began = false;
  if (r.mode == control_mode::kKept) {
    if (!Capturing()) {
      while (NextAttribute()) {
      }
      eventFlags |= kEventCaptureRequest;
      captureKind = control_capture::kKept;
      began = true;
    }
  } else if (r.mode == control_mode::kFormField) {
    began = BeginControlFormField(r);
    if (began) captureKind = control_capture::kFormField;
  }
  if (began) captureControlDepth = controlNesting;
}

bool CImport::BeginControlFormField(const ContentControlRecord& r) {
  namespace l = control_lock;
  u8 protection = 0;
  if (r.lock == l::kSdtLocked) protection = 1;
  if (r.lock == l::kContentLocked) protection = 2;
  if (r.lock == l::kSdtContentLocked) protection = 3;
  // A locked enclosing control adds "cannot delete", once.
  for (u32 a = r.parent; a != kNoControl; a = controls[a].parent) {
    // Bit 1 joins what the control's own lock gave: a content-locked control (2) inside a locked
    // one ends with 3. One match is enough.
    if (controls[a].lock == l::kSdtLocked || controls[a].lock == l::kSdtContentLocked) {
      protection |= 1;
      break;
    }
  }
  const u8 flagByte = protection | kFormFieldFlagByte;
  u8 kind = 0;
  bool data = true;
  if (r.textType) {
    kind = field_kind::kTextInput;
    data = false;
  } else if (r.type == Row(u"dropDownList") || r.type == Row(u"comboBox")) {
    kind = field_kind::kDropDown;
  } else if (r.type == Row(u"checkbox")) {
    kind = field_kind::kCheckBox;
  } else if (r.type == Row(u"date")) {
    kind = field_kind::kDateInput;
  } else {
    return false;
  }
  u8 byte = flagByte;
  if (r.type == Row(u"dropDownList")) byte |= kFormFieldDisabled;
  BeginFormFieldResult();
  const u32 id = data ? BeginFieldWithResult(kind, byte) : BeginField(kind, byte);
  // The result was begun first, so a field that cannot start has to end it again.
  if (id == 0) {
    EndFormFieldResult();
    return false;
  }
  captureFormKind = kind;
  std::u16string text;
  if (kind == field_kind::kDropDown) {
    // The display texts up to the first one missing, each NUL-ended, and one more NUL.
    for (const ControlListItem& item : r.listItems) {
      // Empty items ahead of the first text are skipped, one after it ends the list: "", "a", "b",
      // "", "c" gives a NUL b NUL NUL.
      if (item.displayText.empty()) {
        if (!text.empty()) break;
        continue;
      }
      text += item.displayText;
      text += u'\0';
    }
    text += u'\0';
    AddPendingFieldEntry(text, field_type::kFormDropDown);
  } else if (kind == field_kind::kCheckBox) {
    fieldStateFlags |= field_state_flag::kMarkRuns;
    fieldStateFlags &= ~form_state::kPlaceholderWanted;  // the content is the box
    boxChecked = static_cast<char16_t>(r.checkedChar);
    boxUnchecked = static_cast<char16_t>(r.uncheckedChar);
    // Checked in the low half, unchecked in the high one: 0x2612 and 0x2610 pack to 0x26102612.
    pendingEntry.value = (r.checkedChar & 0xFFFF) | (r.uncheckedChar & 0xFFFF) << 16;
    AddPendingFieldEntry(std::u16string(), field_type::kFormCheckBox);
  } else if (kind == field_kind::kDateInput) {
    // The FILETIME of the full date (0 when it does not read), then the format.
    W3CDTFDate date;
    u64 when = 0;
    if (!r.fullDate.empty() && ParseW3CDTF(date, r.fullDate, 0)) when = FileTimeToU64(date.fileTime);
    // Eight bytes of time, then the format in 16-bit units with its NUL, which the zero fill
    // supplies: a format of 4 units takes 8 + 10 = 18 bytes.
    std::vector<u8> bytes(8 + 2 * (r.dateFormat.size() + 1), 0);
    StoreU64(bytes.data(), when);
    for (size_t i = 0; i < r.dateFormat.size(); ++i) StoreU16(bytes.data() + 8 + 2 * i, r.dateFormat[i]);
    pendingEntry.data = bytes.data();
    pendingEntry.dataLength = static_cast<u32>(bytes.size());
    pendingEntry.copyLength = 0;
    story->AddFieldRecord(pendingEntry, field_type::kFormText);
    // bytes is about to go out of scope, and the shared entry must not keep pointing into it.
    pendingEntry.data = nullptr;
  }
  return true;
}

void CImport::OnContentControlChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsWordNamespace(f.namespaceRow) || f.elementRow != kRowSdtContent) return;
  InstallChildHandlers(handlerSlots[depth - 1].savedChild, &SaxReadingCore::RestoreParentHandler);
}

void CImport::EndContentControl(u32) {
  if (controlNesting == 0) return;
  // Depths are compared so that controls nested in the captured one close without ending its
  // field.
  if (captureControlDepth == controlNesting && captureKind == control_capture::kKept) {
    // EndKeptControlField may have ended the field already; ending it twice is what the flag
    // prevents.
    if (!(importFlags & import_flag::kKeptControlEnded)) EndField(0);
    ResetCaptureState();
  } else if (captureControlDepth == controlNesting && captureKind == control_capture::kFormField) {
    switch (captureFormKind) {
      case field_kind::kCheckBox:
        EndCheckBoxField();
        break;
      case field_kind::kTextInput:
        EndTextInputField(true);
        break;
      default:
        EndDropDownField(true);
        break;
    }
    ResetCaptureState();
  }
  if (!contentControlStack.empty()) contentControlStack.pop_back();
  if (--controlNesting == 0) ResetCaptureState();
}

void CImport::StoreCapturedMarkup(std::u16string&& xml) {
  if (hooks.statistics) {
    hooks.statistics->controlMarkupUnits += xml.size();
    ++hooks.statistics->controlCaptures;
  }
  if (xml.empty() || captureKind != control_capture::kKept) return;
  std::u16string& d = fieldData;
  // Layout: the type's name, NUL, the markup, then two NULs.
  d.assign(FieldTypeName(captureFieldType));
  d += u'\0';
  d += xml;
  d += u'\0';
  d += u'\0';
  if (BeginField(field_kind::kFieldCode, 0) == 0) return;
  // Started afresh so that nothing of an earlier entry goes along; just id and kind are filled in
  // before it is added.
  pendingEntry = FieldDataEntry{};
  pendingEntry.id = static_cast<u16>(fieldId);
  pendingEntry.kind = field_kind::kFieldCode;
  AddPendingFieldEntry(d, captureFieldType);
}

void CImport::ResetCaptureState() {
  captureFieldType = 0;
  captureKind = control_capture::kNone;
  captureControlDepth = 0;
  captureFormKind = 0;
  importFlags &= ~import_flag::kKeptControlEnded;
}

bool CImport::EndKeptControlField() {
  if (captureKind != control_capture::kKept || captureControlDepth == 0 || fieldId == 0 ||
      (importFlags & import_flag::kKeptControlEnded)) {
    return false;
  }
  // Set before EndField, and read by EndContentControl and by a second call here, which then
  // returns false.
  importFlags |= import_flag::kKeptControlEnded;
  EndField(end_field_mode::kDropRunless);
  return true;
}

// The control's result becomes the one placeholder U+0002 carrying the field; a final
// paragraph mark stays in the story outside the field, unless the end was trimmed.
bool CImport::ClearPlaceholderResult(bool fromControl, u32) {
  // captureControlDepth counts from 1 and is used less 1 as an index below, so both ends are
  // checked.
  if (!fromControl || captureKind != control_capture::kFormField || captureControlDepth == 0 ||
      captureControlDepth > contentControlStack.size()) {
    return false;
  }
  const u32 index = contentControlStack[captureControlDepth - 1];
  if (index == kNoControl || !controls[index].showingPlaceholder) return false;
  StoryBuilder& s = *story;
  const u32 start = formResultStart;
  const u32 end = std::min(formResultEnd, s.TextLength());
  // An empty result has nothing to replace, yet counts as handled.
  if (end <= start) return true;
  const char16_t last = s.text[end - 1];
  // Needs two characters at least: one for the placeholder to overwrite and the mark itself.
  const bool keepLast = !(fieldStateFlags & form_state::kEndTrimmed) && end - start >= 2 &&
                        (last == host_char::kParagraphEnd || last == u'\0');
  if (!(fieldStateFlags & form_state::kPlaceholderPresent)) {
    // A result that is only its paragraph mark keeps it.
    if (end - start == 1 && (last == host_char::kParagraphEnd || last == u'\0')) return false;
    s.text[start] = host_char::kControlPlaceholder;
    s.hasPlaceholder = 1;
    fieldStateFlags |= form_state::kPlaceholderPresent;
  }
  // With start 10, end 20 and a final mark, through is 19 and the result shrinks to 10..11. With
  // start 10 and end 12 it is 11, below 12, and nothing is deleted.
  const u32 through = end - (keepLast ? 1 : 0);
  if (through >= start + 2) s.DeleteRange(start + 2, through, 0, 0);
  if (keepLast) {
    s.ClearRunFields(start + 2, start + 2);
  }
  formResultEnd = start + 1;
  SetFirstRunWidth(placeholderWidth);
  return true;
}

void CImport::ClearContentControls() {
  controls.clear();
  controls.shrink_to_fit();
  controlDecider.Clear();
  currentControl = kNoControl;
  // Back to the first record, or the next search would begin past it.
  nextControl = 0;
  controlNesting = 0;
  contentControlStack.clear();
  ResetCaptureState();
}

}  // namespace qo
