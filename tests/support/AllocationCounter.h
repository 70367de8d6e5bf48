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

} // namespace tarnwick::test
