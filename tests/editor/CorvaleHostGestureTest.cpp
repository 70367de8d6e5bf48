// Edits in the editor of a real Corvale instance reach the host's component
// handler as one begin/perform/end gesture each, and only then does the
// plug-in publish the new value to its audio side.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "plugin/Corvale.h"
#include "editor/CorvaleControls.h"
#include "editor/CorvaleEditor.h"
#include "CorvaleEditorTestHost.h"
#include "iplug/IParam.h"
#include "vst3host/HostObjects.h"

namespace corvale_test {
namespace {

using namespace Steinberg;

// Writes each call as "begin 2", "perform 2 <published decay then>", "end 2".
class RecordingHandler final : public vst3host::HostObject<Vst::IComponentHandler> {
public:
    // Holds a reference, so the plug-in must outlive the handler; the fixture declares plugin
    // before handler for that reason.
    explicit RecordingHandler(const Corvale& plugin) : mPlugin(plugin) {}
    tresult beginEdit(Vst::ParamID id) override { return Record("begin " + std::to_string(id)); }
    tresult performEdit(Vst::ParamID id, Vst::ParamValue) override {
        // Records the decay the plug-in has published at the moment the host is told, which shows
        // whether publishing comes before or after performEdit; std::to_string prints six
        // decimals.
        return Record("perform " + std::to_string(id) + " " + std::to_string(mPlugin.GetPublishedParameters().decay));
    }
    tresult endEdit(Vst::ParamID id) override { return Record("end " + std::to_string(id)); }
    // Accepted without being recorded, so it never shows in the calls list.
    tresult restartComponent(int32) override { return kResultOk; }
    std::vector<std::string> calls;

private:
    tresult Record(std::string call) {
        calls.push_back(std::move(call));
        return kResultOk;
    }
    const Corvale& mPlugin;
};

class CorvaleHostGestures : public ::testing::Test {
protected:
    // The instances get their editor as the bundle gives it.
    static void SetUpTestSuite() { Corvale::SetEditorFactory(&ig::MakeCorvaleEditor); }
    // The handler is attached and the graphics factory wrapped before OpenWindow, because opening
    // calls the factory.
    void SetUp() override {
        ASSERT_TRUE(plugin->InitializeForHost("Gesture host"));
        plugin->setComponentHandler(&handler);
        // The plug-in's own graphics factory, pointed at the test fonts.
        auto make = plugin->mCreateGraphicsFunc;
        plugin->mCreateGraphicsFunc = [make]() -> ig::IGraphics* {
            ig::IGraphics* g = make();
            if (auto* headless = dynamic_cast<ig::IGraphicsHeadless*>(g))
                headless->SetResourceFolders(CorvaleEditorTestHost::FontsOnlyFolder(), "");
            return g;
        };
        plugin->OpenWindow(nullptr);
        ui = dynamic_cast<ig::IGraphicsHeadless*>(plugin->GetUI());
        ASSERT_NE(ui, nullptr);
        // Drops anything logged while opening, so each test sees only the calls its own input
        // caused.
        handler.calls.clear();
    }
    void TearDown() override {
        // The editor is closed before the handler is detached, so nothing the editor sends while
        // closing can find it missing.
        plugin->CloseWindow();
        plugin->setComponentHandler(nullptr);
    }
    double PublishedDecay() const { return plugin->GetPublishedParameters().decay; }

    std::unique_ptr<Corvale> plugin = std::make_unique<Corvale>(iplug::InstanceInfo{});
    RecordingHandler handler{*plugin};
    ig::IGraphicsHeadless* ui = nullptr;
    // References into the static layout table; both fixture rectangles belong to Decay, parameter
    // 2.
    const ig::IRECT& body = corvale_bitmap::kControls[kDecay].knobRect;
    const ig::IRECT& box = corvale_bitmap::kControls[kDecay].valueRect;
};

TEST_F(CorvaleHostGestures, DragIsOneGesture) {
    ui->MouseDown(body.MW(), body.MH());
    ui->MouseDrag(body.MW(), body.MH() - 20.f);
    ui->MouseUp(body.MW(), body.MH() - 20.f);
    // At performEdit the published decay is still the default 2.0; only after the gesture does it
    // exceed 2.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 2", "perform 2 2.000000", "end 2"}));
    EXPECT_GT(PublishedDecay(), 2.0);
}

TEST_F(CorvaleHostGestures, DoubleClickResetIsAGestureOfItsOwn) {
    plugin->GetParam(kDecay)->Set(8.0);
    // Publishes 8 to the audio side, which the double click's performEdit then still reports
    // before the reset to 2 is published.
    plugin->OnParamChange(kDecay);
    ui->MouseDown(body.MW(), body.MH(), {}, 2);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 2", "perform 2 8.000000", "end 2"}));
    EXPECT_DOUBLE_EQ(PublishedDecay(), 2.0);
}

TEST_F(CorvaleHostGestures, TypedValueIsAGestureOfItsOwn) {
    ui->MouseDown(box.MW(), box.MH(), {}, 2);
    ASSERT_TRUE(ui->TextEntryOpen());
    // Opening the entry field sends nothing; the gesture only starts when the text is committed.
    EXPECT_TRUE(handler.calls.empty());
    ui->SetControlValueAfterTextEdit("3.5");
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 2", "perform 2 2.000000", "end 2"}));
    EXPECT_DOUBLE_EQ(plugin->GetParam(kDecay)->Value(), 3.5);
    EXPECT_DOUBLE_EQ(PublishedDecay(), 3.5);
}

TEST_F(CorvaleHostGestures, WheelStepIsAGestureOfItsOwn) {
    // One wheel step forms a complete begin/perform/end of its own.
    ui->MouseWheel(body.MW(), body.MH(), 1.f);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 2", "perform 2 2.000000", "end 2"}));
    EXPECT_GT(PublishedDecay(), 2.0);
}

}  // namespace
}  // namespace corvale_test
