// The empty block: the host block with no characters from which blank header and
// footer stories are made. Its one address also stands for a blank story.
#pragma once

#include "platform/winapi.h"

namespace qo {

constexpr size_t kEmptyBlockSize = 246;

// Always the same address, so callers may compare against it.
const u8* EmptyBlockTemplate();

}  // namespace qo
