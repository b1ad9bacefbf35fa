#include "platform/vector_state.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define DXR_X86_64_AVX_CHECKED 1
#endif

namespace platform {

namespace {

bool g_clearing = true;
thread_local unsigned long t_requests = 0;

#ifdef DXR_X86_64_AVX_CHECKED
// Compiled for AVX, so run only once the CPU is known to have it.
__attribute__((target("avx"))) void ZeroUpperHalves() { _mm256_zeroupper(); }
#endif

}  // namespace

bool ClearUpperVectorState() {
  if (g_clearing) ++t_requests;
#ifdef DXR_X86_64_AVX_CHECKED
  // True only where the CPU has AVX and the system saves its registers.
  static const bool hasAvx = __builtin_cpu_supports("avx");
  if (g_clearing && hasAvx) {
    ZeroUpperHalves();
    return true;
  }
#endif
  return false;
}

void SetUpperVectorStateClearing(bool enabled) { g_clearing = enabled; }

unsigned long UpperVectorStateClearRequests() { return t_requests; }

}  // namespace platform
