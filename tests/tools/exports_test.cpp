// The library shows the host exactly its interface and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// Runs nm on the built library and keeps the third column of its listing: a line such as
// "0000000000001130 T ZV_Import" yields "ZV_Import". If popen fails the set stays empty, so the
// comparison in the test fails rather than passing unnoticed.
std::set<std::string> ExportedNames() {
  std::set<std::string> names;
  const std::string command = std::string("nm -D --defined-only ") + ZV_LIBRARY_PATH;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string address, type, name;
    if (in >> address >> type >> name) names.insert(name);
  }
  pclose(pipe);
  return names;
}

// Takes one name per line between "global:" and "local:". "    ZV_Import;" is cut at the semicolon
// and loses its indentation; a line with only blanks before the semicolon adds nothing.
std::set<std::string> VersionScriptNames() {
  std::set<std::string> names;
  std::ifstream in(std::string(ZV_SOURCE_DIR) + "/cmake/zvdocx.map");
  std::string line;
  bool global = false;
  while (std::getline(in, line)) {
    if (line.find("global:") != std::string::npos) { global = true; continue; }
    if (line.find("local:") != std::string::npos) break;
    const size_t semi = line.find(';');
    if (global && semi != std::string::npos) {
      std::string name = line.substr(0, semi);
      name.erase(0, name.find_first_not_of(" \t"));
      if (!name.empty()) names.insert(name);
    }
  }
  return names;
}

TEST(Exports, ExactlyTheHostInterface) {
  const std::set<std::string> expected = {"ZV_Import", "ZV_Export", "GetFilterInfo", "EncryptPassword",
                                          "VerifyPassword", "ZV_GlobalAlloc", "ZV_GlobalLock", "ZV_GlobalUnlock",
                                          "ZV_GlobalSize", "ZV_GlobalFree", "ZV_RegisterHostWindow",
                                          "ZV_UnregisterHostWindow"};
  // Script and library are compared separately, so a failure shows which one differs. A new entry
  // point must join both this set and the script.
  EXPECT_EQ(VersionScriptNames(), expected);
  EXPECT_EQ(ExportedNames(), expected);
}

}  // namespace
