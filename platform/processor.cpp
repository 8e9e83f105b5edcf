// The processor's features, asked of the C library or of the processor
// itself.
#include "platform/processor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
// The C library's answers; clang's C++ does not take that header's C99
// _Bool, so a clang build asks the processor itself.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>
#endif
#endif

// The C library asks the processor at start-up and answers from memory
// (CPU_FEATURE_ACTIVE); without it, one CPUID at the first use. The
// compiler's own probe of every feature would run at each start of the
// program, a dozen CPUIDs, each a trip to the hypervisor on a virtual
// machine.
bool processor_folds_carryless() {
#if !defined(__x86_64__) && !defined(__i386__)
    return false;
#elif defined(CPU_FEATURE_ACTIVE)
    return CPU_FEATURE_ACTIVE(PCLMULQDQ) && CPU_FEATURE_ACTIVE(SSE2);
#else
    static const bool folds = [] {
        unsigned eax, ebx, ecx, edx;
        return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_PCLMUL) != 0 && (edx & bit_SSE2) != 0;
    }();
    return folds;
#endif
}
