// ZV_Import: the host's call to turn a DOCX package into a host document.
#include "import/entry.h"

#include "foundation/entry.h"
#include "platform/bytes.h"
#include "zvdocx.h"

namespace qo {

namespace {

// The object as the entry destroys it; only a test hook makes the destruction fail.
struct ImportRun {
  std::unique_ptr<CImport> object;
  u32 failOnDestroy = 0;
  ~ImportRun() noexcept(false) {
    object.reset();
    if (failOnDestroy != 0) ThrowFilterError(failOnDestroy);
  }
};

}  // namespace

u16 RunImport(HGLOBAL package, HANDLE file, const void* bytes, u64* versionAndResult, u8* settings, void* reserved,
              const ImportHooks* hooks) {
  if (versionAndResult == nullptr) return kResultBadInput;
  ImportHandover handover;
  const u16 result = RunConversion(
      [&] {
        auto* run = new ImportRun;
        run->object = std::make_unique<CImport>(package, file, bytes, versionAndResult, settings, reserved);
        run->object->handover = &handover;
        if (hooks) run->object->hooks = *hooks;
        return run;
      },
      [](ImportRun& run) {
        run.object->Import();
        run.failOnDestroy = run.object->hooks.failOnDestroy;
      });
  if (result != kResultOk) {
    // Nothing of a failed call stays with the caller.
    if (handover.document) {
      GlobalFree(handover.document);
      *versionAndResult = 0;
    }
    for (u32 i = 0; i < handover.resultCount; ++i) {
      GlobalFree(handover.results[i].block);
      if (settings) StoreU64(settings + handover.results[i].offset, 0);
    }
  }
  return result;
}

}  // namespace qo

extern "C" ZV_API uint16_t ZV_Import(ZV_HGLOBAL package, ZV_HANDLE file, const void* bytes, uint64_t* versionAndResult,
                                     FilterSettings* settings, void* reserved) {
  return qo::RunImport(package, file, bytes, versionAndResult, reinterpret_cast<u8*>(settings), reserved, nullptr);
}
