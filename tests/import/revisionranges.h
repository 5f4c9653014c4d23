// Reading the revision ranges of an imported main story back: each range with its
// author and date, the live text (the characters outside every deletion) and the text
// under the deletions.
#pragma once

#include <string>
#include <vector>

#include "hostdoc/ranges.h"
#include "tests/import/importfixture.h"

namespace zvtest {

struct HostRevision {
  uint32_t start = 0, end = 0;  // story positions as text lengths, over all blocks
  uint32_t kind = 0;            // 4096 insertion, 8192 deletion
  std::u16string author;        // empty for none
  uint64_t date = 0;
};

struct RevisedStory {
  std::u16string text;  // every block's characters, the closing one included
  std::vector<HostRevision> revisions;

  bool Deleted(size_t i) const {
    for (const HostRevision& r : revisions) {
      if (r.kind == qo::revision_record::kDeletion && i >= r.start && i < r.end) return true;
    }
    return false;
  }
  std::u16string Live() const {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (!Deleted(i)) out.push_back(text[i]);
    }
    return out;
  }
  std::u16string UnderDeletion() const {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (Deleted(i)) out.push_back(text[i]);
    }
    return out;
  }
  // The characters of one range.
  std::u16string Covered(const HostRevision& r) const {
    return r.end <= text.size() && r.start <= r.end ? text.substr(r.start, r.end - r.start) : u"<out of text>";
  }
};

inline RevisedStory ReadRevisedStory(const std::vector<uint8_t>& doc) {
  RevisedStory s;
  ForEachMainBlock(doc, qo::kParseNames, [&](const qo::CBlockReader& r) {
    const uint32_t base = static_cast<uint32_t>(s.text.size());
    s.text.append(r.text, r.TextLength() + 1);
    const uint8_t* p = r.Section(qo::kSecRangeRecords);
    for (uint32_t i = 0; p && i < r.rangeRecordCount; ++i, p += qo::block_range_record::kSize) {
      HostRevision h;
      h.start = base + qo::LoadU32(p + qo::block_range_record::kStart);
      h.end = base + qo::LoadU32(p + qo::block_range_record::kEnd);
      h.kind = qo::LoadU16(p + qo::block_range_record::kFlags);
      r.GetName(qo::LoadU16(p + qo::block_range_record::kNameIndex), h.author);
      h.date = qo::LoadU64(p + qo::block_range_record::kDate);
      s.revisions.push_back(h);
    }
  });
  return s;
}

}  // namespace zvtest
