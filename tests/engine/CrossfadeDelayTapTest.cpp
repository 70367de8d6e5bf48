/*
 * Tests CrossfadeDelayTap: configure sets the delay range, the starting delay and the fade length;
 * requestDelay asks for a new delay; and each nextWeights call advances one sample, returning two
 * delays and the weights that blend them. A request made during a fade waits until that fade ends,
 * and a refused argument leaves every field as it was.
 */
#include "engine/CrossfadeDelayTap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace corvale {
namespace {

using Weights = CrossfadeDelayTap::Weights;

void expectWeights(const Weights& w, double from, double to, double fromWeight, double toWeight) {
    EXPECT_EQ(w.fromDelay, from);
    EXPECT_EQ(w.toDelay, to);
    EXPECT_EQ(w.fromWeight, fromWeight);
    EXPECT_EQ(w.toWeight, toWeight);
}

// Compares every field, so any change from a refused call is caught.
bool sameState(const CrossfadeDelayTap& a, const CrossfadeDelayTap& b) {
    return a.minDelay == b.minDelay && a.maxDelay == b.maxDelay && a.initialDelay == b.initialDelay &&
        a.currentDelay == b.currentDelay && a.fromDelay == b.fromDelay && a.toDelay == b.toDelay &&
        a.pendingDelay == b.pendingDelay && a.crossfadeLength == b.crossfadeLength &&
        a.activeLength == b.activeLength && a.crossfadePosition == b.crossfadePosition &&
        a.configured == b.configured && a.crossfading == b.crossfading && a.pending == b.pending;
}

// Until configured, requests and resets are ignored and the tap reads delay 0 with full weight.
TEST(CrossfadeDelayTap, UnconfiguredReadsDelayZero) {
    CrossfadeDelayTap tap;
    tap.requestDelay(5);
    tap.reset(5);
    for (int i = 0; i < 3; ++i)
        expectWeights(tap.nextWeights(), 0, 0, 1, 0);
}

// toWeight is position / (length − 1): with length 2 the fade is one sample at 0 and one at 1, and
// the next call reports the new delay alone.
TEST(CrossfadeDelayTap, ShortestCrossfadeCoversTwoSamples) {
    CrossfadeDelayTap tap;
    ASSERT_TRUE(tap.configure(100, 10, 2));
    expectWeights(tap.nextWeights(), 10, 10, 1, 0);
    tap.requestDelay(40);
    expectWeights(tap.nextWeights(), 10, 40, 1, 0);
    expectWeights(tap.nextWeights(), 10, 40, 0, 1);
    expectWeights(tap.nextWeights(), 40, 40, 1, 0);
}

TEST(CrossfadeDelayTap, WeightsRampLinearlyOverTheLength) {
    CrossfadeDelayTap tap;
    ASSERT_TRUE(tap.configure(100, 0, 5));
    tap.requestDelay(8);
    // Length 5 gives steps of 1/4.
    const double expected[] = {0, 0.25, 0.5, 0.75, 1};
    for (double toWeight : expected)
        expectWeights(tap.nextWeights(), 0, 8, 1 - toWeight, toWeight);
    expectWeights(tap.nextWeights(), 8, 8, 1, 0);
}

TEST(CrossfadeDelayTap, OnlyTheLastRequestWaitsAndStartsFromWhereTheFadeEnded) {
    CrossfadeDelayTap tap;
    ASSERT_TRUE(tap.configure(100, 10, 3));
    tap.requestDelay(20);
    tap.nextWeights();
    tap.requestDelay(30);
    tap.requestDelay(40);
    tap.requestDelay(50);
    // Only the last request, 50, is kept; the next fade starts from 20, where the running fade
    // ended.
    expectWeights(tap.nextWeights(), 10, 20, 0.5, 0.5);
    expectWeights(tap.nextWeights(), 10, 20, 0, 1);  // the running fade's last sample
    EXPECT_TRUE(tap.pending);
    expectWeights(tap.nextWeights(), 20, 50, 1, 0);
    expectWeights(tap.nextWeights(), 20, 50, 0.5, 0.5);
    expectWeights(tap.nextWeights(), 20, 50, 0, 1);
    expectWeights(tap.nextWeights(), 50, 50, 1, 0);
}

TEST(CrossfadeDelayTap, RequestsForTheCurrentDestinationCancelTheWaitingOne) {
    {
        SCOPED_TRACE("during a fade, asking for its target");
        CrossfadeDelayTap tap;
        ASSERT_TRUE(tap.configure(100, 10, 2));
        tap.requestDelay(20);
        tap.requestDelay(30);
        // Asking again for the running fade's target drops the waiting 30.
        tap.requestDelay(20);
        tap.nextWeights();
        tap.nextWeights();
        expectWeights(tap.nextWeights(), 20, 20, 1, 0);
    }
    {
        SCOPED_TRACE("idle with a waiting request, asking for the current delay");
        CrossfadeDelayTap tap;
        ASSERT_TRUE(tap.configure(100, 10, 2));
        tap.requestDelay(20);
        tap.requestDelay(30);
        tap.nextWeights();
        tap.nextWeights();
        ASSERT_TRUE(tap.pending && !tap.crossfading);
        tap.requestDelay(20);
        expectWeights(tap.nextWeights(), 20, 20, 1, 0);
    }
}

// Delays above the maximum of 100, negative, NaN or infinite are ignored by both requestDelay and
// reset.
TEST(CrossfadeDelayTap, OutOfRangeRequestsAndResetsChangeNothing) {
    CrossfadeDelayTap tap;
    ASSERT_TRUE(tap.configure(100, 10, 4));
    tap.requestDelay(20);
    tap.nextWeights();
    const CrossfadeDelayTap before = tap;
    for (double bad :
         {100.5, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        tap.requestDelay(bad);
        tap.reset(bad);
        EXPECT_TRUE(sameState(tap, before));
    }
    tap.reset(100);  // the top of the range is accepted and stops the fade at once
    expectWeights(tap.nextWeights(), 100, 100, 1, 0);
}

TEST(CrossfadeDelayTap, ConfigureRefusesBadArgumentsAndKeepsTheTap) {
    struct Case {
        double maxDelay, initialDelay;
        std::uint64_t length;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CrossfadeDelayTap tap;
    ASSERT_TRUE(tap.configure(100, 10, 4));
    tap.requestDelay(30);
    tap.nextWeights();
    const CrossfadeDelayTap before = tap;
    // Lengths below 2, bad maximum or initial delays, and an initial delay above the maximum are
    // refused.
    for (const Case c : {Case{50, 10, 1}, Case{-1, 0, 4}, Case{nan, 0, 4}, Case{inf, 0, 4}, Case{50, 60, 4},
                         Case{50, nan, 4}, Case{50, -1, 4}, Case{50, 10, (std::uint64_t{1} << 53) + 2}}) {
        SCOPED_TRACE(testing::Message() << c.maxDelay << " " << c.initialDelay << " " << c.length);
        EXPECT_FALSE(tap.configure(c.maxDelay, c.initialDelay, c.length));
        EXPECT_TRUE(sameState(tap, before));
    }
    // The largest accepted length is 2^53 + 1; 2^53 + 2 is refused above. A maximum of 0 with
    // initial -0.0 is accepted.
    EXPECT_TRUE(tap.configure(0, -0.0, (std::uint64_t{1} << 53) + 1));
}

}  // namespace
}  // namespace corvale
