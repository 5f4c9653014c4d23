// Dispatch of reader events by depth: frames, handler slots, skipped subtrees and the
// result codes carried out of callbacks.
#include "markup/readingcore.h"

#include <iterator>
#include <limits>
#include <new>

#include "foundation/errors.h"
#include "markup/corenames.h"

namespace qo {

static_assert(static_cast<u32>(kNoNamespaceRow) == kNoNamespace);
static_assert(static_cast<u32>(kUnknownNamespaceRow) == kUnknownNamespace);

SaxReadingCore::SaxReadingCore()
    : frames(kInitialFrameCount), handlerSlots(kInitialFrameCount) {}

SaxReadingCore::~SaxReadingCore() = default;

void SaxReadingCore::CreateCaptureWriter() {
  // One reader and one writer serve every parse here; nothing can be missing.
  msxmlVersionIndex = 0;
  importFlags |= kImportCaptureWriterReady;
}

void SaxReadingCore::ParseWithSaxReader(const void* bytes, size_t size) { Run(false, bytes, size); }

void SaxReadingCore::ParseWithSaxReader(std::u16string_view xml) { Run(true, xml.data(), xml.size()); }

// Runs one parse from a clean state. For UTF-16 size counts code units, otherwise bytes. Failures
// in callbacks are stored in status and thrown only here, after the reader is destroyed, so no
// exception has to cross the reader.
void SaxReadingCore::Run(bool utf16, const void* data, size_t size) {
  elementStartCount = 0;
  elementEndCount = 0;
  elementOrdinalMark = 0;
  eventFlags = 0;
  status = 0;
  // What a stopped parse left behind must not reach this one's elements.
  AbandonCapture();
  for (size_t i = 1; i < handlerSlots.size(); ++i) handlerSlots[i] = HandlerPair{};
  choiceTaken = false;
  alternateContentCount = 0;
  choiceTakenStack.clear();
  importFlags &= ~kImportChoiceScan;
  // The reader's numbers hold for one parse.
  for (CachedNamespace& c : namespaceCache) c.uriId = 0;
  for (CachedElementRow& c : elementRowCache) c = CachedElementRow{};
  if (msxmlVersionIndex < 0) {
    pass = 0;
    ThrowGeneralError();
  }
  HRESULT hr;
  {
    SaxReader reader;
    reader.SetContentHandler(this);
    reader.SetErrorHandler(this);
    if (utf16) {
      hr = reader.Parse(std::u16string_view(static_cast<const char16_t*>(data), size));
    } else {
      hr = reader.Parse(data, size);
    }
  }
  pass = 0;
  // The reader and its attribute lists are gone.
  attributeCursor.attributes = nullptr;
  attributeCursor.count = 0;
  ResetAttributeCursor(attributeCursor);
  // The stored code comes first, because it names the cause, while hr only tells that the parse
  // was stopped.
  if (status != 0) ThrowFilterError(status);
  if (FAILED(hr) && (eventFlags & kEventAbort)) ThrowCorruptData();
  // The reader itself ran out of memory: no handler saw the rest of the part.
  if (hr == E_OUTOFMEMORY) ThrowOutOfMemory();
}

// Saves the handler now in force in the slot of the current element; OnEndElement brings it back
// when that element ends.
void SaxReadingCore::InstallChildHandlers(ChildHandler child, EndHandler end) {
  HandlerPair& slot = handlerSlots[depth];
  slot.savedChild = childHandler;
  slot.end = end;
  childHandler = child;
  // OnStartElement marks each handled element as skipped before its handler runs. Clearing the
  // mark here is what lets the children through; an element whose handler installs nothing has its
  // whole subtree passed over.
  if (child) skipDepth = 0;
}

void SaxReadingCore::RestoreParentHandler(u32 atDepth) {
  HandlerPair& slot = handlerSlots[atDepth];
  if (slot.savedChild) {
    childHandler = slot.savedChild;
    slot.savedChild = nullptr;
  }
}

void SaxReadingCore::ClearTextHandler() {
  textHandler = nullptr;
  textTarget = nullptr;
}

void SaxReadingCore::ClearTextHandler(u32) { ClearTextHandler(); }

void SaxReadingCore::FillElementFrame(ElementFrame& frame, const SaxName& name) {
  // Names share slots by the remainder of their id, so the stored id must match before the row is
  // used. An id of 0 is never cached.
  CachedElementRow& cached = elementRowCache[name.nameId % kElementRowSlots];
  if (name.nameId != 0 && cached.nameId == name.nameId) {
    frame.elementRow = cached.row;
  } else {
    frame.elementRow = LookupElementRow(name.localName);
    if (name.nameId != 0) cached = {name.nameId, frame.elementRow};
  }
  frame.unknownUri.clear();
  if (name.uri.empty()) {
    frame.namespaceRow = kNoNamespaceRow;
  } else {
    frame.namespaceRow = NamespaceRowOf(name.uri, name.uriId);
    if (frame.namespaceRow < 0) frame.unknownUri.assign(name.uri);
  }
  frame.declarations.clear();
}

i32 SaxReadingCore::NamespaceRowOf(std::u16string_view uri, u64 uriId) {
  if (uriId != 0) {
    for (const CachedNamespace& c : namespaceCache) {
      if (c.uriId == uriId) return c.row;
    }
  }
  // Ids are cleared at each new parse but URIs and rows are kept, so a match by text gives a known
  // entry its new id without another table lookup.
  for (CachedNamespace& c : namespaceCache) {
    if (!c.uri.empty() && c.uri == uri) {
      c.uriId = uriId;
      return c.row;
    }
  }
  CachedNamespace& slot = namespaceCache[nextNamespace];
  nextNamespace = (nextNamespace + 1) % std::size(namespaceCache);
  slot.uriId = 0;  // until the entry is complete
  slot.uri.assign(uri);
  slot.row = LookupNamespaceRow(uri);
  slot.uriId = uriId;
  return slot.row;
}

void SaxReadingCore::RecordDeclarations(ElementFrame& frame, const SaxAttributes& attributes) {
  SaxName name;
  std::u16string_view value;
  for (size_t i = 0; i < attributes.Count(); ++i) {
    // A declaration is recognised by its empty local name, so it is its qualified name that serves
    // as the key.
    if (!attributes.GetName(i, name) || !name.localName.empty()) continue;
    if (!IsDeclarationName(name.qName) || !attributes.GetValue(i, value)) continue;
    frame.declarations.insert_or_assign(std::u16string(name.qName), std::u16string(value));
  }
}

i32 SaxReadingCore::ParentElementId(bool includeMarkupCompatibility) const {
  // The decrement in the condition starts the walk at the parent and ends it at depth 1: from
  // depth 4 it visits 3, 2 and 1, and from depth 1 nothing.
  for (u32 d = depth; d-- > 1;) {
    const ElementFrame& f = frames[d];
    if (!includeMarkupCompatibility && f.namespaceRow == kMcNamespace &&
        (f.elementRow == kRowAlternateContent || f.elementRow == kRowChoice ||
         f.elementRow == kRowFallback)) {
      continue;
    }
    return f.elementRow;
  }
  return -1;
}

u32 SaxReadingCore::CurrentElementId() const {
  const ElementFrame& f = frames[depth];
  // The namespace row fills the high half and the element row the low half, so rows 3 and 5 give
  // 0x00030005. The mask keeps a negative element row from spilling into the namespace.
  return static_cast<u32>(f.namespaceRow) << 16 | (static_cast<u32>(f.elementRow) & 0xFFFF);
}

// To be called only inside a catch block, since it maps the exception being handled.
HRESULT SaxReadingCore::StoreFailure() {
  status = MapCurrentException();
  eventFlags |= kEventAbort;
  return E_FAIL;
}

HRESULT SaxReadingCore::StartDocument() {
  depth = 0;
  skipDepth = 0;
  return S_OK;
}

HRESULT SaxReadingCore::EndDocument() {
  try {
    EndCapture();
    pass = 0;
    childHandler = nullptr;
    return S_OK;
  } catch (...) {
    return StoreFailure();
  }
}

HRESULT SaxReadingCore::StartElement(const SaxName& name, const SaxAttributes& attributes) {
  try {
    return OnStartElement(name, attributes);
  } catch (...) {
    return StoreFailure();
  }
}

HRESULT SaxReadingCore::OnStartElement(const SaxName& name, const SaxAttributes& attributes) {
  ++elementStartCount;
  ++depth;
  // Both vectors must grow before any reference into them is taken, as resize may move their
  // elements.
  if (depth >= frames.size()) {
    handlerSlots.resize(depth + 10);
    frames.resize(depth + 10);
  }
  frames[depth].target = currentTarget;
  // The capture sees every element, including those the skip test below passes over.
  if (Capturing() && !CaptureStartElement(name, attributes)) return E_FAIL;
  if (skipDepth != 0 && depth > skipDepth) return S_OK;
  skipDepth = depth;
  if (!childHandler) return E_FAIL;
  eventFlags &= ~(kEventConsumed | kEventPassedOn);
  ElementFrame& frame = frames[depth];
  FillElementFrame(frame, name);
  RecordDeclarations(frame, attributes);
  // skipDepth stays set on this path, so the children of an element in an unknown namespace are
  // skipped too.
  if (frame.namespaceRow == kUnknownNamespaceRow) return S_OK;
  BindAttributes(attributeCursor, frame, &attributes);
  if (frame.namespaceRow == kMcNamespace) {
    ProcessMarkupCompatibility();
  } else {
    (this->*childHandler)();
  }
  // A capture can start only after the handler has returned, as the handler is what asks for it by
  // setting the flag.
  if (eventFlags & (kEventAbort | kEventCaptureRequest)) {
    eventFlags &= ~kEventCaptureRequest;
    if (eventFlags & kEventAbort) return E_FAIL;
    BeginCapture(name);
  }
  return S_OK;
}

void SaxReadingCore::PopFrame() {
  if (depth > 0) --depth;
  currentTarget = frames[depth].target;
}

HRESULT SaxReadingCore::EndElement(const SaxName& name) {
  try {
    return OnEndElement(name);
  } catch (...) {
    return StoreFailure();
  }
}

HRESULT SaxReadingCore::OnEndElement(const SaxName& name) {
  ++elementEndCount;
  if (Capturing()) {
    captureWriter.EndElement(name.qName);
    // The element that started the capture closes it and then goes on to the normal end handling
    // below; deeper elements of a capture that is not an sdt only pop their frame.
    if (depth <= captureDepth) {
      EndCapture();
    } else if (!captureIsSdt) {
      PopFrame();
      return S_OK;
    }
  }
  // If depth 3 is skipped, the end of depth 4 only pops its frame, while the end of depth 3 clears
  // the mark so that its next sibling is dispatched again.
  if (skipDepth != 0 && depth >= skipDepth) {
    if (depth > skipDepth) {
      PopFrame();
      return S_OK;
    }
    skipDepth = 0;
  }
  HandlerPair& slot = handlerSlots[depth];
  runningEndHandler = slot.end;
  if (runningEndHandler) {
    // The slot is emptied before the call, so an end handler runs once. It runs before PopFrame,
    // so depth and the frame still belong to the ending element.
    slot.end = nullptr;
    (this->*runningEndHandler)(depth);
    if (runningEndHandler != static_cast<EndHandler>(&SaxReadingCore::RestoreParentHandler)) {
      HandlerPair& after = handlerSlots[depth];
      if (after.savedChild) {
        childHandler = after.savedChild;
        after.savedChild = nullptr;
      }
    }
  }
  PopFrame();
  return S_OK;
}

HRESULT SaxReadingCore::Characters(const char16_t* chars, size_t count) {
  try {
    if (Capturing()) {
      captureWriter.Characters(std::u16string_view(chars, count));
      return S_OK;
    }
    constexpr size_t kMaxPiece = static_cast<size_t>(std::numeric_limits<i32>::max());
    // The handler is tested again for each piece, because the one just called may have cleared it.
    // Pieces exist because handlers take an i32 count.
    while (textHandler && count >= 1) {
      size_t piece = count < kMaxPiece ? count : kMaxPiece;
      (this->*textHandler)(chars, static_cast<i32>(piece));
      chars += piece;
      count -= piece;
    }
    return S_OK;
  } catch (...) {
    return StoreFailure();
  }
}

HRESULT SaxReadingCore::FatalError(const SaxError&) {
  eventFlags |= kEventAbort;
  // A code already stored by a failed callback is kept, since the reader's error may be no more
  // than its consequence.
  if (status == 0) status = kResultCorruptData;
  return S_OK;
}

}  // namespace qo
