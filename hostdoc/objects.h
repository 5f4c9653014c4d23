// The import's object records (qo::CObject) and shape items (qo::CFIShape), with the
// fields the story builder moves and drops when text is deleted or cut. The drawing
// import adds the rest of their fields.
#pragma once

#include <memory>
#include <vector>

#include "platform/winapi.h"

namespace qo {

class CObject {
 public:
  u32 hostKind = 0;
  u32 nameId = 0;
  u32 signatureTextId = 0;
  u32 scaleX = 100;
  u32 scaleY = 100;
  u32 anchorChar = 0;  // the story position of the character that stands for the object
  i32 width = 0;
  i32 height = 0;
  u32 flags = 0;
};

class CFIShape {
 public:
  u32 hostKind = 0;
  CFIShape* parent = nullptr;
  std::vector<std::shared_ptr<CFIShape>> children;  // entries may be empty
  u32 childIndex = 0;
  u32 level = 0;  // 1 at top level
  u32 flags = 0;
  u32 frameFlags = 0;
  u32 storyKind = 0;
  u32 headerFooterKind = 0;
  u32 sectionIndex = 0;
  u32 anchorChar = 0;  // the anchor's place in its story

  // Sets the anchor position of item and of every descendant.
  static void SetAnchorPosTree(CFIShape& item, u32 p);
};

}  // namespace qo
