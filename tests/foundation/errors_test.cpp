// What the conversion entries return for each kind of failure, and the allocator's
// promises that the rest of the library builds on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "foundation/entry.h"
#include "foundation/errors.h"
#include "foundation/module.h"
#include "platform/com.h"
#include "platform/lasterror.h"

namespace {

// The object that RunConversion creates, runs and destroys in these tests. onRun makes the run
// fail in a chosen way, throwOnDestroy makes the destruction fail.
struct Thrower {
  std::function<void()> onRun;
  bool throwOnDestroy = false;
  // Destructors are noexcept by default, and a throw from one would then end the process before
  // RunConversion could catch it.
  ~Thrower() noexcept(false) {
    if (throwOnDestroy) throw qo::exception(qo::kResultWriteError);
  }
};

u16 Convert(std::function<void()> body, bool throwOnDestroy = false) {
  // The first callable creates the object and the second runs it. The raw pointer is handed over,
  // so RunConversion is the one to delete it. Capturing by reference is fine because both
  // callables are used before Convert returns.
  return qo::RunConversion(
      [&] {
        auto* t = new Thrower;
        t->onRun = body;
        t->throwOnDestroy = throwOnDestroy;
        return t;
      },
      [](Thrower& t) { t.onRun(); });
}

TEST(ConversionEntry, MapsEachFailureToItsResult) {
  struct Case {
    const char* name;
    std::function<void()> body;
    // Filter codes come through unchanged. Running out of memory gives 3, whether it arrives as
    // bad_alloc or as a COM error. The other failures here, down to a thrown int, give 9.
    u16 expected;
  } cases[] = {
      {"nothing", [] {}, 0},
      {"filter code 5", [] { qo::ThrowWriteError(); }, 5},
      {"filter code 10", [] { qo::ThrowVersionTooNew(); }, 10},
      {"structured", [] { throw qo::structured_exception(0xC0000005u, nullptr); }, 9},
      {"bad_alloc", [] { qo::ThrowBadAlloc(); }, 3},
      {"com out of memory", [] { throw qo::com_error(E_OUTOFMEMORY); }, 3},
      {"com failure", [] { throw qo::com_error(E_FAIL); }, 9},
      {"null interface", [] { qo::ThrowNullInterface(); }, 9},
      {"int", [] { throw 42; }, 9},
      {"std::runtime_error", [] { throw std::runtime_error("x"); }, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.body), c.expected) << c.name;
}

TEST(ConversionEntry, DestructorFailuresAreMappedToo) {
  // The run itself succeeds, so the write error from the destructor is what gets reported.
  EXPECT_EQ(Convert([] {}, true), 5);
  // When the driver failed, its failure decides even if destruction fails as well.
  EXPECT_EQ(Convert([] { qo::ThrowCorruptData(); }, true), 2);
}

TEST(ConversionEntry, CreationFailureIsMappedAndNothingRuns) {
  bool ran = false;
  // The return type is spelled out because a body that only throws would be deduced as void.
  const u16 r = qo::RunConversion([]() -> Thrower* { throw std::bad_alloc(); }, [&](Thrower&) { ran = true; });
  EXPECT_EQ(r, 3);
  EXPECT_FALSE(ran);
}

TEST(ConversionEntry, WithoutHeapNothingIsDone) {
  bool ran = false;
  // Takes the heap away for this one call. It is set up again right after it, before the checks,
  // since later code needs it.
  qo::ResetProcessHeap();
  const u16 r = qo::RunConversion([]() -> Thrower* { return nullptr; }, [&](Thrower&) { ran = true; });
  qo::InitProcessHeap();
  EXPECT_EQ(r, 9);
  EXPECT_FALSE(ran);
}

TEST(Errors, HResultsMapToCodes) {
  struct Case {
    HRESULT hr;
    // Out of memory and an existing file have codes of their own, 3 and 1, which win over the
    // default of 4, 9 or 5. E_FAIL and E_INVALIDARG fall back to the default.
    u32 defaultCode, expected;
  } cases[] = {
      {E_OUTOFMEMORY, 4, 3}, {STG_E_INSUFFICIENTMEMORY, 9, 3}, {STG_E_FILEALREADYEXISTS, 5, 1},
      {E_FAIL, 5, 5},        {E_INVALIDARG, 9, 9},              {STG_E_FILENOTFOUND, 1, 1},
  };
  for (const Case& c : cases) {
    try {
      qo::ThrowHResultError(c.hr, c.defaultCode);
      FAIL() << "no throw";
    } catch (const qo::exception& e) {
      EXPECT_EQ(e.code, c.expected) << std::hex << c.hr;
    }
  }
}

TEST(Errors, CarryNoMessage) {
  EXPECT_STREQ(qo::exception(3).what(), "Unknown exception");
  EXPECT_STREQ(qo::structured_exception(0xC00000FDu, nullptr).what(), "Unknown exception");
  const qo::exception copy(qo::exception(7));
  EXPECT_EQ(copy.code, 7u);
}

TEST(LastError, BecomesAnHResult) {
  SetLastError(5);
  // The error number goes into the low 16 bits below 0x8007, so 5 becomes 0x80070005.
  EXPECT_EQ(qo::HResultFromLastError(E_FAIL), static_cast<HRESULT>(0x80070005u));
  SetLastError(0);
  // Without a last error the fallback passed in is returned.
  EXPECT_EQ(qo::HResultFromLastError(E_FAIL), E_FAIL);
  SetLastError(0x80004005u);
  // The value is already a failing HRESULT, so it is passed on as it is and the S_OK fallback is
  // not used.
  EXPECT_EQ(qo::HResultFromLastError(S_OK), E_FAIL);
  EXPECT_EQ(qo::SavedLastError(), 0x80004005u);
}

// Has no constructor and no initialisers, so new leaves the bytes as the allocator gave them. The
// mixed member sizes also create padding.
struct PlainRecord {
  u32 a;
  double b;
  char c[40];
  void* d;
};

// The bytes of a default-initialised record are indeterminate to the compiler, which
// may assume anything of them; the barrier makes it read what the allocator left.
template <typename T>
const u8* AllocatorBytes(T* p) {
  asm volatile("" : : "r"(p) : "memory");
  return reinterpret_cast<const u8*>(p);
}

TEST(Allocator, NewRecordsStartZeroed) {
  // Dirty the heap first, so that a zero record is the allocator's doing.
  for (int i = 0; i < 64; ++i) {
    auto* junk = static_cast<u8*>(::operator new(sizeof(PlainRecord)));
    std::memset(junk, 0xAB, sizeof(PlainRecord));
    ::operator delete(junk);
  }
  for (int i = 0; i < 64; ++i) {
    auto* r = new PlainRecord;  // default-initialised: no constructor zeroes it
    const u8* bytes = AllocatorBytes(r);
    // Goes over the raw bytes and not the members, so the padding must be zero too.
    for (size_t k = 0; k < sizeof(PlainRecord); ++k) ASSERT_EQ(bytes[k], 0) << k;
    delete r;
  }
}

TEST(Allocator, ZeroBytesGiveDistinctBlocks) {
  void* a = ::operator new(0);
  void* b = ::operator new(0);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  ::operator delete(a);
  ::operator delete(b);
  qo::MemFree(nullptr);
}

TEST(Allocator, OverAlignedRecordsKeepTheirAlignment) {
  struct alignas(64) Wide {
    u8 bytes[100];
  };
  // An alignment of 64 is beyond what plain new promises, so this goes through the aligned form of
  // operator new. The size is rounded up from 100 to 128, and all 128 bytes are checked.
  auto* w = new Wide;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 64, 0u);
  const u8* bytes = AllocatorBytes(w);
  for (size_t k = 0; k < sizeof(Wide); ++k) ASSERT_EQ(bytes[k], 0) << k;
  delete w;
}

