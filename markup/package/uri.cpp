// URI parsing and resolution for link targets and base locations, and the part names
// and relationship targets of the output package. Nothing here touches a file or the
// network: names are only text.
#include "markup/package/uri.h"

#include "foundation/keywords.h"
#include "foundation/strings.h"

namespace qo {

// Turns link text into a record of positions over that same string, editing the string while it
// parses, so a record is only meaningful next to the text it was made with. ParseUri decides
// between drive path, UNC path, scheme and relative reference, and hands the last two to
// ParseComponents for host, path, query and port. ResolveRelativeUri parses the target itself but
// expects bases that were parsed beforehand, then rebuilds the target from pieces of both and
// converts file forms to backslash paths. PartRef and MakeRelativeTarget work apart from the
// parser, by plain searches in the name. No mutable state survives a call.
static_assert(IsStrictlySorted(UriSchemeTable, kUriSchemeRows));

namespace {

constexpr size_t npos = std::u16string::npos;
constexpr i32 kFileSchemeRow = FindKeyword(u"file", UriSchemeTable, kUriSchemeRows);

bool IsSlash(char16_t c) { return c == u'/' || c == u'\\'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSchemeChar(char16_t c) { return IsAsciiLetter(c) || IsDigit(c) || c == u'+' || c == u'-' || c == u'.'; }

void BackslashesToSlashes(std::u16string& text, size_t end) {
  for (size_t i = 0; i < end && i < text.size(); ++i) {
    if (text[i] == u'\\') text[i] = u'/';
  }
}

// Edits of the text being parsed; the lengths and the query and fragment starts after
// the edit move with it. Every edit lies inside the main part.
class UriEditor {
 public:
  UriEditor(std::u16string& t, UriRecord& r) : text(t), record(r) {}

  void Insert(size_t at, size_t n, char16_t c) {
    text.insert(at, n, c);
    Move(at, static_cast<i64>(n));
  }
  void Erase(size_t at, size_t n) {
    text.erase(at, n);
    Move(at, -static_cast<i64>(n));
  }

 private:
  // Runs after the text has changed, because the total is read from its size. A start of 0 means
  // "none" and must stay 0. The path, host and scheme fields are not adjusted here, so a caller
  // that has already filled them corrects them itself.
  void Move(size_t at, i64 delta) {
    record.totalLength = static_cast<u32>(text.size());
    record.mainLength = static_cast<u32>(record.mainLength + delta);
    if (record.queryStart != 0 && record.queryStart >= at) record.queryStart = static_cast<u32>(record.queryStart + delta);
    if (record.fragmentStart != 0 && record.fragmentStart >= at) {
      record.fragmentStart = static_cast<u32>(record.fragmentStart + delta);
    }
  }

  std::u16string& text;
  UriRecord& record;
};

// The run of slashes after "file:" becomes three (a drive follows) or five (a UNC path
// follows); "localhost" and a stray ":" or "|" before the name are dropped.
void NormalizeFileSlashes(std::u16string& text, UriRecord& r, UriEditor& edit) {
  const size_t start = r.schemeLength + 1;
  bool localhostSeen = false;
  for (;;) {
    size_t letters = start;
    while (letters < r.mainLength && IsSlash(text[letters])) ++letters;
    const size_t count = letters - start;
    size_t end = letters;
    while (end < r.mainLength && IsAsciiLetter(text[end])) ++end;
    const bool endsWithDrive = end < r.mainLength && (text[end] == u':' || text[end] == u'|');
    std::u16string word = text.substr(letters, end - letters);
    ToLowerAscii(word);
    if (!localhostSeen && word == u"localhost") {
      localhostSeen = true;
      edit.Erase(letters, end - letters + (endsWithDrive ? 1 : 0));
      continue;
    }
    if (word.empty() && endsWithDrive) {
      edit.Erase(end, 1);
      continue;
    }
    // A single letter followed by ":" or "|" is a drive; any other word, even an empty one, gets
    // the UNC count.
    const size_t wanted = (word.size() == 1 && endsWithDrive) ? 3 : 5;
    if (count < wanted) {
      edit.Insert(start, wanted - count, u'/');
    } else if (count > wanted) {
      edit.Erase(start, count - wanted);
    }
    return;
  }
}

// Step 10: authority, path, query, the file forms, user info and port.
void ParseComponents(std::u16string& text, UriRecord& r, UriEditor& edit) {
  const size_t scanStart = r.schemePresent ? r.schemeLength + 1 : 0;
  size_t scan = scanStart;
  const bool authority = scan + 1 < r.mainLength && text[scan] == u'/' && text[scan + 1] == u'/';
  if (authority) {
    r.authorityMark = static_cast<u32>(scan + 1);
    scan += 2;
  }
  size_t pathSlash = npos;
  for (size_t i = scan; i < r.mainLength; ++i) {
    const char16_t c = text[i];
    if (c == u'?') {
      // A "?" with nothing after it is removed, so no empty query is recorded. Either way
      // mainLength ends before the query, which the path length below relies on.
      if (i + 1 == r.mainLength) {
        edit.Erase(i, 1);
      } else {
        r.queryStart = static_cast<u32>(i + 1);
        r.queryLength = static_cast<u32>(r.mainLength - i - 1);
        r.mainLength = static_cast<u32>(i);
      }
      break;
    }
    // Without an authority only a slash at the very start counts, so "/a/b" gets path start 1
    // while "a/b" keeps path start 0 and is taken as a path in full below.
    if (c == u'/' && pathSlash == npos && (authority || i == scanStart)) pathSlash = i;
  }

  // Without an authority this is 1 and means nothing; the uses below are all guarded by the
  // authority test.
  const size_t hostStart = r.authorityMark + 1;
  if (pathSlash != npos) {
    r.pathStart = static_cast<u32>(pathSlash + 1);
    r.pathLength = static_cast<u32>(r.mainLength - pathSlash - 1);
    if (authority) r.hostLength = static_cast<u32>(pathSlash - hostStart);
  } else if (authority) {
    r.hostLength = static_cast<u32>(r.mainLength - hostStart);
  } else if (r.kind == kUriRelative) {
    r.pathLength = r.mainLength;
  }

  const bool file = r.flags & kUriFileScheme;
  if (file && pathSlash != npos) {
    const size_t p = r.pathStart;
    if (p + 1 < r.mainLength && IsSlash(text[p]) && IsSlash(text[p + 1])) {
      r.fileForm = kFileFormUnc;
    } else if (p + 1 < r.mainLength && IsAsciiLetter(text[p]) && (text[p + 1] == u':' || text[p + 1] == u'|')) {
      text[p + 1] = u':';
      r.fileForm = kFileFormDrive;
      if (p + 2 >= r.mainLength || !IsSlash(text[p + 2])) {
        edit.Insert(p + 2, 1, u'\\');
        ++r.pathLength;
      }
    }
  }
  // Stops at the main part, so backslashes in a query or fragment survive.
  BackslashesToSlashes(text, r.mainLength);

  if (r.kind == kUriScheme && authority && !file) {
    const size_t hostEnd = hostStart + r.hostLength;
    const size_t at = text.find(u'@', hostStart);
    if (at != npos && at < hostEnd) r.userInfoEnd = static_cast<u32>(at + 1);
    // Searching after the user info keeps the colon in "user:word@host:80" from being taken for
    // the port's.
    const size_t colon = text.find(u':', r.userInfoEnd ? r.userInfoEnd : hostStart);
    if (colon != npos && colon < hostEnd) {
      r.portPartLength = static_cast<u32>(hostEnd - colon);
      u64 port = 0;
      for (size_t i = colon + 1; i < hostEnd && IsDigit(text[i]); ++i) {
        port = port * 10 + (text[i] - u'0');
        // Clamping on each digit keeps the u64 from overflowing however long the digits run; the
        // value then stays at the u32 maximum. A ":" without digits gives port 0 with a port part
        // length of 1.
        if (port > 0xFFFFFFFFu) port = 0xFFFFFFFFu;
      }
      r.port = static_cast<u32>(port);
    }
  }
}

// Step 12: a base location's path becomes a directory.
void MakeBaseDirectory(std::u16string& text, UriRecord& r, UriEditor& edit, u32 options) {
  // The length test also guards the index. A path that already ends in "/" is left alone.
  if (r.pathLength != 0 && text[r.pathStart + r.pathLength - 1] != u'/') {
    const size_t pathEnd = r.pathStart + r.pathLength;
    if (options & kParseBaseIsDirectory) {
      edit.Insert(pathEnd, 1, u'/');
      ++r.pathLength;
    } else {
      // Cuts back to just after the last slash: "docs/a.htm" keeps 5 units, "docs/". A path
      // without a slash is emptied.
      size_t keep = 0;
      for (size_t i = pathEnd; i > r.pathStart; --i) {
        if (text[i - 1] == u'/') {
          keep = i - r.pathStart;
          break;
        }
      }
      edit.Erase(r.pathStart + keep, r.pathLength - keep);
      r.pathLength = static_cast<u32>(keep);
    }
  }
  // A host without a path gets a nonzero path start with length 0, so the resolver reads an empty
  // base path.
  if (r.authorityMark != 0 && r.pathStart == 0) r.pathStart = r.authorityMark;
}

// Looks at the whole text, query and fragment included. One text can carry both percent flags, as
// "%41%zz" does.
u32 ScanFlags(const std::u16string& text) {
  u32 flags = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x21) flags |= kUriHasBlank;
    if (c > 0x7E) flags |= kUriHasNonAscii;
    if (c == u'%') {
      const bool escape = i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0;
      flags |= escape ? kUriHasEscape : kUriBadPercent;
    }
  }
  return flags;
}

std::u16string Piece(const std::u16string& text, u32 start, u32 length) {
  // substr throws for a start beyond the end, so such a start yields an empty piece; an excessive
  // length is simply clamped.
  if (start >= text.size()) return {};
  return text.substr(start, length);
}

void SlashesToBackslashes(std::u16string& text) { ReplaceWideChar(text, u'/', u'\\'); }

}  // namespace

