// The layers as the source tree has them: a folder includes only its own headers, the
// public ones in include/ and those of folders ranked below it that its target links to,
// and every target links only to lower layers.
#include <gtest/gtest.h>

#include <cctype>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
  std::string_view folder;
  int rank;
};

// Lowest first. A nested folder is a layer of its own; folders of one rank are peers
// and include none of each other: the host format and the markup know nothing of each
// other, and only the conversions above them join the two.
constexpr Layer kLayers[] = {
    {"platform", 0},
    {"foundation", 1},
    {"foundation/vocabulary", 2},
    {"foundation/valuetables", 3},
    {"foundation/protection", 3},
    {"hostdoc", 4},
    {"markup", 4},
    {"hostdoc/examine", 5},
    {"markup/package", 5},
    // The DrawingML records and their pure helpers; the handlers that fill them are
    // members of the import object, above them.
    {"import/drawing", 6},
    {"import", 7},
    // The object records and their pure readers; the collection and the writers are
    // members of the export object, above them.
    {"export/objects", 8},
    {"export", 9},
    {"tools", 10},
};

// Folders that hold no layer: the public header, tests, fuzz targets, the benchmark,
// build helpers.
constexpr std::string_view kOutsideLayers[] = {"include", "tests", "fuzz", "bench", "cmake", "scripts"};

int RankOf(const std::string& folder) {
  for (const Layer& layer : kLayers) {
    if (layer.folder == folder) return layer.rank;
  }
  return -1;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Relative(const fs::path& p, const fs::path& root) { return p.lexically_relative(root).generic_string(); }

bool IsSource(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// The targets of "#include "..."" lines, in order.
std::vector<std::string> QuotedIncludes(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    const size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string_view::npos || line[hash] != '#') continue;
    line.remove_prefix(hash + 1);
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
    if (line.substr(0, 7) != "include") continue;
    line.remove_prefix(7);
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
    if (line.empty() || line[0] != '"') continue;
    const size_t close = line.find('"', 1);
    if (close != std::string_view::npos) out.emplace_back(line.substr(1, close - 1));
  }
  return out;
}

// Where the compiler finds a quoted include: beside the including file, then under the
// root and include/ (the include directories every target has). Empty when nowhere.
fs::path Resolve(const fs::path& root, const fs::path& includer, const std::string& name) {
  for (const fs::path& base : {includer.parent_path(), root, root / "include"}) {
    const fs::path candidate = (base / name).lexically_normal();
    if (fs::is_regular_file(candidate)) return candidate;
  }
  return {};
}

// The words of a CMake file, split at everything that cannot be in a target name.
std::vector<std::string> CMakeWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text + ' ') {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

struct Tree {
  std::map<std::string, std::string> targetFolder;           // zv_layer target -> folder
  std::map<std::string, std::set<std::string>> linkedFolders;  // folder -> folders it links directly
};

// A folder that compiles a lower layer's reader sources (ZV_HOSTDOC_READER_SOURCES)
// depends on that layer as if it linked it.
std::string LinkedTarget(const std::string& word) {
  constexpr std::string_view kHead = "ZV_", kTail = "_READER_SOURCES";
  if (word.size() <= kHead.size() + kTail.size() || word.compare(0, kHead.size(), kHead) != 0 ||
      word.compare(word.size() - kTail.size(), kTail.size(), kTail) != 0)
    return word;
  std::string target = "zv_";
  for (size_t i = kHead.size(); i < word.size() - kTail.size(); ++i)
    target += static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
  return target;
}

Tree ReadLinks(const fs::path& root) {
  Tree tree;
  std::map<std::string, std::vector<std::string>> words;
  for (const Layer& layer : kLayers) {
    const fs::path file = root / layer.folder / "CMakeLists.txt";
    if (!fs::is_regular_file(file)) continue;
    const std::vector<std::string> w = CMakeWords(ReadText(file));
    for (size_t i = 0; i + 1 < w.size(); ++i) {
      if (w[i] == "zv_layer" || w[i] == "add_library") tree.targetFolder[w[i + 1]] = std::string(layer.folder);
    }
    words[std::string(layer.folder)] = w;
  }
  for (const auto& [folder, w] : words) {
    std::set<std::string>& linked = tree.linkedFolders[folder];
    for (const std::string& word : w) {
      const auto target = tree.targetFolder.find(LinkedTarget(word));
      if (target != tree.targetFolder.end() && target->second != folder) linked.insert(target->second);
    }
  }
  return tree;
}

std::set<std::string> Reachable(const Tree& tree, const std::string& folder) {
  std::set<std::string> seen;
  std::vector<std::string> open = {folder};
  while (!open.empty()) {
    const std::string next = open.back();
    open.pop_back();
    const auto links = tree.linkedFolders.find(next);
    if (links == tree.linkedFolders.end()) continue;
    for (const std::string& f : links->second) {
      if (seen.insert(f).second) open.push_back(f);
    }
  }
  return seen;
}

bool IsBuildTree(const fs::path& dir) { return fs::exists(dir / "CMakeCache.txt"); }

// Folders under the root that hold sources but have no rank.
std::vector<std::string> UnrankedFolders(const fs::path& root) {
  std::vector<std::string> out;
  std::set<std::string> reported;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    if (it->is_directory()) {
      const std::string name = p.filename().string();
      const std::string relative = Relative(p, root);
      bool outside = name.starts_with(".") || IsBuildTree(p);
      for (std::string_view skip : kOutsideLayers) outside = outside || relative == skip;
      if (outside) it.disable_recursion_pending();
      continue;
    }
    if (!IsSource(p)) continue;
    const std::string folder = Relative(p.parent_path(), root);
    if (RankOf(folder) < 0 && reported.insert(folder).second) out.push_back(folder + " holds sources but has no rank");
  }
  return out;
}

