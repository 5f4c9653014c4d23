// The export's oracle scripts run from a test: their rate lines by column and census
// lines kept, the notes that explain a rate shown, and each FAIL line a test failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tests/export/exportfixtures.h"

namespace efx {

struct Rate {
  unsigned compared = 0, matched = 0, known = 0, faults = 0;
};

struct OracleRun {
  int status = -1;
  std::string out;
  std::map<std::string, Rate> rates;
  std::vector<std::string> census;
  std::vector<std::string> lines;  // the whole output, without the line ends
  bool docxSkipped = false;        // python3-docx is not installed
};

inline bool HavePython() { return std::system((PythonCommand() + " -c '' 2>/dev/null").c_str()) == 0; }

// The script beside the export's tests with its operands, already quoted.
inline OracleRun RunExportOracle(const std::string& script, const std::string& operands) {
  OracleRun run;
  run.out = RunCommand(PythonCommand() + " " + ShellQuote(std::string(ZV_SOURCE_DIR "/tests/export/") + script) +
                           " " + operands,
                       run.status);
  size_t from = 0;
  for (size_t to; (to = run.out.find('\n', from)) != std::string::npos; from = to + 1) {
    const std::string line = run.out.substr(from, to - from);
    run.lines.push_back(line);
    char column[16] = {};
    Rate r;
    if (line.rfind("FAIL ", 0) == 0) {
      ADD_FAILURE() << line;
    } else if (std::sscanf(line.c_str(), "rate %15s compared %u matched %u known %u faults %u", column, &r.compared,
                           &r.matched, &r.known, &r.faults) == 5) {
      run.rates[column] = r;
      std::cout << line << "\n";
    } else if (line.rfind("census ", 0) == 0) {
      run.census.push_back(line);
      std::cout << line << "\n";
    } else if (line.rfind("docx skipped", 0) == 0) {
      run.docxSkipped = true;
      std::cout << line << "\n";
    } else if (line.rfind("KNOWN ", 0) == 0 || line.rfind("known ", 0) == 0 || line.rfind("NOTE ", 0) == 0 ||
               line.find(" skipped") != std::string::npos) {
      std::cout << line << "\n";
    }
  }
  return run;
}

// Each column named has its rate line, no faults, and every comparison matched or known.
inline void ExpectColumnsHold(const OracleRun& run, std::initializer_list<const char*> columns) {
  for (const char* column : columns) {
    SCOPED_TRACE(column);
    ASSERT_EQ(run.rates.count(column), 1u) << "no rate in:\n" << run.out;
    const Rate r = run.rates.at(column);
    EXPECT_EQ(r.faults, 0u);
    EXPECT_EQ(r.matched + r.known, r.compared);
  }
}

// Each column's counts as properties of the running test, for the results file.
inline void RecordRates(const OracleRun& run) {
  for (const auto& [column, r] : run.rates) {
    ::testing::Test::RecordProperty(column + "_compared", static_cast<int>(r.compared));
    ::testing::Test::RecordProperty(column + "_matched", static_cast<int>(r.matched));
    ::testing::Test::RecordProperty(column + "_known", static_cast<int>(r.known));
  }
}

}  // namespace efx
