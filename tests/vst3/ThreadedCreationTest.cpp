// Instances created from several host threads at once are complete and
// independent; the module's first use is raced too.

#include "BundleFixture.h"

#include <dlfcn.h>

#include <latch>
#include <thread>

namespace vst3test {
namespace {

TEST(ThreadedCreation, EightThreadsGetTheFactoryAndCreateInstancesAtOnce) {
    // The module is opened and its entry points are resolved directly, so this test drives
    // ModuleEntry, GetPluginFactory and ModuleExit itself, in that order.
    void* handle = dlopen(vst3host::Module::moduleFile(bundlePath()).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<vst3host::Module::EntryProc>(dlsym(handle, "ModuleEntry"));
    auto exit = reinterpret_cast<vst3host::Module::ExitProc>(dlsym(handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<vst3host::Module::GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
    ASSERT_TRUE(entry && exit && getFactory);
    ASSERT_TRUE(entry(handle));

    constexpr int kThreads = 8;
    // Each thread builds its host first and then waits here, so all eight reach getFactory and
    // createInstance together.
    std::latch start(kThreads);
    // Each thread writes only its own slot, and the slots are read only after every join, so the
    // arrays need no lock.
    std::array<IPluginFactory*, kThreads> factories{};
    std::array<std::vector<uint8>, kThreads> states;
    std::array<tresult, kThreads> results{};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            vst3host::HostApplication host(u"Corvale test host");
            start.arrive_and_wait();
            IPluginFactory* factory = getFactory();  // the first use races too
            factories[static_cast<std::size_t>(t)] = factory;
            TUID iid;
            IComponent::iid.toTUID(iid);
            void* object = nullptr;
            results[static_cast<std::size_t>(t)] = factory->createInstance(classId(), iid, &object);
            // A failed creation leaves that thread's state empty, so decodeState fails the
            // assertion below for that thread.
            if (object == nullptr)
                return;
            auto* component = static_cast<IComponent*>(object);
            auto* controller = vst3host::queryFace<IEditController>(component);
            component->initialize(&host);
            // Each instance gets its own Pre-delay: t ms (normalized t / 200).
            controller->setParamNormalized(0, t / 200.0);
            vst3host::MemoryStream stream;
            component->getState(&stream);
            // The state is taken before release so it records this instance's own Pre-delay, which
            // the checks compare across threads.
            states[static_cast<std::size_t>(t)] = stream.payload();
            controller->release();
            component->terminate();
            component->release();
        });
    for (auto& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(factories[static_cast<std::size_t>(t)], factories[0]) << "one factory for every thread";
        EXPECT_EQ(results[static_cast<std::size_t>(t)], kResultOk);
        const auto state = decodeState(states[static_cast<std::size_t>(t)]);
        ASSERT_TRUE(state.has_value());
        // Thread 5, for example, set 5/200 = 0.025 and must decode as 5 ms; any crosstalk between
        // instances would show here.
        EXPECT_NEAR(state->values[0], t, 1e-9) << "instances share no parameter";
        // The other seven values must stay at their defaults.
        for (std::size_t i = 1; i < 8; ++i)
            EXPECT_EQ(state->values[i], kDefaults[i]);
    }
    ASSERT_NE(factories[0], nullptr);
    // Each thread's getFactory result is released once, giving eight releases before ModuleExit.
    for (IPluginFactory* factory : factories)
        factory->release();
    EXPECT_TRUE(exit());
    dlclose(handle);
}

}  // namespace
}  // namespace vst3test