void ParseUri(std::u16string& text, UriRecord& r, u32 options) {
  r = UriRecord{};
  // Row 0 is "file", so the zeroed record would otherwise name a scheme.
  r.schemeRow = kNoSchemeRow;
  r.totalLength = r.mainLength = static_cast<u32>(text.size());
  if (text.empty()) return;
  UriEditor edit(text, r);
  if (options & kParseMark) r.flags |= kUriMarked;

  // The fragment is split off first, so a "?" or "/" after the "#" is never read as part of the
  // main text.
  const size_t hash = text.find(u'#');
  if (hash != npos) {
    if (hash + 1 == text.size()) {
      edit.Erase(hash, 1);
      if (text.empty()) {
        r.flags = 0;
        return;
      }
    } else {
      r.fragmentStart = static_cast<u32>(hash + 1);
      r.fragmentLength = static_cast<u32>(text.size() - hash - 1);
      r.mainLength = static_cast<u32>(hash);
    }
  }

  bool refused = false;  // kind 0, but the flags are still taken
  if (r.mainLength >= 2 && text[1] == u':' && IsAsciiLetter(text[0])) {
    r.kind = kUriDosPath;
    r.schemePresent = 1;
    r.schemeLength = 1;
    // "C:a" becomes "C:\a", which makes the path start 3 for every drive path. The insert also
    // lengthens mainLength, which the next lines use.
    if (text.size() == 2 || !IsSlash(text[2])) edit.Insert(2, 1, u'\\');
    r.pathStart = 3;
    r.pathLength = r.mainLength - 3;
  } else if (text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\') {
    // A prefix with no host, a third backslash or a "?" after the two backslashes leaves the kind
    // at 0.
    if (r.mainLength < 3 || text[2] == u'\\' || text[2] == u'?') {
      refused = true;
    } else {
      r.kind = kUriUncPath;
      r.authorityMark = 1;
      // Must run before the backslashes are converted below. For "\\server\share" the separator is
      // at 8, giving host length 6 and path start 9.
      const size_t separator = text.find(u'\\', 2);
      if (separator != npos && separator < r.mainLength) {
        r.hostLength = static_cast<u32>(separator - 2);
        r.pathStart = static_cast<u32>(separator + 1);
        r.pathLength = static_cast<u32>(r.mainLength - separator - 1);
      } else {
        r.hostLength = r.mainLength - 2;
      }
    }
  }

  if (r.kind == kUriDosPath || r.kind == kUriUncPath) {
    BackslashesToSlashes(text, r.mainLength);
  } else if (!refused) {
    size_t colon = 0;
    if (IsAsciiLetter(text[0])) {
      colon = 1;
      while (colon < r.mainLength && IsSchemeChar(text[colon])) ++colon;
    }
    if (colon > 0 && colon < r.mainLength && text[colon] == u':') {
      // Only this copy is lowered for the lookup; the text keeps the scheme's own spelling.
      std::u16string scheme = text.substr(0, colon);
      ToLowerAscii(scheme);
      const i32 row = FindKeywordN(scheme, UriSchemeTable, kUriSchemeRows, false);
      const bool file = row >= 0 && row == kFileSchemeRow;
      const bool opaque = !file && !(colon + 1 < r.mainLength && text[colon + 1] == u'/');
      // A base has to be hierarchical, so something like "mailto:x" falls through to the refusal
      // below when parsed as a base.
      if (!(opaque && (options & kParseBase))) {
        r.kind = kUriScheme;
        r.schemeRow = row >= 0 ? static_cast<u32>(row) : kNoSchemeRow;
        r.schemePresent = 1;
        r.schemeLength = static_cast<u32>(colon);
        if (file) r.flags |= kUriFileScheme;
        if (opaque) r.flags |= kUriOpaque;
        if (file) NormalizeFileSlashes(text, r, edit);
      }
    }
    if (r.kind == kUriNone) {
      if (options & kParseBase) {
        refused = true;
      } else {
        r.kind = kUriRelative;
        BackslashesToSlashes(text, r.mainLength);
      }
    }
    if (!refused) ParseComponents(text, r, edit);
  }

  if (!refused) {
    if ((options & (kParseBase | kParseBaseIsDirectory | kParseMark)) && (r.queryStart != 0 || r.fragmentStart != 0)) {
      // Clearing the starts together with the cut leaves the directory edits below nothing to
      // shift.
      text.resize(r.mainLength);
      r.totalLength = r.mainLength;
      r.queryStart = r.queryLength = r.fragmentStart = r.fragmentLength = 0;
    }
    if (options & kParseBase) MakeBaseDirectory(text, r, edit, options);
  }
  // Comes last so that the flags describe the text as it is left, after cuts and insertions.
  r.flags |= ScanFlags(text);
}

