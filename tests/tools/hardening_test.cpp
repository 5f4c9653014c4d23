// The library and the command are built hardened: relocations bound at load and then
// read-only, a stack that cannot run code, stack canaries, checked copies.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/shell.h"

namespace {

using zvtest::Quote;
using zvtest::Shell;

struct Case {
  const char* name;
  const char* path;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

constexpr Case kBinaries[] = {
    {"library", ZV_LIBRARY_PATH},
    {"command", ZV_TOOL_PATH},
};

// The flags column of a program header line, e.g. "RW " of GNU_STACK.
std::string SegmentFlags(const std::string& headers, const std::string& type) {
  std::istringstream in(headers);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // type, offset, virtual and physical address, file and memory size, flags..., align
    if (words.size() >= 8 && words[0] == type) {
      std::string flags;
      for (size_t i = 6; i + 1 < words.size(); ++i) flags += words[i];
      return flags;
    }
  }
  return "missing";
}

class Hardening : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!zvtest::HaveCommand("readelf")) GTEST_SKIP() << "readelf is missing";
  }
};

TEST_P(Hardening, BoundAtLoadWithReadOnlyRelocationsAndNoExecutableStack) {
  const Case& c = GetParam();
  const zvtest::Ran dynamic = Shell(std::string("readelf -dW ") + Quote(c.path));
  ASSERT_EQ(dynamic.status, 0) << dynamic.output;
  const bool bindNow = dynamic.output.find("BIND_NOW") != std::string::npos ||
                       (dynamic.output.find("(FLAGS_1)") != std::string::npos &&
                        dynamic.output.find(" NOW") != std::string::npos);
  EXPECT_TRUE(bindNow) << c.name << ":\n" << dynamic.output;

  const zvtest::Ran segments = Shell(std::string("readelf -lW ") + Quote(c.path));
  ASSERT_EQ(segments.status, 0) << segments.output;
  EXPECT_NE(SegmentFlags(segments.output, "GNU_RELRO"), "missing") << c.name << ":\n" << segments.output;
  const std::string stack = SegmentFlags(segments.output, "GNU_STACK");
  EXPECT_NE(stack, "missing") << c.name << ":\n" << segments.output;
  EXPECT_EQ(stack.find('E'), std::string::npos) << c.name << " stack " << stack;
}

TEST_P(Hardening, CodeCarriesStackCanaries) {
  const Case& c = GetParam();
  const zvtest::Ran symbols = Shell(std::string("readelf -sW --dyn-syms ") + Quote(c.path));
  ASSERT_EQ(symbols.status, 0) << symbols.output;
  EXPECT_NE(symbols.output.find("__stack_chk_fail"), std::string::npos) << c.name;
}

// Fortified code calls the checked variants of the libc calls it makes with sizes the
// compiler knows (__memcpy_chk, __snprintf_chk, ...).
TEST_P(Hardening, UsesCheckedLibcCalls) {
  if (!ZV_EXPECT_FORTIFIED) GTEST_SKIP() << "the sanitizers check these calls in this build";
  const Case& c = GetParam();
  const zvtest::Ran symbols = Shell(std::string("nm -D --undefined-only ") + Quote(c.path));
  ASSERT_EQ(symbols.status, 0) << symbols.output;
  std::istringstream in(symbols.output);
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.find("_chk@") != std::string::npos && line.find("__stack_chk_fail") == std::string::npos) ++checked;
  }
  EXPECT_GT(checked, 0) << c.name << ":\n" << symbols.output;
}

INSTANTIATE_TEST_SUITE_P(Binaries, Hardening, ::testing::ValuesIn(kBinaries),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
