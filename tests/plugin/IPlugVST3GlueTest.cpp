#include "iplug/IPlugConstants.h"
#include "vst3/IPlugVST3.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// One parameter, stereo in and out.
iplug::Config config() {
    iplug::Config c;
    c.nParams = 1;
    c.channelIOStr = "2-2";
    return c;
}

// A minimal plug-in whose processing writes 0.5 everywhere, so a framework
// pass-through shows as the input instead.
class ConstantPlugin : public iplug::IPlugVST3 {
public:
    explicit ConstantPlugin(bool handlesBypass)
        : iplug::IPlugVST3(iplug::InstanceInfo{}, config()), mHandles(handlesBypass) {
        GetParam(0)->InitDouble("Gain", 1.0, 0.0, 2.0, 0.01);
    }
    bool HandlesHostBypassInternally() const override { return mHandles; }
    void OnHostBypassChanged(bool bypassed) override { announced.push_back(bypassed); }
    void ProcessBlock(double** /*inputs*/, double** outputs, int nFrames) override {
        for (int c = 0; c < NChannelsConnected(iplug::kOutput); ++c)
            for (int i = 0; i < nFrames; ++i)
                outputs[c][i] = 0.5;
    }
    std::vector<bool> announced;

private:
    bool mHandles;
};

// One 64-bit stereo block of 4 frames with the input 0.25, and a bypass point.
double runBlock(ConstantPlugin& plug, double bypassValue) {
    std::vector<double> l(4, 0.25), r(4, 0.25);
    double* io[2] = {l.data(), r.data()};
    const iplug::ParamChangePoint point{iplug::kBypassParamId, 0, bypassValue};
    iplug::ProcessData data;
    data.numSamples = 4;
    data.use64Bit = true;
    data.inputs = {2, nullptr, io};
    data.outputs = {2, nullptr, io};
    data.paramChanges = {&point, 1};
    plug.ProcessHostBlock(data);
    return r[3];
}

}  // namespace

TEST(IPlugVST3Glue, HostBypassIsPassThroughUnlessThePlugInHandlesIt) {
    ConstantPlugin framework(false);
    framework.InitializeForHost("Test");
    framework.ApplyProcessSetup(48000, 64, true);
    EXPECT_EQ(runBlock(framework, 1.0), 0.25);  // the framework copies the input
    EXPECT_EQ(runBlock(framework, 0.0), 0.5);
    EXPECT_TRUE(framework.announced.empty());

    ConstantPlugin own(true);
    own.InitializeForHost("Test");
    own.ApplyProcessSetup(48000, 64, true);
    EXPECT_EQ(runBlock(own, 1.0), 0.5);  // always processed
    EXPECT_EQ(runBlock(own, 1.0), 0.5);
    EXPECT_EQ(runBlock(own, 0.0), 0.5);
    EXPECT_EQ(own.announced, (std::vector<bool>{true, false}));  // once per change
}

namespace {

// Records where its resets run, and can hold a block open until let go.
class ResetRecorder : public iplug::IPlugVST3 {
public:
    ResetRecorder() : iplug::IPlugVST3(iplug::InstanceInfo{}, config()) {}
    void OnReset() override {
        const std::lock_guard lock(mutex);
        events.push_back({"reset", std::this_thread::get_id()});
    }
    void ProcessBlock(double** /*inputs*/, double** /*outputs*/, int /*nFrames*/) override {
        {
            const std::lock_guard lock(mutex);
            events.push_back({"block", std::this_thread::get_id()});
        }
        if (holdNextBlock.exchange(false)) {
            inBlock.count_down();
            release.wait();
        }
    }
    struct Event {
        std::string what;
        std::thread::id thread;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> takeEvents() {
        const std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
    std::atomic<bool> holdNextBlock{false};
    std::latch inBlock{1};
    std::latch release{1};

private:
    std::mutex mutex;
    std::vector<Event> events;
};

void runEmptyBlock(ResetRecorder& plug) {
    iplug::ProcessData data;
    data.numSamples = 16;
    data.use64Bit = true;
    plug.ProcessHostBlock(data);
}

}  // namespace

// Switching processing off resets inside that call when no block runs; while
// a block runs on another thread it returns at once, and the reset is done by
// the next block, before it processes.
TEST(ThreadedIPlugVST3Glue, ProcessingOffResetsAtOnceOrBeforeTheNextBlock) {
    ResetRecorder plug;
    plug.InitializeForHost("Test");
    plug.ApplyProcessSetup(48000, 64, true);
    plug.takeEvents();
    const std::thread::id mainThread = std::this_thread::get_id();

    plug.SetProcessingOn(false);
    EXPECT_EQ(plug.takeEvents(), (std::vector<ResetRecorder::Event>{{"reset", mainThread}}));

    std::thread::id audioThread;
    plug.holdNextBlock = true;
    std::thread audio([&] {
        audioThread = std::this_thread::get_id();
        runEmptyBlock(plug);
        plug.inBlock.wait();  // already passed: the block above held until released
        runEmptyBlock(plug);
    });
    plug.inBlock.wait();
    plug.SetProcessingOn(false);  // would hang here if it waited for the block
    plug.release.count_down();
    audio.join();
    EXPECT_EQ(
        plug.takeEvents(),
        (std::vector<ResetRecorder::Event>{{"block", audioThread}, {"reset", audioThread}, {"block", audioThread}}));
}
