// Reads wp:anchor and wp:inline with their placement children into the placement
// records, and copies the placement into the shape item's frame and object when the
// graphic begins: position, size, distances, wrapping, stacking, name, link and locks.
#include "foundation/keywords.h"
#include "foundation/vocabulary/reltypes.h"
#include "foundation/vocabulary/values.h"
#include "import/drawing/emu.h"
#include "import/drawing/objectnames.h"
#include "import/drawing/placementwords.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "markup/measures.h"

namespace qo {

using namespace ooxml;
namespace pw = placement_words;

namespace {

// Names are turned into table rows at compile time, so the handlers compare integers instead of
// strings.
consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// Transitional and strict documents use different namespaces for the same elements, so both are
// accepted here and in the two tests for the drawing and relationship namespaces.
bool IsWp(i32 ns) { return ns == static_cast<i32>(kNsWp) || ns == static_cast<i32>(kNsStrictWp); }
bool IsWp14(i32 ns) { return ns == static_cast<i32>(kNsWp14); }
bool IsDrawingMain(i32 ns) { return ns == static_cast<i32>(kNsA) || ns == static_cast<i32>(kNsStrictA); }
bool IsRelationships(i32 ns) { return ns == static_cast<i32>(kNsR) || ns == static_cast<i32>(kNsStrictR); }

constexpr i32 kHyperlinkT = static_cast<i32>(RelationshipTypeRow(kTransitionalRelationshipBase, u"hyperlink"));
constexpr i32 kHyperlinkS = static_cast<i32>(RelationshipTypeRow(kStrictRelationshipBase, u"hyperlink"));

// The wrap elements by row with their host wrap kinds.
struct WrapKind {
  // The row is the value CT_Anchor::wrap holds, so ApplyAnchorToFrame finds the host kind by
  // comparing rows.
  i32 row;
  u32 wrapType;
};
constexpr WrapKind kWrapKinds[] = {
    {Row(u"wrapNone"), 3},  {Row(u"wrapSquare"), 2},       {Row(u"wrapThrough"), 5},
    {Row(u"wrapTight"), 4}, {Row(u"wrapTopAndBottom"), 1},
};

template <size_t N>
i32 FindWord(const std::u16string& text, const char16_t* const (&table)[N]) {
  return FindKeywordN(std::u16string_view(text), table, static_cast<u32>(N), false);
}

// A present boolean attribute is true unless its value parses as off.
bool OnOffAttribute(const std::u16string& value) {
  bool on = true;
  ParseOnOff(value, &on);
  return on;
}

// Text that does not parse leaves the field at its preset, which is how a bad distance stays the
// same as an absent one.
void ReadUInt32(const std::u16string& text, u32& field) {
  u32 v = 0;
  if (ParseUInt32(text, &v)) field = v;
}

// Widening from unsigned keeps values above 0x7FFFFFFF positive. A twip is 635 EMU, so 114300
// becomes 180.
i32 Twips(u32 emu) { return EmuToTwips(static_cast<i64>(emu)); }

constexpr i32 kUnsetPercent = kUnset32;

// One child of wp:positionH / wp:positionV (align, posOffset, pctPos?Offset) at its end.
template <typename Pos, size_t N>
void StorePositionValue(Pos& pos, i32 row, i32 ns, const std::u16string& text,
                        const char16_t* const (&alignWords)[N], i32 pctRow) {
  // One body serves both axes; the caller passes the align words and the percent element of its
  // own axis, so a vertical percentage inside wp:positionH is ignored.
  if (IsWp(ns) && row == Row(u"align")) {
    pos.align = FindWord(text, alignWords);
  } else if (IsWp(ns) && row == Row(u"posOffset")) {
    i32 v = 0;
    if (ParseInteger(text, &v)) pos.posOffset = v;
  } else if (IsWp14(ns) && row == pctRow) {
    i32 v = 0;
    // A percentage outside the range is dropped and the previous value stays.
    if (ReadPercentage(text, &v, false) && v >= -1000000 && v <= 1000000) pos.pctOffset = v;
  }
}

// Looks at the attribute the cursor stands on without advancing it, and does not check its
// namespace, which is left to the caller. True means the attribute was one of the shared locks; on
// false the caller can try those of its own type.
template <typename Locks>
bool ReadSharedLock(const AttributeCursor& a, Locks& locks) {
  struct Entry {
    i32 attribute;
    // A pointer to member lets one table work for each lock type, provided the type has all ten
    // fields under these names.
    bool Locks::*field;
  };
  const Entry entries[] = {
      {Attr(u"noGrp"), &Locks::noGrp},
      {Attr(u"noSelect"), &Locks::noSelect},
      {Attr(u"noRot"), &Locks::noRot},
      {Attr(u"noChangeAspect"), &Locks::noChangeAspect},
      {Attr(u"noMove"), &Locks::noMove},
      {Attr(u"noResize"), &Locks::noResize},
      {Attr(u"noEditPoints"), &Locks::noEditPoints},
      {Attr(u"noAdjustHandles"), &Locks::noAdjustHandles},
      {Attr(u"noChangeArrowheads"), &Locks::noChangeArrowheads},
      {Attr(u"noChangeShapeType"), &Locks::noChangeShapeType},
  };
  for (const Entry& e : entries) {
    if (a.attributeRow == e.attribute) {
      locks.*e.field = OnOffAttribute(a.value);
      return true;
    }
  }
  return false;
}

}  // namespace

// Child handlers read currentTarget, while the handlers at an element's end read the target from
// its frame, so both are set. The pointer is untyped: it must be set together with the child
// handler that casts it back to the same type.
void CImport::SetDrawingTarget(void* target) {
  currentTarget = target;
  CurrentFrame().target = target;
}

// ---- wp:anchor

void CImport::OnAnchorStart() {
  // Cleared first so that the test after CreateShapeItem concerns this anchor's item and not one
  // left from an earlier drawing.
  currentShape = nullptr;
  currentObject = nullptr;
  CreateShapeItem(item_flag::kDrawingML);
  if (!currentShape) return;
  if (!currentShape->records) currentShape->records = std::make_shared<ItemRecords>();
  auto anchor = std::make_shared<CT_Anchor>();
  // The item's records own the anchor, which keeps the raw target pointer valid after this method
  // returns.
  currentShape->records->anchor = anchor;
  CT_Anchor& a = *anchor;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (!IsWp(c.namespaceRow)) continue;
    const i32 at = c.attributeRow;
    // Distances stay in EMU here; ApplyAnchorToFrame converts them.
    if (at == Attr(u"distT")) ReadUInt32(c.value, a.distT);
    else if (at == Attr(u"distB")) ReadUInt32(c.value, a.distB);
    else if (at == Attr(u"distL")) ReadUInt32(c.value, a.distL);
    else if (at == Attr(u"distR")) ReadUInt32(c.value, a.distR);
    else if (at == Attr(u"relativeHeight")) ReadUInt32(c.value, a.relativeHeight);
    else if (at == Attr(u"simplePos")) a.useSimplePos = OnOffAttribute(c.value);
    else if (at == Attr(u"behindDoc")) a.behindDoc = OnOffAttribute(c.value);
    else if (at == Attr(u"locked")) a.locked = OnOffAttribute(c.value);
    else if (at == Attr(u"layoutInCell")) a.layoutInCell = OnOffAttribute(c.value);
    else if (at == Attr(u"hidden")) a.hidden = OnOffAttribute(c.value);
    else if (at == Attr(u"allowOverlap")) a.allowOverlap = OnOffAttribute(c.value);
  }
  // The children find the record as their target, whatever becomes current meanwhile.
  SetDrawingTarget(&a);
  InstallChildHandlers(AsChildHandler(&CImport::OnAnchorChild), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnAnchorChild() {
  // Fills the anchor record child by child. Children with content of their own move the target to
  // the matching part of the record and install a handler that knows its type.
  if (!currentShape || !currentTarget) return;
  CT_Anchor& a = *static_cast<CT_Anchor*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  const i32 ns = f.namespaceRow;
  const i32 row = f.elementRow;
  const auto relativeFrom = [&](auto& table) {
    i32 index = -1;
    while (NextAttribute()) {
      // The attribute must be in the element's own namespace, so wp:positionH takes a wp attribute
      // and wp14:sizeRelH a wp14 one. Without it the index stays -1, which later leaves the item's
      // relation as it is.
      if (attributeCursor.attributeRow == Attr(u"relativeFrom") && attributeCursor.namespaceRow == ns) {
        index = FindWord(attributeCursor.value, table);
      }
    }
    return index;
  };
  if (IsWp(ns)) {
    // The element gives the point, while the attribute of the same name on wp:anchor decides
    // whether the point is used.
    if (row == Row(u"simplePos")) {
      ReadPoint2D(a.simplePos);
    } else if (row == Row(u"positionH")) {
      a.positionH.relativeFrom = relativeFrom(pw::HorzRelationWords);
      SetDrawingTarget(&a.positionH);
      InstallChildHandlers(AsChildHandler(&CImport::OnPositionHChild), &SaxReadingCore::RestoreParentHandler);
    } else if (row == Row(u"positionV")) {
      a.positionV.relativeFrom = relativeFrom(pw::VertRelationWords);
      SetDrawingTarget(&a.positionV);
      InstallChildHandlers(AsChildHandler(&CImport::OnPositionVChild), &SaxReadingCore::RestoreParentHandler);
    } else if (row == Row(u"extent")) {
      ReadPositiveSize2D(a.extent);
    } else if (row == Row(u"effectExtent")) {
      ReadEffectExtent(a.effectExtent);
    } else if (row == Row(u"wrapNone")) {
      // The element's row itself records the wrapping; if several wrap elements appear, the last
      // one counts.
      a.wrap = row;
    } else if (row == Row(u"wrapSquare")) {
      a.wrap = row;
      while (NextAttribute()) {
        const AttributeCursor& c = attributeCursor;
        if (c.namespaceRow != ns) continue;
        if (c.attributeRow == Attr(u"wrapText")) a.wrapSquare.wrapText = FindWord(c.value, pw::WrapTextWords);
        else if (c.attributeRow == Attr(u"distT")) ReadUInt32(c.value, a.wrapSquare.distT);
        else if (c.attributeRow == Attr(u"distB")) ReadUInt32(c.value, a.wrapSquare.distB);
        else if (c.attributeRow == Attr(u"distL")) ReadUInt32(c.value, a.wrapSquare.distL);
        else if (c.attributeRow == Attr(u"distR")) ReadUInt32(c.value, a.wrapSquare.distR);
      }
      // The square's own attributes are read by now, so the target can narrow to the one child
      // that is kept.
      SetDrawingTarget(&a.wrapSquare.effectExtent);
      InstallChildHandlers(AsChildHandler(&CImport::OnWrapChild), &SaxReadingCore::RestoreParentHandler);
    } else if (row == Row(u"wrapThrough") || row == Row(u"wrapTight")) {
      a.wrap = row;
      // The two elements have the same attributes but separate records, so references pick the
      // record once and a single loop fills it. No child handler is installed, so their wrap
      // polygons are not read.
      i32& wrapText = row == Row(u"wrapTight") ? a.wrapTight.wrapText : a.wrapThrough.wrapText;
      u32& distL = row == Row(u"wrapTight") ? a.wrapTight.distL : a.wrapThrough.distL;
      u32& distR = row == Row(u"wrapTight") ? a.wrapTight.distR : a.wrapThrough.distR;
      while (NextAttribute()) {
        const AttributeCursor& c = attributeCursor;
        if (c.namespaceRow != ns) continue;
        if (c.attributeRow == Attr(u"wrapText")) wrapText = FindWord(c.value, pw::WrapTextWords);
        else if (c.attributeRow == Attr(u"distL")) ReadUInt32(c.value, distL);
        else if (c.attributeRow == Attr(u"distR")) ReadUInt32(c.value, distR);
      }
    } else if (row == Row(u"wrapTopAndBottom")) {
      a.wrap = row;
      while (NextAttribute()) {
        const AttributeCursor& c = attributeCursor;
        if (c.namespaceRow != ns) continue;
        if (c.attributeRow == Attr(u"distT")) ReadUInt32(c.value, a.wrapTopAndBottom.distT);
        else if (c.attributeRow == Attr(u"distB")) ReadUInt32(c.value, a.wrapTopAndBottom.distB);
      }
      SetDrawingTarget(&a.wrapTopAndBottom.effectExtent);
      InstallChildHandlers(AsChildHandler(&CImport::OnWrapChild), &SaxReadingCore::RestoreParentHandler);
    } else if (row == Row(u"docPr")) {
      // ReadDrawingProps moves the target and installs the handler for the link child itself.
      ReadDrawingProps(a.docPr);
    } else if (row == Row(u"cNvGraphicFramePr")) {
      SetDrawingTarget(&a.graphicFrameLocks);
      InstallChildHandlers(AsChildHandler(&CImport::OnGraphicFramePropsChild), &SaxReadingCore::RestoreParentHandler);
    }
  } else if (IsDrawingMain(ns) && row == Row(u"graphic")) {
    // The item is filled when the graphic starts, before its content is handled, and takes what
    // the record holds at that moment.
    ApplyAnchorToFrame(a);
    InstallChildHandlers(AsChildHandler(&CImport::OnGraphicData), &SaxReadingCore::RestoreParentHandler);
  } else if (IsWp14(ns) && row == Row(u"sizeRelH")) {
    a.sizeRelH.relativeFrom = relativeFrom(pw::SizeRelHWords);
    SetDrawingTarget(&a.sizeRelH);
    InstallChildHandlers(AsChildHandler(&CImport::OnSizeRelH), &SaxReadingCore::RestoreParentHandler);
  } else if (IsWp14(ns) && row == Row(u"sizeRelV")) {
    a.sizeRelV.relativeFrom = relativeFrom(pw::SizeRelVWords);
    SetDrawingTarget(&a.sizeRelV);
    InstallChildHandlers(AsChildHandler(&CImport::OnSizeRelV), &SaxReadingCore::RestoreParentHandler);
  }
}

// The value is element text and may arrive in pieces, so it is collected and parsed when the
// element ends. Other children are passed over.
void CImport::OnPositionHChild() {
  const ElementFrame& f = CurrentFrame();
  if ((IsWp(f.namespaceRow) && (f.elementRow == Row(u"align") || f.elementRow == Row(u"posOffset"))) ||
      (IsWp14(f.namespaceRow) && f.elementRow == Row(u"pctPosHOffset"))) {
    CollectElementText(AsEndHandler(&CImport::EndPositionHValue));
  }
}

void CImport::OnPositionVChild() {
  const ElementFrame& f = CurrentFrame();
  if ((IsWp(f.namespaceRow) && (f.elementRow == Row(u"align") || f.elementRow == Row(u"posOffset"))) ||
      (IsWp14(f.namespaceRow) && f.elementRow == Row(u"pctPosVOffset"))) {
    CollectElementText(AsEndHandler(&CImport::EndPositionVValue));
  }
}

void CImport::EndPositionHValue(u32 atDepth) {
  // The handler is released before the value is used, so text after the element is not added to
  // it.
  ClearTextHandler();
  const ElementFrame& f = frames[atDepth];
  // The frame of the element that ended supplies both its name and the position record. The cast
  // relies on OnAnchorChild having set a CT_PosH for this handler.
  if (f.target) {
    StorePositionValue(*static_cast<CT_PosH*>(f.target), f.elementRow, f.namespaceRow, collectedText,
                       pw::HorzAlignWords, Row(u"pctPosHOffset"));
  }
  // Emptied even when there was no target, or the next value would start with this one's text.
  collectedText.clear();
}

void CImport::EndPositionVValue(u32 atDepth) {
  ClearTextHandler();
  const ElementFrame& f = frames[atDepth];
  if (f.target) {
    // The vertical twin of EndPositionHValue: here the target is the CT_PosV set for wp:positionV,
    // with the vertical words and percent element.
    StorePositionValue(*static_cast<CT_PosV*>(f.target), f.elementRow, f.namespaceRow, collectedText,
                       pw::VertAlignWords, Row(u"pctPosVOffset"));
  }
  collectedText.clear();
}

void CImport::OnSizeRelH() {
  const ElementFrame& f = CurrentFrame();
  // A child other than the percentage is ignored, so a size relation without it keeps the preset
  // of pctWidth.
  if (IsWp14(f.namespaceRow) && f.elementRow == Row(u"pctWidth")) {
    CollectElementText(AsEndHandler(&CImport::EndSizeRelHValue));
  }
}

void CImport::OnSizeRelV() {
  const ElementFrame& f = CurrentFrame();
  if (IsWp14(f.namespaceRow) && f.elementRow == Row(u"pctHeight")) {
    CollectElementText(AsEndHandler(&CImport::EndSizeRelVValue));
  }
}

void CImport::EndSizeRelHValue(u32 atDepth) {
  ClearTextHandler();
  u32 v = 0;
  // A negative or unreadable percentage leaves the preset in place; the relation read from the
  // start tag is kept all the same.
  if (frames[atDepth].target && ReadNonNegativePercentage(collectedText, &v, false)) {
    static_cast<CT_SizeRelH*>(frames[atDepth].target)->pctWidth = static_cast<i32>(v);
  }
  collectedText.clear();
}

void CImport::EndSizeRelVValue(u32 atDepth) {
  ClearTextHandler();
  u32 v = 0;
  if (frames[atDepth].target && ReadNonNegativePercentage(collectedText, &v, false)) {
    // Needs the CT_SizeRelV target that OnAnchorChild sets together with this handler chain.
    static_cast<CT_SizeRelV*>(frames[atDepth].target)->pctHeight = static_cast<i32>(v);
  }
  collectedText.clear();
}

// wp:effectExtent under wp:wrapSquare or wp:wrapTopAndBottom; the target is its record.
void CImport::OnWrapChild() {
  const ElementFrame& f = CurrentFrame();
  if (IsWp(f.namespaceRow) && f.elementRow == Row(u"effectExtent") && currentTarget) {
    ReadEffectExtent(*static_cast<CT_EffectExtent*>(currentTarget));
  }
}

void CImport::OnGraphicFramePropsChild() {
  const ElementFrame& f = CurrentFrame();
  // The target is the lock record inside either the anchor or the inline record; both install this
  // handler for wp:cNvGraphicFramePr.
  if (!IsDrawingMain(f.namespaceRow) || f.elementRow != Row(u"graphicFrameLocks") || !currentTarget) return;
  auto& locks = *static_cast<CT_GraphicalObjectFrameLocking*>(currentTarget);
  const i32 ns = f.namespaceRow;
  // noMove and noResize set or clear the item's flags at once.
  const auto follow = [&](u32 flag, bool on) {
    if (currentShape) currentShape->flags = on ? currentShape->flags | flag : currentShape->flags & ~flag;
  };
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    // Attributes are matched in the namespace of a:graphicFrameLocks, not in that of the wp
    // element around it.
    if (c.namespaceRow != ns) continue;
    const i32 at = c.attributeRow;
    if (at == Attr(u"noGrp")) {
      locks.noGrp = OnOffAttribute(c.value);
    } else if (at == Attr(u"noDrilldown")) {
      locks.noDrilldown = OnOffAttribute(c.value);
    } else if (at == Attr(u"noSelect")) {
      locks.noSelect = OnOffAttribute(c.value);
    } else if (at == Attr(u"noChangeAspect")) {
      locks.noChangeAspect = OnOffAttribute(c.value);
    } else if (at == Attr(u"noMove")) {
      locks.noMove = OnOffAttribute(c.value);
      follow(item_flag::kNoMove, locks.noMove);
    } else if (at == Attr(u"noResize")) {
      locks.noResize = OnOffAttribute(c.value);
      follow(item_flag::kNoResize, locks.noResize);
    }
  }
}

// Runs in a fixed order: distances before the wrapping that may replace them, and left and top
// before the right and bottom edges derived from them.
void CImport::ApplyAnchorToFrame(CT_Anchor& a) {
  if (!currentShape) return;
  CFIShape& item = *currentShape;
  item.distLeft = Twips(a.distL);
  item.distTop = Twips(a.distT);
  item.distRight = Twips(a.distR);
  item.distBottom = Twips(a.distB);
  // The value is unsigned in the markup but signed in the item, so 0x80000000 and above become
  // negative.
  item.zOrder = static_cast<i32>(a.relativeHeight);
  item.flags = a.behindDoc ? item.flags | item_flag::kBehindText : item.flags & ~item_flag::kBehindText;
  item.flags = a.layoutInCell ? item.flags | item_flag::kMayLieInCell : item.flags & ~item_flag::kMayLieInCell;

  // The simple position counts from the page on both axes. Alignment and percentage are reset,
  // since either would compete with the given point.
  if (a.useSimplePos) {
    item.horzRelation = 1;  // page
    item.horzAlign = 0;
    item.horzPercent = kUnsetPercent;
    CFIShape::SetVerticalRelation(item, 1);
    item.vertAlign = 0;
    item.vertPercent = kUnsetPercent;
    item.left = EmuToTwips(a.simplePos.x);
    item.top = EmuToTwips(a.simplePos.y);
  } else {
    // Start from zero, so an axis without a readable offset does not keep an earlier position.
    item.left = item.top = 0;
    // A negative code stands for a missing or unknown word and leaves the relation the item
    // already has.
    const i32 horzRelation = pw::CodeOf(pw::HorzRelationCodes, pw::kHorzRelationRows, a.positionH.relativeFrom);
    if (horzRelation >= 0) item.horzRelation = horzRelation;
    const i32 horzAlign = pw::CodeOf(pw::HorzAlignCodes, pw::kAlignRows, a.positionH.align);
    if (horzAlign >= 0) item.horzAlign = horzAlign;
    // An offset beats an alignment when both are given, which is why the alignment is set first
    // and cleared here.
    if (a.positionH.posOffset != kUnset32) {
      item.left = EmuToTwips(a.positionH.posOffset);
      item.horzAlign = 0;
    }
    item.horzPercent = a.positionH.pctOffset;
    const i32 vertRelation = pw::CodeOf(pw::VertRelationCodes, pw::kVertRelationRows, a.positionV.relativeFrom);
    if (vertRelation >= 0) CFIShape::SetVerticalRelation(item, vertRelation);
    const i32 vertAlign = pw::CodeOf(pw::VertAlignCodes, pw::kAlignRows, a.positionV.align);
    if (vertAlign >= 0) item.vertAlign = vertAlign;
    if (a.positionV.posOffset != kUnset32) {
      item.top = EmuToTwips(a.positionV.posOffset);
      item.vertAlign = 0;
    }
    item.vertPercent = a.positionV.pctOffset;
    // Called after both axes are filled. The simple position branch skips it because it sets these
    // fields itself.
    CFIShape::SetPlacementDefaults(item);
  }

  // A wp14:sizeRelH without wp14:pctWidth passes its preset -1 on, as the host expects.
  const i32 widthRelation = pw::CodeOf(pw::SizeRelHCodes, pw::kSizeRelRows, a.sizeRelH.relativeFrom);
  // Relation and percentage are taken together or not at all, so the item never pairs a new
  // relation with an old percentage here.
  if (widthRelation >= 0 && a.sizeRelH.pctWidth != kUnset32) {
    item.sizeRelH = widthRelation;
    item.sizeRelHPercent = a.sizeRelH.pctWidth;
  }
  const i32 heightRelation = pw::CodeOf(pw::SizeRelVCodes, pw::kSizeRelRows, a.sizeRelV.relativeFrom);
  if (heightRelation >= 0 && a.sizeRelV.pctHeight != kUnset32) {
    item.sizeRelV = heightRelation;
    item.sizeRelVPercent = a.sizeRelV.pctHeight;
  }

  // A wrap element replaces only the distances it gives.
  const auto replace = [](i32& field, u32 emu) {
    // An explicit 0 is a value, unlike an absent attribute. With an anchor distance of 180 twips,
    // distL="0" gives 0, while no distL keeps 180.
    if (emu != kUnsetDistance) field = Twips(emu);
  };
  // If no wrap element was read, no row matches: the item keeps its wrapType and kExplicitWrap is
  // not set.
  for (const WrapKind& k : kWrapKinds) {
    if (k.row != a.wrap) continue;
    item.wrapType = k.wrapType;
    item.flags |= item_flag::kExplicitWrap;
    if (a.wrap == Row(u"wrapSquare")) {
      replace(item.distLeft, a.wrapSquare.distL);
      replace(item.distTop, a.wrapSquare.distT);
      replace(item.distRight, a.wrapSquare.distR);
      replace(item.distBottom, a.wrapSquare.distB);
    } else if (a.wrap == Row(u"wrapThrough")) {
      // These outlines give side distances alone, so top and bottom keep the anchor's.
      replace(item.distLeft, a.wrapThrough.distL);
      replace(item.distRight, a.wrapThrough.distR);
    } else if (a.wrap == Row(u"wrapTight")) {
      replace(item.distLeft, a.wrapTight.distL);
      replace(item.distRight, a.wrapTight.distR);
    } else if (a.wrap == Row(u"wrapTopAndBottom")) {
      // Text stands above and below, so the side distances stay the anchor's.
      replace(item.distTop, a.wrapTopAndBottom.distT);
      replace(item.distBottom, a.wrapTopAndBottom.distB);
    }
  }

  // An offset of 914400 EMU gives left 1440, and an extent of 1828800 adds 2880, so right is 4320.
  // The sum saturates, so a huge extent ends at the limit instead of wrapping round.
  item.right = SaturatedSum(item.left, EmuToTwips(a.extent.cx));
  item.bottom = SaturatedSum(item.top, EmuToTwips(a.extent.cy));
  if (currentObject) {
    // Taken from the edges rather than the extent, so object and frame agree even when an edge was
    // saturated.
    currentObject->widthTwips = SaturatedSum(item.right, -item.left);
    currentObject->heightTwips = SaturatedSum(item.bottom, -item.top);
  }
  ApplyDrawingIdentity(a.docPr, a.graphicFrameLocks);
}

// ---- wp:inline

void CImport::OnInlineStart() {
  // As for an anchor, the current pair is cleared so a failed creation cannot write into the
  // previous drawing.
  currentShape = nullptr;
  currentObject = nullptr;
  CreateShapeItem(item_flag::kDrawingML | item_flag::kInline);
  // An otherwise empty paragraph keeps its mark.
  paragraphState |= para_state::kKeepMark;
  if (!currentShape) return;
  if (!currentShape->records) currentShape->records = std::make_shared<ItemRecords>();
  auto record = std::make_shared<CT_Inline>();
  // The records take ownership before the raw pointer becomes the target.
  currentShape->records->inlineRecord = record;
  // Its distT..distR are not read: an inline object has no distances from the text.
  SetDrawingTarget(record.get());
  InstallChildHandlers(AsChildHandler(&CImport::OnInlineChild), &SaxReadingCore::RestoreParentHandler);
}

void CImport::OnInlineChild() {
  // The cast is valid because OnInlineStart sets the CT_Inline record and this handler together.
  // Position and wrap elements have no branch here, as an inline drawing follows the text.
  if (!currentShape || !currentTarget) return;
  CT_Inline& n = *static_cast<CT_Inline*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  const i32 row = f.elementRow;
  if (IsWp(f.namespaceRow)) {
    if (row == Row(u"extent")) {
      ReadPositiveSize2D(n.extent);
    } else if (row == Row(u"effectExtent")) {
      ReadEffectExtent(n.effectExtent);
    } else if (row == Row(u"docPr")) {
      ReadDrawingProps(n.docPr);
    } else if (row == Row(u"cNvGraphicFramePr")) {
      SetDrawingTarget(&n.graphicFrameLocks);
      InstallChildHandlers(AsChildHandler(&CImport::OnGraphicFramePropsChild), &SaxReadingCore::RestoreParentHandler);
    }
  } else if (IsDrawingMain(f.namespaceRow) && row == Row(u"graphic")) {
    // Extent, properties and frame locks are applied when the graphic starts, so they must have
    // been read by then.
    ApplyInlineToFrame(n);
    InstallChildHandlers(AsChildHandler(&CImport::OnGraphicData), &SaxReadingCore::RestoreParentHandler);
  }
}

void CImport::ApplyInlineToFrame(CT_Inline& n) {
  if (!currentShape) return;
  CFIShape& item = *currentShape;
  // The defaults come first, so the extent set below is not overwritten by them.
  CFIShape::SetPlacementDefaults(item);
  // The bare extent becomes the far edge: 914400 EMU gives 1440. Left and top do not enter the
  // sum.
  item.right = EmuToTwips(n.extent.cx);
  item.bottom = EmuToTwips(n.extent.cy);
  if (currentObject) {
    currentObject->widthTwips = item.right;
    currentObject->heightTwips = item.bottom;
  }
  ApplyDrawingIdentity(n.docPr, n.graphicFrameLocks);
}

// Identity, link and locks of the frame: steps shared by anchors and inlines.
void CImport::ApplyDrawingIdentity(const CT_NonVisualDrawingProps& props,
                                   const CT_GraphicalObjectFrameLocking& locks) {
  // There is no null test: both callers have already checked currentShape.
  CFIShape& item = *currentShape;
  item.docPrId = props.id;
  if (currentObject) currentObject->id = props.id;
  if (!props.name.empty()) {
    // A marked name drops the item and ends the method, so neither its name is interned nor its
    // link and locks applied. The ids above are already set.
    if (IsIgnoreMarker(props.name)) {
      item.flags |= item_flag::kDropped;
      return;
    }
    // A copy, because the prefix is stripped in place and the record keeps the name as read.
    std::u16string name = props.name;
    StripIdPrefix(name);
    const u32 id = assembly.objectNames.Intern(name);
    item.nameId = id;
    if (currentObject) currentObject->nameId = id;
    // Both name flags are cleared together with the change of nameId; an item without a name in
    // the markup keeps its id and flags.
    item.flags &= ~(item_flag::kNameRegistered | item_flag::kNameTested);
  }
  if (currentObject) currentObject->hyperlink = props.hyperlink;
  // This sets the flag but does not clear it. OnGraphicFramePropsChild has already updated the
  // item in both directions, while the object gets its lock flags here.
  if (locks.noMove) {
    item.flags |= item_flag::kNoMove;
    if (currentObject) currentObject->flags |= object_flag::kNoMove;
  }
  if (locks.noResize) {
    item.flags |= item_flag::kNoResize;
    if (currentObject) currentObject->flags |= object_flag::kNoResize;
  }
}

// ---- attribute readers

bool CImport::ReadPoint2D(CT_Point2D& point) {
  // Both attributes are gathered before either is parsed, so their order in the markup does not
  // matter.
  const i32 ns = CurrentFrame().namespaceRow;
  std::u16string x, y;
  bool haveX = false, haveY = false;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != ns) continue;
    if (c.attributeRow == Attr(u"x")) {
      x = c.value;
      haveX = true;
    } else if (c.attributeRow == Attr(u"y")) {
      y = c.value;
      haveY = true;
    }
  }
  // A point with one coordinate missing is reset as a whole. If both are present and one is
  // unreadable, the readable one is still stored and the result is false.
  if (!haveX || !haveY) {
    point = CT_Point2D{};
    return false;
  }
  i64 v = 0;
  bool ok = true;
  if (ReadCoordinate(x, &v)) point.x = v; else ok = false;
  if (ReadCoordinate(y, &v)) point.y = v; else ok = false;
  return ok;
}

