// Subtree capture: a requested element and its content written out as XML text
// carrying every namespace declaration in scope, then handed to its sink.
#include "markup/corenames.h"
#include "markup/readingcore.h"

namespace qo {

// Copies an element into an XML writer and gives the finished text to the sink method chosen by
// the element's row. BeginCapture writes the start tag with the declarations in scope,
// CaptureStartElement adds the elements that follow, and EndCapture closes the document and
// delivers it. A w:sdt is cut short at its own sdtContent, so its text holds only what comes
// before the content.
void SaxReadingCore::ResetCaptureMembers() {
  importFlags &= ~kImportCapturing;
  eventFlags &= ~kEventCaptureRequest;
  captureWriter.Clear();
  captureUri.clear();
  captureLocalName.clear();
  captureQName.clear();
  capturedElementRow = -1;
  captureDepth = 0;
  captureIsSdt = false;
}

void SaxReadingCore::AbandonCapture() {
  // The sink is told first because ResetCaptureMembers clears captureIsSdt.
  if (captureIsSdt && captureSink) captureSink->ResetCaptureState();
  ResetCaptureMembers();
}

void SaxReadingCore::BeginCapture(const SaxName& name) {
  // One capture runs at a time: an element starting inside a running one does not open another.
  if (!(importFlags & kImportCaptureWriterReady) || Capturing()) return;
  try {
    const ElementFrame& frame = CurrentFrame();
    captureDepth = depth;
    capturedElementRow = frame.elementRow;
    captureIsSdt = frame.elementRow == kRowSdt &&
                   (frame.namespaceRow == kWordStrict || frame.namespaceRow == kWordTransitional);
    captureWriter.StartDocument(captureIsSdt);
    captureQName.assign(name.qName);
    captureLocalName.assign(name.localName);
    captureUri.assign(name.uri);
    // Only an sdt capture has its Strict namespaces turned into Transitional ones; other elements
    // keep theirs.
    if (captureIsSdt) {
      std::u16string mapped;
      if (MapStrictToTransitional(captureUri, mapped)) captureUri = std::move(mapped);
    }
    captureWriter.StartElement(captureQName);
    if (!WriteCaptureStart(captureIsSdt)) {
      AbandonCapture();
      return;
    }
    importFlags |= kImportCapturing;
    // Kept so that only an sdtContent met at this same nesting ends the capture.
    if (captureIsSdt) captureNesting = captureSink ? captureSink->ContentControlNesting() : 0;
  } catch (...) {
    AbandonCapture();
  }
}

// Writes the captured element's declarations, those in scope, in ascending order of
// their qualified names. The element's other attributes are its handler's business.
bool SaxReadingCore::WriteCaptureStart(bool strictToTransitional) {
  while (NextAttribute()) {
  }
  std::map<std::u16string, std::u16string> scope;
  CollectNamespaceDeclarations(scope);
  std::u16string mapped;
  for (const auto& [qName, uri] : scope) {
    if (strictToTransitional && MapStrictToTransitional(uri, mapped)) {
      captureWriter.Attribute(qName, mapped);
    } else {
      captureWriter.Attribute(qName, uri);
    }
  }
  return true;
}

bool SaxReadingCore::CaptureStartElement(const SaxName& name, const SaxAttributes& attributes) {
  if (captureIsSdt && depth > captureDepth && name.localName == kSdtContentName &&
      IsWordNamespaceUri(name.uri) &&
      (captureSink ? captureSink->ContentControlNesting() : 0) == captureNesting) {
    // The end tag is written here because the real one comes only after the content. It must
    // precede EndCapture, which clears captureQName.
    captureWriter.EndElement(captureQName);
    EndCapture();
    return true;
  }
  captureWriter.StartElement(name.qName);
  captureWriter.Attributes(attributes);
  return true;
}

void SaxReadingCore::EndCapture() {
  if (!Capturing()) return;
  captureWriter.EndDocument();
  std::u16string xml = captureWriter.TakeOutput();
  const i32 row = capturedElementRow;
  // The text and row are taken out before this reset wipes them, and the reset precedes the sink
  // call so the sink runs with no capture active. Without a sink the text is dropped.
  ResetCaptureMembers();
  if (!captureSink) return;
  if (row == kRowFootnote) {
    captureSink->TakeFootnoteXml(std::move(xml));
  } else if (row == kRowSdt) {
    captureSink->StoreCapturedMarkup(std::move(xml));
  } else if (row == kRowTxbxContent) {
    captureSink->TakeTextBoxXml(std::move(xml));
  }
}

}  // namespace qo
