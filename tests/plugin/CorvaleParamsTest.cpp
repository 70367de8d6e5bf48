/*
 * Tests the parameter layer of the plug-in, both on a bare instance and through a CorvaleTestHost.
 * They cover the defaults and the configuration a host sees, how the engine record the plug-in
 * publishes follows parameter changes and refuses bad indices and non-finite values, host edits
 * made outside process, and preset selection by normalised value. The helpers published and
 * paramValues turn the engine's view and the parameters' view into vectors in the same order, so
 * one comparison checks all eight values in both.
 */
#include "CorvaleTestHost.h"
#include "iplug/IPlugConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using corvale_test::CorvaleTestHost;

namespace {

// Non-finite values that a host or a corrupt automation lane may send; each test expects them to
// leave every value unchanged.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Reads the record in kCorvaleParameterFields order, so the result compares element by element
// with paramValues and with the defaults below.
std::vector<double> published(Corvale& plug) {
    const corvale::CorvaleParameters p = plug.GetPublishedParameters();
    std::vector<double> values;
    for (auto field : corvale::kCorvaleParameterFields)
        values.push_back(p.*field);
    return values;
}

// Plain (not normalised) values in parameter index order, which is the same order as the published
// fields.
std::vector<double> paramValues(Corvale& plug) {
    std::vector<double> values;
    for (int i = 0; i < plug.NParams(); ++i)
        values.push_back(plug.GetParam(i)->Value());
    return values;
}

}  // namespace

