// The export's steps run by hand with object records filed into the story object lists
// where the collection would file them, their media parts made in the package: the
// writers of objects are tested on the records they receive, and the package they
// write is read back and checked like every exported package.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "export/exporter.h"
#include "export/objects/hostobjects.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/values.h"
#include "tests/export/exportfixtures.h"
#include "tests/export/objectfixtures.h"

namespace owx {

using efx::Bytes;

// A character object of a block for a mark: a PNG picture record.
inline ofx::CharObject PictureObject() {
  ofx::CharObject o;
  o.payload = ofx::Picture(ofx::PngBytes());
  return o;
}
inline std::vector<ofx::CharObject> PictureObjects(size_t n) { return std::vector<ofx::CharObject>(n, PictureObject()); }

// A main story with a paragraph at each LF.
inline Bytes ParagraphsDoc(const std::u16string& text) {
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(efx::ParagraphBlock(text))};
  d.docData = efx::NoDocData();
  return fx::MakeDoc(d);
}

// The text of a run's w:t elements.
inline std::string RunText(const qo::dom::Node& run) {
  std::string s;
  for (const auto* t : efx::All(run, u"w:t")) s += efx::Text(*t);
  return s;
}

// A picture record of the export, with the fields the collection sets.
struct Record {
  i32 kind = qo::record_kind::kPicture;
  u16 hostKind = 0x8000;
  u32 anchorKind = qo::anchor_kind::kCharacter;
  u32 position = 0;
  u32 section = 0;
  i32 slot = -1;
  i32 left = 0;
  i32 top = 0;
  i32 width = 1440;
  i32 height = 720;
  u16 scaleX = 100;
  u16 scaleY = 100;
  u16 flags = 0;
  u16 wrap = 0;
  u16 dist[4] = {0, 0, 0, 0};  // left, top, right, bottom
  i32 zOrder = 0;
  u32 zValue = 0;
  std::u16string name = u"";  // made unique as the collection does
  std::u16string linked = u"";  // a linked picture's file name: no part
  std::u16string media = u"png";  // the extension of its media part; empty: no picture
  const u8* dataBlob = nullptr;   // charts and barcodes: a custom XML part too
  bool svgFallback = false;       // an SVG picture with a PNG fallback
};

// The bytes the media parts refer to; they outlive the package.
inline const Bytes& MediaBytes() {
  static const Bytes b = ofx::PngBytes();
  return b;
}

// An SVG part's bytes: a PNG's would carry a content type that is not theirs.
inline const Bytes& SvgBytes() {
  static const Bytes b = {'<', 's', 'v', 'g', '/', '>'};
  return b;
}

inline const Bytes& XmlBytes() {
  static const Bytes b = {'<', 'c', '/', '>'};
  return b;
}

// A media or custom XML part in the package; its name.
inline qo::PartRef AddPart(qo::CExport& e, const std::u16string& name, u32 contentType, const Bytes& bytes = MediaBytes()) {
  auto part = e.package->AddPart(qo::PartRef(name, qo::kPartInPackage), contentType);
  if (!part || !part->SetData(bytes.data(), static_cast<u32>(bytes.size()), false)) qo::ThrowGeneralError();
  return part->name;
}

inline std::u16string Numbered(const std::u16string& base, u32 n, const std::u16string& extension) {
  std::u16string digits = u"0000";
  for (u32 k = 0, v = n; k < 4; ++k, v /= 10) digits[3 - k] = static_cast<char16_t>(u'0' + v % 10);
  return base + digits + u"." + extension;
}

inline u32 ContentTypeOf(const std::u16string& extension) {
  std::u16string normalized;
  return static_cast<u32>(qo::MediaExtensionToContentType(extension.c_str(), normalized));
}

