// The single-component object's four faces: interface queries, reference
// counting, the host-facing parameter list, the program list and the buses.

#include "BundleFixture.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace vst3test {
namespace {

// Fixture with no members of its own; makeInstance, factory, classId and host come from
// BundleTest.
class Faces : public BundleTest {};

// The four interface pointers must be distinct addresses. Yet querying any of them for any face
// must return the pointer the fixture already holds, so all four are subobjects of one object.
TEST_F(Faces, EveryFaceAnswersAndResolvesToOneObject) {
    auto plug = makeInstance();
    IComponent* component = plug->component;
    // The FUnknown identity is taken once here, and every face's FUnknown is compared to it. The
    // reference this query adds is dropped at the end of the test.
    auto* viaComponent = vst3host::queryFace<FUnknown>(component);
    ASSERT_NE(viaComponent, nullptr);
    std::set<void*> faces;
    for (FUnknown* face : {static_cast<FUnknown*>(plug->component), static_cast<FUnknown*>(plug->processor),
                           static_cast<FUnknown*>(plug->controller), static_cast<FUnknown*>(plug->unitInfo)}) {
        ASSERT_NE(face, nullptr);
        // A set collapses duplicates, so a size of 4 afterwards proves four distinct addresses.
        faces.insert(face);
        // From every face, every other face and FUnknown's identity.
        auto* unknown = vst3host::queryFace<FUnknown>(face);
        EXPECT_EQ(unknown, viaComponent) << "FUnknown must give one identity from every face";
        auto* base = vst3host::queryFace<IPluginBase>(face);
        // IPluginBase is compared with the component as raw addresses because the two pointer
        // types differ.
        EXPECT_EQ(static_cast<void*>(base), static_cast<void*>(component));
        auto* c = vst3host::queryFace<IComponent>(face);
        auto* p = vst3host::queryFace<IAudioProcessor>(face);
        auto* e = vst3host::queryFace<IEditController>(face);
        auto* u = vst3host::queryFace<IUnitInfo>(face);
        EXPECT_EQ(c, plug->component);
        EXPECT_EQ(p, plug->processor);
        EXPECT_EQ(e, plug->controller);
        EXPECT_EQ(u, plug->unitInfo);
        // Every successful query added a reference. Releasing all six leaves the count where
        // makeInstance put it.
        for (FUnknown* got : {static_cast<FUnknown*>(unknown), static_cast<FUnknown*>(base), static_cast<FUnknown*>(c),
                              static_cast<FUnknown*>(p), static_cast<FUnknown*>(e), static_cast<FUnknown*>(u)})
            if (got != nullptr)
                got->release();
    }
    EXPECT_EQ(faces.size(), 4u) << "each face is its own subobject";
    viaComponent->release();

    // Optional interfaces hosts ask for, and ids of other objects: refused.
    for (const FUID& id : {IConnectionPoint_iid, IEditController2_iid, IPluginFactory::iid, IBStream::iid,
                           IPlugView::iid, FUID(0xC1271208, 0x70594098, 0xB9DD34B3, 0x6BB0195E)}) {
        TUID iid;
        id.toTUID(iid);
        // Preset to a non-null value so the check below proves that a refusal writes nullptr into
        // the out pointer.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(component->queryInterface(iid, &out), kNoInterface);
        EXPECT_EQ(out, nullptr);
    }
    TUID iid;
    IComponent::iid.toTUID(iid);
    // A null out pointer is refused even for an interface the object does have.
    EXPECT_NE(component->queryInterface(iid, nullptr), kResultOk);
}

TEST_F(Faces, OneCallThroughEveryFace) {
    auto plug = makeInstance();
    // The buses are one audio input, one audio output and no event input.
    EXPECT_EQ(plug->component->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(plug->component->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(plug->component->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(plug->processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(plug->processor->canProcessSampleSize(kSample64), kResultTrue);
    // The value 2 is neither kSample32 nor kSample64, so it must not be accepted.
    EXPECT_NE(plug->processor->canProcessSampleSize(2), kResultTrue);
    EXPECT_EQ(plug->processor->getLatencySamples(), 0u);
    EXPECT_EQ(plug->controller->getParameterCount(), 10);
    EXPECT_EQ(plug->unitInfo->getProgramListCount(), 1);
    TUID controllerClass;
    // An error here means the host finds the controller through queryInterface on this same object
    // instead of creating a second one from a class id.
    EXPECT_NE(plug->component->getControllerClassId(controllerClass), kResultOk)
        << "hosts must query us for IEditController instead";
}

// Hosts release the faces in any order (Ardour's scanner drops the component
// while it still holds the processor); the object lives until the last one.
TEST_F(Faces, AnyReleaseOrder) {
    TUID iid;
    IComponent::iid.toTUID(iid);
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        void* object = nullptr;
        // Each order gets a fresh object, so the earlier iterations' releases cannot affect it.
        ASSERT_EQ(factory()->createInstance(classId(), iid, &object), kResultOk);
        auto* component = static_cast<IComponent*>(object);
        ASSERT_EQ(component->initialize(&host), kResultOk);
        auto* processor = vst3host::queryFace<IAudioProcessor>(component);
        auto* controller = vst3host::queryFace<IEditController>(component);
        // Each query added a reference. Component, processor and controller now hold one reference
        // each, so the object starts with three.
        ASSERT_TRUE(processor && controller);
        // Makes one cheap call through whichever face is passed, to show the object still answers
        // there.
        auto stillWorks = [&](FUnknown* face) {
            if (face == controller)
                return controller->getParameterCount() == 10;
            if (face == processor)
                return processor->canProcessSampleSize(kSample32) == kResultTrue;
            return component->getBusCount(kAudio, kInput) == 1;
        };
        FUnknown* faces[3] = {component, processor, controller};
        // Rotating left by order gives three orders. Order 0 keeps component, processor,
        // controller; 1 gives processor, controller, component; 2 gives controller, component,
        // processor.
        std::rotate(faces, faces + order, faces + 3);
        faces[0]->release();
        EXPECT_TRUE(stillWorks(faces[1]));
        EXPECT_TRUE(stillWorks(faces[2]));
        faces[1]->release();
        EXPECT_TRUE(stillWorks(faces[2]));
        // release returns the count left, so only the third release may report 0.
        EXPECT_EQ(faces[2]->release(), 0u) << "the last release destroys the object";
    }
}

// Ardour calls initialize once per face, and terminate more than once.
TEST_F(Faces, InitializeAndTerminateTwice) {
    auto plug = makeInstance();  // initialize as component and as controller
    // A second initialize on an already initialized object must still succeed.
    EXPECT_EQ(plug->component->initialize(&host), kResultOk);
    EXPECT_EQ(plug->controller->getParameterCount(), 10) << "a second initialize must not add parameters";
    // The host name is asked for at most once across both initialize calls.
    EXPECT_LE(host.nameQueries, 1);
    // Terminate through the controller and then through the component: the second terminate of the
    // one object must still succeed.
    EXPECT_EQ(plug->controller->terminate(), kResultOk);
    EXPECT_EQ(plug->component->terminate(), kResultOk);
    // After terminate, initialize works again and the parameter count stays at ten.
    EXPECT_EQ(plug->component->initialize(&host), kResultOk) << "initialize after terminate";
    EXPECT_EQ(plug->controller->getParameterCount(), 10);
}

// One row of the expected parameter list. requiredFlags is checked as a subset, so extra flags set
// by the plug-in still pass.
struct ParamCase {
    ParamID id;
    const char16_t* title;
    const char16_t* units;
    double defaultNormalized;
    int32 stepCount;
    int32 requiredFlags;
};

TEST_F(Faces, HostParameterList) {
    auto plug = makeInstance();
    // Rows are in getParameterInfo index order: eight continuous parameters with stepCount 0, then
    // bypass as a two-state toggle (stepCount 1), then preset with stepCount 5, which gives six
    // values for the six programs.
    const ParamCase cases[] = {
        {0, u"Pre-delay", u"ms", 0.1, 0, ParameterInfo::kCanAutomate},
        {1, u"Size", u"%", 1.0 / 3.0, 0, ParameterInfo::kCanAutomate},
        {2, u"Decay", u"s", 0.5, 0, ParameterInfo::kCanAutomate},
        {3, u"Low Decay", u"%", 95.0 / 175.0, 0, ParameterInfo::kCanAutomate},
        {4, u"High Decay", u"%", 35.0 / 175.0, 0, ParameterInfo::kCanAutomate},
        {5, u"Motion", u"%", 0.25, 0, ParameterInfo::kCanAutomate},
        {6, u"Width", u"%", 0.5, 0, ParameterInfo::kCanAutomate},
        {7, u"Mix", u"%", 0.25, 0, ParameterInfo::kCanAutomate},
        {kBypassId, u"Bypass", u"", 0.0, 1, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass},
        {kPresetId, u"Preset", u"", 0.0, 5, ParameterInfo::kIsProgramChange},
    };
    ASSERT_EQ(plug->controller->getParameterCount(), 10);
    for (int32 i = 0; i < 10; ++i) {
        const ParamCase& c = cases[i];
        SCOPED_TRACE(vst3host::toUtf8(c.title));
        ParameterInfo info{};
        ASSERT_EQ(plug->controller->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, c.id);
        EXPECT_EQ(std::u16string(info.title), c.title);
        EXPECT_EQ(std::u16string(info.units), c.units);
        EXPECT_NEAR(info.defaultNormalizedValue, c.defaultNormalized, 1e-12);
        EXPECT_EQ(info.stepCount, c.stepCount);
        EXPECT_EQ(info.flags & c.requiredFlags, c.requiredFlags);
        // The current value of a fresh instance must equal the default it advertises.
        EXPECT_NEAR(plug->controller->getParamNormalized(c.id), c.defaultNormalized, 1e-12);
    }
    ParameterInfo info{};
    // The indexes just past each end of the list are refused.
    EXPECT_NE(plug->controller->getParameterInfo(10, info), kResultOk);
    EXPECT_NE(plug->controller->getParameterInfo(-1, info), kResultOk);

    // Plain <-> normalized and text, in UTF-16.
    EXPECT_NEAR(plug->controller->normalizedParamToPlain(2, 0.0), 0.2, 1e-12);
    // Decay is not linear: 0 maps to 0.2 s and 1 to 20 s, while 2 s, the geometric mean of those
    // ends, maps back to 0.5. A linear range would put 0.5 at 10.1 s.
    EXPECT_NEAR(plug->controller->normalizedParamToPlain(2, 1.0), 20.0, 1e-9);
    EXPECT_NEAR(plug->controller->plainParamToNormalized(2, 2.0), 0.5, 1e-12);
    // The pre-delay checks agree with a linear range of 0 to 200 ms: 100 ms gives 0.5, the default
    // 0.1 prints as 20, and a typed 50 parses to 0.25.
    EXPECT_NEAR(plug->controller->plainParamToNormalized(0, 100.0), 0.5, 1e-12);
    String128 text{};
    // With stepCount 5, the value 0.8 selects program 0.8 × 5 = 4, the fifth name in the program
    // list.
    ASSERT_EQ(plug->controller->getParamStringByValue(kPresetId, 0.8, text), kResultOk);
    EXPECT_EQ(std::u16string(text), u"Hall");
    ASSERT_EQ(plug->controller->getParamStringByValue(0, 0.1, text), kResultOk);
    // Only the digits are checked, so any unit suffix or number formatting passes.
    EXPECT_NE(std::u16string(text).find(u"20"), std::u16string::npos);
    double parsed = -1;
    // A writable char16 array, because getParamValueByString takes a non-const pointer.
    char16 typed[] = u"50";
    ASSERT_EQ(plug->controller->getParamValueByString(0, typed, parsed), kResultOk);
    EXPECT_NEAR(parsed, 0.25, 1e-12);
}

TEST_F(Faces, FactoryPresetsAsAProgramList) {
    auto plug = makeInstance();
    IUnitInfo* units = plug->unitInfo;
    // A single root unit with no parent holds every parameter and the program list.
    ASSERT_EQ(units->getUnitCount(), 1);
    UnitInfo unit{};
    ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);

    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(std::u16string(list.name), u"Factory Presets");
    // The unit is linked to its program list by the list's id.
    EXPECT_EQ(unit.programListId, list.id);
    // There are six programs, which matches the preset parameter's stepCount of 5.
    ASSERT_EQ(list.programCount, 6);
    const char16_t* names[] = {u"Corvale", u"Short Room", u"Studio", u"Chamber", u"Hall", u"Long and Dark"};
    for (int32 i = 0; i < 6; ++i) {
        String128 name{};
        ASSERT_EQ(units->getProgramName(list.id, i, name), kResultOk);
        EXPECT_EQ(std::u16string(name), names[i]);
    }
    String128 name{};
    // Index 6 is one past the end, list.id + 1 names no list, and there is no second list index.
    EXPECT_NE(units->getProgramName(list.id, 6, name), kResultOk);
    EXPECT_NE(units->getProgramName(list.id + 1, 0, name), kResultOk);
    EXPECT_NE(units->getProgramListInfo(1, list), kResultOk);

    // The preset parameter points at the list.
    ParameterInfo preset{};
    ASSERT_EQ(plug->controller->getParameterInfo(9, preset), kResultOk);
    // The preset parameter sits in the root unit, whose programListId was matched to the list
    // above.
    EXPECT_EQ(preset.unitId, kRootUnitId);
}

// One setBusArrangements call and its expected outcome. The channel counts are ignored when the
// call is refused.
struct LayoutCase {
    std::vector<SpeakerArrangement> inputs, outputs;
    bool accepted;
    int32 inChannels, outChannels;  // bus infos afterwards, when accepted
};

class BusArrangements : public BundleTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(BusArrangements, AcceptedByChannelCountOrRefused) {
    const LayoutCase c = GetParam();
    auto plug = makeInstance();
    // Copies are needed because setBusArrangements takes non-const pointers and the test parameter
    // is const.
    auto in = c.inputs, out = c.outputs;
    const tresult result = plug->processor->setBusArrangements(in.data(), static_cast<int32>(in.size()), out.data(),
                                                               static_cast<int32>(out.size()));
    EXPECT_EQ(result == kResultOk, c.accepted);
    // A refused call must leave the default stereo buses in place, so 2 is expected on both sides.
    const int32 expectIn = c.accepted ? c.inChannels : 2;
    const int32 expectOut = c.accepted ? c.outChannels : 2;
    BusInfo bus{};
    ASSERT_EQ(plug->component->getBusInfo(kAudio, kInput, 0, bus), kResultOk);
    EXPECT_EQ(bus.channelCount, expectIn);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_FALSE(std::u16string(bus.name).empty());
    ASSERT_EQ(plug->component->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
    EXPECT_EQ(bus.channelCount, expectOut);
    SpeakerArrangement arrangement = 0;
    // The output arrangement read back must agree with the channel count in the bus info.
    ASSERT_EQ(plug->processor->getBusArrangement(kOutput, 0, arrangement), kResultOk);
    EXPECT_EQ(SpeakerArr::getChannelCount(arrangement), expectOut);
    // There is still exactly one audio bus per direction and no event bus, whatever was requested.
    EXPECT_NE(plug->component->getBusInfo(kAudio, kInput, 1, bus), kResultOk);
    EXPECT_NE(plug->component->getBusInfo(kEvent, kInput, 0, bus), kResultOk);
}

// Short names for the table below. kSpeakerL alone is a one-channel arrangement other than kMono,
// and it must be treated like mono.
constexpr SpeakerArrangement kM = SpeakerArr::kMono, kL = SpeakerArr::kSpeakerL, kS = SpeakerArr::kStereo;
// Accepted layouts are mono or stereo in, to mono or stereo out, except stereo to mono. Empty
// vectors, a zero arrangement, a second bus and other channel counts are refused.
INSTANTIATE_TEST_SUITE_P(Table, BusArrangements,
                         ::testing::Values(LayoutCase{{kS}, {kS}, true, 2, 2}, LayoutCase{{kM}, {kM}, true, 1, 1},
                                           LayoutCase{{kL}, {kL}, true, 1, 1},  // Ardour's mono
                                           LayoutCase{{kM}, {kS}, true, 1, 2}, LayoutCase{{kL}, {kS}, true, 1, 2},
                                           LayoutCase{{kS}, {kM}, false, 0, 0},      // 2-1 is not a layout of ours
                                           LayoutCase{{0x7}, {0x7}, false, 0, 0},    // three channels
                                           LayoutCase{{0}, {kS}, false, 0, 0},       // no input channels
                                           LayoutCase{{kS, kS}, {kS}, false, 0, 0},  // a second input bus
                                           LayoutCase{{}, {}, false, 0, 0}));

}  // namespace
}  // namespace vst3test
