// DrawingML extension lists (a:extLst, a:ext): an extension is read only when its GUID
// and the element that carries the list pick a reader; every other one is skipped whole.
#include <array>
#include <string_view>

#include "foundation/vocabulary/vocabulary.h"
#include "import/import.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

enum class ExtensionReader : u8 {
  kHostObject,     // the program's own object data of a picture
  kSvgBlip,        // the SVG picture of a blip
  kShapeObject,    // the program's own object data of a drawing object
  kSignatureLine,  // the signature line of a picture
};

constexpr size_t kMaxParents = 3;

struct ExtensionRow {
  std::u16string_view uri;
  std::array<i32, kMaxParents> parents;  // rows of the element that carries the list; -1 unused
  ExtensionReader reader;
};

// In the table's row order.
constexpr ExtensionRow kExtensionTable[] = {
    {u"{85D670A6-A591-439A-A43B-84359350AC5E}", {Row(u"cNvPicPr"), -1, -1}, ExtensionReader::kHostObject},
    {u"{96DAC541-7B7A-43D3-8B79-37D633B846F1}", {Row(u"blip"), -1, -1}, ExtensionReader::kSvgBlip},
    {u"{A2A0BA46-8DB7-4952-BFCE-B747086F0524}", {Row(u"wgp"), Row(u"wpc"), Row(u"wsp")},
     ExtensionReader::kShapeObject},
    {u"{F385189D-CB6C-4498-A905-10932F83BE7A}", {Row(u"cNvPicPr"), -1, -1}, ExtensionReader::kSignatureLine},
};

constexpr char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// A uri that begins with "{" matches a GUID with ASCII letters folded; any other only
// as it is written.
constexpr bool MatchesGuid(std::u16string_view uri, std::u16string_view guid) {
  if (uri.empty() || uri.front() != u'{') return uri == guid;
  if (uri.size() != guid.size()) return false;
  for (size_t i = 0; i < uri.size(); ++i) {
    if (FoldAscii(uri[i]) != FoldAscii(guid[i])) return false;
  }
  return true;
}

// The folding compare relies on GUIDs in braces and in upper case, no two alike.
constexpr bool ExtensionTableIsSound() {
  for (size_t i = 0; i < std::size(kExtensionTable); ++i) {
    const std::u16string_view g = kExtensionTable[i].uri;
    if (g.size() != 38 || g.front() != u'{' || g.back() != u'}') return false;
    for (char16_t c : g) {
      if (c >= u'a' && c <= u'z') return false;
    }
    for (size_t j = 0; j < i; ++j) {
      if (MatchesGuid(g, kExtensionTable[j].uri)) return false;
    }
  }
  return true;
}
static_assert(ExtensionTableIsSound());
static_assert(MatchesGuid(u"{96dac541-7b7a-43d3-8b79-37d633b846f1}", kExtensionTable[1].uri));
static_assert(!MatchesGuid(u"96DAC541-7B7A-43D3-8B79-37D633B846F1", kExtensionTable[1].uri));

const ExtensionRow* FindExtension(std::u16string_view uri, i32 parentRow) {
  for (const ExtensionRow& row : kExtensionTable) {
    if (!MatchesGuid(uri, row.uri)) continue;
    for (i32 parent : row.parents) {
      if (parent >= 0 && parent == parentRow) return &row;
    }
    return nullptr;
  }
  return nullptr;
}

}  // namespace

void CImport::SkipUnknownDrawingChild() {
  InstallChildHandlers(&CImport::OnExtension, &CImport::OnExtensionEnd);
  ++extensionDepth;
  extensionListDepth = depth;
}

void CImport::OnExtension() {
  if (CurrentFrame().elementRow != Row(u"ext")) return;
  const i32 parentRow = extensionListDepth >= 1 ? frames[extensionListDepth - 1].elementRow : -1;
  std::u16string uri;
  if (FindAttribute(Attr(u"uri"))) uri = attributeCursor.value;
  const ExtensionRow* row = FindExtension(uri, parentRow);
  if (!row) return;
  ChildHandler reader = nullptr;
  switch (row->reader) {
    case ExtensionReader::kHostObject:
      reader = AsChildHandler(&CImport::OnHostObjectExtension);
      break;
    case ExtensionReader::kSvgBlip:
      reader = AsChildHandler(&CImport::OnSvgBlipExtension);
      break;
    case ExtensionReader::kShapeObject:
      if (currentObject && currentShape && currentShape->hostKind == host_kind::kDrawing) {
        reader = AsChildHandler(&CImport::OnHostObjectExtension);
      }
      break;
    case ExtensionReader::kSignatureLine:
      reader = AsChildHandler(&CImport::OnSignatureLineExtension);
      break;
  }
  if (reader) InstallChildHandlers(reader, &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnExtensionEnd(u32) {
  if (extensionDepth > 0) --extensionDepth;
  if (extensionDepth == 0) extensionListDepth = 0;
}

}  // namespace qo
