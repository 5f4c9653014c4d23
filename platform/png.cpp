// PNG pictures through libpng, read from memory into the rows of a top-down 24-bit DIB.
// libpng reports errors by longjmp: the two functions that call setjmp hold no object with
// a destructor, and every allocation of ours happens between them.
#include "platform/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

namespace {

// No ancillary chunk is kept, so these bound what libpng may allocate for one chunk anyway.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{1} << 20;
constexpr size_t kSignatureBytes = 8;

struct Source {
  const u8* bytes;
  size_t size;
  size_t at;
};

[[noreturn]] void OnError(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
void OnWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void ReadFromSource(png_structp png, png_bytep data, size_t length) {
  Source* s = static_cast<Source*>(png_get_io_ptr(png));
  if (length > s->size - s->at) png_error(png, "truncated");
  std::memcpy(data, s->bytes + s->at, length);
  s->at += length;
}

// Reads the header and sets the transformations; the size of the result, or false.
bool ReadHeader(png_structp png, png_infop info, u32* width, u32* height, int* passes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  // Every chunk but the ones that make the pixels is skipped: no gamma, no colour profile.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_set_bgr(png);
  *passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const u32 w = png_get_image_width(png, info);
  const u32 h = png_get_image_height(png, info);
  if (w == 0 || h == 0 || w > kMaxPngSide || h > kMaxPngSide) return false;
  if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 3) return false;
  if (png_get_rowbytes(png, info) != size_t{3} * w) return false;
  *width = w;
  *height = h;
  return true;
}

// Reads every pass of every row into the rows laid out by out.stride.
bool ReadRows(png_structp png, int passes, BgrImage& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (u32 y = 0; y < out.height; ++y) png_read_row(png, out.rows.data() + size_t{y} * out.stride, nullptr);
  }
  return true;
}

}  // namespace

bool DecodePngToBgr(const u8* bytes, size_t size, BgrImage& out) {
  out = BgrImage{};
  if (bytes == nullptr || size < kSignatureBytes || png_sig_cmp(bytes, 0, kSignatureBytes) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  Source source{bytes, size, 0};
  png_set_read_fn(png, &source, ReadFromSource);
  u32 width = 0;
  u32 height = 0;
  int passes = 0;
  bool ok = ReadHeader(png, info, &width, &height, &passes);
  if (ok) {
    // Rows as a DIB lays them out: 3w bytes rounded up to whole 32-bit words.
    const u32 stride = (3 * width + 3) / 4 * 4;
    ok = u64{stride} * height <= kMaxPngPixelBytes;
    if (ok) {
      try {
        out.rows.assign(size_t{stride} * height, 0);
        out.width = width;
        out.height = height;
        out.stride = stride;
      } catch (const std::bad_alloc&) {
        ok = false;
      }
    }
    ok = ok && ReadRows(png, passes, out);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) out = BgrImage{};
  return ok;
}
