// Groups (wpg:wgp, wpg:grpSp): the group record, and at the end the group flattened
// through its transform: members of a floating group stay its children, an inline
// group is dissolved into characters of the text, a group in a group gives its members
// to its parent in its own place.
#include <algorithm>
#include <limits>
#include <string_view>

#include "foundation/strings.h"
#include "foundation/vocabulary/values.h"
#include "foundation/vocabulary/vocabulary.h"
#include "import/drawing/emu.h"
#include "import/drawing/records.h"
#include "import/drawing/storedmarkup.h"
#include "import/drawingnamespaces.h"
#include "import/import.h"

namespace qo {

namespace {

namespace ns = drawing_ns;

consteval i32 Row(std::u16string_view name) { return static_cast<i32>(ElementRow(name)); }
consteval i32 Attr(std::u16string_view name) { return static_cast<i32>(AttributeRow(name)); }

// Starts as true, so a lock attribute whose value cannot be read counts as set. An absent
// attribute never gets here and leaves its lock at the record's default.
bool OnOffAttribute(const std::u16string& value) {
  bool on = true;
  ParseOnOffValue(value, &on);
  return on;
}

// Gives null when the item, its records or the group record is missing, so callers need a single
// test.
ooxml::CT_WordprocessingGroup* GroupRecordOf(CFIShape* item) {
  return item && item->records ? item->records->groupRecord.get() : nullptr;
}

// Coordinates are read within about 2^45, but a transform of such values can leave i64.
i64 SaturatedAdd(i64 a, i64 b) {
  // A sum can overflow only when both terms have the same sign, so the sign of b tells the
  // direction: the largest i64 plus 1 stays the largest. In the subtraction below the test is
  // reversed, since taking away a positive b overflows downwards.
  i64 s = 0;
  if (!__builtin_add_overflow(a, b, &s)) return s;
  return b < 0 ? std::numeric_limits<i64>::min() : std::numeric_limits<i64>::max();
}
i64 SaturatedSub(i64 a, i64 b) {
  i64 s = 0;
  if (!__builtin_sub_overflow(a, b, &s)) return s;
  return b > 0 ? std::numeric_limits<i64>::min() : std::numeric_limits<i64>::max();
}

// One axis of the group transform: into the child space's origin, scaled when the
// group's extent and the child extent differ, then to the group's offset.
struct Axis {
  i64 offset = 0, extent = 0, childOffset = 0, childExtent = 0;
  // Both extents must be positive, which also keeps a zero child extent from becoming a divisor.
  // With equal extents the factor is 1 and the multiplication is skipped.
  bool Scales() const { return extent > 0 && childExtent > 0 && extent != childExtent; }
  // The order matters: scaling before the child origin is removed would scale that origin too.
  // With offset 1000, extent 200, childOffset 100 and childExtent 400, a member at 300 of size 80
  // becomes 200, then 100, then 1100, with size 40.
  void Map(i64& off, i64& ext) const {
    off = SaturatedSub(off, childOffset);
    if (Scales()) {
      off = MulDiv64(off, extent, childExtent);
      ext = MulDiv64(ext, extent, childExtent);
    }
    off = SaturatedAdd(off, offset);
  }
};

}  // namespace

void CImport::OnGraphicDataGroup() {
  const ElementFrame& f = CurrentFrame();
  if (ns::IsGroup(f.namespaceRow) && f.elementRow == Row(u"wgp")) OnGroupStart(true);
}

void CImport::OnGroupStart(bool fromGraphicFrame) {
  CFIShape* item = StartDrawingItem(item_flag::kDrawingML | item_flag::kGroup, fromGraphicFrame);
  if (!item) {
    // No item means no child is dispatched. The end handler is still installed for a group from a
    // graphic frame, but not for a nested one.
    InstallChildHandlers(nullptr, fromGraphicFrame ? AsEndHandler(&CImport::OnGroupEnd) : nullptr);
    return;
  }
  item->records->groupRecord = std::make_shared<ooxml::CT_WordprocessingGroup>();
  // A nested wpg:grpSp is given the wgp row as well, so later code tells groups by one value.
  item->graphicElement = Row(u"wgp");
  item->flags &= ~item_flag::kStroked;
  InstallChildHandlers(&CImport::OnGroupChild, &CImport::OnGroupEnd);
}

void CImport::OnGroupChild() {
  ooxml::CT_WordprocessingGroup* g = GroupRecordOf(currentShape);
  const ElementFrame& f = CurrentFrame();
  // StartContainerMember gets the element first; when it returns true the element is taken and
  // nothing below may handle it again.
  if (!g || StartContainerMember(ns::IsGroup)) return;
  const i32 at = f.namespaceRow;
  const i32 row = f.elementRow;
  if (!ns::IsGroup(at)) return;
  if (row == Row(u"grpSp")) {
    // Starts a new item for the inner group. Its end comes before that of the outer group, so an
    // inner group is already flattened when the outer one handles its members.
    OnGroupStart(false);
  } else if (row == Row(u"cNvPr")) {
    g->cNvPr = ooxml::MakeNonVisualDrawingProps();
    ReadDrawingProps(*g->cNvPr);
  } else if (row == Row(u"cNvGrpSpPr")) {
    SetDrawingTarget(g);
    InstallChildHandlers(AsChildHandler(&CImport::OnGroupNvPropsChild), &SaxReadingCore::RestoreParentHandler);
  } else if (row == Row(u"grpSpPr")) {
    BeginGroupShapeProperties(g->grpSpPr);
  }
  // wpg:graphicFrame and wpg:contentPart (charts, ink) are not read.
}

void CImport::OnGroupNvPropsChild() {
  auto* g = static_cast<ooxml::CT_WordprocessingGroup*>(currentTarget);
  const ElementFrame& f = CurrentFrame();
  if (!g || !ns::IsDrawingMain(f.namespaceRow) || f.elementRow != Row(u"grpSpLocks")) return;
  g->grpSpLocks = std::make_shared<ooxml::CT_GroupLocking>();
  ooxml::CT_GroupLocking& locks = *g->grpSpLocks;
  struct Lock {
    i32 attribute;
    bool ooxml::CT_GroupLocking::*field;
  };
  // Pairs each attribute row with the field it sets, so another lock takes one more entry and no
  // change to the loop.
  static constexpr Lock kLocks[] = {
      {Attr(u"noGrp"), &ooxml::CT_GroupLocking::noGrp},
      {Attr(u"noUngrp"), &ooxml::CT_GroupLocking::noUngrp},
      {Attr(u"noSelect"), &ooxml::CT_GroupLocking::noSelect},
      {Attr(u"noRot"), &ooxml::CT_GroupLocking::noRot},
      {Attr(u"noChangeAspect"), &ooxml::CT_GroupLocking::noChangeAspect},
      {Attr(u"noMove"), &ooxml::CT_GroupLocking::noMove},
      {Attr(u"noResize"), &ooxml::CT_GroupLocking::noResize},
  };
  while (NextAttribute()) {
    if (attributeCursor.namespaceRow != f.namespaceRow) continue;
    for (const Lock& lock : kLocks) {
      if (attributeCursor.attributeRow == lock.attribute) locks.*lock.field = OnOffAttribute(attributeCursor.value);
    }
  }
}

// Returns false when the item, its object or its record is missing, when the item is dropped or
// when the name step fails; OnGroupEnd then discards the group.
bool CImport::TakeGroupNameAndLocks() {
  CFIShape* item = currentShape;
  CObject* object = currentObject;
  ooxml::CT_WordprocessingGroup* g = GroupRecordOf(item);
  if (!item || !object || !g || (item->flags & item_flag::kDropped)) return false;
  if (!TakeDrawingName(*item, *object, g->cNvPr.get())) return false;
  if (const ooxml::CT_GroupLocking* locks = g->grpSpLocks.get()) {
    TakeMoveResizeLocks(*item, *object, locks->noMove, locks->noResize);
  }
  if (const ooxml::CT_GroupTransform2D* x = g->grpSpPr.xfrm.get()) {
    // The child box comes from off and ext, not chOff and chExt, because OnGroupEnd maps the
    // members into that space. At 635 EMU to a twip, an offset of 635000 and an extent of 1270000
    // give 1000 and 3000.
    item->childLeft = EmuToTwips(x->off.x);
    item->childTop = EmuToTwips(x->off.y);
    item->childRight = SaturatedSum(item->childLeft, EmuToTwips(x->ext.cx));
    item->childBottom = SaturatedSum(item->childTop, EmuToTwips(x->ext.cy));
  }
  return true;
}

void CImport::OnGroupEnd(u32) {
  CFIShape* group = currentShape;
  // Taken before anything is discarded, because LeaveDrawingItem needs the parent after the group
  // itself may be gone.
  CFIShape* parent = group ? group->parent : nullptr;
  const bool hasMembers = group && std::any_of(group->children.begin(), group->children.end(),
                                               [](const std::shared_ptr<CFIShape>& c) { return c != nullptr; });
  if (!group || (group->flags & item_flag::kDropped) || !TakeGroupNameAndLocks() || !hasMembers) {
    DiscardShapeItem(group);
    LeaveDrawingItem(parent);
    return;
  }
  CFIShape::SetPlacementDefaults(*group);

  // Without a transform both axes stay all zero, and Map then leaves the members where they are.
  Axis x, y;
  if (const ooxml::CT_GroupTransform2D* t = GroupRecordOf(group)->grpSpPr.xfrm.get()) {
    x = {t->off.x, t->ext.cx, t->chOff.x, t->chExt.cx};
    y = {t->off.y, t->ext.cy, t->chOff.y, t->chExt.cy};
  }
  // Exactly one of the three holds. Being a member is tested first, so a nested group counts as
  // nested even when its floating flag is set.
  const bool nested = (group->flags & item_flag::kGroupMember) != 0;
  const bool floating = !nested && (group->flags & item_flag::kFloating);
  const bool dissolved = !nested && !floating;

  // The members are held here so that they outlive the group, which is discarded at the end unless
  // it floats.
  std::vector<std::shared_ptr<CFIShape>> members = std::move(group->children);
  group->children.clear();
  const bool linked = dissolved && group->object && BeginObjectLink(*group->object);

  for (const std::shared_ptr<CFIShape>& held : members) {
    if (!held) continue;
    CFIShape& m = *held;
    if (!floating) m.parent = parent;
    // Inner groups end first, so transforms add up from the inside out. A member at 10 in an inner
    // group with offset 100 becomes 110, and an outer group with offset 1000 makes it 1110, when
    // both child origins are 0 and nothing scales.
    if (ooxml::CT_Transform2D* xfrm = MemberTransform(m)) {
      x.Map(xfrm->off.x, xfrm->ext.cx);
      y.Map(xfrm->off.y, xfrm->ext.cy);
      SetFrameFromTransform(m, *xfrm);
    }
    // Members of a nested group are just moved here. The outermost group, which gets them as its
    // own children, gives them their host form.
    if (nested) continue;
    const bool plainShape = m.hostKind == 0 && m.graphicElement == Row(u"wsp");
    if (plainShape && m.object && StoreShapeMarkup(m, *m.object)) {
      m.hostKind = m.object->hostKind = host_kind::kDrawing;
    } else if (plainShape || (m.hostKind != host_kind::kTextFrame && !IsMemberObjectKind(m.hostKind))) {
      // No host form: nothing of it is shown.
      continue;
    }
    if (floating) {
      if (m.hostKind == host_kind::kTextFrame) continue;
      TakeContainerAnchor(m, group->anchorPosition);
      continue;
    }
    // A dissolved group has no object left to carry its move and resize locks, so each member
    // takes them over.
    m.flags |= item_flag::kInline | (group->flags & (item_flag::kNoMove | item_flag::kNoResize));
    m.flags &= ~item_flag::kGroupMember;
    m.level = 1;
    AppendDissolvedMember(held);
  }

  if (nested && parent) {
    // The members take the group's place among its parent's children.
    auto& siblings = parent->children;
    // The place must be found before the insert, which invalidates the iterator. Inserting there,
    // not at the end, keeps the stacking order of the parent's children.
    const auto at = std::find_if(siblings.begin(), siblings.end(),
                           [group](const std::shared_ptr<CFIShape>& c) { return c.get() == group; });
    for (const std::shared_ptr<CFIShape>& held : members) {
      if (held) held->level = group->level;
    }
    siblings.insert(at, members.begin(), members.end());
    CFIShape::CompactChildren(*parent);
  } else if (floating) {
    // The whole list goes back, including members skipped in the loop for lack of a host form.
    group->children = std::move(members);
    AddShapeToStory(topShape);
  }
  // Undoes the link state just when BeginObjectLink reported success, and after the last member
  // was appended, so that the members fall inside the link.
  if (linked) ResetFieldState();
  if (!floating) DiscardShapeItem(group);
  LeaveDrawingItem(parent);
}

}  // namespace qo
