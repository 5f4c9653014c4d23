// The main story's comment records (threaded when the story is reset) and its note
// reference entries, kept in step with deletions, truncations and cuts.
#pragma once

#include "hostdoc/formats.h"
#include "platform/winapi.h"

namespace qo {

// Comment record, 13 x u32.
namespace comment_record {
constexpr size_t kStart = 0;
constexpr size_t kEnd = 4;
constexpr size_t kDate = 8;  // FILETIME, low part first
constexpr size_t kCommentId = 16;
constexpr size_t kTextId = 20;
constexpr size_t kAuthorId = 24;
constexpr size_t kDepth = 28;
constexpr size_t kParaId = 32;
constexpr size_t kParentParaId = 36;
constexpr size_t kThreadRoot = 40;
constexpr size_t kDurableId = 44;
constexpr size_t kFlags = 48;
constexpr size_t kSize = 52;
static_assert(kFlags + 4 == kSize);
constexpr u32 kDropped = 0x1;
constexpr u32 kStartSeen = 0x2;
constexpr u32 kEndSeen = 0x4;
}  // namespace comment_record

struct CommentRecord : PackedRecord<comment_record::kSize> {
  u32 Start() const { return U32(comment_record::kStart); }
  u32 End() const { return U32(comment_record::kEnd); }
  u64 Date() const { return U64(comment_record::kDate); }
  u32 Depth() const { return U32(comment_record::kDepth); }
  u32 ParaId() const { return U32(comment_record::kParaId); }
  u32 ParentParaId() const { return U32(comment_record::kParentParaId); }
  u32 ThreadRoot() const { return U32(comment_record::kThreadRoot); }
  u32 Flags() const { return U32(comment_record::kFlags); }
  bool Dropped() const { return Flags() & comment_record::kDropped; }
  void SetDate(u64 v) { SetU64(comment_record::kDate, v); }
  void Drop() { SetU32(comment_record::kFlags, Flags() | comment_record::kDropped); }
};

// Note reference entry, 43 bytes: a BlockNoteEntry head. Start and end are the text
// lengths before and after the reference character.
using NoteEntry = PackedRecord<block_note::kHeadSize>;
NoteEntry MakeNoteEntry(u32 start, u32 end, u32 noteId);
inline u32 NoteStart(const NoteEntry& e) { return e.U32(block_note::kStart); }
inline u32 NoteEnd(const NoteEntry& e) { return e.U32(block_note::kEnd); }
inline u32 NoteId(const NoteEntry& e) { return e.U32(block_note::kNoteId); }

}  // namespace qo
