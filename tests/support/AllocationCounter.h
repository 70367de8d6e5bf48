#pragma once

#include <cstddef>

namespace tarnwick::test {

// Counts the global allocations (operator new in every form, and the matching
// deletes) made on the calling thread while an instance is alive. The test
// executables replace the global operator new/delete for this; allocations on
// other threads are not counted.
//
//     AllocationCounter allocations;
//     engine.processInternal(...);
//     EXPECT_EQ(allocations.allocations(), 0u);
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t allocations() const;
    std::size_t deallocations() const;

private:
    std::size_t allocationsAtStart;
    std::size_t deallocationsAtStart;
    bool wasArmed;
};

// Fault injection: while an instance is alive, the calling thread's allocation
// number `allocationsBeforeFailure` (counting from 0) throws std::bad_alloc,
// once. Reaches code in plug-in modules loaded with dlopen too, since their
// operator new resolves to the test executable's.
class AllocationFailure {
public:
    explicit AllocationFailure(std::size_t allocationsBeforeFailure);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    bool triggered() const;
};

}  // namespace tarnwick::test
