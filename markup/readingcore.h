// The SAX reading core of the import: turns reader events into calls of element
// handlers by depth, reads attributes through a cursor, resolves markup
// compatibility and captures subtrees as XML text. qo::CImport derives from it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "markup/capturewriter.h"
#include "platform/saxreader.h"
#include "platform/winapi.h"

namespace qo {

class SaxReadingCore;

// Handlers are plain member pointers so that the end-handler restore rule can test
// identity. A derived class converts its own members with the As... helpers below.
using ChildHandler = void (SaxReadingCore::*)();
using EndHandler = void (SaxReadingCore::*)(u32 depth);
using TextHandler = void (SaxReadingCore::*)(const char16_t* chars, i32 count);

// eventFlags bits; 0x10 and 0x20 are cleared per element, the word per parse.
constexpr u32 kEventAbort = 0x01;
constexpr u32 kEventCaptureRequest = 0x02;
constexpr u32 kEventRootAccepted = 0x04;
constexpr u32 kEventBodySeen = 0x08;
constexpr u32 kEventConsumed = 0x10;
constexpr u32 kEventPassedOn = 0x20;

// Bits of the import flag word that the core owns.
constexpr u32 kImportCaptureWriterReady = 0x1000;
constexpr u32 kImportCapturing = 0x2000;
constexpr u32 kImportChoiceScan = 0x10000;

// Namespace rows of a frame or attribute that are no table row.
constexpr i32 kNoNamespaceRow = -2;       // no namespace URI
constexpr i32 kUnknownNamespaceRow = -1;  // a URI that is not in the table

// Frames and handler slots as the driver creates them.
constexpr size_t kInitialFrameCount = 20;

struct HandlerPair {
  ChildHandler savedChild = nullptr;  // current before this depth's element installed its own
  EndHandler end = nullptr;
};

struct ElementFrame {
  i32 elementRow = -1;
  i32 namespaceRow = kNoNamespaceRow;
  std::u16string unknownUri;
  // Declarations made on this element: "xmlns" or "xmlns:p" to the URI.
  std::map<std::u16string, std::u16string> declarations;
  void* target = nullptr;
};

struct AttributeCursor {
  const SaxAttributes* attributes = nullptr;
  i32 count = 0;
  i32 index = -1;
  i32 attributeRow = -2;  // the xmlns row for a declaration, -1 unknown, -2 none
  i32 namespaceRow = -3;
  i32 defaultNamespace = -3;
  std::u16string value;
  std::u16string unknownUri;
  bool declarationsRecorded = false;
  // Where reading goes on after the sweep over declarations and mc attributes.
  i32 resumeIndex = -1;
};

// Where captured markup goes; the Parts that keep it implement this. A handler asks
// for a capture by setting kEventCaptureRequest while it handles the element.
class CaptureSink {
 public:
  // A w:footnote, for the current note record (which keeps or drops it).
  virtual void TakeFootnoteXml(std::u16string&& xml) = 0;
  // A w:sdt up to its w:sdtContent, Strict declarations mapped, no XML declaration.
  virtual void StoreCapturedMarkup(std::u16string&& xml) = 0;
  // A w:txbxContent, for the current anchored object when the story can hold one.
  virtual void TakeTextBoxXml(std::u16string&& xml) = 0;
  // The content-control nesting at which a w:sdt capture ends.
  virtual u32 ContentControlNesting() const = 0;
  // A w:sdt capture was abandoned.
  virtual void ResetCaptureState() = 0;

 protected:
  ~CaptureSink() = default;
};

class SaxReadingCore : public SaxContentHandler, public SaxErrorHandler {
 public:
  SaxReadingCore();
  virtual ~SaxReadingCore();
  SaxReadingCore(const SaxReadingCore&) = delete;
  SaxReadingCore& operator=(const SaxReadingCore&) = delete;

  template <typename D>
  static ChildHandler AsChildHandler(void (D::*h)()) {
    static_assert(std::is_base_of_v<SaxReadingCore, D>);
    return static_cast<ChildHandler>(h);
  }
  template <typename D>
  static EndHandler AsEndHandler(void (D::*h)(u32)) {
    static_assert(std::is_base_of_v<SaxReadingCore, D>);
    return static_cast<EndHandler>(h);
  }
  template <typename D>
  static TextHandler AsTextHandler(void (D::*h)(const char16_t*, i32)) {
    static_assert(std::is_base_of_v<SaxReadingCore, D>);
    return static_cast<TextHandler>(h);
  }

  // Readies subtree capture; called once before any parse.
  void CreateCaptureWriter();
  // One complete parse; the caller has set `pass` and installed the root handler.
  // Raises the stored code of a failing callback, 2 for a malformed document, 3 when
  // the reader ran out of memory.
  void ParseWithSaxReader(const void* bytes, size_t size);
  void ParseWithSaxReader(std::u16string_view xml);

