// Link targets and base locations (URIs, DOS paths, UNC paths) split and resolved in
// place, and the part names and relationship targets of the output package.
#pragma once

#include <string>

#include "platform/winapi.h"

namespace qo {

enum UriKind : u32 {
  kUriNone = 0,
  kUriDosPath = 1,
  kUriUncPath = 2,
  kUriScheme = 3,
  kUriRelative = 4,
};

// File forms of a "file" URI.
constexpr u32 kFileFormDrive = 1;
constexpr u32 kFileFormUnc = 2;  // five slashes

// UriRecord flags.
constexpr u32 kUriOpaque = 0x01;       // the scheme's ":" is not followed by "/"
constexpr u32 kUriMarked = 0x02;       // set by kParseMark
constexpr u32 kUriFileScheme = 0x04;
constexpr u32 kUriHasBlank = 0x08;     // a unit below 0x21
constexpr u32 kUriHasNonAscii = 0x10;  // a unit above 0x7E
constexpr u32 kUriBadPercent = 0x20;   // "%" not followed by two hex digits
constexpr u32 kUriHasEscape = 0x40;    // a valid percent escape

// ParseUri and ResolveRelativeUri options.
constexpr u32 kParseBase = 0x01;          // absolute forms only; the path becomes a directory
constexpr u32 kParseBaseIsDirectory = 0x02;  // with kParseBase: the last segment is a directory
constexpr u32 kParseMark = 0x10;          // sets kUriMarked
constexpr u32 kResolveDecode = 0x40;      // percent-decode the resolved text

constexpr u32 kNoSchemeRow = 0xFFFFFFFF;

// The sorted schemes the parser knows by row.
inline constexpr const char16_t* UriSchemeTable[] = {u"file", u"http", u"https"};
inline constexpr u32 kUriSchemeRows = 3;

// A parsed URI, DOS path or UNC path: positions and lengths in UTF-16 units.
struct UriRecord {
  u32 kind;
  u32 fileForm;
  u32 flags;
  u32 totalLength;
  u32 mainLength;  // up to the "?" of a query or the "#" of a fragment
  u32 schemeRow;
  u32 schemePresent;
  u32 schemeLength;
  u32 authorityMark;  // the second "/" of "//"; the host starts after it
  u32 hostLength;
  u32 pathStart;  // after the path's leading "/"; 0 for a path without one
  u32 pathLength;
  u32 queryStart;  // after "?"
  u32 queryLength;
  u32 fragmentStart;  // after "#"
  u32 fragmentLength;
  u32 userInfoEnd;  // after the "@" in the host, 0 when none
  u32 portPartLength;  // the ":" and what follows it in the host
  u32 port;
};
static_assert(sizeof(UriRecord) == 19 * 4);

// Normalises text in place and fills record.
void ParseUri(std::u16string& text, UriRecord& record, u32 options);
// Replaces target by its resolved form: a relative reference against the first base,
// or the second when the first is not usable; an absolute target (a scheme, a drive or
// a server) stays as it is. Returns the length, 0 when nothing is usable.
u32 ResolveRelativeUri(std::u16string& target, const std::u16string& base1, const UriRecord& base1Record,
                       const std::u16string& base2, const UriRecord& base2Record, u32 options);
void RemoveDotSegments(std::u16string& path);
// Each "%" and two hex digits becomes the one unit of that byte value.
void PercentDecode(std::u16string& text);
void ReplaceAll(std::u16string& text, const std::u16string& what, const std::u16string& by);

// Part names (mode 0, "/word/document.xml") and external targets (mode 1).
constexpr i32 kPartInPackage = 0;
constexpr i32 kPartExternal = 1;
constexpr i32 kPartModeNotSet = -1;

// Relationship target modes.
constexpr u32 kTargetExternal = 0;
constexpr u32 kTargetInternal = 1;

class PartRef {
 public:
  PartRef() = default;
  PartRef(const std::u16string& name, i32 partMode);

  void Assign(const std::u16string& name, i32 partMode);
  void Parse(const std::u16string& name);
  std::u16string GetZipName() const;
  std::u16string GetZipDirectory() const;

  std::u16string fullName;
  std::u16string fileName;
  std::u16string directory;  // up to and including the last "/"
  i32 mode = kPartModeNotSet;
};

// The Target text of a relationship from source to target; empty when none can be made.
std::u16string MakeRelativeTarget(const PartRef& source, const PartRef& target, u32 targetMode);

}  // namespace qo
