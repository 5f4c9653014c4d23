// A recording story owner and small builders of story records for the story tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/errors.h"
#include "tests/hostdoc/fixtures.h"
#include "foundation/stringtable.h"
#include "hostdoc/story.h"
#include "hostdoc/storyowner.h"

namespace sfx {

using namespace qo;

// Records every call the story builder makes of its owner.
class RecordingOwner : public IStoryOwner {
 public:
  explicit RecordingOwner(u32 kind = kStoryMain) : kind(kind) {}
  u32 CurrentStoryKind() const override { return kind; }
  CStringTable& BookmarkNames() override { return bookmarkNames; }
  CStringTable& EditorNames() override { return editorNames; }
  void DropNoteReference(u32 noteId) override { droppedNotes.push_back(noteId); }
  void ShiftFieldPositionsOnDelete(u32 from, u32 to) override { fieldShifts.emplace_back(from, to); }
  void ShiftObjectsOnRangeDelete(u32 from, u32 to) override { objectShifts.emplace_back(from, to); }

  u32 kind;
  CStringTable bookmarkNames;
  CStringTable editorNames;
  std::vector<u32> droppedNotes;
  std::vector<std::pair<u32, u32>> fieldShifts;
  std::vector<std::pair<u32, u32>> objectShifts;
};

inline CharacterFormatRecord Font(i32 height) {
  CharacterFormatRecord f;
  f.SetU16(host_char_format::kHeight, static_cast<u32>(height));
  f.SetU16(host_char_format::kWeight, 400);
  return f;
}

// A run whose attributes name format index `format`, with an optional field.
inline FormatRun Attrs(u32 format = 1, u32 color = kColorAuto, u32 field = 0, u32 kind = 0) {
  FormatRun r;
  r.SetFormatIndex(format);
  r.SetU32(format_run::kTextColor, color);
  r.SetU32(format_run::kBackgroundColor, kColorNoBackground);
  r.SetFieldId(field);
  r.SetU8(format_run::kFieldKind, kind);
  return r;
}

// Appends text and then closes a run over it with the given attributes.
inline bool Write(StoryBuilder& s, const std::u16string& t, FormatRun attrs) {
  s.text += t;
  return s.AppendFormatRun(attrs);
}

// The runs as {start, length, field id}.
struct RunShape {
  u32 start, length, field;
  bool operator==(const RunShape&) const = default;
};
inline std::vector<RunShape> Shapes(const StoryBuilder& s) {
  std::vector<RunShape> out;
  for (const auto& r : s.runs) out.push_back({r.Start(), r.Length(), r.FieldId()});
  return out;
}

inline ParagraphFormatRecord ParaFormat(u32 flags = 0) {
  ParagraphFormatRecord f;
  InitParagraphFormat(&f, nullptr);
  f.SetU16(para_format_record::kFlags, flags);
  return f;
}

// Ends a paragraph at the current text length.
inline void Mark(StoryBuilder& s, u32 flags = 0) {
  ParagraphRecord p;
  s.AddParagraph(p, ParaFormat(flags));
}

inline std::vector<std::pair<u32, u32>> ParagraphSpans(const StoryBuilder& s) {
  std::vector<std::pair<u32, u32>> out;
  for (const auto& p : s.paragraphs) out.emplace_back(p.Start(), p.End());
  return out;
}

using fx::CodeOf;

}  // namespace sfx
