/*
 * Exercises the editor delegate through a two-parameter subclass that records each OnParamChange
 * with its source and each value sent to the editor. UI edits set the parameter from a normalized
 * value and notify once, unknown indices are ignored, a restore sends every normalized value, and
 * the default editor hooks do nothing.
 */
#include "iplug/IEditorDelegate.h"
#include "iplug/IPluginBase.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A framework base with two parameters that records what reaches it.
class RecordingPlugin : public iplug::IPluginBase {
public:
    RecordingPlugin() : iplug::IPluginBase(makeConfig()) {
        GetParam(0)->InitDouble("A", 1.0, 0.0, 10.0, 0.1);
        GetParam(1)->InitDouble("B", 5.0, 0.0, 10.0, 0.1);
    }
    void OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset) override {
        changes.push_back({paramIdx, source});
        iplug::IPluginBase::OnParamChange(paramIdx, source, sampleOffset);
    }
    void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override {
        // Non-normalized sends are stored as -1 so the tests can tell them apart.
        sent.push_back({paramIdx, normalized ? value : -1.0});
    }
    std::vector<std::pair<int, iplug::EParamSource>> changes;
    std::vector<std::pair<int, double>> sent;

private:
    static iplug::Config makeConfig() {
        iplug::Config c;
        c.nParams = 2;
        c.nPresets = 1;
        c.plugWidth = 720;
        c.plugHeight = 464;
        return c;
    }
};

}  // namespace

TEST(IEditorDelegate, UiEditsSetTheParameterAndNotifyWithTheirSource) {
    RecordingPlugin plug;
    plug.SendParameterValueFromUI(1, 0.25);
    // 0.25 normalized on the 0..10 range gives 2.5.
    EXPECT_EQ(plug.GetParam(1)->Value(), 2.5);
    ASSERT_EQ(plug.changes.size(), 1u);
    EXPECT_EQ(plug.changes[0], std::make_pair(1, iplug::kUI));
    plug.SendParameterValueFromUI(7, 0.5);  // no such parameter: nothing happens
    EXPECT_EQ(plug.changes.size(), 1u);
    EXPECT_EQ(plug.GetParam(-1), nullptr);
    EXPECT_EQ(plug.GetParam(2), nullptr);
}

TEST(IEditorDelegate, RestoreSendsEveryNormalizedValueAndTheEditorDefaultsAreHarmless) {
    RecordingPlugin plug;
    plug.OnRestoreState();
    ASSERT_EQ(plug.sent.size(), 2u);
    // A = 1.0 and B = 5.0 on 0..10 normalize to 0.1 and 0.5.
    EXPECT_DOUBLE_EQ(plug.sent[0].second, 0.1);
    EXPECT_DOUBLE_EQ(plug.sent[1].second, 0.5);
    EXPECT_EQ(plug.OpenWindow(nullptr), nullptr);
    EXPECT_FALSE(plug.EditorResizeFromUI(100, 100, true));
    EXPECT_FALSE(plug.mCreateGraphicsFunc);
    EXPECT_EQ(plug.GetEditorWidth(), 720);
    EXPECT_FALSE(plug.EditorSizeRemembered());
    // Remembering a size turns EditorSizeRemembered on and sets the scale.
    plug.RememberEditorSize(1080, 696, 1.5f);
    EXPECT_TRUE(plug.EditorSizeRemembered());
    EXPECT_EQ(plug.GetEditorScale(), 1.5f);
}