struct Scan {
  std::vector<std::string> faults;
  size_t includes = 0;
  std::set<std::pair<std::string, std::string>> edges;  // folder -> lower folder it includes
};

Scan ScanIncludes(const fs::path& root) {
  Scan scan;
  const Tree tree = ReadLinks(root);
  for (const Layer& layer : kLayers) {
    const fs::path dir = root / layer.folder;
    if (!fs::is_directory(dir)) continue;
    const std::string folder(layer.folder);
    const std::set<std::string> reachable = Reachable(tree, folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      const std::string file = Relative(entry.path(), root);
      for (const std::string& name : QuotedIncludes(ReadText(entry.path()))) {
        ++scan.includes;
        const fs::path found = Resolve(root, entry.path(), name);
        if (found.empty()) {
          scan.faults.push_back(file + " includes \"" + name + "\", which is not in the tree");
          continue;
        }
        const std::string target = Relative(found.parent_path(), root);
        if (target == folder || target == "include") continue;
        const int rank = RankOf(target);
        if (rank < 0) {
          scan.faults.push_back(file + " includes " + Relative(found, root) + " of " + target + ", which is no layer");
        } else if (rank >= layer.rank) {
          scan.faults.push_back(file + " includes " + Relative(found, root) + ": " + target + " is not below " + folder);
        } else if (!reachable.contains(target)) {
          scan.faults.push_back(file + " includes " + Relative(found, root) + ": " + folder + " does not link " + target);
        } else {
          scan.edges.insert({folder, target});
        }
      }
    }
  }
  return scan;
}

std::vector<std::string> LinkFaults(const fs::path& root) {
  std::vector<std::string> out;
  const Tree tree = ReadLinks(root);
  for (const auto& [folder, linked] : tree.linkedFolders) {
    for (const std::string& target : linked) {
      if (RankOf(target) >= RankOf(folder)) out.push_back(folder + " links " + target + ", which is not below it");
    }
  }
  return out;
}

std::vector<std::string> AllFaults(const fs::path& root) {
  std::vector<std::string> out = UnrankedFolders(root);
  for (const std::string& f : ScanIncludes(root).faults) out.push_back(f);
  for (const std::string& f : LinkFaults(root)) out.push_back(f);
  return out;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out;
}

