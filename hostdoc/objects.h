// The import's object records (qo::CObject), shape items (qo::CFIShape) and pending OLE
// objects (qo::COleObject). The drawing import fills them; the story builder moves and
// drops them when text is deleted or cut, and the placement turns them into records.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/buffers.h"
#include "foundation/gdi.h"
#include "platform/winapi.h"

namespace qo {

class TBlock;
class CDocData;

namespace ooxml {
// The DrawingML records an item was read from; the drawing import defines it.
struct ItemRecords;
}  // namespace ooxml

// Host object kinds.
namespace host_kind {
constexpr u32 kPicture = 32768;
constexpr u32 kOlePicture = 32769;
constexpr u32 kTextFrame = 32775;
constexpr u32 kChart = 32777;
constexpr u32 kBarcode = 32784;
constexpr u32 kDrawing = 32785;
constexpr u32 kSignatureLine = 32792;
}  // namespace host_kind

// Bits of CFIShape::flags.
namespace item_flag {
constexpr u32 kGroup = 0x1;
constexpr u32 kInline = 0x2;
constexpr u32 kFloating = 0x4;
constexpr u32 kFixedToPage = 0x8;
constexpr u32 kDropped = 0x10;
constexpr u32 kInTableCell = 0x20;
constexpr u32 kGoesInline = 0x40;
constexpr u32 kBehindText = 0x80;
constexpr u32 kStroked = 0x100;
constexpr u32 kMayLieInCell = 0x200;
constexpr u32 kFilled = 0x400;
constexpr u32 kGrowsToText = 0x1000;
constexpr u32 kWritten = 0x2000;
constexpr u32 kClearPendingText = 0x4000;
constexpr u32 kNamed = 0x8000;
constexpr u32 kNameRegistered = 0x10000;
constexpr u32 kNameTested = 0x20000;
constexpr u32 kStacked = 0x40000;
constexpr u32 kNoMove = 0x80000;
constexpr u32 kNoResize = 0x100000;
constexpr u32 kVmlOle = 0x400000;
constexpr u32 kHasTextBoxXml = 0x800000;
constexpr u32 kGroupMember = 0x1000000;
// DrawingML: the frame's own item took the graphic; VML: a top-level shape that becomes
// inline when nothing positions it.
constexpr u32 kOwnGraphic = 0x2000000;
constexpr u32 kExplicitWrap = 0x4000000;
constexpr u32 kDrawingML = 0x8000000;
constexpr u32 kCanvas = 0x10000000;
constexpr u32 kAtCreation = kStroked | kFilled;
}  // namespace item_flag

// Bits of CFIShape::storyFlags.
constexpr u32 kAnchorCharWritten = 0x1;
constexpr u32 kLimitTextWidths = 0x2;  // the text-box story limits its placeholder widths

// Bits of CObject::flags.
namespace object_flag {
constexpr u32 kNoMove = 0x8;
constexpr u32 kNoResize = 0x10;
constexpr u32 kNoPicture = 0x20;  // the link name is "Unknown Format"
constexpr u32 kRenamed = 0x80;    // its strings were renamed for a block
constexpr u32 kDrawingML = 0x400;
constexpr u32 kEmptyMetafile = 0x800;  // written as an empty metafile of its size
constexpr u32 kMetafileA = 0x1000;
constexpr u32 kPlaceableHeader = 0x2000;
constexpr u32 kMetafileB = 0x4000;
constexpr u32 kPlaceholderImage = 0x8000;  // the built-in signature placeholder image
constexpr u32 kSignatureInFull = 0x10000;
}  // namespace object_flag

// An embedded OLE object read before the shape that shows it.
class COleObject {
 public:
  u32 shapeId = 0;
  i32 kind = -1;        // 0 Embed, 1 Link
  i32 drawAspect = -1;  // 0 Content, 1 Icon
  i32 relType = -1;
  i32 progIdClass = -1;
  std::u16string partName;
  bool isDrawingML = false;
};

class CObject {
 public:
  CObject() { InitPictureRecord(*this); }
  ~CObject() { Reset(); }
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  // Empties the record and gives it its defaults.
  void Reset();
  static void InitPictureRecord(CObject& object);

