// The round trip as a host runs it, through the command: a DOCX package exported with
// the import's results handed over (`zvdocx export IN.docx OUT.docx`), and the result
// blocks an import hands out (`zvdocx import --results`).
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/export/exportfixtures.h"

namespace efx {

// A scratch folder removed with its files.
struct Scratch {
  Scratch() {
    if (!mkdtemp(dir)) dir[0] = 0;
  }
  ~Scratch() {
    std::error_code ignored;
    if (dir[0]) std::filesystem::remove_all(dir, ignored);
  }
  std::string Put(const std::string& name, const std::string& bytes) const {
    const std::string path = std::string(dir) + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  char dir[32] = "/tmp/zv_roundtrip_XXXXXX";
};

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The package written by `zvdocx export` of a DOCX package, through the checker; empty
// when the command failed, with what it said in why. The host document the import
// makes on the way passes the verifier (`zvdocx dump` of the package).
inline Bytes ExportPackageWithTool(const std::string& package, std::string* why = nullptr) {
  Scratch s;
  const std::string in = s.Put("in.docx", package), out = std::string(s.dir) + "/out.docx";
  int status = 0;
  const std::string tool = ZV_TOOL_PATH;
  const std::string dumped = RunCommand(tool + " dump " + ShellQuote(in), status);
  EXPECT_EQ(status, 0) << "the verifier refuses the imported host document:\n" << dumped;
  const std::string said = RunCommand(tool + " export " + ShellQuote(in) + " " + ShellQuote(out), status);
  if (why) *why = said;
  if (status != 0) return {};
  const std::string bytes = ReadWhole(out);
  const Bytes written(bytes.begin(), bytes.end());
  ExpectSoundPackage(written);
  return written;
}

// The texts of an import's result lines ("result NAME... TEXT"): by the words before
// the text ("permission", "protection flags", "title", "property creator", ...), the
// text unquoted. The host document the import writes passes the verifier.
inline std::map<std::string, std::string> ImportResultsWithTool(const Bytes& package) {
  Scratch s;
  const std::string in = s.Put("in.docx", std::string(package.begin(), package.end()));
  const std::string host = std::string(s.dir) + "/out.host";
  int status = 0;
  const std::string said =
      RunCommand(std::string(ZV_TOOL_PATH) + " import --results " + ShellQuote(in) + " " + ShellQuote(host), status);
  EXPECT_EQ(status, 0) << said;
  const std::string doc = ReadWhole(host);
  ExpectValidHostDocument(Bytes(doc.begin(), doc.end()));
  std::map<std::string, std::string> out;
  size_t from = 0;
  for (size_t to; (to = said.find('\n', from)) != std::string::npos; from = to + 1) {
    const std::string line = said.substr(from, to - from);
    if (line.rfind("result ", 0) != 0) continue;
    const size_t quote = line.find('"');
    std::string key = line.substr(7, quote == std::string::npos ? std::string::npos : quote - 8);
    std::string value;
    if (quote == std::string::npos) {
      // "protection flags 0xHEX": the number is the value.
      const size_t space = key.rfind(' ');
      value = key.substr(space + 1);
      key = key.substr(0, space);
    } else {
      for (size_t i = quote + 1; i + 1 < line.size(); ++i) {
        if (line[i] == '\\' && i + 2 < line.size()) {
          const char e = line[++i];
          value += e == 't' ? '\t' : e == 'n' ? '\n' : e;
        } else {
          value += line[i];
        }
      }
    }
    out[key] = value;
  }
  return out;
}

// An ASCII text as UTF-16.
inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace efx