  // A handler claims its element's children: the current child handler is saved in
  // this depth's slot and becomes current again when the element ends. A null child
  // leaves the children skipped and only the end handler runs. The driver calls it at
  // depth 0 to install a part's root handler.
  void InstallChildHandlers(ChildHandler child, EndHandler end);
  template <typename D>
  void InstallChildHandlers(void (D::*child)(), void (D::*end)(u32)) {
    InstallChildHandlers(AsChildHandler(child), AsEndHandler(end));
  }
  void RestoreParentHandler(u32 depth);
  void ClearTextHandler();
  void ClearTextHandler(u32 depth);  // the end-handler form
  void FillElementFrame(ElementFrame& frame, const SaxName& name);
  i32 ParentElementId(bool includeMarkupCompatibility) const;
  ElementFrame& CurrentFrame() { return frames[depth]; }
  const ElementFrame& CurrentFrame() const { return frames[depth]; }
  // namespaceRow << 16 | elementRow of the current element.
  u32 CurrentElementId() const;

  // Attributes of the current element (the only way handlers read them).
  void BindAttributes(AttributeCursor& cursor, const ElementFrame& frame,
                      const SaxAttributes* attributes);
  static void ResetAttributeCursor(AttributeCursor& cursor);
  bool ReadAttributeAt(AttributeCursor& cursor, std::u16string& qualifiedName);
  bool NextAttribute();
  bool FindAttribute(i32 attributeRow);
  bool FindQualifiedAttribute(u32 id);
  u32 CurrentAttributeId() const;
  bool ReadValInteger(i32 defaultValue);
  bool ReadValUnsigned(u32 defaultValue);
  bool ReadValOnOff();
  bool ReadValHexColor(u32& colour);
  bool HasWordValAttribute();
  i32 ResolveQualifiedValue(size_t& colon) const;
  void CollectNamespaceDeclarations(std::map<std::u16string, std::u16string>& out) const;

  // Markup compatibility.
  void ProcessMarkupCompatibility();
  void IsChoiceSupported(const std::u16string& requiresText);
  void EndAlternateContent(u32 depth);
  // Child handler for the children of a taken VML Choice in the import pass; the
  // drawing import overrides it. Here the child is left unclaimed and so skipped.
  virtual void OnAlternateContentObject();

  // Subtree capture.
  void SetCaptureSink(CaptureSink* sink) { captureSink = sink; }
  void BeginCapture(const SaxName& name);
  bool WriteCaptureStart(bool strictToTransitional);
  void EndCapture();
  bool Capturing() const { return (importFlags & kImportCapturing) != 0; }

  // Reader callbacks.
  HRESULT StartDocument() override;
  HRESULT EndDocument() override;
  HRESULT StartElement(const SaxName& name, const SaxAttributes& attributes) override;
  HRESULT EndElement(const SaxName& name) override;
  HRESULT Characters(const char16_t* chars, size_t count) override;
  HRESULT FatalError(const SaxError& error) override;

  // Reading state.
  u32 pass = 0;
  u32 eventFlags = 0;
  u32 status = 0;
  u32 importFlags = 0;
  std::vector<ElementFrame> frames;
  u32 depth = 0;
  u32 skipDepth = 0;
  void* currentTarget = nullptr;
  u32 elementStartCount = 0;
  u32 elementEndCount = 0;
  u32 elementOrdinalMark = 0;
  std::vector<HandlerPair> handlerSlots;
  ChildHandler childHandler = nullptr;
  EndHandler runningEndHandler = nullptr;
  TextHandler textHandler = nullptr;
  void* textTarget = nullptr;
  i32 msxmlVersionIndex = -1;

  AttributeCursor attributeCursor;
  i32 valInt = 0;
  u32 valUnsigned = 0;

  bool choiceTaken = false;
  u32 alternateContentCount = 0;
  std::vector<bool> choiceTakenStack;  // saved choiceTaken of each enclosing block

  CaptureWriter captureWriter;
  CaptureSink* captureSink = nullptr;
  std::u16string captureUri, captureLocalName, captureQName;
  i32 capturedElementRow = -1;
  u32 captureDepth = 0;
  bool captureIsSdt = false;
  u32 captureNesting = 0;  // content-control nesting when a w:sdt capture began

 private:
  std::u16string attributeQName;
  // The few namespaces of a part, each looked up once, then found by the reader's
  // number for the URI (valid for one parse) without comparing the text.
  struct CachedNamespace {
    std::u16string uri;
    u64 uriId = 0;
    i32 row = -1;
  };
  CachedNamespace namespaceCache[8];
  size_t nextNamespace = 0;
  i32 NamespaceRowOf(std::u16string_view uri, u64 uriId);
  // Element rows by the reader's number for the name (valid for one parse).
  struct CachedElementRow {
    u64 nameId = 0;
    i32 row = -1;
  };
  static constexpr size_t kElementRowSlots = 64;
  CachedElementRow elementRowCache[kElementRowSlots];

  HRESULT OnStartElement(const SaxName& name, const SaxAttributes& attributes);
  HRESULT OnEndElement(const SaxName& name);
  HRESULT StoreFailure();
  bool ReadAttribute(AttributeCursor& cursor, std::u16string& qualifiedName);
  void RecordDeclarations(ElementFrame& frame, const SaxAttributes& attributes);
  bool CaptureStartElement(const SaxName& name, const SaxAttributes& attributes);
  void AbandonCapture();
  void ResetCaptureMembers();
  void Run(bool utf16, const void* bytes, size_t size);
  void PopFrame();
};

}  // namespace qo