// The record as the collection makes it, its parts added to the package.
inline qo::ObjectPtr Make(qo::CExport& e, const Record& r) {
  qo::CExport& root = *e.root;
  qo::ObjectPtr out;
  if (r.kind == qo::record_kind::kPicture || r.kind == qo::record_kind::kSignatureLine) {
    auto* o = new qo::CEObject(r.hostKind);
    out.reset(o);
    o->recordKind = r.kind;
    if (r.dataBlob) {
      o->dataBlob = r.dataBlob;
      o->dataPart = AddPart(e, Numbered(u"/customXML/chart", ++root.customXmlCounter, u"xml"),
                            qo::ContentTypeRow(u"text/xml"), XmlBytes());
      o->partIds[1] = qo::NewRelationshipId();
    }
    if (!r.linked.empty()) {
      o->fileName = r.linked;
      o->picturePart = qo::PartRef(r.linked, qo::kPartExternal);
      o->partIds[0] = qo::NewRelationshipId();
    } else if (!r.media.empty()) {
      o->contentType = static_cast<i32>(ContentTypeOf(r.media));
      o->picturePart = AddPart(e, Numbered(u"/word/media/image", ++root.imageCounter, r.media), o->contentType,
                               r.media == u"svg" ? SvgBytes() : MediaBytes());
      o->partIds[0] = qo::NewRelationshipId();
    }
    if (r.svgFallback) {
      auto* f = new qo::CEObject(0x8000);
      f->contentType = static_cast<i32>(ContentTypeOf(u"png"));
      f->picturePart = AddPart(e, Numbered(u"/word/media/image", ++root.imageCounter, u"png"), f->contentType);
      f->partIds[0] = qo::NewRelationshipId();
      o->fallback = f;
    }
  } else if (r.kind == qo::record_kind::kTextFrame) {
    out.reset(new qo::CEFrame);
  } else if (r.kind == qo::record_kind::kOleObject) {
    out.reset(new qo::CEOleObject);
  } else {
    out.reset(new qo::CEObjectHead);
  }
  qo::CEObjectHead& h = *out;
  h.hostKind = r.hostKind;
  h.anchorKind = r.anchorKind;
  h.position = r.position;
  h.section = r.section;
  h.slot = r.slot;
  h.left = r.left;
  h.top = r.top;
  h.width = r.width;
  h.height = r.height;
  h.scaleX = r.scaleX;
  h.scaleY = r.scaleY;
  h.flags = r.flags;
  h.wrap = r.wrap;
  h.distLeft = r.dist[0];
  h.distTop = r.dist[1];
  h.distRight = r.dist[2];
  h.distBottom = r.dist[3];
  h.zOrder = r.zOrder;
  h.zValue = r.zValue;
  h.nameId = qo::MakeUniqueObjectName(r.name, root.objectNames, root.objectNameCounter);
  return out;
}

// Files a record into list n: a character record at the end, the others by position.
inline void File(qo::CExport& e, u32 n, const Record& r) {
  qo::ObjectPtr p = Make(e, r);
  if (r.anchorKind == qo::anchor_kind::kCharacter) {
    e.characterObjects[n].push_back(std::move(p));
  } else {
    qo::InsertObjectSorted(e.paragraphObjects[n], 0, std::move(p));
  }
}

// The slot of the first section that has a header or footer story; -1 none.
inline i32 FirstSlot(const qo::CExport& e) {
  if (e.sections.empty()) return -1;
  for (u32 k = 0; k < 6; ++k)
    if (e.sections[0].slots[k].story) return static_cast<i32>(k);
  return -1;
}

struct Written {
  u32 code = 0xFFFFFFFF;
  Bytes package;
};

// The export's steps in the driver's order, the records filed where the collection
// comes; the package saved and checked. after sees the exporter once every part is written.
inline Written ExportWithRecords(const Bytes& doc, const std::function<void(qo::CExport&)>& file,
                                 const std::function<void(qo::CExport&)>& after = nullptr) {
  efx::ExpectValidHostDocument(doc);
  Written w;
  ZV_HGLOBAL h = efx::ToGlobal(doc);
  ZV_HGLOBAL result = nullptr;
  try {
    qo::CExport e(h, ZV_INVALID_HANDLE, &result, nullptr, nullptr);
    e.CreateMainDocumentPart();
    e.LoadDocumentData();
    e.BuildSections();
    e.WriteStylesPart();
    file(e);
    e.WriteHeaderFooterParts();
    e.WriteDocumentPart(nullptr, qo::kObjectListMain);
    e.WriteFootnotesPart();
    e.WriteCommentParts();
    e.WriteNumberingPart();
    e.WriteFontTablePart();
    e.WriteSettingsPart();
    if (after) after(e);
    if (!e.package->Save()) qo::ThrowGeneralError();
    HGLOBAL archive = nullptr;
    if (e.package->GetArchive(&archive) == 0) qo::ThrowGeneralError();
    w.package = efx::FromGlobal(archive);
    GlobalFree(archive);
    w.code = 0;
  } catch (const qo::exception& x) {
    w.code = x.code;
  }
  EXPECT_EQ(efx::FromGlobal(h), doc) << "the caller's host document changed";
  ZV_GlobalFree(h);
  if (w.code == 0) efx::ExpectSoundPackage(w.package);
  return w;
}

// The target of relationship id in the relationships of a part ("word/document.xml");
// "<none>" when the part has no relationship with that id.
inline std::string Target(const efx::Package& p, const std::string& part, const std::string& id) {
  const size_t slash = part.rfind('/');
  const std::string rels = part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
  auto dom = p.Dom(rels);
  if (!dom) return "<none>";
  for (const auto* r : efx::All(*dom, u"Relationship"))
    if (efx::Attr(*r, u"Id") == id) {
      const std::string mode = efx::Attr(*r, u"TargetMode");
      return efx::Attr(*r, u"Target") + (mode == "External" ? " (external)" : "");
    }
  return "<none>";
}

}  // namespace owx