u32 ResolveRelativeUri(std::u16string& target, const std::u16string& base1, const UriRecord& b1,
                       const std::u16string& base2, const UriRecord& b2, u32 options) {
  UriRecord r;
  ParseUri(target, r, options);
  // Covers empty text and refused forms; the target is emptied to match the returned 0.
  if (r.kind == kUriNone) {
    target.clear();
    return 0;
  }
  u32 kind = r.kind;
  u32 form = r.fileForm;
  u32 flags = r.flags;
  bool leftRelative = false;

  // A relative reference resolves against the first base, else against the second; a
  // target that names its own scheme, drive or server is never re-based.
  const bool useFirst = b1.kind != kUriNone;
  const std::u16string& baseText = useFirst ? base1 : base2;
  const UriRecord& b = useFirst ? b1 : b2;
  if (r.kind == kUriRelative) {
    if (b.kind == kUriNone) {
      // With neither base usable the reference is kept, and only its slashes are turned at the
      // end.
      leftRelative = true;
    } else {
      std::u16string out;
      if (b.schemePresent) {
        out += Piece(baseText, 0, b.schemeLength);
        out += u':';
      }
      // A target with its own "//host" takes only the scheme from the base. One with a leading "/"
      // takes scheme and host but not the base's path.
      if (r.authorityMark == 0) {
        if (b.authorityMark != 0) {
          out += u"//";
          out += Piece(baseText, b.authorityMark + 1, b.hostLength);
        }
        if (r.pathStart != 0) {
          out += u'/';
          out += Piece(target, r.pathStart, r.pathLength);
        } else {
          // The two paths are joined without a separator, so the base path must be empty or end in
          // "/", as kParseBase arranges. Base "C:/docs/" with "../a.png" gives "/docs/../a.png",
          // then "/a.png".
          std::u16string path = u"/";
          path += Piece(baseText, b.pathStart, b.pathLength);
          path += Piece(target, r.pathStart, r.pathLength);
          RemoveDotSegments(path);
          out += path;
        }
      } else {
        out += u"//";
        out += Piece(target, r.authorityMark + 1, r.hostLength);
        if (r.pathStart != 0) {
          out += u'/';
          out += Piece(target, r.pathStart, r.pathLength);
        }
      }
      if (r.queryStart != 0) {
        out += u'?';
        out += Piece(target, r.queryStart, r.queryLength);
      }
      if (r.fragmentStart != 0) {
        out += u'#';
        out += Piece(target, r.fragmentStart, r.fragmentLength);
      }
      target = std::move(out);
      // The result now has the base's form, and the code below must choose its slashes and file
      // handling by that instead of by the relative target.
      kind = b.kind;
      form = b.fileForm;
      flags = (flags & ~(kUriMarked | kUriFileScheme)) | (b.flags & (kUriMarked | kUriFileScheme));
    }
  }

  if (kind == kUriScheme && (flags & kUriFileScheme) && (form == kFileFormDrive || form == kFileFormUnc)) {
    target.erase(0, target.size() < 8 ? target.size() : 8);
    PercentDecode(target);
    SlashesToBackslashes(target);
  } else {
    if (options & kResolveDecode) {
      // The earlier flags cover only the target as given; the joined text may also hold escapes
      // from the base, so it is parsed again.
      UriRecord again;
      ParseUri(target, again, 0);
      if (again.flags & kUriHasEscape) PercentDecode(target);
    }
    if (kind == kUriDosPath || kind == kUriUncPath || leftRelative) SlashesToBackslashes(target);
  }
  return static_cast<u32>(target.size());
}

