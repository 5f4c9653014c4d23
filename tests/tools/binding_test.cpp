// The library's calls to its own exports stay inside it: a host that defines the same
// names, exported from its executable, does not take them over.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/shell.h"

namespace {

TEST(Binding, HostDefinitionsOfTheGlobalMemoryNamesDoNotReplaceTheLibrarys) {
  const zvtest::Ran ran = zvtest::Shell(zvtest::Quote(ZV_BINDING_HOST_PATH));
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_EQ(ran.output, "the library used its own global memory\n");
}

}  // namespace
