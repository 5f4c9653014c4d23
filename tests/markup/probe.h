// A reading core with handlers that claim every element and log what they see, for
// the tests of dispatch, attributes, markup compatibility and capture.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "markup/corenames.h"
#include "markup/readingcore.h"

namespace zvtest {

inline const char* const kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// The strict form of the vocabulary has its own URI, so a document in it matches none of the
// prefixes bound to kW.
inline const char* const kWStrict = "http://purl.oclc.org/ooxml/wordprocessingml/main";
inline const char* const kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline const char* const kWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
inline const char* const kWpg = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
inline const char* const kWp14 =
    "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing";
inline const char* const kWp =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline const char* const kVml = "urn:schemas-microsoft-com:vml";

// Works unit by unit: a character outside ASCII becomes '?', and a surrogate pair becomes two of
// them, so the length stays that of the input.
inline std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Widens byte by byte and is right for ASCII alone. UTF-8 sequences would come out as separate
// units.
inline std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

class Probe : public qo::SaxReadingCore, public qo::CaptureSink {
 public:
  std::vector<std::string> log;
  std::set<std::string> skip;                          // local names left unclaimed
  std::map<std::string, std::function<void()>> hooks;  // run before an element is claimed
  std::u16string text;
  int textCalls = 0;
  // Sink records.
  std::vector<std::u16string> footnotes, markups, textBoxes;
  // Set by a test and handed to the core through ContentControlNesting.
  u32 nesting = 0;
  int resets = 0;

  // The writer must exist before a parse, which otherwise ends with code 9. As its own sink, the
  // probe gets captured XML back through the overrides at the end of the class.
  Probe() {
    CreateCaptureWriter();
    SetCaptureSink(this);
  }

  std::string Name() const {
    // A negative row means the element name is not in the table.
    i32 row = CurrentFrame().elementRow;
    return row >= 0 ? Narrow(qo::ElementNameTable[row]) : std::string("?");
  }

  void OnChild() {
    std::string name = Name();
    std::string line = std::to_string(depth);
    // Logged before the skip test, so an unclaimed element shows its start but no end.
    log.push_back(line.append(" ").append(name));
    auto hook = hooks.find(name);
    // The hook runs before the claim, and the claim overwrites handlers the hook has installed. A
    // test that wants its own handlers to stand must also put the name in skip.
    if (hook != hooks.end()) hook->second();
    if (skip.count(name)) return;
    InstallChildHandlers(&Probe::OnChild, &Probe::OnEnd);
  }
  void OnEnd(u32 d) {
    std::string line = "/";
    log.push_back(line.append(std::to_string(d)).append(" ").append(Name()));
  }
  void OnText(const char16_t* chars, i32 count) {
    text.append(chars, static_cast<size_t>(count));
    // Counting the calls lets a test see whether text came whole or in pieces.
    ++textCalls;
  }
  void OnAlternateContentObject() override {
    std::string line = "object ";
    log.push_back(line.append(Name()));
  }

  void InstallRoot() {
    // Both depths are cleared so that one probe can parse several times, even after a parse that
    // was stopped half way. The log is kept, and tests clear it themselves.
    depth = 0;
    skipDepth = 0;
    InstallChildHandlers(AsChildHandler(&Probe::OnChild), nullptr);
  }

  // The result code of one parse, 0 for success.
  u32 Parse(std::string_view xml, u32 passNumber = qo::kImportPass) {
    // Set anew for every parse, because the core puts pass back to 0 when a parse ends, with or
    // without an error.
    pass = passNumber;
    InstallRoot();
    try {
      ParseWithSaxReader(xml.data(), xml.size());
      return 0;
    } catch (...) {
      // Looks at the exception being handled, so it must be called inside the catch block.
      return qo::MapCurrentException();
    }
  }
  u32 Parse(std::u16string_view xml, u32 passNumber = qo::kImportPass) {
    pass = passNumber;
    InstallRoot();
    try {
      ParseWithSaxReader(xml);
      return 0;
    } catch (...) {
      return qo::MapCurrentException();
    }
  }

  void TakeFootnoteXml(std::u16string&& xml) override { footnotes.push_back(std::move(xml)); }
  void StoreCapturedMarkup(std::u16string&& xml) override { markups.push_back(std::move(xml)); }
  void TakeTextBoxXml(std::u16string&& xml) override { textBoxes.push_back(std::move(xml)); }
  u32 ContentControlNesting() const override { return nesting; }
  void ResetCaptureState() override { ++resets; }
};

}  // namespace zvtest
