// Locating the host section list after the document record: its count is read within
// the document, and a record that overruns the document leaves no list to find.
#include <gtest/gtest.h>

#include "tests/export/exportfixtures.h"

namespace {

using namespace efx;

TEST(ExportSectionList, TheCountAfterTheRecordIsReadWithinTheDocument) {
  fx::DocLayout d;
  d.blocks = {fx::MakeBlock(fx::SimpleBlock(u"x"))};
  const Bytes whole = fx::MakeDoc(d);  // the record, then a count of 0
  ExpectValidHostDocument(whole);
  fx::DocLayout overrun = d;
  overrun.docData = W().U32(0xFFFF).b;  // claims more than the document holds
  struct Case {
    const char* name;
    Bytes doc;
    u16 code;
  };
  const Case cases[] = {
      {"record and count", whole, 0},
      {"count missing", Bytes(whole.begin(), whole.end() - 2), 1},
      {"half a count", Bytes(whole.begin(), whole.end() - 1), 1},
      {"record beyond the document: no list", fx::MakeDoc(overrun), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportToMemory(c.doc).code, c.code) << c.name;
}

}  // namespace
