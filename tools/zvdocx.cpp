// zvdocx: a stand-in host on the command line. It reaches the library only through its
// public interface (zvdocx.h), as a host does; `dump` reads host documents with the
// host-side reader (hostdoc/examine), which holds no module state of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "foundation/errors.h"
#include "hostdoc/examine/dump.h"
#include "zvdocx.h"

namespace {

// Exit statuses besides 0 and the result codes (1 to 10) of a refused document.
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFindings = 16;

// The most dump reads; a pipe or device that gives more is refused, as is a larger file.
constexpr size_t kMaxInput = size_t{256} << 20;
static_assert(kMaxInput == 268435456, "the usage text and the README state the cap in bytes");

constexpr char kUsage[] =
    "usage: zvdocx info\n"
    "       zvdocx dump [--hex] FILE\n"
    "       zvdocx --help\n"
    "\n"
    "  info         print the filter information record of libzvdocx.so\n"
    "  dump FILE    print a host document as text, then the verifier's findings;\n"
    "               FILE may be a pipe or a device; at most 268435456 bytes (256 MiB)\n"
    "    --hex      add each record's raw bytes\n"
    "\n"
    "exit status: 0 done; 1 FILE cannot be read or is too large; 2 usage error;\n"
    "N the document was refused with result code N (1 malformed, 10 another version);\n"
    "16 the verifier reported findings (the dump is printed).\n";

const char* Meaning(unsigned code) {
  switch (code) {
    case ZV_OK: return "success";
    case ZV_BAD_INPUT: return "bad input";
    case ZV_CORRUPT_DATA: return "inconsistent content";
    case ZV_OUT_OF_MEMORY: return "out of memory";
    case ZV_READ_ERROR: return "read failure";
    case ZV_WRITE_ERROR: return "write failure";
    case ZV_GENERAL_ERROR: return "internal failure";
    case ZV_VERSION_TOO_NEW: return "unsupported version";
    default: return "unknown result";
  }
}

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "zvdocx: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

int Fail(const char* path, const std::string& reason, int status) {
  std::fprintf(stderr, "zvdocx: %s: %s\n", path, reason.c_str());
  return status;
}

// The filter information record in offset order. The meaning of the words at 12 and
// 16 and the half-word at 24 belongs to the host; the filter writes them as given.
constexpr size_t kInfoSize = ZV_FILTER_INFO_SIZE;
constexpr size_t kInfoReserved = ZV_FILTER_INFO_HOST_SHORT_OFFSET + 2;
struct InfoField {
  size_t offset;
  size_t width;  // 2 or 4 bytes
  const char* name;
  bool hex;
};
constexpr InfoField kInfoFields[] = {
    {ZV_FILTER_INFO_SIZE_OFFSET, 4, "record size", false},
    {ZV_FILTER_INFO_VERSION_OFFSET, 4, "host format version", false},
    {ZV_FILTER_INFO_SECOND_VERSION_OFFSET, 4, "second version", false},
    {ZV_FILTER_INFO_FIRST_HOST_WORD_OFFSET, 4, "first host-defined word", false},
    {ZV_FILTER_INFO_SECOND_HOST_WORD_OFFSET, 4, "second host-defined word", false},
    {ZV_FILTER_INFO_FLAGS_OFFSET, 4, "flags", true},
    {ZV_FILTER_INFO_HOST_SHORT_OFFSET, 2, "host-defined short", false},
};
static_assert(kInfoFields[std::size(kInfoFields) - 1].offset + 2 == kInfoReserved);

int Info() {
  u8 record[kInfoSize] = {};
  qo::StoreU32(record, kInfoSize);
  GetFilterInfo(record);
  const u32 size = qo::LoadU32(record);
  if (size != kInfoSize) return Fail("info", "the record has " + std::to_string(size) + " bytes", ZV_GENERAL_ERROR);
  for (const InfoField& f : kInfoFields) {
    const u32 v = f.width == 4 ? qo::LoadU32(record + f.offset) : qo::LoadU16(record + f.offset);
    std::printf(f.hex ? "%s: 0x%08X\n" : "%s: %u\n", f.name, v);
  }
  const bool zeros = std::all_of(record + kInfoReserved, record + kInfoSize, [](u8 b) { return b == 0; });
  std::printf("reserved, %zu bytes at %zu: %s\n", kInfoSize - kInfoReserved, kInfoReserved,
              zeros ? "all zero" : "not all zero");
  return 0;
}

// read() that survives signals.
ssize_t ReadSome(int fd, u8* p, size_t n) {
  for (;;) {
    const ssize_t got = read(fd, p, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// A whole file: a regular file by its size, anything else until its end, both at most
// kMaxInput bytes. Empty reason on success.
std::string ReadInput(const char* path, std::vector<u8>& bytes) {
  struct File {
    int fd;
    ~File() {
      if (fd >= 0) close(fd);
    }
  } file{open(path, O_RDONLY | O_CLOEXEC)};
  struct stat st;
  if (file.fd < 0 || fstat(file.fd, &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  const std::string tooLarge = "larger than " + std::to_string(kMaxInput) + " bytes";
  if (S_ISREG(st.st_mode)) {
    if (static_cast<u64>(st.st_size) > kMaxInput) return tooLarge;
    bytes.resize(static_cast<size_t>(st.st_size));
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t got = ReadSome(file.fd, bytes.data() + at, bytes.size() - at);
      if (got < 0) return std::strerror(errno);
      if (got == 0) return "shorter than its size; it changed while it was read";
      at += static_cast<size_t>(got);
    }
    return "";
  }
  // A pipe or a device: the buffer grows to the cap, then one more byte decides.
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled == kMaxInput) {
        u8 probe;
        const ssize_t got = ReadSome(file.fd, &probe, 1);
        if (got < 0) return std::strerror(errno);
        if (got > 0) return tooLarge;
        return "";
      }
      bytes.resize(std::min(kMaxInput, std::max<size_t>(2 * filled, 65536)));
    }
    const ssize_t got = ReadSome(file.fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) return std::strerror(errno);
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  bytes.resize(filled);
  return "";
}

int Dump(const char* path, bool hex) {
  std::vector<u8> bytes;
  if (const std::string reason = ReadInput(path, bytes); !reason.empty()) return Fail(path, reason, kExitUnreadable);
  qo::DumpOptions options;
  options.hex = hex;
  qo::DumpSummary summary;
  const std::string text = qo::DumpHostDocument(bytes.data(), bytes.size(), options, &summary);
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (summary.refusal) {
    return Fail(path, std::string("not a host document: ") + Meaning(summary.refusal) + " (result " +
                          std::to_string(summary.refusal) + ")",
                static_cast<int>(summary.refusal));
  }
  if (summary.findings) {
    return Fail(path, "the verifier reports " + std::to_string(summary.findings) + " finding" +
                          (summary.findings == 1 ? "" : "s"),
                kExitFindings);
  }
  return 0;
}

bool IsHelp(std::string_view a) { return a == "--help" || a == "-h"; }

int Run(int argc, char** argv) {
  if (argc < 2) return UsageError("missing command");
  const std::string_view command = argv[1];
  if (IsHelp(command)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command != "info" && command != "dump") return UsageError("unknown command '" + std::string(command) + "'");
  // Options first, then the operands; "--" ends the options.
  std::vector<const char*> operands;
  bool hex = false;
  bool options = true;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && IsHelp(a)) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (options && command == "dump" && a == "--hex") {
      hex = true;
    } else if (options && a.size() > 1 && a[0] == '-') {
      return UsageError(std::string(command) + ": unknown option '" + argv[i] + "'");
    } else {
      options = false;
      operands.push_back(argv[i]);
    }
  }
  if (command == "info") {
    if (!operands.empty()) return UsageError(std::string("info: unexpected argument '") + operands[0] + "'");
    return Info();
  }
  if (operands.empty()) return UsageError("dump: missing FILE");
  if (operands.size() > 1) return UsageError(std::string("dump: unexpected argument '") + operands[1] + "'");
  return Dump(operands[0], hex);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("zvdocx: out of memory\n", stderr);
    return ZV_OUT_OF_MEMORY;
  } catch (const qo::exception& e) {  // a document the dump accepted but could not finish
    std::fprintf(stderr, "zvdocx: the dump stopped: %s (result %u)\n", Meaning(e.code), e.code);
    return static_cast<int>(e.code);
  }
}
