// Running the checks over the shared corpus of real documents: where the corpus is,
// why a check cannot run here, an oracle script's output line by line and its own test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "tests/tools/shell.h"

namespace zvtest {

inline std::filesystem::path CorpusDir() { return std::filesystem::path(ZV_SHARED_DIR) / "corpus"; }

// Empty when every command named is here; else what is missing, for GTEST_SKIP.
inline std::string Missing(std::initializer_list<const char*> commands) {
  for (const char* command : commands) {
    if (!HaveCommand(command)) return std::string("no ") + command;
  }
  return {};
}

// Empty when the corpus and every command named are here; else what is missing.
inline std::string CorpusMissing(std::initializer_list<const char*> commands) {
  const std::filesystem::path corpus = CorpusDir();
  if (!std::filesystem::is_directory(corpus)) return "no corpus at " + corpus.string();
  return Missing(commands);
}

struct Printed {
  int status = -1;  // as Ran::status
  std::vector<std::string> lines;  // standard output and standard error, without the line ends
};

// One of the oracle scripts beside the import's tests, with the arguments as given.
inline Printed RunOracle(const std::string& script, const std::string& arguments) {
  const Ran ran = Shell("python3 " + Quote(std::string(ZV_SOURCE_DIR) + "/tests/import/" + script) + " " + arguments);
  Printed printed;
  printed.status = ran.status;
  std::string line;
  for (char c : ran.output) {
    if (c == '\n') {
      printed.lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) printed.lines.push_back(line);
  return printed;
}

// The script over the whole corpus, comparing with what the command-line tool reads;
// options (already quoted) go before the tool.
inline Printed RunOracleOverCorpus(const std::string& script, const std::string& options = "") {
  return RunOracle(script, (options.empty() ? "" : options + " ") + Quote(ZV_TOOL_PATH) + " " +
                               Quote(CorpusDir().string()));
}

// The script's test of its own rules on fixtures it holds: all of them pass.
inline void ExpectSelftestPasses(const std::string& script) {
  const Printed out = RunOracle(script, "--selftest");
  ASSERT_FALSE(out.lines.empty());
  EXPECT_EQ(out.lines.back(), "selftest passed");
  EXPECT_EQ(out.status, 0);
  for (const std::string& l : out.lines) std::cout << l << "\n";
}

inline bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The first line with the prefix, else empty.
inline std::string LineStarting(const Printed& out, const std::string& prefix) {
  for (const std::string& l : out.lines) {
    if (StartsWith(l, prefix.c_str())) return l;
  }
  return {};
}

}  // namespace zvtest

// Skips the test unless the corpus and python3 are here.
#define ZV_SKIP_WITHOUT_CORPUS()                                                                     \
  do {                                                                                               \
    if (const std::string why = zvtest::CorpusMissing({"python3"}); !why.empty()) GTEST_SKIP() << why; \
  } while (0)
