// Text boxes: wps:txbx's w:txbxContent kept as markup on its shape item, and after the
// story that holds the item is closed, that markup imported as a story of its own
// whose blocks the item (a text frame) takes. A text box inside a text box's story has
// no place of its own (nothing places the objects of a frame's document): its
// paragraphs follow those of the frame whose story holds it.
#include <string_view>

#include "foundation/errors.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/objects.h"
#include "hostdoc/placementmath.h"
#include "import/import.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }

// w:txbxContent of Strict or Transitional WordprocessingML, or of the 2006 wordml
// namespace.
bool IsTextBoxContent(const ElementFrame& f) {
  const i32 ns = f.namespaceRow;
  return f.elementRow == Row(u"txbxContent") &&
         (ns == static_cast<i32>(kNsW) || ns == static_cast<i32>(kNsStrictW) || ns == static_cast<i32>(kNsWne));
}

void ClearTextBoxXml(CFIShape& item) {
  item.textBoxXml.clear();
  item.textBoxXml.shrink_to_fit();
  item.flags &= ~item_flag::kHasTextBoxXml;
}

// The vmlShapeType of shapes whose empty text-box story is kept: rectangle, simple
// text, text box.
bool KeepsEmptyStory(const CFIShape& frame) {
  return frame.vmlShapeType == 1 || frame.vmlShapeType == 24 || frame.vmlShapeType == 202;
}

}  // namespace

// ---- the capture

void CImport::OnTextBoxChild() {
  if (!IsTextBoxContent(CurrentFrame())) return;
  // The children are not dispatched: the whole element is kept as markup.
  if (!Capturing()) eventFlags |= kEventCaptureRequest;
}

void CImport::TakeTextBoxXml(std::u16string&& xml) {
  // A text box's story keeps the markup for the frame it lies in; notes and comments
  // keep none.
  if (storyKind != kStoryMain && storyKind != kStoryHeaderFooter && storyKind != kStoryTextBoxMain &&
      storyKind != kStoryTextBoxHeaderFooter) {
    return;
  }
  CFIShape* item = currentShape;
  if (!item) return;
  item->textBoxXml = std::move(xml);
  if (item->textBoxXml.empty()) {
    item->flags &= ~item_flag::kHasTextBoxXml;
  } else {
    item->flags |= item_flag::kHasTextBoxXml;
  }
}

// ---- the text-box stories

void CImport::ImportTextBoxStories(u32 kind, const BlockList& blocks) {
  const u32 savedKind = storyKind;
  // A text box may name another section than the story's own, which the story's
  // next header or footer must not inherit.
  const u32 savedSection = currentSectionIndex;
  currentObject = nullptr;
  textFrameShape = nullptr;
  storyKind = kind;
  for (const auto& block : blocks) {
    if (!block) continue;
    // By index: a text-box story never adds to the holding story's blocks, but the
    // list is walked by position all the same.
    for (size_t i = 0; i < block->items.size(); ++i) {
      if (const std::shared_ptr<CFIShape> item = block->items[i]) ImportItemTextBoxes(*item);
    }
  }
  storyKind = savedKind;
  currentSectionIndex = savedSection;
  currentObject = nullptr;
  textFrameShape = nullptr;
}

void CImport::ImportItemTextBoxes(CFIShape& item, CFIShape* frame) {
  if (item.flags & item_flag::kDropped) {
    ClearTextBoxXml(item);
  } else if (item.flags & item_flag::kGroup) {
    ImportGroupTextBoxes(item, frame);
  } else if (item.flags & item_flag::kHasTextBoxXml) {
    ImportTextBox(item, frame);
  }
}

void CImport::ImportGroupTextBoxes(CFIShape& group, CFIShape* frame) {
  ClearTextBoxXml(group);
  for (size_t i = 0; i < group.children.size(); ++i) {
    if (const std::shared_ptr<CFIShape> child = group.children[i]) ImportItemTextBoxes(*child, frame);
  }
}

void CImport::ImportTextBox(CFIShape& source, CFIShape* into) {
  // The markup leaves the item before the parse: nothing reads it there.
  const std::u16string xml = std::move(source.textBoxXml);
  ClearTextBoxXml(source);
  if (xml.empty()) return;
  CFIShape& item = into ? *into : source;
  readingNestedTextBox = into != nullptr;
  textFrameShape = &item;
  if (!item.docData) MakeDocData(assembly, item);
  CFIShape::ComputeTextArea(item, static_cast<i32>(screenDpi));
  // Group members may not carry the section; their top-level item does.
  const CFIShape* top = &item;
  while (top->parent) top = top->parent;
  currentSectionIndex = top->sectionIndex;
  paragraphState = 0;
  ResetStoryFormatting();

  tablePrescans.clear();
  currentTablePrescan = -1;
  prescanTableDepth = 0;
  BeginParse(import_pass::kPrescan, AsChildHandler(&CImport::OnTextBoxContentRoot));
  ParseWithSaxReader(xml);

  UpdateTextAreaWidth();
  NewStory();
  BeginParse(import_pass::kStory, AsChildHandler(&CImport::OnTextBoxContentRoot));
  ParseWithSaxReader(xml);
  nestedTextBoxes.clear();
  CloseStory();
  textFrameShape = nullptr;
  readingNestedTextBox = false;
  // The story's own text boxes, in its order, each after the text read before it. The
  // depth is bounded: each level is several elements deeper in the same markup.
  std::vector<std::shared_ptr<CFIShape>> nested;
  nested.swap(nestedTextBoxes);
  for (const auto& n : nested) ImportItemTextBoxes(*n, &item);
}

void CImport::OnTextBoxContentRoot() {
  if (!IsTextBoxContent(CurrentFrame())) ThrowCorruptData();
  if (pass == import_pass::kPrescan) {
    InstallChildHandlers(AsChildHandler(&CImport::PrescanBlockContent), AsEndHandler(&CImport::PrescanStoryEnd));
    return;
  }
  // Its declarations are recorded for the prefixes of the content.
  while (NextAttribute()) {
  }
  InstallChildHandlers(AsChildHandler(&CImport::OnStoryBlockContent), AsEndHandler(&CImport::OnStoryEnd));
}

void CImport::TakeTextBoxBlocks(BlockList& blocks, bool placeholders, u32 textLength) {
  CFIShape* frame = textFrameShape;
  if (!frame) return;
  // Taken before the blocks may be let go: an empty story may hold a text box.
  for (const auto& b : blocks) {
    if (!b) continue;
    for (const auto& i : b->items) {
      if (i && (i->flags & (item_flag::kHasTextBoxXml | item_flag::kGroup))) nestedTextBoxes.push_back(i);
    }
  }
  // An empty story (its closing mark alone) stays only on shapes that show a box, and
  // adds nothing after the text a frame has.
  if (textLength < 2 && (readingNestedTextBox || (frame->textBlocks.empty() && !KeepsEmptyStory(*frame)))) return;
  if (placeholders) frame->storyFlags |= kLimitTextWidths;
  CFIShape::ClearPendingText(*frame);
  frame->hostKind = host_kind::kTextFrame;
  for (auto& b : blocks) frame->textBlocks.push_back(std::move(b));
}

}  // namespace qo
