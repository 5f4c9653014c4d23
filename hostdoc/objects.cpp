// Anchor positions of shape items and their subtrees.
#include "hostdoc/objects.h"

namespace qo {

void CFIShape::SetAnchorPosTree(CFIShape& item, u32 p) {
  // An explicit stack: group depth comes from the document.
  std::vector<CFIShape*> pending{&item};
  while (!pending.empty()) {
    CFIShape* s = pending.back();
    pending.pop_back();
    s->anchorChar = p;
    for (const auto& child : s->children) {
      if (child) pending.push_back(child.get());
    }
  }
}

}  // namespace qo
