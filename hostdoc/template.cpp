// Builds the empty block once, at compile time, from its named fields.
#include "hostdoc/template.h"

#include <array>

#include "hostdoc/records.h"
#include "platform/bytes.h"

namespace qo {
namespace {

using Bytes = std::array<u8, kEmptyBlockSize>;

// The value-initialised array makes every byte zero, so the stores below name just the fields that
// differ from zero.
constexpr Bytes MakeEmptyBlock() {
  Bytes b{};
  u8* p = b.data();
  constexpr char kFace[] = "Arial";
  StoreU32(p, kBlockTextWide << 16);  // no characters, UTF-16
  // The closing character (0) at 4, then the header.
  constexpr size_t header = 6;
  // Each section begins where the one before it ends, so this chain is the block's layout. A
  // record that changes size moves everything after it and trips the assertion below.
  constexpr size_t runs = header + block_header::kSize;
  constexpr size_t formats = runs + char_run::kSize;
  constexpr size_t paragraphs = formats + host_char_format::kSize;
  constexpr size_t paraFormats = paragraphs + host_paragraph::kSize;
  constexpr size_t formatExt = paraFormats + host_para_format::kSize;
  static_assert(formatExt + host_char_format_ext::kSize == kEmptyBlockSize);
  // The length leaves out the 6 bytes before the header and 4 more: 246 - 6 - 4 = 236.
  StoreU32(p + header + block_header::kLength, static_cast<u32>(kEmptyBlockSize - header - 4));
  StoreU16(p + header + block_header::kRunCount, 1);
  StoreU16(p + header + block_header::kCharFormatCount, 1);
  StoreU16(p + header + block_header::kParagraphCount, 1);
  StoreU16(p + header + block_header::kParaFormatCount, 1);
  // Announces the extension section that closes the block, filled by the last loop.
  StoreU16(p + header + block_header::kSectionFlags, section_flag::kCharFormatExt);

  // Format indexes and text positions count from 1, so 1 names the sole format.
  StoreU16(p + runs + char_run::kFormatIndex, 1);
  StoreU16(p + runs + char_run::kStart, 1);
  StoreU32(p + runs + char_run::kTextColor, kColorAuto);
  StoreU32(p + runs + char_run::kBackgroundColor, kColorNoBackground);

  StoreU16(p + formats + host_char_format::kHeight, static_cast<u16>(-200));
  StoreU16(p + formats + host_char_format::kWeight, 400);
  b[formats + host_char_format::kQuality] = 2;
  b[formats + host_char_format::kPitchAndFamily] = 0x12;
  for (size_t i = 0; kFace[i]; ++i) b[formats + host_char_format::kFaceName + i] = static_cast<u8>(kFace[i]);

  StoreU16(p + paragraphs + host_paragraph::kFormatIndex, 1);
  StoreU16(p + paragraphs + host_paragraph::kStart, 1);
  // Position 1 is the closing character. End less one is the character count, here 0, the same
  // relation ConvertText8 checks.
  StoreU16(p + paragraphs + host_paragraph::kEnd, 1);

  StoreU16(p + paraFormats + host_para_format::kLineSpacing, 100);
  for (size_t k = 0; k < host_para_format::kTabCount; ++k) {
    const size_t stop = paraFormats + host_para_format::kTabs + k * host_para_format::kTabSize;
    b[stop] = 1;  // left tab
    // The stop follows its type byte directly, so it lies at an odd offset from the entry. k = 0
    // gives 1134, k = 1 gives 2268.
    StoreU16(p + stop + 1, static_cast<u32>(1134 * (k + 1)));
  }

  for (size_t i = 0; kFace[i]; ++i) {
    StoreU16(p + formatExt + host_char_format_ext::kFaceName + 2 * i, static_cast<u8>(kFace[i]));
  }
  return b;
}

constexpr Bytes kEmptyBlock = MakeEmptyBlock();

}  // namespace

const u8* EmptyBlockTemplate() { return kEmptyBlock.data(); }

}  // namespace qo
