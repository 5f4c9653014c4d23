// Markup compatibility: which branch of mc:AlternateContent the import reads.
#include "markup/corenames.h"
#include "markup/readingcore.h"

namespace qo {

namespace {

// Decides, as elements of the mc namespace open, which one branch of an AlternateContent is read:
// the first Choice whose Requires prefix leads to a supported namespace under a suitable parent,
// or else the Fallback. choiceTaken holds the verdict for the innermost AlternateContent, and
// choiceTakenStack keeps those of the enclosing ones until EndAlternateContent brings them back.
// Each handled element saves childHandler in its slot and names an end handler. The constant packs
// namespace row and attribute row into the form CurrentAttributeId is compared with.
constexpr u32 kRequiresId = static_cast<u32>(kMcNamespace) << 16 | static_cast<u32>(kAttrRequires);

}  // namespace

void SaxReadingCore::OnAlternateContentObject() {}

void SaxReadingCore::ProcessMarkupCompatibility() {
  const i32 row = CurrentFrame().elementRow;
  const bool inAlternateContent = depth >= 2 && frames[depth - 1].elementRow == kRowAlternateContent;
  HandlerPair& slot = handlerSlots[depth];
  if (row == kRowAlternateContent) {
    // Only a nested AlternateContent has an outer verdict to keep, so the stack stays one entry
    // shorter than the count.
    if (alternateContentCount > 0) choiceTakenStack.push_back(choiceTaken);
    ++alternateContentCount;
    choiceTaken = false;
    slot.savedChild = childHandler;
    slot.end = &SaxReadingCore::EndAlternateContent;
    skipDepth = 0;
    return;
  }
  if (row == kRowChoice) {
    if (inAlternateContent && !choiceTaken) {
      importFlags |= kImportChoiceScan;
      while (NextAttribute()) {
        if (CurrentAttributeId() == kRequiresId) IsChoiceSupported(attributeCursor.value);
      }
      importFlags &= ~kImportChoiceScan;
      // IsChoiceSupported has already filled the slot; going on would remove the handler it chose.
      if (choiceTaken) return;
    }
  } else if (row == kRowFallback) {
    if (inAlternateContent && !choiceTaken) {
      // Marks the branch as used, so any later Choice or Fallback of the same parent is refused.
      choiceTaken = true;
      slot.savedChild = childHandler;
      slot.end = &SaxReadingCore::RestoreParentHandler;
      skipDepth = 0;
      return;
    }
  } else {
    return;  // any other mc element is skipped with its subtree
  }
  slot.savedChild = childHandler;
  slot.end = &SaxReadingCore::RestoreParentHandler;
  // Reached by a refused Choice or Fallback: its children get no handler until the end handler
  // runs.
  childHandler = nullptr;
}

void SaxReadingCore::IsChoiceSupported(const std::u16string& requiresText) {
  if (choiceTaken) return;
  const i32 parent = ParentElementId(false);
  std::map<std::u16string, std::u16string> scope;
  CollectNamespaceDeclarations(scope);
  // The prefix is resolved through the declarations in scope: for "wps" the key is "xmlns:wps",
  // and the URI found there, not the prefix, decides.
  std::u16string key = u"xmlns:";
  key += requiresText;
  auto it = scope.find(key);
  if (it == scope.end()) return;
  const i32 row = LookupNamespaceRow(it->second);
  const bool drawingUnderRun = row == kNsWordGroup2008 || row == kNsWordShape2008 ||
                               row == kNsWordCanvas || row == kNsWordGroup ||
                               row == kNsWordShape;
  const bool vml = row == kNsVml;
  // Word shapes, groups, canvases and VML count only directly under a run, the 2010 drawing
  // namespace only under an anchor.
  const bool taken = ((drawingUnderRun || vml) && parent == kRowRun) ||
                     (row == kNsWordDrawing2010 && parent == kRowAnchor);
  if (!taken) return;
  choiceTaken = true;
  HandlerPair& slot = handlerSlots[depth];
  slot.savedChild = childHandler;
  slot.end = &SaxReadingCore::RestoreParentHandler;
  if (pass == kImportPass) {
    skipDepth = 0;
    if (vml) childHandler = &SaxReadingCore::OnAlternateContentObject;
  } else {
    // Outside the import pass the Choice still counts as taken, which keeps the Fallback out, but
    // its content is not handled.
    childHandler = nullptr;
  }
}

void SaxReadingCore::EndAlternateContent(u32) {
  if (alternateContentCount == 0) return;
  --alternateContentCount;
  // Mirrors the push: going from 2 to 1 restores the outer verdict, going from 1 to 0 resets it.
  if (alternateContentCount > 0 && !choiceTakenStack.empty()) {
    choiceTaken = choiceTakenStack.back();
    choiceTakenStack.pop_back();
  } else {
    choiceTaken = false;
  }
  importFlags &= ~kImportChoiceScan;
}

}  // namespace qo
