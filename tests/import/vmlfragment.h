// Reads an XML fragment as if a handler of the import had just met its root element:
// the root is started the way the reading core starts an element, then the given call
// runs (it installs the element's handlers), and every later event goes to the import.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "import/import.h"
#include "platform/saxreader.h"

namespace zvtest {

class FragmentReader final : public qo::SaxContentHandler {
 public:
  FragmentReader(qo::CImport& imp, std::function<void(qo::CImport&)> start) : imp_(imp), start_(std::move(start)) {}

  HRESULT StartElement(const qo::SaxName& name, const qo::SaxAttributes& attributes) override {
    if (started_) return imp_.StartElement(name, attributes);
    started_ = true;
    ++imp_.depth;
    imp_.frames[imp_.depth].target = imp_.currentTarget;
    imp_.skipDepth = imp_.depth;
    imp_.FillElementFrame(imp_.frames[imp_.depth], name);
    imp_.BindAttributes(imp_.attributeCursor, imp_.frames[imp_.depth], &attributes);
    start_(imp_);
    return S_OK;
  }
  HRESULT EndElement(const qo::SaxName& name) override { return imp_.EndElement(name); }

 private:
  qo::CImport& imp_;
  std::function<void(qo::CImport&)> start_;
  bool started_ = false;
};

// Prepares imp for a story parse (a capture writer, the story pass) unless prepared is
// set, and reads xml through start; the parse result.
inline HRESULT ParseFragment(qo::CImport& imp, const std::u16string& xml, std::function<void(qo::CImport&)> start,
                             bool prepared = false) {
  if (!prepared) {
    imp.CreateCaptureWriter();
    imp.BeginParse(qo::import_pass::kStory, nullptr);
  }
  FragmentReader handler(imp, std::move(start));
  qo::SaxReader reader;
  reader.SetContentHandler(&handler);
  const HRESULT hr = reader.Parse(xml);
  EXPECT_EQ(imp.depth, 0u) << "every element ended";
  return hr;
}

}  // namespace zvtest
