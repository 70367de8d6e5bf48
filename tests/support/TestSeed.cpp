/*
 * Supplies the seed for the randomised tests, from the environment or a fixed default, and turns
 * raw generator output into doubles that do not depend on a standard library's distributions.
 */
#include "support/TestSeed.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace tarnwick::test {

std::uint64_t testSeed() {
    constexpr std::uint64_t defaultSeed = 0x5eed'c0de'2026ull;
    const char* text = std::getenv("TARNWICK_TEST_SEED");
    if (text == nullptr)
        return defaultSeed;
    std::uint64_t seed = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, seed);
    // The whole string must parse as an unsigned decimal, so empty text, a minus sign, overflow or
    // trailing text such as "12x" all give the default.
    return (ec == std::errc() && ptr == end) ? seed : defaultSeed;
}

double uniformFromBits(std::mt19937_64& rng, double lo, double hi) {
    // 53 random bits give a double in [0, 1) exactly.
    const double unit = static_cast<double>(rng() >> 11) * 0x1.0p-53;
    return lo + (hi - lo) * unit;
}

}  // namespace tarnwick::test
