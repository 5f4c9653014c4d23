// The tree every written XML part is built in: elements stay detached until they are
// closed, so empty ones can be dropped, and closing sets their indentation.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dom.h"
#include "platform/winapi.h"

namespace qo {

class CZelPackagePart;
class CZelDomTree;

constexpr u32 kDomRootElementId = 569;  // the tree's root node, above every table row
constexpr i32 kMaxIndentTabs = 254;

// One element of a tree under construction.
struct DomNode {
  DomNode* parent = nullptr;
  DomNode* previous = nullptr;
  DomNode* next = nullptr;
  DomNode* firstChild = nullptr;
  DomNode* lastChild = nullptr;
  CZelPackagePart* owner = nullptr;  // the part the tree belongs to, not owned
  CZelDomTree* tree = nullptr;       // the tree whose pool holds the node
  dom::Node* element = nullptr;      // owned by detached until the node is closed
  dom::NodePtr detached;
  dom::Node* document = nullptr;
  i32 depth = 0;
  u32 elementId = 0;  // the element table row the element was made from
  bool closed = false;
};

class CZelDomTree {
  // First, so that it outlives every node below.
  std::unique_ptr<dom::NodeArena> arena_ = std::make_unique<dom::NodeArena>();

 public:
  ~CZelDomTree();
  CZelDomTree(const CZelDomTree&) = delete;
  CZelDomTree& operator=(const CZelDomTree&) = delete;

  // A tree with its document and XML declaration; raises when no document can be made.
  static std::shared_ptr<CZelDomTree> Create(CZelPackagePart* owner);

  // Closes every open node, then frees the nodes (their elements are in the document).
  void Finish();
  // Closes the node's children, then appends the node's element to its parent's.
  void CloseElement(DomNode* node, bool isLast);

  // A node from the tree's pool (a part holds hundreds of thousands; one allocation each
  // was a third of the export's time), and its return.
  DomNode* NewNode();
  void FreeNode(DomNode* node);
  // Where the tree's elements are made; nodes from it never leave the tree.
  dom::NodeArena* arena() const { return arena_.get(); }

  DomNode root;
  dom::NodePtr document;

 private:
  CZelDomTree() = default;
  void ReleaseNodes();

  std::vector<std::unique_ptr<DomNode[]>> chunks_;
  size_t chunkSize_ = 0;
  size_t usedInChunk_ = 0;
  DomNode* free_ = nullptr;  // linked through next
};

bool CreateDomDocument(dom::NodePtr& out);
void AddXmlDeclaration(dom::Node& document);

// namespaceRows are rows of the namespace table; prefix and namespaceUri may be null.
void BeginPartRoot(CZelDomTree& tree, u32 elementRow, const char16_t* prefix, const char16_t* namespaceUri,
                   std::span<const u32> namespaceRows, const char16_t* ignorable);
// The root in the arena (null: the heap).
dom::NodePtr CreateRootElement(dom::Node& document, u32 elementRow, const char16_t* prefix,
                               const char16_t* namespaceUri, std::span<const u32> namespaceRows,
                               const char16_t* ignorable, dom::NodeArena* arena = nullptr);
void DeclareNamespaces(std::span<const u32> namespaceRows, dom::Node& element, const char16_t* ignorable);

// A new open child node; null for a null parent. A null namespaceUri takes the parent's.
DomNode* AppendElement(DomNode* parent, u32 elementRow, const char16_t* prefix, const char16_t* namespaceUri);
// The same, placed before the open child next (appended when next is null).
DomNode* InsertElementBefore(DomNode* parent, DomNode* next, u32 elementRow, const char16_t* prefix,
                             const char16_t* namespaceUri);
// Created and appended at once, without a tree node or indentation.
dom::Node* AppendElementByName(dom::Node& parent, u32 elementRow, const char16_t* prefix,
                               const char16_t* namespaceUri);
void AppendText(DomNode* node, std::u16string_view text);
void AppendTextInt(DomNode* node, i32 value);
void AppendTextNode(dom::Node& parent, std::u16string_view text);
void AppendChildNode(dom::NodePtr child, dom::Node* parent);
// Destroys an open node that has a parent and no child; null then, else the node.
DomNode* DiscardIfEmpty(DomNode* node);
// The nearest node with the id, searched backwards; never a parent of node.
DomNode* FindElementById(DomNode* node, u32 elementId);
// Walks the node's children and does nothing with them.
void WalkChildNodes(const DomNode* node);
// The tree's document in its saved form (UTF-8 with the declaration).
void SaveDomToStream(const CZelDomTree& tree, std::string& stream);
// A plain document in its saved form.
std::string SaveDocument(const dom::Node& document);

// The tabs after the line break that indents a node of the depth: min(depth, 254),
// none for a depth of 0 or less.
u8 IndentTabs(i32 depth);
// Locale-free number text: plain decimal, at most 7 significant digits, no exponent.
std::u16string FormatFloatText(float value);

void SetAttribute(dom::Node& element, std::u16string_view name, std::u16string_view value);
void SetAttributeNS(dom::Node& element, std::u16string_view name, std::u16string_view prefix,
                    std::u16string_view value);
void SetAttributeAnsi(dom::Node& element, std::u16string_view name, std::string_view value);
void SetAttributeInt(dom::Node& element, std::u16string_view name, i32 value);
void SetAttributeNSInt(dom::Node& element, std::u16string_view name, std::u16string_view prefix, i32 value);
void SetAttributeUInt(dom::Node& element, std::u16string_view name, u32 value);
void SetAttributeInt64(dom::Node& element, std::u16string_view name, i64 value);
void SetAttributeFloat(dom::Node& element, std::u16string_view name, float value);
void SetAttributeBool(dom::Node& element, std::u16string_view name, bool value);
void AddEmptyAttribute(dom::Node& element, std::u16string_view name);
// Nothing for 0; else "opacity" = (255 - transparency) / 255, 0 from 255 on.
void WriteOpacityAttribute(dom::Node& element, u32 transparency);

}  // namespace qo
