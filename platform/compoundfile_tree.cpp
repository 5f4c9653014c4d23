// The compound-file directory as a tree: the order in which the format sorts names, and
// the layout that makes each storage's children a valid red-black tree.
#include <algorithm>

#include "platform/compoundfile_internal.h"

namespace compound_file {

namespace {

// Upper case as the format compares names, for the scripts that appear in element
// names: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic. Other units stand as they are.
char16_t FoldName(char16_t c) {
  auto minus = [c](int d) { return static_cast<char16_t>(c - d); };
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? minus(0x20) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return minus(0x20);
  if (c == 0xFF) return 0x0178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x131) return u'I';
    const bool evenUpper = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (evenUpper && (c & 1)) return minus(1);
    if (oddUpper && !(c & 1)) return minus(1);
    return c;
  }
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return minus(0x20);
  if (c >= 0x430 && c <= 0x44F) return minus(0x20);
  if (c >= 0x450 && c <= 0x45F) return minus(0x50);
  return c;
}

// Makes nodes[first + lo, first + hi) a balanced search tree and returns its root.
// Only the deepest level is red, which satisfies the red-black rules: every path
// from the root has as many black nodes, and no red node has a red child.
u32 Balance(std::vector<DirectoryNode>& nodes, u32 first, u32 lo, u32 hi, u32 level, u32 deepest) {
  if (lo >= hi) return kNoStream;
  const u32 mid = lo + (hi - lo) / 2;
  nodes[first + mid].color = (level == deepest && level > 0) ? kColorRed : kColorBlack;
  const u32 left = Balance(nodes, first, lo, mid, level + 1, deepest);
  const u32 right = Balance(nodes, first, mid + 1, hi, level + 1, deepest);
  nodes[first + mid].left = left;
  nodes[first + mid].right = right;
  return first + mid;
}

}  // namespace

int CompareNames(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t x = FoldName(a[i]);
    const char16_t y = FoldName(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::vector<DirectoryNode> LayOutDirectory(const Element& root) {
  std::vector<DirectoryNode> nodes{DirectoryNode{&root}};
  std::vector<u32> pending{0};
  while (!pending.empty()) {
    const u32 at = pending.back();
    pending.pop_back();
    std::vector<const Element*> sorted;
    for (const auto& c : nodes[at].element->children) sorted.push_back(c.get());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Element* a, const Element* b) { return CompareNames(a->name, b->name) < 0; });
    const u32 first = static_cast<u32>(nodes.size());
    for (const Element* e : sorted) nodes.push_back(DirectoryNode{e});
    if (sorted.empty()) continue;
    u32 depth = 0;
    for (size_t n = sorted.size(); n > 1; n >>= 1) ++depth;  // floor(log2): deepest level of the tree
    nodes[at].child = Balance(nodes, first, 0, static_cast<u32>(sorted.size()), 0, depth);
    for (u32 i = 0; i < sorted.size(); ++i) {
      if (sorted[i]->type == STGTY_STORAGE) pending.push_back(first + i);
    }
  }
  return nodes;
}

}  // namespace compound_file
