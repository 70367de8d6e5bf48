// The module's exports and factory, as a host sees them.

#include "BundleFixture.h"

#include "support/AllocationCounter.h"

#include <dlfcn.h>

namespace vst3test {
namespace {

using tarnwick::test::AllocationCounter;
using tarnwick::test::AllocationFailure;

// The raw exports, without the host-side Module wrapper: these tests count
// factory references and module loads themselves.
class RawModule : public ::testing::Test {
protected:
    // Opens the binary directly, so nothing has called ModuleEntry yet. RTLD_LOCAL keeps its
    // symbols out of the global namespace.
    void SetUp() override {
        handle = dlopen(vst3host::Module::moduleFile(bundlePath()).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        getFactory = reinterpret_cast<vst3host::Module::GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
        entry = reinterpret_cast<vst3host::Module::EntryProc>(dlsym(handle, "ModuleEntry"));
        exit = reinterpret_cast<vst3host::Module::ExitProc>(dlsym(handle, "ModuleExit"));
        // All three exports must resolve; a failed assertion in SetUp skips the test body.
        ASSERT_TRUE(getFactory && entry && exit);
    }
    void TearDown() override {
        // dlclose runs only when dlopen succeeded, since a failed SetUp leaves handle null.
        if (handle != nullptr)
            dlclose(handle);
    }

    void* handle = nullptr;
    vst3host::Module::GetFactoryProc getFactory = nullptr;
    vst3host::Module::EntryProc entry = nullptr;
    vst3host::Module::ExitProc exit = nullptr;
};

// Entry and exit work as a counter: two entries need two exits. An exit beyond that, or one before
// any entry, returns false.
TEST_F(RawModule, EntryAndExitCountLoads) {
    EXPECT_FALSE(exit()) << "an exit without an entry";
    EXPECT_TRUE(entry(handle));
    EXPECT_TRUE(entry(handle));
    EXPECT_TRUE(exit());
    EXPECT_TRUE(exit());
    EXPECT_FALSE(exit()) << "the count must not go below zero";
    EXPECT_TRUE(entry(handle)) << "a module can be loaded again after its last unload";
    EXPECT_TRUE(exit());
}

// While any reference is held, GetPluginFactory returns the same object and adds a reference on
// each call. Two calls give 2, addRef makes 3, and three releases reach 0.
TEST_F(RawModule, SameFactoryUntilReleasedThenAFreshOne) {
    ASSERT_TRUE(entry(handle));
    IPluginFactory* first = getFactory();
    ASSERT_NE(first, nullptr);
    IPluginFactory* second = getFactory();
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->addRef(), 3u) << "the second call adds exactly one reference";
    EXPECT_EQ(first->release(), 2u);
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);

    // Once the count has reached zero, the next call builds a new factory that starts with one
    // reference.
    IPluginFactory* fresh = getFactory();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->addRef(), 2u) << "a fresh factory holds only the caller's reference";
    fresh->release();
    ASSERT_EQ(fresh->countClasses(), 1) << "the fresh factory registers the class again";
    PClassInfo info{};
    ASSERT_EQ(fresh->getClassInfo(0, &info), kResultOk);
    // Compares the raw 16 bytes of the class id with the fixture's.
    EXPECT_EQ(std::memcmp(info.cid, classId(), 16), 0);
    EXPECT_EQ(fresh->release(), 0u);
    EXPECT_TRUE(exit());
}

class Factory : public BundleTest {};

