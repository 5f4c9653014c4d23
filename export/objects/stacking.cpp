// Stacking values of the paragraph-list records: the host's signed keys become
// increasing zValues, header and footer records in a range below the main text's.
#include <algorithm>

#include "export/objects/hostobjects.h"

namespace qo {

namespace {

constexpr u32 kHeaderFooterBase = 0x0F000400;
constexpr u32 kMainBase = 0x0F0003FF;
constexpr u32 kStep = 1024;

using Order = std::vector<CEObjectHead*>;

// Positive keys before negative keys, each ascending; equal keys keep list order.
void SortSigned(Order::iterator first, Order::iterator last) {
  auto mid = std::stable_partition(first, last, [](const CEObjectHead* r) { return r->zOrder > 0; });
  auto byKey = [](const CEObjectHead* a, const CEObjectHead* b) { return a->zOrder < b->zOrder; };
  std::stable_sort(first, mid, byKey);
  std::stable_sort(mid, last, byKey);
}

// Keys of 0 first, in list order; the rest follows.
Order::iterator ZerosFirst(Order& order) {
  return std::stable_partition(order.begin(), order.end(), [](const CEObjectHead* r) { return r->zOrder == 0; });
}

void Assign(const Order& order, u32 base) {
  u32 k = 0;
  for (CEObjectHead* r : order) {
    if (r->zOrder == 0) continue;
    r->zValue = base + kStep * k++;
  }
}

}  // namespace

void NumberObjectSet(const std::vector<CEObjectHead*>& headerFooter, const std::vector<CEObjectHead*>& main) {
  Order hf(headerFooter);
  if (hf.size() >= 2) {
    // Inside each run of one section and slot, as collected.
    auto run = ZerosFirst(hf);
    while (run != hf.end()) {
      auto next = std::find_if(run, hf.end(), [&](const CEObjectHead* r) {
        return r->section != (*run)->section || r->slot != (*run)->slot;
      });
      SortSigned(run, next);
      run = next;
    }
  }
  Order body(main);
  if (body.size() >= 2) SortSigned(ZerosFirst(body), body.end());
  Assign(hf, kHeaderFooterBase);
  Assign(body, kMainBase);
}

}  // namespace qo