TEST(Layers, SourceTreeIncludesAndLinksOnlyDownwards) {
  const fs::path root = fs::path(ZV_SOURCE_DIR).lexically_normal();
  const Scan scan = ScanIncludes(root);
  // The scan sees the tree: a good share of includes, and the edges the layers rest on.
  EXPECT_GT(scan.includes, 200u);
  for (const auto& edge : {std::pair<std::string, std::string>{"foundation", "platform"},
                           {"foundation/protection", "foundation/vocabulary"},
                           {"hostdoc", "foundation"},
                           {"markup", "foundation/valuetables"},
                           {"markup/package", "markup"}}) {
    EXPECT_TRUE(scan.edges.contains(edge)) << edge.first << " -> " << edge.second;
  }
  const std::vector<std::string> faults = AllFaults(root);
  EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// A small tree of its own per case, each case adding one file to a clean base.
class LayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("zv_layers_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    Write("include/zvdocx.h", "");
    Write("platform/CMakeLists.txt", "zv_layer(zv_platform PkgConfig::ZV_DEPS)\n");
    Write("platform/winapi.h", "#include \"zvdocx.h\"\n");
    Write("foundation/CMakeLists.txt", "zv_layer(zv_foundation zv_platform)\n");
    Write("foundation/keywords.h", "#include \"platform/winapi.h\"\n");
    Write("foundation/protection/CMakeLists.txt", "zv_layer(zv_protection zv_foundation)\n");
    Write("foundation/protection/protection.h", "#include \"foundation/keywords.h\"\n");
    Write("foundation/valuetables/CMakeLists.txt", "zv_layer(zv_valuetables zv_foundation)\n");
    Write("foundation/valuetables/valuetables.h", "");
    Write("hostdoc/CMakeLists.txt", "zv_layer(zv_hostdoc zv_foundation)\n");
    Write("hostdoc/records.h", "#include \"platform/winapi.h\"\n");
    Write("markup/CMakeLists.txt", "zv_layer(zv_markup zv_valuetables)\n");
    Write("markup/corenames.h", "#  include \"foundation/valuetables/valuetables.h\"\n#include <string>\n");
    Write("tests/markup/probe.h", "");
  }
  void TearDown() override { fs::remove_all(root); }
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name, std::ios::binary) << text;
  }
  fs::path root;
};

TEST_F(LayerFixture, CleanTreeHasNoFault) {
  const std::vector<std::string> faults = AllFaults(root);
  EXPECT_TRUE(faults.empty()) << Lines(faults);
}

TEST_F(LayerFixture, EachFaultIsReported) {
  struct Case {
    const char* name;
    const char* file;
    const char* text;
    const char* fault;  // a piece of the one fault reported
  };
  const Case cases[] = {
      {"markup reads the host format", "markup/tabs.cpp", "#include \"hostdoc/records.h\"\n",
       "markup/tabs.cpp includes hostdoc/records.h: hostdoc is not below markup"},
      {"the host format reads markup", "hostdoc/names.cpp", "#include \"markup/corenames.h\"\n",
       "markup is not below hostdoc"},
      {"a folder reaches into its nested layer", "foundation/module.cpp",
       "#include \"foundation/protection/protection.h\"\n", "foundation/protection is not below foundation"},
      {"the same through a path beside the file", "foundation/module.cpp", "#include \"protection/protection.h\"\n",
       "foundation/module.cpp includes foundation/protection/protection.h"},
      {"peers include none of each other", "foundation/protection/permission.cpp",
       "#include \"foundation/valuetables/valuetables.h\"\n", "foundation/valuetables is not below foundation/protection"},
      {"a lower layer that is not linked", "markup/uses.cpp", "#include \"foundation/protection/protection.h\"\n",
       "markup does not link foundation/protection"},
      {"a test header", "markup/probe.cpp", "#include \"tests/markup/probe.h\"\n", "which is no layer"},
      {"a header that is not there", "hostdoc/gone.cpp", "#include \"hostdoc/gone.h\"\n", "which is not in the tree"},
      {"a link upwards", "hostdoc/CMakeLists.txt", "zv_layer(zv_hostdoc zv_markup)\n",
       "hostdoc links markup, which is not below it"},
      {"a folder without rank", "platform/linux/fd.cpp", "", "platform/linux holds sources but has no rank"},
  };
  const std::string hostdocLinks = ReadText(root / "hostdoc/CMakeLists.txt");
  for (const Case& c : cases) {
    Write(c.file, c.text);
    const std::vector<std::string> faults = AllFaults(root);
    ASSERT_EQ(faults.size(), 1u) << c.name << Lines(faults);
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.name << Lines(faults);
    if (std::string(c.file) == "hostdoc/CMakeLists.txt") {
      Write(c.file, hostdocLinks);
    } else {
      fs::remove(root / c.file);
    }
  }
  const std::vector<std::string> faults = AllFaults(root);
  EXPECT_TRUE(faults.empty()) << Lines(faults);
}

TEST_F(LayerFixture, PublicAndOwnHeadersAreAllowedEverywhere) {
  Write("platform/fd.cpp", "#include \"zvdocx.h\"\n#include \"winapi.h\"\n#include \"platform/winapi.h\"\n");
  Write("markup/reader.cpp", "#include \"corenames.h\"\n#include \"platform/winapi.h\"\n#include \"zvdocx.h\"\n");
  const std::vector<std::string> faults = AllFaults(root);
  EXPECT_TRUE(faults.empty()) << Lines(faults);
  EXPECT_EQ(ScanIncludes(root).edges.count({"markup", "platform"}), 1u);
}

}  // namespace
