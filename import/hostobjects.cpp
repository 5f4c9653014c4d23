// The program's own object element in a DrawingML extension (zv19:NetControl): it names
// a chart, barcode or drawing kind, the data part the export stored and a preview
// picture. Only data version 100 is read.
#include <algorithm>

#include "foundation/keywords.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/import.h"

namespace qo {

namespace {

constexpr i32 kRowNetControl = static_cast<i32>(ElementRow(u"NetControl"));
constexpr i32 kAttrVersion = static_cast<i32>(AttributeRow(u"version"));
constexpr i32 kAttrId = static_cast<i32>(AttributeRow(u"id"));
constexpr i32 kAttrPict = static_cast<i32>(AttributeRow(u"pict"));
constexpr i32 kNs19 = static_cast<i32>(kNsZv19);
constexpr i32 kNs23 = static_cast<i32>(kNsZv23);

constexpr i32 kCustomXmlTransitional =
    static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"customXml"));
constexpr i32 kCustomXmlStrict = static_cast<i32>(RelationshipTypeRow(kStrictRelationshipBase, u"customXml"));

constexpr u32 kPlainDataVersion = 100;

// The kinds a val names, sorted; a drawing only in the zv23 namespace.
constexpr const char16_t* kKindWords[] = {u"barcode", u"chart", u"drawing"};
constexpr u32 kKindsByWord[] = {host_kind::kBarcode, host_kind::kChart, host_kind::kDrawing};
static_assert(IsStrictlySorted(kKindWords, 3));

bool IsRelationshipNamespace(i32 ns) { return ns == static_cast<i32>(kNsR) || ns == static_cast<i32>(kNsStrictR); }

// Decimal digits; anything else, or a value past u32, reads as no version (0), which
// loads nothing.
u32 ReadVersion(const std::u16string& text) {
  if (text.empty() || text.size() > 10) return 0;
  u64 v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    v = v * 10 + static_cast<u64>(c - u'0');
  }
  return v > 0xFFFFFFFFu ? 0 : static_cast<u32>(v);
}

// 0 for a word that names no kind (numbers included: they are no host kinds, and the
// object keeps its picture).
u32 KindOfWord(const std::u16string& word, bool zv23) {
  const i32 row = FindKeywordN(word, kKindWords, 3, false);
  if (row < 0) return 0;
  const u32 kind = kKindsByWord[row];
  return kind == host_kind::kDrawing && !zv23 ? 0 : kind;
}

}  // namespace

void CImport::OnHostObjectExtension() {
  const ElementFrame& f = CurrentFrame();
  if (f.elementRow != kRowNetControl || f.namespaceRow != kNs19) return;
  u32 version = kPlainDataVersion;
  u32 kind = 0;
  std::u16string dataId, previewId;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    const i32 ns = c.namespaceRow, row = c.attributeRow;
    if (ns == kNs19 && row == kAttrVersion) {
      version = ReadVersion(c.value);
    } else if (IsRelationshipNamespace(ns) && row == kAttrId) {
      dataId = c.value;
    } else if (ns == kNs23 && row == kAttrPict) {
      previewId = c.value;
    } else if ((ns == kNs19 || ns == kNs23) && row == kAttrVal) {
      kind = KindOfWord(c.value, ns == kNs23);
    }
  }
  // A drawing's data is its stored shape markup.
  if (kind == host_kind::kDrawing) dataId.clear();
  if (!currentObject || kind == 0 || version != kPlainDataVersion || (dataId.empty() && previewId.empty())) return;
  LoadHostObjectData(*currentObject, kind, version, dataId, previewId);
}

void CImport::LoadHostObjectData(CObject& o, u32 kind, u32 version, const std::u16string& dataId,
                                 const std::u16string& previewId) {
  o.hostKind = kind;
  o.dataVersion = version;
  if (!previewId.empty() && ResolvePictureTarget(o, previewId, -1)) LoadPicturePart(o);
  const RelationshipRecord* r = nullptr;
  if (dataId.empty() || !FindRelationship(dataId, r)) return;
  if (r->type != kCustomXmlTransitional && r->type != kCustomXmlStrict) return;
  if (r->targetMode != kTargetModeInternal || r->target.empty()) return;
  std::u16string name = r->target;
  ResolveTargetName(name);
  Part part;
  if (!OpenPart(name, part)) return;
  std::vector<u8> bytes;
  ReadPartBytes(part, bytes);
  if (bytes.empty()) return;
  o.data.Resize(bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), o.data.data);
  o.dataSize = static_cast<u32>(bytes.size());
}

}  // namespace qo
