// After a program change the host must re-read every value: the plug-in tells
// it with restartComponent(kParamValuesChanged), on the host's UI thread and
// never from inside a host call. Driven through the binary interface.

#include "BundleFixture.h"

#include <thread>
#include <vector>

namespace vst3test {
namespace {

constexpr double kHallProgram = 0.8;  // index 4 of 6
// Decay's normalized value at 3.6 s, as the plug-in reports it for "Hall".
double hallDecay(IEditController* controller) { return controller->plainParamToNormalized(2, kHall[2]); }

class HostNotice : public BundleTest {
protected:
    void SetUp() override {
        plug = makeInstance();
        plug->start(48000, 256, kSample32, 2, 2);
        // Like hosts do: re-read every value when told.
        plug->handler.onRestart = [this](int32) {
            reread.clear();
            for (ParamID id = 0; id < 8; ++id)
                reread.push_back(plug->controller->getParamNormalized(id));
        };
    }
    void TearDown() override { plug.reset(); }
    int restarts() const { return plug->handler.restarts.load(); }
    void programChange() {
        ASSERT_EQ(plug->controller->setParamNormalized(kPresetId, kHallProgram), kResultOk);
        EXPECT_EQ(restarts(), 0) << "told from inside the host's own call";
    }
    void expectToldOnceWithHallValues() {
        EXPECT_EQ(restarts(), 1);
        EXPECT_EQ(plug->handler.lastRestartFlags, kParamValuesChanged);
        ASSERT_EQ(reread.size(), 8u);
        EXPECT_NEAR(reread[2], hallDecay(plug->controller), 1e-12);
    }

    std::unique_ptr<vst3host::Instance> plug;
    std::vector<double> reread;
};

// A handler that lends its run loop: the plug-in's timer there tells the host.
TEST_F(HostNotice, HandlerRunLoopTellsTheHostOnceOnItsTimer) {
    vst3host::RunLoop loop;
    plug->handler.runLoop = &loop;
    ASSERT_EQ(plug->controller->setComponentHandler(&plug->handler), kResultOk);
    ASSERT_EQ(loop.TimerCount(), 1u);
    programChange();
    plug->controller->getParamNormalized(2);  // with a run loop, reading calls never tell
    EXPECT_EQ(restarts(), 0);
    EXPECT_TRUE(loop.RunUntil([&] { return restarts() > 0; }, 2000));
    loop.RunFor(200);
    expectToldOnceWithHallValues();
    // The timer goes with the handler, before the host's run loop does.
    ASSERT_EQ(plug->controller->setComponentHandler(nullptr), kResultOk);
    EXPECT_EQ(loop.TimerCount(), 0u);
}

// No run loop anywhere (Ardour and JUCE without an open editor): the host
// hears of it at its next reading call on its UI thread, and only there.
TEST_F(HostNotice, WithoutARunLoopTheNextReadingCallOnTheUIThreadTellsTheHost) {
    programChange();
    // A preset point inside process, and reading calls from another thread: never.
    vst3host::ParameterChanges changes;
    changes.add(kPresetId, 0, kHallProgram);
    std::vector<float> l(256), r(256);
    float* io[] = {l.data(), r.data()};
    std::thread audio([&] {
        plug->process32(io, 2, io, 2, 256, &changes);
        plug->controller->getParamNormalized(2);
        vst3host::MemoryStream stream;
        plug->component->getState(&stream);
    });
    audio.join();
    EXPECT_EQ(restarts(), 0);

    // Each of the reading calls tells a host that has not been told yet.
    using Read = std::function<void(vst3host::Instance&)>;
    const std::vector<std::pair<const char*, Read>> reads = {
        {"getParamNormalized", [](vst3host::Instance& p) { p.controller->getParamNormalized(0); }},
        {"getParamStringByValue",
         [](vst3host::Instance& p) {
             String128 text{};
             p.controller->getParamStringByValue(2, 0.5, text);
         }},
        {"getState",
         [](vst3host::Instance& p) {
             vst3host::MemoryStream stream;
             p.component->getState(&stream);
         }},
    };
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(reads[i].first);
        if (i > 0) {
            ASSERT_EQ(plug->controller->setParamNormalized(kPresetId, 0.0), kResultOk);
            plug->controller->getParamNormalized(0);
            ASSERT_EQ(plug->controller->setParamNormalized(kPresetId, kHallProgram), kResultOk);
            plug->handler.restarts = 0;
        }
        reads[i].second(*plug);
        expectToldOnceWithHallValues();
        reads[i].second(*plug);
        EXPECT_EQ(restarts(), 1) << "told once per change";
    }
}

// Host edits of the plug-in's own parameters replace nothing the host does not know.
TEST_F(HostNotice, HostEditsAndStateRestoresAreNotTold) {
    ASSERT_EQ(plug->controller->setParamNormalized(2, 0.9), kResultOk);
    vst3host::MemoryStream state(encodeState(kHall, 0));
    ASSERT_EQ(plug->component->setState(&state), kResultOk);
    plug->controller->getParamNormalized(2);
    EXPECT_EQ(restarts(), 0);
}

}  // namespace
}  // namespace vst3test
