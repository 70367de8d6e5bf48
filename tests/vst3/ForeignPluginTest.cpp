// Our declarations, seen from the host side: drive a VST3 module built without
// our code (Debian's ZamDelay, a mono delay). A wrong struct offset or vtable
// slot shows up here as garbage names, wrong counts or a crash.

#include "vst3host/HostObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3host::toUtf8;

// A fixed install path. The test fails rather than skips when the bundle is absent.
const std::filesystem::path kZamDelay = "/usr/lib/vst3/ZamDelay.vst3";

// Returns the interface with the reference queryInterface added, or nullptr on refusal; the caller
// must release it.
template <class T>
T* queryInterface(FUnknown* object) {
    TUID iid;
    T::iid.toTUID(iid);
    void* out = nullptr;
    return object->queryInterface(iid, &out) == kResultOk ? static_cast<T*>(out) : nullptr;
}

TEST(ForeignPlugin, ZamDelayThroughOurDeclarations) {
    ASSERT_TRUE(std::filesystem::exists(vst3host::Module::moduleFile(kZamDelay)))
        << "zam-plugins is not installed (scripts/install-deps.sh test installs it)";
    vst3host::Module module(kZamDelay);
    IPluginFactory* factory = module.factory();

    PFactoryInfo factoryInfo{};
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_GT(std::strlen(factoryInfo.vendor), 0u);

    auto* factory2 = queryInterface<IPluginFactory2>(factory);
    ASSERT_NE(factory2, nullptr);
    PClassInfo2 componentInfo{};
    PClassInfo2 controllerInfo{};
    bool haveComponent = false;
    bool haveController = false;
    // There are two classes because this module ships its controller as a separate class, unlike
    // the single-object bundle.
    ASSERT_EQ(factory->countClasses(), 2);
    // Classes are told apart by category string, so their order in the factory does not matter.
    for (int32 i = 0; i < factory->countClasses(); ++i) {
        PClassInfo2 info{};
        ASSERT_EQ(factory2->getClassInfo2(i, &info), kResultOk);
        if (std::strcmp(info.category, "Audio Module Class") == 0) {
            componentInfo = info;
            haveComponent = true;
        } else if (std::strcmp(info.category, "Component Controller Class") == 0) {
            controllerInfo = info;
            haveController = true;
        }
    }
    factory2->release();
    ASSERT_TRUE(haveComponent && haveController);
    EXPECT_STREQ(componentInfo.name, "ZamDelay");
    EXPECT_STREQ(componentInfo.subCategories, "Fx|Delay|Mono");
    // The class id the scanner reports for ZamDelay, in Linux byte order.
    EXPECT_TRUE(FUID(0x20465044, 0x73616C63, 0x4C444D5A, 0x00000000).matches(componentInfo.cid));

    vst3host::HostApplication host(u"Corvale test host");
    void* object = nullptr;
    TUID componentIid;
    IComponent::iid.toTUID(componentIid);
    ASSERT_EQ(factory->createInstance(componentInfo.cid, componentIid, &object), kResultOk);
    auto* component = static_cast<IComponent*>(object);
    ASSERT_EQ(component->initialize(&host), kResultOk);

    TUID controllerId;
    // The component names its controller class, which must be the one the factory listed. The
    // controller is then created as a second object and initialized with the same host.
    ASSERT_EQ(component->getControllerClassId(controllerId), kResultOk);
    EXPECT_EQ(std::memcmp(controllerId, controllerInfo.cid, 16), 0);
    TUID controllerIid;
    IEditController::iid.toTUID(controllerIid);
    ASSERT_EQ(factory->createInstance(controllerId, controllerIid, &object), kResultOk);
    auto* controller = static_cast<IEditController*>(object);
    ASSERT_EQ(controller->initialize(&host), kResultOk);

    const int32 parameterCount = controller->getParameterCount();
    ASSERT_GT(parameterCount, 0);
    for (int32 i = 0; i < parameterCount; ++i) {
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        const std::string title = toUtf8(info.title);
        SCOPED_TRACE(title);
        EXPECT_FALSE(title.empty());
        for (char c : title)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "title is not plain text: the String128 stride is wrong";
        EXPECT_GE(info.defaultNormalizedValue, 0.0);
        EXPECT_LE(info.defaultNormalizedValue, 1.0);
    }

    ASSERT_EQ(component->getBusCount(kAudio, kInput), 1);
    ASSERT_EQ(component->getBusCount(kAudio, kOutput), 1);
    BusInfo bus{};
    ASSERT_EQ(component->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
    EXPECT_EQ(bus.channelCount, 1);
    EXPECT_EQ(bus.direction, kOutput);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_FALSE(toUtf8(bus.name).empty());

    auto* processor = queryInterface<IAudioProcessor>(component);
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->canProcessSampleSize(kSample32), kResultTrue);
    // The aggregate follows ProcessSetup's field order: process mode, sample size, maximum block
    // size of 256, sample rate.
    ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    SpeakerArrangement mono = SpeakerArr::kMono;
    // The result is not checked. A mono arrangement on both sides matches the buses this module
    // reports.
    processor->setBusArrangements(&mono, 1, &mono, 1);
    // Activation and setProcessing(1) come after setup and the bus arrangement, in the order a
    // host makes these calls.
    ASSERT_EQ(component->setActive(1), kResultOk);
    processor->setProcessing(1);

    // The output starts filled with a sentinel, and the input holds a single 0.5 impulse in its
    // first sample.
    std::vector<float> in(256, 0.0f), out(256, 12345.0f);
    in[0] = 0.5f;
    float* inPtr = in.data();
    float* outPtr = out.data();
    AudioBusBuffers inBus{};
    inBus.numChannels = 1;
    inBus.channelBuffers32 = &inPtr;
    AudioBusBuffers outBus{};
    outBus.numChannels = 1;
    outBus.channelBuffers32 = &outPtr;
    vst3host::ParameterChanges changes;
    vst3host::ParameterChanges outputChanges;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 256;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &changes;
    data.outputParameterChanges = &outputChanges;
    for (int block = 0; block < 4; ++block) {
        ASSERT_EQ(processor->process(data), kResultOk);
        // After the first block the impulse is cleared, so later blocks process silence. Every
        // output sample must stay finite.
        in[0] = 0.0f;
        for (float s : out)
            ASSERT_TRUE(std::isfinite(s));
    }
    // The buffer was written: the sentinel is gone.
    EXPECT_NE(out[0], 12345.0f);

    // Teardown reverses setup: stop processing and deactivate, release the processor reference the
    // query added, then terminate and release each object.
    processor->setProcessing(0);
    component->setActive(0);
    processor->release();
    controller->terminate();
    controller->release();
    component->terminate();
    component->release();
}

}  // namespace
