// The library as a host developer adopts it: `cmake --install` of this build into a
// fresh prefix, then a C host built against that prefix alone, once through
// pkg-config and once through the CMake package, run against the installed library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/tools/shell.h"

namespace {

namespace fs = std::filesystem;
using zvtest::Quote;
using zvtest::Shell;

// A std::string, so that literals can be appended with +. It has to be relative: joining an
// absolute path to the prefix with / would drop the prefix.
const std::string kLibDir = ZV_INSTALL_LIBDIR;

// Returns the whole file unchanged, or an empty string if it cannot be opened.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every test installs anew into its own prefix. The assertions in SetUp are fatal, so a failed
// install keeps the test body from running.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(prefix.str().empty());
    const zvtest::Ran ran =
        Shell(Quote(ZV_CMAKE_COMMAND) + " --install " + Quote(ZV_BUILD_DIR) + " --prefix " + Quote(prefix.str()));
    ASSERT_EQ(ran.status, 0) << ran.output;
  }

  fs::path LibDir() const { return prefix.path() / kLibDir; }

  // Runs a host built against the prefix; it must find the installed library.
  void RunHost(const fs::path& host) const {
    // Set in front of a single command, so the variable reaches ldd and the host but not the test
    // process.
    const std::string env = "LD_LIBRARY_PATH=" + Quote(LibDir().string()) + " ";
    // ldd shows which file the loader picks, so a copy of the library elsewhere on the system
    // cannot stand in for the installed one. The name looked for ends in .so.1 because the host
    // records the SONAME, not the name it was linked by.
    const zvtest::Ran linked = Shell(env + "ldd " + Quote(host.string()));
    EXPECT_NE(linked.output.find((LibDir() / "libzvdocx.so.1").string()), std::string::npos) << linked.output;
    const zvtest::Ran ran = Shell(env + Quote(host.string()));
    EXPECT_EQ(ran.status, 0) << ran.output;
    // The host prints the results of VerifyPassword but does not let them decide its exit code, so
    // these lines are what checks them. The line break in each piece keeps "right password 1" from
    // matching a longer number.
    for (const char* line : {"info size 56 version 1800 flags 0x002000FF\n", "right password 1\n",
                             "wrong password 0\n", "freed\n"}) {
      EXPECT_NE(ran.output.find(line), std::string::npos) << line << "in:\n" << ran.output;
    }
  }

  // Kept apart from work, so that build output never shows up in the listing of installed files.
  zvtest::TempDir prefix;
  zvtest::TempDir work;
};

TEST_F(Install, PlacesOnlyWhatAHostNeeds) {
  std::set<std::string> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix.path())) {
    // is_directory follows links, so a link to a directory would pass for one; the second test
    // keeps it in the listing. Plain directories are left out, which means an empty one goes
    // unnoticed.
    if (entry.is_directory() && !entry.is_symlink()) continue;
    found.insert(entry.path().lexically_relative(prefix.path()).string());
  }
  const std::string cmakeDir = kLibDir + "/cmake/zvdocx/";
  // The comparison is exact in both directions: a missing file and an extra one both fail. The
  // version and the build configuration are string literals from the build, joined to their
  // neighbours by the compiler.
  const std::set<std::string> expected = {
      std::string(ZV_INSTALL_BINDIR) + "/zvdocx",
      std::string(ZV_INSTALL_INCLUDEDIR) + "/zvdocx.h",
      kLibDir + "/libzvdocx.so",
      kLibDir + "/libzvdocx.so.1",
      kLibDir + "/libzvdocx.so." ZV_PROJECT_VERSION,
      kLibDir + "/pkgconfig/zvdocx.pc",
      cmakeDir + "zvdocxConfig.cmake",
      cmakeDir + "zvdocxConfigVersion.cmake",
      cmakeDir + "zvdocxTargets.cmake",
      cmakeDir + "zvdocxTargets-" ZV_BUILD_CONFIG ".cmake",
  };
  EXPECT_EQ(found, expected);

  // The development link and the SONAME link lead to the one real file.
  EXPECT_EQ(fs::read_symlink(LibDir() / "libzvdocx.so"), "libzvdocx.so.1");
  // read_symlink returns the stored target, so the links must hold bare file names, not absolute
  // paths.
  EXPECT_EQ(fs::read_symlink(LibDir() / "libzvdocx.so.1"), "libzvdocx.so." ZV_PROJECT_VERSION);
  // symlink_status does not follow links, so a link under this name would fail.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(LibDir() / "libzvdocx.so." ZV_PROJECT_VERSION)));

  // Nothing installed points back into the source or the build tree, and the CMake
  // package names no layer: a host links the one library.
  for (const std::string& file : found) {
    if (file.find(".cmake") == std::string::npos && file.find(".pc") == std::string::npos) continue;
    const std::string text = ReadText(prefix.path() / file);
    EXPECT_EQ(text.find(ZV_SOURCE_DIR), std::string::npos) << file;
    EXPECT_EQ(text.find(ZV_BUILD_DIR), std::string::npos) << file;
    // The layer targets are named with this prefix, such as zv_platform. The search is
    // case-sensitive and "zvdocx" does not contain it.
    EXPECT_EQ(text.find("zv_"), std::string::npos) << file;
  }
}