TEST_F(Factory, GoldenValues) {
    PFactoryInfo info{};
    ASSERT_EQ(factory()->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Tarnwick Audio");
    EXPECT_GT(std::strlen(info.url), 0u);
    EXPECT_GT(std::strlen(info.email), 0u);
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

    ASSERT_EQ(factory()->countClasses(), 1);
    // queryFace adds a reference, which is released right after the class info is read.
    auto* factory2 = vst3host::queryFace<IPluginFactory2>(factory());
    ASSERT_NE(factory2, nullptr);
    PClassInfo2 info2{};
    ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
    factory2->release();
    EXPECT_EQ(std::memcmp(info2.cid, kClassIdBytes.data(), 16), 0);
    EXPECT_EQ(info2.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info2.category, "Audio Module Class");
    EXPECT_STREQ(info2.name, "Corvale Reverb");
    EXPECT_EQ(info2.classFlags, 2u);
    EXPECT_STREQ(info2.subCategories, "Fx|Reverb");
    // The class info's vendor is empty; the vendor appears only in the factory info above.
    EXPECT_STREQ(info2.vendor, "");
    EXPECT_STREQ(info2.version, "4.0.0");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.8.0");

    PClassInfo info1{};
    ASSERT_EQ(factory()->getClassInfo(0, &info1), kResultOk);
    EXPECT_EQ(std::memcmp(info1.cid, kClassIdBytes.data(), 16), 0);
    EXPECT_EQ(info1.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info1.category, "Audio Module Class");
    EXPECT_STREQ(info1.name, "Corvale Reverb");

    // Out-of-range indexes and a null output pointer are refused.
    EXPECT_NE(factory()->getClassInfo(1, &info1), kResultOk);
    EXPECT_NE(factory()->getClassInfo(-1, &info1), kResultOk);
    EXPECT_NE(factory()->getClassInfo(0, nullptr), kResultOk);
    FUnknown* unknown = vst3host::queryFace<FUnknown>(factory());
    EXPECT_EQ(unknown, factory()) << "one object, one interface chain";
    if (unknown != nullptr)
        unknown->release();
    // The factory does not hand out plug-in interfaces.
    EXPECT_EQ(vst3host::queryFace<IComponent>(factory()), nullptr);
}

TEST_F(Factory, CreateInstanceRefusesWithoutLeaking) {
    TUID componentIid, unknownIid, wrongClass;
    IComponent::iid.toTUID(componentIid);
    IConnectionPoint_iid.toTUID(unknownIid);
    std::memcpy(wrongClass, classId(), 16);
    // Flipping the lowest bit of the last byte gives an id one bit away from the real class.
    wrongClass[15] ^= 1;
    {  // warm up one-time statics before counting
        vst3host::Instance warm(factory(), classId(), host);
    }
    struct Case {
        const char* what;
        const char8* cid;
        const char8* iid;
    };
    for (const Case& c :
         {Case{"wrong class id", wrongClass, componentIid}, Case{"unknown interface id", classId(), unknownIid}}) {
        SCOPED_TRACE(c.what);
        // Preset to non-null so the check below proves that a refusal clears the out pointer.
        void* object = reinterpret_cast<void*>(0x1);
        // Counts heap calls from here on. Equal counts afterwards mean anything allocated for the
        // refused call was freed.
        AllocationCounter counter;
        EXPECT_NE(factory()->createInstance(c.cid, c.iid, &object), kResultOk);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(counter.allocations(), counter.deallocations()) << "the refused instance must be freed";
    }
    // A null out pointer and a null class id are refused as well.
    EXPECT_NE(factory()->createInstance(classId(), componentIid, nullptr), kResultOk);
    void* object = nullptr;
    EXPECT_NE(factory()->createInstance(nullptr, componentIid, &object), kResultOk);
    EXPECT_EQ(object, nullptr);
}

// Every allocation made while constructing an instance fails in turn. Each
// failure must come back as an error code with nothing leaked and no lock
// left held; the next creation must then work.
TEST_F(Factory, ConstructorThatThrowsLeavesNothingBehind) {
    TUID componentIid;
    IComponent::iid.toTUID(componentIid);
    {  // warm up one-time statics before counting
        vst3host::Instance warm(factory(), classId(), host);
    }
    bool succeeded = false;
    std::size_t failures = 0;
    // On each pass the nth allocation of one creation is made to fail, so n walks through them.
    // The loop ends on the first pass where the armed failure never fires, meaning the creation
    // finished with fewer allocations. The cap of 100000 only bounds the loop.
    for (std::size_t n = 0; n < 100000 && !succeeded; ++n) {
        SCOPED_TRACE(n);
        void* object = nullptr;
        tresult result;
        bool triggered;
        AllocationCounter counter;
        {
            // The failure is disarmed when this scope ends, before the release and the checks
            // below allocate.
            AllocationFailure failure(n);
            result = factory()->createInstance(classId(), componentIid, &object);
            triggered = failure.triggered();
        }
        if (!triggered) {
            ASSERT_EQ(result, kResultOk);
            static_cast<IComponent*>(object)->release();
            succeeded = true;
            break;
        }
        if (result == kResultOk) {
            // A failure the code absorbed (a nothrow allocation with a fallback).
            ASSERT_NE(object, nullptr);
            static_cast<IComponent*>(object)->release();
        } else {
            ++failures;
            // A failure that escapes must come back as kOutOfMemory, with the out pointer left
            // null.
            EXPECT_EQ(result, kOutOfMemory);
            EXPECT_EQ(object, nullptr);
        }
        ASSERT_EQ(counter.allocations(), counter.deallocations()) << "storage left behind";
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(failures, 1u) << "the constructor itself allocates, so more than the object's storage can fail";

    auto plug = makeInstance();  // the creation lock was released every time
    // Starting the instance and processing one block shows that it works after all the failed
    // attempts, not only that it was created.
    plug->start(48000, 64, kSample32, 2, 2);
    std::vector<float> in(64, 0.25f), outL(64), outR(64);
    float* ins[] = {in.data(), in.data()};
    float* outs[] = {outL.data(), outR.data()};
    EXPECT_EQ(plug->process32(ins, 2, outs, 2, 64), kResultOk);
}

}  // namespace
}  // namespace vst3test
