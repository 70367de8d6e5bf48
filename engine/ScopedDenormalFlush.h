#pragma once

#include <xmmintrin.h>

// Sets flush-to-zero (MXCSR bit 15) and denormals-are-zero (bit 6) for the
// scope and restores the caller's control word on every way out. Without it
// the reverb's feedback network decays into subnormal numbers that never reach
// zero and run on the processor's slow path. The engine's tests and benchmark
// run under this same guard, which is why it lives with the engine.
class ScopedDenormalFlush {
public:
    static constexpr unsigned int kFlushDenormalsMask = 0x8040u;

    ScopedDenormalFlush() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | kFlushDenormalsMask); }
    ~ScopedDenormalFlush() { _mm_setcsr(mSaved); }
    ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
    ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

private:
    unsigned int mSaved;
};
