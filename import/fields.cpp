// Fields while a story is read: the stack of open fields, their instructions and
// states, and the one current host field that the runs closed while it is current carry.
// A host field is an id on runs plus at most one data entry, so every path here that
// opens or ends one keeps the two in step.
#include "import/import.h"

#include "markup/corenames.h"

namespace qo {

namespace {

// Turns field marks, instruction text and simple-field elements into host fields. A begin mark
// pushes a record, instruction text gathers in it, the separate or end mark has it interpreted,
// and FinishField runs the ending for its type and pops it; a simple field does all this from one
// element. Nested records take suppression and keep bits from their parent. Beside the stack there
// is one current host field (id, kind, flag byte and three run attributes): BeginField sets it,
// StampFieldRun writes it to runs, and EndField makes sure that a run carries it or that its entry
// is dropped, then resets it.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

constexpr const char16_t* kFieldCharTypes[] = {u"begin", u"end", u"separate"};
static_assert(IsStrictlySorted(kFieldCharTypes, 3));
// Positions in the sorted list above, not the order in which the marks occur in a document.
constexpr i32 kBegin = 0, kEnd = 1, kSeparate = 2;

constexpr char16_t kPlaceholder = 0x0002;

// The kinds that get a placeholder character when they end without a run of their own. Check boxes
// are not among them and have their own ending.
bool IsFormFieldKind(u8 kind) {
  return kind == field_kind::kDropDown || kind == field_kind::kTextInput || kind == field_kind::kDateInput;
}

}  // namespace

// ---- the stack

bool CImport::PushFieldRecord(u8 state) {
  // Returns false when the new field is suppressed, by its parent or because it stands in the
  // parent's instruction. The record is pushed either way, so the matching end must still pop it.
  FieldStack& st = fieldStack;
  ++st.depth;
  // Growing the vector can move all records, so a reference or pointer to a record taken before a
  // push is invalid after it; top is set again below for that reason.
  if (st.records.size() < st.depth + 1) st.records.resize(st.depth + 1);
  FieldRecord& r = st.records[st.depth];
  st.top = &r;
  r.Clear();
  r.state = state;
  r.resultStart = story->TextLength();
  if (st.depth > 1) {
    FieldRecord& parent = st.records[st.depth - 1];
    if (parent.flags & field_flag::kAnyKeep) r.flags |= field_flag::kParentKeepCandidate;
    if (parent.flags & field_flag::kSuppressed) {
      r.flags |= field_flag::kSuppressed;
      return false;
    }
    // The parent's instruction is still incomplete here, so a formula has to be recognised from
    // its first character. With "  = " collected so far, the blanks are erased, "=" is found, and
    // the nested field is marked to pass its result up into the formula.
    if (st.depth == 2 && state == field_state::kInstruction) {
      if (parent.type == field_type::kFormula) {
        r.flags |= field_flag::kPassInstructionUp;
      } else {
        const size_t blanks = parent.instruction.find_first_not_of(u' ');
        parent.instruction.erase(0, blanks == std::u16string::npos ? parent.instruction.size() : blanks);
        if (!parent.instruction.empty() && parent.instruction[0] == u'=') {
          parent.type = field_type::kFormula;
          r.flags |= field_flag::kPassInstructionUp;
        }
      }
    }
    // The field is part of its parent's instruction, so nothing of it is written to the story. It
    // is still interpreted, because InterpretFieldInstruction may decide that its result goes up.
    if (parent.state == field_state::kInstruction) {
      r.flags |= field_flag::kInParentInstruction | field_flag::kInterpretPending | field_flag::kSuppressed;
      return false;
    }
  }
  // Host fields do not nest, so a field can be kept only while no other is current.
  if ((settingsFlags & ZV_FS_KEEP_FIELDS) && fieldId == 0) r.flags |= field_flag::kKeepCandidate;
  return true;
}

void CImport::FinishField() {
  FieldStack& st = fieldStack;
  FieldRecord* r = st.top;
  if (!r) return;
  // Tested apart from the handled bit: the contents field ends here when it is the outermost field
  // of the main story.
  if (r->type == field_type::kToc && st.depth == 1 && storyKind == kStoryMain) EndTocField();
  if (r->flags & field_flag::kHandled) {
    // A form field kept as code has the form type but the field-code kind. The cases below
    // therefore look at the host kind first, so that a form ending does not run on a kept field.
    const bool keptText = (r->flags & field_flag::kKept) && fieldKind == field_kind::kFieldCode;
    switch (r->type) {
      case field_type::kGotoButton:
      case field_type::kHyperlink:
        EndField(end_field_mode::kEmptyLastRunTakesField | end_field_mode::kOneSpaceResult |
                 end_field_mode::kDropRunless);
        break;
      case field_type::kFormText:
        if (fieldKind == field_kind::kTextInput) {
          EndTextInputField(false);
        } else if (fieldKind == field_kind::kDateInput) {
          EndDateInputField();
        } else if (keptText) {
          EndField(end_field_mode::kEmptyLastRunTakesField);
        }
        break;
      case field_type::kFormCheckBox:
        if (fieldKind == field_kind::kCheckBox) {
          EndCheckBoxField();
        } else if (keptText) {
          EndField(end_field_mode::kEmptyLastRunTakesField);
        }
        break;
      case field_type::kFormDropDown:
        if (fieldKind == field_kind::kDropDown) {
          EndDropDownField(false);
        } else if (keptText) {
          EndField(end_field_mode::kEmptyLastRunTakesField);
        }
        break;
      default:
        EndField(0);
        break;
    }
    // Some paths above call no ending, for instance a form type whose host kind matches none of
    // the tests, so the state is reset here for all of them.
    ResetFieldState();
  }
  // Must come before Clear, which wipes the flag.
  if (r->flags & field_flag::kHasFormData) ResetFormFieldData();
  r->Clear();
  --st.depth;
  st.top = st.depth != 0 ? &st.records[st.depth] : nullptr;
}

void CImport::EndFieldElement(u32) { FinishField(); }

// Empties the stack without running endings: a host field that is current stays current, and no
// data entry is touched.
void CImport::DiscardOpenFields() {
  FieldStack& st = fieldStack;
  for (u32 i = 1; i <= st.depth && i < st.records.size(); ++i) st.records[i].Clear();
  st.depth = 0;
  st.top = nullptr;
}

// ---- element handlers

void CImport::OnFieldChar() {
  if (!FindAttribute(Attr(u"fldCharType"))) return;
  const i32 which = FindKeywordN(attributeCursor.value, kFieldCharTypes, 3, false);
  FieldRecord* r = fieldStack.top;
  if (which == kBegin) {
    // When the push returns false, the pending bit is already set for a field in its parent's
    // instruction and stays off for one under a suppressed parent.
    if (PushFieldRecord(field_state::kInstruction)) fieldStack.top->flags |= field_flag::kInterpretPending;
    InstallChildHandlers(AsChildHandler(&CImport::OnFieldCharChild), &SaxReadingCore::RestoreParentHandler);
  } else if (which == kSeparate) {
    // A second separate mark, or one with no open field, is ignored, so states do not move back.
    if (!r || r->state != field_state::kInstruction) return;
    r->state = field_state::kResult;
    r->resultStart = story->TextLength();
    if (r->flags & field_flag::kInterpretPending) InterpretFieldInstruction();
  } else if (which == kEnd) {
    if (!r) return;
    r->state = field_state::kEnded;
    if (r->flags & field_flag::kSimple) return;  // its element's end finishes it
    // Has to happen before the interpretation below, which clears the instruction.
    if ((r->flags & field_flag::kPassInstructionUp) && !r->instruction.empty() && fieldStack.depth > 1) {
      fieldStack.records[fieldStack.depth - 1].instruction += r->instruction;
    }
    // Still pending means that there was no separate mark, so a field without a result is
    // interpreted only now.
    if (r->flags & field_flag::kInterpretPending) InterpretFieldInstruction();
    FinishField();
  }
}

void CImport::OnFieldCharChild() {
  const ElementFrame& f = CurrentFrame();
  if ((f.namespaceRow == kWordTransitional || f.namespaceRow == kWordStrict) && f.elementRow == Row(u"ffData") &&
      fieldStack.top) {
    OnFormFieldData();
  }
}

// Chooses where the element's text goes. A passed-up field collects only after its separate mark,
// so its own instruction is dropped; another suppressed field past its instruction drops the text;
// a field in its instruction state collects it; otherwise it is written to the story.
void CImport::OnInstrText() {
  const FieldRecord* r = fieldStack.top;
  bool collect = false, output = false;
  if (r && (r->flags & field_flag::kPassInstructionUp)) {
    collect = r->state == field_state::kResult;
  } else if (r && (r->flags & field_flag::kSuppressed) && r->state != field_state::kInstruction) {
    // dropped
  } else if (r && r->state == field_state::kInstruction) {
    collect = true;
  } else {
    output = true;
  }
  if (collect) textHandler = AsTextHandler(&CImport::AppendFieldInstruction);
  if (output) textHandler = AsTextHandler(&CImport::OutputText);
  InstallChildHandlers(nullptr, static_cast<EndHandler>(&SaxReadingCore::ClearTextHandler));
}

void CImport::AppendFieldInstruction(const char16_t* text, i32 count) {
  if (fieldStack.top && count > 0) fieldStack.top->instruction.append(text, static_cast<size_t>(count));
}

void CImport::OnSimpleField() {
  // The instruction comes from an attribute, so the record starts in the result state and is
  // interpreted at once.
  if (PushFieldRecord(field_state::kResult)) {
    FieldRecord& r = *fieldStack.top;
    r.flags |= field_flag::kSimple | field_flag::kInterpretPending;
    if (FindAttribute(Attr(u"instr"))) r.instruction = attributeCursor.value;
    InterpretFieldInstruction();
  }
  // The interpretation may have suppressed it (SET, PAGE ...).
  if (fieldStack.top->flags & field_flag::kSuppressed) {
    // Without a child handler the content is left out, but the end handler is still needed to pop
    // the record.
    InstallChildHandlers(nullptr, AsEndHandler(&CImport::EndFieldElement));
  } else {
    InstallChildHandlers(AsChildHandler(&CImport::OnSimpleFieldChild), AsEndHandler(&CImport::EndFieldElement));
  }
}

void CImport::OnSimpleFieldChild() {
  const ElementFrame& f = CurrentFrame();
  if (f.namespaceRow == kWordTransitional && f.elementRow == Row(u"fldData")) return;
  OnInlineContainer();
}

// ---- the current host field

u32 CImport::BeginField(u8 kind, u8 flagByte) {
  // A deferred field has to be finished before another one becomes current.
  if (deferredFieldId != 0) EndDeferredField(false, 0, 0);
  // Runs and data records hold ids in 16 bits: a larger one would name another field.
  if (fieldCounter >= kMaxHostFieldId) return 0;
  fieldKind = kind;
  fieldFlagByte = flagByte;
  // Ids count upwards: with the counter at 65534 the field gets 65535, and the next call returns 0
  // and leaves the current state as it was.
  fieldId = ++fieldCounter;
  return fieldId;
}

u32 CImport::BeginFieldWithResult(u8 kind, u8 flagByte) {
  const u32 id = BeginField(kind, flagByte);
  // On 0 the pending entry is left alone. Otherwise the id is at most 65535, so the cast to 16
  // bits loses nothing.
  if (id != 0) {
    pendingEntry = FieldDataEntry{};
    pendingEntry.id = static_cast<u16>(id);
    pendingEntry.kind = kind;
  }
  return id;
}

// Copies the current host field onto a run. AdoptFieldAtText reads the same six values back, so a
// value added here has to be added there.
void CImport::StampFieldRun(FormatRun& run) const {
  // In record order: id, flag byte, kind, then the three attributes of the extension.
  run.SetFieldId(fieldId);
  run.SetU8(format_run::kFieldDataFlags, fieldFlagByte);
  run.SetU8(format_run::kFieldKind, fieldKind);
  run.SetU8(format_run::kFieldFlags, runAttrA);
  run.SetU32(format_run::kFieldValue, runAttrC);
  run.SetU8(format_run::kFieldByte, runAttrB);
}

void CImport::DropCurrentFieldEntry() {
  story->RemoveFieldRecord(fieldId);
  // Gives the id back only if it was the last one handed out. With field 7 and counter 7 the next
  // field is 7 again; with counter 9 a step back would hand out an id already in use.
  if (fieldCounter == fieldId) --fieldCounter;
}

void CImport::AppendFieldPlaceholder() {
  story->text.push_back(kPlaceholder);
  FlushCharFormat(flush_kind::kPlaceholder);
}

// Pending text is closed into a run first, so the last run shows whether the field has one. If it
// carries another id, kDropRunless is tested before anything else and removes the entry; then a
// form field gets its placeholder, a last run with text is followed by a forced flush, an empty
// run without a field may be stamped, and a space may be added. If none applies, the entry is
// dropped.
void CImport::EndField(u32 mode) {
  FlushCharFormat(flush_kind::kText);
  if (fieldId == 0) return;
  StoryBuilder& s = *story;
  if (!s.runs.empty()) {
    FormatRun& last = s.runs.back();
    if (last.FieldId() != fieldId) {
      if (mode & end_field_mode::kDropRunless) {
        DropCurrentFieldEntry();
      } else if (IsFormFieldKind(fieldKind)) {
        AppendFieldPlaceholder();
      } else if (last.Length() != 0) {
        FlushCharFormat(flush_kind::kAlways);
      } else if ((mode & end_field_mode::kEmptyLastRunTakesField) && last.FieldId() == 0) {
        StampFieldRun(last);
      } else if (mode & end_field_mode::kOneSpaceResult) {
        s.text.push_back(u' ');
        FlushCharFormat(flush_kind::kAlways);
      } else {
        DropCurrentFieldEntry();
      }
    } else if (IsFormFieldKind(fieldKind) && s.GetFieldRunState(fieldId) == 1) {
      AppendFieldPlaceholder();
    }
  } else if (mode & end_field_mode::kDropRunless) {
    DropCurrentFieldEntry();
  } else if (IsFormFieldKind(fieldKind)) {
    AppendFieldPlaceholder();
  } else {
    FlushCharFormat(flush_kind::kAlways);
  }
  ResetFieldState();
}

// Ends a field that need not be the current one: it is taken out of the deferred and current state
// before the story drops it, so later runs cannot carry its id.
void CImport::EndFieldById(u32 id, bool dropEmpty) {
  if (id == 0) return;
  if (deferredFieldId == id) deferredFieldId = 0;
  if (fieldId == id) ResetFieldState();
  if (fieldCounter == id) --fieldCounter;
  story->DropField(id, dropEmpty);
}

void CImport::ResetFieldState() {
  fieldId = 0;
  fieldKind = 0;
  fieldFlagByte = 0;
  runAttrA = 0;
  runAttrB = 0;
  runAttrC = 0;
  fieldStateFlags = 0;
}

void CImport::AdoptFieldAtText() {
  // Cleared before the tests, so there is one attempt per field whether or not it succeeds.
  fieldStack.top->flags &= ~field_flag::kAdoptAtText;
  StoryBuilder& s = *story;
  // The last run can be taken for the converted field only if no other field is current and no
  // text has been added since the last flush.
  if (fieldId != 0 || s.runs.empty() || s.TextLength() != s.flushPosition) return;
  const FormatRun& last = s.runs.back();
  if (last.FieldId() == 0) return;
  // Makes the run's field current for a moment, so that the run closed by the forced flush carries
  // the same field; the state is reset straight after.
  fieldId = last.FieldId();
  fieldFlagByte = last.U8(format_run::kFieldDataFlags);
  fieldKind = last.FieldKind();
  runAttrA = last.U8(format_run::kFieldFlags);
  runAttrB = last.U8(format_run::kFieldByte);
  runAttrC = last.U32(format_run::kFieldValue);
  const size_t before = s.runs.size();
  FlushCharFormat(flush_kind::kAlways);
  ResetFieldState();
  // Merging without a newly added run would join the field's run to whatever stands before it.
  if (s.runs.size() > before) s.MergeLastRuns();
}

}  // namespace qo