  u32 id = 0;
  u32 hostKind = 0;
  i32 imageType = -1;  // content-type row of the image, -1 unknown
  u32 nameId = 0;
  u32 descrId = 0;
  std::u16string partName;
  std::u16string hyperlink;
  u32 scaleX = 100;
  u32 scaleY = 100;
  u32 dataVersion = 100;
  u32 dataHeaderSize = 16;
  u32 dataSize = 0;
  u32 dataReserved = 0;
  CByteBuffer data;
  std::shared_ptr<COleObject> oleObject;
  PlaceableMetafileHeader wmfHeader{};
  std::u16string linkName;
  CByteBuffer picture;
  const u8* pictureData = nullptr;  // null: the bytes stay in the part named partName
  u32 pictureSize = 0;
  u32 anchorPosition = 0;  // story position of the character that stands for the object
  u32 placeholderFill = 0;
  u32 placeholderColor = 0xFF000000;
  i32 widthTwips = 0;
  i32 heightTwips = 0;
  u32 flags = 0;
  // The OLE conversion runs once per object, so every measure and the write agree.
  bool oleConverted = false;
};

// The link name of a picture whose format is unknown (flag kNoPicture).
inline constexpr const char16_t* kUnknownFormatLink = u"Unknown Format";
constexpr u32 kNoPlaceholderColor = 0xFF000000;

// Picture operations of an object record.
void SetPictureScale(CObject& object, i32 width, i32 height);
void SetEmptyMetafilePicture(CObject& object, u32 width, u32 height);
void MakePlaceholderPicture(CObject& object);

class CFIShape {
 public:
  u32 hostKind = 0;
  i32 vmlShapeType = 0;
  i32 graphicElement = -1;  // element row of the DrawingML graphic the item carries
  std::shared_ptr<ooxml::ItemRecords> records;  // anchor, inline, shape, group, canvas, picture
  std::shared_ptr<CObject> object;              // filled while the item's element is open
  i32 coordOriginX = 0, coordOriginY = 0;
  i32 coordSizeX = 1000, coordSizeY = 1000;
  std::u16string textBoxXml;  // valid with flag 0x800000
  std::shared_ptr<CObject> objectCopy;  // what the item hands to the host when placed
  CFIShape* parent = nullptr;
  std::vector<std::shared_ptr<CFIShape>> children;  // entries may be empty
  u32 childIndex = 0;  // 1-based
  u32 docPrId = 0;
  u32 nameId = 0;
  u32 descrId = 0;
  i32 level = 0;  // 1 at top level
  u32 flags = item_flag::kAtCreation;
  u32 storyFlags = 0;
  i32 left = 0, top = 0, right = 0, bottom = 0;
  i32 childLeft = 0, childTop = 0, childRight = 0, childBottom = 0;
  i32 insetLeft = 144, insetTop = 72, insetRight = 144, insetBottom = 72;
  i32 distLeft = 180, distTop = 0, distRight = 180, distBottom = 0;
  u32 fillColor = 0x80000000;
  u32 vmlFillType = 0;
  i32 strokeWeight = 15;
  u32 strokeColor = 0;
  u32 lineStyle = 0;
  u32 wrapType = 3;
  i32 zOrder = 0;
  u32 fillOpacity = 0x10000;
  // The placement's working fields.
  std::vector<std::shared_ptr<TBlock>> textBlocks;  // the text-box story's blocks
  std::shared_ptr<CDocData> docData;                // and its document data
  i32 textWidth = 0, textHeight = 0;
  u32 hostAlignFlags = 0;
  i32 placedLeft = 0, placedTop = 0;
  u32 headerFooterItem = 0;
  u32 anchorStoryPos = 0;
  u16 horzPlacementCode = 0, vertPlacementCode = 0;
  u32 storyKind = 0;
  u32 headerFooterKind = 0;
  u32 sectionIndex = 0;
  u32 anchorPosition = 0;  // the anchor's place in its story
  i32 horzRelation = -1;
  i32 horzAlign = -1;
  i32 horzPercent = static_cast<i32>(0x80000000);
  i32 vertRelation = -1;
  i32 vertAlign = -1;
  i32 vertPercent = static_cast<i32>(0x80000000);
  i32 sizeRelH = 1, sizeRelHPercent = static_cast<i32>(0x80000000);
  i32 sizeRelV = 1, sizeRelVPercent = static_cast<i32>(0x80000000);

  // Item-tree operations; the recursive ones walk children and the children of groups.
  // The frame fields of a new item; kind 1 adds kMayLieInCell.
  static void InitFrameDefaults(CFIShape& item, u32 kind);
  static void AddChild(CFIShape& parent, const std::shared_ptr<CFIShape>& child);
  static void ComputeTextArea(CFIShape& item, i32 divisor);
  static void CompactChildren(CFIShape& item);
  static void PropagateSectionInfo(CFIShape& item);
  static void ClearPendingText(CFIShape& item);
  // MulDiv(x, x1, x2) and MulDiv(y, y1, y2) on the child rectangle and every
  // descendant's rectangle, recursing into child groups.
  static void OffsetTree(CFIShape& item, i32 x1, i32 x2, i32 y1, i32 y2);
  static void ScaleTree(CFIShape& item, i32 numerator, i32 denominator);
  static void SetVerticalRelation(CFIShape& item, i32 relation);
  static void SetAnchorPosTree(CFIShape& item, u32 p);
  static void SetAnchorTree(CFIShape& item, u32 storyKind, u32 headerFooterKind, u32 section, u32 p);
  static void SetPlacementDefaults(CFIShape& item);
  static void SetFixedToPage(CFIShape& item, bool fixed);
  static void FitGroupBounds(CFIShape& item);
  static void PrepareGroupFrame(CFIShape& item);
};

}  // namespace qo
