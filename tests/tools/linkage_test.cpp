// One module state per process: the library holds the module record, its attach and
// detach, its allocator and the global-memory table; the zvdocx command, which links
// the library and the host-side reader, holds none of its own, and the dump and the
// verifier stay out of the library.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Symbol {
  char type;  // nm's letter: U undefined, w/v weak undefined, anything else defined
  std::string name;
};

std::vector<Symbol> Symbols(const std::string& file) {
  std::vector<Symbol> symbols;
  FILE* pipe = popen(("nm -C '" + file + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return symbols;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    // 64-bit nm lines: 16 address digits (blank when undefined), the type, the name.
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.size() > 19 && line[16] == ' ' && line[18] == ' ') symbols.push_back({line[17], line.substr(19)});
  }
  pclose(pipe);
  return symbols;
}

bool IsDefined(const Symbol& s) { return s.type != 'U' && s.type != 'w' && s.type != 'v'; }

std::vector<std::string> Matching(const std::vector<Symbol>& symbols, const std::string& part, bool definedOnly) {
  std::vector<std::string> names;
  for (const Symbol& s : symbols)
    if (s.name.find(part) != std::string::npos && (!definedOnly || IsDefined(s))) names.push_back(s.name);
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += "\n  " + n;
  return s;
}

TEST(Linkage, TheLibraryCarriesNoDumpOrVerifier) {
  const auto library = Symbols(ZV_LIBRARY_PATH);
  ASSERT_FALSE(Matching(library, "qo::CBlockReader::Parse", true).empty()) << "nm finds no symbols in the library";
  for (const char* name : {"DumpHostDocument", "VerifyHostDocument", "VerifyBlock"})
    EXPECT_TRUE(Matching(library, name, false).empty()) << name << Joined(Matching(library, name, false));
}

TEST(Linkage, TheCommandHoldsNoModuleStateOfItsOwn) {
  const auto library = Symbols(ZV_LIBRARY_PATH);
  const auto command = Symbols(ZV_TOOL_PATH);
  ASSERT_FALSE(Matching(command, "qo::DumpHostDocument", true).empty()) << "nm finds no dump in the command";
  ASSERT_FALSE(Matching(command, "GetFilterInfo", false).empty());
  EXPECT_TRUE(Matching(command, "GetFilterInfo", true).empty()) << "the command defines a library export";
  // Each mark of the module state is the library's (so that the names checked are the
  // current ones) and the command's by no symbol at all.
  for (const char* mark : {"qo::GetModuleState", "moduleState", "AttachAtLoad", "DetachAtUnload", "qo::MemAlloc"}) {
    EXPECT_FALSE(Matching(library, mark, true).empty()) << mark << " is no longer a symbol of the library";
    EXPECT_TRUE(Matching(command, mark, false).empty()) << mark << Joined(Matching(command, mark, false));
  }
  // The global-memory table lives with GlobalAlloc (exported under the library's name
  // or the Windows one); the command may call it, never define it.
  EXPECT_FALSE(Matching(library, "GlobalAlloc", true).empty());
  EXPECT_TRUE(Matching(command, "GlobalAlloc", true).empty()) << Joined(Matching(command, "GlobalAlloc", true));
}

}  // namespace