TEST(CorvaleParams, FreshInstanceDescribesItselfToTheHost) {
    Corvale fresh{iplug::InstanceInfo{}};
    // Defaults in field order: pre-delay 20 ms, size 100 %, decay 2 s, low decay 120 %, high decay
    // 60 %, motion 25 %, width 100 %, mix 25 %; both views must hold them before any host is
    // attached.
    const std::vector<double> defaults{20, 100, 2, 120, 60, 25, 100, 25};
    EXPECT_EQ(published(fresh), defaults);
    EXPECT_EQ(paramValues(fresh), defaults);

    const iplug::Config& config = fresh.GetConfig();
    EXPECT_EQ(config.nParams, 8);
    EXPECT_EQ(config.nPresets, 6);
    EXPECT_STREQ(config.channelIOStr, "1-1 1-2 2-2");
    EXPECT_STREQ(config.pluginName, "Corvale Reverb");
    EXPECT_STREQ(config.productName, "Corvale Reverb");
    EXPECT_STREQ(config.mfrName, "Tarnwick Audio");
    EXPECT_EQ(config.vendorVersion, 0x00040000);
    EXPECT_EQ(config.uniqueID, 0x43765262);  // 'CvRb'
    EXPECT_EQ(config.mfrID, 0x54726E6B);     // 'Trnk'
    EXPECT_EQ(config.latency, 0);
    EXPECT_FALSE(config.plugDoesMidiIn || config.plugDoesMidiOut || config.plugDoesMPE || config.plugDoesChunks);
    EXPECT_EQ(config.plugType, 0);
    EXPECT_EQ(std::vector<int>({config.plugWidth, config.plugHeight, config.plugMinWidth, config.plugMaxWidth,
                                config.plugMinHeight, config.plugMaxHeight}),
              std::vector<int>({720, 464, 240, 2160, 154, 1392}));
    EXPECT_TRUE(config.plugHostResize);

    struct Row {
        const char* name;
        const char* label;
        double lo, hi, step;
        std::string display;
    };
    // Each display string is GetDisplay(true) of the default: one decimal for the 0.1 steps and
    // two for the 0.01 step of Decay.
    const Row rows[] = {{"Pre-delay", "ms", 0, 200, 0.1, "20.0 ms"}, {"Size", "%", 50, 200, 0.1, "100.0 %"},
                        {"Decay", "s", 0.2, 20, 0.01, "2.00 s"},     {"Low Decay", "%", 25, 200, 0.1, "120.0 %"},
                        {"High Decay", "%", 25, 200, 0.1, "60.0 %"}, {"Motion", "%", 0, 100, 0.1, "25.0 %"},
                        {"Width", "%", 0, 200, 0.1, "100.0 %"},      {"Mix", "%", 0, 100, 0.1, "25.0 %"}};
    for (int i = 0; i < kNumParams; ++i) {
        SCOPED_TRACE(i);
        const iplug::IParam& p = *fresh.GetParam(i);
        EXPECT_STREQ(p.GetName(), rows[i].name);
        EXPECT_STREQ(p.GetLabel(), rows[i].label);
        EXPECT_EQ(p.GetMin(), rows[i].lo);
        EXPECT_EQ(p.GetMax(), rows[i].hi);
        EXPECT_EQ(p.GetStep(), rows[i].step);
        EXPECT_FALSE(p.GetStepped());
        EXPECT_EQ(p.GetDisplay(true), rows[i].display);
    }
    // Decay is exponential over 0.2 to 20 s, so its normalised midpoint is the geometric mean
    // sqrt(0.2 × 20) = 2 s, the default.
    EXPECT_EQ(fresh.GetParam(kDecay)->Shape(), iplug::IParam::EShape::kExponential);
    EXPECT_DOUBLE_EQ(fresh.GetParam(kDecay)->GetNormalized(), 0.5);

    CorvaleTestHost host;
    Corvale& plug = host.plug();
    // The host sees ten parameters: the eight plug-in parameters at 0 to 7, then bypass at 8 and
    // preset at 9.
    ASSERT_EQ(plug.GetHostParameterCount(), 10);
    EXPECT_EQ(plug.GetHostParameterInfo(8)->id, iplug::kBypassParamId);
    EXPECT_EQ(plug.GetHostParameterInfo(8)->title, "Bypass");
    EXPECT_EQ(plug.GetHostParameterInfo(9)->id, iplug::kPresetParamId);
    EXPECT_EQ(plug.GetHostParameterInfo(9)->title, "Preset");
    // Five steps give six normalised positions, 0, 0.2, 0.4, 0.6, 0.8 and 1.0, one for each
    // factory preset.
    EXPECT_EQ(plug.GetHostParameterInfo(9)->stepCount, 5);
    EXPECT_STREQ(plug.kProgramListName, "Factory Presets");
    const std::vector<std::string> names{"Corvale", "Short Room", "Studio", "Chamber", "Hall", "Long and Dark"};
    ASSERT_EQ(plug.NPresets(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(plug.GetPresetName(i), names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(plug.DisplayTextForValue(iplug::kBypassParamId, 1.0), "on");
    EXPECT_EQ(plug.DisplayTextForValue(kDecay, 0.5), "2.00");
    EXPECT_EQ(plug.getTailSamples(), 48000u * 120u);

    // A second initialize (hosts call it once per face) adds nothing.
    plug.InitializeForHost("Tarnwick Test Host");
    // Re-initialising must not add the bypass and preset entries a second time, and a repeated
    // Uninitialize must be harmless.
    EXPECT_EQ(plug.GetHostParameterCount(), 10);
    plug.Uninitialize();
    plug.Uninitialize();
}

TEST(CorvaleParams, PublishingClampsAndRejectsBadIndicesAndValues) {
    CorvaleTestHost host;
    Corvale& plug = host.plug();
    const std::vector<double> before = published(plug);
    // Indices 8 and -1 fall outside the eight plug-in parameters, so OnParamChange must leave the
    // published record as it was.
    plug.OnParamChange(8);
    plug.OnParamChange(-1);
    EXPECT_EQ(published(plug), before);

    // Non-finite automation leaves both the parameter and the published value.
    for (double bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        // The bad value reaches Size through process and Mix through a host edit; ApplyHostEdit
        // reports the refusal by returning false.
        host.sendChanges(std::vector<iplug::ParamChangePoint>{{kSize, 0, bad}});
        EXPECT_FALSE(plug.ApplyHostEdit(kMix, bad));
        EXPECT_EQ(published(plug), before);
        EXPECT_EQ(paramValues(plug), before);
    }

    // Exactly on a bound: published unchanged; beyond (through a restore): clamped.
    host.sendChanges(std::vector<iplug::ParamChangePoint>{{kDecay, 0, 1.0}, {kMix, 0, 0.0}});
    EXPECT_EQ(plug.GetPublishedParameters().decay, 20.0);
    EXPECT_EQ(plug.GetPublishedParameters().mix, 0.0);
    // 250 ms and 10 % lie outside the 0–200 ms and 50–200 % ranges, so the restored state is
    // clamped to 200 and 50.
    std::vector<double> values{250, 10, 2, 120, 60, 25, 100, 25};
    ASSERT_TRUE(host.restoreState(corvale_test::makeState(values, 0)));
    EXPECT_EQ(plug.GetPublishedParameters().preDelay, 200.0);
    EXPECT_EQ(plug.GetPublishedParameters().size, 50.0);
}

TEST(CorvaleParams, HostEditsOutsideProcessReachTheValues) {
    CorvaleTestHost host;
    Corvale& plug = host.plug();
    // Pre-delay is linear over 0 to 200 ms, so normalised 0.5 gives 100 ms in the parameter, in
    // the published record and back as normalised 0.5.
    EXPECT_TRUE(plug.ApplyHostEdit(kPreDelay, 0.5));
    EXPECT_EQ(plug.GetParam(kPreDelay)->Value(), 100.0);
    EXPECT_EQ(plug.GetPublishedParameters().preDelay, 100.0);
    EXPECT_EQ(plug.CurrentNormalizedValue(kPreDelay), 0.5);
    // A state taken right after the edit carries it.
    EXPECT_EQ(host.saveState(), corvale_test::makeState(std::vector<double>{100, 100, 2, 120, 60, 25, 100, 25}, 0));

    EXPECT_TRUE(plug.ApplyHostEdit(iplug::kBypassParamId, 1.0));
    EXPECT_TRUE(plug.GetBypassed());
    // A NaN bypass edit is refused and the flag keeps its previous state; the following edit at
    // 0.2 reads as off.
    EXPECT_FALSE(plug.ApplyHostEdit(iplug::kBypassParamId, kNaN));
    EXPECT_TRUE(plug.GetBypassed());
    EXPECT_TRUE(plug.ApplyHostEdit(iplug::kBypassParamId, 0.2));
    EXPECT_FALSE(plug.GetBypassed());
    // Id 70000 names no parameter, so the edit is refused.
    EXPECT_FALSE(plug.ApplyHostEdit(70000, 0.5));
}

TEST(CorvaleParams, PresetSelectionByNormalizedValue) {
    CorvaleTestHost host;
    Corvale& plug = host.plug();
    struct Case {
        double normalized;
        int preset;
    };
    // With presets 0.2 apart, 0.2 selects Short Room, 1.0 selects Long and Dark, and 0.5 (2.5
    // steps) lands on preset 3; each case checks the parameters and the published record against
    // that preset.
    for (const Case& c : {Case{0.2, 1}, Case{0.5, 3}, Case{1.0, 5}, Case{0.0, 0}}) {
        SCOPED_TRACE(c.normalized);
        ASSERT_TRUE(plug.ApplyHostEdit(iplug::kPresetParamId, c.normalized));
        EXPECT_EQ(plug.GetCurrentPresetIdx(), c.preset);
        const auto& expected = kCorvalePresets[static_cast<std::size_t>(c.preset)].values;
        EXPECT_EQ(paramValues(plug), std::vector<double>(expected.begin(), expected.end()));
        EXPECT_EQ(published(plug), std::vector<double>(expected.begin(), expected.end()));
        // The normalised pre-delay is the plain value divided by 200 because its range is linear
        // from 0 to 200.
        EXPECT_DOUBLE_EQ(plug.CurrentNormalizedValue(kPreDelay), expected[0] / 200.0);
    }
    // "Corvale" after another preset is exactly a fresh instance.
    EXPECT_EQ(host.saveState(), CorvaleTestHost().saveState());

    // Not a preset: ignored; and never from inside process.
    ASSERT_TRUE(plug.ApplyHostEdit(iplug::kPresetParamId, 0.2));
    // Non-finite values and values outside [0, 1] are refused, and preset 1 stays selected.
    for (double bad : {kNaN, kInf, -kInf, 1.5, -0.2, 1e300}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(plug.ApplyHostEdit(iplug::kPresetParamId, bad));
        EXPECT_EQ(plug.GetCurrentPresetIdx(), 1);
    }
    // A preset change that arrives as a change point inside process is ignored, so pre-delay keeps
    // preset 1's 5 ms.
    host.sendChanges(std::vector<iplug::ParamChangePoint>{{iplug::kPresetParamId, 0, 1.0}});
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 1);
    EXPECT_EQ(plug.GetParam(kPreDelay)->Value(), 5.0);
    EXPECT_FALSE(plug.GetBypassed());  // a preset leaves the bypass flag alone
}
