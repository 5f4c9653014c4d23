// Reads /proc/self/maps without allocating, so that it can test any caller pointer.
#include "platform/memrange.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool ParseHex(const char*& p, const char* end, uintptr_t* out) {
  uintptr_t v = 0;
  const char* begin = p;
  while (p < end) {
    const char c = *p;
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else break;
    v = (v << 4) | static_cast<uintptr_t>(d);
    ++p;
  }
  *out = v;
  return p != begin;
}

// One line: "start-end perms ...". Returns false on a line it cannot read.
bool ParseLine(const char* p, const char* end, uintptr_t* lo, uintptr_t* hi, bool* r, bool* w) {
  if (!ParseHex(p, end, lo) || p >= end || *p != '-') return false;
  ++p;
  if (!ParseHex(p, end, hi) || p >= end || *p != ' ') return false;
  ++p;
  if (end - p < 2) return false;
  *r = p[0] == 'r';
  *w = p[1] == 'w';
  return true;
}

}  // namespace

bool QueryMemoryRegion(const void* address, MemoryRegion* region) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(address);
  int fd;
  do {
    fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  char buffer[8192];
  size_t held = 0;
  bool found = false;
  bool eof = false;
  while (!found && !(eof && held == 0)) {
    if (!eof && held < sizeof buffer) {
      const ssize_t r = ::read(fd, buffer + held, sizeof buffer - held);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) eof = true;
      else held += static_cast<size_t>(r);
    }
    size_t lineStart = 0;
    for (size_t i = 0; i < held; ++i) {
      if (buffer[i] != '\n') continue;
      uintptr_t lo, hi;
      bool r, w;
      if (ParseLine(buffer + lineStart, buffer + i, &lo, &hi, &r, &w) && a >= lo && a < hi) {
        region->start = reinterpret_cast<const u8*>(lo);
        region->end = reinterpret_cast<const u8*>(hi);
        region->readable = r;
        region->writable = w;
        found = true;
        break;
      }
      lineStart = i + 1;
    }
    if (found) break;
    if (lineStart == 0 && held == sizeof buffer) held = 0;  // a line longer than the buffer: skip it
    else {
      for (size_t i = lineStart; i < held; ++i) buffer[i - lineStart] = buffer[i];
      held -= lineStart;
    }
    if (eof && lineStart == 0) break;
  }
  ::close(fd);
  return found;
}
