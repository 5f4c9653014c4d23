// Signature lines: o:signatureline of a VML shape and a15:signatureLine in a picture's
// extension list make the item and its object a signature line, whose suggested signer,
// title, additional markup and e-mail address become one description text.
#include <string_view>

#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/objects.h"
#include "hostdoc/story.h"
#include "import/import.h"

namespace qo {

namespace {

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// The texts of one element, in the order of its attribute table below.
struct SignatureLineTexts {
  enum : u32 { kSigner, kTitle, kEmail, kAddlXml, kCount };
  std::u16string text[kCount];
  bool isSignatureLine = false;
};

struct SignatureTextAttribute {
  i32 vmlRow;      // in the VML office namespace
  i32 drawingRow;  // in the 2012 drawing namespace
  u32 field;
};

constexpr SignatureTextAttribute kTextAttributes[] = {
    {Attr(u"suggestedsigner"), Attr(u"suggestedSigner"), SignatureLineTexts::kSigner},
    {Attr(u"suggestedsigner2"), Attr(u"suggestedSigner2"), SignatureLineTexts::kTitle},
    {Attr(u"suggestedsigneremail"), Attr(u"suggestedSignerEmail"), SignatureLineTexts::kEmail},
    {Attr(u"addlxml"), Attr(u"addlXml"), SignatureLineTexts::kAddlXml},
};

// Signer, title, additional markup and e-mail, each closed by a TAB, and one TAB more.
std::u16string DescriptionText(const SignatureLineTexts& line) {
  std::u16string d;
  for (u32 field : {SignatureLineTexts::kSigner, SignatureLineTexts::kTitle, SignatureLineTexts::kAddlXml,
                    SignatureLineTexts::kEmail}) {
    d += line.text[field];
    d += u'\t';
  }
  d += u'\t';
  return d;
}

}  // namespace

void CImport::ReadSignatureLine() {
  CFIShape* item = currentShape;
  if (!item) return;
  CObject* object = currentObject ? currentObject : item->objectCopy.get();

  SignatureLineTexts line;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    const bool vml = c.namespaceRow == static_cast<i32>(kNsO);
    if (!vml && c.namespaceRow != static_cast<i32>(kNsA15)) continue;
    const i32 row = c.attributeRow;
    if (vml && row == Attr(u"issignatureline")) {
      line.isSignatureLine = c.value != u"f" && c.value != u"false";
      continue;
    }
    if (!vml && row == Attr(u"isSignatureLine")) {
      line.isSignatureLine = OnOffValueOr(c.value, true);
      continue;
    }
    for (const SignatureTextAttribute& a : kTextAttributes) {
      if (row == (vml ? a.vmlRow : a.drawingRow)) {
        line.text[a.field] = c.value;
        break;
      }
    }
  }
  if (!line.isSignatureLine) return;

  // Outside the main text a signature line shows an empty picture of its size and is
  // no signature line of its own.
  if (item->storyKind != kStoryMain) {
    if (object) object->flags |= object_flag::kEmptyMetafile;
    return;
  }
  const u32 descrId = assembly.objectDescriptions.Intern(DescriptionText(line));
  item->descrId = descrId;
  item->hostKind = host_kind::kSignatureLine;
  if (object) {
    object->hostKind = host_kind::kSignatureLine;
    object->descrId = descrId;
  }
}

void CImport::OnSignatureLineExtension() {
  const ElementFrame& f = CurrentFrame();
  if (f.namespaceRow == static_cast<i32>(kNsA15) && f.elementRow == Row(u"signatureLine")) ReadSignatureLine();
}

}  // namespace qo
