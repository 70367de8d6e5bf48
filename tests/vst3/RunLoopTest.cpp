// The tools' run loop (vst3host::RunLoop), without a plug-in.

#include "vst3host/HostObjects.h"

#include <gtest/gtest.h>

namespace {

using namespace Steinberg;

struct CountingTimer final : vst3host::HostObject<Linux::ITimerHandler> {
    int calls = 0;
    void onTimer() override { ++calls; }
};

// Each wait lasts until the timer is due, not a fraction of a millisecond
// short of it: a loop that rounds the wait down wakes early, finds nothing
// due and spins on zero-length polls. poll sleeps at least as long as asked,
// so the check holds however slow the machine.
TEST(RunLoop, EachWaitEndsWithTheTimerDue) {
    vst3host::RunLoop loop;
    CountingTimer timer;
    ASSERT_EQ(loop.registerTimer(&timer, 20), kResultOk);
    for (int i = 1; i <= 5; ++i) {
        loop.Iterate(1000);
        EXPECT_EQ(timer.calls, i);
    }
    EXPECT_EQ(loop.unregisterTimer(&timer), kResultOk);
}

}  // namespace