void RemoveDotSegments(std::u16string& path) {
  // The search resumes at the same position because the kept slash can begin another match, as in
  // "/a/././b".
  for (size_t at = path.find(u"/./"); at != npos; at = path.find(u"/./", at)) path.erase(at + 1, 2);
  if (path.size() >= 2 && path.compare(path.size() - 2, 2, u"/.") == 0) path.pop_back();

  // Starting at 1 skips a leading "/../", which has no segment before it and would make at - 1
  // wrap around.
  size_t from = 1;
  for (size_t at = path.find(u"/../", from); at != npos; at = path.find(u"/../", from)) {
    const size_t previous = path.rfind(u'/', at - 1);
    if (previous == npos) break;
    // A ".." that could not be removed must not be consumed by the next one, so "/../../a" stays
    // as it is.
    if (path.compare(previous + 1, at - previous - 1, u"..") == 0) {
      from = at + 1;
      continue;
    }
    path.erase(previous + 1, at + 3 - previous);  // keeps the "/" at previous
    // A removal can form a match further left: "/a/b/../../c" becomes "/a/../c", whose match
    // starts before the previous one.
    from = 1;
  }

  // A trailing "/.." has no closing slash for the loop to match. "/a/b/.." ends as "/a/".
  if (path.size() >= 3 && path.compare(path.size() - 3, 3, u"/..") == 0) {
    const size_t at = path.size() - 3;
    if (at == 0) return;
    const size_t previous = path.rfind(u'/', at - 1);
    if (previous == npos) return;
    if (path.compare(previous + 1, at - previous - 1, u"..") == 0) return;
    path.erase(previous + 1);
  }
}