TEST_F(Install, LibraryCarriesTheMajorVersionAsItsSoname) {
  if (!zvtest::HaveCommand("readelf")) GTEST_SKIP() << "readelf is missing";
  const zvtest::Ran ran = Shell("readelf -dW " + Quote((LibDir() / "libzvdocx.so." ZV_PROJECT_VERSION).string()));
  ASSERT_EQ(ran.status, 0) << ran.output;
  EXPECT_NE(ran.output.find("Library soname: [libzvdocx.so.1]"), std::string::npos) << ran.output;
}

TEST_F(Install, HostBuildsThroughPkgConfig) {
  if (!zvtest::HaveCommand("pkg-config")) GTEST_SKIP() << "pkg-config is missing";
  if (!zvtest::HaveCommand(ZV_C_COMPILER)) GTEST_SKIP() << ZV_C_COMPILER " is missing";
  // Used for the queries and again inside the compile command, so all of them read the same
  // installed .pc file.
  const std::string pkgConfig = "PKG_CONFIG_PATH=" + Quote((LibDir() / "pkgconfig").string()) + " pkg-config";
  const zvtest::Ran flags = Shell(pkgConfig + " --cflags --libs zvdocx");
  ASSERT_EQ(flags.status, 0) << flags.output;
  // Absolute paths into the prefix the install was given.
  EXPECT_NE(flags.output.find("-I" + (prefix.path() / ZV_INSTALL_INCLUDEDIR).string() + " "), std::string::npos)
      << flags.output;
  EXPECT_NE(flags.output.find("-L" + LibDir().string() + " -lzvdocx"), std::string::npos) << flags.output;
  const zvtest::Ran version = Shell(pkgConfig + " --modversion zvdocx");
  EXPECT_EQ(version.output, ZV_PROJECT_VERSION "\n");

  const fs::path host = work.path() / "host";
  // With -std=c99 and -Werror the installed header must compile as C99 without a warning. The $( )
  // stays unquoted so that the shell splits the flags into words, and it comes after the source
  // file, since a linker may drop a library named before the code that needs it.
  const zvtest::Ran built = Shell(Quote(ZV_C_COMPILER) + " " ZV_HOST_FLAGS " -std=c99 -Wall -Wextra -Werror -o " +
                                Quote(host.string()) + " " + Quote(ZV_SOURCE_DIR "/tests/tools/host/host.c") +
                                " $(" + pkgConfig + " --cflags --libs zvdocx)");
  ASSERT_EQ(built.status, 0) << built.output;
  RunHost(host);
}

TEST_F(Install, HostBuildsThroughTheCMakePackage) {
  if (!zvtest::HaveCommand(ZV_C_COMPILER)) GTEST_SKIP() << ZV_C_COMPILER " is missing";
  const fs::path build = work.path() / "build";
  const std::string cmake = Quote(ZV_CMAKE_COMMAND);
  // ZV_HOST_FLAGS goes to compiling and linking alike, as the single compiler call of the
  // pkg-config test does. Here it is quoted, because each -D value must stay one argument.
  const zvtest::Ran configured =
      Shell(cmake + " -S " + Quote(ZV_SOURCE_DIR "/tests/tools/host") + " -B " + Quote(build.string()) + " -G " +
          Quote(ZV_CMAKE_GENERATOR) + " -DCMAKE_C_COMPILER=" + Quote(ZV_C_COMPILER) +
          " -DCMAKE_C_FLAGS=" + Quote(ZV_HOST_FLAGS) + " -DCMAKE_EXE_LINKER_FLAGS=" + Quote(ZV_HOST_FLAGS) +
          " -DCMAKE_PREFIX_PATH=" + Quote(prefix.str()));
  ASSERT_EQ(configured.status, 0) << configured.output;
  // The package was found in the prefix, not anywhere else.
  EXPECT_NE(ReadText(build / "CMakeCache.txt").find("zvdocx_DIR:PATH=" + (LibDir() / "cmake/zvdocx").string()),
            std::string::npos);
  const zvtest::Ran built = Shell(cmake + " --build " + Quote(build.string()));
  ASSERT_EQ(built.status, 0) << built.output;
  // The same checks as for the pkg-config host, so both ways of adoption must lead to the same
  // library and output.
  RunHost(build / "host");
}

}  // namespace
