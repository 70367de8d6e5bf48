#include "iplug/IPlugConstants.h"
#include "vst3/IPlugVST3.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
    static iplug::Config config() {
        iplug::Config c;
        c.nParams = 1;
        c.channelIOStr = "2-2";
        return c;
    }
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
