// The one wrapper both conversion entries run their object in, so that ZV_Import and
// ZV_Export map failures alike: create, run and destroy, each guarded, the first
// failure deciding the 16-bit result.
#pragma once

#include "foundation/errors.h"
#include "foundation/module.h"

namespace qo {

// make() returns an owning raw pointer (allocated with new); run(object) runs the
// driver. The object's destructor may be noexcept(false): its failure is mapped too.
template <typename MakeFn, typename RunFn>
u16 RunConversion(MakeFn make, RunFn run) noexcept {
  [[maybe_unused]] StructuredExceptionGuard translator;
  const bool comInitialised = ComInitialize();
  u32 result = kResultOk;
  if (!HasHeap()) {
    result = kResultGeneralError;
  } else {
    decltype(make()) object = nullptr;
    try {
      object = make();
    } catch (...) {
      result = MapCurrentException();
    }
    if (result == kResultOk && object != nullptr) {
      try {
        run(*object);
      } catch (...) {
        result = MapCurrentException();
        try {
          delete object;  // destroyed while the failure passes; the first failure stands
        } catch (...) {
        }
        object = nullptr;
      }
      if (object != nullptr) {
        try {
          delete object;
        } catch (...) {
          result = MapCurrentException();
        }
      }
    }
  }
  if (comInitialised) ComUninitialize();
  return static_cast<u16>(result);
}

}  // namespace qo
