// The section packers of the block writer: each takes one of the story builder's record
// lists (or an edited block's runs) and writes one host section entry per record through
// the writer's bounded cursor.
#pragma once

#include <vector>

#include "hostdoc/formats.h"
#include "hostdoc/outcursor.h"
#include "hostdoc/story.h"

namespace qo {

// CharRun from each format run: start, length, then attribute bytes 8-23.
void PackCharRuns(const std::vector<FormatRun>& runs, OutCursor& out);
// CharRunExt: bytes 24-41 of each format run.
void PackCharRunExtensions(const std::vector<FormatRun>& runs, OutCursor& out);
// CharRun and CharRunExt from the 38-byte runs of an edited block (bytes 0-19, 20-37).
void PackBlockRuns(const std::vector<BlockRunRecord>& runs, OutCursor& out);
void PackBlockRunExtensions(const std::vector<BlockRunRecord>& runs, OutCursor& out);
// HostCharFormat and HostCharFormatExt: bytes 0-49 and 50-129.
void PackCharFormats(const std::vector<CharacterFormatRecord>& formats, OutCursor& out);
void PackCharFormatExtensions(const std::vector<CharacterFormatRecord>& formats, OutCursor& out);
// HostParagraph {format, start, end} and HostParagraphExt (bytes 10-27).
void PackParagraphs(const std::vector<ParagraphRecord>& paragraphs, OutCursor& out);
void PackParagraphExtensions(const std::vector<ParagraphRecord>& paragraphs, OutCursor& out);
// HostParagraphFormat: bytes 0-19, then {kind, position} of each four-byte tab stop.
void PackParagraphFormats(const std::vector<ParagraphFormatRecord>& formats, OutCursor& out);
// HostParagraphFormatExt: bytes 20-51.
void PackParagraphFormatExtensions(const std::vector<ParagraphFormatRecord>& formats, OutCursor& out);
// HostTabLeaders: the outline level (byte 108), each stop's leader, 17 zero bytes.
void PackTabLeaders(const std::vector<ParagraphFormatRecord>& formats, OutCursor& out);

}  // namespace qo
