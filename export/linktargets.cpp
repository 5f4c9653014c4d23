// Link targets made relative to the document's location, and a field's result text
// across the blocks of its story. Targets are only text: no file is looked at.
#include <algorithm>
#include <string_view>

#include "export/exporter.h"
#include "foundation/strings.h"
#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {

namespace {

// "file:///" before a file URI's drive or its five-slash server form.
constexpr size_t kFileUriPrefix = 8;

enum class LinkRoot { kDrive, kServer, kFileDrive, kFileServer, kOther };

// A target or base split for the comparison: its root (drive, server or scheme and
// authority) and its path from the path's leading "/" up to the query or fragment.
struct RootedPath {
  LinkRoot root = LinkRoot::kOther;
  std::u16string text;
  size_t pathAt = 0;
  bool foldCase = true;  // ASCII letters compare without case
};

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameText(std::u16string_view a, std::u16string_view b, bool foldCase) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldCase ? Fold(a[i]) != Fold(b[i]) : a[i] != b[i]) return false;
  return true;
}

// False for a form that has no relative form (kind 0, a relative reference).
bool SplitLink(const std::u16string& text, const UriRecord& r, RootedPath& out) {
  const size_t main = std::min<size_t>(r.mainLength, text.size());
  out.text = text.substr(0, main);
  switch (r.kind) {
    case kUriDosPath:
      out.root = LinkRoot::kDrive;
      out.pathAt = 2;
      break;
    case kUriUncPath:
      out.root = LinkRoot::kServer;
      out.pathAt = std::min<size_t>(2 + static_cast<size_t>(r.hostLength), main);
      break;
    case kUriScheme:
      if ((r.flags & kUriFileScheme) && (r.fileForm == kFileFormDrive || r.fileForm == kFileFormUnc)) {
        // Compared as the drive or server path it names.
        out.text.erase(0, std::min(kFileUriPrefix, out.text.size()));
        PercentDecode(out.text);
        if (r.fileForm == kFileFormDrive) {
          if (out.text.size() < 2 || out.text[1] != u':') return false;
          out.root = LinkRoot::kFileDrive;
          out.pathAt = 2;
        } else {
          if (out.text.size() < 2 || out.text[0] != u'/' || out.text[1] != u'/') return false;
          out.root = LinkRoot::kFileServer;
          out.pathAt = std::min(out.text.find(u'/', 2), out.text.size());
        }
      } else {
        out.root = LinkRoot::kOther;
        out.foldCase = false;
        out.pathAt = r.authorityMark != 0 ? r.authorityMark + 1 + static_cast<size_t>(r.hostLength)
                                          : r.schemeLength + 1;
        out.pathAt = std::min(out.pathAt, main);
      }
      break;
    default:
      return false;
  }
  return true;
}

bool SameRoot(const RootedPath& target, const RootedPath& base) {
  if (target.root != base.root) return false;
  const std::u16string_view t(target.text.data(), target.pathAt);
  const std::u16string_view b(base.text.data(), base.pathAt);
  if (target.root == LinkRoot::kDrive || target.root == LinkRoot::kFileDrive)
    return !t.empty() && !b.empty() && Fold(t[0]) == Fold(b[0]);
  return SameText(t, b, target.foldCase);
}

void AppendRunText(const CBlockReader& r, const u8* run, std::u16string& text) {
  const u32 start = LoadU16(run + char_run::kStart);
  const u32 length = LoadU16(run + char_run::kLength);
  for (u32 p = start; p < start + length && p <= r.charCount; ++p)
    if (p >= 1) text.push_back(r.text[p - 1]);
}

u32 RunFieldId(const CBlockReader& r, u32 i) {
  return LoadU16(r.Section(kSecRuns) + i * char_run::kSize + char_run::kFieldId);
}

}  // namespace

u32 CExport::MakeRelativeTarget(std::u16string& target, u32 options) {
  std::u16string copy = target;
  UriRecord r;
  ParseUri(copy, r, 0);
  if (r.kind == kUriNone) return 0;
  const u32 unchanged = static_cast<u32>(target.size());
  if ((r.flags & kUriOpaque) || r.pathLength == 0 || baseUri.kind == kUriNone) return unchanged;

  RootedPath t, b;
  if (!SplitLink(copy, r, t) || !SplitLink(basePath, baseUri, b) || !SameRoot(t, b)) return unchanged;
  const std::u16string_view targetPath = std::u16string_view(t.text).substr(t.pathAt);
  std::u16string_view basePathText = std::u16string_view(b.text).substr(b.pathAt);
  if (basePathText.empty()) basePathText = u"/";  // a server or authority alone is its root

  // The position after the last "/" the two paths share.
  size_t common = 0;
  for (size_t i = 0; i < targetPath.size() && i < basePathText.size(); ++i) {
    if (t.foldCase ? Fold(targetPath[i]) != Fold(basePathText[i]) : targetPath[i] != basePathText[i]) break;
    if (targetPath[i] == u'/') common = i + 1;
  }
  std::u16string result;
  for (size_t i = common; i < basePathText.size(); ++i)
    if (basePathText[i] == u'/') result += u"../";
  const std::u16string_view rest = targetPath.substr(common);
  // A decoded file path whose rest holds what a reference reads as a query, a fragment
  // or an escape keeps its absolute form.
  if ((t.root == LinkRoot::kFileDrive || t.root == LinkRoot::kFileServer) &&
      rest.find_first_of(u"#?%") != std::u16string_view::npos)
    return unchanged;
  result += rest;
  if (result.empty()) return unchanged;  // the base's own directory
  if (b.root == LinkRoot::kDrive || b.root == LinkRoot::kServer) ReplaceWideChar(result, u'/', u'\\');
  if (!(options & kRelativeTargetPathOnly) && r.mainLength < copy.size()) result.append(copy, r.mainLength);
  target = std::move(result);
  return static_cast<u32>(target.size());
}

u32 CExport::CollectFieldText(u32 fieldId, std::u16string& text) {
  text.clear();
  if (fieldId == 0 || !blockReader || !blockReader->Section(kSecRuns)) return 0;
  const CBlockReader& r = *blockReader;
  u32 first = 0;
  while (first < r.runCount && RunFieldId(r, first) != fieldId) ++first;
  if (first == r.runCount) return 0;
  u32 i = first;
  for (; i < r.runCount && RunFieldId(r, i) == fieldId; ++i)
    AppendRunText(r, r.Section(kSecRuns) + i * char_run::kSize, text);

  // A result that reaches the block's end goes on in the story's next blocks.
  CBlockList* list = storyState && storyState->blocks ? storyState->blocks : storyBlocks.get();
  if (i == r.runCount && !r.isLast && list && r.index >= 1 && r.index <= list->Count() &&
      &list->At(r.index - 1) == &r) {
    for (u32 b = r.index; b < list->Count(); ++b) {
      const CBlockReader& next = list->At(b);
      u32 k = 0;
      for (; next.Section(kSecRuns) && k < next.runCount && RunFieldId(next, k) == fieldId; ++k)
        AppendRunText(next, next.Section(kSecRuns) + k * char_run::kSize, text);
      if (!next.Section(kSecRuns) || k < next.runCount) break;
    }
  }
  return first + 1;
}

}  // namespace qo
