// The built-in placeholder image of a signature line: our own 800 x 400 one-bit PNG of
// exactly 524 bytes. The export writes it for a signature line without a picture and
// the import recognises it by comparing a picture part with it whole.
#pragma once

#include <cstddef>
#include <span>

#include "platform/winapi.h"

namespace qo {

constexpr size_t kSignatureImageSize = 524;
constexpr u32 kSignatureImageWidth = 800;
constexpr u32 kSignatureImageHeight = 400;

// The image's bytes: white with an X and a signing line in black (palette white,
// black); a tEXt chunk pads it to its size.
std::span<const u8, kSignatureImageSize> SignatureImage();

// True when the bytes are the built-in image.
bool IsSignatureImage(const u8* bytes, size_t size);

}  // namespace qo
