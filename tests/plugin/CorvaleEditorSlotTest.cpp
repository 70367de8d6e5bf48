// The plug-in's editor slot: whatever links the editor fills it; an instance
// made while it is empty has no editor and offers the host no view, even when
// a view factory is set.
#include "plugin/Corvale.h"

#include <gtest/gtest.h>

namespace {

Corvale* gEditorMadeFor = nullptr;
int gViewsAsked = 0;
iplug::igraphics::IGEditorDelegate* gViewDelegate = nullptr;

void makeTestEditor(Corvale& plugin) {
    gEditorMadeFor = &plugin;
    plugin.mCreateGraphicsFunc = [] { return static_cast<iplug::igraphics::IGraphics*>(nullptr); };
    plugin.mLayoutUIFunc = [](iplug::igraphics::IGraphics*) {};
}

// Records the request; makes no view (the real one needs the toolkit's back end).
Steinberg::IPlugView* recordViewRequest(iplug::igraphics::IGEditorDelegate& delegate, Steinberg::FUnknown*,
                                        iplug::PlugViewListener*) {
    ++gViewsAsked;
    gViewDelegate = &delegate;
    return nullptr;
}

class CorvaleEditorSlot : public ::testing::Test {
protected:
    // Each test counts from nothing, whatever ran before it.
    void SetUp() override {
        gEditorMadeFor = nullptr;
        gViewsAsked = 0;
        gViewDelegate = nullptr;
        iplug::IPlugVST3::SetViewFactory(&recordViewRequest);
    }
    void TearDown() override {
        Corvale::SetEditorFactory(nullptr);
        iplug::IPlugVST3::SetViewFactory(nullptr);
    }
};

}  // namespace

TEST_F(CorvaleEditorSlot, AnInstanceMadeWithoutAnEditorOffersNoView) {
    Corvale::SetEditorFactory(nullptr);
    Corvale plug{iplug::InstanceInfo{}};
    EXPECT_FALSE(plug.mCreateGraphicsFunc);
    EXPECT_EQ(gEditorMadeFor, nullptr);
    EXPECT_EQ(plug.createView("editor"), nullptr);
    EXPECT_EQ(gViewsAsked, 0);
    EXPECT_EQ(plug.OpenWindow(nullptr), nullptr);
}

TEST_F(CorvaleEditorSlot, EachNewInstanceGetsItsEditorAndItsViewFromTheFactories) {
    Corvale::SetEditorFactory(&makeTestEditor);
    Corvale plug{iplug::InstanceInfo{}};
    EXPECT_EQ(gEditorMadeFor, &plug);
    EXPECT_TRUE(plug.mLayoutUIFunc);
    plug.createView("editor");
    EXPECT_EQ(gViewsAsked, 1);
    EXPECT_EQ(gViewDelegate, static_cast<iplug::igraphics::IGEditorDelegate*>(&plug));
    EXPECT_EQ(plug.createView("another"), nullptr);
    EXPECT_EQ(gViewsAsked, 1);

    Corvale::SetEditorFactory(nullptr);
    Corvale without{iplug::InstanceInfo{}};
    EXPECT_EQ(gEditorMadeFor, &plug);
    EXPECT_FALSE(without.mLayoutUIFunc);
}
