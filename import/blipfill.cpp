// Reads a:blipFill (of a picture, or of a fill choice) into its blip fill record: the
// blip's relationship ids, the source and fill rectangles, the tile, and with option
// bit 30 the SVG picture that a blip's extension names.
#include <string_view>

#include "foundation/keywords.h"
#include "foundation/vocabulary/contenttypes.h"
#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "foundation/vocabulary/fillwords.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "markup/measures.h"
#include "zvdocx.h"

namespace qo {

namespace {

// Evaluated at compile time, so each element or attribute test below compares two integers and no
// name is looked up while a document is read.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// The transitional and the strict form of a namespace have separate rows. Testing just one of them
// would lose the fills of documents saved in the other form.
bool IsDrawingMain(i32 ns) { return ns == static_cast<i32>(kNsA) || ns == static_cast<i32>(kNsStrictA); }
bool IsRelationshipNs(i32 ns) { return ns == static_cast<i32>(kNsR) || ns == static_cast<i32>(kNsStrictR); }

// a:tile's algn table, sorted; its flip shares the gradient's table.
constexpr const char16_t* kTileAlignments[] = {u"b", u"bl", u"br", u"ctr", u"l", u"r", u"t", u"tl", u"tr"};
constexpr u32 kTileAlignmentRows = 9;
// The row number is what the tile record stores, so "ctr" gives 3. These checks tie the count to
// the table and stop the build if an entry is added out of order.
static_assert(std::size(kTileAlignments) == kTileAlignmentRows);
static_assert(IsStrictlySorted(kTileAlignments, kTileAlignmentRows));

constexpr i32 kSvgPictureType = static_cast<i32>(ContentTypeRow(u"image/svg+xml"));

}  // namespace

// All four edges go back to 0 first, so an edge that is not written counts as 0 and a repeated
// element keeps nothing of the one before.
void CImport::ReadRelativeRect(ooxml::CT_RelativeRect& rect) {
  rect.l = rect.t = rect.r = rect.b = 0;
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != ns) continue;
    // Stays null for an attribute that is none of the four edges, and nothing is parsed for it.
    i32* field = nullptr;
    if (c.attributeRow == Attr(u"l")) field = &rect.l;
    if (c.attributeRow == Attr(u"t")) field = &rect.t;
    if (c.attributeRow == Attr(u"r")) field = &rect.r;
    if (c.attributeRow == Attr(u"b")) field = &rect.b;
    if (field) ReadPercentage(c.value, field, false);
  }
}

// Reads the element's own attributes, then leaves the children to OnBlipFillChild. The address of
// the record is kept as the drawing target, so the record must stay in place until the element has
// ended.
void CImport::BeginBlipFill(ooxml::CT_BlipFillProperties& fill) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != ns) continue;
    if (c.attributeRow == Attr(u"dpi")) {
      ParseUInt32(c.value, &fill.dpi);
    } else if (c.attributeRow == Attr(u"rotWithShape")) {
      bool on = true;  // a value the parser rejects counts as true
      ParseOnOffValue(c.value, &on);
      fill.rotWithShape = on ? 1 : 0;
    }
  }
  // OnBlipFillChild casts the target back without a check of its type, so this target and that
  // handler must be set together.
  SetDrawingTarget(&fill);
  InstallChildHandlers(AsChildHandler(&CImport::OnBlipFillChild), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnBlipFillChild() {
  auto* fill = static_cast<ooxml::CT_BlipFillProperties*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!fill || !IsDrawingMain(f.namespaceRow)) return;
  const i32 row = f.elementRow;
  if (row == Row(u"blip")) {
    // A new record each time: a second a:blip starts without the ids of the first.
    fill->blip = std::make_shared<ooxml::CT_Blip>();
    ooxml::CT_Blip& blip = *fill->blip;
    while (NextAttribute()) {
      const AttributeCursor& c = attributeCursor;
      if (!IsRelationshipNs(c.namespaceRow)) continue;
      if (c.attributeRow == Attr(u"embed")) blip.embed = c.value;
      if (c.attributeRow == Attr(u"link")) blip.link = c.value;
    }
    // The blip's extensions are read only when the caller asks for SVG pictures.
    if (settingsFlags & ZV_FS_SVG_PICTURES) {
      // From here the target is the blip and no longer the fill. OnSvgBlipExtension relies on this
      // when it casts the target to CT_Blip.
      SetDrawingTarget(&blip);
      InstallChildHandlers(AsChildHandler(&CImport::OnBlipExtListChild), &SaxReadingCore::RestoreParentHandler);
    }
  } else if (row == Row(u"srcRect")) {
    ReadRelativeRect(fill->srcRect);
  } else if (row == Row(u"stretch")) {
    // The mode is the element row of the choice itself. If both a:stretch and a:tile occur, the
    // later one decides.
    fill->mode = Row(u"stretch");
    InstallChildHandlers(AsChildHandler(&CImport::OnStretchChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"tile")) {
    fill->mode = Row(u"tile");
    ooxml::CT_TileInfoProperties& tile = fill->tile;
    while (NextAttribute()) {
      const AttributeCursor& c = attributeCursor;
      if (c.namespaceRow != f.namespaceRow) continue;
      const i32 at = c.attributeRow;
      if (at == Attr(u"tx")) ReadCoordinate(c.value, &tile.tx);
      if (at == Attr(u"ty")) ReadCoordinate(c.value, &tile.ty);
      if (at == Attr(u"sx")) ReadPercentage(c.value, &tile.sx, false);
      if (at == Attr(u"sy")) ReadPercentage(c.value, &tile.sy, false);
      if (at == Attr(u"algn")) tile.algn = FindKeywordN(c.value, kTileAlignments, kTileAlignmentRows, false);
      if (at == Attr(u"flip")) tile.flip = FindKeywordN(c.value, fill_words::FlipWords, fill_words::kFlipRows, false);
    }
  }
}

void CImport::OnStretchChild() {
  // a:stretch sets no target of its own, so the target here is still the fill that BeginBlipFill
  // set.
  auto* fill = static_cast<ooxml::CT_BlipFillProperties*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (fill && IsDrawingMain(f.namespaceRow) && f.elementRow == Row(u"fillRect")) ReadRelativeRect(fill->fillRect);
}

void CImport::OnBlipExtListChild() {
  // Reached with the SVG option alone, since OnBlipFillChild installs this handler under that
  // test.
  const ElementFrame& f = CurrentFrame();
  if (IsDrawingMain(f.namespaceRow) && f.elementRow == Row(u"extLst")) SkipUnknownDrawingChild();
}

// Runs after the ids of a:blip itself are stored and overwrites them. If a:blip embeds rId4 and
// the extension embeds rId7, the record ends with rId7. An extension without a relationship id
// leaves the blip as it was.
void CImport::OnSvgBlipExtension() {
  auto* blip = static_cast<ooxml::CT_Blip*>(currentTarget);
  if (!blip) return;
  bool taken = false;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (!IsRelationshipNs(c.namespaceRow)) continue;
    const bool embed = c.attributeRow == Attr(u"embed");
    if (!embed && c.attributeRow != Attr(u"link")) continue;
    // Each id replaces both: the SVG picture is either embedded or linked.
    blip->embed.clear();
    blip->link.clear();
    (embed ? blip->embed : blip->link) = c.value;
    taken = true;
  }
  // Set after the loop, so a blip that keeps its first picture is not marked as SVG.
  if (taken) blip->pictureType = kSvgPictureType;
}

}  // namespace qo
