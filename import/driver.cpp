// The import's main line: the source, the passes in their fixed order, the lookup of a
// part in the ZIP, the two parses of the main document and the header and footer
// driver.
#include <cstring>

#include "foundation/errors.h"
#include "foundation/streams.h"
#include "import/import.h"
#include "markup/corenames.h"
#include "platform/compoundfile.h"
#include "platform/fileio.h"
#include "platform/memrange.h"

namespace qo {

namespace {

// In bytes, and the bound is inclusive: a 10-byte source passes this test, a 9-byte one is refused
// as bad input.
constexpr size_t kMinPackageSize = 10;
// A ZIP's sizes and offsets are 32-bit: a larger package would be read truncated.
constexpr u64 kMaxPackageSize = 0xFFFFFFFFu;
// Byte offset in the caller's settings block of the 32-bit length of an in-memory source; zero
// there means that no length was given.
constexpr size_t kSettingsInputSize = 234;

// {F4754C9B-64F5-4B40-8AF4-679732AC0607}
constexpr CLSID kPackageStorageClass{0xF4754C9B, 0x64F5, 0x4B40, {0x8A, 0xF4, 0x67, 0x97, 0x32, 0xAC, 0x06, 0x07}};
constexpr char16_t kPackageStreamName[] = u"Package";

constexpr u32 kRowDocument = ElementRow(u"document");
constexpr u32 kRowHdr = ElementRow(u"hdr");
constexpr u32 kRowFtr = ElementRow(u"ftr");

// Both Word namespaces count, so a Strict document's root is accepted like a Transitional one; the
// same local name in another namespace is not.
bool IsWordElement(const ElementFrame& f, u32 row) {
  return f.elementRow == static_cast<i32>(row) &&
         (f.namespaceRow == kWordTransitional || f.namespaceRow == kWordStrict);
}

bool IsHeaderKind(u32 kind) {
  return kind == header_footer::kEvenHeader || kind == header_footer::kDefaultHeader ||
         kind == header_footer::kFirstHeader;
}

// The number of the earlier section whose story of the kind this section shows.
u16 SharedFrom(const SectionRecord& s, u32 kind) {
  // Zero means that the section takes this kind from no earlier section by number, so section
  // numbers used here must be nonzero. The even kinds have members of their own, the others sit in
  // the fixed part of the record, and SetSharedFrom must keep the same mapping.
  switch (kind) {
    case header_footer::kEvenHeader: return s.evenHeaderSource;
    case header_footer::kEvenFooter: return s.evenFooterSource;
    case header_footer::kDefaultHeader: return s.Fixed16(section_record::kDefaultHeaderSource);
    case header_footer::kFirstHeader: return s.Fixed16(section_record::kFirstHeaderSource);
    case header_footer::kDefaultFooter: return s.Fixed16(section_record::kDefaultFooterSource);
    default: return s.Fixed16(section_record::kFirstFooterSource);
  }
}

void SetSharedFrom(SectionRecord& s, u32 kind, u32 number) {
  switch (kind) {
    case header_footer::kEvenHeader: s.evenHeaderSource = static_cast<u16>(number); break;
    case header_footer::kEvenFooter: s.evenFooterSource = static_cast<u16>(number); break;
    case header_footer::kDefaultHeader: s.SetFixed16(section_record::kDefaultHeaderSource, number); break;
    case header_footer::kFirstHeader: s.SetFixed16(section_record::kFirstHeaderSource, number); break;
    case header_footer::kDefaultFooter: s.SetFixed16(section_record::kDefaultFooterSource, number); break;
    default: s.SetFixed16(section_record::kFirstFooterSource, number); break;
  }
}

}  // namespace

// Tells an attached hook which step is about to run. RunImport leaves the hooks empty when it is
// given none, hence the test.
void CImport::Step(ImportStep step) {
  if (hooks.step) hooks.step(hooks.context, step);
}

// A nonzero pass stands for a parse under way. Starting another inside it would overwrite the
// depth, skip depth and handlers that BeginParse sets, so it ends in a general error instead.
void CImport::CheckNoParse() const {
  if (pass != 0) ThrowGeneralError();
}

// Runs the passes in an order that later ones depend on: the prescan loads the main document's
// bytes, and the story pass parses the same bytes and then drops them. Headers and footers come
// after the main story because they work on the assembled sections. A failure leaves by exception,
// which skips everything after it.
void CImport::Import() {
  Step(ImportStep::kOpenSource);
  OpenSource();
  Step(ImportStep::kReadContentTypes);
  ReadContentTypes();
  Step(ImportStep::kReadPackageRelationships);
  ReadPackageRelationships();
  Step(ImportStep::kLocateParts);
  LocateParts();
  Step(ImportStep::kLoadDocumentProperties);
  LoadDocumentProperties();
  Step(ImportStep::kResolveBasePath);
  ResolveBasePath();
  Step(ImportStep::kImportFontTable);
  ImportFontTable();
  Step(ImportStep::kImportThemePart);
  ImportThemePart();
  Step(ImportStep::kImportSettingsPart);
  ImportSettingsPart();
  Step(ImportStep::kReadNotesParts);
  ReadNotesParts();
  Step(ImportStep::kPrescanMainDocument);
  ImportMainDocument(import_pass::kPrescan);
  Step(ImportStep::kLoadNumberingPart);
  LoadNumberingPart();
  Step(ImportStep::kImportStylesPart);
  ImportStylesPart();
  Step(ImportStep::kImportComments);
  ImportComments();
  Step(ImportStep::kImportMainDocument);
  ImportMainDocument(import_pass::kStory);
  Step(ImportStep::kImportNotes);
  ImportNotes();
  Step(ImportStep::kImportHeadersFooters);
  ImportHeadersFooters();
  Step(ImportStep::kBuildHostDocument);
  BuildHostDocument();
  Step(ImportStep::kWriteImportResults);
  WriteImportResults();
  Step(ImportStep::kHandOver);
  // Release gives up the assembly's ownership, so from here the caller's cell holds the document.
  HGLOBAL document = assembly.result.Release();
  *resultCell = reinterpret_cast<uintptr_t>(document);
  // RunImport frees the document through this copy and zeroes the cell if the call still fails
  // afterwards, as when destroying the import object throws.
  if (handover) handover->document = document;
}

void CImport::OpenSource() {
  // One cell serves both ways: its low 16 bits bring in the caller's interface version, and at the
  // end it takes the document handle. It is cleared at once so that a failed import does not leave
  // the version there to be taken for a handle.
  interfaceVersion = static_cast<u16>(*resultCell);
  *resultCell = 0;
  ReadImportSettings();
  if (interfaceVersion < kHostDocVersion) ThrowVersionTooNew();
  // A caller with a higher version is served at kHostDocVersion, so the rest of the import sees
  // one version.
  interfaceVersion = kHostDocVersion;
  assembly.interfaceVersion = kHostDocVersion;
  // The first source present wins: a memory handle, then an open file, then a plain pointer.
  if (source.handle) {
    const size_t size = source.Size();
    if (size < kMinPackageSize || size > kMaxPackageSize) ThrowBadInput();
    const u8* data = source.Bytes();
    OpenPackageBytes(data, size);
  } else if (file != INVALID_HANDLE_VALUE) {
    i64 size = 0;
    i64 position = 0;
    if (!GetFileSizeEx(file, &size) || size <= 9) ThrowBadInput();
    // The size that counts is what lies after the current file position. With 12 bytes and the
    // position at 5, 7 remain, which is below the minimum and refused.
    if (!SetFilePointerEx(file, 0, &position, FILE_CURRENT) || position < 0 || position >= size) ThrowBadInput();
    const u64 remainder = static_cast<u64>(size - position);
    if (remainder < kMinPackageSize || remainder > kMaxPackageSize) ThrowBadInput();
    source.Alloc(static_cast<size_t>(remainder), GMEM_MOVEABLE);
    u8* data = source.Bytes();
    u64 got = 0;
    // A short read is an error even when the call succeeds, since the buffer's tail would not hold
    // package bytes.
    if (!ReadFileFully(file, data, remainder, 0, &got) || got != remainder) ThrowReadError();
    OpenPackageBytes(data, static_cast<size_t>(remainder));
  } else {
    ReadSourceFromMemory();
  }
  frames.reserve(kInitialFrameCount);
  handlerSlots.reserve(kInitialFrameCount);
  assembly.docData.EnableTail();
  CreateCaptureWriter();
  SetCaptureSink(this);
  NewStory();
}

// Copies the caller's bytes into source, because OpenEmbeddedPackage needs a handle there that it
// can free.
void CImport::ReadSourceFromMemory() {
  if (bytes == nullptr) ThrowReadError();
  u64 size = 0;
  const u32 given = settings ? LoadU32(settings + kSettingsInputSize) : 0;
  // The given length is used when that whole range is readable; a zero or unreadable one falls
  // back to the extent measured from the pointer.
  if (given != 0 && !IsBadReadRange(bytes, given)) {
    size = given;
  } else {
    size = ReadableBytesAt(bytes);
  }
  if (size == 0 || size > kMaxPackageSize) ThrowBadInput();
  try {
    source.Alloc(static_cast<size_t>(size), GMEM_MOVEABLE);
    std::memcpy(source.Bytes(), bytes, static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    // Running out of memory here is reported as a read error, unlike in ReadPartBytes, which
    // reports it as out of memory.
    ThrowReadError();
  }
  OpenPackageBytes(source.Bytes(), static_cast<size_t>(size));
}

// The bytes are either a ZIP package or a compound file that carries one in a stream; the compound
// form is tested first.
void CImport::OpenPackageBytes(const u8* data, size_t size) {
  if (IsCompoundFile(data, size)) {
    OpenEmbeddedPackage(data, size);
    return;
  }
  if (size > kMaxPackageSize || !package.Open(data, static_cast<u32>(size))) ThrowBadInput();
}

// Copies the package out of the compound file into embeddedPackage and opens it from there. Both
// the class id and the stream name must match. On return data is dangling, since source, whose
// bytes the callers pass, has been freed.
void CImport::OpenEmbeddedPackage(const u8* data, size_t size) {
  if (!source.handle) ThrowBadInput();
  bool read = false;
  {
    // The inner scope releases the stream and the storage, which were opened over data, before
    // source.Free takes that memory away.
    ComPtr<IStorage> storage;
    STATSTG stat;
    ComPtr<IStream> stream;
    if (SUCCEEDED(StgOpenStorageOnMemory(data, size, STGM_READ | STGM_SHARE_EXCLUSIVE, storage.Receive())) &&
        SUCCEEDED(storage->Stat(&stat, STATFLAG_NONAME)) && stat.clsid == kPackageStorageClass &&
        SUCCEEDED(storage->OpenStream(kPackageStreamName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                      stream.Receive()))) {
      STATSTG streamStat;
      // A stream said to be larger than the file that holds it is not trusted.
      if (SUCCEEDED(stream->Stat(&streamStat, STATFLAG_NONAME)) && streamStat.size != 0 &&
          streamStat.size <= size && streamStat.size <= kMaxPackageSize) {
        embeddedPackage.assign(static_cast<size_t>(streamStat.size), 0);
        u32 got = 0;
        read = SUCCEEDED(stream->Read(embeddedPackage.data(), static_cast<u32>(streamStat.size), &got)) &&
               got == streamStat.size;
      }
    }
  }
  // The compound file's bytes are no longer needed once the stream is out.
  source.Free();
  if (!read || !package.Open(embeddedPackage.data(), static_cast<u32>(embeddedPackage.size()))) ThrowBadInput();
}

// Tries the name as written, then once more without its leading slash and with backslashes, for
// packages whose entries are stored that way: "/word/document.xml" becomes "word\document.xml". A
// name without any slash gets no second try.
bool CImport::OpenPart(const std::u16string& name, Part& out) const {
  if (package.FindPartW(name, out)) return true;
  if (name.find(u'/') == std::u16string::npos) return false;
  std::u16string alt = name[0] == u'/' ? name.substr(1) : name;
  for (char16_t& c : alt) {
    if (c == u'/') c = u'\\';
  }
  return package.FindPartW(alt, out);
}

void CImport::ReadPartBytes(const Part& part, std::vector<u8>& out) const {
  const u32 code = part.GetData(out);
  if (code == zip::kEntryNoMemory) ThrowOutOfMemory();
  if (code != zip::kEntryOk) ThrowReadError();
}

// Resets the position state before installing the root handler, so that nothing of an earlier
// parse carries over. The root has no end handler.
void CImport::BeginParse(u32 passNumber, ChildHandler root) {
  CheckNoParse();
  if (hooks.parse) hooks.parse(hooks.context, passNumber);
  pass = passNumber;
  depth = 0;
  skipDepth = 0;
  childHandler = nullptr;
  InstallChildHandlers(root, nullptr);
}

void CImport::ParsePart(const std::vector<u8>& xml, u32 passNumber, ChildHandler root) {
  BeginParse(passNumber, root);
  ParseWithSaxReader(xml.data(), xml.size());
}

// Called twice, prescan first: that call fills mainDocument, and the story call parses those bytes
// without reading the part again.
void CImport::ImportMainDocument(u32 passNumber) {
  CheckNoParse();
  storyKind = kStoryMain;
  const PartEntry& main = parts[part_entry::kMainDocument];
  // Steps between the two calls may have loaded another part's relationships, so they are read
  // again unless the main document's are still in place.
  if (relsPart != kRelsMainDocument) ReadPartRelationships(main.name, kRelsMainDocument);
  if (passNumber == import_pass::kPrescan) {
    Part part;
    if (!OpenPart(main.name, part)) ThrowGeneralError();
    ReadPartBytes(part, mainDocument);
  } else {
    currentSectionIndex = 0;
    tableNesting = 0;
    UpdateTextAreaWidth();
    story->sections.push_back(StorySection{1, 1, 0});
    ResetFieldState();
  }
  ParsePart(mainDocument, passNumber, AsChildHandler(&CImport::OnDocumentRoot));
  // Well-formed XML is not enough: both the document root and a body must have been seen, in each
  // of the two passes.
  if ((eventFlags & (kEventRootAccepted | kEventBodySeen)) != (kEventRootAccepted | kEventBodySeen)) {
    ThrowBadInput();
  }
  if (passNumber == import_pass::kStory) {
    mainDocument.clear();
    mainDocument.shrink_to_fit();
    CloseStory();
    ImportTextBoxStories(kStoryTextBoxMain, assembly.mainBlocks);
  }
}

void CImport::OnDocumentRoot() {
  // A wrong root ends the whole import, whereas OnHeaderFooterRoot just declines a header or
  // footer.
  if (!IsWordElement(CurrentFrame(), kRowDocument)) ThrowBadInput();
  if (eventFlags & kEventRootAccepted) return;
  eventFlags |= kEventRootAccepted;
  while (NextAttribute()) {
  }
  InstallChildHandlers(AsChildHandler(&CImport::OnDocumentChild), &SaxReadingCore::RestoreParentHandler);
}

// Gives each section its stories, reusing an earlier section's story where both name the same
// part. Take sections 1 to 4 naming parts A, A, B, A for one kind, with stories in both parts: 1
// imports A, 2 sets its inherit bit, 3 imports B, and 4 records the number of section 1.
void CImport::ImportHeadersFooters() {
  CheckNoParse();
  storyKind = kStoryHeaderFooter;
  auto& sections = assembly.sections;
  for (u32 i = 0; i < sections.size(); ++i) {
    currentSectionIndex = i;
    SectionRecord& s = sections[i];
    for (u32 k = 0; k < header_footer::kKinds; ++k) {
      headerFooterKind = k;
      if (s.partNames[k].empty()) continue;
      const HeaderFooterBits& bits = kHeaderFooterBits[k];
      const bool firstKind = k == header_footer::kFirstHeader || k == header_footer::kFirstFooter;
      if (firstKind && !(s.sectionFlags & section_props::kTitlePage)) {
        // Without a title page the first-page kinds are not shown here, but a next section that
        // names no part of its own still takes over the name. Going through the sections in
        // ascending order lets the name travel on until a title page uses it. It is cleared here
        // so that later sections do not match this one.
        if (i + 1 < sections.size() && sections[i + 1].partNames[k].empty()) {
          sections[i + 1].partNames[k] = s.partNames[k];
        }
        s.partNames[k].clear();
        continue;
      }
      bool matched = false;
      // Runs from the nearest earlier section back to the first; for section index 0 the body does
      // not run.
      for (u32 p = i; p-- > 0;) {
        SectionRecord& prev = sections[p];
        if (prev.partNames[k] != s.partNames[k]) continue;
        const bool adjacent = p + 1 == i;
        // Copies the number that the earlier section recorded instead of pointing at that section,
        // so references do not form chains.
        if (SharedFrom(prev, k) != 0) {
          SetSharedFrom(s, k, SharedFrom(prev, k));
        } else if (adjacent && (prev.LayoutFlags() & bits.inherit)) {
          // The inherit bit refers to the section directly before, so it is set for neighbours
          // alone; a farther section needs a number.
          s.SetLayoutFlags(s.LayoutFlags() | bits.inherit);
        } else if (prev.kindMask & bits.block) {
          if (adjacent) {
            s.SetLayoutFlags(s.LayoutFlags() | bits.inherit);
          } else {
            SetSharedFrom(s, k, prev.number);
          }
        } else {
          // The same part name is not enough: this section may itself inherit, or its part gave no
          // blocks. The search goes on to an earlier section that holds the story. If none does,
          // the part is imported again.
          continue;
        }
        matched = true;
        break;
      }
      if (matched) {
        // A shared story sets shownKinds but not kindMask, which marks the sections that hold
        // blocks themselves and can be pointed at.
        s.shownKinds |= bits.block;
        continue;
      }
      ImportHeaderFooterPart(i, k);
    }
  }
}

// Parses the part twice from the same bytes, a prescan and then the story. A part that is not in
// the package or has the wrong root leaves the section without this story and raises no error.
void CImport::ImportHeaderFooterPart(u32 sectionIndex, u32 kind) {
  SectionRecord& s = assembly.sections[sectionIndex];
  const std::u16string name = s.partNames[kind];
  ResetStoryFormatting();
  ReadPartRelationships(name, kRelsHeaderFooter);
  Part part;
  if (!OpenPart(name, part)) return;
  ReadPartBytes(part, partBytes);
  ParsePart(partBytes, import_pass::kPrescan, AsChildHandler(&CImport::OnHeaderFooterRoot));
  if (!(eventFlags & kEventRootAccepted)) {
    partBytes.clear();
    return;
  }
  NewStory();
  ParsePart(partBytes, import_pass::kStory, AsChildHandler(&CImport::OnHeaderFooterRoot));
  partBytes.clear();
  // CloseStory may add nothing, so the growth of the block list decides whether the section counts
  // as holding this kind.
  const size_t before = s.blocks[kind].size();
  CloseStory();
  if (s.blocks[kind].size() > before) {
    const HeaderFooterBits& bits = kHeaderFooterBits[kind];
    s.kindMask |= bits.block;
    s.shownKinds |= bits.block;
    ImportTextBoxStories(kStoryTextBoxHeaderFooter, s.blocks[kind]);
  }
}

void CImport::OnHeaderFooterRoot() {
  if (eventFlags & kEventRootAccepted) return;
  if (storyKind != kStoryHeaderFooter) return;
  // The root must suit the kind being read: hdr for the three header kinds, ftr for the others. On
  // a mismatch the accepted flag stays unset, which ImportHeaderFooterPart tests after the
  // prescan.
  if (!IsWordElement(CurrentFrame(), IsHeaderKind(headerFooterKind) ? kRowHdr : kRowFtr)) return;
  eventFlags |= kEventRootAccepted;
  while (NextAttribute()) {
  }
  // One root handler serves both passes; the pass decides whether the content is scanned or turned
  // into the story.
  if (pass == import_pass::kPrescan) {
    InstallChildHandlers(AsChildHandler(&CImport::PrescanBlockContent), AsEndHandler(&CImport::PrescanStoryEnd));
  } else {
    InstallChildHandlers(AsChildHandler(&CImport::OnStoryBlockContent), AsEndHandler(&CImport::OnStoryEnd));
  }
}

}  // namespace qo
