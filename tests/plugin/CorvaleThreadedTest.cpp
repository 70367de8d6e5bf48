#include "CorvaleTestHost.h"
#include "iplug/IPlugConstants.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using corvale_test::CorvaleTestHost;

// The host's audio thread processes with automation while its main thread
// restores states, selects presets, edits parameters and saves. Run under
// ThreadSanitizer, this shows that the parameter, published and bypass roads
// share no unsynchronised data.
TEST(ThreadedCorvale, AutomationAndStateRestoreWhileProcessing) {
    CorvaleTestHost host(48000, 64);
    Corvale& plug = host.plug();
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};

    std::thread audio([&] {
        std::vector<std::vector<double>> in(2, std::vector<double>(64, 0.25));
        std::vector<std::vector<double>> out(2, std::vector<double>(64));
        int block = 0;
        while (!done.load()) {
            const double x = (block % 100) / 100.0;
            const std::vector<iplug::ParamChangePoint> points{{static_cast<std::uint32_t>(block % 8), 0, x},
                                                              {iplug::kBypassParamId, 10, (block / 50) % 2 ? 1.0 : 0.0},
                                                              {iplug::kPresetParamId, 20, x}};
            host.process(in, out, 64, points);
            for (const auto& channel : out)
                for (double v : channel)
                    ASSERT_TRUE(std::isfinite(v));
            ++block;
            blocks.store(block);
        }
    });

    const std::vector<double> a{5, 60, 0.45, 100, 65, 10, 90, 20};
    const std::vector<double> b{45, 180, 8, 130, 30, 20, 120, 30};
    // Until both sides have done enough to overlap many times.
    for (int i = 0; i < 300 || blocks.load() < 500; ++i) {
        EXPECT_TRUE(host.restoreState(corvale_test::makeState(i % 2 ? a : b, static_cast<std::uint32_t>(i % 2))));
        EXPECT_TRUE(plug.ApplyHostEdit(static_cast<std::uint32_t>(i % 8), 0.3));
        EXPECT_TRUE(plug.ApplyHostEdit(iplug::kPresetParamId, (i % 6) / 5.0));
        EXPECT_EQ(host.saveState().size(), 68u);
    }
    done.store(true);
    audio.join();

    // Whatever interleaving happened, the instance's own state restores.
    const std::vector<std::uint8_t> saved = host.saveState();
    EXPECT_TRUE(host.restoreState(saved));
}
