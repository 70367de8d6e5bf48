// Vtable slots of our interface declarations. Struct layouts and ids are
// checked at compile time in VST3Abi.h; slot numbers are not constant
// expressions, so they are read here from pointers to member functions, whose
// Itanium C++ ABI form holds 1 + the slot's byte offset for a virtual method.

#include "vst3/VST3Abi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Under the Itanium C++ ABI a pointer to member function is two words: the function word and the
// adjustment to `this`. For a virtual method the function word holds 1 plus the slot's byte offset
// in the vtable. For example, slot 3 with 8-byte pointers is stored as 25, and (25 - 1) / 8 = 3.
template <class Method>
long slotOf(Method method) {
    static_assert(sizeof(Method) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    std::memcpy(words, &method, sizeof(words));
    // A remainder of 1 modulo the pointer size marks a vtable offset rather than a function
    // address.
    EXPECT_EQ(words[0] % static_cast<std::ptrdiff_t>(sizeof(void*)), 1) << "not a virtual method";
    // A nonzero `this` adjustment would mean the method is reached through a base at an offset,
    // that is, through another vtable.
    EXPECT_EQ(words[1], 0) << "not on the interface's own vtable";
    return static_cast<long>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// FUnknown takes slots 0 to 2 (queryInterface, addRef, release), so each directly derived
// interface starts at 3. IPluginBase adds initialize and terminate at 3 and 4, so IComponent's
// first own method is at 5.
TEST(AbiLayout, VtableSlotsFollowTheBinaryInterface) {
    EXPECT_EQ(slotOf(&FUnknown::queryInterface), 0);
    EXPECT_EQ(slotOf(&FUnknown::release), 2);
    EXPECT_EQ(slotOf(&IPluginBase::terminate), 4);
    EXPECT_EQ(slotOf(&IPluginFactory::createInstance), 6);
    EXPECT_EQ(slotOf(&IPluginFactory2::getClassInfo2), 7);
    EXPECT_EQ(slotOf(&IBStream::tell), 6);

    EXPECT_EQ(slotOf(&IComponent::getControllerClassId), 5);
    EXPECT_EQ(slotOf(&IComponent::setActive), 11);
    EXPECT_EQ(slotOf(&IComponent::setState), 12);
    EXPECT_EQ(slotOf(&IComponent::getState), 13);

    EXPECT_EQ(slotOf(&IAudioProcessor::setBusArrangements), 3);
    EXPECT_EQ(slotOf(&IAudioProcessor::setupProcessing), 7);
    EXPECT_EQ(slotOf(&IAudioProcessor::process), 9);
    EXPECT_EQ(slotOf(&IAudioProcessor::getTailSamples), 10);

    EXPECT_EQ(slotOf(&IEditController::setComponentState), 5);
    EXPECT_EQ(slotOf(&IEditController::setState), 6);
    EXPECT_EQ(slotOf(&IEditController::getState), 7);
    EXPECT_EQ(slotOf(&IEditController::getParamStringByValue), 10);
    EXPECT_EQ(slotOf(&IEditController::setParamNormalized), 15);
    EXPECT_EQ(slotOf(&IEditController::createView), 17);

    EXPECT_EQ(slotOf(&IUnitInfo::getProgramName), 7);
    EXPECT_EQ(slotOf(&IUnitInfo::setUnitProgramData), 14);
    EXPECT_EQ(slotOf(&IParameterChanges::addParameterData), 5);
    EXPECT_EQ(slotOf(&IParamValueQueue::addPoint), 6);
    EXPECT_EQ(slotOf(&IHostApplication::createInstance), 4);
    EXPECT_EQ(slotOf(&IComponentHandler::restartComponent), 6);
    EXPECT_EQ(slotOf(&IComponentHandler3::createContextMenu), 3);
    EXPECT_EQ(slotOf(&IContextMenu::getItem), 4);
    EXPECT_EQ(slotOf(&IContextMenu::popup), 7);
    EXPECT_EQ(slotOf(&IContextMenuTarget::executeMenuItem), 3);

    EXPECT_EQ(slotOf(&IPlugView::attached), 4);
    EXPECT_EQ(slotOf(&IPlugView::getSize), 9);
    EXPECT_EQ(slotOf(&IPlugView::checkSizeConstraint), 14);
    EXPECT_EQ(slotOf(&IPlugFrame::resizeView), 3);
    EXPECT_EQ(slotOf(&Linux::IRunLoop::unregisterTimer), 6);
    EXPECT_EQ(slotOf(&Linux::ITimerHandler::onTimer), 3);
}

}  // namespace