TEST(Module, SecondAttachResetsBeforeRecording) {
  // Kept so that the module can be attached again under its real handle at the end.
  qo::ModuleState saved = qo::GetModuleState();
  int token = 0;
  SetLastError(77);
  ASSERT_EQ(qo::SaveLastError(), 77u);
  ASSERT_TRUE(qo::InitModuleState(&token));
  EXPECT_EQ(qo::GetModuleState().module, &token);
  // 77 was saved before the second attach, so 0 here shows that the old state was reset.
  EXPECT_EQ(qo::SavedLastError(), 0u);
  EXPECT_TRUE(qo::HasHeap());
  const BOOL detached = qo::ModuleEntry(nullptr, qo::kProcessDetach);
  // Read now, while the module is detached; the value is checked further down.
  const bool heapAfterDetach = qo::HasHeap();
  qo::MemFree(nullptr);  // a free after detach does nothing
  EXPECT_EQ(detached, 1);
  EXPECT_FALSE(heapAfterDetach);
  // The tests that follow need a heap, so the module must not stay detached.
  EXPECT_EQ(qo::ModuleEntry(saved.module, qo::kProcessAttach), 1);
  EXPECT_TRUE(qo::HasHeap());
}

}  // namespace

namespace {

HRESULT ReportOf(std::function<void()> body) {
  try {
    body();
  } catch (...) {
    // Must be called inside the handler, because it looks at the exception being handled.
    return qo::HResultFromCurrentException();
  }
  return S_OK;
}

TEST(Errors, HResultRoutinesReportWhatTheyCaught) {
  SetLastError(0);
  EXPECT_EQ(ReportOf([] { qo::ThrowBadAlloc(); }), E_OUTOFMEMORY);
  EXPECT_EQ(ReportOf([] { qo::ThrowGeneralError(); }), E_FAIL);
  SetLastError(ERROR_ACCESS_DENIED);
  // A thrown int carries no code of its own, so the last error decides: access denied is 5 and
  // becomes 0x80070005.
  EXPECT_EQ(ReportOf([] { throw 1; }), static_cast<HRESULT>(0x80070005u));
  SetLastError(0);
}

}  // namespace
