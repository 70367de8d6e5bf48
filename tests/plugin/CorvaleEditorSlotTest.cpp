// The plug-in's editor slot: whatever links the editor fills it; an instance
// made while it is empty has no editor and offers the host no view.
#include "plugin/Corvale.h"

#include <gtest/gtest.h>

namespace {

Corvale* gMadeFor = nullptr;

void makeTestEditor(Corvale& plugin) {
    gMadeFor = &plugin;
    plugin.mLayoutUIFunc = [](iplug::igraphics::IGraphics*) {};
}

} // namespace

TEST(CorvaleEditorSlot, AnInstanceMadeWithoutAnEditorOffersNoView) {
    Corvale::SetEditorFactory(nullptr);
    Corvale plug{iplug::InstanceInfo{}};
    EXPECT_FALSE(plug.mCreateGraphicsFunc);
    EXPECT_EQ(plug.createView("editor"), nullptr);
    EXPECT_EQ(plug.OpenWindow(nullptr), nullptr);
}

TEST(CorvaleEditorSlot, TheFactoryGivesEachNewInstanceItsEditor) {
    Corvale::SetEditorFactory(&makeTestEditor);
    Corvale plug{iplug::InstanceInfo{}};
    EXPECT_EQ(gMadeFor, &plug);
    EXPECT_TRUE(plug.mLayoutUIFunc);

    Corvale::SetEditorFactory(nullptr);
    Corvale without{iplug::InstanceInfo{}};
    EXPECT_EQ(gMadeFor, &plug);
    EXPECT_FALSE(without.mLayoutUIFunc);
}
