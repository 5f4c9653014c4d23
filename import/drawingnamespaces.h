// The namespaces in which the drawing import accepts shapes, groups, canvases and their
// children: the Word 2008 and 2010 forms and the Strict WordprocessingDrawing form that
// the program's own stored markup uses.
#pragma once

#include "foundation/vocabulary/vocabulary.h"
#include "platform/winapi.h"

namespace qo::drawing_ns {

constexpr bool Is(i32 ns, u32 row) { return ns == static_cast<i32>(row); }

constexpr bool IsDrawingMain(i32 ns) { return Is(ns, kNsA) || Is(ns, kNsStrictA); }
constexpr bool IsShape(i32 ns) { return Is(ns, kNsWps) || Is(ns, kNsWps2008) || Is(ns, kNsStrictWp); }
constexpr bool IsGroup(i32 ns) { return Is(ns, kNsWpg) || Is(ns, kNsWpg2008) || Is(ns, kNsStrictWp); }
constexpr bool IsCanvas(i32 ns) { return Is(ns, kNsWpc) || Is(ns, kNsStrictWp); }
// pic:pic in either picture namespace, or the Strict WordprocessingDrawing pic.
constexpr bool IsPicture(i32 ns) { return Is(ns, kNsPic) || Is(ns, kNsStrictPic) || Is(ns, kNsStrictWp); }

}  // namespace qo::drawing_ns
