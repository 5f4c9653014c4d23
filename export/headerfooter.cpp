// The header and footer parts: one part per section and used slot, its story written
// by the story writer, and the relationship number the section's references use.
#include <iomanip>

#include "export/exporter.h"
#include "foundation/errors.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/template.h"

namespace qo {

namespace {

const char16_t* const kW = NamespaceTable[kNsW].uri;
constexpr u32 kRowHeader =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml");
constexpr u32 kRowFooter =
    ContentTypeRow(u"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml");
constexpr u32 kHeaderFooterObjects = 1;  // the story object list of headers and footers

}  // namespace

void CExport::WriteHeaderFooterParts() {
  if (!package) ThrowGeneralError();
  struct StoryKindScope {
    u32& kind;
    const u8*& end;
    const u8* documentEnd;
    ~StoryKindScope() {
      kind = kExportStoryMain;
      end = documentEnd;
    }
  } scope{storyKind, documentEnd, documentEnd};
  storyKind = kExportStoryHeaderFooter;

  std::vector<u32> namespaces;
  BuildRootNamespaces(namespaces);
  for (u32 n = 1; n <= sectionCount; ++n) {
    ExportSection& s = sections[n - 1];
    for (u32 k = 0; k < slot::kCount; ++k) {
      HeaderFooterSlot& sl = s.slots[k];
      if (!sl.story) continue;
      const bool footer = kSlotIsFooter[k];
      ResetStream(L'0');
      numberStream << std::setw(4) << n;
      std::u16string name = footer ? u"/word/footer" : u"/word/header";
      for (wchar_t c : numberStream.str()) name.push_back(static_cast<char16_t>(c));
      name += kSlotPartSuffix[k];
      name += u".xml";
      std::shared_ptr<CZelPackageRelation> rel;
      auto tree = CreatePart(name.c_str(), footer ? kRowFooter : kRowHeader, &rel);
      if (!tree || !rel) ThrowGeneralError();
      sl.relationshipNumber = rel->Id();
      BeginPartRoot(*tree, footer ? ElementRow(u"ftr") : ElementRow(u"hdr"), u"w", kW, namespaces, kRootIgnorable);

      // A blank slot's block is the template, which lies outside the host document:
      // it is read within its own bytes.
      const bool blank = sl.story == EmptyBlockTemplate();
      documentEnd = blank ? EmptyBlockTemplate() + kEmptyBlockSize : scope.documentEnd;
      BeginStory(sl.story, 1, nullptr, nullptr);
      WriteStory(&tree->root, kHeaderFooterObjects, n, k);
      EndStory(&tree->root);
      documentEnd = scope.documentEnd;
      tree->Finish();
    }
  }
}

}  // namespace qo