bool CImport::ReadPositiveSize2D(CT_PositiveSize2D& size) {
  const i32 ns = CurrentFrame().namespaceRow;
  std::u16string cx, cy;
  bool haveX = false, haveY = false;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != ns) continue;
    if (c.attributeRow == Attr(u"cx")) {
      cx = c.value;
      haveX = true;
    } else if (c.attributeRow == Attr(u"cy")) {
      cy = c.value;
      haveY = true;
    }
  }
  u64 w = 0, h = 0;
  // Width and height are accepted together or not at all: cx="914400" with an unreadable cy leaves
  // the default size, unlike ReadPoint2D, which keeps the good half.
  if (haveX && haveY && ReadPositiveCoordinate64(cx, &w) && ReadPositiveCoordinate64(cy, &h)) {
    size.cx = static_cast<i64>(w);
    size.cy = static_cast<i64>(h);
    return true;
  }
  size = CT_PositiveSize2D{};
  return false;
}

void CImport::ReadEffectExtent(CT_EffectExtent& extent) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != ns) continue;
    // Each side stands alone: an absent or unreadable one keeps its value, and an attribute of
    // another name gives null and is skipped.
    i64* field = c.attributeRow == Attr(u"l")   ? &extent.l
                 : c.attributeRow == Attr(u"t") ? &extent.t
                 : c.attributeRow == Attr(u"r") ? &extent.r
                 : c.attributeRow == Attr(u"b") ? &extent.b
                                                : nullptr;
    i64 v = 0;
    if (field && ReadCoordinate(c.value, &v)) *field = v;
  }
}