void PercentDecode(std::u16string& text) {
  // Writes never overtake reads, so decoding in place works. Decoded units are not looked at
  // again: "%2541" gives "%41". A malformed "%" is copied unchanged.
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
        HexDigitValue(text[i + 2]) >= 0) {
      text[out++] = static_cast<char16_t>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 2;
    } else {
      text[out++] = text[i];
    }
  }
  text.resize(out);
}

void ReplaceAll(std::u16string& text, const std::u16string& what, const std::u16string& by) {
  // An empty search text would match at every position and the loop would not end. Resuming after
  // the inserted text likewise keeps a replacement that contains the search text from being
  // replaced again.
  if (what.empty()) return;
  for (size_t at = text.find(what); at != npos; at = text.find(what, at + by.size())) text.replace(at, what.size(), by);
}

PartRef::PartRef(const std::u16string& name, i32 partMode) : mode(partMode) { Parse(name); }

// The new object is complete before it is assigned, so name may refer to this object's own
// fullName.
void PartRef::Assign(const std::u16string& name, i32 partMode) { *this = PartRef(name, partMode); }

void PartRef::Parse(const std::u16string& name) {
  fullName = name;
  if (mode == kPartExternal) {
    if (name.find(u':') == 1) {
      fullName = u"file:///" + name;
    } else if (name.find(u'\\') == npos && name.find(u"://") == npos && name.find(u'@') == npos) {
      fullName = u"http://" + name;
    }
  }
  fileName.clear();
  directory.clear();
  const size_t slash = name.rfind(u'/');
  const size_t dot = name.rfind(u'.');
  // Both pieces stay empty for names under five units or without a dot after the last slash.
  // "/word/document.xml" splits into "document.xml" and "/word/".
  if (name.size() < 5 || slash == npos || dot == npos || dot < slash) return;
  fileName = name.substr(slash + 1);
  directory = name.substr(0, slash + 1);
}

