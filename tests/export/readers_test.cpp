// The written package against the structural checker and two independent readers:
// python3-docx and pandoc open it with the same text. A reader that is not installed
// skips its check.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/export/exportfixtures.h"

namespace {

using namespace efx;

std::string Shell(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  *status = pclose(p);
  return out;
}

// A python3 that can import docx, or empty.
std::string PythonWithDocx() {
  for (const char* py : {"/usr/bin/python3", "python3"}) {
    int status = -1;
    Shell(std::string(py) + " -c 'import docx' 2>/dev/null", &status);
    if (status == 0) return py;
  }
  return {};
}

std::string WriteTemp(const Bytes& b) {
  char path[] = "/tmp/zv_readers_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  const ssize_t put = write(fd, b.data(), b.size());
  close(fd);
  if (put != static_cast<ssize_t>(b.size())) return {};
  return path;
}

// The package of the one-block document, written to memory and to a file.
std::vector<Bytes> HelloPackages() {
  const Bytes doc = SkeletonDoc();
  ExpectValidHostDocument(doc);
  std::vector<Bytes> out;
  out.push_back(ExportToMemory(doc).package);
  char path[] = "/tmp/zv_readers_fd_XXXXXX";
  const int fd = mkstemp(path);
  ZV_HGLOBAL h = ToGlobal(doc);
  u32 size = 0;
  EXPECT_EQ(ZV_Export(h, fd, nullptr, nullptr, &size), 0);
  ZV_GlobalFree(h);
  Bytes file(size);
  EXPECT_EQ(pread(fd, file.data(), size, 0), static_cast<ssize_t>(size));
  close(fd);
  unlink(path);
  ExpectSoundPackage(file);
  out.push_back(file);
  return out;
}

TEST(ExportReaders, TheStructuralCheckerAcceptsThePackage) {
  for (const Bytes& package : HelloPackages()) {
    const std::string path = WriteTemp(package);
    int status = -1;
    const std::string out =
        Shell("python3 " ZV_SOURCE_DIR "/tests/export/check_package.py " + path + " 2>&1", &status);
    unlink(path.c_str());
    EXPECT_EQ(status, 0) << out;
  }
}

TEST(ExportReaders, PythonDocxReadsTheText) {
  const std::string py = PythonWithDocx();
  if (py.empty()) GTEST_SKIP() << "python3-docx is not installed";
  for (const Bytes& package : HelloPackages()) {
    const std::string path = WriteTemp(package);
    int status = -1;
    const std::string out = Shell(py + " -c 'import docx,sys; d=docx.Document(sys.argv[1]); "
                                     "print(\"|\".join(p.text for p in d.paragraphs)); "
                                     "s=d.sections[-1]; print(s.page_width.twips if hasattr(s.page_width, \"twips\") "
                                     "else int(s.page_width/635))' " + path + " 2>&1",
                                &status);
    unlink(path.c_str());
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "Hello world\n12240\n");
  }
}

TEST(ExportReaders, PandocReadsTheText) {
  int status = -1;
  Shell("pandoc --version >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "pandoc is not installed";
  for (const Bytes& package : HelloPackages()) {
    const std::string path = WriteTemp(package);
    const std::string out = Shell("pandoc -f docx -t plain --wrap=none " + path + " 2>&1", &status);
    unlink(path.c_str());
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "Hello world\n");
  }
}

}  // namespace
