// Builds the empty block once, at compile time, from its named fields.
#include "hostdoc/template.h"

#include <array>

#include "hostdoc/records.h"

namespace qo {
namespace {

using Bytes = std::array<u8, kEmptyBlockSize>;

constexpr void Put16(Bytes& b, size_t at, u32 v) {
  b[at] = static_cast<u8>(v);
  b[at + 1] = static_cast<u8>(v >> 8);
}
constexpr void Put32(Bytes& b, size_t at, u32 v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

constexpr Bytes MakeEmptyBlock() {
  Bytes b{};
  constexpr char kFace[] = "Arial";
  Put32(b, 0, kBlockTextWide << 16);  // no characters, UTF-16
  // The closing character (0) at 4, then the header.
  constexpr size_t header = 6;
  constexpr size_t runs = header + block_header::kSize;
  constexpr size_t formats = runs + char_run::kSize;
  constexpr size_t paragraphs = formats + host_char_format::kSize;
  constexpr size_t paraFormats = paragraphs + host_paragraph::kSize;
  constexpr size_t formatExt = paraFormats + host_para_format::kSize;
  static_assert(formatExt + host_char_format_ext::kSize == kEmptyBlockSize);
  Put32(b, header + block_header::kLength, static_cast<u32>(kEmptyBlockSize - header - 4));
  Put16(b, header + block_header::kRunCount, 1);
  Put16(b, header + block_header::kCharFormatCount, 1);
  Put16(b, header + block_header::kParagraphCount, 1);
  Put16(b, header + block_header::kParaFormatCount, 1);
  Put16(b, header + block_header::kSectionFlags, section_flag::kCharFormatExt);

  Put16(b, runs + char_run::kFormatIndex, 1);
  Put16(b, runs + char_run::kStart, 1);
  Put32(b, runs + char_run::kTextColor, kColorAuto);
  Put32(b, runs + char_run::kBackgroundColor, kColorNoBackground);

  Put16(b, formats + host_char_format::kHeight, static_cast<u16>(-200));
  Put16(b, formats + host_char_format::kWeight, 400);
  b[formats + host_char_format::kQuality] = 2;
  b[formats + host_char_format::kPitchAndFamily] = 0x12;
  for (size_t i = 0; kFace[i]; ++i) b[formats + host_char_format::kFaceName + i] = static_cast<u8>(kFace[i]);

  Put16(b, paragraphs + host_paragraph::kFormatIndex, 1);
  Put16(b, paragraphs + host_paragraph::kStart, 1);
  Put16(b, paragraphs + host_paragraph::kEnd, 1);

  Put16(b, paraFormats + host_para_format::kLineSpacing, 100);
  for (size_t k = 0; k < host_para_format::kTabCount; ++k) {
    const size_t stop = paraFormats + host_para_format::kTabs + k * host_para_format::kTabSize;
    b[stop] = 1;  // left tab
    Put16(b, stop + 1, static_cast<u32>(1134 * (k + 1)));
  }

  for (size_t i = 0; kFace[i]; ++i) Put16(b, formatExt + host_char_format_ext::kFaceName + 2 * i, static_cast<u8>(kFace[i]));
  return b;
}

constexpr Bytes kEmptyBlock = MakeEmptyBlock();

}  // namespace

const u8* EmptyBlockTemplate() { return kEmptyBlock.data(); }

}  // namespace qo
