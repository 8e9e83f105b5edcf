// What the processor offers beyond the instructions every build may use,
// for the fast paths that ask before they take them.
#pragma once

// True when the processor multiplies without carries (x86 PCLMULQDQ) and
// has the SSE2 registers those products are folded in: the CRC-16 folding
// may run. Always false on other processors.
bool processor_folds_carryless();