std::u16string PartRef::GetZipName() const {
  // Yields the name without its leading slash; "/" alone or a name that does not start with one
  // gives an empty result.
  if (fullName.size() <= 1 || fullName[0] != u'/') return {};
  return fullName.substr(1);
}

std::u16string PartRef::GetZipDirectory() const {
  if (directory.size() <= 1 || directory[0] != u'/') return {};
  return directory.substr(1);
}

std::u16string MakeRelativeTarget(const PartRef& source, const PartRef& target, u32 targetMode) {
  // The package root "/" is too short for Parse to give it a directory, so it is handled here. Any
  // other source without a directory yields no target, even for an external one.
  const std::u16string base = source.fullName == u"/" ? std::u16string(u"/") : source.directory;
  if (base.empty()) return {};
  if (target.mode != kPartInPackage && target.mode != kPartExternal) return {};
  std::u16string out;
  if (targetMode == kTargetExternal) {
    out = target.fullName;
  } else if (targetMode == kTargetInternal) {
    // From "/word/document.xml", the target "/word/media/a.png" becomes "media/a.png", while
    // "/docProps/app.xml" lies outside "/word/" and stays absolute.
    out = target.fullName.compare(0, base.size(), base) == 0 ? target.fullName.substr(base.size()) : target.fullName;
  } else {
    return {};
  }
  ReplaceAll(out, u" ", u"%20");
  return out;
}

}  // namespace qo
