// An import object that reads one fragment's children the way a shape's properties
// offer them: a:ln to the line reader, wps:style to the style reader, everything else
// to the fill reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/vocabulary/vocabulary.h"
#include "hostdoc/objects.h"
#include "import/drawing/records.h"
#include "import/import.h"
#include "platform/saxreader.h"
#include "zvdocx.h"

namespace zvtest {

inline const std::u16string kFillNamespaces =
    u" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    u" xmlns:s=\"http://purl.oclc.org/ooxml/drawingml/main\""
    u" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    u" xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    u" xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Passes a parse's events to an import object and, as a shape's properties would,
// offers each child of the fragment's root to the reader that takes it.
class FillReader : public qo::SaxContentHandler, public qo::SaxErrorHandler {
 public:
  FillReader() { object.CreateCaptureWriter(); }

  // Reads <wps:spPr>children</wps:spPr>.
  void Read(const std::u16string& children) {
    // A handler that claims nothing: the element's subtree is skipped unless a reader
    // called after it installs its own handlers.
    const qo::ChildHandler skip = &qo::SaxReadingCore::ClearTextHandler;
    object.BeginParse(qo::import_pass::kStory, skip);
    qo::SaxReader reader;
    reader.SetContentHandler(this);
    reader.SetErrorHandler(this);
    EXPECT_EQ(reader.Parse(u"<wps:spPr" + kFillNamespaces + u">" + children + u"</wps:spPr>"), S_OK);
    EXPECT_EQ(object.status, 0u);
    EXPECT_EQ(object.depth, 0u) << "every element ended";
  }

  // Makes a shape the current item: its own spPr fill and outline then take the
  // fragment's fill and line elements in place of `fill` and `line`, so that the end of
  // wps:style merges into them.
  qo::ooxml::CT_ShapeProperties& GiveShape() {
    shape.records = std::make_shared<qo::ooxml::ItemRecords>();
    shape.records->shapeRecord = std::make_shared<qo::ooxml::CT_WordprocessingShape>();
    object.currentShape = &shape;
    return shape.records->shapeRecord->spPr;
  }

  qo::CImport& operator*() { return object; }
  qo::CImport* operator->() { return &object; }

  qo::ooxml::EG_FillProperties fill;
  qo::ooxml::CT_LineProperties line;
  std::shared_ptr<qo::ooxml::CT_ShapeStyle> style;  // the last wps:style, kept past its end
  int consumed = 0;                                 // children the fill reader marked

  HRESULT StartDocument() override { return object.StartDocument(); }
  HRESULT EndDocument() override { return object.EndDocument(); }
  HRESULT Characters(const char16_t* chars, size_t count) override { return object.Characters(chars, count); }
  HRESULT EndElement(const qo::SaxName& name) override { return object.EndElement(name); }
  HRESULT StartElement(const qo::SaxName& name, const qo::SaxAttributes& attributes) override {
    const HRESULT hr = object.StartElement(name, attributes);
    if (hr != S_OK) return hr;
    if (object.depth == 1) {
      object.InstallChildHandlers(&qo::SaxReadingCore::ClearTextHandler, &qo::SaxReadingCore::RestoreParentHandler);
    } else if (object.depth == 2) {
      Offer();
    }
    return S_OK;
  }
  HRESULT FatalError(const qo::SaxError&) override { return S_OK; }

 private:
  void Offer() {
    const qo::ElementFrame& f = object.CurrentFrame();
    qo::ooxml::CT_ShapeProperties* own = shape.records ? &shape.records->shapeRecord->spPr : nullptr;
    if (f.elementRow == static_cast<int32_t>(qo::ElementRow(u"ln"))) {
      if (own) own->ln = qo::ooxml::MakeLineProperties();
      object.BeginLineProperties(own ? *own->ln : line);
    } else if (f.elementRow == static_cast<int32_t>(qo::ElementRow(u"style"))) {
      object.BeginShapeStyle();
      style = object.currentShapeStyle;
    } else if (object.BeginFillProperties(own ? own->fill : fill)) {
      EXPECT_NE(object.eventFlags & qo::kEventConsumed, 0u) << "a fill element is marked as consumed";
      ++consumed;
    }
  }

  qo::CFIShape shape;
  uint64_t cell = 1800;
  qo::CImport object{nullptr, ZV_INVALID_HANDLE, nullptr, &cell, nullptr, nullptr};
};

// An element row as a record keeps it.
inline int32_t RowOf(std::u16string_view name) { return static_cast<int32_t>(qo::FindElementRow(name)); }

}  // namespace zvtest
