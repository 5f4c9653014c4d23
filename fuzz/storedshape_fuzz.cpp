// A drawing's stored shape document through the loader, the geometry readers and the
// copier: whatever the bytes, the written part reloads as well-formed XML, and after a
// copy that succeeds every cNvPr has an id that no other shares.
//
// Input: the payload of the drawing's data block.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "export/objects/hostobjects.h"
#include "export/objects/storedshapes.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/vocabulary.h"
#include "markup/domtree.h"
#include "platform/dom.h"

namespace {

constexpr u32 kRows[] = {qo::kNsA, qo::kNsWps, qo::kNsWpg, qo::kNsWpc};

void CollectIds(const qo::dom::Node& node, std::set<std::u16string>& ids) {
  for (const qo::dom::NodePtr& child : node.children) {
    if (child->type != qo::dom::NodeType::kElement) continue;
    if (child->localName() == u"cNvPr") {
      const qo::dom::Attribute* id = qo::dom::FindAttribute(*child, u"id");
      if (!id || !ids.insert(id->value).second) abort();
    }
    CollectIds(*child, ids);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qo::dom::NodePtr document = qo::LoadStoredShapeDocument(data, static_cast<u32>(size));
  if (!document) return 0;
  qo::StoredShapeKind kind = qo::StoredShapeKind::kNone;
  const qo::dom::Node* element = qo::FindStoredShapeElement(*document, kind);
  if (!element) return 0;
  (void)qo::ReadCanvasLineWidth(*element);
  const qo::ShapeTransform t = qo::ReadShapeTransform(*element);

  qo::CStringTable names;
  u32 counter = 0;
  qo::ShapeIdMap ids;
  const u32 drawing = qo::MakeUniqueObjectName(u"Shape 1", names, counter);
  qo::MarkupCopyState state{names, counter, ids, drawing};
  auto tree = qo::CZelDomTree::Create(nullptr);
  qo::BeginPartRoot(*tree, qo::ElementRow(u"graphicData"), u"a", qo::NamespaceTable[qo::kNsA].uri, kRows, nullptr);
  bool copied = false;
  try {
    const u32 ns = kind == qo::StoredShapeKind::kShape ? qo::kNsWps
                   : kind == qo::StoredShapeKind::kGroup ? qo::kNsWpg
                                                         : qo::kNsWpc;
    const u32 row = kind == qo::StoredShapeKind::kShape ? qo::ElementRow(u"wsp")
                    : kind == qo::StoredShapeKind::kGroup ? qo::ElementRow(u"wgp")
                                                          : qo::ElementRow(u"wpc");
    qo::DomNode* out = qo::AppendElement(&tree->root, row, qo::NamespaceTable[ns].prefix, qo::NamespaceTable[ns].uri);
    const qo::ExtentOverride extent{t.cx < 0 ? 635 : t.cx, t.cy < 0 ? 635 : t.cy};
    copied = kind == qo::StoredShapeKind::kShape   ? qo::CopyShape(state, out, *element, true, &extent)
             : kind == qo::StoredShapeKind::kGroup ? qo::CopyGroup(state, out, *element, true)
                                                   : qo::CopyCanvas(state, out, *element);
  } catch (const qo::exception&) {
    abort();  // the copier writes into a tree that always takes what it is given
  }
  tree->Finish();
  std::string saved;
  qo::SaveDomToStream(*tree, saved);
  qo::dom::NodePtr again = qo::dom::LoadXmlBytes(reinterpret_cast<const u8*>(saved.data()), saved.size(), false);
  if (!again) abort();
  // A failed copy leaves what it wrote; the export then ends without a package.
  std::set<std::u16string> seen;
  if (copied) CollectIds(*again, seen);
  return 0;
}
