// The GDI value types the filter's drawing and font code is written against.
#pragma once

#include "platform/winapi.h"

using COLORREF = u32;  // 0x00BBGGRR

struct RECT {
  i32 left;
  i32 top;
  i32 right;
  i32 bottom;
};

struct POINT {
  i32 x;
  i32 y;
};

struct SIZE {
  i32 cx;
  i32 cy;
};

// Device contexts here are metafile recorders only: there is no screen or window DC.
using HDC = struct MetafileDC*;
using HMETAFILE = struct MemoryMetafile*;
// No enhanced metafiles or GDI objects are ever made on this platform; the handle
// types exist so that holders keep their shape.
using HENHMETAFILE = struct EnhMetafileHandle*;
using HGDIOBJ = struct GdiObjectHandle*;