void CImport::ReadDrawingProps(CT_NonVisualDrawingProps& props) {
  const i32 ns = CurrentFrame().namespaceRow;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    if (c.namespaceRow != ns) continue;
    // An unreadable id keeps the preset, whereas the name is taken as it stands and examined later
    // in ApplyDrawingIdentity.
    if (c.attributeRow == Attr(u"id")) ReadUInt32(c.value, props.id);
    else if (c.attributeRow == Attr(u"name")) props.name = c.value;
    else if (c.attributeRow == Attr(u"hidden")) props.hidden = OnOffAttribute(c.value);
  }
  // The properties live inside the anchor or inline record, so the pointer stays good while the
  // children are read.
  SetDrawingTarget(&props);
  InstallChildHandlers(AsChildHandler(&CImport::OnDrawingPropsChild), &SaxReadingCore::RestoreParentHandler);
}

// a:hlinkClick: only an External hyperlink relationship of the current part is a link.
void CImport::OnDrawingPropsChild() {
  const ElementFrame& f = CurrentFrame();
  if (!IsDrawingMain(f.namespaceRow) || f.elementRow != Row(u"hlinkClick") || !currentTarget) return;
  auto& props = *static_cast<CT_NonVisualDrawingProps*>(currentTarget);
  std::u16string id;
  bool haveId = false;
  while (NextAttribute()) {
    const AttributeCursor& c = attributeCursor;
    // Here the namespace is that of relationships, not the element's, so a plain id attribute is
    // not mistaken for the reference.
    if (c.attributeRow == Attr(u"id") && IsRelationships(c.namespaceRow)) {
      id = c.value;
      haveId = true;
    }
  }
  const RelationshipRecord* rel = nullptr;
  // A reference without a matching relationship is ignored, leaving the drawing without a link.
  if (!haveId || !FindRelationship(id, rel) || !rel) return;
  if ((rel->type != kHyperlinkT && rel->type != kHyperlinkS) || rel->targetMode != kTargetModeExternal) return;
  if (rel->target.empty()) return;
  // Resolved in a copy, as the relationship record is shared and const. If resolving fails, the
  // properties keep their previous hyperlink.
  std::u16string target = rel->target;
  if (ResolveLinkTarget(target)) props.hyperlink = std::move(target);
}

// Call once per attribute while the cursor stands on it. The overloads differ just in the lock
// record, whose type selects the member table in ReadSharedLock.
bool CImport::ReadLockingAttributes(CT_ShapeLocking& locks) { return ReadSharedLock(attributeCursor, locks); }
bool CImport::ReadLockingAttributes(CT_PictureLocking& locks) { return ReadSharedLock(attributeCursor, locks); }
bool CImport::ReadLockingAttributes(CT_ConnectorLocking& locks) { return ReadSharedLock(attributeCursor, locks); }

}  // namespace qo
