/*
 * Replaces every global operator new and delete with versions built on malloc, aligned_alloc and
 * free. While an AllocationCounter is armed they count allocations and deallocations, and while an
 * AllocationFailure is alive they throw std::bad_alloc on one chosen allocation. All of this state
 * is thread_local, so each thread counts and fails on its own.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool armed = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t deallocationCount = 0;
// The largest size_t marks that no failure is scheduled.
constexpr std::size_t kNoFailure = static_cast<std::size_t>(-1);
thread_local std::size_t allocationsUntilFailure = kNoFailure;
thread_local bool failureTriggered = false;

void failIfInjected() {
    if (allocationsUntilFailure == kNoFailure)
        return;
    // The counter drops before each allocation. With 2 set, calls see 2, 1 and then 0, so the
    // third allocation (number 2, counting from 0) throws, and resetting to the sentinel stops any
    // further failures.
    if (allocationsUntilFailure-- == 0) {
        allocationsUntilFailure = kNoFailure;
        failureTriggered = true;
        throw std::bad_alloc();
    }
}

void* allocate(std::size_t size) {
    // Injection runs whether or not a counter is armed, and before counting, so an allocation that
    // throws adds nothing to the count.
    failIfInjected();
    if (armed)
        ++allocationCount;
    // A zero-byte request becomes one byte, so that a null from malloc means the memory ran out.
    if (size == 0)
        size = 1;
    if (void* p = std::malloc(size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    failIfInjected();
    if (armed)
        ++allocationCount;
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc needs the size to be a multiple of the alignment.
    std::size_t rounded = (size + align - 1) / align * align;
    if (rounded == 0)
        rounded = align;
    if (void* p = std::aligned_alloc(align, rounded))
        return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept {
    // Deleting null is not counted.
    if (p == nullptr)
        return;
    if (armed)
        ++deallocationCount;
    std::free(p);
}

}  // namespace

namespace tarnwick::test {

AllocationCounter::AllocationCounter()
    : allocationsAtStart(allocationCount), deallocationsAtStart(deallocationCount), wasArmed(armed) {
    armed = true;
}

AllocationCounter::~AllocationCounter() { armed = wasArmed; }

std::size_t AllocationCounter::allocations() const { return allocationCount - allocationsAtStart; }
std::size_t AllocationCounter::deallocations() const { return deallocationCount - deallocationsAtStart; }

AllocationFailure::AllocationFailure(std::size_t allocationsBeforeFailure) {
    allocationsUntilFailure = allocationsBeforeFailure;
    // Clears the flag left by an earlier injection, so triggered reports only this one.
    failureTriggered = false;
}

AllocationFailure::~AllocationFailure() { allocationsUntilFailure = kNoFailure; }

bool AllocationFailure::triggered() const { return failureTriggered; }

}  // namespace tarnwick::test

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms catch any bad_alloc, injected or real, and return null instead.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}

// Every delete form ignores size and alignment and calls free, which releases memory from both
// malloc and aligned_alloc.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
