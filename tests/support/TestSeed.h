#pragma once

#include <cstdint>
#include <random>

namespace tarnwick::test {

// The seed of the randomised tests: a fixed default, overridden by the
// environment variable TARNWICK_TEST_SEED. Show it with SCOPED_TRACE so a
// failure can be reproduced.
std::uint64_t testSeed();

// A double made from raw random bits within [lo, hi): std::uniform_real_distribution
// gives different sequences in different standard libraries.
double uniformFromBits(std::mt19937_64& rng, double lo, double hi);

}  // namespace tarnwick::test
