#include "EngineTestSupport.h"

#include "engine/ScopedDenormalFlush.h"

#include <gtest/gtest.h>

namespace corvale::test {
namespace {

// Ten minutes of audio at the lowest rate, in short randomly sized blocks, and
// a stretch at the highest rate: long enough for the slow modulators to wander
// through their whole range many times while every parameter is thrown around.
TEST(CorvaleEngineEndurance, TenMinutesOfHostileAutomation) {
    const ScopedDenormalFlush ftz;
    runHostileAutomation(8000, 600, tarnwick::test::testSeed());
    runHostileAutomation(384000, 5, tarnwick::test::testSeed() + 1);
}

}  // namespace
}  // namespace corvale::test
