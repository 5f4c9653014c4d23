// Signature lines as VML picture shapes with o:signatureline; the signer fields travel
// in the object's description, separated by TABs.
#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "platform/com.h"

namespace qo {

namespace {

constexpr i32 kRowSvg = static_cast<i32>(ContentTypeRow(u"image/svg+xml"));
constexpr i32 kRelImage = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"image"));
constexpr size_t kSignerFields = 4;  // signer, signer's title, additional XML, e-mail
constexpr int kGuidTextSize = 39;

std::u16string GuidText(const GUID& guid) {
  char16_t buffer[kGuidTextSize];
  if (StringFromGUID2(guid, buffer, kGuidTextSize) != kGuidTextSize) ThrowGeneralError();
  return std::u16string(buffer, kGuidTextSize - 1);
}

bool EnsureImageRelationship(CZelPackagePart& part, const CEObject& picture) {
  if (picture.partIds[0] == 0 || part.HasRelationshipId(picture.partIds[0])) return true;
  const i32 target = static_cast<i32>(picture.fileName.empty() ? kTargetInternal : kTargetExternal);
  return part.AddRelationship(picture.picturePart, target, kRelImage, picture.partIds[0]) != nullptr;
}

}  // namespace

void SplitAtTabs(const std::u16string& text, std::vector<std::u16string>& fields) {
  fields.clear();
  size_t start = 0;
  while (start < text.size()) {
    const size_t tab = text.find(u'\t', start);
    if (tab == std::u16string::npos) {
      fields.emplace_back(text, start);
      break;
    }
    fields.emplace_back(text, start, tab - start);
    start = tab + 1;
  }
  if (fields.size() < kSignerFields) fields.resize(kSignerFields);
}

bool CExport::WriteSignatureLine(DomNode* parent, CEObject& record) {
  if (!parent) return false;
  CExport& top = root ? *root : *this;

  // The signer fields.
  std::vector<std::u16string> fields;
  if (record.descrId != 0) SplitAtTabs(std::u16string(top.objectDescriptions.GetString(record.descrId)), fields);
  if (fields.size() < kSignerFields) fields.resize(kSignerFields);

  // The provider is the all-zero id; the line's own id is new in every export.
  GUID lineGuid{};
  const HRESULT hr = CoCreateGuid(&lineGuid);
  if (FAILED(hr)) ThrowHResultError(hr, kResultGeneralError);  // a failed COM call
  const std::u16string lineId = GuidText(lineGuid);
  const std::u16string providerId = GuidText(GUID{});

  // The picture's relationships in the part being written.
  CZelPackagePart* part = parent->owner;
  if (!part) return false;
  if (!EnsureImageRelationship(*part, record)) return false;
  if (record.contentType == kRowSvg && record.fallback && !EnsureImageRelationship(*part, *record.fallback))
    return false;

  // Size and place in twips.
  const i32 w = ScaledObjectSize(record.width, record.scaleX);
  const i32 h = ScaledObjectSize(record.height, record.scaleY);
  const bool page = record.anchorKind == anchor_kind::kPage;
  const i32 x = AddClamped(record.left, page ? 0 : record.distLeft);
  const i32 y = AddClamped(record.top, page ? 0 : record.distTop);

  // The run and its picture.
  const bool inlined = record.anchorKind == anchor_kind::kCharacter;
  DomNode* run = inlined ? BeginRun(parent) : AppendElement(parent, ElementRow(u"r"), u"w", NamespaceTable[kNsW].uri);
  if (!run || !run->element) ThrowWriteError();
  DomNode* pict = AppendElementNs(run, ElementRow(u"pict"), kNsW);
  if (!(flags & kExportShapeTypeWritten) && !WritePictureShapeType(pict)) return false;

  // The shape.
  DomNode* shape = AppendElementNs(pict, ElementRow(u"shape"), kNsV);
  SetAttribute(*shape->element, u"id", top.objectNames.GetString(record.nameId));
  SetAttribute(*shape->element, u"type", u"#_x0000_t75");
  std::u16string style;
  BuildVmlStyle(style, record, w, h, x, y, record.anchorKind, false);
  SetAttribute(*shape->element, u"style", style);

  // The picture, the locks and the signer.
  DomNode* image = AppendElementNs(shape, ElementRow(u"imagedata"), kNsV);
  if (record.partIds[0] != 0) SetAttribute(*image->element, u"r:id", MakeRelationshipId(record.partIds[0]));
  SetAttribute(*image->element, u"o:title", u"");

  dom::Node& lock = *AppendElementNs(shape, ElementRow(u"lock"), kNsO)->element;
  SetAttribute(lock, u"v:ext", u"edit");
  // "verticies" is the schema's own spelling.
  for (const char16_t* name : {u"ungrouping", u"rotation", u"cropping", u"verticies", u"text", u"grouping"})
    SetAttribute(lock, name, u"t");

  dom::Node& line = *AppendElementNs(shape, ElementRow(u"signatureline"), kNsO)->element;
  SetAttribute(line, u"v:ext", u"edit");
  SetAttribute(line, u"issignatureline", u"t");
  SetAttribute(line, u"id", lineId);
  SetAttribute(line, u"provid", providerId);
  SetAttribute(line, u"showsigndate", u"t");
  SetAttribute(line, u"o:suggestedsigner", fields[0]);
  SetAttribute(line, u"o:suggestedsigner2", fields[1]);
  SetAttribute(line, u"o:suggestedsigneremail", fields[3]);
  SetAttribute(line, u"addlxml", fields[2]);

  // An anchored line's wrapping.
  if (!inlined) {
    const char16_t* wrap = record.wrap == 2 ? u"topAndBottom" : record.wrap == 3 ? u"square" : u"none";
    SetAttribute(*AppendElementNs(shape, ElementRow(u"wrap"), kNsW10)->element, u"type", wrap);
  }
  return true;
}

}  // namespace qo
