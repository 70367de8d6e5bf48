#pragma once

#include <xmmintrin.h>

namespace tarnwick::test {

// Sets flush-to-zero and denormals-are-zero (MXCSR bits 15 and 6) for the
// scope, as the plug-in does for each audio block, and restores the caller's
// MXCSR afterwards.
class ScopedFlushDenormals {
public:
    ScopedFlushDenormals() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr(saved); }
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
    unsigned int saved;
};

} // namespace tarnwick::test
