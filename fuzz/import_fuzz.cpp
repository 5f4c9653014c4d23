// The whole import over an outside package, as the host calls it with a global block;
// what it hands back must be a host document the verifier accepts.
#include <cstdint>
#include <cstring>

#include "fuzz/importrun.h"

// fontconfig keeps its configuration for the life of the process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImportAndVerify(data, size, nullptr);
  return 0;
}
